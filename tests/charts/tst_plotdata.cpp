// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/plotdata.h"
#include "sheetfixtures.h"

#include <QTest>
#include <climits>

using namespace pelorix;

namespace {

// Checks how sheet rows become chart points, how the end of an x range follows an edit, which
// read-out row a heading gets and what a mouse position hits. The builders run on small sheets
// made by grid, and their points are traced back by the sheet row they carry, counted from 1 like
// the columns. The tests share no state, so their order is free. Where a slot has a partner ending
// in _data, Qt Test fills the table there first, then runs the slot once per table row. Point
// gives hitTest its key and value in data units.
struct Point {
    double key;
    double value;
};

} // namespace

// Qt Test finds the tests through the private slots. A slot ending in _data is not run as a test;
// its name must match its partner's, or QFETCH finds no table.
class TestPlotData : public QObject {
    Q_OBJECT
private slots:
    void quickChartRows();
    void comparisons_data();
    void comparisons();
    void noSelectionChartsNothing();
    void plotterFilters_data();
    void plotterFilters();
    void plotterKeepsRowOrderOfEqualX();
    void filterRules_data();
    void filterRules();
    void rowFiltersLeaveRowsOut();
    void readOutRows_data();
    void readOutRows();
    void hits_data();
    void hits();
};

void TestPlotData::quickChartRows()
{
    // Value column 2: 5, empty, 7, abc; labels in column 1; tracked column 3.
    const Worksheet sheet = grid({ "t0,5,3", "t1,,9", "0.5,7,1", ",abc,3" }, { "L", "V", "K" });
    // The order is value column, label column, tracked column, comparison and the level that the
    // tracked cell is compared with.
    QuickChartRule rule { 2, 1, 3, Comparison::Greater, 2.0 };
    const QuickChartData d = buildQuickChart(sheet, rule);
    QCOMPARE(d.x, (std::vector<double> { 0, 10, 20 }));
    // Text in the value column counts as 0, so "abc" still makes a point, unlike the empty cell of
    // row 2.
    QCOMPARE(d.y, (std::vector<double> { 5, 7, 0 }));
    // The skipped row takes no x, and each point keeps the row it came from.
    QCOMPARE(d.rows, (std::vector<int> { 1, 3, 4 }));
    // Dots are indexes into the points, not sheet rows: tracked 3, 1 and 3 against 2.0 mark points
    // 0 and 2. The 9 of row 2 would pass too, but that row has no point.
    QCOMPARE(d.dots, (std::vector<int> { 0, 2 }));
    QCOMPARE(d.labels.at(0), QStringLiteral("t0"));
    QCOMPARE(d.labels.at(1), QStringLiteral("0.5"));
    QCOMPARE(d.labels.at(2), QString());
    // Graph It twice gives the same points.
    QCOMPARE(buildQuickChart(sheet, rule).x, d.x);
}

void TestPlotData::rowFiltersLeaveRowsOut()
{
    const Worksheet sheet = grid({ "1,5,3", "2,6,9", "3,7,1", "4,8,3" }, { "L", "V", "K" });
    // Rows 1 and 3 pass: row 2 fails on its K of 9, row 4 on its number.
    const RowMask mask = RowFilter(QStringLiteral("[K] != 9 and row != 4"), sheet).passes(sheet, 4);
    // The quick chart keeps a filtered row's place as a gap, without its dot.
    const QuickChartData d = buildQuickChart(sheet, { 2, 1, 3, Comparison::Greater, 0 }, mask);
    QCOMPARE(d.x, (std::vector<double> { 0, 10, 20, 30 }));
    QCOMPARE(d.y[0], 5.0);
    // NaN equals nothing, itself included, so the gaps can't be part of a QCOMPARE of the whole
    // vector.
    QVERIFY(std::isnan(d.y[1]));
    QVERIFY(std::isnan(d.y[3]));
    QCOMPARE(d.dots, (std::vector<int> { 0, 2 }));
    // The plotter leaves the rows out, beside its filters of x.
    QStringList rows;
    // With x from 6 to 20000, row 1 falls to the range (x is 5) and rows 2 and 4 to the mask,
    // though their x of 6 and 8 fit.
    for (const PlotPoint& p : buildPlotter(sheet, 2, 3, 6, 20000, mask)) {
        rows << QString::number(p.row);
    }
    QCOMPARE(rows, QStringList { "3" });
}

