// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbook/ls1m.h"

#include "core/numbers.h"
#include "workbook/logimport.h"

#include <optional>

namespace pelorix {

namespace {

constexpr int countedCols = 50;
constexpr int convertedCols = 100;

// A cell's number: a number cell's, or a text's that is wholly a number, as every cell a
// workbook gives is a text.
std::optional<double> numberOf(const Worksheet& sheet, int row, int col)
{
    const Cell cell = sheet.cell(row, col);
    if (cell.isNumber()) {
        return cell.number();
    }
    if (cell.isText()) {
        return wholeNumber(sheet.textView(row, col));
    }
    return std::nullopt;
}

int nonzeroCount(const Worksheet& sheet, int row)
{
    int count = 0;
    for (int c = 1; c <= countedCols; ++c) {
        const std::optional<double> v = numberOf(sheet, row, c);
        if (v && *v != 0) {
            ++count;
        }
    }
    return count;
}

// What a row of the columns converted holds most: numbers, text, or neither (empty, or as
// many of each).
enum class RowKind { numbers, text, neither };

RowKind kindOf(const Worksheet& sheet, int row)
{
    int numbers = 0;
    int texts = 0;
    for (int c = 1; c <= convertedCols; ++c) {
        if (numberOf(sheet, row, c)) {
            ++numbers;
        } else if (!sheet.isEmpty(row, c)) {
            ++texts;
        }
    }
    return numbers > texts ? RowKind::numbers : texts > numbers ? RowKind::text : RowKind::neither;
}

// An LS1m log carries rows of names and units above its rows of numbers: the row the
// headings come from holds text and the first row kept holds numbers. Without that shape the
// conversion would only delete rows of data.
bool hasVersion1Shape(const Worksheet& sheet)
{
    return kindOf(sheet, 2) == RowKind::text && kindOf(sheet, 3) != RowKind::numbers
        && kindOf(sheet, 6) == RowKind::numbers;
}

bool hasVersion2Shape(const Worksheet& sheet)
{
    return kindOf(sheet, 4) == RowKind::text && kindOf(sheet, 5) == RowKind::numbers;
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
    if (count5 == 0 && hasVersion1Shape(sheet)) {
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
    if (count5 != 0 && count2 == 0 && nonzeroCount(sheet, 1) == 0 && hasVersion2Shape(sheet)) {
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
