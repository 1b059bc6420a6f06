// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a log in the grid as the window shows it, with the process's address space held to a
// limit, and goes about it as a user does: gridunderlimit MIB PATH prints the sheet's last
// row, what the grid shows after Ctrl+End, after Ctrl+Home and with its row bar at the bottom,
// the rows the table holds, and the peak memory.
// Exit 0 when it ran to its end, 1 on the import's own message, 3 out of memory.
#include "app/workbookview.h"
#include "memorylimit.h"
#include "workbook/logimport.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <cstdio>

using namespace pelorix;

namespace {

// The active cell, the label of its row and the text the grid shows in it.
void printCursor(const char* what, const Workbook& book, const QTableView* table)
{
    const QModelIndex current = table->currentIndex();
    const bool inView = table->viewport()->rect().intersects(table->visualRect(current));
    std::printf("%s %d %d row %s cell %s%s\n", what, book.Row(), book.Col(),
        qPrintable(table->model()->headerData(current.row(), Qt::Vertical).toString()),
        qPrintable(current.data().toString()), inView ? "" : " (out of view)");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        return 2;
    }
    return runUnderLimit(argv[1], [&] {
        QApplication app(argc, argv);
        Workbook book;
        {
            Worksheet sheet;
            readLog(sheet, QString::fromLocal8Bit(argv[2]), {});
            book.replaceContents(1, std::move(sheet));
        }
        book.notifyContentsChanged(1);
        std::printf("rows %d\n", book.LastRow());
        WorkbookView view(book);
        view.resize(900, 500);
        view.show();
        QCoreApplication::processEvents();
        QTableView* table = view.activeTable();
        table->setFocus();
        QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        printCursor("end", book, table);
        QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::processEvents();
        printCursor("home", book, table);
        view.rowBarOf(table)->triggerAction(QAbstractSlider::SliderToMaximum);
        QCoreApplication::processEvents();
        const int bottom = table->rowAt(table->viewport()->height() - 1);
        std::printf("bottom row %s\n",
            qPrintable(table->model()->headerData(bottom, Qt::Vertical).toString()));
        std::printf("held %d rows\n", table->model()->rowCount());
    });
}
