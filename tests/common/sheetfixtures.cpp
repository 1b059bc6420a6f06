// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheetfixtures.h"

#include "core/numbers.h"

namespace pelorix {

// Fields are taken as they stand, blanks included, and rows[0] lands on sheet row 1 because
// headings come separately.
Worksheet grid(const QStringList& rows, const QStringList& headings)
{
    Worksheet sheet;
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList fields = rows[r].split(QLatin1Char(','));
        for (int c = 0; c < fields.size(); ++c) {
            if (const auto v = wholeNumber(QStringView(fields[c]))) {
                sheet.setCellNumber(r + 1, c + 1, *v);
            } else {
                sheet.setCellText(r + 1, c + 1, fields[c]);
            }
        }
    }
    for (int c = 0; c < headings.size(); ++c) {
        sheet.setColumnHeading(c + 1, headings[c]);
    }
    return sheet;
}

// Each line has LastCol() fields, so a short row ends in commas: "1,2,3" followed by "4" reads
// back as "4,,". Nothing is quoted, so a comma inside a text looks like a field border.
QStringList dump(const Worksheet& sheet)
{
    QStringList rows;
    for (int r = 1; r <= sheet.LastRow(); ++r) {
        QStringList fields;
        for (int c = 1; c <= sheet.LastCol(); ++c) {
            fields << sheet.CellText(r, c);
        }
        rows << fields.join(QLatin1Char(','));
    }
    return rows;
}

// Keeps apart what dump shows alike: a number 5 in row 2, column 1 gives "2,1 #5", the text "5"
// gives "2,1 T5". Empty cells are skipped, so a stray one does not show here.
QStringList cellList(const Worksheet& sheet)
{
    QStringList out;
    for (int c = 1; c <= sheet.LastCol(); ++c) {
        for (int r = 1; r <= sheet.LastRow(); ++r) {
            const Cell cell = sheet.cell(r, c);
            if (cell.isNumber()) {
                out << QStringLiteral("%1,%2 #%3").arg(r).arg(c).arg(numberText(cell.number()));
            } else if (cell.isText()) {
                out << QStringLiteral("%1,%2 T%3").arg(r).arg(c).arg(sheet.textView(r, c));
            }
        }
    }
    return out;
}

// Runs to usedCols(), not to LastCol() as the cell lists do, so its length need not match the
// fields of a dumped row.
QStringList headingList(const Worksheet& sheet)
{
    QStringList out;
    for (int c = 1; c <= sheet.usedCols(); ++c) {
        out << sheet.ColumnHeading(c);
    }
    return out;
}

QList<int> widthList(const Worksheet& sheet)
{
    QList<int> out;
    for (int c = 1; c <= sheet.usedCols(); ++c) {
        out << sheet.ColumnWidth(c);
    }
    return out;
}

} // namespace pelorix
