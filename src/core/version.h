// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace pelorix {

// Holds the program's title and version text, shared by every including source.
inline const QString applicationTitle = QStringLiteral("Kestrel Forge : Pelorix");
inline const QString versionText = QStringLiteral("1.26");

} // namespace pelorix
