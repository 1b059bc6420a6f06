// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/numbers.h"
#include "playback/dockzones.h"
#include "playback/gaugelayout.h"
#include "playback/gaugeplacement.h"
#include "playback/logclock.h"
#include "playback/playbackengine.h"
#include "sheetfixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pelorix;

// Checks playback of a log sheet and the layout of its gauges, case by case. Sheets are built from
// comma-separated strings and run through LogClock, which turns a time column into due rows, and
// through PlaybackEngine, which steps row by row and scales gauge ranges. The remaining tests feed
// plain numbers, rectangles and slot trees to the free functions for docking zones, window places
// and stored layouts. The tests share no state: those that need a workbook, engine or temporary
// folder create their own, so they can run in any order.
Q_DECLARE_METATYPE(pelorix::DockZone)

namespace {

// A workbook whose active sheet is rows with headings.
void fill(Workbook& book, const QStringList& rows, const QStringList& headings = {})
{
    // Writes to sheet 1 whatever sheet is selected, so call it before a test switches sheets with
    // setSheet.
    book.replaceContents(1, grid(rows, headings));
}

} // namespace

namespace {

// A node without parts stands for one window, named by its slot; parts and sizes stay empty.
SplitNode leaf(int slot)
{
    SplitNode node;
    node.slot = slot;
    return node;
}

// Sizes run parallel to parts, so pass one size for each part in the same order. The slot keeps
// its default, because only a leaf names a window.
SplitNode splitOf(bool vertical, std::vector<SplitNode> parts, std::vector<int> sizes)
{
    SplitNode node;
    node.vertical = vertical;
    node.parts = std::move(parts);
    node.sizes = std::move(sizes);
    return node;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the test of the same name. Q_OBJECT in a .cpp file needs the .moc include at the end,
// otherwise the class does not link.
class TestPlaybackEngine : public QObject {
    Q_OBJECT

private slots:
    void logClock_data()
    {
        QTest::addColumn<QString>("times"); // the time column, rows 1...
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QList<int>>("dueAt"); // due rows at 0, 50, 100, ... ms after the start
        QTest::addColumn<int>("waitForNext"); // ms from the start until the row after startRow
        // 20 rows a second at 1x; twice as many at 2x, half at 0.5x.
        QTest::newRow("20 Hz at 1x")
            << "0,0.05,0.1,0.15,0.2,0.25" << 1.0 << 1 << QList<int> { 1, 2, 3, 4, 5 } << 50;
        // At 2x, 50 ms of real time covers 100 ms of log, so the samples fall at 0, 100, 200, 300
        // and 400 ms of log. That gives rows 1, 3 and 5, and then row 6 twice, because the clock
        // stays on the last row once the log has run out.
        QTest::newRow("20 Hz at 2x")
            << "0,0.05,0.1,0.15,0.2,0.25" << 2.0 << 1 << QList<int> { 1, 3, 5, 6, 6 } << 25;
        // Playback starts at row 2, which is 50 ms into the log. After 50 ms at half speed the log
        // stands at 75 ms, still row 2; after 100 ms it reaches 100 ms and row 3 is due.
        QTest::newRow("20 Hz at 0.5x")
            << "0,0.05,0.1,0.15,0.2,0.25" << 0.5 << 2 << QList<int> { 2, 2, 3, 3, 4 } << 100;
        QTest::newRow("milliseconds, from row 3 at 4x")
            << "0,200,400,600,800" << 4.0 << 3 << QList<int> { 3, 4, 5, 5, 5 } << 50;
        // A time missing or going back plays at once after the row before; an hour's pause
        // plays as two seconds.
        QTest::newRow("holes and a step back")
            << "0,0.05,x,0.1,0.02,3600,3600.05" << 1.0 << 1 << QList<int> { 1, 3, 5, 5, 5 } << 50;
        // The hour between rows 1 and 2 is cut to 2000 ms before the speed is applied, so at 4x
        // the wait is 500 ms. The samples end at 200 ms, so row 1 is due throughout.
        QTest::newRow("a long pause")
            << "10,3610,3610.05" << 4.0 << 1 << QList<int> { 1, 1, 1, 1, 1 } << 500;
    }
    // Traced for "holes and a step back": the rows fall due at 0, 50, 50, 100, 100, 2100 and 2150
    // ms. Row 3 has no time and shares the 50 ms of row 2, and row 5 steps back and shares the 100
    // ms of row 4. Where several rows are due at once the last one counts, hence 3 at 50 ms and 5
    // at 100 ms.
    void logClock()
    {
        QFETCH(QString, times);
        QFETCH(double, speed);
        QFETCH(int, startRow);
        QFETCH(QList<int>, dueAt);
        QFETCH(int, waitForNext);
        const QStringList fields = times.split(u',');
        QStringList rows;
        for (const QString& t : fields) {
            rows << t + QStringLiteral(",1");
        }
        // The heading is chosen by the row's tag, so renaming that row in logClock_data without
        // changing this string would have its times read under the plain "Time" heading.
        const bool milliseconds
            = QTest::currentDataTag() == QByteArray("milliseconds, from row 3 at 4x");
        const Worksheet sheet = grid(rows, { milliseconds ? "Time (msec)" : "Time", "RPM" });
        const TimeColumn time { 1, timeUnitOf(sheet.ColumnHeading(1)) };
        LogClock clock;
        clock.load(sheet, time);
        QCOMPARE(clock.rows(), int(fields.size()));
        const qint64 start = 100000; // any steady clock
        clock.start(startRow, start, speed);
        QList<int> due;
        // Samples are taken 50 ms apart from the start, matching the spacing assumed by the dueAt
        // lists.
        for (int i = 0; i < dueAt.size(); ++i) {
            due << clock.dueRow(start + 50 * i);
        }
        QCOMPARE(due, dueAt);
        QCOMPARE(clock.msUntil(startRow + 1, start), qint64(waitForNext));
        // A row that is already due has a wait of zero, not a negative one; here the start row is
        // asked for 10 ms after it was shown.
        QCOMPARE(clock.msUntil(startRow, start + 10), qint64(0));
    }

    // A number counts only if the text begins with a digit, or with a minus sign followed by a
    // digit; whatever follows the number is ignored, so "10:30" gives 10. Other texts give -90000,
    // the value that marks a cell without a number, and so does a number too large for a double.
    void gaugeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("decimal") << "12.5" << 12.5;
        QTest::newRow("negative exponent") << "-0.5e2" << -50.0;
        QTest::newRow("whole") << "180" << 180.0;
        QTest::newRow("unit after the number") << "12.5 V" << 12.5;
        QTest::newRow("time") << "10:30" << 10.0;
        QTest::newRow("empty") << "" << -90000.0;
        QTest::newRow("leading blank") << " 5" << -90000.0;
        QTest::newRow("plus sign") << "+5" << -90000.0;
        QTest::newRow("leading point") << ".5" << -90000.0;
        QTest::newRow("sign without digit") << "-.5" << -90000.0;
        QTest::newRow("lone sign") << "-" << -90000.0;
        QTest::newRow("word") << "OPEN" << -90000.0;
        QTest::newRow("too large") << "1e999" << -90000.0;
    }

    void gaugeNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QCOMPARE(GaugeNumber(text), number);
    }

