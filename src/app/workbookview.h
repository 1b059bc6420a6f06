// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workbook.h"

#include <QWidget>
#include <vector>

class QScrollBar;
class QTabWidget;
class QTableView;

namespace pelorix {

class SheetModel;
class SheetUndo;

/// The grid of the main window: one tab per sheet, titled with its SheetTitle, each a table
/// over the sheet's cells with the headings as column labels. Keeps the workbook's active
/// sheet, active cell and selection in step with what the user does. A sheet taller than its
/// model offers at a time gets a scroll bar of its own over all its rows, and the model's
/// rows follow wherever the user goes.
class WorkbookView : public QWidget {
    Q_OBJECT
public:
    /// Typed entries go onto undo's histories when it is given.
    explicit WorkbookView(Workbook& workbook, SheetUndo* undo = nullptr, QWidget* parent = nullptr);

    /// The table that shows sheet (1-based).
    QTableView* tableOf(int sheet) const;
    QTableView* activeTable() const { return tableOf(m_workbook.Sheet()); }
    /// Pixels of a width in 1/256 of the grid font's average character width, and back.
    int widthToPixels(int width) const;
    int pixelsToWidth(int pixels) const;
    /// Makes the cell at row, col of sheet (1-based) its active cell, alone selected, and
    /// scrolls the grid to it, wherever it lies in the sheet.
    void showCell(int sheet, int row, int col);
    /// The scroll bar over all the rows of the sheet a table shows; visible only while the
    /// sheet has more rows than the table holds at a time.
    QScrollBar* rowBarOf(QTableView* table) const;

signals:
    /// The user asked for the grid's pop-up menu at a global position.
    void menuRequested(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncSheets();
    void reloadSheet(int sheet);
    void showCursor(int sheet);
    QTableView* makeTable(Worksheet& sheet);
    void dropTable(QTableView* table);
    void applyWidths(QTableView* table);
    /// Moves the focus out of the grid: on to the sheet tabs (past them when pastTabs), or back
    /// to the control before the view.
    void leaveGrid(bool back, bool pastTabs = false);
    void selectionToSheet(QTableView* table);
    /// Moves the rows a table holds to start after sheet row offset, keeping its top row, the
    /// active cell and the selection where they are in the sheet.
    void moveRows(QTableView* table, int offset);
    /// Sets the row bar from where the table stands, and moves its rows later when the view
    /// comes near either end of them.
    void syncRowBar(QTableView* table);
    void followRowBar(QTableView* table, int value);

    Workbook& m_workbook;
    SheetUndo* m_undo;
    QTabWidget* m_tabs;
    std::vector<QTableView*> m_tables;
    bool m_applyingWidths = false;
    bool m_syncing = false;
    bool m_movingRows = false;
};

} // namespace pelorix
