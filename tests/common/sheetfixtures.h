// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workbook.h"

#include <QList>
#include <QStringList>

namespace pelorix {

/// A sheet from rows of comma-separated fields: whole numbers become number cells, other
/// fields text cells, empty fields stay empty. Headings, when given, go on columns 1...
Worksheet grid(const QStringList& rows, const QStringList& headings = {});
/// The cells as the grid shows them, rows 1..LastRow by columns 1..LastCol.
QStringList dump(const Worksheet& sheet);
/// Every non-empty cell as "row,col #number" or "row,col Ttext", column by column.
QStringList cellList(const Worksheet& sheet);
/// The headings of columns 1..usedCols.
QStringList headingList(const Worksheet& sheet);
/// The widths of columns 1..usedCols.
QList<int> widthList(const Worksheet& sheet);

} // namespace pelorix
