// SPDX-License-Identifier: GPL-3.0-or-later
// pelorix-bench-windows playback LOG [--ticks N]
//   imports LOG, opens the playback on it with 26 gauges and their dials shown, and prints
//   Add Gauge's range pass over every column and the time of a Tick with the repaints it causes.

#include "benchsupport.h"
#include "playback/dockableform.h"
#include "playback/gaugedial.h"
#include "playback/logplayback.h"
#include "workbook/logreader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace pelorix;

namespace {

// Counts the paints of the dials, so the figures show that a Tick's repaints were included.
class PaintCounter : public QObject {
public:
    // Runs on through both tick loops without a reset; each loop takes the difference from its own
    // start.
    int paints = 0;

protected:
    // Sees a dial chart's events before the chart does. It returns the base class's false, so the
    // event goes on to the chart and the paint still takes place.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

double millis(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

struct Figures {
    double median = 0;
    double max = 0;
    double min = 0;
};

// Takes v by value, so sorting leaves the caller's samples in their order. The median is element
// size / 2: the third smallest of 5 passes, the 151st smallest of 300 ticks. v must not be empty;
// the callers pass five samples or at least one tick.
Figures summary(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return { v[v.size() / 2], v.back(), v.front() };
}

} // namespace

// Loads the log into a session, then measures in turn the opening, the range pass, the adding of
// gauges and two loops of ticks. Returns 2 for a bad argument and 1 when the import fails or there
// are no ranges.
int playbackMode(const QString& log, int argc, char** argv)
{
    int ticks = 300;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ticks") == 0 && i + 1 < argc) {
            // atoi gives 0 for text that is no number; raising it to 1 keeps summary() from an
            // empty vector and the averages from a division by zero.
            ticks = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: pelorix-bench-windows playback LOG [--ticks N]\n");
            return 2;
        }
    }
    // Has to come before the QApplication, which picks its platform plugin while it is
    // constructed.
    useOffscreen();
    // Qt is shown the program name alone, not the log and --ticks. QApplication keeps a reference
    // to this count, so the variable must live as long as app.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    BenchPrompts prompts(true);
    InstallRec settings;
    Session session(settings, prompts);
    Workbook& book = session.book();
    const bool read = reportErrors(prompts, [&] {
        Worksheet sheet;
        readTextLog(sheet, log, {}, {});
        // Reached only when the reading did not throw, so a failed import leaves the book as it
        // was.
        book.replaceContents(1, std::move(sheet));
    });
    if (!read) {
        return 1;
    }
    std::printf("sheet       %d rows, %d columns, platform %s\n", book.LastRow(), book.LastCol(),
        QApplication::platformName().toUtf8().constData());

    Tlogplayback playback(session);
    QElapsedTimer timer;
    timer.start();
    playback.Open();
    std::printf("open        %s ms (load with %d gauge windows made anew)\n",
        fixed(millis(timer), 2).c_str(), playback.slotCount());

    std::vector<double> passes;
    for (int i = 0; i < 5; ++i) {
        timer.restart();
        const std::vector<GaugeRange> ranges = playback.engine().gaugeRanges();
        passes.push_back(millis(timer));
        if (ranges.empty()) {
            return 1;
        }
    }
    const Figures pass = summary(passes);
    std::printf("range pass  %s ms median, %s ms max over %d columns x %d rows (Add Gauge)\n",
        fixed(pass.median, 1).c_str(), fixed(pass.max, 1).c_str(), book.LastCol(),
        book.LastRow() - 1);

    // 26 gauges added the way a user adds them, then every dial turned on.
    const int gauges = std::min(26, playback.ListBox1->count());
    timer.restart();
    for (int k = 0; k < gauges; ++k) {
        playback.ListBox1->setCurrentRow(k);
        playback.AddGauge();
    }
    std::printf("add gauge   %s ms each, with the windows' refits\n",
        fixed(millis(timer) / gauges, 1).c_str());
    PaintCounter counter;
    for (int k = 0; k < gauges; ++k) {
        TDockableForm* w = playback.gauge(k);
        // Seven windows to a row, so 26 gauges fill four rows, the last with five. Gauge 9 is in
        // column 2 of row 1, at (390, 270).
        w->move(10 + (k % 7) * 190, 10 + (k / 7) * 260);
        w->setDialVisible(true);
        // counter is declared after playback and so goes first; Qt drops a destroyed filter object
        // by itself.
        w->Chart1->installEventFilter(&counter);
    }
    // Lets the paints caused by showing the dials happen before paintsBefore is taken, so the
    // first tick is not charged for them. The second call picks up events posted while the first
    // ran.
    QApplication::processEvents();
    QApplication::processEvents();

    std::vector<double> tickOnly;
    std::vector<double> withPaints;
    const int paintsBefore = counter.paints;
    for (int i = 0; i < ticks; ++i) {
        timer.restart();
        playback.PlaybackTick();
        tickOnly.push_back(millis(timer));
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        // The timer was not restarted after the tick, so this sample holds the tick and its
        // repaints together.
        withPaints.push_back(millis(timer));
    }
    const int tickPaints = counter.paints - paintsBefore;
    // The worst case: every dial and value label repaints on every tick.
    std::vector<double> allMoving;
    const int paintsBeforeAll = counter.paints;
    for (int i = 0; i < ticks; ++i) {
        timer.restart();
        playback.PlaybackTick();
        for (int k = 0; k < gauges; ++k) {
            // update() only schedules a paint, and Qt merges it with one already pending; the
            // painting itself is done in the event calls below, still inside the timing.
            playback.gauge(k)->update();
        }
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        allMoving.push_back(millis(timer));
    }
    const Figures all = summary(allMoving);
    const Figures bare = summary(tickOnly);
    const Figures full = summary(withPaints);
    std::printf("tick        %s ms median, %s ms max (26 texts and values, no paint)\n",
        fixed(bare.median, 3).c_str(), fixed(bare.max, 3).c_str());
    std::printf("tick+paint  %s ms median, %s ms max, %s ms min over %d ticks; %s dial paints "
                "a tick\n",
        fixed(full.median, 3).c_str(), fixed(full.max, 3).c_str(), fixed(full.min, 3).c_str(),
        ticks, fixed(double(tickPaints) / ticks, 1).c_str());
    std::printf("all repaint %s ms median, %s ms max over %d ticks; %s dial paints a tick\n",
        fixed(all.median, 3).c_str(), fixed(all.max, 3).c_str(), ticks,
        fixed(double(counter.paints - paintsBeforeAll) / ticks, 1).c_str());
    return 0;
}
