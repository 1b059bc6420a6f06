// SPDX-License-Identifier: GPL-3.0-or-later
// The number rules on any text, against the C library's strtod in the C locale: a text that is
// wholly a number by the import's grammar has strtod's value in the import, in ValueOfText and
// in the report's TrendValue (a value outside a double's range is text to the import); any
// other text is no number to the import.
#include "core/numbers.h"
#include "fuzzsupport.h"
#include "report/trendreport.h"

#include <QRegularExpression>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

using namespace pelorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    // Anchored on the whole text: "$" alone would let a final line end through.
    static const QRegularExpression grammar(QRegularExpression::anchoredPattern(
        QStringLiteral("-?[0-9]+(\\.[0-9]+)?([eE][+-]?[0-9]+)?")));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromLatin1(bytes);
    const std::optional<double> import = wholeNumber(QStringView(text));
    FUZZ_CHECK(
        import == wholeNumber(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
    if (!grammar.match(text).hasMatch()) {
        FUZZ_CHECK(!import);
        return 0;
    }
    const double expected = strtod_l(bytes.constData(), nullptr, c);
    const QString mantissa = text.section(QRegularExpression(QStringLiteral("[eE]")), 0, 0);
    if (expected == 0 && mantissa.contains(QRegularExpression(QStringLiteral("[1-9]")))) {
        // Below the smallest double: outside its range, so text to the import, 0 to the others.
        FUZZ_CHECK(!import);
        FUZZ_CHECK(ValueOfText(QStringView(text)) == 0 && TrendValue(text) == 0);
        return 0;
    }
    if (!std::isfinite(expected)) {
        FUZZ_CHECK(!import);
        FUZZ_CHECK(TrendValue(text) == expected);
        return 0;
    }
    if (expected == -90000.0) {
        FUZZ_CHECK(!import); // the marker value is kept as text
    } else {
        FUZZ_CHECK(
            import && std::signbit(*import) == std::signbit(expected) && *import == expected);
    }
    FUZZ_CHECK(ValueOfText(QStringView(text)) == expected);
    FUZZ_CHECK(TrendValue(text) == expected);
    return 0;
}
