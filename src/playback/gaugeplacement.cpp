// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gaugeplacement.h"

#include <algorithm>

namespace pelorix {

namespace {

// Lays out gauge windows as a staircase beside another window, computed from the slot number
// alone.
constexpr int gap = 8;
constexpr int step = 24; // about a title bar, so each caption stays readable

} // namespace

QPoint gaugePlace(const QRect& beside, const QRect& area, QSize frame, int k)
{
    const int lastLeft = area.right() + 1 - frame.width();
    const int lastTop = area.bottom() + 1 - frame.height();
    int left = beside.right() + 1 + gap;
    int direction = 1;
    // Changes sides only if the left has room; otherwise the windows stay on the right and the
    // final clamp pulls them into the area.
    if (left > lastLeft && beside.left() - gap - frame.width() >= area.left()) {
        left = beside.left() - gap - frame.width();
        direction = -1;
    }
    const int top = std::clamp(beside.top(), area.top(), std::max(area.top(), lastTop));
    const int perColumn = std::max(1, (lastTop - top) / step + 1);
    // With five steps to a column, k = 4 goes 4 down and 4 across, k = 5 goes 0 down and 1 across.
    const int down = k % perColumn;
    const int across = down + k / perColumn;
    const QPoint place(left + direction * step * across, top + step * down);
    return QPoint(std::clamp(place.x(), area.left(), std::max(area.left(), lastLeft)),
        std::clamp(place.y(), area.top(), std::max(area.top(), lastTop)));
}

} // namespace pelorix
