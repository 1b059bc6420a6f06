// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "core/numbers.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

using namespace pelorix;

// Checks how numbers are read from text and written back, with fixed tables for the edge cases and
// seeded random input compared with library conversions. The two readings differ in strictness:
// whole takes a field only if all of it is a number, leading takes what stands at the front and
// falls back to 0. A slot ending in _data fills the table that its partner of the same name
// fetches row by row. The table tests compare doubles with tolerance, so exact bits are left to
// the random tests.
enum class Reading { whole, leading };
// Lets a Reading travel through the test table, whose cells are handled by Qt's meta-type system.
Q_DECLARE_METATYPE(Reading)

class TestNumbers : public QObject {
    Q_OBJECT

private slots:
    void readings_data();
    void readings();
    void wholeNumberIsCorrectlyRounded();
    void readingsMatchTheCLibrary();
    void numberText_data();
    void numberText();
    void numberTextMatchesGeneralFormat();
    void textToInt();
    void formatMarkValue_data();
    void formatMarkValue();
};

// For whole rows isNumber says whether the text is accepted, and value counts only if it is.
// Leading rows carry true throughout, because that reading returns a plain double and readings()
// does not look at the flag for them.
void TestNumbers::readings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Reading>("reading");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    const double inf = std::numeric_limits<double>::infinity();

    // The import's whole-field test.
    QTest::newRow("whole: integer") << "850" << Reading::whole << true << 850.0;
    QTest::newRow("whole: negative decimal") << "-3.25" << Reading::whole << true << -3.25;
    QTest::newRow("whole: exponent") << "1e3" << Reading::whole << true << 1000.0;
    QTest::newRow("whole: capital exponent with sign")
        << "2.5E-2" << Reading::whole << true << 0.025;
    QTest::newRow("whole: exponent plus") << "1e+2" << Reading::whole << true << 100.0;
    QTest::newRow("whole: leading zeros") << "007.50" << Reading::whole << true << 7.5;
    // Zero and minus zero compare equal, so this row has its effect through the signbit check in
    // readings().
    QTest::newRow("whole: negative zero") << "-0" << Reading::whole << true << -0.0;
    QTest::newRow("whole: twenty digits")
        << "12345678901234567890" << Reading::whole << true << 12345678901234567890.0;
    // Far below 1 but well inside the range of a double, so it must not be mistaken for the
    // underflow that is refused further down.
    QTest::newRow("whole: tiny") << "0.000000000000000000000000001" << Reading::whole << true
                                 << 1e-27;
    QTest::newRow("whole: largest exponent") << "1.5e308" << Reading::whole << true << 1.5e308;
    QTest::newRow("whole: minus 90000 is the marker") << "-90000" << Reading::whole << false << 0.0;
    // The marker is refused by value, not by spelling: -9e4 is -90000 as well. Plus 90000 in the
    // next row stays an ordinary number.
    QTest::newRow("whole: minus 90000 written otherwise")
        << "-9e4" << Reading::whole << false << 0.0;
    QTest::newRow("whole: plus 90000") << "90000" << Reading::whole << true << 90000.0;
    // The strict reading wants digits on both sides of a point and no plus sign, so .5, 1. and +5
    // fail here, although the leading reading takes all three.
    QTest::newRow("whole: leading point") << ".5" << Reading::whole << false << 0.0;
    QTest::newRow("whole: trailing point") << "1." << Reading::whole << false << 0.0;
    QTest::newRow("whole: plus sign") << "+5" << Reading::whole << false << 0.0;
    QTest::newRow("whole: minus alone") << "-" << Reading::whole << false << 0.0;
    QTest::newRow("whole: empty") << "" << Reading::whole << false << 0.0;
    QTest::newRow("whole: time") << "12:30:05" << Reading::whole << false << 0.0;
    QTest::newRow("whole: unit") << "12V" << Reading::whole << false << 0.0;
    QTest::newRow("whole: exponent without digits") << "1e" << Reading::whole << false << 0.0;
    QTest::newRow("whole: hex") << "0x10" << Reading::whole << false << 0.0;
    QTest::newRow("whole: blank inside") << "1 2" << Reading::whole << false << 0.0;
    QTest::newRow("whole: blank around") << " 12" << Reading::whole << false << 0.0;
    QTest::newRow("whole: comma decimal") << "14,00" << Reading::whole << false << 0.0;
    QTest::newRow("whole: infinity") << "inf" << Reading::whole << false << 0.0;
    QTest::newRow("whole: nan") << "nan" << Reading::whole << false << 0.0;
    // Out of range means no number for a whole field: 1e400 exceeds the largest double, about
    // 1.8e308, and 1e-400 would collapse to 0. The leading reading returns infinity and 0 for such
    // texts instead.
    QTest::newRow("whole: overflow") << "1e400" << Reading::whole << false << 0.0;
    QTest::newRow("whole: underflow") << "1e-400" << Reading::whole << false << 0.0;
    // Full-width digits are digits to Unicode but not to this grammar. The UTF-16 overload sees
    // one unit for each of them and the byte overload three bytes, and both must refuse.
    QTest::newRow("whole: non-ASCII digit")
        << QString::fromUtf8("１２") << Reading::whole << false << 0.0;

    // The leading number (ValueOfText, and TrendValue, which is the same reading).
    QTest::newRow("leading: number") << "12.5" << Reading::leading << true << 12.5;
    QTest::newRow("leading: blanks and sign") << " -3.25" << Reading::leading << true << -3.25;
    QTest::newRow("leading: plus") << "+4" << Reading::leading << true << 4.0;
    QTest::newRow("leading: exponent") << "1e3" << Reading::leading << true << 1000.0;
    QTest::newRow("leading: leading point") << ".5" << Reading::leading << true << 0.5;
    // Reading stops at the first character that cannot continue the number, here the colon, and
    // keeps the 12.
    QTest::newRow("leading: time reads its hours")
        << "12:30:05" << Reading::leading << true << 12.0;
    QTest::newRow("leading: unit after") << "14.1V" << Reading::leading << true << 14.1;
    // An exponent letter with no digits after it is not part of the number, so 2e is read as 2
    // with the e left over.
    QTest::newRow("leading: dangling exponent") << "2e" << Reading::leading << true << 2.0;
    QTest::newRow("leading: empty") << "" << Reading::leading << true << 0.0;
    QTest::newRow("leading: word") << "idle" << Reading::leading << true << 0.0;
    QTest::newRow("leading: minus alone") << "-" << Reading::leading << true << 0.0;
    // The comma ends the number whatever the user's language, so 3,25 gives 3 and neither 3.25 nor
    // 325.
    QTest::newRow("leading: comma is no separator") << "3,25" << Reading::leading << true << 3.0;
    QTest::newRow("leading: too large") << "1e999" << Reading::leading << true << inf;
    QTest::newRow("leading: too small") << "1e-999" << Reading::leading << true << 0.0;
    // A regression: a long mantissa with a small negative exponent is large, not tiny.
    QTest::newRow("leading: large with negative exponent")
        << QString(QLatin1Char('9')).repeated(400) + "e-10" << Reading::leading << true << inf;
    QTest::newRow("leading: whole number") << "42" << Reading::leading << true << 42.0;
    QTest::newRow("leading: time") << "12:30:05" << Reading::leading << true << 12.0;
    QTest::newRow("leading: exponent (report)") << "1e3" << Reading::leading << true << 1000.0;
    QTest::newRow("leading: upper-case exponent with sign")
        << "1.5E+2" << Reading::leading << true << 150.0;
    QTest::newRow("leading: point first") << ".5" << Reading::leading << true << 0.5;
    QTest::newRow("leading: point last") << "5." << Reading::leading << true << 5.0;
    QTest::newRow("leading: negative point first") << "-.5" << Reading::leading << true << -0.5;
    QTest::newRow("leading: plus sign") << "+3" << Reading::leading << true << 3.0;
    QTest::newRow("leading: sign alone") << "-" << Reading::leading << true << 0.0;
    QTest::newRow("leading: point alone") << "." << Reading::leading << true << 0.0;
    QTest::newRow("leading: empty (report)") << "" << Reading::leading << true << 0.0;
    QTest::newRow("leading: blanks") << " " << Reading::leading << true << 0.0;
    QTest::newRow("leading: blanks and a unit") << " 7 kg" << Reading::leading << true << 7.0;
    QTest::newRow("leading: tab before the number") << "\t4" << Reading::leading << true << 4.0;
    QTest::newRow("leading: thousands separator") << "1,234" << Reading::leading << true << 1.0;
    QTest::newRow("leading: German decimal comma") << "3,25" << Reading::leading << true << 3.0;
    QTest::newRow("leading: exponent marker without digits")
        << "2.5e" << Reading::leading << true << 2.5;
    QTest::newRow("leading: exponent sign without digits")
        << "2.5e+x" << Reading::leading << true << 2.5;
    QTest::newRow("leading: word (report)") << "abc" << Reading::leading << true << 0.0;
    // The C library would read infinity here. This reading treats the letters as a word and gives
    // 0.
    QTest::newRow("leading: inf is a word") << "inf" << Reading::leading << true << 0.0;
    QTest::newRow("leading: nan is a word") << "nan" << Reading::leading << true << 0.0;
    QTest::newRow("leading: hex is 0 then a letter") << "0x10" << Reading::leading << true << 0.0;
    QTest::newRow("leading: leading zeros") << "00012" << Reading::leading << true << 12.0;
    QTest::newRow("leading: huge exponent") << "1e999" << Reading::leading << true << inf;
    QTest::newRow("leading: huge negative") << "-2.5e400" << Reading::leading << true << -inf;
    QTest::newRow("leading: tiny exponent") << "1e-999" << Reading::leading << true << 0.0;
    // A zero mantissa stays 0 however large the exponent is; scaling by the exponent alone would
    // give infinity or NaN.
    QTest::newRow("leading: zeros then a huge exponent")
        << "0.000e999" << Reading::leading << true << 0.0;
    QTest::newRow("leading: twenty digits")
        << "12345678901234567890" << Reading::leading << true << 12345678901234567890.0;
    QTest::newRow("leading: many fraction digits")
        << "3.14159265358979323846264338327950288" << Reading::leading << true
        << 3.14159265358979323846;
    // The exponent cancels the zeros: 25 zeros after the point followed by 123, times 1e25, is
    // 0.123. Judging the size by the exponent or by the zeros alone would go wrong.
    QTest::newRow("leading: many zeros then digits")
        << "0.0000000000000000000000000123e25" << Reading::leading << true << 0.123;
}

