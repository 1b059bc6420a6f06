// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <Qt>

class QWindow;

namespace pelorix {

/// The geometry of a window of the given size whose frame (the title bar and borders the
/// window manager adds) lies within area, centred there; the window is made smaller where its
/// frame would not fit.
QRect framedGeometry(const QRect& area, QSize window, QMargins frame);

/// The geometry of window moved the least way that puts its frame within area, and made
/// smaller where the frame would not fit.
QRect keptWithin(const QRect& area, const QRect& window, QMargins frame);

/// The geometry a window takes when fitted to the screen's available area (the screen less
/// its panels): when the area's width differs from the design width, width := area width x
/// width / design width and height := area height x height / design height (integer
/// arithmetic); then framed in the area (framedGeometry).
QRect scaledWindowGeometry(const QRect& available, QSize window, QSize design, QMargins frame = {});

/// The frame the window manager puts around window: its own once it is shown, else the frame
/// of a shown window of the same type (a window manager decorates them alike), else none.
/// window may be null (a window not yet created).
QMargins expectedFrameMargins(const QWindow* window, Qt::WindowType type);

/// A font of family at a design size, as large against the user's desktop font as the design
/// size is against the 8 point font the windows were designed with: at that desktop font it
/// is the design size, at a larger one it grows with it. Pixel sizes are design pixels at 96
/// dots per inch (10 pixels are 7.5 points).
QFont designFont(const QString& family, qreal designPoints, bool bold = false);
QFont designPixelFont(const QString& family, int designPixels, bool bold = false);

} // namespace pelorix
