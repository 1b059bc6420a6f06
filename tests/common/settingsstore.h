// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/inifile.h"
#include "core/settings.h"
#include "testfiles.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <sys/stat.h>
#include <utility>

namespace pelorix {

/// Sets values in the settings store as this version writes it, keeping the others.
inline void writeStore(const QList<std::pair<QString, QString>>& values)
{
    if (!QFileInfo::exists(settingsStorePath())) {
        writeBytes(settingsStorePath(), "; pelorix2 settings, values as they stand\r\n");
    }
    IniFile store;
    store.load(settingsStorePath());
    for (const auto& [key, value] : values) {
        store.setValue(QStringLiteral("General"), key, value);
    }
    store.save();
}

/// A value of the settings store as it stands in the file.
inline QString storedValue(const QString& key)
{
    IniFile store;
    store.load(settingsStorePath());
    return store.value(QStringLiteral("General"), key);
}

/// The bytes of the settings store, empty when there is none.
inline QByteArray storeBytes()
{
    QFile file(settingsStorePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

/// The permission bits of path, -1 when it cannot be read.
inline int modeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace pelorix
