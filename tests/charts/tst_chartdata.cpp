// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/chartdata.h"
#include "charts/chartfiles.h"
#include "sheetfixtures.h"

#include <QTest>

using namespace pelorix;

namespace {

// Where on the plot's height (0 top, 1 bottom) an axis range puts value v.
double fractionFromTop(std::pair<double, double> range, double v)
{
    // The first of the pair is the value at the bottom edge and the second the one at the top, so
    // v equal to second gives 0 and v equal to first gives 1. The two must differ, or this divides
    // by zero.
    return (range.second - v) / (range.second - range.first);
}

} // namespace

// Qt Test pairs each slot whose name ends in _data with the slot of the bare name and runs the
// latter once per row, fetching the columns by name. Sheet rows and columns count from 1 here,
// while point indexes count from 0: the point of row 1 has index 0.
class TestChartData : public QObject {
    Q_OBJECT
private slots:
    void chartColumns_data();
    void chartColumns();
    void bands_data();
    void bands();
    void seriesValuesAndMarks();
    void readOut_data();
    void readOut();
    void pointIndex_data();
    void pointIndex();
    void suffix_data();
    void suffix();
    void rowMaskLeavesGapsAndPutsBack();
    void zoomLimits_data();
    void zoomLimits();
    void rowScaleOfAColumn();
};

void TestChartData::chartColumns_data()
{
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("columns");
    const QStringList abc { "A", "B", "C", "D", "E" };
    QTest::newRow("box order, not column order")
        << abc << QStringList { "C", "A" } << QList { 3, 1 };
    // X matches no heading and takes no place in the result, so B and D become the first two
    // series, not the second and third.
    QTest::newRow("no match moves the rest up")
        << abc << QStringList { "X", "B", "D" } << QList { 2, 4 };
    QTest::newRow("exact and case-sensitive") << abc << QStringList { "a", "B " } << QList<int> {};
    // A heading that occurs twice once gave a chart a fifth series and crashed the build.
    QTest::newRow("duplicate heading capped at four") << QStringList { "RPM", "TPS", "RPM", "MAP",
        "RPM" } << QStringList { "RPM", "TPS", "MAP" } << QList { 1, 3, 5, 2 };
    QTest::newRow("empty box") << abc << QStringList {} << QList<int> {};
}

void TestChartData::chartColumns()
{
    QFETCH(QStringList, headings);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, columns);
    QStringList row;
    // The sheet needs one cell under each heading; only the headings decide the result.
    for (int i = 0; i < headings.size(); ++i) {
        row << QString::number(i);
    }
    const Worksheet sheet = grid({ row.join(',') }, headings);
    // The qualified name is needed because the test slot of the same name hides the function
    // inside the class. In the row with duplicates, RPM stands in columns 1, 3 and 5, so with TPS
    // the four places are used up and MAP in column 4 is dropped.
    const std::vector<int> got = pelorix::chartColumns(sheet, names);
    QCOMPARE(QList<int>(got.begin(), got.end()), columns);
}

void TestChartData::bands_data()
{
    QTest::addColumn<int>("series");
    QTest::addColumn<bool>("overlaid");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("bottom");
    // Each stacked band begins 0.01 below its quarter of the height: series 1 starts at 0.25 +
    // 0.01. The first three end on the quarter line, the fourth at 0.99.
    QTest::newRow("stacked 1") << 0 << false << 10.0 << 50.0 << 0.01 << 0.25;
    QTest::newRow("stacked 2") << 1 << false << -3.0 << 7.0 << 0.26 << 0.50;
    QTest::newRow("stacked 3") << 2 << false << 0.0 << 6000.0 << 0.51 << 0.75;
    QTest::newRow("stacked 4") << 3 << false << 0.5 << 0.75 << 0.76 << 0.99;
    // Overlaid series share the full height, whatever their number.
    QTest::newRow("overlaid") << 2 << true << 100.0 << 200.0 << 0.0 << 1.0;
}

