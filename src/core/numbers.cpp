// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/numbers.h"

#include "core/error.h"
#include "core/numberscan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace pelorix {

namespace {

// Turns text into doubles and doubles into text, with "." as the decimal separator throughout.
// Reading rests on the scanner of numberscan.h in two strictnesses: a leading number, which falls
// back to 0, and a whole field, which is refused if anything is left over. Fields with a decimal
// comma are rewritten with a point and sent through the same whole-field test, so both kinds of
// log accept the same values. Writing tries the short decimal first and the 15-digit general form
// after it, while mark values are rounded on their decimal digits.
template <class Char> std::optional<double> wholeNumberImpl(const Char* s, std::size_t n)
{
    const ScannedNumber number = scanNumber<NumberForm::whole>(s, n);
    if (!number.found) {
        return std::nullopt;
    }
    // Nothing comes back when the number lies outside the range of a double, so "1e999" is refused
    // here, where ValueOfText gives infinity.
    const std::optional<double> v = valueOf(number, s);
    if (!v || *v == -90000.0) {
        return std::nullopt;
    }
    return v;
}

} // namespace

double ValueOfText(std::string_view text) { return leadingValue(text.data(), text.size()); }

double ValueOfText(QStringView text)
{
    return leadingValue(text.utf16(), std::size_t(text.size()));
}

bool wholeNumber(std::string_view field, double& value)
{
    // The common field of a log is read in one pass; everything else takes the general path.
    const char* const end = field.data() + field.size();
    ShortDecimal d;
    // Stopping short of the end is not yet a refusal: "1e3" stops at the "e", and the general path
    // below reads it as 1000.
    if (const char* stop = scanShortDecimal<true>(field.data(), end, d); stop && stop == end) {
        value = d.value();
        // value is already overwritten when this answers false, so callers must go by the result.
        return value != -90000.0;
    }
    const std::optional<double> v = wholeNumberImpl(field.data(), field.size());
    if (v) {
        value = *v;
    }
    return v.has_value();
}

bool wholeNumberDecimalComma(std::string_view field, double& value)
{
    // Only the marks change; the value comes from the one whole-field test.
    std::string dotted;
    dotted.reserve(field.size());
    std::size_t i = 0;
    if (i < field.size() && field[i] == '-') {
        dotted += '-';
        ++i;
    }
    // Digits since the last point: the first group may have one to three, each later one exactly
    // three.
    std::size_t group = 0;
    bool grouped = false;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (isDecimalDigit(static_cast<unsigned char>(c))) {
            dotted += c;
            ++group;
        } else if (c == '.') {
            if (grouped ? group != 3 : group == 0 || group > 3) {
                return false;
            }
            grouped = true;
            group = 0;
        } else {
            break;
        }
    }
    const bool comma = i < field.size() && field[i] == ',';
    // "1.234,5" passes and becomes "1234.5"; "1.234" has no comma to prove its point a group mark,
    // so it is refused.
    if (grouped && (group != 3 || !comma)) {
        return false;
    }
    if (comma) {
        dotted += '.';
        ++i;
    }
    // The rest goes over unchanged, exponent included; a second mark, as in "1,2,3", then fails
    // the whole-field test.
    dotted.append(field.substr(i));
    return wholeNumber(std::string_view(dotted), value);
}

std::optional<double> wholeNumber(std::string_view field)
{
    double v = 0;
    if (wholeNumber(field, v)) {
        return v;
    }
    return std::nullopt;
}

std::optional<double> wholeNumber(QStringView field)
{
    return wholeNumberImpl(field.utf16(), std::size_t(field.size()));
}

namespace {

int appendGeneralNumber(char* out, double value)
{
    // Sign, 15 digits, point, leading zeros and exponent stay well under 32 bytes, so the error
    // code needs no check.
    auto [ptr, ec] = std::to_chars(out, out + 32, value, std::chars_format::general, 15);
    (void)ec;
    return int(ptr - out);
}

} // namespace

int appendNumberText(char* out, double value)
{
    if (const int n = detail::appendShortDecimal(out, value)) {
        return n;
    }
    return appendGeneralNumber(out, value);
}

