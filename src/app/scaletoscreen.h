// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace pelorix {

/// Fits a window to its screen as every window of the program does: Arial font (its size kept,
/// so it stays DPI-aware), the window's size scaled by the available area's width and height
/// against the design size, centred there with its frame inside it. A maximized window stays
/// maximized.
void ScaleToScreen(QWidget* window, int designWidth, int designHeight);

/// For a window not shown yet, whose frame the window manager has not told: once it has been
/// framed on its first show, a window whose frame lies outside the screen's available area
/// (its title bar above the screen) moves the least way into it, shrinking where it must.
void keepFrameOnScreen(QWidget* window);

} // namespace pelorix
