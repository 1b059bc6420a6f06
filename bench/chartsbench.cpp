// SPDX-License-Identifier: GPL-3.0-or-later
// pelorix-bench-windows charts LOG [--columns N]
//   imports LOG, charts its columns 2.. (20 by default) in the multi-chart view offscreen and
//   prints the build's time and memory, full replots with 100 rows and with every row in
//   view, cursor moves, and a row filter applied to the five charts.
// pelorix-bench-windows plots LOG
//   imports LOG and times the quick chart (column 2 against the row order, labels from
//   column 1, a dot wherever column 2 differs from 0) and the plotter (column 2 against
//   column 1): builds, replots with every row in view, with marks, and the read-out's hit test.

#include "benchcharts.h"
#include "benchimport.h"
#include "benchsupport.h"
#include "charts/charttools.h"
#include "charts/multichart.h"
#include "charts/plottergraph.h"
#include "charts/quickchart.h"
#include "core/rowexpression.h"
#include "core/settings.h"
#include "workbook/logimport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <qcustomplot.h>
#include <string>
#include <type_traits>
#include <vector>

using namespace pelorix;

namespace {

struct Figures {
    double median = 0;
    double max = 0;
};

template <class Body> Figures timeRuns(int runs, Body&& body)
{
    std::vector<double> ms;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        body(i);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return { ms[ms.size() / 2], ms.back() };
}

void replotAll(TMultiChart& view)
{
    for (int k = 1; k <= TMultiChart::charts; ++k) {
        view.chart(k)->replot();
    }
}

void report(const char* what, Figures f, const char* goal)
{
    std::printf("%-34s median %s ms, max %s ms%s\n", what, fixed(f.median, 2).c_str(),
        fixed(f.max, 2).c_str(), goal);
}

// Hit tests at points spread over the plot, as the read-out runs them on each move.
template <class Window> Figures hitTests(Window& w)
{
    const QRect plot = w.Chart1->axisRect()->rect();
    const auto& data = *w.Series1->data();
    return timeRuns(300, [&](int i) {
        const double x = plot.left() + 3 + (i * 37) % (plot.width() - 6);
        const double y = plot.top() + (i * 53) % plot.height();
        volatile int hit = hitTest(data.constBegin(), data.constEnd(), pixelMapOf(w.Series1), x, y,
            w.Chart1->selectionTolerance(), std::is_same_v<Window, TQuickChart>);
        (void)hit;
    });
}

} // namespace

int plotsMode(const QString& log, int argc, char** argv)
{
    useOffscreen();
    QApplication app(argc, argv);
    BenchSession bench;
    if (!bench.load(log)) {
        return 1;
    }
    Session& session = bench.session;
    Workbook& book = session.book();
    std::printf(
        "sheet                              %d rows, %d columns\n", book.LastRow(), book.LastCol());
    TQuickChart quick(session);
    quick.Timer1->stop();
    quick.resize(1024, 768);
    quick.show();
    QApplication::processEvents();
    quick.ListBox1->setCurrentRow(1);
    quick.ListBox2->setCurrentRow(0);
    quick.ListBox3->setCurrentRow(1);
    quick.ListBox4->setCurrentRow(3);
    report("Graph It", timeRuns(3, [&](int) { quick.Button1->click(); }), " (goal: under 1000 ms)");
    std::printf("                                   %d points, %d dots\n",
        quick.Series1->dataCount(), quick.Series2->dataCount());
    report("quick chart replot, every row", timeRuns(10, [&](int) { quick.Chart1->replot(); }),
        " (goal: under 30 ms)");
    quick.Button2->click();
    std::printf("                                   %d marks in view\n",
        int(quick.marks()->markedPoints().size()));
    report(
        "  with marks", timeRuns(10, [&](int) { quick.Chart1->replot(); }), " (goal: under 40 ms)");
    quick.Button2->click();
    quick.Button3->click();
    report("  in 3D", timeRuns(10, [&](int) { quick.Chart1->replot(); }), "");
    report("quick chart hit test", hitTests(quick), " (goal: under 1 ms)");

    TPlotterGraph plotter(session);
    plotter.Timer1->stop();
    plotter.resize(1024, 768);
    plotter.show();
    QApplication::processEvents();
    plotter.ListBox1->setCurrentRow(0);
    plotter.ListBox2->setCurrentRow(1);
    plotter.SpinEdit1->setValue(INT_MIN);
    plotter.SpinEdit2->setValue(INT_MAX);
    report("Graph Data", timeRuns(3, [&](int) { plotter.Button1->click(); }),
        " (goal: under 1000 ms)");
    report("plotter replot, every point", timeRuns(10, [&](int) { plotter.Chart1->replot(); }), "");
    report("plotter hit test", hitTests(plotter), " (goal: under 1 ms)");
    return 0;
}