    // Open on 3 columns and 10 rows, then ticks to the end of data and on again.
    void loadAndTickToTheEnd()
    {
        Workbook book;
        QStringList rows;
        for (int r = 1; r <= 10; ++r) {
            // The first arg fills both places marked %1 and the second fills %2, so row 2 becomes
            // "2,20,x2". The note begins with a letter so that its column has no number.
            rows << QStringLiteral("%1,%2,x%1").arg(r).arg(r * 10);
        }
        fill(book, rows, { "RPM", "Boost", "Note" });
        PlaybackEngine engine(book);
        QCOMPARE(engine.load(), (QStringList { "RPM", "Boost", "Note" }));
        QCOMPARE(engine.firstRowTexts(), (QStringList { "1", "10", "x1" }));
        // Row 1 is already on show through firstRowTexts, so the first tick has to deliver row 2.
        QCOMPARE(engine.PlaybackRow(), 2);
        PlaybackFrame f = engine.tick();
        QCOMPARE(f.row, 2);
        QCOMPARE(f.texts, (QStringList { "2", "20", "x2" }));
        QCOMPARE(f.numbers, (std::vector<double> { 2, 20, -90000 }));
        QVERIFY(!f.endOfData);
        // These seven ticks deliver rows 3 to 9, leaving row 10 for the tick that reports the end
        // of data.
        for (int r = 3; r <= 9; ++r) {
            QVERIFY(!engine.tick().endOfData);
        }
        f = engine.tick();
        QCOMPARE(f.row, 10);
        QVERIFY(f.endOfData);
        QCOMPARE(engine.PlaybackRow(), 1);
        // The next Play Back starts again at row 1.
        QCOMPARE(engine.tick().row, 1);
    }

