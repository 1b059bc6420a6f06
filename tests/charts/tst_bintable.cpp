// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/bintable.h"
#include "core/numbers.h"
#include "samplelog.h"
#include "sheetfixtures.h"
#include "testfiles.h"
#include "workbook/logimport.h"

#include <QTest>
#include <cmath>
#include <functional>

using namespace pelorix;

namespace {

// Checks the bin table calculation and its text forms without a window. The main test bins a
// sample log twice, once through buildBinTable and once with a slow, plain calculation written
// here, and compares edges, counts, means and extremes cell by cell. The other tests use small
// grids whose results can be worked out by hand, for values on edges, a range of one value, a
// table with nothing counted, the CSV and clipboard layouts and the error messages. Requests name
// their columns by number, counted from 1.
int columnOf(const Worksheet& sheet, const QString& heading)
{
    for (int c = 1; c <= sheet.LastCol(); ++c) {
        if (sheet.ColumnHeading(c) == heading) {
            return c;
        }
    }
    // Columns count from 1, so 0 is free to mean that no heading matched.
    return 0;
}

// Leaves the mask and the typed edges as the request has them by default, which counts every row
// with three numbers and takes the range from the data. Tests that need more set those fields
// afterwards.
BinTableRequest ask(int x, int y, int z, int xBins = 16, int yBins = 16)
{
    BinTableRequest request;
    request.xCol = x;
    request.yCol = y;
    request.zCol = z;
    request.xBins = xBins;
    request.yBins = yBins;
    return request;
}

// The table worked out the plain way: every row read on its own, the bin found by walking the
// edges.
struct PlainCell {
    int count = 0;
    double sum = 0;
    // Infinities the wrong way round let the first value replace both. They remain in a cell
    // without rows, so such a cell has no extremes to compare.
    double minimum = INFINITY;
    double maximum = -INFINITY;
};

} // namespace

class TestBinTable : public QObject {
    Q_OBJECT
private slots:
    void againstAPlainComputation_data();
    void againstAPlainComputation();
    void typedEdgesAndEdgeValues();
    void oneValueAndNothingCounted();
    void csvAndClipboardText();
    void refusals();
};

// The filter text also selects the handwritten condition in the test below, so a row with a new
// filter needs a branch there too.
void TestBinTable::againstAPlainComputation_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<int>("xBins");
    QTest::addColumn<int>("yBins");
    QTest::addColumn<QString>("filter");
    QTest::newRow("fuel by rpm and load, every row")
        << QStringList { "RPM", "MAP", "AFR" } << 32 << 32 << QString();
    QTest::newRow("knock over the pulls")
        << QStringList { "RPM", "Boost", "Knock" } << 12 << 5 << "[TPS] > 90 and [RPM] > 2000";
    QTest::newRow("trims by speed and gear")
        << QStringList { "Speed", "Gear", "STFT" } << 7 << 3 << "[ECT] >= 80";
}

