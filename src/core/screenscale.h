// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace pelorix {

/// The geometry a window takes when fitted to the screen: when the screen's width differs
/// from the design width, width := screen width x width / design width and height :=
/// screen height x height / design height (integer arithmetic); centred on the screen.
QRect scaledWindowGeometry(const QRect& screen, QSize window, QSize design);

/// A font of family at a design size, as large against the user's desktop font as the design
/// size is against the 8 point font the windows were designed with: at that desktop font it
/// is the design size, at a larger one it grows with it. Pixel sizes are design pixels at 96
/// dots per inch (10 pixels are 7.5 points).
QFont designFont(const QString& family, qreal designPoints, bool bold = false);
QFont designPixelFont(const QString& family, int designPixels, bool bold = false);

} // namespace pelorix
