// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/installfiles.h"

#include "core/fileerrors.h"
#include "setup/themestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pelorix {

namespace {

// Fills an install folder from another one without replacing what is there. Folders are made
// before the files that go into them, and help pages are copied recursively. The first failure
// throws and leaves the files copied so far, so a repeated run carries on with the missing ones.
void makeFolder(const QString& folder)
{
    if (!QDir().mkpath(folder)) {
        throw folderError(folder);
    }
}

void copyFile(const QString& source, const QString& target)
{
    // QFile::copy refuses an existing target, which would be reported as an error; here it counts
    // as done.
    if (QFileInfo::exists(target)) {
        return;
    }
    QFile file(source);
    if (!file.copy(target)) {
        throw copyError(source, target, file.errorString());
    }
    // The copy is the user's to edit, whatever the rights of the file it came from.
    QFile::setPermissions(
        target, QFile::permissions(target) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void copyFolder(const QString& source, const QString& target)
{
    makeFolder(target);
    const QDir dir(source);
    for (const QFileInfo& entry :
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString to = target + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            copyFolder(entry.filePath(), to);
        } else {
            copyFile(entry.filePath(), to);
        }
    }
}

} // namespace

void copyInstallFiles(const QString& from, const QString& to)
{
    makeFolder(to);
    copyFile(themeFilePath(from), themeFilePath(to));
    const QString help = from + QStringLiteral("/help");
    // A source without help pages is accepted, whereas a theme file that can't be copied throws.
    if (QFileInfo(help).isDir()) {
        copyFolder(help, to + QStringLiteral("/help"));
    }
}

} // namespace pelorix
