// SPDX-License-Identifier: GPL-3.0-or-later
// Any text pasted into a sheet: it stays within the extent it announces, and copying that block
// and pasting the copy elsewhere gives the same cells, as the grid shows them.
#include "core/sheetclipboard.h"
#include "core/workbook.h"
#include "fuzzsupport.h"

using namespace pelorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const int top = 1 + data[0] % 4;
    const int left = 1 + (data[0] >> 2) % 4;
    const QString text
        = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const auto [rows, cols] = pasteExtent(text);
    FUZZ_CHECK(rows >= 0 && cols >= 0);
    Worksheet sheet;
    pasteTextAt(sheet, top, left, text);
    FUZZ_CHECK(sheet.LastRow() <= top + rows - 1 || rows == 0);
    FUZZ_CHECK(sheet.LastCol() <= left + cols - 1 || cols == 0);
    if (rows == 0 || cols == 0) {
        return 0;
    }
    sheet.setSelection(top, left, top + rows - 1, left + cols - 1);
    const QString copied = selectionText(sheet);
    Worksheet other;
    pasteTextAt(other, 1, 1, copied);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const Cell x = sheet.cell(top + r, left + c);
            const Cell y = other.cell(1 + r, 1 + c);
            // A number is copied in its %.15g form, so it is compared as the grid shows it.
            FUZZ_CHECK(x.isText() == y.isText());
            FUZZ_CHECK(sheet.CellText(top + r, left + c) == other.CellText(1 + r, 1 + c));
        }
    }
    return 0;
}
