// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace pelorix {

/// The program's name on the desktop: its desktop entry is desktopName + ".desktop", its icon
/// in the hicolor theme is desktopName.
inline const QString desktopName = QStringLiteral("pelorix2");

/// The hicolor icon folder shipped beside the data folder (programDataFolder()/../icons/hicolor).
QString programIconFolder();

} // namespace pelorix
