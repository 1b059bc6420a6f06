// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/decimation.h"

#include <QRandomGenerator>
#include <QTest>
#include <map>

using namespace pelorix;

namespace {

// Checks the chart decimation and its min/max index against slow, direct walks over the same
// random data, which is seeded so that every run sees the same points. One test feeds interleaved
// keys and values to decimate() through a MinMaxIndex and compares the resulting columns with
// those of plainColumns(). The other asks the index alone for the span of half-open runs. Both
// treat NaN as a gap that takes no part in a minimum or maximum, and read lo > hi as "no value
// here".
struct Point {
    double key;
    double value;
};

// The plain reading: every point put in its column, one after the other.
std::map<long long, PixelColumn> plainColumns(
    const std::vector<Point>& points, double key0, double perColumn, int columns)
{
    std::map<long long, PixelColumn> out;
    for (const Point& p : points) {
        const long long c = columnOf(p.key, key0, perColumn);
        // Tested while still a long long, so the cast to int below cannot overflow for a point far
        // outside the view.
        if (c < 0 || c >= columns) {
            continue;
        }
        auto [it, fresh] = out.try_emplace(c);
        PixelColumn& column = it->second;
        if (fresh) {
            column.column = int(c);
            column.first = p.value;
            // Inverted infinities let the first number replace both bounds; a column of gaps alone
            // keeps lo > hi.
            column.lo = std::numeric_limits<double>::infinity();
            column.hi = -std::numeric_limits<double>::infinity();
        }
        // Taken before the NaN test: a gap can be a column's first or last value, though not its
        // lowest or highest.
        column.last = p.value;
        if (!std::isnan(p.value)) {
            column.lo = std::min(column.lo, p.value);
            column.hi = std::max(column.hi, p.value);
        }
    }
    return out;
}

// NaN is unequal even to itself, so a plain == would reject two matching gaps.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

} // namespace

class TestDecimation : public QObject {
    Q_OBJECT
private slots:
    void sameAsThePlainReading_data()
    {
        // Names and types here must match the QFETCH lines of the test, and each row streams its
        // values in this order.
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("evenRows"); // keys 0, 1, 2 ... or a logger's uneven clock
        QTest::addColumn<double>("gaps"); // the share of points that are NaN
        QTest::addColumn<double>("key0");
        QTest::addColumn<double>("perColumn");
        QTest::addColumn<int>("columns");
        QTest::newRow("a million rows on 657 columns")
            << 1000000 << true << 0.0 << 0.0 << 999999.0 / 657 << 657;
        // The view spans 640 x 211.7 = 135488 keys from -5000.3: about 23 columns on the left stay
        // empty, and keys past about 130488 fall outside.
        QTest::newRow("moved run, part in view")
            << 200000 << true << 0.0 << -5000.3 << 211.7 << 640;
        QTest::newRow("uneven clock with gaps") << 300000 << false << 0.2 << 100.0 << 37.5 << 500;
        // With 80 points a column, about 0.97^80 = 9% of the columns hold nothing but gaps.
        QTest::newRow("mostly gaps") << 50000 << true << 0.97 << 0.0 << 80.0 << 600;
        // Points stand 2.5 columns apart, so many columns get no point and must be missing from
        // the result.
        QTest::newRow("fewer points than columns") << 300 << true << 0.1 << 0.0 << 0.4 << 700;
        QTest::newRow("one block") << 12 << false << 0.0 << 0.0 << 0.01 << 50;
    }

    // Every column with a point in it, its first, lowest, highest and last value, as a plain
    // walk over the points finds them.
    void sameAsThePlainReading()
    {
        QFETCH(int, count);
        QFETCH(bool, evenRows);
        QFETCH(double, gaps);
        QFETCH(double, key0);
        QFETCH(double, perColumn);
        QFETCH(int, columns);
        QRandomGenerator random { quint32(count) };
        std::vector<Point> points { std::size_t(count), Point {} };
        double key = 0;
        double value = 50;
        for (Point& p : points) {
            // Uneven steps lie in [0, 3), so keys never fall.
            key += evenRows ? 1.0 : random.bounded(3.0);
            value += random.bounded(2.0) - 1.0;
            p.key = evenRows ? key - 1 : key;
            p.value = random.generateDouble() < gaps ? std::nan("") : value;
        }
        MinMaxIndex index;
        // Key and value alternate in memory, so a step of 2 doubles leads from one value to the
        // next.
        index.build(&points.front().value, points.size(), 2);
        const std::vector<PixelColumn> got
            = decimate(&points.front().key, 2, index, key0, perColumn, columns);
        const std::map<long long, PixelColumn> plain
            = plainColumns(points, key0, perColumn, columns);
        QCOMPARE(got.size(), plain.size());
        for (const PixelColumn& c : got) {
            // at() throws for a column the plain walk did not find.
            const PixelColumn& p = plain.at(c.column);
            const bool gapOnly = p.lo > p.hi;
            QVERIFY2(same(c.first, p.first) && same(c.last, p.last),
                qPrintable(QString::number(c.column)));
            QCOMPARE(c.lo > c.hi, gapOnly);
            // The bounds of a column of gaps carry no meaning beyond their order, so they are not
            // compared.
            if (!gapOnly) {
                QCOMPARE(c.lo, p.lo);
                QCOMPARE(c.hi, p.hi);
            }
        }
    }

    // Any run of points, against the plain minimum and maximum.
    void spansOfAnyRun()
    {
        QRandomGenerator random(7);
        std::vector<double> values(100003);
        for (double& v : values) {
            v = random.generateDouble() < 0.05 ? std::nan("") : random.bounded(1000.0) - 500;
        }
        MinMaxIndex index;
        index.build(values.data(), values.size(), 1);
        for (int i = 0; i < 500; ++i) {
            std::size_t begin = random.bounded(quint32(values.size()));
            // One more than the last index is possible, as end is exclusive.
            std::size_t end = random.bounded(quint32(values.size() + 1));
            // Ten of the 500 runs cover the whole array.
            if (i % 50 == 0) {
                begin = 0;
                end = values.size();
            }
            if (begin > end) {
                std::swap(begin, end);
            }
            // Must start with lo > hi, which stands for an empty run or one of NaN alone.
            ValueSpan plain;
            for (std::size_t k = begin; k < end; ++k) {
                if (!std::isnan(values[k]) && (plain.lo > plain.hi || values[k] < plain.lo)) {
                    plain.lo = values[k];
                }
                if (!std::isnan(values[k]) && (plain.lo > plain.hi || values[k] > plain.hi)) {
                    plain.hi = values[k];
                }
                if (!std::isnan(values[k]) && plain.lo > plain.hi) {
                    plain.lo = plain.hi = values[k];
                }
            }
            const ValueSpan got = index.span(begin, end);
            QCOMPARE(got.lo > got.hi, plain.lo > plain.hi);
            if (plain.lo <= plain.hi) {
                QCOMPARE(got.lo, plain.lo);
                QCOMPARE(got.hi, plain.hi);
            }
        }
    }
};

QTEST_MAIN(TestDecimation)
#include "tst_decimation.moc"