// Runs one table row through every overload of the chosen reading, so that the byte and the UTF-16
// versions cannot drift apart.
void TestNumbers::readings()
{
    QFETCH(QString, text);
    QFETCH(Reading, reading);
    QFETCH(bool, isNumber);
    QFETCH(double, value);

    // The view below only points into this array, so the array has to live as long as the view is
    // used.
    const QByteArray bytes = text.toUtf8();
    const std::string_view view(bytes.constData(), std::size_t(bytes.size()));
    if (reading == Reading::leading) {
        QCOMPARE(ValueOfText(QStringView(text)), value);
        QCOMPARE(ValueOfText(view), value);
        return;
    }
    const std::optional<double> fromBytes = wholeNumber(view);
    const std::optional<double> fromText = wholeNumber(QStringView(text));
    // A start value that no row expects: an accepted text whose value is not written to out fails
    // the comparison below.
    double out = 12345;
    const bool hot = wholeNumber(view, out);
    QCOMPARE(fromBytes.has_value(), isNumber);
    QCOMPARE(fromText.has_value(), isNumber);
    QCOMPARE(hot, isNumber);
    // A refused text leaves the optionals empty, so they may be dereferenced only in here.
    if (isNumber) {
        QCOMPARE(*fromBytes, value);
        QCOMPARE(*fromText, value);
        QCOMPARE(out, value);
        // Needed for "-0", because the comparisons above count -0.0 and 0.0 as equal.
        QCOMPARE(std::signbit(*fromBytes), std::signbit(value));
    }
}

