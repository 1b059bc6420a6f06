// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/rangestats.h"
#include "core/numbers.h"
#include "sheetfixtures.h"

#include <QRandomGenerator>
#include <QTest>

using namespace pelorix;

namespace {

// The plain computation: each row's cell text read as the grid shows it, numbers only.
RangeStats plainStats(const Worksheet& sheet, int col, int first, int last, const RowMask& mask)
{
    RangeStats stats;
    // The range is clamped before any cell is read, since rows count from 1. Thus -20..3 becomes
    // 1..3 and 4990..6000 stops at row 5000, while 6000..7000 turns into 6000..5000 and returns
    // the default stats.
    first = std::max(1, first);
    last = std::min(last, sheet.LastRow());
    if (last < first) {
        return stats;
    }
    // The two end texts come from the clamped end rows before the mask is looked at, so a filtered
    // row or a text cell still supplies them.
    stats.first = sheet.CellText(first, col);
    stats.last = sheet.CellText(last, col);
    double sum = 0;
    for (int row = first; row <= last; ++row) {
        // The mask counts from 0 and the sheet from 1, so row 1 looks at mask[0]. An empty mask
        // leaves no row out.
        if (!sheet.isNumber(row, col) || (!mask.empty() && !mask[std::size_t(row - 1)])) {
            continue;
        }
        const double v = ValueOfText(sheet.CellText(row, col));
        // The first accepted value seeds both extremes, so a column of negative values is not held
        // at a starting value. This relies on numbers being raised only after both lines.
        stats.minimum = stats.numbers == 0 ? v : std::min(stats.minimum, v);
        stats.maximum = stats.numbers == 0 ? v : std::max(stats.maximum, v);
        sum += v;
        ++stats.numbers;
    }
    stats.mean = stats.numbers > 0 ? sum / stats.numbers : 0;
    return stats;
}

} // namespace

// Holds rangeStats against a slow row-by-row computation on mixed data, then its batch form
// against its single form on a large sheet, and finally checks the text made for the statistics
// table.
class TestRangeStats : public QObject {
    Q_OBJECT
private slots:
    void againstThePlainComputation_data()
    {
        // Names and types here must match the QFETCH lines of the test function, which look the
        // values up by them.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("masked");
        QTest::newRow("the whole sheet") << 1 << 5000 << false;
        QTest::newRow("a range within") << 1200 << 3400 << false;
        QTest::newRow("filtered rows left out") << 1 << 5000 << true;
        QTest::newRow("past the end") << 4990 << 6000 << false;
        QTest::newRow("before the start") << -20 << 3 << false;
        QTest::newRow("beyond the rows") << 6000 << 7000 << false;
    }

    // Numbers, texts ("LIMIT", "12.5 V"), empty cells and negative values mixed; every series
    // through the parallel path and alone.
    void againstThePlainComputation()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(bool, masked);
        // The fixed seed repeats the same cells on every run, so a failing row can be reproduced.
        QRandomGenerator random(11);
        QStringList rows;
        RowMask mask;
        for (int r = 0; r < 5000; ++r) {
            // Kinds 0, 1 and 2 each take about a tenth of the rows; the other seven give numbers
            // from -1000 to 1000 with three decimals.
            const int kind = int(random.bounded(10));
            const QString b = kind == 0 ? QStringLiteral("LIMIT")
                : kind == 1             ? QString()
                : kind == 2             ? QStringLiteral("12.5 V")
                                        : QString::number(random.bounded(2000.0) - 1000, 'f', 3);
            rows << QStringLiteral("%1,%2,OPEN").arg(r).arg(b);
            // When masked, r = 0, 3, 6 and so on get 0, which leaves out sheet rows 1, 4, 7.
            // Otherwise the mask is full of ones rather than empty.
            mask.push_back(masked && r % 3 == 0 ? 0 : 1);
        }
        const Worksheet sheet = grid(rows, { "Time", "Value", "Valve" });
        std::vector<StatsRequest> requests;
        for (int col = 1; col <= 3; ++col) {
            // A request holds the addresses of the sheet and the mask, so both have to outlive the
            // rangeStats call.
            requests.push_back({ &sheet, col, first, last, &mask });
        }
        const std::vector<RangeStats> got = rangeStats(requests);
        for (int col = 1; col <= 3; ++col) {
            const RangeStats plain = plainStats(sheet, col, first, last, mask);
            // Results are expected in the order of the requests, which puts column 1 at index 0.
            const RangeStats& s = got[std::size_t(col - 1)];
            QCOMPARE(s.numbers, plain.numbers);
            QCOMPARE(s.minimum, plain.minimum);
            QCOMPARE(s.maximum, plain.maximum);
            QCOMPARE(s.mean, plain.mean);
            QCOMPARE(s.first, plain.first);
            QCOMPARE(s.last, plain.last);
        }
        QCOMPARE(got[2].numbers, 0); // texts only
    }

    // Enough rows to be worked on several processors: the same as one by one.
    void manyRowsInParallel()
    {
        Worksheet sheet;
        for (int r = 1; r <= 120000; ++r) {
            // The values run from -400.5, at each multiple of 977, up to 575.5, so the minimum
            // recurs throughout the range.
            sheet.setCellNumber(r, 1, r % 977 - 400.5);
            if (r % 5 == 0) {
                sheet.setCellText(r, 2, u"n/a");
            } else {
                sheet.setCellNumber(r, 2, r * 0.25);
            }
        }
        // The null mask stands for no filter: the count expected at the end has every number of
        // the range in it. The second range starts and stops inside the sheet.
        const std::vector<StatsRequest> requests { { &sheet, 1, 1, 120000, nullptr },
            { &sheet, 2, 10, 119000, nullptr } };
        const std::vector<RangeStats> got = rangeStats(requests);
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const RangeStats alone = rangeStats(requests[i]);
            QCOMPARE(got[i].numbers, alone.numbers);
            QCOMPARE(got[i].mean, alone.mean);
            QCOMPARE(got[i].maximum, alone.maximum);
        }
        QCOMPARE(got[0].minimum, -400.5);
        // Rows 10 to 119000 are 118991. Of the 23800 multiples of 5 up to 119000 only row 5 lies
        // before the range, so 23799 texts drop out and 95192 numbers remain.
        QCOMPARE(got[1].numbers, 119000 - 10 + 1 - (119000 / 5 - 1));
    }

    void tableText()
    {
        // A tab or line break inside a field has to become a space, or it would split the cell
        // when the table is pasted.
        QCOMPARE(tabSeparated({ "Series", "Mean" }, { { "RPM", "1500.25" }, { "A\tB", "x\ny" } }),
            QStringLiteral("Series\tMean\r\nRPM\t1500.25\r\nA B\tx y\r\n"));
        QCOMPARE(statsNumber(2.0 / 3.0, true), QStringLiteral("0.6667"));
        QCOMPARE(statsNumber(2.0 / 3.0, false), QStringLiteral("0.666666666666667"));
        QCOMPARE(statsNumber(-1500, true), QStringLiteral("-1500"));
    }
};

QTEST_GUILESS_MAIN(TestRangeStats)
#include "tst_rangestats.moc"