void TestPlotData::comparisons_data()
{
    // The comparison is stored as the enum's number: 0 less, 1 greater, 2 equal, 3 differs.
    // Reordering the enum breaks this table.
    QTest::addColumn<int>("comparison");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("v");
    QTest::addColumn<bool>("dot");
    QTest::newRow("greater, above") << 1 << 2.5 << 2.0 << true;
    QTest::newRow("greater, at") << 1 << 2.0 << 2.0 << false;
    QTest::newRow("less, above") << 0 << 2.5 << 2.0 << false;
    QTest::newRow("less, below") << 0 << 1.999 << 2.0 << true;
    QTest::newRow("less, at") << 0 << 2.0 << 2.0 << false;
    QTest::newRow("equal, at") << 2 << 0.0 << 0.0 << true;
    // Equality is exact, with no tolerance even for 1e-12.
    QTest::newRow("equal, near") << 2 << 1e-12 << 0.0 << false;
    QTest::newRow("differs, at") << 3 << 0.0 << 0.0 << false;
    QTest::newRow("differs, below") << 3 << -0.5 << 0.0 << true;
    QTest::newRow("differs, above") << 3 << 3.0 << 0.0 << true;
}

void TestPlotData::comparisons()
{
    QFETCH(int, comparison);
    QFETCH(double, t);
    QFETCH(double, v);
    QFETCH(bool, dot);
    QCOMPARE(meets(Comparison(comparison), t, v), dot);
}

void TestPlotData::noSelectionChartsNothing()
{
    const Worksheet sheet = grid({ "1,2", "3,4" }, { "A", "B" });
    // Columns count from 1, so 0 means none is chosen. A missing value column, tracked column or y
    // column each leaves the result empty.
    QVERIFY(buildQuickChart(sheet, { 0, 1, 2, Comparison::Less, 0 }).x.empty());
    QVERIFY(buildQuickChart(sheet, { 1, 2, 0, Comparison::Less, 0 }).x.empty());
    QVERIFY(buildPlotter(sheet, 1, 0, -20000, 20000).empty());
}

void TestPlotData::plotterFilters_data()
{
    QTest::addColumn<QString>("x");
    QTest::addColumn<bool>("plotted");
    QTest::newRow("at the end") << "20000" << true;
    QTest::newRow("past the end") << "20000.5" << false;
    QTest::newRow("at the start") << "-20000" << true;
    QTest::newRow("before the start") << "-20000.001" << false;
    QTest::newRow("empty x") << "" << false;
    // Text reads as 0, which lies inside the range; an empty x is dropped instead.
    QTest::newRow("text x") << "abc" << true;
    // The number overflows a double. It must not fall back to 0 as text does, or it would be
    // plotted.
    QTest::newRow("infinite x") << "1e999" << false;
}

void TestPlotData::plotterFilters()
{
    QFETCH(QString, x);
    QFETCH(bool, plotted);
    const Worksheet sheet = grid({ x + ",abc" }, { "X", "Y" });
    const std::vector<PlotPoint> points = buildPlotter(sheet, 1, 2, -20000, 20000);
    // QCOMPARE leaves the function when it fails, so points[0] is read only once a point is known
    // to exist.
    QCOMPARE(points.size(), std::size_t(plotted ? 1 : 0));
    if (plotted) {
        QCOMPARE(points[0].y, 0.0);
        QCOMPARE(points[0].row, 1);
    }
}

void TestPlotData::plotterKeepsRowOrderOfEqualX()
{
    QStringList rows { "30,1", "10,2", "20,3" };
    // Many equal keys: an unstable sort would mix their rows.
    for (int i = 0; i < 200; ++i) {
        rows << QStringLiteral("20,%1").arg(i + 4);
    }
    const std::vector<PlotPoint> points = buildPlotter(grid(rows, { "X", "Y" }), 1, 2, 0, 100);
    QCOMPARE(points.front().x, 10.0);
    QCOMPARE(points.front().row, 2);
    QCOMPARE(points.back().row, 1);
    // Sorted, row 2 comes first and row 1 last, with the equal keys of rows 3 to 203 between them,
    // so index 1 holds row 3 and index 201 row 203.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        QCOMPARE(points[i].x, 20.0);
        QCOMPARE(points[i].row, int(i) + 2);
    }
}

