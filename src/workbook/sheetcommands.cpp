// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbook/sheetcommands.h"

#include "core/error.h"
#include "core/numbers.h"
#include "core/rowexpression.h"
#include "core/sheetclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>
#include <QUndoStack>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace pelorix {

namespace {

constexpr int deleteRowColumns = 100;
constexpr int lastMovedHeading = 60;
constexpr std::int16_t clearedWidth = 2342;

// A command that has already run when it is pushed, so its first redo (from the push) does
// nothing; it keeps only what it needs to take itself back.
class SheetCommand : public QUndoCommand {
public:
    SheetCommand(Workbook& book, Worksheet& sheet, const QString& text)
        : QUndoCommand(text)
        , m_sheet(sheet)
        , m_book(book)
    {
    }

    void redo() final
    {
        if (m_ran) {
            m_ran = false;
            return;
        }
        apply();
        announce();
    }
    void undo() final
    {
        revert();
        announce();
    }
    void announce() { m_book.notifyContentsChanged(m_book.sheetNumber(m_sheet)); }

protected:
    virtual void apply() = 0;
    virtual void revert() = 0;

    Worksheet& m_sheet;

private:
    Workbook& m_book;
    bool m_ran = true;
};

// Pushes a command whose change is already made and tells the views about it.
void pushDone(QUndoStack& undo, std::unique_ptr<SheetCommand> command)
{
    SheetCommand* done = command.get();
    undo.push(command.release());
    done->announce();
}

// A change that a saved copy of the block it touched takes back.
class BlockCommand : public SheetCommand {
public:
    BlockCommand(Workbook& book, Worksheet& sheet, const QString& text, int row, int col,
        CellBlock before, std::function<void(Worksheet&)> change)
        : SheetCommand(book, sheet, text)
        , m_row(row)
        , m_col(col)
        , m_before(std::move(before))
        , m_change(std::move(change))
    {
    }

    void apply() override { m_change(m_sheet); }
    void revert() override { m_sheet.putBlock(m_row, m_col, m_before); }

private:
    int m_row;
    int m_col;
    CellBlock m_before;
    std::function<void(Worksheet&)> m_change;
};

// Saves the block, makes the change and pushes what takes it back.
void changeBlock(Workbook& book, QUndoStack& undo, const QString& text, int row1, int col1,
    int row2, int col2, std::function<void(Worksheet&)> change)
{
    Worksheet& sheet = book.active();
    auto command = std::make_unique<BlockCommand>(book, sheet, text, std::max(row1, 1),
        std::max(col1, 1), sheet.copyBlock(row1, col1, row2, col2), std::move(change));
    command->apply();
    pushDone(undo, std::move(command));
}

class DeleteColumnCommand : public SheetCommand {
public:
    DeleteColumnCommand(Workbook& book, Worksheet& sheet, int first, int last)
        : SheetCommand(book, sheet, QStringLiteral("Delete Column"))
        , m_first(first)
        , m_last(last)
        , m_lastRow(sheet.LastRow())
        , m_cells(sheet.copyBlock(1, first, m_lastRow, last))
        // Widths go with their headings, over the columns in use: beyond them every width is
        // the default one and nothing moves.
        , m_widthCols(std::min(lastMovedHeading, sheet.usedCols()))
    {
        for (int c = first; c <= lastMovedHeading; ++c) {
            m_headings << sheet.ColumnHeading(c);
            m_units << sheet.ColumnUnit(c);
        }
        for (int c = first; c <= m_widthCols; ++c) {
            m_widths.push_back(sheet.ColumnWidth(c));
        }
    }

    void apply() override
    {
        m_sheet.DeleteCells(1, m_first, m_lastRow, m_last, 1);
        // The headings are kept apart from the cells: each one from the first deleted column
        // up to column 60 takes the heading of the column that now stands there, and its
        // width, so that the heading still fits.
        const int count = m_last - m_first + 1;
        // A unit goes with its heading.
        for (int c = m_first; c <= lastMovedHeading; ++c) {
            m_sheet.setColumnHeading(c, m_sheet.ColumnHeading(c + count));
            m_sheet.setColumnUnit(c, m_sheet.ColumnUnit(c + count));
        }
        for (int c = m_first; c <= m_widthCols; ++c) {
            setWidth(c, m_sheet.ColumnWidth(c + count));
        }
    }
    void revert() override
    {
        m_sheet.insertBlockColumns(m_first, m_cells);
        for (int c = m_first; c <= lastMovedHeading; ++c) {
            m_sheet.setColumnHeading(c, m_headings[c - m_first]);
            m_sheet.setColumnUnit(c, m_units[c - m_first]);
        }
        for (int c = m_first; c <= m_widthCols; ++c) {
            setWidth(c, m_widths[std::size_t(c - m_first)]);
        }
    }

private:
    // A width is put only where it changes, so a column that had the default width without
    // one set keeps it so, and the columns in use stay the same after an undo.
    void setWidth(int col, std::int16_t width)
    {
        if (m_sheet.ColumnWidth(col) != width) {
            m_sheet.setColumnWidth(col, width);
        }
    }

