// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/chartdata.h"

#include "core/logtime.h"

#include <algorithm>

namespace pelorix {

// Works out which columns a chart draws, where each series lies on the plot and which rows are in
// view. The functions keep no state; RowScale alone carries data, the x values that ofColumn has
// checked and that keyOf and indexOf interpolate between in opposite directions. Rows are counted
// as point indexes from 0, one below the sheet row. bandRange accepts the empty span, lo above hi,
// that commonSpan returns when there is no data.
std::vector<int> chartColumns(const Worksheet& sheet, const QStringList& names)
{
    std::vector<int> cols;
    const int last = sheet.LastCol();
    for (const QString& name : names) {
        for (int c = 1; c <= last; ++c) {
            if (int(cols.size()) == seriesPerChart) {
                return cols;
            }
            if (sheet.ColumnHeading(c) == name) {
                cols.push_back(c);
            }
        }
    }
    return cols;
}

// Scales the data's extent up to the whole axis, then places the top: data 0 to 24 in the band
// 0.26 to 0.50 gives a size of 100 and a range of -50 to 50. bottom must exceed top.
std::pair<double, double> bandRange(ValueSpan span, double top, double bottom)
{
    if (span.lo > span.hi) {
        span.lo = span.hi = 0.0;
    }
    if (span.lo == span.hi) {
        span.lo -= 1.0;
        span.hi += 1.0;
    }
    const double size = (span.hi - span.lo) / (bottom - top);
    const double upper = span.hi + top * size;
    return { upper - size, upper };
}

std::pair<double, double> bandOf(int series, bool overlaid)
{
    if (overlaid) {
        return { 0.0, 1.0 };
    }
    static constexpr double bands[seriesPerChart][2]
        = { { 0.01, 0.25 }, { 0.26, 0.50 }, { 0.51, 0.75 }, { 0.76, 0.99 } };
    return { bands[series][0], bands[series][1] };
}

std::optional<RowScale> RowScale::ofColumn(const Worksheet& sheet, int col)
{
    RowScale scale;
    TimeColumn x = timeColumnOf(sheet, col);
    // The axis reads a column of numbers as it stands (a distance is no time in milliseconds);
    // clock texts become their seconds.
    x.seconds = 1;
    scale.m_clock = x.clock;
    scale.m_xs = logTimes(sheet, x);
    for (std::size_t i = 0; i < scale.m_xs.size(); ++i) {
        if (!std::isfinite(scale.m_xs[i]) || (i > 0 && scale.m_xs[i] < scale.m_xs[i - 1])) {
            return std::nullopt;
        }
    }
    // An empty m_xs means byRows, so a sheet without rows gives no column scale.
    if (scale.m_xs.empty()) {
        return std::nullopt;
    }
    return scale;
}

// The mean spacing of the rows, used beyond both ends; 1 for a single row or equal values, so that
// indexOf never divides by zero.
double RowScale::step() const
{
    const std::size_t n = m_xs.size();
    const double step = n > 1 ? (m_xs.back() - m_xs.front()) / double(n - 1) : 1.0;
    return step > 0 ? step : 1.0;
}

double RowScale::keyOf(double index) const
{
    if (byRows()) {
        return index;
    }
    const double last = double(m_xs.size() - 1);
    if (index <= 0) {
        return m_xs.front() + index * step();
    }
    if (index >= last) {
        return m_xs.back() + (index - last) * step();
    }
    // Both ends were handled above, so i + 1 exists. With x values 0, 10 and 40, index 1.5 gives
    // 25.
    const auto i = std::size_t(index);
    return m_xs[i] + (index - double(i)) * (m_xs[i + 1] - m_xs[i]);
}

double RowScale::indexOf(double key) const
{
    if (byRows()) {
        return key;
    }
    if (key <= m_xs.front()) {
        return (key - m_xs.front()) / step();
    }
    if (key >= m_xs.back()) {
        return double(m_xs.size() - 1) + (key - m_xs.back()) / step();
    }
    // The key lies strictly between the ends here, so above is neither the first element nor the
    // end. Among equal values the last row is taken.
    const auto above = std::upper_bound(m_xs.begin(), m_xs.end(), key);
    const auto i = std::size_t(above - m_xs.begin()) - 1;
    const double width = m_xs[i + 1] - m_xs[i];
    return double(i) + (width > 0 ? (key - m_xs[i]) / width : 0.0);
}

namespace {

// The highest first index that keeps the window within the rows: 100 rows and 19 points give 80.
// It is 0 when the rows are too few.
int lastFirst(int points, int count) { return std::max(0, count - 1 - points); }

} // namespace

RowWindow zoomedWindow(RowWindow now, double anchor, double factor, int count)
{
    const int most = std::max(fewestPoints, count - 1);
    const double wanted = std::round(double(now.points) * factor);
    // A zoom that rounds back to the same span still moves it by one row.
    int points = int(std::clamp(wanted, double(fewestPoints), double(most)));
    if (points == now.points && factor != 1.0) {
        points = std::clamp(now.points + (factor > 1.0 ? 1 : -1), fewestPoints, most);
    }
    // The anchor keeps its share of the width: first 100, points 100, anchor 150 and factor 0.5
    // give 50 points from 125, before clamping.
    const double share = now.points > 0 ? (anchor - now.first) / now.points : 0.5;
    const int first = int(std::lround(anchor - share * points));
    return { std::clamp(first, 0, lastFirst(points, count)), points };
}

RowWindow scrolledWindow(RowWindow now, int rows, int count)
{
    return { std::clamp(now.first + rows, 0, lastFirst(now.points, count)), now.points };
}

int pointIndexAt(double x, int count)
{
    if (!std::isfinite(x)) {
        return -1;
    }
    // Halves round up, so 2.5 gives 3. The bounds are tested as double, before the conversion to
    // int.
    const double nearest = std::floor(x + 0.5);
    if (nearest < 0.0 || nearest >= double(count)) {
        return -1;
    }
    return int(nearest);
}

QString sameScaleTitle(const Worksheet& sheet, const std::vector<int>& cols)
{
    QStringList units;
    QStringList captions;
    for (int c : cols) {
        units << sheet.ColumnUnit(c);
        captions << sheet.columnCaption(c);
    }
    // A missing unit counts as a unit of its own, so mixing such a column with others leads to the
    // captions.
    units.removeDuplicates();
    if (units.size() == 1 && !units.front().isEmpty()) {
        return units.front();
    }
    return captions.join(QStringLiteral(", "));
}

ValueSpan commonSpan(const std::vector<ValueSpan>& spans)
{
    ValueSpan all;
    for (const ValueSpan& s : spans) {
        // A span without values still holds 1 and -1, which would otherwise enter the result as
        // data.
        if (s.lo <= s.hi) {
            all.add(s.lo);
            all.add(s.hi);
        }
    }
    return all;
}

const QString* markAt(const TextMarks& marks, int index)
{
    auto it = std::lower_bound(marks.begin(), marks.end(), index,
        [](const std::pair<int, QString>& m, int i) { return m.first < i; });
    return it != marks.end() && it->first == index ? &it->second : nullptr;
}

QString markText(const TextMarks& marks, int index, double value, bool labelled)
{
    if (!labelled) {
        return formatMarkValue(value);
    }
    const QString* text = markAt(marks, index);
    if (text && !text->isEmpty()) {
        return *text;
    }
    return numberText(value);
}

} // namespace pelorix
