// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace pelorix {

/// Asks the window manager to give a top-level window a title bar and border but no buttons
/// and no window menu, so it can only be moved and closed by the window itself. Call it before
/// the window is first shown; platforms other than X11 keep what the window flags ask for.
void titleWithoutButtons(QWidget* window);

} // namespace pelorix