    int m_first;
    int m_last;
    int m_lastRow;
    CellBlock m_cells;
    QStringList m_headings;
    QStringList m_units;
    int m_widthCols;
    std::vector<std::int16_t> m_widths;
};

class DeleteRowCommand : public SheetCommand {
public:
    DeleteRowCommand(Workbook& book, Worksheet& sheet, int row)
        : SheetCommand(book, sheet, QStringLiteral("Delete Row"))
        , m_row(row)
        , m_cells(sheet.copyBlock(row, 1, row, deleteRowColumns))
    {
    }

    void apply() override { m_sheet.DeleteCells(m_row, 1, m_row, deleteRowColumns, 2); }
    void revert() override { m_sheet.insertBlockRows(m_row, 1, m_cells); }

private:
    int m_row;
    CellBlock m_cells;
};

class SortCommand : public SheetCommand {
public:
    SortCommand(Workbook& book, Worksheet& sheet, const QString& text, std::vector<RowOrder> orders)
        : SheetCommand(book, sheet, text)
        , m_orders(std::move(orders))
    {
    }

    void apply() override
    {
        for (const RowOrder& order : m_orders) {
            m_sheet.applyRowOrder(order, false);
        }
    }
    void revert() override
    {
        for (auto it = m_orders.rbegin(); it != m_orders.rend(); ++it) {
            m_sheet.applyRowOrder(*it, true);
        }
    }
    /// The sorts the command takes back, for the caller that is still making them.
    std::vector<RowOrder>& orders() { return m_orders; }

private:
    std::vector<RowOrder> m_orders;
};

// Pushes the orders of sorts already made; a sort that moved no row leaves nothing to undo.
void pushSorts(Workbook& book, QUndoStack& undo, const QString& text, std::vector<RowOrder> orders)
{
    std::erase_if(orders, [](const RowOrder& o) { return o.order.empty(); });
    if (orders.empty()) {
        return;
    }
    pushDone(undo, std::make_unique<SortCommand>(book, book.active(), text, std::move(orders)));
}

// Holds the other contents of the sheet: the cleared ones while undone, the old ones while done.
class ClearSheetCommand : public SheetCommand {
public:
    ClearSheetCommand(Workbook& book, Worksheet& sheet, Worksheet other)
        : SheetCommand(book, sheet, QStringLiteral("Clear Sheet"))
        , m_other(std::move(other))
    {
    }

    void apply() override { m_sheet.swapContents(m_other); }
    void revert() override { m_sheet.swapContents(m_other); }

private:
    Worksheet m_other;
};

// A column of its own: taken back by emptying it, done again by putting its cells back.
class ComputedColumnCommand : public SheetCommand {
public:
    ComputedColumnCommand(Workbook& book, Worksheet& sheet, int col, QString name, CellBlock cells)
        : SheetCommand(book, sheet, QStringLiteral("Add Computed Column"))
        , m_col(col)
        , m_name(std::move(name))
        , m_cells(std::move(cells))
    {
    }

    void apply() override
    {
        m_sheet.putBlock(1, m_col, m_cells);
        m_sheet.setColumnHeading(m_col, m_name);
    }
    void revert() override
    {
        m_sheet.emptyBlock(1, m_col, std::max(m_cells.rows, 1), m_col);
        m_sheet.setColumnHeading(m_col, QString());
    }

private:
    int m_col;
    QString m_name;
    CellBlock m_cells;
};

} // namespace

