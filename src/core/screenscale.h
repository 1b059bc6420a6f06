// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

namespace pelorix {

/// The geometry a window takes when fitted to the screen: when the screen's width differs
/// from the design width, width := screen width x width / design width and height :=
/// screen height x height / design height (integer arithmetic); centred on the screen.
QRect scaledWindowGeometry(const QRect& screen, QSize window, QSize design);

} // namespace pelorix
