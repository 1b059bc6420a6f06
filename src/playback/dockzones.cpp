// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/dockzones.h"

namespace pelorix {

// Turns a mouse point over a client area into a drop zone, and a zone into the rectangle that
// previews the drop. Both functions work from their arguments alone and round the fifths down
// alike, so the centre preview covers exactly the centre zone.
DockZone zoneAt(int x, int y, int w, int h)
{
    // Rounded down, so the right and bottom zones take the remainder: at w = 103 a fifth is 20 and
    // Right spans 80 to 102.
    const int fifthW = w / 5;
    const int fifthH = h / 5;
    const bool inHeight = y >= 0 && y < h;
    const bool middleX = x >= fifthW && x < 4 * fifthW;
    if (x >= 0 && x < fifthW && inHeight) {
        return DockZone::Left;
    }
    if (middleX && y >= 0 && y < fifthH) {
        return DockZone::Top;
    }
    if (x >= 4 * fifthW && x < w && inHeight) {
        return DockZone::Right;
    }
    if (middleX && y >= 4 * fifthH && y < h) {
        return DockZone::Bottom;
    }
    if (middleX && y >= fifthH && y < 4 * fifthH) {
        return DockZone::Centre;
    }
    return DockZone::None;
}

QRect previewRect(DockZone zone, int w, int h)
{
    // Corners as (left, top) to (right, bottom), the right and bottom edges outside.
    auto span = [](int left, int top, int right, int bottom) {
        return QRect(left, top, right - left, bottom - top);
    };
    switch (zone) {
    case DockZone::Left:
        return span(0, 0, w / 2, h);
    case DockZone::Top:
        return span(0, 0, w, h / 2);
    case DockZone::Right:
        return span(w / 2, 0, w, h);
    case DockZone::Bottom:
        return span(0, h / 2, w, h);
    case DockZone::Centre:
        return span(w / 5, h / 5, 4 * (w / 5), 4 * (h / 5));
    case DockZone::None:
        break;
    }
    return {};
}

} // namespace pelorix
