// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/keyvaluegrid.h"

#include "charts/plotdata.h"

#include <QHeaderView>

namespace pelorix {

// Shows a sheet row as a two-column table of captions and cell texts that cannot be edited or
// selected. fillKeys() lays out the rows, and showRow() then matches each column to a row by its
// key through setValue(), adding rows for columns that have none.
KeyValueGrid::KeyValueGrid(QWidget* parent)
    : QTableWidget(0, 2, parent)
{
    setHorizontalHeaderLabels({ QStringLiteral("Key"), QStringLiteral("Value") });
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setColumnWidth(0, 250);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
}

void KeyValueGrid::fillKeys(const QStringList& headings)
{
    // Going through 0 rows deletes the old items before the new rows are made.
    setRowCount(0);
    setRowCount(int(headings.size()));
    for (int i = 0; i < headings.size(); ++i) {
        setItem(i, 0, new QTableWidgetItem(headings[i]));
        setItem(i, 1, new QTableWidgetItem(QStringLiteral("0")));
    }
    setColumnWidth(0, 250);
}

QStringList KeyValueGrid::keys() const
{
    QStringList k;
    for (int i = 0; i < rowCount(); ++i) {
        k << (item(i, 0) ? item(i, 0)->text() : QString());
    }
    return k;
}

QString KeyValueGrid::valueAt(int i) const { return item(i, 1) ? item(i, 1)->text() : QString(); }

void KeyValueGrid::setValue(QStringList& keys, int col, const QString& heading, const QString& text)
{
    int row = readOutRow(keys, col, heading);
    if (row < 0) {
        // The key goes into the list as well as the grid, so that list positions stay equal to
        // grid rows for the columns still to come.
        keys.append(heading);
        row = rowCount();
        insertRow(row);
        setItem(row, 0, new QTableWidgetItem(heading));
    }
    if (QTableWidgetItem* cell = item(row, 1)) {
        cell->setText(text);
    } else {
        setItem(row, 1, new QTableWidgetItem(text));
    }
}

void KeyValueGrid::showRow(const Worksheet& sheet, int row)
{
    // The keys are read once for the whole row and passed along, not gathered again for each
    // column.
    QStringList current = keys();
    const int cols = sheet.LastCol();
    for (int c = 1; c <= cols; ++c) {
        setValue(current, c, sheet.columnCaption(c), sheet.CellText(row, c));
    }
}

} // namespace pelorix
