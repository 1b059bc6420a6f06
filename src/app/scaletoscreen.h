// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace pelorix {

/// Fits a window to its screen as every window of the program does: Arial font (its size kept,
/// so it stays DPI-aware), the window's size scaled by the screen's width and height against
/// the design size, centred. A maximized window stays maximized.
void ScaleToScreen(QWidget* window, int designWidth, int designHeight);

} // namespace pelorix
