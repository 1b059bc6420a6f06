// SPDX-License-Identifier: GPL-3.0-or-later
// Any text as an expression over a small sheet: it is read, or refused with a fault that names a
// place inside the text; a read one gives a value or none for every row, and a filter passes
// exactly the rows whose value is a number other than 0.
#include "core/rowexpression.h"
#include "fuzzsupport.h"

#include <cmath>

using namespace pelorix;

namespace {

Worksheet sheet()
{
    Worksheet s;
    const char* headings[] = { "RPM", "TPS", "Engine Speed (rpm)", "Gear" };
    for (int c = 0; c < 4; ++c) {
        s.setColumnHeading(c + 1, QString::fromLatin1(headings[c]));
    }
    for (int r = 1; r <= 4; ++r) {
        s.setCellNumber(r, 1, 1000.0 * r);
        s.setCellNumber(r, 2, r == 3 ? 0.0 : 25.0 * r);
        s.setCellNumber(r, 3, -1.5 * r);
    }
    s.setCellText(2, 4, QStringLiteral("N"));
    s.setCellNumber(4, 4, 0);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Worksheet s = sheet();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const RowExpression e(text, s);
        const std::vector<double> values = e.values(s, 4);
        FUZZ_CHECK(values.size() == 4);
        const RowMask mask = e.passes(s, 4);
        for (std::size_t r = 0; r < 4; ++r) {
            FUZZ_CHECK(std::isnan(values[r]) || std::isfinite(values[r]));
            FUZZ_CHECK(mask[r] == (!std::isnan(values[r]) && values[r] != 0 ? 1 : 0));
        }
    } catch (const ExpressionError& e) {
        FUZZ_CHECK(!e.text().isEmpty());
        FUZZ_CHECK(e.position() >= -1 && e.position() <= text.size());
    }
    return 0;
}
