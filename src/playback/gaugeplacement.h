// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace pelorix {

/// Where the gauge window of slot k goes, its frame's top-left corner: beside the playback
/// window (frame beside), on its right where there is room, else on its left, each slot a
/// step further down and away from it; back to the top a step further away where the area
/// ends below, and always within area (the screen less its panels). frame is the gauge
/// window's size with its frame.
QPoint gaugePlace(const QRect& beside, const QRect& area, QSize frame, int k);

} // namespace pelorix