int addComputedColumn(
    Workbook& book, QUndoStack& undo, const QString& name, const QString& expression)
{
    Worksheet& sheet = book.active();
    const QString heading = name.trimmed();
    if (heading.isEmpty()) {
        throw Error(QStringLiteral("The new column needs a name."));
    }
    const int used = sheet.usedCols();
    for (int c = 1; c <= used; ++c) {
        if (sheet.ColumnHeading(c).trimmed().compare(heading, Qt::CaseInsensitive) == 0) {
            throw Error(QStringLiteral("A column named \"%1\" is there already.").arg(heading));
        }
    }
    const RowExpression e(expression, sheet);
    const int rows = sheet.LastRow();
    const std::vector<double> values = e.values(sheet, rows);
    CellBlock cells;
    cells.rows = rows;
    cells.cols = 1;
    for (int r = 1; r <= rows; ++r) {
        const double v = values[std::size_t(r - 1)];
        if (!std::isnan(v)) {
            cells.cells.setCellNumber(r, 1, v);
        }
    }
    const int col = used + 1;
    auto command
        = std::make_unique<ComputedColumnCommand>(book, sheet, col, heading, std::move(cells));
    command->apply();
    pushDone(undo, std::move(command));
    return col;
}

bool deleteColumn(Workbook& book, Prompts& prompts, QUndoStack& undo)
{
    if (!prompts.confirm(
            QStringLiteral("Delete Column ") + book.CellText(1, book.SelStartCol()) + u'?')) {
        return false;
    }
    Worksheet& sheet = book.active();
    auto command = std::make_unique<DeleteColumnCommand>(
        book, sheet, sheet.SelStartCol(), sheet.SelEndCol());
    command->apply();
    pushDone(undo, std::move(command));
    return true;
}

bool deleteRow(Workbook& book, Prompts& prompts, QUndoStack& undo)
{
    if (!prompts.confirm(QStringLiteral("Delete Row ?"))) {
        return false;
    }
    Worksheet& sheet = book.active();
    if (sheet.Row() > sheet.LastRow()) {
        return true; // below the data: nothing moves
    }
    auto command = std::make_unique<DeleteRowCommand>(book, sheet, sheet.Row());
    command->apply();
    pushDone(undo, std::move(command));
    return true;
}

void copySelected(const Workbook& book)
{
    if (QClipboard* clipboard = qGuiApp ? QGuiApplication::clipboard() : nullptr) {
        clipboard->setText(selectionText(book.active()));
    }
}

bool pasteClipboard(Workbook& book, QUndoStack& undo)
{
    const QClipboard* clipboard = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard) {
        return false;
    }
    const QString text = clipboard->text();
    const auto [rows, cols] = pasteExtent(text);
    if (rows == 0) {
        return false;
    }
    const int top = book.active().Row();
    const int left = book.active().Col();
    changeBlock(book, undo, QStringLiteral("Paste"), top, left, top + rows - 1, left + cols - 1,
        [top, left, text](Worksheet& sheet) { pasteTextAt(sheet, top, left, text); });
    return true;
}

bool deleteSelected(Workbook& book, Prompts& prompts, QUndoStack& undo)
{
    if (!prompts.confirm(QStringLiteral("Delete Selected?"))) {
        return false;
    }
    const Worksheet& sheet = book.active();
    const int row1 = sheet.SelStartRow();
    const int col1 = sheet.SelStartCol();
    const int row2 = sheet.SelEndRow();
    const int col2 = sheet.SelEndCol();
    changeBlock(book, undo, QStringLiteral("Delete Selected"), row1, col1, row2, col2,
        [=](Worksheet& s) { s.emptyBlock(row1, col1, row2, col2); });
    return true;
}

void deleteSheet(Workbook& book) { book.DeleteActiveSheet(); }

bool closeSheet(Workbook& book, Prompts& prompts)
{
    if (book.NumSheets() == 1 || !prompts.confirm(QStringLiteral("Close Sheet?"))) {
        return false;
    }
    book.DeleteActiveSheet();
    return true;
}

bool sortThisColumnOnly(Workbook& book, Prompts& prompts, QUndoStack& undo)
{
    if (!prompts.confirm(QStringLiteral("Sort this Column only?"))) {
        return false;
    }
    Worksheet& sheet = book.active();
    const int col = sheet.Col();
    std::vector<RowOrder> orders;
    orders.push_back(sheet.sortRowsWithOrder(1, col, sheet.LastRow(), col, col, true));
    pushSorts(book, undo, QStringLiteral("Sort This Column Only"), std::move(orders));
    return true;
}

