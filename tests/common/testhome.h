// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/settings.h"

#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace pelorix {

/// A home of this run alone: suites of other checkouts run beside this one as the same user, and
/// the test-mode settings, theme and association files must not be shared with them.
class TestHome {
public:
    /// Moves HOME here with test-mode paths below it (as root, the browser also gives up its
    /// sandbox, which refuses root); false when the folder or the settings store is not here.
    bool enter()
    {
        if (!m_dir.isValid()) {
            return false;
        }
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        QStandardPaths::setTestModeEnabled(true);
#ifdef Q_OS_UNIX
        if (geteuid() == 0) {
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        }
#endif
        return settingsStorePath().startsWith(m_dir.path());
    }

    /// The home folder.
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

/// The settings of a fresh install in folder: no stored settings file, only the install folder.
inline InstallRec freshInstall(const QString& folder)
{
    QFile::remove(settingsStorePath());
    InstallRec settings;
    settings.installFolder = folder;
    return settings;
}

} // namespace pelorix
