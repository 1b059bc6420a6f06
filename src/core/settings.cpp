// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings.h"

#include "core/error.h"
#include "core/fileerrors.h"
#include "core/numbers.h"
#include "core/secretbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace pelorix {

InstallRec installrec;

namespace {

std::unique_ptr<QSettings> openStore()
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(settingsStorePath(), QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(settingsStorePath(), QSettings::IniFormat);
#endif
}

bool storeExists()
{
#ifdef Q_OS_WIN
    // Reading through QSettings cannot tell a missing key from an empty one; the parent can.
    const QSettings software(
        QStringLiteral("HKEY_LOCAL_MACHINE\\Software"), QSettings::NativeFormat);
    return software.childGroups().contains(QStringLiteral("pelorix2"), Qt::CaseInsensitive);
#else
    return QFileInfo::exists(settingsStorePath());
#endif
}

QString statusText(QSettings::Status status)
{
    switch (status) {
    case QSettings::AccessError:
        return QStringLiteral("access denied");
    case QSettings::FormatError:
        return QStringLiteral("the store is not in the settings format");
    case QSettings::NoError:
        break;
    }
    return QStringLiteral("unknown error");
}

void dropTrailingBackslash(QString& folder)
{
    if (folder.endsWith(u'\\')) {
        folder.chop(1);
    }
}

QString readText(const QSettings& store, const char* name)
{
    return store.value(QLatin1StringView(name)).toString();
}

bool sameBytes(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    return fa.size() == fb.size() && fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly)
        && fa.readAll() == fb.readAll();
}

/// Copies source to target unless target exists (or, with refresh, unless it holds the same
/// bytes already); folders are walked recursively.
void seed(const QString& source, const QString& target, bool refresh = false)
{
    const QFileInfo from(source);
    if (from.isDir()) {
        if (!QDir().mkpath(target)) {
            throw folderError(target);
        }
        const QDir dir(source);
        const QStringList names
            = dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            seed(source + u'/' + name, target + u'/' + name, refresh);
        }
        return;
    }
    if (!from.isFile()) {
        return;
    }
    if (QFileInfo::exists(target)) {
        if (!refresh || sameBytes(source, target)) {
            return;
        }
        QFile::remove(target);
    }
    QFile file(source);
    if (!file.copy(target)) {
        throw copyError(source, target, file.errorString());
    }
    // The user edits these copies (themes); a read-only shipped file must not make them so.
    QFile::setPermissions(
        target, QFile::permissions(target) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

QString settingsStorePath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\pelorix2");
#else
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/pelorix2.conf");
#endif
}

void LoadSettings(InstallRec& rec)
{
    if (!storeExists()) {
        return;
    }
    const auto store = openStore();
    if (store->status() != QSettings::NoError) {
        return;
    }
    // Straight into rec, in this order: a bad number leaves the values before it read and the
    // ones after it as they were.
    rec.installFolder = readText(*store, "INSTALLPATH");
    rec.loadFolder = readText(*store, "LOADPATH");
    rec.saveFolder = readText(*store, "SAVEPATH");
    rec.ftpPort = textToInt(readText(*store, "FTP_PORT"));
    rec.ftpUser = readText(*store, "FTP_USER");
    const QString password = readText(*store, "FTP_PASSWORD");
    // Anything that does not open is the plain password an earlier version wrote.
    rec.ftpPassword = SecretBox::unprotect(password).value_or(password);
    rec.ftpHost = readText(*store, "FTP_HOST");
    rec.trimLog = textToInt(readText(*store, "TRIM_LOG"));

    dropTrailingBackslash(rec.saveFolder);
    dropTrailingBackslash(rec.loadFolder);
    dropTrailingBackslash(rec.installFolder);
}

void SaveSettings(const InstallRec& rec)
{
    const auto store = openStore();
    store->setValue(QStringLiteral("INSTALLPATH"), rec.installFolder);
    store->setValue(QStringLiteral("LOADPATH"), rec.loadFolder);
    store->setValue(QStringLiteral("SAVEPATH"), rec.saveFolder);
    store->setValue(QStringLiteral("FTP_PORT"), QString::number(rec.ftpPort));
    store->setValue(QStringLiteral("FTP_USER"), rec.ftpUser);
    store->setValue(QStringLiteral("FTP_PASSWORD"), SecretBox::protect(rec.ftpPassword));
    store->setValue(QStringLiteral("FTP_HOST"), rec.ftpHost);
    store->setValue(QStringLiteral("TRIM_LOG"), QString::number(rec.trimLog));
    store->sync();
    if (store->status() != QSettings::NoError) {
        throw Error(
            QStringLiteral("Cannot write the settings to \"%1\": %2")
                .arg(QDir::toNativeSeparators(settingsStorePath()), statusText(store->status())));
    }
}

QString programDataFolder()
{
    const QString fromEnv = qEnvironmentVariable("PELORIX_DATA_DIR");
    if (!fromEnv.isEmpty()) {
        return fromEnv;
    }
    return QDir::cleanPath(
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/pelorix2"));
}

void ensureInstallFolder(InstallRec& rec)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString data = programDataFolder();
    if (rec.installFolder.isEmpty()) {
        if (!QDir().mkpath(folder)) {
            throw folderError(folder);
        }
        rec.installFolder = folder;
        seed(data + QStringLiteral("/pelorix.thm"), folder + QStringLiteral("/pelorix.thm"));
    }
    // The help pages in the folder we seeded are the program's own: they follow the program
    // when it is updated. The themes there are the user's and are never replaced.
    if (QFileInfo(rec.installFolder) == QFileInfo(folder)
        && QFileInfo(data + QStringLiteral("/help")).isDir()) {
        seed(data + QStringLiteral("/help"), folder + QStringLiteral("/help"), true);
    }
}

} // namespace pelorix
