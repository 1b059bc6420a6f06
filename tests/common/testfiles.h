// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/error.h"
#include "core/wholefilewriter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelorix {

/// Writes bytes to path, making its folder first; fails the running test when it cannot.
inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

/// Writes bytes to the file name in dir and returns its path.
inline QString writeFileIn(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    writeBytes(path, bytes);
    return path;
}

/// The bytes of a file, or "<missing>" when it cannot be read.
inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return file.readAll();
}

/// Runs a fixture script of the source tree (path from its top) with folder as its argument;
/// fails the running test when it fails. Debian's interpreter holds the packages the scripts
/// use (python3-openpyxl); another one on the path may not.
inline void runFixtureScript(const QString& script, const QString& folder)
{
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
        ? QStringLiteral("/usr/bin/python3")
        : QStringLiteral("python3");
    QProcess make;
    make.start(
        python, { qEnvironmentVariable("PELORIX_SOURCE_DIR") + QLatin1Char('/') + script, folder });
    QVERIFY(make.waitForFinished(120000));
    QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());
}

/// The text of the Error that body throws, or "<no error>".
template <class Body> QString errorOf(Body&& body)
{
    try {
        body();
    } catch (const Error& e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}

#ifdef Q_OS_UNIX
/// The user nobody, the other user of the machine in the tests that run as root.
constexpr uid_t otherUser = 65534;

/// Makes folder with mode (e.g. 01777, a shared sticky folder) and owner; false when it cannot.
inline bool makeFolder(const QString& folder, mode_t mode, uid_t owner = ::geteuid())
{
    const QByteArray name = QFile::encodeName(folder);
    return QDir().mkpath(folder) && ::chmod(name.constData(), mode) == 0
        && (owner == ::geteuid() || ::chown(name.constData(), owner, owner) == 0);
}

/// Puts a symbolic link at link to target, owned by owner, as that user would plant it (only
/// root can give it to another user); false when it cannot.
inline bool plantLink(const QString& target, const QString& link, uid_t owner = otherUser)
{
    const QByteArray name = QFile::encodeName(link);
    return ::symlink(QFile::encodeName(target).constData(), name.constData()) == 0
        && (owner == ::geteuid() || ::lchown(name.constData(), owner, owner) == 0);
}

/// While it lives, no file of the process grows past bytes: a full disk for any user, root
/// included. A write past it fails with EFBIG ("File too large"), as it does in the programs,
/// which ignore the signal from their start (the tests run their code, not their start).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ignoreFileSizeSignal();
        m_active = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_active = m_active && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_active) {
            setrlimit(RLIMIT_FSIZE, &m_saved);
        }
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    /// Whether the limit could be set.
    bool active() const { return m_active; }

private:
    rlimit m_saved {};
    bool m_active = false;
};
#endif

} // namespace pelorix