void TestNumbers::wholeNumberIsCorrectlyRounded()
{
    // Every reading must give the bits the library's correctly rounded parser gives, on the
    // quick path (up to 15 digits) and past it.
    QRandomGenerator rng(20260101);
    for (int i = 0; i < 200000; ++i) {
        std::string s;
        // One text in four gets a minus sign.
        if (rng.bounded(4) == 0) {
            s += '-';
        }
        // One to ten digits before the point and none to eleven after it give 1 to 21 digits in
        // all, which covers both sides of the 15-digit limit.
        const int intDigits = 1 + int(rng.bounded(10));
        const int fracDigits = int(rng.bounded(12));
        for (int k = 0; k < intDigits; ++k) {
            s += char('0' + rng.bounded(10));
        }
        if (fracDigits > 0) {
            s += '.';
            for (int k = 0; k < fracDigits; ++k) {
                s += char('0' + rng.bounded(10));
            }
        }
        // One text in five gets an exponent from -30 to 29. With at most ten digits before the
        // point the value stays below 1e39, and a non-zero one is at least 1e-41, so overflow and
        // underflow cannot occur and the marker is the only value to be refused.
        if (rng.bounded(5) == 0) {
            s += 'e';
            s += std::to_string(int(rng.bounded(60)) - 30);
        }
        double expected = 0;
        std::from_chars(s.data(), s.data() + s.size(), expected);
        const std::optional<double> got = wholeNumber(std::string_view(s));
        // Random digits may happen to spell the marker, which wholeNumber refuses in any spelling.
        if (expected == -90000.0) {
            QVERIFY(!got);
            continue;
        }
        QVERIFY2(got, s.c_str());
        // The bits are compared instead of the values, so an error in the last place or a lost
        // sign of zero shows up.
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::memcpy(&a, &*got, 8);
        std::memcpy(&b, &expected, 8);
        QVERIFY2(a == b, s.c_str());
    }
}

