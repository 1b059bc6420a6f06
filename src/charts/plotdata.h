// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/chartdata.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace pelorix {

/// The quick chart's comparisons of a tracked value t with the threshold v, in list order.
enum class Comparison { Less, Greater, Equal, Differs };

/// Whether t meets the comparison with v ("Less/Greater/Equal" means t differs from v).
bool meets(Comparison comparison, double t, double v);

/// The columns and rule of a quick chart; column 0 stands for no selection.
struct QuickChartRule {
    int valueCol = 0;
    int labelCol = 0;
    int trackedCol = 0;
    Comparison comparison = Comparison::Less;
    double threshold = 0.0;
};

/// The label column's cell under each point: numbers by value, texts kept apart, empty cells
/// as NaN without a text.
struct PointLabels {
    std::vector<double> numbers;
    TextMarks texts;
    /// The text the bottom axis shows under point index.
    QString at(int index) const;
};

/// What Graph It charts: for each charted row its x (10 apart), y and source row; the dots
/// where the tracked column meets the rule, as indices into those points; the labels.
struct QuickChartData {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<int> rows;
    std::vector<int> dots;
    PointLabels labels;
};

/// Graph It over rows 1..MaxRow: a row whose value cell is empty is skipped and takes no x; a
/// row the mask leaves out keeps its x as a gap (NaN), without a dot. Charts nothing when a column
/// is 0 (no selection).
QuickChartData buildQuickChart(
    const Worksheet& sheet, const QuickChartRule& rule, const RowMask& mask = {});

/// One point of the plotter graph and the sheet row it came from.
struct PlotPoint {
    double x;
    double y;
    int row;
};

/// Graph Data over rows 1..MaxRow: rows with an empty x cell, an x outside start..end
/// (inclusive) or that the mask leaves out are left out; the rest in ascending x, rows of equal
/// x in row order. Plots nothing when a column is 0 (no selection).
std::vector<PlotPoint> buildPlotter(const Worksheet& sheet, int xCol, int yCol, int startFilter,
    int endFilter, const RowMask& mask = {});

/// The end filter after the start filter changed: start + 1 when it fell below the start
/// (held at the integer limit).
int endAfterStartChange(int start, int end);
/// The end filter after it changed itself: one more when it equals the start (held at the
/// integer limit).
int endAfterEndChange(int start, int end);

/// The read-out row that shows column col (1..) with heading: its own row when that row's key
/// is the heading, else the first whose key matches without regard to case; -1 for a new row.
int readOutRow(const QStringList& keys, int col, const QString& heading);

/// A linear mapping of keys and values to pixels: px = keyOffset + keyScale * key, likewise y.
struct PixelMap {
    double keyOffset = 0;
    double keyScale = 1;
    double valueOffset = 0;
    double valueScale = 1;
    double px(double key) const { return keyOffset + keyScale * key; }
    double py(double value) const { return valueOffset + valueScale * value; }
    double key(double px) const { return (px - keyOffset) / keyScale; }
};

/// The index of the nearest point within tolerance pixels of (mx, my); failing that, with
/// segments, the index of the first point of the nearest line segment within tolerance; -1
/// when none. Points must be in ascending key order (objects with .key and .value); only those
/// within tolerance of mx on the key axis are looked at, at most maxLooked of them.
template <class It>
int hitTest(It begin, It end, const PixelMap& map, double mx, double my, double tolerance,
    bool segments, int maxLooked = 200000)
{
    const int count = int(end - begin);
    if (count == 0 || !(map.keyScale > 0)) {
        return -1;
    }
    const double lowKey = map.key(mx - tolerance);
    const double highKey = map.key(mx + tolerance);
    int first = int(std::lower_bound(begin, end, lowKey, [](const auto& p, double k) {
        return p.key < k;
    }) - begin);
    // One back, so that a segment entering the window from the left is seen.
    if (segments && first > 0) {
        --first;
    }
    const double limit = tolerance * tolerance;
    int bestPoint = -1;
    double pointDistance = limit;
    int bestSegment = -1;
    double segmentDistance = limit;
    for (int i = first, looked = 0; i < count && looked < maxLooked; ++i, ++looked) {
        const auto& p = begin[i];
        if (p.key > highKey) {
            break;
        }
        const double px = map.px(p.key) - mx;
        const double py = map.py(p.value) - my;
        const double d = px * px + py * py;
        if (d <= pointDistance && (bestPoint < 0 || d < pointDistance)) {
            pointDistance = d;
            bestPoint = i;
        }
        if (segments && i + 1 < count) {
            const auto& q = begin[i + 1];
            const double sx = map.px(q.key) - mx - px;
            const double sy = map.py(q.value) - my - py;
            const double length = sx * sx + sy * sy;
            const double t = length > 0 ? std::clamp(-(px * sx + py * sy) / length, 0.0, 1.0) : 0.0;
            const double cx = px + t * sx;
            const double cy = py + t * sy;
            const double ds = cx * cx + cy * cy;
            if (ds <= segmentDistance && (bestSegment < 0 || ds < segmentDistance)) {
                segmentDistance = ds;
                bestSegment = i;
            }
        }
    }
    if (bestPoint >= 0) {
        return bestPoint;
    }
    return bestSegment;
}

} // namespace pelorix