void TestChartData::bands()
{
    QFETCH(int, series);
    QFETCH(bool, overlaid);
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(double, top);
    QFETCH(double, bottom);
    const auto band = bandOf(series, overlaid);
    QCOMPARE(band.first, top);
    QCOMPARE(band.second, bottom);
    ValueSpan span;
    // The higher value goes in first, so the span has to widen downwards as well as upwards.
    span.add(hi);
    span.add(lo);
    // The range is wider than the data, so that the data fill just their band. In the first row 40
    // units take 0.24 of the height, which makes the whole height 166.67 units, from -115 to
    // 51.67.
    const auto range = bandRange(span, band.first, band.second);
    // An absolute bound is used because a relative comparison of doubles is no help at 0, the top
    // of the overlaid band.
    QVERIFY(qAbs(fractionFromTop(range, hi) - top) < 1e-12);
    QVERIFY(qAbs(fractionFromTop(range, lo) - bottom) < 1e-12);
}

void TestChartData::seriesValuesAndMarks()
{
    // Column 2 ends at row 3; rows 4 and 5 of the sheet are empty cells of it.
    const Worksheet sheet
        = grid({ "1,5", "2,OPEN", "3,", "4", "5", "6,12:30:05" }, { "Time", "Valve" });
    std::vector<std::pair<int, double>> points;
    TextMarks marks;
    // The points go to the callback one by one and the labels to marks, while the span of the
    // values is the return value.
    const ValueSpan span = readSeries(
        sheet, 2, [&](int i, double y) { points.emplace_back(i, y); }, &marks);
    // Every row gives a point, so the index stays row - 1. Empty cells and OPEN count as 0, and
    // 12:30:05 counts as its leading number, 12.
    const std::vector<std::pair<int, double>> expected
        = { { 0, 5.0 }, { 1, 0.0 }, { 2, 0.0 }, { 3, 0.0 }, { 4, 0.0 }, { 5, 12.0 } };
    QCOMPARE(points, expected);
    // Only text cells keep a label; a number's label is its own text.
    const TextMarks expectedMarks = { { 1, QStringLiteral("OPEN") }, { 5, "12:30:05" } };
    QCOMPARE(marks, expectedMarks);
    // The low end is 0 and not 5, since the zeros of the text and empty cells count too.
    QCOMPARE(span.lo, 0.0);
    QCOMPARE(span.hi, 12.0);

    // Infinities are charted but left out of the range.
    ValueSpan flat;
    flat.add(std::numeric_limits<double>::infinity());
    flat.add(3.0);
    // Only 3 is left in the span, which has no height of its own, so the range reaches 1 to each
    // side of it.
    const auto range = bandRange(flat, 0.0, 1.0);
    QCOMPARE(range.first, 2.0);
    QCOMPARE(range.second, 4.0);
    // A span without values still has to give a range an axis can use.
    QCOMPARE(bandRange(ValueSpan(), 0.0, 1.0).first, -1.0);
}

void TestChartData::readOut_data()
{
    QTest::addColumn<bool>("labelled");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("text cell") << true << 1 << 0.0 << "OPEN";
    QTest::newRow("number as the grid writes it") << true << 2 << 1417.6912 << "1417.6912";
    // No mark is kept for an empty cell, so it reads the same as a real zero.
    QTest::newRow("empty cell") << true << 3 << 0.0 << "0";
    QTest::newRow("chart 4, text cell") << false << 1 << 0.0 << "0";
    // Without labels the number is grouped by thousands and rounded to three decimals.
    QTest::newRow("chart 4, number") << false << 2 << 1417.6912 << "1,417.691";
}

void TestChartData::readOut()
{
    QFETCH(bool, labelled);
    QFETCH(int, index);
    QFETCH(double, value);
    QFETCH(QString, text);
    // The mark at 4 lies beyond the indexes tested: a lookup for 2 or 3 that settled for the next
    // mark would give "x".
    const TextMarks marks = { { 1, QStringLiteral("OPEN") }, { 4, "x" } };
    QCOMPARE(markText(marks, index, value, labelled), text);
}

