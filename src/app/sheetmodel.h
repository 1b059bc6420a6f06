// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workbook.h"

#include <QAbstractTableModel>
#include <algorithm>

namespace pelorix {

class SheetUndo;

/// Shows one sheet of the workbook to a QTableView, reading cells on demand (nothing is
/// copied), with spare empty rows and columns below and right of the data for typing. A view
/// keeps a few bytes and pixels for each of its rows, so the model offers at most windowRows
/// of the sheet's rows at a time, from a row offset that the view moves (windowed()); the
/// row labels are the sheet's own row numbers.
class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int spareRows = 100;
    static constexpr int spareCols = 10;
    static constexpr int minRows = 200;
    static constexpr int minCols = 26;
    /// A window that costs the view under a megabyte, with room for long scrolls between its
    /// moves.
    static constexpr int windowRows = 1 << 16;

    /// With undo set, typed entries go onto the sheet's history so they can be taken back.
    explicit SheetModel(Worksheet& sheet, Workbook* book = nullptr, SheetUndo* undo = nullptr,
        QObject* parent = nullptr);

    /// The sheet shown; nullptr once detached.
    Worksheet* sheet() const { return m_sheet; }
    /// Lets go of a sheet that is being removed: the model shows nothing from then on, so a
    /// view that outlives the sheet for a moment never reads it.
    void detach();
    /// Re-reads the sheet after its cells changed in bulk.
    void reload();

    /// All the rows the grid offers for the sheet: its data, the spare rows past it, never
    /// fewer than minRows.
    int gridRows() const;
    /// Whether the grid's rows are more than the model offers at a time.
    bool windowed() const { return gridRows() > windowRows; }
    /// The sheet rows before the first one offered: model row r shows sheet row
    /// rowOffset() + r + 1.
    int rowOffset() const { return m_first; }
    /// The sheet row a model row shows.
    int sheetRow(int modelRow) const { return m_first + modelRow + 1; }
    /// The index of a sheet's cell; invalid when its row is not offered now.
    QModelIndex indexOfCell(int row, int col) const;
    /// Offers the rows from sheet row offset + 1 on (kept within the grid's rows); the model
    /// is reset when that moves it. Answers whether it moved.
    bool setRowOffset(int offset);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void updateShape();
    int wantedCols() const;
    int offeredRows() const { return std::min(gridRows() - m_first, windowRows); }
    int clampedOffset(int offset) const;

    Worksheet* m_sheet;
    Workbook* m_book;
    SheetUndo* m_undo;
    int m_first = 0;
    int m_rows = 0;
    int m_cols = 0;
};

} // namespace pelorix
