// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

namespace pelorix {

/// The program's name on the desktop: its desktop entry is desktopName + ".desktop", its icon
/// in the hicolor theme is desktopName.
inline const QString desktopName = QStringLiteral("pelorix2");

/// The hicolor icon folder shipped beside the data folder (programDataFolder()/../icons/hicolor).
QString programIconFolder();
/// The program's own icon from the shipped sizes; the desktop theme's icon of that name when
/// they are missing.
QIcon programIcon();

} // namespace pelorix