void TestChartData::pointIndex_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("index");
    QTest::newRow("on a point") << 3.0 << 3;
    QTest::newRow("nearest below") << 3.49 << 3;
    // A half goes up, which is also why 9.5 is past the last point: it rounds to 10.
    QTest::newRow("nearest above") << 3.5 << 4;
    QTest::newRow("just before the first") << -0.4 << 0;
    QTest::newRow("before the first") << -0.6 << -1;
    QTest::newRow("last") << 9.4 << 9;
    QTest::newRow("after the last") << 9.5 << -1;
}

void TestChartData::pointIndex()
{
    QFETCH(double, x);
    QFETCH(int, index);
    // Ten points have the indexes 0 to 9, and -1 stands for no point.
    QCOMPARE(pointIndexAt(x, 10), index);
}

void TestChartData::suffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("typed without") << "run"
                                   << "run.bmp";
    // The save dialog's own extension once gave "run.bmp.bmp".
    QTest::newRow("already there") << "run.bmp"
                                   << "run.bmp";
    QTest::newRow("any case") << "RUN.BMP"
                              << "RUN.BMP";
    // Only the end of the name counts; "bmp" in the middle does not spare it the suffix.
    QTest::newRow("another extension") << "run.bmp.txt"
                                       << "run.bmp.txt.bmp";
}

void TestChartData::suffix()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(withSuffix(name, QStringLiteral("bmp")), path);
}

void TestChartData::rowMaskLeavesGapsAndPutsBack()
{
    struct Point {
        double key;
        double value;
    };
    std::vector<Point> points { { 0, 5 }, { 1, 6 }, { 2, 7 }, { 3, 8 } };
    // The values are compared as text because a gap is a NaN, which is unequal even to itself.
    auto values = [&] {
        QStringList out;
        for (const Point& p : points) {
            out << (std::isnan(p.value) ? QStringLiteral("gap") : numberText(p.value));
        }
        return out.join(u' ');
    };
    std::vector<double> hidden;
    const RowMask first { 1, 0, 1, 0 };
    const RowMask second { 0, 1, 1, 1 };
    // The arguments are the mask in force and the one to apply, where an empty mask means no
    // filter. A 0 turns the value into a gap and moves it to hidden, in row order.
    remaskValues(points.begin(), points.end(), RowMask {}, first, hidden);
    QCOMPARE(values(), QStringLiteral("5 gap 7 gap"));
    QCOMPARE(hidden, (std::vector<double> { 6, 8 }));
    // A new filter starts from the series' own values, not from the last filter's.
    remaskValues(points.begin(), points.end(), first, second, hidden);
    QCOMPARE(values(), QStringLiteral("gap 6 7 8"));
    // hidden holds values without their rows, so the old mask has to be the one applied last: it
    // tells where they belong.
    remaskValues(points.begin(), points.end(), second, RowMask {}, hidden);
    QCOMPARE(values(), QStringLiteral("5 6 7 8"));
    QVERIFY(hidden.empty());

    ValueSpan a;
    a.add(2);
    a.add(5);
    ValueSpan b;
    b.add(-1);
    const ValueSpan none;
    // The span without values must not pull the result towards limits of its own; 2 to 5 and -1
    // alone give -1 to 5.
    const ValueSpan all = commonSpan({ a, none, b });
    QCOMPARE(all.lo, -1.0);
    QCOMPARE(all.hi, 5.0);
}

QTEST_GUILESS_MAIN(TestChartData)
#include "tst_chartdata.moc"

