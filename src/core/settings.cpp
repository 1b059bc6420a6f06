// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings.h"

#include "core/error.h"
#include "core/fileerrors.h"
#include "core/inifile.h"
#include "core/numbers.h"
#include "core/prompts.h"
#include "core/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <memory>
#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelorix {

InstallRec installrec;

namespace {

#ifndef Q_OS_WIN
// The folder of the store and the key file: made owner-only whichever of the two is written
// first, and narrowed to that when an earlier version left it open to others.
void makePrivateFolder(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    QDir().mkpath(QFileInfo(folder).absolutePath());
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        throw folderError(folder);
    }
    struct stat st { };
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        throw folderError(folder);
    }
    if (st.st_uid != ::geteuid()) {
        throw foreignFolderError(folder);
    }
    if ((st.st_mode & 077) != 0) {
        ::chmod(native.constData(), 0700);
    }
}
#endif

#ifdef Q_OS_WIN
// The registry key, through QSettings' native format: registry values are plain strings.
class Store {
public:
    static bool exists()
    {
        // Reading through QSettings cannot tell a missing key from an empty one; the parent can.
        const QSettings software(
            QStringLiteral("HKEY_LOCAL_MACHINE\\Software"), QSettings::NativeFormat);
        return software.childGroups().contains(QStringLiteral("pelorix2"), Qt::CaseInsensitive);
    }
    void load(Prompts*) { }
    QString value(const char* name) const
    {
        return m_settings.value(QLatin1StringView(name)).toString();
    }
    void setValue(const char* name, const QString& value)
    {
        m_settings.setValue(QLatin1StringView(name), value);
    }
    void save()
    {
        m_settings.sync();
        if (m_settings.status() != QSettings::NoError) {
            throw Error(QStringLiteral("Cannot write the settings to \"%1\": access denied")
                            .arg(settingsStorePath()));
        }
    }

private:
    QSettings m_settings { settingsStorePath(), QSettings::NativeFormat };
};
#else
// pelorix2.conf through our IniFile: values verbatim (blanks at their ends too: a folder may end
// in one), one bad line costs that line only, and a save writes the whole file anew, private to
// the user.
class Store {
public:
    static bool exists() { return QFileInfo::exists(settingsStorePath()); }

    void load(Prompts* prompts)
    {
        const QString path = settingsStorePath();
        m_ini.load(path);
        // The first version wrote the file through QSettings, which escapes what it writes
        // (backslashes, non-ASCII, quotes around commas); its values are read its way, where
        // it can read them.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readLine().trimmed() != marker().toUtf8()) {
            m_firstVersion = std::make_unique<QSettings>(path, QSettings::IniFormat);
            if (m_firstVersion->status() != QSettings::NoError) {
                m_firstVersion.reset();
            }
        }
        const QList<int> bad = m_ini.unreadableLines();
        if (prompts && !bad.isEmpty()) {
            QStringList numbers;
            for (const int n : bad) {
                numbers << QString::number(n);
            }
            prompts->inform(QStringLiteral("The settings file \"%1\" has lines that cannot be "
                                           "read; they are left out: %2")
                                .arg(QDir::toNativeSeparators(settingsStorePath()),
                                    numbers.join(QStringLiteral(", "))));
        }
    }
    QString value(const char* name) const
    {
        const QLatin1StringView key(name);
        // A hand-written file may hold its values before any section line, which the first
        // version read as the General section.
        const QString verbatim = m_ini.contains(section(), key) ? m_ini.value(section(), key)
                                                                : m_ini.value(QString(), key);
        if (m_firstVersion) {
            // What it escaped or quoted is read its way; a value it reads as written stays
            // verbatim, blanks at the ends included. A hand-written comma makes a list there;
            // such a value is taken as it stands.
            const QVariant v = m_firstVersion->value(key);
            if (v.typeId() == QMetaType::QString && v.toString() != verbatim.trimmed()) {
                return v.toString();
            }
        }
        return verbatim;
    }
    void setValue(const char* name, const QString& value)
    {
        // One value a line: a line break would cut the value and make its rest a line.
        if (value.contains(u'\n') || value.contains(u'\r')) {
            throw Error(QStringLiteral("The setting %1 holds a line break and cannot be stored")
                            .arg(QLatin1StringView(name)));
        }
        m_lines << QLatin1StringView(name) + u'=' + value;
    }
    void save()
    {
        const QString path = settingsStorePath();
        makePrivateFolder(QFileInfo(path).absolutePath());
        // As with the key file: a link only the user could have put there is followed.
        struct stat link { };
        const QByteArray native = QFile::encodeName(path);
        if (::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode)
            && link.st_uid != ::geteuid()) {
            throw foreignLinkError(path);
        }
        makePrivate(path);
        writeTextFile(path, QStringList { marker(), u'[' + section() + u']' } + m_lines);
    }

