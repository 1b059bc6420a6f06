// SPDX-License-Identifier: GPL-3.0-or-later
// pelorix-bench-windows playback LOG [--ticks N]
//   imports LOG and times Add Gauge's range pass and a Tick with 26 dials (playbackbench.cpp).
// pelorix-bench-windows charts LOG [--columns N]
//   imports LOG and times the multi-chart view's build, replots and cursor (chartsbench.cpp).
// pelorix-bench-windows plots LOG
//   imports LOG and times the quick chart and the plotter graph (chartsbench.cpp).
// pelorix-bench-windows linked LOG
//   imports LOG and times the views that follow one row: a cursor move with 26 gauges
//   following, a replot of every row, range statistics (linkedbench.cpp).
//
// The benchmarks whose figures include window repaints; kept apart from pelorix-bench so
// that one runs without Qt Widgets.
#include "benchsupport.h"

#include <QString>
#include <cstdio>

int playbackMode(const QString& log, int argc, char** argv);
int chartsMode(const QString& log, int argc, char** argv);
int plotsMode(const QString& log, int argc, char** argv);
int linkedMode(const QString& log, int argc, char** argv);

namespace {

int usage()
{
    std::fprintf(stderr,
        "usage: pelorix-bench-windows playback LOG [--ticks N]\n"
        "       pelorix-bench-windows charts LOG [--columns N]\n"
        "       pelorix-bench-windows plots LOG\n"
        "       pelorix-bench-windows linked LOG\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    return pelorix::runMode(argc, argv,
        { { "playback", playbackMode }, { "charts", chartsMode }, { "plots", plotsMode },
            { "linked", linkedMode } },
        usage);
}
