// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/instanceguard.h"

#include "app/parameterpaths.h"
#include "core/error.h"
#include "core/handoffrecord.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMetaMethod>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <utility>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelorix {

namespace {

constexpr int handOffAttempts = 11;
constexpr unsigned long retryDelayMs = 1000;
constexpr int connectTimeoutMs = 5000;
constexpr int writeTimeoutMs = 5000;
constexpr char handledByte = '\x06';

QString userName()
{
#ifdef Q_OS_UNIX
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name) {
        return QString::fromLocal8Bit(entry->pw_name);
    }
    return QString::number(geteuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

QString baseName(const QString& identifier) { return identifier + QLatin1Char('-') + userName(); }

QString creationError(const QString& name, int code)
{
    return QStringLiteral("Error creating shared memory %1 (%2)").arg(name).arg(code);
}

#ifdef Q_OS_UNIX
// A socket's path holds at most this many bytes (the address's room less its closing zero).
constexpr qsizetype maxSocketPath = 107;

// Where the socket goes when the hand-off folder's path is too long for one: short whatever the
// home is, and private like the hand-off folder.
QString shortSocketFolder()
{
    return QStringLiteral("/tmp/pelorix2-") + QString::number(geteuid());
}
#endif

// Makes folder when missing (mode 0700); an Error when it is not a folder of this user alone.
void makePrivateFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(folder);
    QDir().mkpath(QFileInfo(folder).absolutePath());
    if (mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        throw Error(creationError(folder, errno));
    }
    // Whatever holds the name now, made by us a moment ago or found there, is used only when
    // it is a folder of this user that nobody else may enter.
    struct stat info { };
    if (lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()
        || (info.st_mode & 0077) != 0) {
        throw Error(QStringLiteral("The folder %1 is not a private folder of this user (owner "
                                   "only, mode 0700); the program does not start.")
                        .arg(QDir::toNativeSeparators(folder)));
    }
#else
    QDir().mkpath(folder);
#endif
}

void requireHandler(const std::function<void(const QString&)>& OnParameter)
{
    if (!OnParameter) {
        throw Error(QStringLiteral("OnParameter cannot be nil"));
    }
}

#ifdef Q_OS_UNIX
// Whoever runs at the other end of a connected local socket; false when the system cannot say.
bool peerIsThisUser(const QLocalSocket& socket)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    const auto fd = int(socket.socketDescriptor());
    return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && size == sizeof peer && peer.uid == geteuid();
}
#else
// Windows names the server per user and lets only that user connect.
bool peerIsThisUser(const QLocalSocket&) { return true; }
#endif

enum class Delivery { handled, retry, unanswered };

// One attempt to hand the record over.
Delivery deliver(const QString& name, const QByteArray& record, int answerTimeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(connectTimeoutMs)) {
        return Delivery::retry;
    }
    // The folder is the user's own, but a server there could still have been started by
    // someone else (root, a program running under another account): it learns nothing.
    if (!peerIsThisUser(socket)) {
        socket.abort();
        throw Error(QStringLiteral("The program answering at %1 belongs to another user; "
                                   "nothing was handed over to it.")
                        .arg(QDir::toNativeSeparators(name)));
    }
    socket.write(record);
    const QDeadlineTimer writing(writeTimeoutMs);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(writing.remainingTime()))) {
            return writing.hasExpired() ? Delivery::unanswered : Delivery::retry;
        }
    }
    // The first instance answers as soon as it has the record, but one that hangs must not
    // keep this start waiting for ever.
    const QDeadlineTimer answer(answerTimeoutMs);
    while (socket.bytesAvailable() < 1 && socket.state() == QLocalSocket::ConnectedState) {
        if (!socket.waitForReadyRead(int(answer.remainingTime())) && answer.hasExpired()) {
            return Delivery::unanswered;
        }
    }
    if (socket.bytesAvailable() >= 1 && socket.read(1).front() == handledByte) {
        return Delivery::handled;
    }
    return Delivery::retry;
}

void handOver(const QString& name, const QStringList& parameters, int answerTimeoutMs)
{
    const QByteArray record = encodeHandOffRecord(parameters);
    // The first instance drops anything larger, so it is not sent at all.
    if (record.size() > maxHandOffRecordSize) {
        return;
    }
    for (int attempt = 1; attempt <= handOffAttempts; ++attempt) {
        switch (deliver(name, record, answerTimeoutMs)) {
        case Delivery::handled:
            return;
        case Delivery::unanswered:
            // Sent again, a record the first instance is still working on would open twice.
            std::fprintf(stderr,
                "pelorix2: the running instance did not answer within %d seconds; it may "
                "still open what was handed over.\n",
                (answerTimeoutMs + 999) / 1000);
            return;
        case Delivery::retry:
            break;
        }
        if (attempt < handOffAttempts) {
            QThread::msleep(retryDelayMs);
        }
    }
}

} // namespace

InstanceGuard::InstanceGuard(QObject* parent)
    : QObject(parent)
{
    if (QCoreApplication::instance()) {
        m_parameters = QCoreApplication::arguments().mid(1);
    }
}

InstanceGuard::~InstanceGuard() = default;

QString InstanceGuard::handOffFolder()
{
    // The session's runtime folder when there is one, else the user's cache folder: never the
    // shared temporary folder, where another user could make the folder first.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty()) {
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    }
    return base + QStringLiteral("/pelorix2");
}

QString InstanceGuard::privateHandOffFolder()
{
    const QString folder = handOffFolder();
    makePrivateFolder(folder);
    return folder;
}