int chartsMode(const QString& log, int argc, char** argv)
{
    useOffscreen();
    int columns = 20;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--columns") == 0 && i + 1 < argc) {
            const char* s = argv[++i];
            std::from_chars(s, s + std::strlen(s), columns);
        } else {
            std::fprintf(stderr, "usage: pelorix-bench-windows charts LOG [--columns N]\n");
            return 2;
        }
    }
    QApplication app(argc, argv);
    BenchSession bench;
    if (!bench.load(log)) {
        return 1;
    }
    Session& session = bench.session;
    Workbook& book = session.book();
    const int rows = book.LastRow();
    columns = std::clamp(columns, 1, std::min(20, book.LastCol() - 1));
    const auto names = chartedColumns(book, columns);

    TMultiChart view(session);
    view.resize(1024, 768);
    view.show();
    QApplication::processEvents();

    const double before = statusMegabytes("VmRSS");
    QElapsedTimer timer;
    timer.start();
    view.BuildCharts(names, false, 99);
    const double buildMs = double(timer.nsecsElapsed()) / 1e6;
    const double after = statusMegabytes("VmRSS");
    QApplication::processEvents();
    const double points = double(rows) * columns;
    std::printf("sheet                              %d rows, %d columns, %d charted\n", rows,
        book.LastCol(), columns);
    std::printf("BuildCharts                        %s ms (goal: under 1000 ms)\n",
        fixed(buildMs, 1).c_str());
    std::printf("memory added by the build          %s MB, %s bytes a point (goal: at most 16)\n",
        fixed(after - before, 1).c_str(), fixed((after - before) * 1048576.0 / points, 2).c_str());

    report("full replot, 100 rows in view", timeRuns(30, [&](int) { replotAll(view); }), "");
    // Cursor moves: the line's own layer and the labels, with the paint the event loop does.
    const QRect plot = view.Chart1->axisRect()->rect();
    auto move = [&](int i) {
        view.Chart1MouseMove(plot.left() + 5 + (i * 37) % (plot.width() - 10), plot.center().y());
        QApplication::processEvents();
    };
    report("cursor move, 100 rows in view", timeRuns(300, move), " (goal: under 2 ms)");

    // A filter over all five charts: read over every row, then a gap at every row that fails
    // it in each charted series, and the five charts drawn again. Two filters in turn, so each
    // run puts back what the last one hid.
    const QString filters[]
        = { QStringLiteral("[TPS] > 90 and [RPM] > 2000"), QStringLiteral("[RPM] > 3000") };
    report("filter applied to five charts",
        timeRuns(10,
            [&](int i) {
                view.FilterEdit->setText(filters[i % 2]);
                view.applyFilter();
                replotAll(view);
            }),
        " (goal: under 100 ms)");
    report("  of which reading the filter",
        timeRuns(10,
            [&](int i) {
                const Worksheet& sheet = book.active();
                (void)RowFilter(filters[i % 2], sheet).passes(sheet, sheet.LastRow());
            }),
        "");
    view.FilterEdit->clear();
    view.applyFilter();

    for (int k = 1; k <= TMultiChart::charts; ++k) {
        view.chart(k)->xAxis->setRange(0, rows - 1);
    }
    report("full replot, every row in view", timeRuns(10, [&](int) { replotAll(view); }), "");
    report("cursor move, every row in view", timeRuns(300, move), " (goal: under 2 ms)");
    return 0;
}
