// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one scanner of decimal numbers, inline so that hot loops (the report's formatters, the
// import) read numbers without a call.

#include "core/numbers.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

namespace pelorix {

inline bool isDecimalDigit(unsigned u) { return u - '0' < 10u; }

template <class Char> inline unsigned codeUnitAt(const Char* s, std::size_t k)
{
    return static_cast<std::make_unsigned_t<Char>>(s[k]);
}

/// The two grammars of numbers in text.
enum class NumberForm {
    leading, // the number a text begins with: blanks, "+" or "-", the point first or last
    whole, // the import's field: -?digits[.digits][(e|E)[+-]digits] and nothing else
};

/// A number as mantissa x 10^exponent, give or take the nonzero digits past the 19th, with
/// the units [begin, end) of the text it was read from (the sign left out).
struct ScannedNumber {
    bool found = false;
    bool negative = false;
    bool dropped = false;
    int digits = 0;
    long long exponent = 0;
    std::uint64_t mantissa = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

/// Scans a number of the given form at the start of s[0, n).
template <NumberForm form, class Char>
[[gnu::always_inline]] inline ScannedNumber scanNumber(const Char* s, std::size_t n)
{
    constexpr bool whole = form == NumberForm::whole;
    // Kept in locals while scanning: stores into the result might alias the text read.
    ScannedNumber out;
    std::uint64_t mantissa = 0;
    int digits = 0;
    long long exponent = 0;
    bool dropped = false;
    std::size_t i = 0;
    if (!whole) {
        while (i < n && (codeUnitAt(s, i) == ' ' || codeUnitAt(s, i) == '\t')) {
            ++i;
        }
    }
    if (i < n && (codeUnitAt(s, i) == '-' || (!whole && codeUnitAt(s, i) == '+'))) {
        out.negative = codeUnitAt(s, i) == '-';
        ++i;
    }
    out.begin = i;
    bool intDigits = false;
    for (; i < n && isDecimalDigit(codeUnitAt(s, i)); ++i) {
        intDigits = true;
        const unsigned d = codeUnitAt(s, i) - '0';
        if (digits == 0 && d == 0) {
            continue;
        }
        if (digits < 19) {
            mantissa = mantissa * 10 + d;
            ++digits;
        } else {
            ++exponent;
            dropped = dropped || d != 0;
        }
    }
    if (whole && !intDigits) {
        return out;
    }
    bool anyDigit = intDigits;
    if (i < n && codeUnitAt(s, i) == '.') {
        std::size_t j = i + 1;
        bool fraction = false;
        for (; j < n && isDecimalDigit(codeUnitAt(s, j)); ++j) {
            fraction = true;
            const unsigned d = codeUnitAt(s, j) - '0';
            if (digits == 0 && d == 0) {
                --exponent;
            } else if (digits < 19) {
                mantissa = mantissa * 10 + d;
                ++digits;
                --exponent;
            } else {
                dropped = dropped || d != 0;
            }
        }
        if (whole && !fraction) {
            return out;
        }
        if (anyDigit || fraction) {
            anyDigit = true;
            i = j;
        }
    }
    if (!anyDigit) {
        return out;
    }
    // A leading number's exponent counts only when digits follow its marker; a whole
    // field's must have them.
    if (i < n && (codeUnitAt(s, i) == 'e' || codeUnitAt(s, i) == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < n && (codeUnitAt(s, j) == '+' || codeUnitAt(s, j) == '-')) {
            expNegative = codeUnitAt(s, j) == '-';
            ++j;
        }
        const std::size_t expStart = j;
        long long e = 0;
        for (; j < n && isDecimalDigit(codeUnitAt(s, j)); ++j) {
            if (e < 1'000'000'000) {
                e = e * 10 + (codeUnitAt(s, j) - '0');
            }
        }
        if (j > expStart) {
            exponent += expNegative ? -e : e;
            i = j;
        } else if (whole) {
            return out;
        }
    }
    if (whole && i != n) {
        return out;
    }
    out.mantissa = mantissa;
    out.digits = digits;
    out.exponent = exponent;
    out.dropped = dropped;
    out.end = i;
    out.found = true;
    return out;
}

/// The value of a scanned number by the library's parser, for the numbers that one
/// operation cannot round; nothing outside the range of a double.
template <class Char>
inline std::optional<double> libraryValue(const ScannedNumber& number, const Char* s)
{
    const std::size_t length = number.end - number.begin;
    const char* text = nullptr;
    char small[128];
    std::string large;
    if constexpr (sizeof(Char) == 1) {
        text = reinterpret_cast<const char*>(s + number.begin);
    } else {
        // The scan passed, so every unit is ASCII.
        char* copy = small;
        if (length > sizeof small) {
            large.resize(length);
            copy = large.data();
        }
        for (std::size_t k = 0; k < length; ++k) {
            copy[k] = char(s[number.begin + k]);
        }
        text = copy;
    }
    double v = 0;
    const auto [ptr, ec] = std::from_chars(text, text + length, v, std::chars_format::general);
    (void)ptr;
    if (ec != std::errc()) {
        return std::nullopt;
    }
    return number.negative ? -v : v;
}

/// The correctly rounded value of a scanned number; nothing outside the range of a double.
template <class Char>
[[gnu::always_inline]] inline std::optional<double> valueOf(
    const ScannedNumber& number, const Char* s)
{
    if (number.mantissa == 0) {
        return number.negative ? -0.0 : 0.0;
    }
    if (!number.dropped && number.digits <= 15 && number.exponent >= -22 && number.exponent <= 22) {
        // An exact mantissa and an exact power of ten: one correctly rounded operation.
        double v = double(number.mantissa);
        v = number.exponent < 0 ? v / exactPowersOfTen[-number.exponent]
                                : v * exactPowersOfTen[number.exponent];
        return number.negative ? -v : v;
    }
    return libraryValue(number, s);
}

/// The leading number of s[0, n) as ValueOfText reads it.
template <class Char> inline double leadingValue(const Char* s, std::size_t n)
{
    const ScannedNumber number = scanNumber<NumberForm::leading>(s, n);
    if (!number.found) {
        return 0.0;
    }
    if (const std::optional<double> v = valueOf(number, s)) {
        return *v;
    }
    // Too large or too small for a double: the nearest representable end.
    const bool overflow = number.digits - 1 + number.exponent > 0;
    const double v = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    return number.negative ? -v : v;
}

} // namespace pelorix
