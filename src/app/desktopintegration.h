// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

class QApplication;

namespace pelorix {

/// The program's own icon from the shipped sizes (programIconFolder()); the desktop theme's
/// icon of that name when they are missing.
QIcon programIcon();

/// Makes the program one of the desktop's own: names its desktop entry (the window class, the
/// app id on Wayland), sets its icon on every window, and lets Shift+F10 open the pop-up menu
/// of whatever has the focus, as the Menu key does.
void joinDesktop(QApplication& app);

} // namespace pelorix
