// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "core/numbers.h"

#include <QRandomGenerator>
#include <QTest>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace pelorix;

class TestNumbers : public QObject {
    Q_OBJECT

private slots:
    void wholeNumberGrammar_data();
    void wholeNumberGrammar();
    void wholeNumberIsCorrectlyRounded();
    void valueOfText_data();
    void valueOfText();
    void numberText_data();
    void numberText();
    void numberTextMatchesGeneralFormat();
    void textToInt();
};

void TestNumbers::wholeNumberGrammar_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");

    QTest::newRow("integer") << "850" << true << 850.0;
    QTest::newRow("negative decimal") << "-3.25" << true << -3.25;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("capital exponent with sign") << "2.5E-2" << true << 0.025;
    QTest::newRow("exponent plus") << "1e+2" << true << 100.0;
    QTest::newRow("leading zeros") << "007.50" << true << 7.5;
    QTest::newRow("negative zero") << "-0" << true << -0.0;
    QTest::newRow("twenty digits") << "12345678901234567890" << true << 12345678901234567890.0;
    QTest::newRow("tiny") << "0.000000000000000000000000001" << true << 1e-27;
    QTest::newRow("largest exponent") << "1.5e308" << true << 1.5e308;
    QTest::newRow("minus 90000 is the marker") << "-90000" << false << 0.0;
    QTest::newRow("minus 90000 written otherwise") << "-9e4" << false << 0.0;
    QTest::newRow("plus 90000") << "90000" << true << 90000.0;
    QTest::newRow("leading point") << ".5" << false << 0.0;
    QTest::newRow("trailing point") << "1." << false << 0.0;
    QTest::newRow("plus sign") << "+5" << false << 0.0;
    QTest::newRow("minus alone") << "-" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("time") << "12:30:05" << false << 0.0;
    QTest::newRow("unit") << "12V" << false << 0.0;
    QTest::newRow("exponent without digits") << "1e" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
    QTest::newRow("blank inside") << "1 2" << false << 0.0;
    QTest::newRow("blank around") << " 12" << false << 0.0;
    QTest::newRow("comma decimal") << "14,00" << false << 0.0;
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("overflow") << "1e400" << false << 0.0;
    QTest::newRow("underflow") << "1e-400" << false << 0.0;
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("１２") << false << 0.0;
}

void TestNumbers::wholeNumberGrammar()
{
    QFETCH(QString, field);
    QFETCH(bool, isNumber);
    QFETCH(double, value);

    const QByteArray bytes = field.toUtf8();
    const std::string_view view(bytes.constData(), std::size_t(bytes.size()));
    const std::optional<double> fromBytes = wholeNumber(view);
    const std::optional<double> fromText = wholeNumber(QStringView(field));
    double out = 12345;
    const bool hot = wholeNumber(view, out);

    QCOMPARE(fromBytes.has_value(), isNumber);
    QCOMPARE(fromText.has_value(), isNumber);
    QCOMPARE(hot, isNumber);
    if (isNumber) {
        QCOMPARE(*fromBytes, value);
        QCOMPARE(*fromText, value);
        QCOMPARE(out, value);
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
        if (rng.bounded(4) == 0) {
            s += '-';
        }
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
        if (rng.bounded(5) == 0) {
            s += 'e';
            s += std::to_string(int(rng.bounded(60)) - 30);
        }
        double expected = 0;
        std::from_chars(s.data(), s.data() + s.size(), expected);
        const std::optional<double> got = wholeNumber(std::string_view(s));
        if (expected == -90000.0) {
            QVERIFY(!got);
            continue;
        }
        QVERIFY2(got, s.c_str());
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::memcpy(&a, &*got, 8);
        std::memcpy(&b, &expected, 8);
        QVERIFY2(a == b, s.c_str());
    }
}

void TestNumbers::valueOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("number") << "12.5" << 12.5;
    QTest::newRow("blanks and sign") << "  -3.25" << -3.25;
    QTest::newRow("plus") << "+4" << 4.0;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("time reads its hours") << "12:30:05" << 12.0;
    QTest::newRow("unit after") << "14.1V" << 14.1;
    QTest::newRow("dangling exponent") << "2e" << 2.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("word") << "idle" << 0.0;
    QTest::newRow("minus alone") << "-" << 0.0;
    QTest::newRow("comma is no separator") << "3,25" << 3.0;
    QTest::newRow("too large") << "1e999" << std::numeric_limits<double>::infinity();
    QTest::newRow("too small") << "1e-999" << 0.0;
    // A regression: a long mantissa with a small negative exponent is large, not tiny.
    QTest::newRow("large with negative exponent") << QString(QLatin1Char('9')).repeated(400)
            + "e-10" << std::numeric_limits<double>::infinity();
}

void TestNumbers::valueOfText()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(ValueOfText(QStringView(text)), value);
    const QByteArray bytes = text.toUtf8();
    QCOMPARE(ValueOfText(std::string_view(bytes.constData(), std::size_t(bytes.size()))), value);
}

void TestNumbers::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("decimal") << 12.5 << "12.5";
    QTest::newRow("whole") << 1000.0 << "1000";
    QTest::newRow("fifteen digits") << 3.14159265358979 << "3.14159265358979";
    QTest::newRow("rounded to fifteen") << 0.1 + 0.2 << "0.3";
    QTest::newRow("large") << 1e20 << "1e+20";
    QTest::newRow("small") << 0.000125 << "0.000125";
    QTest::newRow("negative") << -3.25 << "-3.25";
}

void TestNumbers::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(pelorix::numberText(value), text);
    char buf[32];
    QCOMPARE(QString::fromLatin1(buf, appendNumberText(buf, value)), text);
}

// The fast path for short decimals must print exactly what %.15g prints, digit for digit.
void TestNumbers::numberTextMatchesGeneralFormat()
{
    std::vector<double> values = { 0.0, -0.0, 1e-4, 9.999e-5, 0.00010000000000000002, 1e15,
        999999999999999.0, 99999999999999.9, 123456789.123456789, 0.1 + 0.2, 70.34 * 9 / 5 + 32,
        5e-324, 1e300, -1.5e-7, 4503599627370497.0, 0.123456789, 1.0 / 3.0 };
    std::mt19937_64 random(16);
    for (int i = 0; i < 200000; ++i) {
        const double m = double(random() % 10000000000ull) - 5000000000.0;
        const int k = int(random() % 12);
        values.push_back(m / std::pow(10.0, k));
    }
    for (double v : values) {
        char expected[64];
        auto [end, ec] = std::to_chars(
            expected, expected + sizeof expected, v, std::chars_format::general, 15);
        QVERIFY(ec == std::errc());
        char buf[32];
        const int n = appendNumberText(buf, v);
        QCOMPARE(std::string(buf, std::size_t(n)), std::string(expected, end));
    }
}

void TestNumbers::textToInt()
{
    QCOMPARE(pelorix::textToInt(QStringLiteral(" 42 ")), 42);
    QCOMPARE(pelorix::textToInt(QStringLiteral("-7")), -7);
    QCOMPARE(pelorix::textToInt(QStringLiteral("+1")), 1);
    for (const char* bad : { "", "1.5", "12a", "99999999999", "--1", "+-200", "+", "-+1" }) {
        try {
            pelorix::textToInt(QString::fromLatin1(bad));
            QFAIL(bad);
        } catch (const Error& e) {
            QCOMPARE(e.text(),
                QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(bad)));
        }
    }
}

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
