// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

namespace pelorix {

/// Where a gauge window dropped on another one goes: a side of a split, a tab, or nothing.
enum class DockZone { None, Left, Top, Right, Bottom, Centre };

/// The zone of point (x, y) in a client area of w x h: the left and right fifths, the top and
/// bottom fifths between them, the centre; each zone holds its left and top edges only.
DockZone zoneAt(int x, int y, int w, int h);

/// The rectangle, in the same client coordinates, that previews a drop in zone; empty for None.
QRect previewRect(DockZone zone, int w, int h);

} // namespace pelorix