void TestBinTable::againstAPlainComputation()
{
    QFETCH(QStringList, columns);
    QFETCH(int, xBins);
    QFETCH(int, yBins);
    QFETCH(QString, filter);
    Worksheet sheet;
    readLog(sheet, sampleLogPath(), ImportOptions {});
    BinTableRequest request;
    request.xCol = columnOf(sheet, columns[0]);
    request.yCol = columnOf(sheet, columns[1]);
    request.zCol = columnOf(sheet, columns[2]);
    request.xBins = xBins;
    request.yBins = yBins;
    request.mask = RowFilter(filter, sheet).passes(sheet, sheet.LastRow());
    const BinTable table = buildBinTable(sheet, request);

    // The same filters, written out.
    const int tps = columnOf(sheet, "TPS");
    const int rpm = columnOf(sheet, "RPM");
    const int ect = columnOf(sheet, "ECT");
    std::function<bool(int)> passes = [](int) { return true; };
    // Only the start of the text is looked at: [TPS] means the pulls, any other filter that is not
    // empty means the ECT condition, and an empty one keeps every row.
    if (filter.startsWith("[TPS]")) {
        passes = [&](int r) {
            return sheet.CellNumber(r, tps) > 90 && sheet.CellNumber(r, rpm) > 2000;
        };
    } else if (!filter.isEmpty()) {
        passes = [&](int r) { return sheet.CellNumber(r, ect) >= 80; };
    }
    std::vector<int> rows;
    // The range is taken only from rows that will be counted. A high X in a row that fails the
    // filter or lacks a number must not stretch the edges.
    double xLo = INFINITY, xHi = -INFINITY, yLo = INFINITY, yHi = -INFINITY;
    for (int r = 1; r <= sheet.LastRow(); ++r) {
        if (sheet.isNumber(r, request.xCol) && sheet.isNumber(r, request.yCol)
            && sheet.isNumber(r, request.zCol) && passes(r)) {
            rows.push_back(r);
            xLo = std::min(xLo, sheet.CellNumber(r, request.xCol));
            xHi = std::max(xHi, sheet.CellNumber(r, request.xCol));
            yLo = std::min(yLo, sheet.CellNumber(r, request.yCol));
            yHi = std::max(yHi, sheet.CellNumber(r, request.yCol));
        }
    }
    // Guards against agreement over almost nothing, such as a filter that lets hardly any row
    // through.
    QVERIFY(rows.size() > 100);
    // The last edge is hi itself, because lo plus n rounded steps can land slightly beside it.
    auto edge
        = [](double lo, double hi, int n, int i) { return i == n ? hi : lo + i * ((hi - lo) / n); };
    // Compares with upper edges only and leaves the rest to the last bin. With 0 to 10 in two
    // bins, 4 goes to bin 0, 5 is not below 5 and goes to bin 1, and 10 ends there as well.
    auto bin = [&](double v, double lo, double hi, int n) {
        for (int i = 0; i < n - 1; ++i) {
            if (v < edge(lo, hi, n, i + 1)) {
                return i;
            }
        }
        return n - 1;
    };
    // One flat list with Y running fastest: with 5 Y bins, cell 2,3 is at 2 * 5 + 3 = 13. The
    // comparison below must use the same order.
    std::vector<PlainCell> plain(std::size_t(xBins * yBins));
    for (int r : rows) {
        const double z = sheet.CellNumber(r, request.zCol);
        PlainCell& c
            = plain[std::size_t(bin(sheet.CellNumber(r, request.xCol), xLo, xHi, xBins) * yBins
                + bin(sheet.CellNumber(r, request.yCol), yLo, yHi, yBins))];
        ++c.count;
        c.sum += z;
        c.minimum = std::min(c.minimum, z);
        c.maximum = std::max(c.maximum, z);
    }

    QCOMPARE(table.x.count(), xBins);
    QCOMPARE(table.y.count(), yBins);
    QCOMPARE(table.counted(), int(rows.size()));
    // There is one more edge than there are bins, hence the <=.
    for (int i = 0; i <= xBins; ++i) {
        QCOMPARE(table.x.edges[std::size_t(i)], edge(xLo, xHi, xBins, i));
    }
    for (int xi = 0; xi < xBins; ++xi) {
        for (int yi = 0; yi < yBins; ++yi) {
            const PlainCell& p = plain[std::size_t(xi * yBins + yi)];
            const BinCell& c = table.at(xi, yi);
            QCOMPARE(c.count, p.count);
            if (p.count > 0) {
                const double mean = p.sum / p.count;
                // The tolerance is relative to the mean, so that a different order of adding up
                // may differ in the last digits whatever the size of the values.
                QVERIFY2(std::abs(c.mean() - mean) <= 1e-12 * std::abs(mean),
                    qPrintable(QStringLiteral("cell %1,%2").arg(xi).arg(yi)));
                QCOMPARE(c.minimum, p.minimum);
                QCOMPARE(c.maximum, p.maximum);
            }
        }
    }
}

