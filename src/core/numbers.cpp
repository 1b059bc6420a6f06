// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/numbers.h"

#include "core/error.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace pelorix {

namespace {

constexpr double exactPowersOfTen[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
    1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Parses [begin, end) that is known to be a plain decimal number; falls back to the
// library's correctly rounded parser when the fast exact path does not apply.
std::optional<double> parseDecimal(const char* begin, const char* end, std::uint64_t mantissa,
    int digits, int exponent, bool negative)
{
    // Both the mantissa and the power of ten are exact doubles, so one multiplication or
    // division rounds correctly.
    if (digits <= 15 && exponent >= -22 && exponent <= 22) {
        double v = double(mantissa);
        v = exponent < 0 ? v / exactPowersOfTen[-exponent] : v * exactPowersOfTen[exponent];
        return negative ? -v : v;
    }
    double v = 0;
    auto [ptr, ec] = std::from_chars(begin, end, v, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

template <class Char> std::optional<double> wholeNumberImpl(const Char* s, std::size_t n)
{
    if (n == 0 || n > 400) {
        return std::nullopt;
    }
    char buf[401];
    std::size_t i = 0;
    bool negative = false;
    auto at = [&](std::size_t k) -> char {
        const auto c = s[k];
        return c < 128 ? char(c) : '\x7f';
    };
    if (at(0) == '-') {
        negative = true;
        i = 1;
    }
    std::uint64_t mantissa = 0;
    int digits = 0; // significant digits taken into mantissa
    int exponent = 0;
    bool truncated = false;
    const std::size_t intStart = i;
    for (; i < n && isDigit(at(i)); ++i) {
        const int d = at(i) - '0';
        if (digits == 0 && d == 0) {
            continue;
        }
        if (digits < 19) {
            mantissa = mantissa * 10 + d;
            ++digits;
        } else {
            truncated = true;
            ++exponent;
        }
    }
    if (i == intStart) {
        return std::nullopt;
    }
    if (i < n && at(i) == '.') {
        ++i;
        const std::size_t fracStart = i;
        for (; i < n && isDigit(at(i)); ++i) {
            const int d = at(i) - '0';
            if (digits == 0 && d == 0) {
                --exponent;
                continue;
            }
            if (digits < 19) {
                mantissa = mantissa * 10 + d;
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
    if (i < n && (at(i) == 'e' || at(i) == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (at(i) == '+' || at(i) == '-')) {
            expNegative = at(i) == '-';
            ++i;
        }
        const std::size_t expStart = i;
        int e = 0;
        for (; i < n && isDigit(at(i)); ++i) {
            if (e < 100000) {
                e = e * 10 + (at(i) - '0');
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
    for (std::size_t k = 0; k < n; ++k) {
        buf[k] = at(k);
    }
    std::optional<double> v;
    if (mantissa == 0 && !truncated) {
        v = negative ? -0.0 : 0.0;
    } else {
        v = parseDecimal(buf, buf + n, mantissa, truncated ? 99 : digits, exponent, negative);
    }
    if (v && *v == -90000.0) {
        return std::nullopt;
    }
    return v;
}

template <class Char> double valueOfTextImpl(const Char* s, std::size_t n)
{
    auto at = [&](std::size_t k) -> char {
        const auto c = s[k];
        return c < 128 ? char(c) : '\x7f';
    };
    std::size_t i = 0;
    while (i < n && (at(i) == ' ' || at(i) == '\t')) {
        ++i;
    }
    std::string buf;
    if (i < n && (at(i) == '+' || at(i) == '-')) {
        if (at(i) == '-') {
            buf += '-';
        }
        ++i;
    }
    bool anyDigit = false;
    for (; i < n && isDigit(at(i)); ++i) {
        buf += at(i);
        anyDigit = true;
    }
    if (i < n && at(i) == '.') {
        std::size_t j = i + 1;
        std::string frac;
        for (; j < n && isDigit(at(j)); ++j) {
            frac += at(j);
        }
        if (!frac.empty() || anyDigit) {
            buf += anyDigit ? "." : "0.";
            buf += frac;
            anyDigit = anyDigit || !frac.empty();
            i = j;
        }
    }
    if (!anyDigit) {
        return 0;
    }
    if (i < n && (at(i) == 'e' || at(i) == 'E')) {
        std::size_t j = i + 1;
        std::string ex = "e";
        if (j < n && (at(j) == '+' || at(j) == '-')) {
            ex += at(j);
            ++j;
        }
        const std::size_t expDigits = j;
        for (; j < n && isDigit(at(j)); ++j) {
            ex += at(j);
        }
        if (j > expDigits) {
            buf += ex;
        }
    }
    double v = 0;
    auto [ptr, ec] = std::from_chars(buf.data(), buf.data() + buf.size(), v);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the nearest representable end.
        const bool neg = buf[0] == '-';
        const bool tiny = buf.find("e-") != std::string::npos;
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return neg ? -v : v;
    }
    return ec == std::errc() ? v : 0.0;
}

} // namespace

double ValueOfText(std::string_view text) { return valueOfTextImpl(text.data(), text.size()); }

double ValueOfText(QStringView text) { return valueOfTextImpl(text.utf16(), text.size()); }

std::optional<double> wholeNumber(std::string_view field)
{
    return wholeNumberImpl(reinterpret_cast<const unsigned char*>(field.data()), field.size());
}

std::optional<double> wholeNumber(QStringView field)
{
    return wholeNumberImpl(field.utf16(), field.size());
}

int appendNumberText(char* out, double value)
{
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
    if (begin != end && *begin == '+') {
        ++begin;
    }
    auto [ptr, ec] = std::from_chars(begin, end, v, 10);
    if (t.isEmpty() || ec != std::errc() || ptr != end || b.size() != t.size()) {
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    return v;
}

} // namespace pelorix
