// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/prompts.h"
#include "core/workbook.h"

#include <QString>
#include <QUndoCommand>

class QUndoStack;

namespace pelorix {

// The commands of the grid's pop-up menu. Each acts on the workbook's active sheet, asks its
// question through prompts, and pushes what it changed on undo, the history of that sheet;
// it answers false when the user cancelled or the command did not apply. Every change is
// announced with Workbook::contentsChanged, on the command as on its undo and redo.

/// "Delete Column": removes the selected columns' cells and moves each later heading (up to
/// column 60) left by the number of columns removed.
bool deleteColumn(Workbook& book, Prompts& prompts, QUndoStack& undo);
/// "Delete Row": removes the active cell's row in columns 1 to 100; the rows below move up.
bool deleteRow(Workbook& book, Prompts& prompts, QUndoStack& undo);
/// "Copy": the selection to the clipboard; nothing to undo.
void copySelected(const Workbook& book);
/// "Paste": the clipboard's text into the sheet at the active cell.
bool pasteClipboard(Workbook& book, QUndoStack& undo);
/// "Delete Selected": empties the selected cells.
bool deleteSelected(Workbook& book, Prompts& prompts, QUndoStack& undo);
/// "Delete Sheet": removes the active sheet at once, without a question; not undoable.
void deleteSheet(Workbook& book);
/// "Close Sheet": asks, then removes the active sheet; nothing (no question) with one sheet.
bool closeSheet(Workbook& book, Prompts& prompts);
/// "Sort This Column Only": sorts the active cell's column on its own, rows 1 to LastRow.
bool sortThisColumnOnly(Workbook& book, Prompts& prompts, QUndoStack& undo);
/// "Sort all Form Values": sorts every column on its own.
bool sortAllFormValues(Workbook& book, Prompts& prompts, QUndoStack& undo);
/// "Clear Sheet": empties every cell and every heading of the used columns and gives them
/// the width 2342; a sheet without data rows is left as it is.
bool clearSheet(Workbook& book, Prompts& prompts, QUndoStack& undo);
/// "Convert Temp": the active cell's column from degrees Celsius to Fahrenheit, rows 1 to
/// LastRow; a text or empty cell counts as 0.
bool convertTemp(Workbook& book, QUndoStack& undo);
/// "Add Computed Column...": a new column after the sheet's used ones, headed name, holding
/// expression's value on every row that has one (rows without stay empty). Throws
/// ExpressionError for an expression that cannot be read and Error for a name that is empty or
/// already heads a column; the sheet is then unchanged. Answers the new column's number.
int addComputedColumn(
    Workbook& book, QUndoStack& undo, const QString& name, const QString& expression);
/// The sort dialog's sort: the rows of the block by the sheet column keyCol (inside the block).
bool sortBlock(Workbook& book, QUndoStack& undo, int row1, int col1, int row2, int col2, int keyCol,
    bool ascending);

/// A typed entry in one cell: a text that is wholly a number becomes a number cell, an empty
/// text empties the cell. The grid's model pushes it in place of putting the cell; that first
/// redo sends no signal (the model tells its view), later undos and redos send contentsChanged.
class EditCellCommand : public QUndoCommand {
public:
    EditCellCommand(Workbook& book, Worksheet& sheet, int row, int col, const QString& text);

    void undo() override;
    void redo() override;

private:
    Workbook& m_book;
    Worksheet& m_sheet;
    int m_row;
    int m_col;
    QString m_text;
    CellBlock m_before;
    bool m_pushed = false;
};

} // namespace pelorix
