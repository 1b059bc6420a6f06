// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/numbers.h"

#include "core/error.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace pelorix {

namespace {

constexpr double exactPowersOfTen[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
    1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

template <class Char> inline char asciiAt(const Char* s, std::size_t k)
{
    const auto c = static_cast<std::make_unsigned_t<Char>>(s[k]);
    return c < 128 ? char(c) : '\x7f';
}

// The correctly rounded reading of a text that passed the import's grammar; nothing when it
// lies outside the range of a double.
std::optional<double> parseWithLibrary(const char* begin, std::size_t n)
{
    double v = 0;
    auto [ptr, ec] = std::from_chars(begin, begin + n, v, std::chars_format::general);
    if (ec != std::errc() || ptr != begin + n || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

// The import's grammar, -?digits[.digits][(e|E)[+-]digits], over s[0, n). It gathers up to 19
// significant digits while it checks, so most fields need no second pass.
template <class Char> std::optional<double> wholeNumberImpl(const Char* s, std::size_t n)
{
    if (n == 0) {
        return std::nullopt;
    }
    std::size_t i = 0;
    const bool negative = asciiAt(s, 0) == '-';
    if (negative) {
        i = 1;
    }
    std::uint64_t mantissa = 0;
    int digits = 0; // significant digits taken into mantissa
    int exponent = 0;
    bool truncated = false;
    const std::size_t intStart = i;
    for (; i < n && isDigit(asciiAt(s, i)); ++i) {
        const int d = asciiAt(s, i) - '0';
        if (digits == 0 && d == 0) {
            continue;
        }
        if (digits < 19) {
            mantissa = mantissa * 10 + std::uint64_t(d);
            ++digits;
        } else {
            truncated = true;
            ++exponent;
        }
    }
    if (i == intStart) {
        return std::nullopt;
    }
    if (i < n && asciiAt(s, i) == '.') {
        ++i;
        const std::size_t fracStart = i;
        for (; i < n && isDigit(asciiAt(s, i)); ++i) {
            const int d = asciiAt(s, i) - '0';
            if (digits == 0 && d == 0) {
                --exponent;
                continue;
            }
            if (digits < 19) {
                mantissa = mantissa * 10 + std::uint64_t(d);
                ++digits;
                --exponent;
            } else {
                truncated = true;
            }
        }
        if (i == fracStart) {
            return std::nullopt;
        }
    }
    if (i < n && (asciiAt(s, i) == 'e' || asciiAt(s, i) == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (asciiAt(s, i) == '+' || asciiAt(s, i) == '-')) {
            expNegative = asciiAt(s, i) == '-';
            ++i;
        }
        const std::size_t expStart = i;
        int e = 0;
        for (; i < n && isDigit(asciiAt(s, i)); ++i) {
            if (e < 100000) {
                e = e * 10 + (asciiAt(s, i) - '0');
            }
        }
        if (i == expStart) {
            return std::nullopt;
        }
        exponent += expNegative ? -e : e;
    }
    if (i != n) {
        return std::nullopt;
    }
    double v = 0;
    if (mantissa == 0 && !truncated) {
        v = negative ? -0.0 : 0.0;
    } else if (!truncated && digits <= 15 && exponent >= -22 && exponent <= 22) {
        // Both the mantissa and the power of ten are exact doubles, so one multiplication or
        // division rounds correctly.
        v = double(mantissa);
        v = exponent < 0 ? v / exactPowersOfTen[-exponent] : v * exactPowersOfTen[exponent];
        v = negative ? -v : v;
    } else {
        std::optional<double> exact;
        if constexpr (sizeof(Char) == 1) {
            exact = parseWithLibrary(reinterpret_cast<const char*>(s), n);
        } else {
            // The grammar passed, so every unit is ASCII.
            std::string ascii(n, '\0');
            for (std::size_t k = 0; k < n; ++k) {
                ascii[k] = char(s[k]);
            }
            exact = parseWithLibrary(ascii.data(), n);
        }
        if (!exact) {
            return std::nullopt;
        }
        v = *exact;
    }
    if (v == -90000.0) {
        return std::nullopt;
    }
    return v;
}

template <class Char> double valueOfTextImpl(const Char* s, std::size_t n)
{
    auto at = [&](std::size_t k) { return asciiAt(s, k); };
    std::size_t i = 0;
    while (i < n && (at(i) == ' ' || at(i) == '\t')) {
        ++i;
    }
    std::string buf;
    bool negative = false;
    if (i < n && (at(i) == '+' || at(i) == '-')) {
        negative = at(i) == '-';
        if (negative) {
            buf += '-';
        }
        ++i;
    }
    // Decimal position of the first significant digit, to tell an overflow from an underflow.
    int magnitude = 0;
    bool significant = false;
    bool anyDigit = false;
    for (; i < n && isDigit(at(i)); ++i) {
        buf += at(i);
        anyDigit = true;
        significant = significant || at(i) != '0';
        magnitude += significant ? 1 : 0;
    }
    if (i < n && at(i) == '.') {
        std::size_t j = i + 1;
        std::string frac;
        for (; j < n && isDigit(at(j)); ++j) {
            frac += at(j);
            if (!significant) {
                significant = at(j) != '0';
                magnitude -= significant ? 0 : 1;
            }
        }
        if (!frac.empty() || anyDigit) {
            buf += anyDigit ? "." : "0.";
            buf += frac;
            anyDigit = true;
            i = j;
        }
    }
    if (!anyDigit) {
        return 0;
    }
    if (i < n && (at(i) == 'e' || at(i) == 'E')) {
        std::size_t j = i + 1;
        std::string ex = "e";
        bool expNegative = false;
        if (j < n && (at(j) == '+' || at(j) == '-')) {
            expNegative = at(j) == '-';
            ex += at(j);
            ++j;
        }
        const std::size_t expDigits = j;
        int e = 0;
        for (; j < n && isDigit(at(j)); ++j) {
            ex += at(j);
            e = e < 100000 ? e * 10 + (at(j) - '0') : e;
        }
        if (j > expDigits) {
            buf += ex;
            magnitude += expNegative ? -e : e;
        }
    }
    double v = 0;
    auto [ptr, ec] = std::from_chars(buf.data(), buf.data() + buf.size(), v);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the nearest representable end.
        v = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -v : v;
    }
    return ec == std::errc() ? v : 0.0;
}

} // namespace

double ValueOfText(std::string_view text) { return valueOfTextImpl(text.data(), text.size()); }

double ValueOfText(QStringView text) { return valueOfTextImpl(text.utf16(), text.size()); }

bool wholeNumber(std::string_view field, double& value)
{
    // The common field of a log, -?digits[.digits] with at most 15 digits in all, read in
    // one pass; everything else takes the general path.
    const char* p = field.data();
    const char* const end = p + field.size();
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    const char* const intStart = p;
    std::uint64_t mantissa = 0;
    while (p < end && unsigned(*p - '0') < 10) {
        mantissa = mantissa * 10 + unsigned(*p - '0');
        ++p;
    }
    const auto intDigits = p - intStart;
    std::ptrdiff_t fracDigits = 0;
    if (p < end && *p == '.' && intDigits > 0) {
        const char* const fracStart = ++p;
        while (p < end && unsigned(*p - '0') < 10) {
            mantissa = mantissa * 10 + unsigned(*p - '0');
            ++p;
        }
        fracDigits = p - fracStart;
        if (fracDigits == 0) {
            return false;
        }
    }
    if (p == end && intDigits > 0 && intDigits + fracDigits <= 15) {
        const double v = double(mantissa) / exactPowersOfTen[fracDigits];
        value = negative ? -v : v;
        return value != -90000.0;
    }
    const std::optional<double> v = wholeNumberImpl(field.data(), field.size());
    if (v) {
        value = *v;
    }
    return v.has_value();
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
    return wholeNumberImpl(field.utf16(), field.size());
}

namespace {

// %.15g of a value that is a decimal of at most 15 digits with at most 9 after the point,
// between 1e-4 and 1e15, written without the general formatter, which is slow at a fixed
// precision. Such a decimal is what %.15g prints, since the value lies far closer to it
// than half a step of the 15th digit. Answers 0 for other values.
int appendShortDecimal(char* out, double value)
{
    const double a = std::fabs(value);
    if (!(a >= 1e-4 && a < 1e15)) {
        return 0;
    }
    for (int k = 0; k <= 9; ++k) {
        const double scaled = a * exactPowersOfTen[k];
        if (scaled >= 1e15) {
            return 0;
        }
        const auto whole = std::uint64_t(scaled + 0.5);
        const double m = double(whole);
        // The product lies within a few units of the last place of m when a is that decimal;
        // only then is the exact test worth its division. m and 10^k are exact, so the
        // division gives the double nearest the decimal m/10^k.
        if (std::fabs(scaled - m) > scaled * 5e-16 || m / exactPowersOfTen[k] != a) {
            continue;
        }
        char digits[20];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, whole);
        (void)ec;
        const int n = int(end - digits);
        char* p = out;
        if (value < 0) {
            *p++ = '-';
        }
        if (k == 0) {
            p = std::copy(digits, end, p);
        } else if (n > k) {
            p = std::copy(digits, digits + (n - k), p);
            *p++ = '.';
            p = std::copy(digits + (n - k), end, p);
        } else {
            *p++ = '0';
            *p++ = '.';
            p = std::fill_n(p, k - n, '0');
            p = std::copy(digits, end, p);
        }
        return int(p - out);
    }
    return 0;
}

} // namespace

int appendNumberText(char* out, double value)
{
    if (const int n = appendShortDecimal(out, value)) {
        return n;
    }
    auto [ptr, ec] = std::to_chars(out, out + 32, value, std::chars_format::general, 15);
    (void)ec;
    return int(ptr - out);
}

QString numberText(double value)
{
    char buf[32];
    return QString::fromLatin1(buf, appendNumberText(buf, value));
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
    if (t.isEmpty() || ec != std::errc() || ptr != end || b.size() != t.size()) {
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    return v;
}

} // namespace pelorix
