// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/programicon.h"

#include "core/settings.h"

#include <QDir>

namespace pelorix {

// Derives the icon folder from the data folder's path as text, without checking that it exists.
QString programIconFolder()
{
    return QDir::cleanPath(programDataFolder() + QStringLiteral("/../icons/hicolor"));
}

} // namespace pelorix