void TestBinTable::typedEdgesAndEdgeValues()
{
    // X on the edges 1000 and 2000 falls into the bin above them, the last edge into the last
    // bin; X outside the edges and rows without a number in X, Y or Z are not counted.
    const Worksheet sheet = grid({ "1000,1,10", "1999.9,1,20", "2000,1,30", "3000,1,40", "999,1,50",
                                     "3001,1,60", "2500,,70", "2500,1,x" },
        { "RPM", "Gear", "EGT" });
    BinTableRequest request = ask(1, 2, 3);
    // Three edges make two bins and override the 16 that ask() put in the request.
    request.xEdges = { 1000, 2000, 3000 };
    request.yBins = 1;
    const BinTable table = buildBinTable(sheet, request);
    QCOMPARE(table.x.count(), 2);
    // 1000 and 1999.9 land here, (10 + 20) / 2 = 15. The bin above gets 2000 and 3000, hence its
    // extremes 30 and 40.
    QCOMPARE(table.at(0, 0).count, 2);
    QCOMPARE(table.at(0, 0).mean(), 15.0);
    QCOMPARE(table.at(1, 0).count, 2);
    QCOMPARE(table.at(1, 0).minimum, 30.0);
    QCOMPARE(table.at(1, 0).maximum, 40.0);
}

void TestBinTable::oneValueAndNothingCounted()
{
    const Worksheet sheet = grid({ "5,1,10", "5,2,20", "5,3,30" }, { "A", "B", "C" });
    BinTableRequest request = ask(1, 2, 3, 4, 2);
    BinTable table = buildBinTable(sheet, request);
    // One value of A: one bin for it, whatever was asked.
    QCOMPARE(table.x.edges, (std::vector<double> { 5, 5 }));
    // B runs from 1 to 3 in two bins of width 1. The 2 on the inner edge goes up and joins the 3,
    // which gives counts of 1 and 2.
    QCOMPARE(table.y.edges, (std::vector<double> { 1, 2, 3 }));
    QCOMPARE(table.at(0, 0).count, 1);
    QCOMPARE(table.at(0, 1).count, 2);
    // The largest C is 30, so the mask turns every row away. That gives an empty table and not an
    // error, and its CSV is the heading line alone.
    request.mask = RowFilter("[C] > 100", sheet).passes(sheet, 3);
    table = buildBinTable(sheet, request);
    QCOMPARE(table.counted(), 0);
    QCOMPARE(binTableCsv(table), QByteArray("A_low,A_high,B_low,B_high,count,mean,min,max\r\n"));
}

void TestBinTable::csvAndClipboardText()
{
    const Worksheet sheet
        = grid({ "0,0,1", "10,0,2", "10,5,4", "2,5,8" }, { "RPM, raw", "MAP", "AFR" });
    const BinTable table = buildBinTable(sheet, ask(1, 2, 3, 2, 2));
    // Lines go through X first and Y within it, both rising. The comma in the heading forces
    // quotes around the whole name, suffix included.
    QCOMPARE(binTableCsv(table),
        QByteArray("\"RPM, raw_low\",\"RPM, raw_high\",MAP_low,MAP_high,count,mean,min,max\r\n"
                   "0,5,0,2.5,1,1,1,1\r\n"
                   "0,5,2.5,5,1,8,8,8\r\n"
                   "5,10,0,2.5,1,2,2,2\r\n"
                   "5,10,2.5,5,1,4,4,4\r\n"));
    // Here the highest Y bin comes first, as on the grid. Tabs separate the fields, so the comma
    // in the heading needs no quotes.
    QCOMPARE(binTableText(table, BinStatistic::Mean),
        QStringLiteral("MAP \\ RPM, raw\t0 - 5\t5 - 10\r\n"
                       "2.5 - 5\t8\t4\r\n"
                       "0 - 2.5\t1\t2\r\n"));
}

void TestBinTable::refusals()
{
    QCOMPARE(errorOf([] {
        BinAxis::typed({ 1, 3, 2 });
    }),
        QStringLiteral("Bin edges must rise: 2 follows 3."));
    QCOMPARE(
        errorOf([] { BinAxis::typed({ 1 }); }), QStringLiteral("Type at least two bin edges."));
    // Commas, semicolons and spaces all separate, also when mixed or at the ends, and 2e3 is read
    // as 2000.
    QCOMPARE(parseEdges(" 500, 1000;1500 2e3 "), (std::vector<double> { 500, 1000, 1500, 2000 }));
    QCOMPARE(errorOf([] { parseEdges("500, 1k"); }), QStringLiteral("\"1k\" is not a number."));
}

// No widget is used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestBinTable)
#include "tst_bintable.moc"
