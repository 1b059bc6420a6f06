// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workbook.h"

#include <QAbstractTableModel>

namespace pelorix {

class SheetUndo;

/// Shows one sheet of the workbook to a QTableView, reading cells on demand (nothing is
/// copied), with spare empty rows and columns below and right of the data for typing.
class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int spareRows = 100;
    static constexpr int spareCols = 10;
    static constexpr int minRows = 200;
    static constexpr int minCols = 26;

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

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void updateShape();
    // The grid's size for the sheet's data: the spare rows and columns past it, never below
    // the minimum.
    int wantedRows() const;
    int wantedCols() const;

    Worksheet* m_sheet;
    Workbook* m_book;
    SheetUndo* m_undo;
    int m_rows = 0;
    int m_cols = 0;
};

} // namespace pelorix
