// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/numbers.h"

#include "core/error.h"
#include "core/numberscan.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace pelorix {

namespace {

template <class Char> std::optional<double> wholeNumberImpl(const Char* s, std::size_t n)
{
    const ScannedNumber number = scanNumber<NumberForm::whole>(s, n);
    if (!number.found) {
        return std::nullopt;
    }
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
    if (const char* stop = scanShortDecimal<true>(field.data(), end, d); stop && stop == end) {
        value = d.value();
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
    return wholeNumberImpl(field.utf16(), std::size_t(field.size()));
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
