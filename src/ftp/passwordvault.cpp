// SPDX-License-Identifier: GPL-3.0-or-later
#include "ftp/passwordvault.h"

#include "core/error.h"
#include "core/fileerrors.h"
#include "ftp/secretbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <qt6keychain/keychain.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorix {

namespace {

constexpr QLatin1StringView inService("pxk1:");
constexpr QLatin1StringView userSealed("pxp2:");
constexpr QLatin1StringView firstVersion("pxp1:");

QString service() { return QStringLiteral("pelorix2"); }
QString entry() { return QStringLiteral("FTP_PASSWORD"); }

// Runs a keychain job to its end, waiting a bounded time: a secret service that does not
// answer must not hang the program. Answers whether it ended without error.
bool finish(QKeychain::Job& job)
{
    if (!QCoreApplication::instance()) {
        return false;
    }
    job.setAutoDelete(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    job.start();
    if (!done) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return done && job.error() == QKeychain::NoError;
}

// Reads the key from an open file, after checking it is the user's and no one else's.
std::optional<SecretBox::Key> readKey(int fd, const QString& path)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        throw fileError(FileStep::Read, path, qt_error_string(errno));
    }
    if (st.st_uid != ::geteuid() || !S_ISREG(st.st_mode)) {
        throw Error(QStringLiteral("The key file \"%1\" is not the user's own")
                        .arg(QDir::toNativeSeparators(path)));
    }
    if ((st.st_mode & 077) != 0) {
        ::fchmod(fd, 0600);
    }
    SecretBox::Key key;
    if (::read(fd, key.data(), key.size()) != ssize_t(key.size())) {
        return std::nullopt;
    }
    return key;
}

// The user's key: read from its file, or made and written there (0600) on first use.
SecretBox::Key userKey()
{
    const QString path = PasswordVault::keyFilePath();
    const QByteArray native = QFile::encodeName(path);
    const int existing = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (existing >= 0) {
        const auto key = readKey(existing, path);
        ::close(existing);
        if (key) {
            return *key;
        }
        // A cut key file opens nothing; a new key protects the next save.
        ::unlink(native.constData());
    }
    makeSettingsFolderPrivate();
    const int fd
        = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        throw fileError(FileStep::Create, path, qt_error_string(errno));
    }
    const SecretBox::Key key = SecretBox::randomKey();
    const bool written = ::write(fd, key.data(), key.size()) == ssize_t(key.size());
    const int error = errno;
    const bool synced = written && ::fsync(fd) == 0;
    ::close(fd);
    if (!synced) {
        ::unlink(native.constData());
        throw fileError(FileStep::Write, path, qt_error_string(written ? EIO : error));
    }
    return key;
}

} // namespace

QString PasswordVault::keyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/ftp-password.key");
}

bool PasswordVault::useSecretService() const
{
    switch (m_backend) {
    case Backend::SecretService:
        return true;
    case Backend::KeyFile:
        return false;
    case Backend::Automatic:
        break;
    }
    // Without a session bus D-Bus would try to start one; there is no secret service then.
    return qEnvironmentVariable("PELORIX_SECRET_STORE") != QLatin1String("file")
        && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

QString PasswordVault::protect(const QString& plain) const
{
    if (plain.isEmpty()) {
        return {};
    }
    if (useSecretService()) {
        QKeychain::WritePasswordJob job(service());
        job.setKey(entry());
        job.setTextData(plain);
        if (finish(job)) {
            return inService;
        }
    }
    return SecretBox::seal(userSealed, userKey(), plain);
}

QString PasswordVault::open(const QString& stored) const
{
    if (stored.startsWith(inService)) {
        QKeychain::ReadPasswordJob job(service());
        job.setKey(entry());
        return finish(job) ? job.textData() : QString();
    }
    if (stored.startsWith(userSealed)) {
        if (const auto plain = SecretBox::open(userSealed, userKey(), stored)) {
            return *plain;
        }
    }
    if (const auto plain = SecretBox::open(firstVersion, SecretBox::firstVersionKey(), stored)) {
        return *plain;
    }
    return stored;
}

QString PasswordVault::sealAnew(const QString& stored) const
{
    if (stored.isEmpty() || stored.startsWith(inService)) {
        return stored;
    }
    if (stored.startsWith(userSealed) && SecretBox::open(userSealed, userKey(), stored)) {
        return stored;
    }
    return protect(open(stored));
}

bool sealStoredPasswordAnew(InstallRec& rec, const PasswordKeeper& keeper)
{
    const QString token = keeper.sealAnew(rec.ftpPasswordToken);
    if (token == rec.ftpPasswordToken) {
        return false;
    }
    rec.ftpPasswordToken = token;
    SaveSettings(rec);
    return true;
}

} // namespace pelorix