void TestPlotData::filterRules_data()
{
    QTest::addColumn<bool>("startChanged");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("newEnd");
    QTest::newRow("start above end") << true << 500 << 400 << 501;
    // A changed start may equal the end; a changed end may not equal the start and moves up by
    // one, as 7 and 7 give 8 below.
    QTest::newRow("start equal end") << true << 400 << 400 << 400;
    QTest::newRow("start below end") << true << 5 << 400 << 400;
    // One more than INT_MAX would overflow, so the end stops at the limit.
    QTest::newRow("start at the limit") << true << INT_MAX << 0 << INT_MAX;
    QTest::newRow("end equal start") << false << 7 << 7 << 8;
    QTest::newRow("end below start stays") << false << 7 << 3 << 3;
    QTest::newRow("end at the limit") << false << INT_MAX << INT_MAX << INT_MAX;
    QTest::newRow("end at the low limit") << false << INT_MIN << INT_MIN << INT_MIN + 1;
}

void TestPlotData::filterRules()
{
    QFETCH(bool, startChanged);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, newEnd);
    QCOMPARE(
        startChanged ? endAfterStartChange(start, end) : endAfterEndChange(start, end), newEnd);
}

// Columns count from 1 and read-out rows from 0. The column's own key wins if it matches the
// heading; otherwise the first match by heading is taken, and -1 means none.
void TestPlotData::readOutRows_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("row");
    const QStringList twice { "RPM", "TPS", "RPM" };
    // The second RPM column once wrote into the first one's row.
    QTest::newRow("own row of a repeated heading") << twice << 3 << "RPM" << 2;
    QTest::newRow("first of a repeated heading") << twice << 1 << "RPM" << 0;
    QTest::newRow("another sheet: first match, any case") << twice << 2 << "rpm" << 0;
    QTest::newRow("no match") << twice << 1 << "MAP" << -1;
    QTest::newRow("beyond the keys") << twice << 9 << "TPS" << 1;
}

void TestPlotData::readOutRows()
{
    QFETCH(QStringList, keys);
    QFETCH(int, col);
    QFETCH(QString, heading);
    QFETCH(int, row);
    QCOMPARE(readOutRow(keys, col, heading), row);
}

void TestPlotData::hits_data()
{
    QTest::addColumn<double>("mx");
    QTest::addColumn<double>("my");
    QTest::addColumn<bool>("segments");
    QTest::addColumn<int>("index");
    // Points at pixels (0,0), (100,0), (200,100), (300,100); tolerance 8.
    QTest::newRow("on a point") << 100.0 << 0.0 << false << 1;
    // 3 and 4 pixels off make a distance of 5, within the tolerance of 8.
    QTest::newRow("near a point") << 203.0 << 96.0 << false << 2;
    QTest::newRow("between points, no line") << 50.0 << 0.0 << false << -1;
    QTest::newRow("on a segment: its first point") << 50.0 << 1.0 << true << 0;
    QTest::newRow("on a sloped segment") << 150.0 << 50.0 << true << 1;
    // The first segment is also 2 pixels away and would answer 0, so points must be tried before
    // segments.
    QTest::newRow("a point beats its segment") << 100.0 << 2.0 << true << 1;
    // The sloped segment is about 21 pixels away, measured at right angles.
    QTest::newRow("off the line") << 150.0 << 80.0 << true << -1;
    // The line ends at its last point, 20 pixels back, and is not extended.
    QTest::newRow("beyond the last") << 320.0 << 100.0 << true << -1;
}

void TestPlotData::hits()
{
    QFETCH(double, mx);
    QFETCH(double, my);
    QFETCH(bool, segments);
    QFETCH(int, index);
    const std::vector<Point> points { { 0, 0 }, { 10, 0 }, { 20, 10 }, { 30, 10 } };
    // Ten pixels per data unit on both axes, from an origin of 0, puts the point (20, 10) at pixel
    // (200, 100).
    const PixelMap map { 0, 10, 0, 10 };
    QCOMPARE(hitTest(points.begin(), points.end(), map, mx, my, 8.0, segments), index);
}

// The guiless main needs no display. The moc file is included below because the Q_OBJECT class is
// defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestPlotData)
#include "tst_plotdata.moc"
