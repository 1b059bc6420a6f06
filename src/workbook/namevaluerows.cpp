// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbook/namevaluerows.h"

#include "workbook/logimport.h"

#include <QHash>
#include <QStringList>
#include <initializer_list>
#include <vector>

namespace pelorix {

namespace {

// Turns rows of one sample each into a sheet with one column per name. The columns to use can be
// guessed from the headings; the spread then walks the rows once, opening a column when a name
// first appears. It remembers the source row of each name's last value and copies cells only when
// an output row is complete, so a name without a new sample repeats its last value.
void copyCell(const Worksheet& from, int row, int col, Worksheet& to, int toRow, int toCol)
{
    const Cell c = from.cell(row, col);
    if (c.isNumber()) {
        to.setCellNumber(toRow, toCol, c.number());
    } else if (c.isText()) {
        to.setCellText(toRow, toCol, from.textView(row, col));
    }
}

} // namespace

NameValueColumns guessNameValueColumns(const QStringList& headings)
{
    NameValueColumns c;
    // The leftmost heading holding any of the words wins, whatever the order of the words. With
    // "Time", "PID", "Value" the unit finds no match and its fallback 4 exceeds the 3 headings, so
    // it becomes 0.
    auto find = [&](std::initializer_list<const char*> words, int fallback) {
        for (qsizetype i = 0; i < headings.size(); ++i) {
            for (const char* w : words) {
                if (headings[i].contains(QLatin1String(w), Qt::CaseInsensitive)) {
                    return int(i) + 1;
                }
            }
        }
        return fallback <= headings.size() ? fallback : 0;
    };
    c.timeCol = find({ "time", "sec" }, 1);
    c.nameCol = find({ "pid", "name", "channel", "param" }, 2);
    c.valueCol = find({ "value" }, 3);
    c.unitCol = find({ "unit" }, 4);
    return c;
}

Worksheet spreadNameValueRows(const Worksheet& rows, const NameValueColumns& columns)
{
    const int timeCol = columns.timeCol;
    const int nameCol = columns.nameCol;
    const int valueCol = columns.valueCol;
    // Columns that cannot be spread give the rows back unchanged. The unit column is not tested,
    // since below 1 it only means no units.
    if (nameCol < 1 || valueCol < 1 || nameCol == valueCol || timeCol < 0 || timeCol == nameCol
        || timeCol == valueCol) {
        return rows;
    }
    Worksheet out;
    const int first = timeCol > 0 ? 2 : 1; // the column of the first name
    if (timeCol > 0) {
        const QString heading = rows.ColumnHeading(timeCol);
        out.setColumnHeading(1, heading);
        HeadingWidth(out, 1, heading);
        out.setColumnUnit(1, rows.ColumnUnit(timeCol));
    }
    QHash<QString, int> columnOf; // a name's column in out
    // The last value of each name, as the row of rows it came from; 0 before its first.
    std::vector<int> lastFrom;
    std::vector<bool> inRow; // names set in the row being built
    int outRow = 0;
    int timeFrom = 0; // the row of rows whose time the row being built shows

    auto flush = [&] {
        if (outRow == 0) {
            return;
        }
        if (timeCol > 0) {
            copyCell(rows, timeFrom, timeCol, out, outRow, 1);
        }
        // Covers every name met so far; one still at 0 leaves its cell empty.
        for (std::size_t k = 0; k < lastFrom.size(); ++k) {
            if (lastFrom[k] > 0) {
                copyCell(rows, lastFrom[k], valueCol, out, outRow, first + int(k));
            }
        }
    };

    const int lastRow = rows.LastRow();
    for (int r = 1; r <= lastRow; ++r) {
        const QString name = rows.CellText(r, nameCol).trimmed();
        // Skipped before the time is compared, so a nameless row never starts an output row.
        if (name.isEmpty()) {
            continue;
        }
        auto it = columnOf.find(name);
        // Column and vector index grow together: with a time column, the third name gets column 4
        // and index 2.
        if (it == columnOf.end()) {
            const int col = first + int(lastFrom.size());
            it = columnOf.insert(name, col);
            out.setColumnHeading(col, name);
            HeadingWidth(out, col, name);
            lastFrom.push_back(0);
            inRow.push_back(false);
        }
        const auto k = std::size_t(it.value() - first);
        // The first unit that is not empty stays for the name.
        if (columns.unitCol > 0 && out.ColumnUnit(it.value()).isEmpty()) {
            out.setColumnUnit(it.value(), rows.CellText(r, columns.unitCol).trimmed());
        }
        // Compared with the row that opened the current output row; the outRow test comes first
        // because timeFrom is still 0 then.
        const bool newTime
            = timeCol > 0 && (outRow == 0 || !sameCell(rows, r, timeCol, rows, timeFrom, timeCol));
        // Samples (0.1, A, 900), (0.1, B, 5), (0.2, A, 950) give the rows 0.1, 900, 5 and 0.2,
        // 950, 5. The flush must precede the update of lastFrom, or the finished row would show
        // 950.
        if (outRow == 0 || newTime || inRow[k]) {
            flush();
            ++outRow;
            timeFrom = r;
            std::fill(inRow.begin(), inRow.end(), false);
        }
        lastFrom[k] = r;
        inRow[k] = true;
    }
    // No later sample closes the last row, so it is written here; without any named row this does
    // nothing.
    flush();
    return out;
}

} // namespace pelorix
