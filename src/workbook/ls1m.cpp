// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbook/ls1m.h"

#include "workbook/logimport.h"

namespace pelorix {

namespace {

constexpr int countedCols = 50;
constexpr int convertedCols = 100;

int nonzeroCount(const Worksheet& sheet, int row)
{
    int count = 0;
    for (int c = 1; c <= countedCols; ++c) {
        if (sheet.CellNumber(row, c) != 0) {
            ++count;
        }
    }
    return count;
}

// Several removals of the top row in one pass: each removal moves every cell of a column, so
// on a long log one block costs what one row costs.
void removeTopRows(Worksheet& sheet, int rows) { sheet.DeleteCells(1, 1, rows, convertedCols, 2); }

} // namespace

void RemoveTopRow(Worksheet& sheet) { removeTopRows(sheet, 1); }

bool CheckLs1m(Worksheet& sheet, Prompts& prompts)
{
    const int count2 = nonzeroCount(sheet, 2);
    const int count5 = nonzeroCount(sheet, 5);
    if (count5 == 0) {
        if (!prompts.confirm(QStringLiteral("Possible LS1m CSV File Detected, Wish to Convert to a "
                                            "usable format? [version1]"),
                Prompts::Buttons::OkCancel)) {
            return false;
        }
        // Rows 2 and 3 are what rows 1 and 2 become after the first removal.
        for (int c = 1; c <= convertedCols; ++c) {
            const QString name = sheet.CellText(2, c);
            if (!name.isEmpty()) {
                const QString heading = name + QLatin1Char(' ') + sheet.CellText(3, c);
                sheet.setColumnHeading(c, heading);
                HeadingWidth(sheet, c, heading);
            }
        }
        removeTopRows(sheet, 5);
        return true;
    }
    if (count2 == 0 && nonzeroCount(sheet, 1) == 0) {
        if (!prompts.confirm(QStringLiteral("Possible LS1m CSV File Detected, Wish to Convert to a "
                                            "usable format? [version2]"),
                Prompts::Buttons::OkCancel)) {
            return false;
        }
        // Row 4 is what row 1 becomes after the first three removals.
        for (int c = 1; c <= convertedCols; ++c) {
            const QString name = sheet.CellText(4, c);
            if (!name.isEmpty()) {
                const QString heading = name + QLatin1Char(' ');
                sheet.setColumnHeading(c, heading);
                HeadingWidth(sheet, c, heading);
            }
        }
        removeTopRows(sheet, 4);
        return true;
    }
    return true;
}

} // namespace pelorix