    // PlaybackRow is the row the next tick will show, so it stands one past the row on screen.
    // After three ticks rows 2, 3 and 4 have been shown and it is 5, so going back shows row 3.
    // After load it is 2 and after the end of data it is 1; in both cases row 2 is expected.
    void previousShowsTheRowBefore_data()
    {
        QTest::addColumn<int>("ticksBefore");
        QTest::addColumn<int>("shown");
        QTest::newRow("right after load") << 0 << 2;
        QTest::newRow("after the end of data") << 4 << 2;
        QTest::newRow("after two ticks") << 2 << 2;
        QTest::newRow("after three ticks") << 3 << 3;
    }

    void previousShowsTheRowBefore()
    {
        QFETCH(int, ticksBefore);
        QFETCH(int, shown);
        Workbook book;
        fill(book, { "1", "2", "3", "4", "5" });
        PlaybackEngine engine(book);
        engine.load();
        for (int i = 0; i < ticksBefore; ++i) {
            engine.tick();
        }
        // Four ticks show rows 2 to 5 of the five-row sheet, so the last one reaches the end and
        // sets the position back to row 1.
        if (ticksBefore == 4) {
            QCOMPARE(engine.PlaybackRow(), 1);
        }
        QCOMPARE(engine.previous().row, shown);
    }

    // A single row: the first Tick shows the empty row 2 and stops.
    void singleRowSheet()
    {
        Workbook book;
        fill(book, { "5,7" });
        PlaybackEngine engine(book);
        engine.load();
        const PlaybackFrame f = engine.tick();
        QCOMPARE(f.row, 2);
        QCOMPARE(f.texts, (QStringList { "", "" }));
        QCOMPARE(f.numbers, (std::vector<double> { -90000, -90000 }));
        QVERIFY(f.endOfData);
    }

    // Each Tick reads the sheet active at that moment.
    void tickReadsTheActiveSheet()
    {
        Workbook book;
        fill(book, { "1", "2", "3" }, { "A" });
        book.setNumSheets(2);
        book.replaceContents(2, grid({ "7,8,9", "70,80,90", "700,800,900" }));
        PlaybackEngine engine(book);
        QCOMPARE(engine.load(), QStringList { "A" });
        book.setSheet(2);
        // The position carries over from the first sheet, so row 2 of the second is read. The
        // frame has three texts although load found one column, so its width follows the active
        // sheet.
        QCOMPARE(engine.tick().texts, (QStringList { "70", "80", "90" }));
    }

    void scaledMaximum_data()
    {
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("scaled");
        QTest::addColumn<int>("divisor");
        QTest::newRow("350") << 350.0 << 35.0 << 10;
        QTest::newRow("5000") << 5000.0 << 50.0 << 100;
        QTest::newRow("45000") << 45000.0 << 45.0 << 1000;
        // The maximum is divided by ten until it is small enough, and 99.5 is still too large:
        // 9950 goes to 995, 99.5 and then 9.95 with divisor 1000. By contrast 99 stays as it is.
        QTest::newRow("9950") << 9950.0 << 9.95 << 1000;
        QTest::newRow("80") << 80.0 << 80.0 << 1;
        QTest::newRow("99") << 99.0 << 99.0 << 1;
        QTest::newRow("100") << 100.0 << 10.0 << 10;
        QTest::newRow("20000000") << 20000000.0 << 20.0 << 1000000;
    }

    void scaledMaximum()
    {
        QFETCH(double, maximum);
        QFETCH(double, scaled);
        QFETCH(int, divisor);
        const GaugeRange r = PlaybackEngine::scaled(-5000, maximum);
        QCOMPARE(r.maximum, scaled);
        QCOMPARE(r.divisor, divisor);
        QCOMPARE(r.minimum, -5000.0); // never divided
    }

