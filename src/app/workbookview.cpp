// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/workbookview.h"

#include "app/sheetmodel.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace pelorix {

namespace {

SheetModel* modelOf(QTableView* table) { return static_cast<SheetModel*>(table->model()); }

// Each table stands in a page of its own beside the row bar that the page holds.
QWidget* pageOf(QTableView* table) { return table->parentWidget(); }

} // namespace

WorkbookView::WorkbookView(Workbook& workbook, SheetUndo* undo, QWidget* parent)
    : QWidget(parent)
    , m_workbook(workbook)
    , m_undo(undo)
    , m_tabs(new QTabWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setAccessibleName(QStringLiteral("Sheets"));
    m_tabs->tabBar()->installEventFilter(this);
    layout->addWidget(m_tabs);

    connect(&m_workbook, &Workbook::sheetsChanged, this, &WorkbookView::syncSheets);
    connect(&m_workbook, &Workbook::contentsChanged, this, &WorkbookView::reloadSheet);
    connect(&m_workbook, &Workbook::cursorChanged, this, &WorkbookView::showCursor);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_syncing && index >= 0) {
            m_workbook.setSheet(index + 1);
        }
    });
    syncSheets();
}

QTableView* WorkbookView::tableOf(int sheet) const
{
    return sheet >= 1 && sheet <= int(m_tables.size()) ? m_tables[sheet - 1] : nullptr;
}

int WorkbookView::widthToPixels(int width) const
{
    const int charWidth = std::max(1, fontMetrics().averageCharWidth());
    return std::max(1, width * charWidth / 256);
}

int WorkbookView::pixelsToWidth(int pixels) const
{
    const int charWidth = std::max(1, fontMetrics().averageCharWidth());
    return std::clamp(pixels * 256 / charWidth, 0, 32767);
}

void WorkbookView::syncSheets()
{
    m_syncing = true;
    const int count = m_workbook.NumSheets();
    // A removed sheet is gone already; its table must let go of it before the tab is taken
    // away, since hiding the table makes it lay out its headers from the model once more.
    for (QTableView* table : m_tables) {
        Worksheet* shown = modelOf(table)->sheet();
        if (shown && m_workbook.sheetNumber(*shown) == 0) {
            modelOf(table)->detach();
        }
    }
    for (int i = 0; i < count; ++i) {
        Worksheet& sheet = m_workbook.sheetAt(i + 1);
        if (i < int(m_tables.size()) && modelOf(m_tables[i])->sheet() == &sheet) {
            m_tabs->setTabText(i, sheet.title);
            m_tables[i]->setAccessibleName(sheet.title);
            continue;
        }
        // The sheet at this number is another one now (a sheet before it was removed, or it
        // is new): drop tables until the one that shows it, or make it.
        auto found = std::find_if(m_tables.begin() + i, m_tables.end(),
            [&](QTableView* t) { return modelOf(t)->sheet() == &sheet; });
        for (auto it = m_tables.begin() + i; it != found; ++it) {
            dropTable(*it);
        }
        found = m_tables.erase(m_tables.begin() + i, found);
        if (found == m_tables.end()) {
            QTableView* table = makeTable(sheet);
            m_tables.insert(m_tables.begin() + i, table);
            m_tabs->insertTab(i, pageOf(table), sheet.title);
            syncRowBar(table);
        } else {
            m_tabs->setTabText(i, sheet.title);
        }
        m_tables[i]->setAccessibleName(sheet.title);
    }
    while (int(m_tables.size()) > count) {
        QTableView* table = m_tables.back();
        m_tables.pop_back();
        dropTable(table);
    }
    m_tabs->setCurrentIndex(m_workbook.Sheet() - 1);
    m_syncing = false;
}

void WorkbookView::dropTable(QTableView* table)
{
    // The focus moves to the grid in view rather than to nowhere, so keys go on working.
    const QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = focus && (focus == table || table->isAncestorOf(focus));
    QWidget* page = pageOf(table);
    m_tabs->removeTab(m_tabs->indexOf(page));
    page->hide();
    // The table may be the sender of what runs now (its own menu, a key in it), so it goes
    // once control is back in the event loop.
    page->deleteLater();
    if (hadFocus) {
        if (QWidget* next = m_tabs->currentWidget()) {
            next->setFocus();
        }
    }
}

