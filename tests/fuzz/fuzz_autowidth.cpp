// SPDX-License-Identifier: GPL-3.0-or-later
// An autowidth.dat of any bytes: the widths applied are the lines' integers, column by column up
// to the first empty line, or the import ends with the invalid-integer message.
#include "core/error.h"
#include "core/numbers.h"
#include "core/textfile.h"
#include "fuzzsupport.h"
#include "workbook/autowidth.h"

#include <limits>

using namespace pelorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString folder = fuzz::scratchFolder();
    fuzz::writeInput("autowidth.dat", data, size);
    Worksheet sheet;
    try {
        ApplyAutoWidths(sheet, folder);
    } catch (const Error& e) {
        FUZZ_CHECK(e.text().endsWith(QLatin1String("' is not a valid integer value")));
        return 0;
    }
    const QStringList lines = readTextLines(folder + QStringLiteral("/autowidth.dat"));
    int c = 1;
    for (const QString& line : lines) {
        if (line.isEmpty()) {
            break;
        }
        const int width = std::clamp(textToInt(line), int(std::numeric_limits<std::int16_t>::min()),
            int(std::numeric_limits<std::int16_t>::max()));
        FUZZ_CHECK(sheet.ColumnWidth(c) == width);
        ++c;
    }
    return 0;
}
