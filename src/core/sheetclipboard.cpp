// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheetclipboard.h"

#include "core/numbers.h"
#include "core/tabtext.h"
#include "core/workbook.h"

#include <algorithm>

namespace pelorix {

// Turns the selected block into tab-separated text and puts such text back into cells. Copying
// quotes text cells through appendTabField, while pasteTextAt and pasteExtent both walk the text
// with splitTabFields, so the measured extent matches the cells a paste touches. pasteText only
// supplies the active cell as the corner.
QString selectionText(const Worksheet& sheet)
{
    QString out;
    for (int r = sheet.SelStartRow(); r <= sheet.SelEndRow(); ++r) {
        for (int c = sheet.SelStartCol(); c <= sheet.SelEndCol(); ++c) {
            if (c > sheet.SelStartCol()) {
                out += QLatin1Char('\t');
            }
            const Cell cellAt = sheet.cell(r, c);
            if (cellAt.isText()) {
                appendTabField(out, sheet.textView(r, c));
            } else if (cellAt.isNumber()) {
                char buf[32];
                out += QLatin1StringView(buf, appendNumberText(buf, cellAt.number()));
            }
        }
        // The last row gets its line end too; splitTabFields starts no further row for it.
        out += QLatin1String("\r\n");
    }
    return out;
}

void pasteText(Worksheet& sheet, const QString& text)
{
    pasteTextAt(sheet, sheet.Row(), sheet.Col(), text);
}

std::pair<int, int> pasteExtent(const QString& text)
{
    // Highest index plus one, so uneven rows count at their widest: "a", tab, "b", CR LF, "c"
    // gives 2, 2.
    int rows = 0;
    int cols = 0;
    splitTabFields(text, [&](int row, int col, QStringView) {
        rows = std::max(rows, row + 1);
        cols = std::max(cols, col + 1);
    });
    return { rows, cols };
}

void pasteTextAt(Worksheet& sheet, int top, int left, const QString& text)
{
    splitTabFields(text, [&](int row, int col, QStringView field) {
        const int r = top + row;
        const int c = left + col;
        if (field.isEmpty()) {
            sheet.setCellText(r, c, QStringView()); // empties the cell
        } else if (const std::optional<double> v = wholeNumber(field)) {
            sheet.setCellNumber(r, c, *v);
        } else {
            sheet.setCellText(r, c, field);
        }
    });
}

} // namespace pelorix