QTableView* WorkbookView::makeTable(Worksheet& sheet)
{
    auto* page = new QWidget;
    auto* table = new QTableView(page);
    auto* rowBar = new QScrollBar(Qt::Vertical, page);
    rowBar->setObjectName(QStringLiteral("rowBar"));
    rowBar->setAccessibleName(QStringLiteral("Rows"));
    // Like the table's own bar, it takes the mouse and the wheel, not the focus.
    rowBar->setFocusPolicy(Qt::NoFocus);
    rowBar->hide();
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(table);
    pageLayout->addWidget(rowBar);
    page->setFocusProxy(table);
    auto* model = new SheetModel(sheet, &m_workbook, m_undo, table);
    table->setModel(model);
    table->setToolTip(QStringLiteral("Right Click for Options"));
    table->setAccessibleDescription(QStringLiteral("Right Click for Options. Ctrl+Tab or F6 moves "
                                                   "on from the grid, Shift+F10 opens its menu"));
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setWordWrap(false);
    table->setTabKeyNavigation(true);
    auto* rows = table->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    auto* cols = table->horizontalHeader();
    cols->setDefaultSectionSize(widthToPixels(Worksheet::defaultWidth));
    cols->setHighlightSections(true);
    applyWidths(table);

    connect(cols, &QHeaderView::sectionResized, this, [this, table](int index, int, int size) {
        if (!m_applyingWidths) {
            if (Worksheet* sheet = modelOf(table)->sheet()) {
                sheet->setColumnWidth(index + 1, std::int16_t(pixelsToWidth(size)));
            }
        }
    });
    connect(table->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this, table](const QModelIndex& current) {
            Worksheet* sheet = modelOf(table)->sheet();
            if (current.isValid() && sheet && !m_movingRows) {
                sheet->ActivateCell(modelOf(table)->sheetRow(current.row()), current.column() + 1);
            }
        });
    // The view scrolls in rows (per item), so its bar's value is the rows above the view.
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this,
        [this, table] { syncRowBar(table); });
    connect(table->verticalScrollBar(), &QScrollBar::rangeChanged, this,
        [this, table] { syncRowBar(table); });
    connect(rowBar, &QScrollBar::valueChanged, this,
        [this, table](int value) { followRowBar(table, value); });
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this, table] { selectionToSheet(table); });
    // Enter after typing a value moves down a row, as in a spreadsheet.
    connect(table->itemDelegate(), &QAbstractItemDelegate::closeEditor, table,
        [table](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
            if (hint != QAbstractItemDelegate::SubmitModelCache) {
                return;
            }
            const QModelIndex current = table->currentIndex();
            const QModelIndex below = current.sibling(current.row() + 1, current.column());
            if (below.isValid()) {
                table->setCurrentIndex(below);
            }
        });
    table->installEventFilter(this);
    connect(table, &QWidget::customContextMenuRequested, this, [this, table](const QPoint& pos) {
        // A right click outside the selection selects the cell under the pointer first, as
        // spreadsheet programs do, so the menu's commands act on what the user pointed at.
        const QModelIndex index = table->indexAt(pos);
        if (index.isValid() && !table->selectionModel()->isSelected(index)) {
            table->setCurrentIndex(index);
        }
        emit menuRequested(table->viewport()->mapToGlobal(pos));
    });
    return table;
}

