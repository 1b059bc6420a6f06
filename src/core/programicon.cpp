// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/programicon.h"

#include "core/settings.h"

#include <QDir>
#include <QFileInfo>

namespace pelorix {

QString programIconFolder()
{
    return QDir::cleanPath(programDataFolder() + QStringLiteral("/../icons/hicolor"));
}

QIcon programIcon()
{
    QIcon icon;
    const QDir folder(programIconFolder());
    for (const QString& size : folder.entryList({ QStringLiteral("*x*") }, QDir::Dirs)) {
        const QString png = folder.filePath(
            size + QStringLiteral("/apps/") + desktopName + QStringLiteral(".png"));
        if (QFileInfo::exists(png)) {
            icon.addFile(png);
        }
    }
    return icon.isNull() ? QIcon::fromTheme(desktopName) : icon;
}

} // namespace pelorix
