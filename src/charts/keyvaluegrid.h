// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workbook.h"

#include <QTableWidget>

namespace pelorix {

/// The key/value read-out of a chart window: one row per sheet column, its caption (the heading
/// with its unit) as key and a cell's text as value; the key column 250 pixels wide.
class KeyValueGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit KeyValueGrid(QWidget* parent = nullptr);

    /// Empties the grid and gives it one row per heading with the value "0".
    void fillKeys(const QStringList& headings);
    /// Shows row (1..) of sheet: every column's cell text beside its caption.
    void showRow(const Worksheet& sheet, int row);
    QStringList keys() const;
    /// The value beside key row i (0..).
    QString valueAt(int i) const;

private:
    /// Sets the value of the row of keys that shows column col (1..) with heading, appending
    /// one (to the grid and to keys) when none matches.
    void setValue(QStringList& keys, int col, const QString& heading, const QString& text);
};

} // namespace pelorix
