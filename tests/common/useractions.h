// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>

namespace pelorix {

/// Right-clicks the cell (row, col) of a grid, counted from 0, as the user opens its menu.
inline void rightClickCell(QTableView* table, int row, int col)
{
    const QPoint pos = table->visualRect(table->model()->index(row, col)).center();
    QTest::mouseClick(table->viewport(), Qt::RightButton, {}, pos);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, table->viewport()->mapToGlobal(pos));
    QCoreApplication::sendEvent(table->viewport(), &menu);
}

/// Clicks the item named name of the open pop-up menu; fails the test when there is none.
inline void chooseFromMenu(QMenu* menu, const char* name)
{
    QTRY_VERIFY(menu->isVisible());
    QAction* item = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String(name)) {
            item = action;
        }
    }
    QVERIFY2(item, name);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QTRY_VERIFY(!menu->isVisible());
}

/// Opens the submenu named submenu of the open pop-up menu and clicks its item named name.
inline void chooseFromSubmenu(QMenu* menu, const char* submenu, const char* name)
{
    QTRY_VERIFY(menu->isVisible());
    auto* sub = menu->findChild<QMenu*>(QString::fromLatin1(submenu));
    QVERIFY2(sub, submenu);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(sub->menuAction()).center());
    chooseFromMenu(sub, name);
    QTRY_VERIFY(!menu->isVisible());
}

/// A mouse move over widget at a point of it, delivered as the window system delivers one.
/// QTest's own moves carry the buttons and position left by the test before, so after a
/// double click elsewhere they may not reach the widget as a plain move.
inline void moveMouse(QWidget* widget, QPoint at)
{
    QMouseEvent move(
        QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

} // namespace pelorix