    // Rows 1 to LastRow - 1 of the active sheet, cells read directly.
    void gaugeRanges_data()
    {
        QTest::addColumn<QStringList>("column");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<int>("divisor");
        // The 99999 sits in the last row and is not read, so the maximum is 250, shown as 25 with
        // divisor 10.
        QTest::newRow("0 to 250") << QStringList { "0", "100", "250", "99999" } << 0.0 << 25.0
                                  << 10;
        // Both ends of the range start from zero, so a column of negative numbers still has a
        // maximum of 0.
        QTest::newRow("negative only")
            << QStringList { "-3", "-40.5", "-1", "-2" } << -40.5 << 0.0 << 1;
        // A cell without a number counts as -90000 and pulls the minimum down to it; the maximum
        // is unaffected.
        QTest::newRow("one text cell")
            << QStringList { "12", "OPEN", "30", "0" } << -90000.0 << 30.0 << 1;
        QTest::newRow("number-like text")
            << QStringList { "12", "450 kPa", "30", "0" } << 0.0 << 45.0 << 10;
        QTest::newRow("one empty cell")
            << QStringList { "12", "", "30", "0" } << -90000.0 << 30.0 << 1;
        QTest::newRow("the last row left out") << QStringList { "5", "-99999" } << 0.0 << 5.0 << 1;
        // With one row there is nothing before the last row to read, so the range stays at 0 to 0.
        QTest::newRow("a single row") << QStringList { "500" } << 0.0 << 0.0 << 1;
    }

    void gaugeRanges()
    {
        QFETCH(QStringList, column);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(int, divisor);
        Workbook book;
        QStringList rows;
        for (const QString& v : column) {
            rows << v + QStringLiteral(",1"); // a second column keeps LastRow at the column's end
        }
        fill(book, rows);
        PlaybackEngine engine(book);
        const std::vector<GaugeRange> ranges = engine.gaugeRanges();
        QCOMPARE(int(ranges.size()), 2);
        QCOMPARE(ranges[0].minimum, minimum);
        QCOMPARE(ranges[0].maximum, maximum);
        QCOMPARE(ranges[0].divisor, divisor);
    }

    // Reading cells directly gives what GaugeNumber makes of every CellText.
    void rangeMatchesTheTextReading()
    {
        // The second sheet's columns start below row 1, where a column's storage starts.
        for (const Worksheet& sheet :
            { grid({ "1.5,OPEN,-7", "2e3,12 V,", "-0.25,,3", "99.5,x,4", "9,9,9" }),
                grid({ "1,,", "2,,", "3,5,", "4,6,7", "5,100,8" }) }) {
            // In column 2 of the second sheet rows 1 and 2 are empty and rows 3 and 4 hold 5 and
            // 6, so the range must be -90000 to 6. A direct reader that skipped the cells above
            // the column's storage would give a minimum of 0. The 100 in row 5 is the last row and
            // stays out.
            for (int c = 1; c <= 3; ++c) {
                double lo = 0;
                double hi = 0;
                for (int r = 1; r <= sheet.LastRow() - 1; ++r) {
                    const double v = GaugeNumber(sheet.CellText(r, c));
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
                const GaugeRange expected = PlaybackEngine::scaled(lo, hi);
                const GaugeRange got = PlaybackEngine::columnRange(sheet, c, sheet.LastRow() - 1);
                QCOMPARE(got.minimum, expected.minimum);
                QCOMPARE(got.maximum, expected.maximum);
                QCOMPARE(got.divisor, expected.divisor);
            }
        }
    }

    void zones_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<DockZone>("zone");
        // A client area of 100 x 150: fifths at 20/80 across and 30/120 down.
        QTest::newRow("left (19,75)") << 19 << 75 << DockZone::Left;
        QTest::newRow("top (20,10)") << 20 << 10 << DockZone::Top;
        QTest::newRow("right (80,75)") << 80 << 75 << DockZone::Right;
        QTest::newRow("bottom (50,120)") << 50 << 120 << DockZone::Bottom;
        QTest::newRow("centre (50,75)") << 50 << 75 << DockZone::Centre;
        // In the corners the left and right zones win over top and bottom: (0,0) is Left and
        // (99,149) is Right.
        QTest::newRow("left edge (0,0)") << 0 << 0 << DockZone::Left;
        // Each boundary belongs to the zone that starts there: x = 20 is no longer Left, while x =
        // 80 is already Right and y = 120 already Bottom.
        QTest::newRow("left zone's right edge (20,75)") << 20 << 75 << DockZone::Centre;
        QTest::newRow("top's bottom edge (79,29)") << 79 << 29 << DockZone::Top;
        QTest::newRow("top's bottom edge (79,30)") << 79 << 30 << DockZone::Centre;
        QTest::newRow("bottom's top edge (50,119)") << 50 << 119 << DockZone::Centre;
        QTest::newRow("right edge outside (100,75)") << 100 << 75 << DockZone::None;
        QTest::newRow("bottom edge outside (50,150)") << 50 << 150 << DockZone::None;
        QTest::newRow("last pixel (99,149)") << 99 << 149 << DockZone::Right;
        QTest::newRow("above (50,-1)") << 50 << -1 << DockZone::None;
    }

