// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/numbers.h"
#include "core/rowexpression.h"
#include "core/workbook.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace pelorix {

/// The most series one chart of the multi-chart view draws.
inline constexpr int seriesPerChart = 4;

/// The chart value of a cell: a number cell's number, a text cell's leading number, 0 when
/// empty. The same as ValueOfText of its text, without making the text.
inline double chartValue(const Cell& cell, const Worksheet& sheet, int row, int col)
{
    if (cell.isNumber()) {
        return cell.number();
    }
    if (cell.isText()) {
        return ValueOfText(sheet.textView(row, col));
    }
    return 0.0;
}

/// The lowest and highest finite value of a series; lo > hi while none was seen.
struct ValueSpan {
    double lo = 1.0;
    double hi = -1.0;
    void add(double v)
    {
        if (!std::isfinite(v)) {
            return;
        }
        if (lo > hi) {
            lo = hi = v;
        } else if (v < lo) {
            lo = v;
        } else if (v > hi) {
            hi = v;
        }
    }
};

/// The texts of a series' text cells by point index, in ascending index order. Number cells
/// keep no label: their label is numberText of their value.
using TextMarks = std::vector<std::pair<int, QString>>;

/// The text kept for point index, or nullptr when marks keep none for it.
const QString* markAt(const TextMarks& marks, int index);

/// Calls point(index, value) for rows 1..LastRow of column col (index = row - 1), collects the
/// texts of text cells when marks is given and answers the span of the values.
template <class PointSink>
ValueSpan readSeries(const Worksheet& sheet, int col, PointSink&& point, TextMarks* marks)
{
    ValueSpan span;
    const int rows = sheet.LastRow();
    ColumnReader cells(sheet, col);
    for (int row = 1; row <= rows; ++row) {
        const Cell cell = cells.at(row);
        const double y = chartValue(cell, sheet, row, col);
        if (marks && cell.isText()) {
            marks->emplace_back(row - 1, sheet.textView(row, col).toString());
        }
        span.add(y);
        point(row - 1, y);
    }
    return span;
}

/// The columns a chart draws for the names of its box: for each name in box order, every
/// column whose heading equals it exactly, in column order; at most seriesPerChart columns.
std::vector<int> chartColumns(const Worksheet& sheet, const QStringList& names);

/// The value-axis range that puts data lo..hi between the fractions top and bottom of the
/// plot's height, counted from the top (0.01 and 0.25 for the first quarter). Flat or missing
/// data gets a range of one either side of its value.
std::pair<double, double> bandRange(ValueSpan span, double top, double bottom);

/// The band of series j (0..3): stacked quarters 1-25, 26-50, 51-75 and 76-99 percent from the
/// top, or the whole height when overlaid.
std::pair<double, double> bandOf(int series, bool overlaid);

/// Where the rows stand along the multi-chart view's x axis: at their point index (the rows),
/// or at the values of a column that never falls, such as a time or distance column.
class RowScale {
public:
    /// The rows themselves.
    RowScale() = default;
    /// Rows 1..LastRow of column col as the x of their points, its numbers or the seconds of its
    /// clock texts; none when a cell there is neither or a value lies below the one before it.
    static std::optional<RowScale> ofColumn(const Worksheet& sheet, int col);

    bool byRows() const { return m_xs.empty(); }
    /// Whether the x are the seconds of clock texts.
    bool byClock() const { return m_clock; }
    /// The x of point index i (a fraction lies between two rows); before the first row and
    /// after the last along the line through the two ends.
    double keyOf(double index) const;
    /// The point index at x, a fraction between two rows: what keyOf gives back.
    double indexOf(double key) const;

private:
    double step() const;
    std::vector<double> m_xs;
    bool m_clock = false;
};

/// The fewest rows a zoom leaves in view: 20 (the points after the first row).
inline constexpr int fewestPoints = 19;

/// The rows the multi-chart view shows: the first point index and the points after it.
struct RowWindow {
    int first = 0;
    int points = 99;
    bool operator==(const RowWindow&) const = default;
};

/// The window after a zoom by factor (below 1: closer) about the point index anchor, which
/// keeps its place on the plot: from 20 rows to all of count, held within the rows.
RowWindow zoomedWindow(RowWindow now, double anchor, double factor, int count);

/// The window moved by rows (back when negative), held within the count rows.
RowWindow scrolledWindow(RowWindow now, int rows, int count);

/// The point index (sheet row - 1) nearest to the bottom-axis coordinate x; -1 when it lies
/// outside 0..count-1.
int pointIndexAt(double x, int count);

/// The title of a chart's one axis under "Same scale": the unit its columns share, else their
/// names (with units) one after the other.
QString sameScaleTitle(const Worksheet& sheet, const std::vector<int>& cols);

/// Puts a new filter's mask over the points of a series (point i stands for row i + 1): the
/// values the old mask hid come back, then each point whose row mask leaves out becomes NaN, a
/// gap in the line. hidden holds the values the mask in force hides, in row order; one mask
/// serves every series, so a series keeps only those. Points are objects with .value; an
/// empty mask hides nothing.
template <class It>
void remaskValues(
    It begin, It end, const RowMask& old, const RowMask& mask, std::vector<double>& hidden)
{
    const auto count = std::size_t(end - begin);
    const std::size_t oldRows = std::min(count, old.size());
    const std::size_t newRows = std::min(count, mask.size());
    std::vector<double> next;
    next.reserve(newRows - std::size_t(std::count(mask.begin(), mask.begin() + newRows, 1)));
    std::size_t k = 0;
    const double gap = std::nan("");
    for (std::size_t i = 0; i < count; ++i) {
        auto& point = begin[i];
        if (i < oldRows && !old[i] && k < hidden.size()) {
            point.value = hidden[k++];
        }
        if (i < newRows && !mask[i]) {
            next.push_back(point.value);
            point.value = gap;
        }
    }
    hidden.swap(next);
}

/// The range that puts the values of all spans on one axis over the whole height, as "Same
/// scale" shows a chart's series.
ValueSpan commonSpan(const std::vector<ValueSpan>& spans);

/// What the read-out shows for point index of a series: the text of a text cell, else the
/// value as the grid writes it, or in "#,##0.###" when the series carries no labels.
QString markText(const TextMarks& marks, int index, double value, bool labelled);

} // namespace pelorix
