// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sheetmodel.h"

#include "core/numbers.h"
#include "workbook/sheetcommands.h"
#include "workbook/sheetundo.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace pelorix {

// Serves a view a window of one sheet's rows, reading cells from the sheet when asked. m_first,
// m_rows and m_cols are the shape the view has been told; after construction they change only
// between the begin and end calls of a reset or an insertion, which the view depends on.
// setRowOffset() moves the window, reload() measures the sheet anew, and an edit in setData() ends
// in updateShape(), so spare cells remain beyond the data. After detach() the sheet pointer is
// null, and the methods test it before reading.
SheetModel::SheetModel(Worksheet& sheet, Workbook* book, SheetUndo* undo, QObject* parent)
    : QAbstractTableModel(parent)
    , m_sheet(&sheet)
    , m_book(book)
    , m_undo(undo)
{
    m_rows = offeredRows();
    m_cols = wantedCols();
}

int SheetModel::gridRows() const
{
    if (!m_sheet) {
        return 0;
    }
    // Summed in 64 bits, as a last row near INT_MAX plus the spare rows would overflow an int. A
    // last row of 20 gives 120, raised to 200; 500 gives 600.
    const std::int64_t rows = std::int64_t(m_sheet->LastRow()) + spareRows;
    return int(std::clamp<std::int64_t>(rows, minRows, INT_MAX));
}

int SheetModel::clampedOffset(int offset) const
{
    // The largest offset still leaves a full window: of 100100 grid rows, 100100 - 65536 = 34564.
    // A grid that fits the window allows only 0.
    return std::clamp(offset, 0, std::max(0, gridRows() - windowRows));
}

QModelIndex SheetModel::indexOfCell(int row, int col) const
{
    // With m_first 1000, sheet row 1001 is model row 0 and row 1000 gives -1, so no index.
    const std::int64_t r = std::int64_t(row) - 1 - m_first;
    return r >= 0 && r < m_rows ? index(int(r), col - 1) : QModelIndex();
}

bool SheetModel::setRowOffset(int offset)
{
    offset = clampedOffset(offset);
    if (!m_sheet || offset == m_first) {
        return false;
    }
    // The length of the last row label offered, taken before and after the move.
    const auto digits = [this] { return QString::number(m_first + m_rows).size(); };
    const qsizetype before = digits();
    beginResetModel();
    m_first = offset;
    // offeredRows() subtracts m_first, so the new offset must be set first.
    m_rows = offeredRows();
    endResetModel();
    // Row labels of another length: the header measures them again.
    if (digits() != before) {
        emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
    }
    return true;
}

// Reads m_sheet untested: callers make sure there is a sheet. 5 used columns give 26, 30 give 40.
int SheetModel::wantedCols() const { return std::max(m_sheet->usedCols() + spareCols, minCols); }

void SheetModel::detach()
{
    beginResetModel();
    m_sheet = nullptr;
    m_first = 0;
    m_rows = 0;
    m_cols = 0;
    endResetModel();
}

void SheetModel::reload()
{
    if (!m_sheet) {
        return;
    }
    beginResetModel();
    m_first = clampedOffset(m_first);
    m_rows = offeredRows();
    m_cols = wantedCols();
    endResetModel();
}

// Only grows the shape, by insertions rather than a reset, which would cost the view its
// selection. Fewer rows or columns are left to reload(). A window already at windowRows gains no
// rows.
void SheetModel::updateShape()
{
    if (!m_sheet) {
        return;
    }
    const int rows = offeredRows();
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    const int cols = wantedCols();
    if (cols > m_cols) {
        beginInsertColumns({}, m_cols, cols - 1);
        m_cols = cols;
        endInsertColumns();
    }
}

int SheetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int SheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant SheetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_sheet) {
        return {};
    }
    const int row = sheetRow(index.row());
    const int col = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const Cell c = m_sheet->cell(row, col);
        if (c.isEmpty()) {
            return {};
        }
        return m_sheet->CellText(row, col);
    }
    case Qt::TextAlignmentRole:
        if (m_sheet->isNumber(row, col)) {
            return int(Qt::AlignRight | Qt::AlignVCenter);
        }
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool SheetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_sheet) {
        return false;
    }
    const int row = sheetRow(index.row());
    const int col = index.column() + 1;
    const QString text = value.toString();
    // History needs both the book and the undo; without either the cell is written directly, as a
    // number if the whole text reads as one.
    if (m_book && m_undo) {
        m_undo->stackOf(*m_sheet).push(new EditCellCommand(*m_book, *m_sheet, row, col, text));
    } else if (const auto number = wholeNumber(QStringView(text))) {
        m_sheet->setCellNumber(row, col, *number);
    } else {
        m_sheet->setCellText(row, col, text);
    }
    emit dataChanged(index, index);
    updateShape();
    return true;
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A heading's unit shows where the user points at it; the heading itself stays the name.
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal && m_sheet
        && !m_sheet->ColumnUnit(section + 1).isEmpty()) {
        return m_sheet->columnCaption(section + 1);
    }
    if (role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (orientation == Qt::Vertical) {
        // The label follows the window: with offset 1000 the first row reads 1001.
        return QString::number(sheetRow(section));
    }
    if (!m_sheet) {
        return QString::number(section + 1);
    }
    const QString heading = m_sheet->ColumnHeading(section + 1);
    return heading.isEmpty() ? QString::number(section + 1) : heading;
}

Qt::ItemFlags SheetModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

} // namespace pelorix