private:
    // The section the first version's files hold their values in.
    static QString section() { return QStringLiteral("General"); }
    // The first line of the files this version writes: values stand as they are.
    static QString marker() { return QStringLiteral("; pelorix2 settings, values as they stand"); }

    // The writer keeps the mode of the file it replaces: so the file is made, or narrowed
    // to, owner-only before a password goes into it.
    static void makePrivate(const QString& path)
    {
        const QByteArray native = QFile::encodeName(path);
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            return; // the writer reports why the file cannot be written
        }
        ::fchmod(fd, 0600);
        ::close(fd);
    }

    IniFile m_ini { IniBlanks::Kept };
    std::unique_ptr<QSettings> m_firstVersion;
    QStringList m_lines;
};
#endif

void dropTrailingBackslash(QString& folder)
{
    if (folder.endsWith(u'\\')) {
        folder.chop(1);
    }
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

QString ftpProtocolText(FtpProtocol protocol)
{
    switch (protocol) {
    case FtpProtocol::FtpTls:
        return QStringLiteral("FTPS");
    case FtpProtocol::Sftp:
        return QStringLiteral("SFTP");
    case FtpProtocol::Ftp:
        break;
    }
    return QStringLiteral("FTP");
}

bool ftpProtocolOf(const QString& text, FtpProtocol& protocol)
{
    const QString name = text.trimmed();
    for (const FtpProtocol p : { FtpProtocol::Ftp, FtpProtocol::FtpTls, FtpProtocol::Sftp }) {
        if (name.compare(ftpProtocolText(p), Qt::CaseInsensitive) == 0) {
            protocol = p;
            return true;
        }
    }
    if (name.isEmpty()) {
        protocol = FtpProtocol::Ftp;
        return true;
    }
    return false;
}

int defaultFtpPort(FtpProtocol protocol) { return protocol == FtpProtocol::Sftp ? 22 : 21; }

QString settingsStorePath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\pelorix2");
#else
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/pelorix2.conf");
#endif
}

void LoadSettings(InstallRec& rec, Prompts* prompts)
{
    if (!Store::exists()) {
        return;
    }
    Store store;
    store.load(prompts);
    // Straight into rec, in this order: a bad number leaves the values before it read and the
    // ones after it as they were.
    rec.installFolder = store.value("INSTALLPATH");
    rec.loadFolder = store.value("LOADPATH");
    rec.saveFolder = store.value("SAVEPATH");
    rec.ftpPort = textToInt(store.value("FTP_PORT"));
    rec.ftpUser = store.value("FTP_USER");
    rec.ftpPasswordToken = store.value("FTP_PASSWORD");
    rec.ftpHost = store.value("FTP_HOST");
    rec.trimLog = textToInt(store.value("TRIM_LOG"));
    // Settings of our own, after the ones every store has: a store without them reads as plain
    // FTP with temporary names.
    rec.ftpProtocol = store.value("FTP_PROTOCOL");
    rec.ftpTemporaryName = store.value("FTP_TEMP_UPLOAD").trimmed() != QLatin1String("0");

    dropTrailingBackslash(rec.saveFolder);
    dropTrailingBackslash(rec.loadFolder);
    dropTrailingBackslash(rec.installFolder);
}

void makeSettingsFolderPrivate()
{
#ifndef Q_OS_WIN
    makePrivateFolder(QFileInfo(settingsStorePath()).absolutePath());
#endif
}

void SaveSettings(const InstallRec& rec)
{
    Store store;
    store.setValue("INSTALLPATH", rec.installFolder);
    store.setValue("LOADPATH", rec.loadFolder);
    store.setValue("SAVEPATH", rec.saveFolder);
    store.setValue("FTP_PORT", QString::number(rec.ftpPort));
    store.setValue("FTP_USER", rec.ftpUser);
    store.setValue("FTP_PASSWORD", rec.ftpPasswordToken);
    store.setValue("FTP_HOST", rec.ftpHost);
    store.setValue("TRIM_LOG", QString::number(rec.trimLog));
    store.setValue("FTP_PROTOCOL", rec.ftpProtocol);
    store.setValue(
        "FTP_TEMP_UPLOAD", rec.ftpTemporaryName ? QStringLiteral("1") : QStringLiteral("0"));
    store.save();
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
