// SPDX-License-Identifier: GPL-3.0-or-later
// pelorix-bench-windows linked LOG
//   imports LOG, charts twenty of its columns in the multi-chart view, opens the playback with
//   26 gauges and their dials shown, and prints a cursor move with every gauge following (the
//   repaints included), a replot of the whole log in five charts and the statistics of a range
//   of every row.

#include "benchcharts.h"
#include "benchimport.h"
#include "benchsupport.h"
#include "charts/multichart.h"
#include "charts/rowseries.h"
#include "playback/dockableform.h"
#include "playback/logplayback.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <algorithm>
#include <cstdio>
#include <qcustomplot.h>
#include <vector>

using namespace pelorix;

namespace {

template <class Body> std::vector<double> timeRuns(int runs, Body&& body)
{
    std::vector<double> ms;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        body(i);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return ms;
}

void report(const char* what, std::vector<double> ms, const char* goal)
{
    const double slowest = *std::max_element(ms.begin(), ms.end());
    std::printf("%-40s median %s ms, max %s ms%s\n", what, fixed(median(ms), 2).c_str(),
        fixed(slowest, 2).c_str(), goal);
}

} // namespace

int linkedMode(const QString& log, int argc, char** argv)
{
    useOffscreen();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    (void)argc;
    BenchSession bench;
    if (!bench.load(log)) {
        return 1;
    }
    Session& session = bench.session;
    Workbook& book = session.book();
    const int rows = book.LastRow();
    const int columns = std::min(20, book.LastCol() - 1);
    const auto names = chartedColumns(book, columns);
    std::printf("sheet                                    %d rows, %d columns, %d charted, %s\n",
        rows, book.LastCol(), columns, QApplication::platformName().toUtf8().constData());

    TMultiChart view(session);
    view.resize(1024, 768);
    view.BuildCharts(names, false, 99);
    QApplication::processEvents();

    Tlogplayback playback(session);
    playback.Open();
    const int gauges = std::min(26, playback.ListBox1->count());
    for (int k = 0; k < gauges; ++k) {
        playback.ListBox1->setCurrentRow(k);
        playback.AddGauge();
    }
    for (int k = 0; k < gauges; ++k) {
        TDockableForm* w = playback.gauge(k);
        w->move(10 + (k % 7) * 190, 10 + (k / 7) * 260);
        w->setDialVisible(true);
    }
    QApplication::processEvents();
    QApplication::processEvents();

    // Each move lands on another row, so every gauge and value label changes.
    const QRect plot = view.Chart1->axisRect()->rect();
    const double step = plot.width() / 100.0;
    int moved = 0;
    auto move = [&](int i) {
        view.Chart1MouseMove(plot.left() + 2 + int((i % 97) * step), plot.center().y());
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        moved += session.currentRow() > 0 ? 1 : 0;
    };
    const int moves = qEnvironmentVariableIntValue("PELORIX_BENCH_MOVES");
    report("cursor move, 26 gauges following", timeRuns(moves > 0 ? moves : 300, move),
        " (goal: under 2 ms)");
    if (moved == 0 || playback.gauge(1)->Label1->text() == QLatin1String("Empty")) {
        std::fprintf(stderr, "the gauges did not follow the cursor\n");
        return 1;
    }
    playback.close();

    // The whole log in view: twenty series of every row, drawn per pixel column.
    for (int k = 1; k <= TMultiChart::charts; ++k) {
        view.chart(k)->xAxis->setRange(0, rows - 1);
    }
    auto replot = [&](int) {
        for (int k = 1; k <= TMultiChart::charts; ++k) {
            view.chart(k)->replot();
        }
    };
    replot(0); // the first drawing indexes the values
    report("replot, 5 charts of every row", timeRuns(20, replot), " (goal: under 100 ms)");
    std::printf("                                         %d pixel columns drawn per series\n",
        static_cast<RowSeries*>(view.Series1)->decimatedColumns());

    // Range statistics over every row of the twenty series, the table filled.
    report("statistics over the whole log",
        timeRuns(20, [&](int i) { view.selectRange(1 + (i % 2), rows); }), " (goal: under 20 ms)");
    return 0;
}