void TestChartData::zoomLimits_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("anchor");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("wantFirst");
    // points is the distance from the first row to the last, so 99 means 100 rows. Here 99 * 0.5
    // rounds to 50, and the first row is 1025 - 25 / 99 * 50 = 1012.4, rounded to 1012.
    QTest::addColumn<int>("wantPoints");
    // The anchor keeps its share of the plot: 100 at a quarter of 1000..1099 stays there.
    QTest::newRow("closer about the mouse") << 1000 << 99 << 1025.0 << 0.5 << 5000 << 1012 << 50;
    QTest::newRow("never under 20 rows") << 1000 << 25 << 1010.0 << 0.1 << 5000 << 1002 << 19;
    QTest::newRow("out to the whole log") << 1000 << 99 << 1050.0 << 1e9 << 5000 << 0 << 4999;
    // The anchor alone would put the first row at 4990 - 180 = 4810, but 198 further on must not
    // pass row 4999.
    QTest::newRow("held at the log's end") << 4900 << 99 << 4990.0 << 2.0 << 5000 << 4801 << 198;
    QTest::newRow("held at its start") << 0 << 99 << 10.0 << 3.0 << 5000 << 0 << 297;
    // A step that rounds to nothing still moves by a row.
    QTest::newRow("one row at least") << 0 << 19 << 5.0 << 1.02 << 5000 << 0 << 20;
    // The minimum of 19 wins over the log's own 7, so the window reaches past the last row.
    QTest::newRow("a log shorter than 20 rows") << 0 << 99 << 3.0 << 0.5 << 8 << 0 << 19;
    QTest::newRow("short log, out") << 0 << 19 << 3.0 << 4.0 << 8 << 0 << 19;
}

void TestChartData::zoomLimits()
{
    QFETCH(int, first);
    QFETCH(int, points);
    QFETCH(double, anchor);
    QFETCH(double, factor);
    QFETCH(int, count);
    QFETCH(int, wantFirst);
    QFETCH(int, wantPoints);
    const RowWindow got = zoomedWindow({ first, points }, anchor, factor, count);
    QCOMPARE(got.points, wantPoints);
    QCOMPARE(got.first, wantFirst);
    QCOMPARE(scrolledWindow(got, -1000000, count).first, 0);
    // A short log makes count - 1 - points negative, 8 - 1 - 19 = -12, and the window then stays
    // at 0.
    QCOMPARE(scrolledWindow(got, 1000000, count).first, std::max(0, count - 1 - got.points));
}

// The x of a time column, between and beyond its rows; a column that falls, or holds a text or
// an empty cell, is no x axis.
void TestChartData::rowScaleOfAColumn()
{
    // Column 1 holds the value 2 twice: a standstill is allowed in an x column, a fall is not.
    const Worksheet sheet = grid({ "0,5,1", "0.5,4,2", "2,3,", "2,2,x", "3,1,5" });
    const std::optional<RowScale> time = RowScale::ofColumn(sheet, 1);
    QVERIFY(time);
    QCOMPARE(time->keyOf(1), 0.5);
    // Halfway between the second row at 0.5 and the third at 2.
    QCOMPARE(time->keyOf(1.5), 1.25);
    QCOMPARE(time->keyOf(6), 3.0 + 2 * 0.75); // on at the mean step
    QCOMPARE(time->keyOf(-2), -1.5);
    QCOMPARE(time->indexOf(1.25), 1.5);
    // Between the later of the two equal rows, index 3, and the last row, index 4.
    QCOMPARE(time->indexOf(2.5), 3.5);
    QCOMPARE(time->indexOf(4.5), 6.0);
    QCOMPARE(time->indexOf(0.0), 0.0);
    QVERIFY(!RowScale::ofColumn(sheet, 2)); // falls
    QVERIFY(!RowScale::ofColumn(sheet, 3)); // empty and text cells
    QVERIFY(!RowScale::ofColumn(sheet, 4)); // no cells at all
    // A scale made from no column is the plain row index, both ways.
    const RowScale rows;
    QCOMPARE(rows.keyOf(7.5), 7.5);
    QCOMPARE(rows.indexOf(7.5), 7.5);
}