QString InstanceGuard::lockFilePath(const QString& identifier)
{
    return handOffFolder() + QLatin1Char('/') + baseName(identifier) + QStringLiteral(".lock");
}

QString InstanceGuard::serverName(const QString& identifier)
{
#ifdef Q_OS_UNIX
    // Beside the lock in the user's private folder, where no other user can put a socket of
    // that name first.
    const QString beside = handOffFolder() + QLatin1Char('/') + baseName(identifier);
    if (QFile::encodeName(beside).size() <= maxSocketPath) {
        return beside;
    }
    // A long home passes the socket's limit there: a name hashed from that path, so each home
    // and identifier keeps its own, in a short private folder.
    const QByteArray hash
        = QCryptographicHash::hash(QFile::encodeName(beside), QCryptographicHash::Sha256).toHex();
    return shortSocketFolder() + QLatin1Char('/') + QString::fromLatin1(hash.left(32));
#else
    return baseName(identifier);
#endif
}

bool InstanceGuard::AlreadyRunning(
    const QString& identifier, const QString& mainWindowClass, bool handOver)
{
    return AlreadyRunning(identifier, mainWindowClass, handOver, m_parameters);
}

bool InstanceGuard::AlreadyRunning(const QString& identifier, const QString& mainWindowClass,
    bool handOverParameters, const QStringList& parameters)
{
    if (m_asked) {
        throw Error(QStringLiteral("Do not call AlreadyRunning more than once!"));
    }
    m_asked = true;
    m_parameters = parameters;
    m_mainWindowClass = mainWindowClass;

    privateHandOffFolder();
    const QString lockPath = lockFilePath(identifier);
    const QString name = serverName(identifier);
    if (QFileInfo(name).absolutePath() != handOffFolder()) {
        makePrivateFolder(QFileInfo(name).absolutePath());
    }
    auto lock = std::make_unique<QLockFile>(lockPath);
    // A live first instance may have started long ago: only a dead owner makes a lock stale.
    lock->setStaleLockTime(0);
    bool first = lock->tryLock(0);
    if (!first && lock->error() != QLockFile::LockFailedError) {
        throw Error(creationError(lockPath, static_cast<int>(lock->error())));
    }
    if (first) {
        m_lock = std::move(lock);
        first = listen(name);
        if (!first) {
            m_lock.reset();
        }
    }
    if (first) {
        return false;
    }
    if (handOverParameters && !mainWindowClass.isEmpty() && !m_parameters.isEmpty()) {
        // The first instance runs in a folder of its own: names go over absolute.
        handOver(name, absoluteParameters(m_parameters, QDir::currentPath()), m_answerTimeoutMs);
    }
    return true;
}

// False when a live instance already listens on the name (its lock file was lost).
bool InstanceGuard::listen(const QString& name)
{
    // Asked before listening: with access options the server replaces a socket file of that
    // name without looking, and would cut a live instance off.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(connectTimeoutMs)) {
        probe.abort();
        return false;
    }
    // Only a name nobody answers on is left over from an instance that was killed.
    if (probe.error() == QLocalSocket::ConnectionRefusedError) {
        QLocalServer::removeServer(name);
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceGuard::acceptConnections);
    errno = 0;
    if (m_server->listen(name)) {
        return true;
    }
    // The system's code says more than the server's error kind, which is often "unknown".
    const int code = errno != 0 ? errno : static_cast<int>(m_server->serverError());
    delete m_server;
    m_server = nullptr;
    throw Error(creationError(name, code));
}

void InstanceGuard::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Only the user's own later starts hand over; anyone else is cut off unheard.
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto received = std::make_shared<QByteArray>();
        auto done = std::make_shared<bool>(false);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this,
            [this, socket, received, done] { readHandOff(socket, *received, *done); });
    }
}

void InstanceGuard::readHandOff(QLocalSocket* socket, QByteArray& received, bool& done)
{
    if (done) {
        socket->readAll();
        return;
    }
    received += socket->readAll();
    if (received.size() < handOffHeaderSize) {
        return;
    }
    // The size is known from the header, so an oversized record is refused before it is read.
    const std::optional<qsizetype> length = handOffRecordLength(received);
    if (!length || received.size() > *length) {
        done = true;
        socket->abort();
        return;
    }
    if (received.size() < *length) {
        return;
    }
    done = true;
    const QByteArray record = std::exchange(received, {});
    if (!isSignalConnected(QMetaMethod::fromSignal(&InstanceGuard::handOffReceived))) {
        // No window yet: the sender tries again a second later.
        socket->disconnectFromServer();
        return;
    }
    // Answered as soon as it is here: the window may be asking the user something, or opening
    // the file may ask, and the later start would wait for that answer. The record is handled
    // once the socket's readyRead has returned, so a question's loop cannot free the socket
    // inside its own signal.
    socket->write(&handledByte, 1);
    socket->disconnectFromServer();
    QMetaObject::invokeMethod(
        this, [this, record] { emit handOffReceived(record); }, Qt::QueuedConnection);
}

void InstanceGuard::HandleOwnParameters(
    const std::function<void(const QString&)>& OnParameter) const
{
    requireHandler(OnParameter);
    for (const QString& parameter : m_parameters) {
        OnParameter(parameter);
    }
}

void InstanceGuard::HandleHandOff(
    const QByteArray& record, const std::function<void(const QString&)>& OnParameter)
{
    requireHandler(OnParameter);
    const std::optional<QStringList> parameters = decodeHandOffRecord(record);
    if (!parameters) {
        return;
    }
    for (const QString& parameter : *parameters) {
        OnParameter(parameter);
    }
}

} // namespace pelorix
