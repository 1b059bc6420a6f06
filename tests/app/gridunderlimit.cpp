// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a log in the grid as the window shows it, with the process's address space held to a
// limit, and goes about it as a user does: gridunderlimit MIB PATH prints the sheet's last
// row, what the grid shows after Ctrl+End, after Ctrl+Home and with its row bar at the bottom,
// the rows the table holds, and the peak memory.
// Exit 0 when it ran to its end, 1 on the import's own message, 3 out of memory.
#include "app/workbookview.h"
#include "core/error.h"
#include "workbook/logimport.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sys/resource.h>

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
    // Only the soft limit: the spreadsheet helper sets its own above it.
    rlimit limit {};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = rlim_t(std::atol(argv[1])) << 20;
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        return 2;
    }
    QApplication app(argc, argv);
    try {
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
    } catch (const Error& e) {
        std::printf("error %s\n", qPrintable(e.text()));
        return 1;
    } catch (const std::bad_alloc&) {
        std::printf("out of memory\n");
        return 3;
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM") || line.startsWith("VmPeak")) {
                std::printf("%s\n", line.simplified().constData());
            }
        }
    }
    return 0;
}