// Both readings against the C library's strtod_l in the C locale, on random texts: near-numbers
// of every shape and plain character soup. strtod_l also reads hex, "inf" and "nan", so
// those letters are left out.
void TestNumbers::readingsMatchTheCLibrary()
{
    // A locale object of its own keeps the decimal point a point for strtod_l, whatever locale the
    // process runs in.
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    QVERIFY(c != locale_t(0));
    // The grammar of a whole field: optional minus, digits, an optional point that must have
    // digits after it, an optional exponent that must have digits. A plus sign is allowed only in
    // the exponent.
    const QRegularExpression grammar(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    QRandomGenerator rng(20261231);
    // Repeated characters are drawn more often, so zeros, points and signs turn up enough to form
    // odd near-numbers.
    const char soup[] = "0123456789000.....eE+-+- \t:,V";
    auto bitsOf = [](double v) {
        std::uint64_t b = 0;
        std::memcpy(&b, &v, 8);
        return b;
    };
    for (int i = 0; i < 300000; ++i) {
        std::string s;
        if (rng.bounded(2) == 0) {
            // Lengths run from 0 to 15, so the empty text is tried too.
            const int length = int(rng.bounded(16));
            for (int k = 0; k < length; ++k) {
                // The -1 keeps the string's terminating zero out of the draw.
                s += soup[rng.bounded(quint32(sizeof soup - 1))];
            }
        } else {
            // About a third of the texts get a minus and a twelfth a plus, which the leading
            // reading takes and the whole one refuses.
            s += rng.bounded(3) == 0 ? "-" : rng.bounded(8) == 0 ? "+" : "";
            s += std::string(rng.bounded(3), '0');
            // The count is drawn once, from 0 to 24. None leaves texts such as ".5" or a bare
            // sign, and many give more digits than a double can hold.
            for (int k = int(rng.bounded(25)); k > 0; --k) {
                s += char('0' + rng.bounded(10));
            }
            if (rng.bounded(2) == 0) {
                s += '.';
                for (int k = int(rng.bounded(25)); k > 0; --k) {
                    s += char('0' + rng.bounded(10));
                }
            }
            // Exponents reach 699 either way, well past the range of a double, so infinities and
            // underflows to 0 are part of the comparison.
            if (rng.bounded(3) == 0) {
                s += rng.bounded(2) == 0 ? 'e' : 'E';
                s += rng.bounded(3) == 0 ? "-" : rng.bounded(3) == 0 ? "+" : "";
                s += std::to_string(rng.bounded(700));
            }
            // One text in six ends in a stray character, which may spoil the whole reading while
            // the leading one stops before it.
            if (rng.bounded(6) == 0) {
                s += soup[rng.bounded(quint32(sizeof soup - 1))];
            }
        }
        char* end = nullptr;
        const double expected = strtod_l(s.c_str(), &end, c);
        const QString text = QString::fromLatin1(s.data(), qsizetype(s.size()));
        // Comparing bits also fixes the sign of zero: a lone "-" converts nothing and gives 0.0,
        // while "-0" gives -0.0.
        QVERIFY2(bitsOf(ValueOfText(std::string_view(s))) == bitsOf(expected), s.c_str());
        QVERIFY2(bitsOf(ValueOfText(QStringView(text))) == bitsOf(expected), s.c_str());

        // A whole field is a number when it has the grammar, strtod_l takes all of it and its
        // value is in range: not infinite, and not 0 unless every digit is 0.
        const bool allZero = s.find_first_of("123456789") == std::string::npos
            || s.find_first_of("123456789") > s.find_first_of("eE");
        // A value of 0 counts only if the mantissa is all zeros. In "0.0e5" the first non-zero
        // digit comes after the e, so it is a true zero; in "1e-699" it comes before, so the 0 is
        // an underflow and the text is refused.
        const bool isNumber = grammar.match(text).hasMatch() && end == s.c_str() + s.size()
            && std::isfinite(expected) && (expected != 0 || allZero) && expected != -90000.0;
        const std::optional<double> whole = wholeNumber(std::string_view(s));
        QVERIFY2(whole.has_value() == isNumber, s.c_str());
        QVERIFY2(wholeNumber(QStringView(text)).has_value() == isNumber, s.c_str());
        if (isNumber) {
            QVERIFY2(bitsOf(*whole) == bitsOf(expected), s.c_str());
        }
    }
    freelocale(c);
}

void TestNumbers::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("decimal") << 12.5 << "12.5";
    QTest::newRow("whole") << 1000.0 << "1000";
    QTest::newRow("fifteen digits") << 3.14159265358979 << "3.14159265358979";
    // The sum is 0.30000000000000004 in full. Fifteen significant digits make it
    // 0.300000000000000, and the trailing zeros are dropped.
    QTest::newRow("rounded to fifteen") << 0.1 + 0.2 << "0.3";
    QTest::newRow("large") << 1e20 << "1e+20";
    // 1.25e-4 has the smallest exponent that is still written without the e form.
    QTest::newRow("small") << 0.000125 << "0.000125";
    QTest::newRow("negative") << -3.25 << "-3.25";
}