bool sortAllFormValues(Workbook& book, Prompts& prompts, QUndoStack& undo)
{
    if (!prompts.confirm(QStringLiteral("Sort all Form values?"))) {
        return false;
    }
    Worksheet& sheet = book.active();
    // A column's sort keeps its cells within rows 1..lastRow, so the extent is read once.
    const int lastCol = sheet.LastCol();
    const int lastRow = sheet.LastRow();
    // The undo step is made before the first column moves: should memory run out part-way,
    // keeping what was sorted as one step then asks for no more of it.
    auto command = std::make_unique<SortCommand>(
        book, sheet, QStringLiteral("Sort all Form Values"), std::vector<RowOrder> {});
    std::vector<RowOrder>& orders = command->orders();
    orders.reserve(std::size_t(std::max(lastCol, 0)));
    bool outOfMemory = false;
    try {
        for (int c = 1; c <= lastCol; ++c) {
            orders.push_back(sheet.sortRowsWithOrder(1, c, lastRow, c, c, true));
        }
    } catch (const std::bad_alloc&) {
        // A column's sort changes nothing until it has its memory: the column that ran out
        // is as it was.
        outOfMemory = true;
    }
    const int sorted = int(orders.size());
    std::erase_if(orders, [](const RowOrder& o) { return o.order.empty(); });
    const bool changed = !orders.empty();
    if (changed) {
        pushDone(undo, std::move(command));
    }
    if (outOfMemory) {
        throw Error(changed ? QStringLiteral("Out of memory: %1 of %2 columns were sorted. Undo "
                                             "takes them back.")
                                  .arg(sorted)
                                  .arg(lastCol)
                            : QStringLiteral("Out of memory: the sort changed nothing."));
    }
    return true;
}

bool clearSheet(Workbook& book, Prompts& prompts, QUndoStack& undo)
{
    if (!prompts.confirm(QStringLiteral("Clear Sheet?"))) {
        return false;
    }
    Worksheet& sheet = book.active();
    if (sheet.LastRow() < 1) {
        return true;
    }
    // Row by row every cell of the used columns is emptied, and on the first row each of
    // those columns loses its heading and takes the width; so the columns past the data
    // keep theirs, and the sheet ends empty.
    const int lastCol = sheet.LastCol();
    Worksheet cleared;
    const int usedCols = sheet.usedCols();
    for (int c = 1; c <= usedCols; ++c) {
        if (c <= lastCol) {
            cleared.setColumnWidth(c, clearedWidth);
        } else {
            cleared.setColumnHeading(c, sheet.ColumnHeading(c));
            cleared.setColumnUnit(c, sheet.ColumnUnit(c));
            if (sheet.widthIsSet(c)) {
                cleared.setColumnWidth(c, sheet.ColumnWidth(c));
            }
        }
    }
    sheet.swapContents(cleared);
    pushDone(undo, std::make_unique<ClearSheetCommand>(book, sheet, std::move(cleared)));
    return true;
}

bool convertTemp(Workbook& book, QUndoStack& undo)
{
    Worksheet& sheet = book.active();
    const int col = sheet.Col();
    const int lastRow = sheet.LastRow();
    if (lastRow < 1) {
        return false;
    }
    changeBlock(
        book, undo, QStringLiteral("Convert Temp"), 1, col, lastRow, col, [=](Worksheet& s) {
            for (int r = 1; r <= lastRow; ++r) {
                s.setCellNumber(r, col, s.CellNumber(r, col) * 9 / 5 + 32);
            }
        });
    return true;
}

bool sortBlock(Workbook& book, QUndoStack& undo, int row1, int col1, int row2, int col2, int keyCol,
    bool ascending)
{
    std::vector<RowOrder> orders;
    orders.push_back(book.active().sortRowsWithOrder(row1, col1, row2, col2, keyCol, ascending));
    const bool moved = !orders.front().order.empty();
    pushSorts(book, undo, QStringLiteral("Sort"), std::move(orders));
    return moved;
}

EditCellCommand::EditCellCommand(
    Workbook& book, Worksheet& sheet, int row, int col, const QString& text)
    : QUndoCommand(QStringLiteral("Typing"))
    , m_book(book)
    , m_sheet(sheet)
    , m_row(row)
    , m_col(col)
    , m_text(text)
    , m_before(sheet.copyBlock(row, col, row, col))
{
}

void EditCellCommand::redo()
{
    if (const auto number = wholeNumber(QStringView(m_text))) {
        m_sheet.setCellNumber(m_row, m_col, *number);
    } else {
        m_sheet.setCellText(m_row, m_col, m_text);
    }
    if (m_pushed) {
        m_book.notifyContentsChanged(m_book.sheetNumber(m_sheet));
    }
    m_pushed = true;
}

void EditCellCommand::undo()
{
    m_sheet.putBlock(m_row, m_col, m_before);
    m_book.notifyContentsChanged(m_book.sheetNumber(m_sheet));
}

} // namespace pelorix