bool WorkbookView::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+End goes to the last used cell, not to the spare rows and columns below and right
    // of the data.
    // From the sheet tabs Tab goes on out of the view, not back into the grid before them.
    if (watched == m_tabs->tabBar() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            leaveGrid(false, true);
            return true;
        }
    }
    auto* table = qobject_cast<QTableView*>(watched);
    if (table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The grid keeps Tab for moving between cells; Ctrl+Tab and F6 leave it, Shift with
        // them goes back, as in other programs whose controls take Tab.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool ctrlTab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && (mods & Qt::ControlModifier);
        if (ctrlTab || (key->key() == Qt::Key_F6 && (mods & ~Qt::ShiftModifier) == 0)) {
            const bool back = key->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
            leaveGrid(back);
            return true;
        }
        // Ctrl+Home and Ctrl+End go to the sheet's first and last cells, also where those
        // lie outside the rows the table holds now.
        const bool home = key->key() == Qt::Key_Home;
        if ((home || key->key() == Qt::Key_End) && key->modifiers() == Qt::ControlModifier) {
            if (const Worksheet* sheet = modelOf(table)->sheet()) {
                showCell(m_workbook.sheetNumber(*sheet), home ? 1 : std::max(sheet->LastRow(), 1),
                    home ? 1 : std::max(sheet->LastCol(), 1));
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WorkbookView::leaveGrid(bool back, bool pastTabs)
{
    QTabBar* tabs = m_tabs->tabBar();
    if (!back && !pastTabs && tabs->isVisible() && (tabs->focusPolicy() & Qt::TabFocus)) {
        tabs->setFocus(Qt::TabFocusReason);
        return;
    }
    // Otherwise to the control before (or after) the whole view.
    QWidget* next = this;
    for (;;) {
        next = back ? next->previousInFocusChain() : next->nextInFocusChain();
        if (!next || next == this) {
            return;
        }
        if (!isAncestorOf(next) && next->window() == window()
            && (next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()) {
            next->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

void WorkbookView::applyWidths(QTableView* table)
{
    const Worksheet* sheet = modelOf(table)->sheet();
    if (!sheet) {
        return;
    }
    m_applyingWidths = true;
    auto* header = table->horizontalHeader();
    const int count = header->count();
    // With updates on, each resize works out where its section is on screen, which costs a
    // pass over all sections before it: a heading line of a million fields never showed.
    const bool updates = header->updatesEnabled();
    header->setUpdatesEnabled(false);
    for (int c = 0; c < count; ++c) {
        const int pixels = widthToPixels(sheet->ColumnWidth(c + 1));
        if (header->sectionSize(c) != pixels) {
            header->resizeSection(c, pixels);
        }
    }
    header->setUpdatesEnabled(updates);
    m_applyingWidths = false;
}

void WorkbookView::reloadSheet(int sheet)
{
    if (QTableView* table = tableOf(sheet)) {
        modelOf(table)->reload();
        applyWidths(table);
        showCursor(sheet);
    }
}

void WorkbookView::showCell(int sheet, int row, int col)
{
    QTableView* table = tableOf(sheet);
    Worksheet* ws = table ? modelOf(table)->sheet() : nullptr;
    if (!ws) {
        return;
    }
    ws->ActivateCell(row, col);
    ws->setSelection(row, col, row, col);
    showCursor(sheet);
}

void WorkbookView::showCursor(int sheet)
{
    QTableView* table = tableOf(sheet);
    if (!table) {
        return;
    }
    SheetModel* model = modelOf(table);
    const Worksheet* ws = model->sheet();
    if (!ws) {
        return;
    }
    QModelIndex index = model->indexOfCell(ws->Row(), ws->Col());
    bool moved = false;
    if (!index.isValid() && ws->Row() <= model->gridRows()) {
        moveRows(table, ws->Row() - SheetModel::windowRows / 2);
        index = model->indexOfCell(ws->Row(), ws->Col());
        moved = true;
    }
    if (index.isValid() && (moved || index != table->currentIndex())) {
        table->setCurrentIndex(index);
        table->scrollTo(index);
    }
}

QScrollBar* WorkbookView::rowBarOf(QTableView* table) const
{
    return pageOf(table)->findChild<QScrollBar*>(
        QStringLiteral("rowBar"), Qt::FindDirectChildrenOnly);
}

void WorkbookView::moveRows(QTableView* table, int offset)
{
    SheetModel* model = modelOf(table);
    const Worksheet* sheet = model->sheet();
    if (!sheet) {
        return;
    }
    if (QWidget* editor = table->indexWidget(table->currentIndex())) {
        // What is being typed goes into its cell before the rows move from under it.
        QMetaObject::invokeMethod(table, "commitData", Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(table, "closeEditor", Q_ARG(QWidget*, editor),
            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
    QScrollBar* rows = table->verticalScrollBar();
    const int top = model->rowOffset() + rows->value();
    const int across = table->horizontalScrollBar()->value();
    m_movingRows = true;
    if (model->setRowOffset(offset)) {
        applyWidths(table);
        // The cursor and the selection are the sheet's; the table shows what of them it holds.
        QItemSelectionModel* selection = table->selectionModel();
        selection->setCurrentIndex(
            model->indexOfCell(sheet->Row(), sheet->Col()), QItemSelectionModel::NoUpdate);
        const int first = std::max(sheet->SelStartRow(), model->rowOffset() + 1);
        const int last = std::min(sheet->SelEndRow(), model->rowOffset() + model->rowCount());
        const int right = std::min(sheet->SelEndCol(), model->columnCount());
        if (first <= last && sheet->SelStartCol() <= right) {
            selection->select(QItemSelection(model->indexOfCell(first, sheet->SelStartCol()),
                                  model->indexOfCell(last, right)),
                QItemSelectionModel::ClearAndSelect);
        }
        rows->setValue(top - model->rowOffset());
        table->horizontalScrollBar()->setValue(across);
    }
    m_movingRows = false;
    syncRowBar(table);
}

void WorkbookView::syncRowBar(QTableView* table)
{
    if (m_movingRows) {
        return;
    }
    SheetModel* model = modelOf(table);
    QScrollBar* bar = rowBarOf(table);
    const bool windowed = model->sheet() && model->windowed();
    const Qt::ScrollBarPolicy policy = windowed ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    if (table->verticalScrollBarPolicy() != policy) {
        table->setVerticalScrollBarPolicy(policy);
    }
    bar->setVisible(windowed);
    if (!windowed) {
        return;
    }
    const QScrollBar* rows = table->verticalScrollBar();
    const int page = rows->pageStep();
    {
        const QSignalBlocker quiet(bar);
        bar->setRange(0, std::max(0, model->gridRows() - page));
        bar->setPageStep(page);
        bar->setSingleStep(rows->singleStep());
        bar->setValue(model->rowOffset() + rows->value());
    }
    // Near either end of the rows held, they move on once the view has done what it does
    // now (a key, a scroll), so that the table is never reset in the middle of it.
    const int margin = SheetModel::windowRows / 8;
    const bool nearTop = rows->value() < margin && model->rowOffset() > 0;
    const bool nearEnd = rows->value() + page > model->rowCount() - margin
        && model->rowOffset() + model->rowCount() < model->gridRows();
    static const char* const movePending = "rowsMovePending";
    if ((nearTop || nearEnd) && !table->property(movePending).toBool()) {
        table->setProperty(movePending, true);
        QTimer::singleShot(0, table, [this, table] {
            table->setProperty(movePending, false);
            const SheetModel* shown = modelOf(table);
            if (shown->sheet()) {
                const QScrollBar* now = table->verticalScrollBar();
                moveRows(table,
                    shown->rowOffset() + now->value()
                        - (SheetModel::windowRows - now->pageStep()) / 2);
            }
        });
    }
}

void WorkbookView::followRowBar(QTableView* table, int value)
{
    SheetModel* model = modelOf(table);
    if (!model->sheet()) {
        return;
    }
    QScrollBar* rows = table->verticalScrollBar();
    const int page = rows->pageStep();
    if (value < model->rowOffset() || value + page > model->rowOffset() + model->rowCount()) {
        moveRows(table, value - (SheetModel::windowRows - page) / 2);
    }
    rows->setValue(value - model->rowOffset());
}

void WorkbookView::selectionToSheet(QTableView* table)
{
    Worksheet* shown = modelOf(table)->sheet();
    if (!shown || m_movingRows) {
        return;
    }
    Worksheet& sheet = *shown;
    const QItemSelection selection = table->selectionModel()->selection();
    if (selection.isEmpty()) {
        sheet.setSelection(sheet.Row(), sheet.Col(), sheet.Row(), sheet.Col());
        return;
    }
    int top = INT_MAX, left = INT_MAX, bottom = 0, right = 0;
    for (const QItemSelectionRange& range : selection) {
        top = std::min(top, range.top());
        left = std::min(left, range.left());
        bottom = std::max(bottom, range.bottom());
        right = std::max(right, range.right());
    }
    const SheetModel* model = modelOf(table);
    if (model->windowed() && top == 0 && bottom == model->rowCount() - 1) {
        // Every row held, as a click on a column's heading selects them: the whole column.
        sheet.setSelection(1, left + 1, model->gridRows(), right + 1);
        return;
    }
    sheet.setSelection(model->sheetRow(top), left + 1, model->sheetRow(bottom), right + 1);
}

} // namespace pelorix
