// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace pelorix {

/// The powers of ten that a double holds exactly.
inline constexpr double exactPowersOfTen[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

/// The digits of a short decimal, -?digits[.digits] with at most 15 digits in all, whose value
/// one division rounds correctly.
struct ShortDecimal {
    std::uint64_t mantissa = 0;
    int fracDigits = 0;
    bool negative = false;

    double value() const
    {
        const double v = double(mantissa) / exactPowersOfTen[fracDigits];
        return negative ? -v : v;
    }
};

/// Reads the short decimal that begins at p; answers where it ends, or null when the text
/// there is none (no digit first, a point without digits after it, more than 15 digits).
/// Bounded reads stop at end; unbounded ones stop at the first unit that cannot go on, so
/// the caller must know one follows. What follows the number is the caller's to judge.
/// Mark is the decimal separator: "." but for logs written with a decimal comma.
template <bool Bounded, class Char, char Mark = '.'>
inline const Char* scanShortDecimal(const Char* p, const Char* end, ShortDecimal& out)
{
    auto digitAt = [&](const Char* q) {
        return (!Bounded || q < end) && unsigned(*q) - unsigned('0') < 10u;
    };
    out.negative = (!Bounded || p < end) && *p == '-';
    p += out.negative ? 1 : 0;
    const Char* const intStart = p;
    std::uint64_t mantissa = 0;
    while (digitAt(p)) {
        mantissa = mantissa * 10 + (unsigned(*p) - unsigned('0'));
        ++p;
    }
    const auto intDigits = p - intStart;
    if (intDigits == 0) {
        return nullptr;
    }
    std::ptrdiff_t fracDigits = 0;
    if ((!Bounded || p < end) && *p == Mark) {
        const Char* const fracStart = ++p;
        while (digitAt(p)) {
            mantissa = mantissa * 10 + (unsigned(*p) - unsigned('0'));
            ++p;
        }
        fracDigits = p - fracStart;
        if (fracDigits == 0) {
            return nullptr;
        }
    }
    if (intDigits + fracDigits > 15) {
        return nullptr;
    }
    out.mantissa = mantissa;
    out.fracDigits = int(fracDigits);
    return p;
}

/// The leading number of a text: blanks, sign, digits, optional "." and fraction, optional
/// exponent. Never fails: 0 when the text does not begin with a number. "." is always the
/// separator, whatever the locale.
double ValueOfText(std::string_view text);
double ValueOfText(QStringView text);

/// The import's number test: the value when the whole field is a number
/// (-?digits[.digits][(e|E)[+-]digits]), finite and not -90000; otherwise nothing.
std::optional<double> wholeNumber(std::string_view field);
std::optional<double> wholeNumber(QStringView field);
/// The same test for hot loops: true, with value set, when the field is such a number.
bool wholeNumber(std::string_view field, double& value);
/// The import's number test for a log written with a decimal comma: -?digits[,digits] with
/// the exponent as above, or with "." between groups of three digits before a decimal comma
/// (1.234,5); otherwise false, and any other "." keeps the field text.
bool wholeNumberDecimalComma(std::string_view field, double& value);

/// A number as the grid shows it: %.15g with "." (12.5, 1000, 1e+20).
QString numberText(double value);
/// Same, appended to a byte buffer; answers the number of bytes appended.
int appendNumberText(char* out, double value);
/// Same, and sets readBack to what the text appended reads as (ValueOfText of it): the value
/// itself for the short decimals of a log, without reading the text again. Inline, as the
/// report's cells call it in their loop.
inline int appendNumberText(char* out, double value, double& readBack);

namespace detail {

// Writes m x 10^-places as a decimal: the digits of m with a point before the last places.
inline char* writeDecimal(char* p, bool negative, std::uint64_t m, int places)
{
    char digits[24];
    const int length = int(std::to_chars(digits, digits + sizeof digits, m).ptr - digits);
    if (negative) {
        *p++ = '-';
    }
    const int whole = length - places;
    if (whole > 0) {
        std::memcpy(p, digits, std::size_t(whole));
        p += whole;
    } else {
        *p++ = '0';
    }
    if (places > 0) {
        *p++ = '.';
        for (int z = whole; z < 0; ++z) {
            *p++ = '0';
        }
        const int fracStart = std::max(whole, 0);
        std::memcpy(p, digits + fracStart, std::size_t(length - fracStart));
        p += length - fracStart;
    }
    return p;
}

// %.15g of zero, or of a value that is a decimal of at most 15 digits with at most 9 after the
// point, between 1e-4 and 1e15, written without the general formatter, which is slow at a
// fixed precision. Such a decimal is what %.15g prints, since the value lies far closer to it
// than half a step of the 15th digit, and the text reads back as the value. The first number
// of places that gives the value back is the fewest, so the digits end in no zero. Answers 0
// for other values.
inline int appendShortDecimal(char* out, double value)
{
    if (value == 0) {
        char* p = out;
        if (std::signbit(value)) {
            *p++ = '-';
        }
        *p++ = '0';
        return int(p - out);
    }
    const double a = std::fabs(value);
    if (!(a >= 1e-4 && a < 1e15)) {
        return 0;
    }
    for (int k = 0; k <= 9; ++k) {
        const double scaled = a * exactPowersOfTen[k];
        if (scaled >= 1e15) {
            return 0;
        }
        const auto m = std::uint64_t(scaled + 0.5);
        // m and 10^k are exact, so the division gives the double nearest the decimal m/10^k.
        if (double(m) / exactPowersOfTen[k] == a) {
            return int(writeDecimal(out, value < 0, m, k) - out);
        }
    }
    return 0;
}

// appendNumberText for the values appendShortDecimal does not write.
int appendGeneralNumberText(char* out, double value, double& readBack);

} // namespace detail

inline int appendNumberText(char* out, double value, double& readBack)
{
    if (const int n = detail::appendShortDecimal(out, value)) {
        readBack = value;
        return n;
    }
    return detail::appendGeneralNumberText(out, value, readBack);
}

/// A number in the pattern "#,##0.###": "," between thousands, "." before at most three
/// decimals, no trailing zeros, never the locale's signs. A half rounds away from zero on the
/// number's 15-digit decimal text (1.0005 gives 1.001); infinities and NaN keep numberText.
/// decimals (0 to 15) sets how many decimals there may be in place of three.
QString formatMarkValue(double value, int decimals = 3);

/// A whole decimal number of 32 bits, blanks around it allowed; otherwise an Error with the
/// invalid-integer text.
int textToInt(const QString& text);

/// A gauge's number of a cell text: -90000 when the text is empty, does not begin with "-" or a
/// digit, has no digit after its "-", or is too large for a double; otherwise its leading
/// number ("." always the separator).
double GaugeNumber(QStringView text);

} // namespace pelorix