int detail::appendGeneralNumberText(char* out, double value, double& readBack)
{
    const int n = appendGeneralNumber(out, value);
    // Fifteen digits may not give the value back: a third is written 0.333333333333333, which
    // reads as a slightly different double.
    readBack = leadingValue(out, std::size_t(n));
    return n;
}

QString numberText(double value)
{
    char buf[32];
    return QString::fromLatin1(buf, appendNumberText(buf, value));
}

QString formatMarkValue(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, 15);
    if (!std::isfinite(value)) {
        return numberText(value);
    }
    // 15 significant digits d.dddddddddddddde±x: the digits the grid shows, rounded from here.
    char buf[40];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    (void)ec;
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative) {
        ++p;
    }
    std::string digits;
    while (p != end && *p != 'e') {
        if (*p != '.') {
            digits += *p;
        }
        ++p;
    }
    int exponent = 0;
    // from_chars accepts "-" but not "+", so the plus of "e+03" is stepped over.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    // The value in units of the last decimal: the digits up to it, then one digit to round by.
    const int kept = exponent + 1 + decimals;
    // For 1234.5678 with three decimals, kept is 7: units is "1234567", the next digit 8 rounds it
    // to "1234568", and the result is "1,234.568".
    std::string units;
    bool roundUp = false;
    // A negative kept leaves units empty and unrounded, since the value is below a tenth of the
    // last decimal's unit.
    if (kept >= int(digits.size())) {
        units = digits + std::string(std::size_t(kept) - digits.size(), '0');
    } else if (kept >= 0) {
        units = digits.substr(0, std::size_t(kept));
        roundUp = digits[std::size_t(kept)] >= '5';
    }
    if (roundUp) {
        int i = int(units.size()) - 1;
        while (i >= 0 && units[std::size_t(i)] == '9') {
            units[std::size_t(i--)] = '0';
        }
        // The carry ran off the front ("999" becomes "1000"), or units was empty: 0.0005 has kept
        // 0 and rounds up to "1", giving 0.001.
        if (i < 0) {
            units.insert(units.begin(), '1');
        } else {
            ++units[std::size_t(i)];
        }
    }
    const auto places = std::size_t(decimals);
    // Padding leaves at least one digit before the point: "1" with three places becomes "0001".
    if (units.size() < places + 1) {
        units.insert(0, places + 1 - units.size(), '0');
    }
    std::string whole = units.substr(0, units.size() - places);
    std::string fraction = units.substr(units.size() - places);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    std::string out;
    // The sign is decided after rounding, so -0.0001 with three decimals gives "0", not "-0".
    if (negative && (whole != "0" || !fraction.empty())) {
        out += '-';
    }
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) {
            out += ',';
        }
        out += whole[i];
    }
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

int textToInt(const QString& text)
{
    const QString t = text.trimmed();
    const QByteArray b = t.toLatin1();
    int v = 0;
    const char* begin = b.constData();
    const char* end = begin + b.size();
    // One sign only: from_chars would take the "-" of "+-200".
    if (begin != end && *begin == '+' && begin + 1 != end && begin[1] != '-') {
        ++begin;
    }
    auto [ptr, ec] = std::from_chars(begin, end, v, 10);
    // Leftover text such as "12x" shows as ptr short of end, and a number beyond 32 bits as an
    // error code.
    if (t.isEmpty() || ec != std::errc() || ptr != end || b.size() != t.size()) {
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    return v;
}

// The first character is tested here because ValueOfText never fails: it would read "abc" as 0 and
// ".5" as 0.5. Text after the number is ignored, so "12 V" gives 12.
double GaugeNumber(QStringView text)
{
    constexpr double notANumber = -90000.0;
    auto isDigitAt
        = [&](qsizetype k) { return k < text.size() && text[k] >= u'0' && text[k] <= u'9'; };
    // No blank, "+" or "." may lead, and a "-" must be followed by a digit.
    const qsizetype firstDigit = !text.isEmpty() && text[0] == u'-' ? 1 : 0;
    if (!isDigitAt(firstDigit)) {
        return notANumber;
    }
    const double v = ValueOfText(text);
    return std::isfinite(v) ? v : notANumber;
}

} // namespace pelorix