void TestNumbers::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // The namespace is spelled out because inside this class the plain name finds the test slot,
    // which takes no arguments.
    QCOMPARE(pelorix::numberText(value), text);
    char buf[32];
    // The returned length marks the end of the text in buf. The longest form, such as
    // -1.23456789012345e-308, takes 22 characters, so 32 are enough.
    QCOMPARE(QString::fromLatin1(buf, appendNumberText(buf, value)), text);
}

// The fast path for short decimals must print exactly what %.15g prints, digit for digit.
void TestNumbers::numberTextMatchesGeneralFormat()
{
    // Hand-picked borders: 1e-4 prints as 0.0001 but 9.999e-5 as 9.999e-05, and 999999999999999
    // prints in full but 1e15 as 1e+15. The others include both zeros, the smallest double and
    // values with more than 15 digits.
    std::vector<double> values = { 0.0, -0.0, 1e-4, 9.999e-5, 0.00010000000000000002, 1e15,
        999999999999999.0, 99999999999999.9, 123456789.123456789, 0.1 + 0.2, 70.34 * 9 / 5 + 32,
        5e-324, 1e300, -1.5e-7, 4503599627370497.0, 0.123456789, 1.0 / 3.0 };
    std::mt19937_64 random(16);
    for (int i = 0; i < 200000; ++i) {
        // A whole number from -5000000000 to 4999999999, divided by a power of ten up to 1e11,
        // gives short decimals: 1234567890 with k = 3 becomes 1234567.89.
        const double m = double(random() % 10000000000ull) - 5000000000.0;
        const int k = int(random() % 12);
        values.push_back(m / std::pow(10.0, k));
    }
    for (double v : values) {
        char expected[64];
        // to_chars with general format and precision 15 is defined to print what %.15g prints in
        // the C locale. It writes no terminating zero, so end is needed to delimit the text.
        auto [end, ec] = std::to_chars(
            expected, expected + sizeof expected, v, std::chars_format::general, 15);
        QVERIFY(ec == std::errc());
        char buf[32];
        const int n = appendNumberText(buf, v);
        QCOMPARE(std::string(buf, std::size_t(n)), std::string(expected, end));
        // The report's trend colours compare what the text reads as.
        double readBack = 1;
        // This overload also hands back the number that the text stands for, not the one passed
        // in: for 0.1 + 0.2 it must be 0.3, as ValueOfText reads it from the text.
        const int again = appendNumberText(buf, v, readBack);
        const std::string text(expected, end);
        QCOMPARE(std::string(buf, std::size_t(again)), text);
        QVERIFY2(readBack == ValueOfText(text), text.c_str());
    }
}

