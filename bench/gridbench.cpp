// SPDX-License-Identifier: GPL-3.0-or-later
// pelorix-bench-grid BOOK [--steps N]
//   imports BOOK (a log or a workbook), shows it in the main window's grid (offscreen unless
//   QT_QPA_PLATFORM says otherwise) and prints the memory the grid added, and the medians of
//   a full repaint, of a jump to a random row by the scroll bar over the sheet's rows with its
//   repaint, and of a Page Down with its repaint; then the row a jump to the bottom shows.

#include "app/workbookview.h"
#include "benchsupport.h"
#include "workbook/logimport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using namespace pelorix;

namespace {

double millis(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: pelorix-bench-grid BOOK [--steps N]\n");
        return 2;
    }
    int steps = 200;
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--steps") == 0) {
            steps = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    useOffscreen();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    BenchPrompts prompts(true);
    Workbook book;
    const bool read = reportErrors(prompts, [&] {
        Worksheet sheet;
        readLog(sheet, QString::fromLocal8Bit(argv[1]), {});
        book.replaceContents(1, std::move(sheet));
    });
    if (!read) {
        return 1;
    }
    const double before = statusMegabytes("VmRSS");
    QElapsedTimer clock;
    clock.start();
    WorkbookView view(book);
    view.resize(1366, 560);
    view.show();
    // Painting waits for the window to be on the screen.
    while (!view.windowHandle() || !view.windowHandle()->isExposed()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    QCoreApplication::processEvents();
    QTableView* table = view.activeTable();
    table->viewport()->repaint();
    const double shown = millis(clock);
    const double after = statusMegabytes("VmRSS");
    std::printf("sheet       %d rows x %d columns\n", book.LastRow(), book.LastCol());
    std::printf("grid        %s MB added to the resident memory (%s MB before), shown and "
                "painted in %s ms; peak %s MB\n",
        fixed(after - before, 1).c_str(), fixed(before, 1).c_str(), fixed(shown, 1).c_str(),
        fixed(peakMegabytes(), 1).c_str());

    // The scroll bar over all the sheet's rows: the grid's own, or its row bar where it has one.
    auto* rowBar = view.findChild<QScrollBar*>(QStringLiteral("rowBar"));
    QScrollBar* bar = rowBar && !rowBar->isHidden() ? rowBar : table->verticalScrollBar();

    std::vector<double> paints, jumps, pages;
    for (int i = 0; i < steps; ++i) {
        clock.restart();
        table->viewport()->repaint();
        paints.push_back(millis(clock));
    }
    std::mt19937 rng(7);
    for (int i = 0; i < steps; ++i) {
        const int value = int(rng() % unsigned(bar->maximum() + 1));
        clock.restart();
        bar->setValue(value);
        QCoreApplication::processEvents();
        table->viewport()->repaint();
        jumps.push_back(millis(clock));
    }
    bar->setValue(0);
    QCoreApplication::processEvents();
    table->setFocus();
    book.ActivateCell(1, 1);
    for (int i = 0; i < steps; ++i) {
        clock.restart();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::sendEvent(table, &press);
        QCoreApplication::processEvents();
        table->viewport()->repaint();
        pages.push_back(millis(clock));
    }
    std::printf("repaint     %s ms\n", fixed(median(paints), 3).c_str());
    std::printf("jump        %s ms (slowest %s ms)\n", fixed(median(jumps), 3).c_str(),
        fixed(*std::max_element(jumps.begin(), jumps.end()), 3).c_str());
    std::printf("page down   %s ms, to row %d\n", fixed(median(pages), 3).c_str(), book.Row());
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const int bottom = table->rowAt(table->viewport()->height() - 1);
    std::printf(
        "bottom      row %s shown at the bottom (%d rows in the grid, the sheet's last %d)\n",
        qPrintable(table->model()->headerData(bottom, Qt::Vertical).toString()),
        table->model()->rowCount(), book.LastRow());
    std::printf("peak        %s MB\n", fixed(peakMegabytes(), 1).c_str());
    return 0;
}
