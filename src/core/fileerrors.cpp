// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fileerrors.h"

#include <QDir>

namespace pelorix {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QLatin1StringView verb(FileStep step)
{
    switch (step) {
    case FileStep::Open:
        return QLatin1StringView("open");
    case FileStep::Read:
        return QLatin1StringView("read");
    case FileStep::Create:
        return QLatin1StringView("create");
    case FileStep::Write:
        return QLatin1StringView("write");
    case FileStep::Delete:
        return QLatin1StringView("delete");
    }
    return QLatin1StringView("use");
}

} // namespace

Error fileError(FileStep step, const QString& path, const QString& systemText)
{
    return Error(
        QStringLiteral("Cannot %1 file \"%2\": %3").arg(verb(step), shown(path), systemText));
}

Error folderError(const QString& folder)
{
    return Error(QStringLiteral("Cannot create folder \"%1\"").arg(shown(folder)));
}

Error foreignLinkError(const QString& link)
{
    return Error(QStringLiteral("\"%1\" is a link of another user in a folder others can write; "
                                "nothing was written through it.")
                     .arg(shown(link)));
}

Error foreignFolderError(const QString& folder)
{
    return Error(QStringLiteral("The folder \"%1\" belongs to another user; nothing was "
                                "written there.")
                     .arg(shown(folder)));
}

Error copyError(const QString& from, const QString& to, const QString& systemText)
{
    return Error(
        QStringLiteral("Cannot copy \"%1\" to \"%2\": %3").arg(shown(from), shown(to), systemText));
}

} // namespace pelorix
