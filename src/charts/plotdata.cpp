// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/plotdata.h"

#include <algorithm>

namespace pelorix {

// Turns worksheet columns into chart points without touching any widget. Both builders walk the
// rows once in order and record the source row beside each point, so a point under the mouse can
// be traced back to its row. The quick chart spaces its points evenly and keeps masked rows as
// gaps, while the plotter takes x from a column, drops such rows and sorts. The remaining
// functions settle the two filter limits and find a read-out row.
bool meets(Comparison comparison, double t, double v)
{
    switch (comparison) {
    case Comparison::Less:
        return t < v;
    case Comparison::Greater:
        return t > v;
    case Comparison::Equal:
        return t == v;
    case Comparison::Differs:
        // NaN fails the other three tests but passes this one, whatever v is.
        return t != v;
    }
    return false;
}

QString PointLabels::at(int index) const
{
    if (index < 0 || index >= int(numbers.size())) {
        return QString();
    }
    const double v = numbers[std::size_t(index)];
    if (!std::isnan(v)) {
        return numberText(v);
    }
    // Only a NaN entry gets here, which stands for either a text or an empty cell; the mark at
    // index tells them apart.
    const QString* text = markAt(texts, index);
    return text ? *text : QString();
}

QuickChartData buildQuickChart(
    const Worksheet& sheet, const QuickChartRule& rule, const RowMask& mask)
{
    QuickChartData d;
    if (rule.valueCol < 1 || rule.labelCol < 1 || rule.trackedCol < 1) {
        return d;
    }
    const int rows = sheet.MaxRow();
    d.x.reserve(std::size_t(rows));
    d.y.reserve(std::size_t(rows));
    d.rows.reserve(std::size_t(rows));
    d.labels.numbers.reserve(std::size_t(rows));
    double nextX = 0.0;
    ColumnReader values(sheet, rule.valueCol);
    ColumnReader labels(sheet, rule.labelCol);
    ColumnReader trackedCells(sheet, rule.trackedCol);
    // With row 2 empty and row 3 masked, rows 1, 3 and 4 give x 0, 10 and 20, with NaN as the y at
    // 10.
    for (int r = 1; r <= rows; ++r) {
        const Cell value = values.at(r);
        if (value.isEmpty()) {
            continue;
        }
        const bool shown = passesRow(mask, r);
        const double y = shown ? chartValue(value, sheet, r, rule.valueCol) : std::nan("");
        const int index = int(d.x.size());
        d.x.push_back(nextX);
        d.y.push_back(y);
        d.rows.push_back(r);
        const Cell label = labels.at(r);
        if (label.isNumber() && !std::isnan(label.number())) {
            d.labels.numbers.push_back(label.number());
        } else {
            // The NaN placeholder keeps numbers as long as x, so one index serves both.
            d.labels.numbers.push_back(std::nan(""));
            if (label.isText()) {
                d.labels.texts.emplace_back(index, sheet.textView(r, rule.labelCol).toString());
            }
        }
        const Cell tracked = trackedCells.at(r);
        if (shown
            && meets(
                rule.comparison, chartValue(tracked, sheet, r, rule.trackedCol), rule.threshold)) {
            d.dots.push_back(index);
        }
        nextX += 10.0;
    }
    return d;
}

std::vector<PlotPoint> buildPlotter(
    const Worksheet& sheet, int xCol, int yCol, int startFilter, int endFilter, const RowMask& mask)
{
    std::vector<PlotPoint> points;
    if (xCol < 1 || yCol < 1) {
        return points;
    }
    const int rows = sheet.MaxRow();
    ColumnReader xs(sheet, xCol);
    ColumnReader ys(sheet, yCol);
    for (int r = 1; r <= rows; ++r) {
        const Cell xCell = xs.at(r);
        if (xCell.isEmpty() || !passesRow(mask, r)) {
            continue;
        }
        const double x = chartValue(xCell, sheet, r, xCol);
        // Both range comparisons are false for NaN, so it needs its own test; let through, it
        // would break the ordering the sort relies on.
        if (double(startFilter) > x || double(endFilter) < x || std::isnan(x)) {
            continue;
        }
        points.push_back({ x, chartValue(ys.at(r), sheet, r, yCol), r });
    }
    std::stable_sort(points.begin(), points.end(),
        [](const PlotPoint& a, const PlotPoint& b) { return a.x < b.x; });
    return points;
}

int endAfterStartChange(int start, int end)
{
    // Start 50 with end 20 gives 51, while an end equal to the start stays.
    if (end < start) {
        return start == INT_MAX ? INT_MAX : start + 1;
    }
    return end;
}

int endAfterEndChange(int start, int end)
{
    if (end == start) {
        return end == INT_MAX ? INT_MAX : end + 1;
    }
    return end;
}

int readOutRow(const QStringList& keys, int col, const QString& heading)
{
    // Two columns of one heading each fill their own row.
    if (col >= 1 && col <= keys.size() && keys[col - 1] == heading) {
        return col - 1;
    }
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i].compare(heading, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace pelorix