    void zones()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(DockZone, zone);
        QCOMPARE(zoneAt(x, y, 100, 150), zone);
    }

    // A side zone previews half of the area, and the centre previews what remains after a fifth is
    // taken off each side: 100 x 150 leaves 60 x 90 at (20,30).
    void previews()
    {
        QCOMPARE(previewRect(DockZone::Left, 100, 150), QRect(0, 0, 50, 150));
        QCOMPARE(previewRect(DockZone::Top, 100, 150), QRect(0, 0, 100, 75));
        QCOMPARE(previewRect(DockZone::Right, 100, 150), QRect(50, 0, 50, 150));
        QCOMPARE(previewRect(DockZone::Bottom, 100, 150), QRect(0, 75, 100, 75));
        QCOMPARE(previewRect(DockZone::Centre, 100, 150), QRect(20, 30, 60, 90));
        QVERIFY(previewRect(DockZone::None, 100, 150).isEmpty());
    }

    // The expected places assume the 130 x 90 frame used in gaugePlaces, a gap of 8 and a cascade
    // step of 24. The first window's right edge is at 150 + 520 = 670, which gives x = 678.
    void gaugePlaces_data()
    {
        QTest::addColumn<QRect>("beside");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QList<QPoint>>("places"); // slots 0, 1, 2, ...
        const QRect screen(0, 0, 1366, 768);
        QTest::newRow("right of the playback window, cascading") << QRect(
            150, 10, 520, 450) << screen << QList<QPoint> { { 678, 10 }, { 702, 34 }, { 726, 58 } };
        // On the right the frame would end at 800 + 520 + 8 + 130 = 1458, beyond 1366. On the left
        // it starts at 800 - 8 - 130 = 662.
        QTest::newRow("no room on the right: on the left, cascading leftwards")
            << QRect(800, 10, 520, 450) << screen << QList<QPoint> { { 662, 10 }, { 638, 34 } };
        QTest::newRow("below a top panel")
            << QRect(150, 10, 520, 450) << QRect(0, 30, 1366, 738) << QList<QPoint> { { 678, 30 } };
        // Slot 4 ends at 106 + 90 = 196, within the height of 200, but slot 5 would end at 220. It
        // therefore returns to y = 10 and starts one step to the right, at x = 702.
        QTest::newRow("the area ends below: back to the top, a step further")
            << QRect(150, 10, 520, 180) << QRect(0, 0, 1366, 200)
            << QList<QPoint> { { 678, 10 }, { 702, 34 }, { 726, 58 }, { 750, 82 }, { 774, 106 },
                   { 702, 10 }, { 726, 34 } };
        // Neither side has room, so x is held at 1366 - 130 = 1236 and only y moves on with the
        // cascade.
        QTest::newRow("no room on either side: within the screen")
            << QRect(40, 0, 1300, 700) << screen << QList<QPoint> { { 1236, 0 }, { 1236, 24 } };
    }

    // New gauge windows opened at the screen's top left over the main window's File menu.
    void gaugePlaces()
    {
        QFETCH(QRect, beside);
        QFETCH(QRect, area);
        QFETCH(QList<QPoint>, places);
        const QSize frame(130, 90);
        for (int k = 0; k < places.size(); ++k) {
            const QPoint place = gaugePlace(beside, area, frame, k);
            QCOMPARE(place, places[k]);
            QVERIFY(area.contains(QRect(place, frame)));
        }
    }

    // A layout kept for some columns comes back for exactly those; keeping it again replaces
    // it; the most recent twenty are kept; a damaged file gives none and is written anew.
    void gaugeLayoutsAreKeptPerColumns()
    {
        QTemporaryDir dir;
        // The folder "sub" does not exist yet, so keeping the first layout has to create it.
        const QString path = dir.filePath("sub/gauge-layouts.json");
        GaugeLayout layout;
        layout.columns = QStringList { "RPM", "AFR" };
        GaugeState rpm;
        rpm.geometry = QRect(10, 20, 130, 90);
        rpm.shown = true;
        rpm.dial = true;
        rpm.minimum = -5;
        rpm.maximum = 75.5;
        rpm.divisor = 100;
        rpm.needle = QStringLiteral("#00ff00");
        rpm.font = QStringLiteral("Sans,20,-1,5,700,0,0,0,0,0");
        GaugeState afr;
        afr.slot = 1;
        afr.geometry = QRect(0, 0, 100, 80);
        layout.gauges = { rpm, afr };
        HostState tabs;
        tabs.tabs = true;
        // The tabs are deliberately out of slot order, so the comparison below fails if their
        // order is lost in the file.
        tabs.tabSlots = { 1, 0 };
        tabs.current = 1;
        HostState split;
        split.split = splitOf(true, { leaf(0), leaf(1) }, { 40, 60 });
        layout.hosts = { tabs, split };
        keepGaugeLayout(path, layout);
        QCOMPARE(findGaugeLayout(path, layout.columns), layout);
        // The order of the columns is part of the key; the same names the other way round find
        // nothing.
        QVERIFY(!findGaugeLayout(path, QStringList { "AFR", "RPM" }));

        layout.gauges[0].geometry.moveTo(500, 500);
        keepGaugeLayout(path, layout);
        QCOMPARE(int(readGaugeLayouts(path).size()), 1);
        QCOMPARE(
            findGaugeLayout(path, layout.columns)->gauges[0].geometry.topLeft(), QPoint(500, 500));
        // The 25 new layouts have different columns, so none replaces another. With twenty kept,
        // newest first, C24 down to C5 remain and the RPM and AFR layout has dropped out.
        for (int i = 0; i < 25; ++i) {
            GaugeLayout other;
            other.columns = QStringList { QStringLiteral("C%1").arg(i) };
            keepGaugeLayout(path, other);
        }
        const std::vector<GaugeLayout> kept = readGaugeLayouts(path);
        QCOMPARE(int(kept.size()), keptLayouts);
        QCOMPARE(kept.front().columns, QStringList { "C24" });
        QVERIFY(!findGaugeLayout(path, layout.columns));

        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The text breaks off inside a key, so it is not valid JSON and the file must read as
        // holding no layouts.
        damaged.write("{\"format\": \"pelorix gauge layouts\", \"layouts\": [{\"col");
        damaged.close();
        QVERIFY(readGaugeLayouts(path).empty());
        keepGaugeLayout(path, layout);
        QCOMPARE(int(readGaugeLayouts(path).size()), 1);
    }

    // Windows gone from a split leave it; a split of one part becomes that part.
    void prunedSplits()
    {
        const SplitNode tree = splitOf(
            false, { leaf(1), splitOf(true, { leaf(0), leaf(5) }, { 30, 70 }) }, { 100, 200 });
        // The predicate given to prunedSplit answers true for the slots that stay, so the list of
        // closed windows is turned round here.
        auto without = [&](std::initializer_list<int> gone) {
            return prunedSplit(tree,
                [&](int slot) { return std::find(gone.begin(), gone.end(), slot) == gone.end(); });
        };
        QCOMPARE(without({}), tree);
        // Without slot 5 the inner split has one part left and becomes leaf 0. That leaf takes
        // over the inner split's place and its size of 200 in the outer split.
        QCOMPARE(without({ 5 }), splitOf(false, { leaf(1), leaf(0) }, { 100, 200 }));
        QCOMPARE(without({ 1, 5 }), leaf(0));
        // When no window remains the result is empty rather than a split without parts.
        QVERIFY(!without({ 0, 1, 5 }));
        QCOMPARE(firstSlot(tree), 1);
    }
};

// The guiless main creates only a QCoreApplication, so tests added here must not create widgets or
// windows.
QTEST_GUILESS_MAIN(TestPlaybackEngine)
#include "tst_playbackengine.moc"