void TestNumbers::textToInt()
{
    QCOMPARE(pelorix::textToInt(QStringLiteral(" 42 ")), 42);
    QCOMPARE(pelorix::textToInt(QStringLiteral("-7")), -7);
    QCOMPARE(pelorix::textToInt(QStringLiteral("+1")), 1);
    // Unlike ValueOfText, this conversion has no fallback to 0: an empty text, a fraction,
    // trailing letters, a doubled sign and a value beyond the range of int all throw.
    for (const char* bad : { "", "1.5", "12a", "99999999999", "--1", "+-200", "+", "-+1" }) {
        try {
            pelorix::textToInt(QString::fromLatin1(bad));
            // Reached only if nothing was thrown; the message then names the text that was wrongly
            // accepted.
            QFAIL(bad);
        } catch (const Error& e) {
            QCOMPARE(e.text(),
                QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(bad)));
        }
    }
}

void TestNumbers::formatMarkValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // A half rounds away from zero on the decimal text the grid shows, not on the binary value
    // (printf's %.3f writes 1.000 for 1.0005).
    QTest::newRow("half up") << 1.0005 << 3 << "1.001";
    QTest::newRow("half, binary below") << 1.2345 << 3 << "1.235";
    QTest::newRow("negative half") << -2.0005 << 3 << "-2.001";
    // 1.00049 rounds to 1.000, and then the zeros and the point go as well.
    QTest::newRow("below half") << 1.00049 << 3 << "1";
    QTest::newRow("grouped") << 1417.691 << 3 << "1,417.691";
    // Rounding has to come before grouping: 999.9996 has no thousands until it is rounded up to
    // 1000.
    QTest::newRow("carry into thousands") << 999.9996 << 3 << "1,000";
    QTest::newRow("tiny positive") << 0.0004 << 3 << "0";
    // The sign must follow the rounded value, otherwise this would read -0.
    QTest::newRow("tiny negative, no minus") << -0.0004 << 3 << "0";
    QTest::newRow("smallest shown") << 0.0005 << 3 << "0.001";
    QTest::newRow("zero") << 0.0 << 3 << "0";
    QTest::newRow("trailing zeros dropped") << 12.5 << 3 << "12.5";
    QTest::newRow("millions") << -1234567.0 << 3 << "-1,234,567";
    // Written out in full, where numberText switches to 1e+20.
    QTest::newRow("beyond 15 digits") << 1e20 << 3 << "100,000,000,000,000,000,000";
    // More decimals tell near values apart (lambda bins); none rounds to whole numbers.
    QTest::newRow("five decimals, half up") << 0.986875 << 5 << "0.98688";
    QTest::newRow("five decimals, zeros dropped") << 1.0002 << 5 << "1.0002";
    QTest::newRow("none") << 1417.691 << 0 << "1,418";
    QTest::newRow("none, half to one") << 0.5 << 0 << "1";
    QTest::newRow("none, tiny") << 0.04 << 0 << "0";
}

void TestNumbers::formatMarkValue()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(pelorix::formatMarkValue(value, decimals), text);
}

// Builds a main without a GUI application. The .moc include after it is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
