// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/instanceguard.h"

#include "app/parameterpaths.h"
#include "core/error.h"
#include "core/handoffrecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMetaMethod>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <utility>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace pelorix {

namespace {

constexpr int handOffAttempts = 11;
constexpr unsigned long retryDelayMs = 1000;
constexpr int connectTimeoutMs = 5000;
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

QString runtimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

QString baseName(const QString& identifier) { return identifier + QLatin1Char('-') + userName(); }

QString creationError(const QString& name, int code)
{
    return QStringLiteral("Error creating shared memory %1 (%2)").arg(name).arg(code);
}

void requireHandler(const std::function<void(const QString&)>& OnParameter)
{
    if (!OnParameter) {
        throw Error(QStringLiteral("OnParameter cannot be nil"));
    }
}

// One attempt; true once the first instance has said it handled the record.
bool deliver(const QString& name, const QByteArray& record)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(connectTimeoutMs)) {
        return false;
    }
    socket.write(record);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(-1)) {
            return false;
        }
    }
    // The first instance may be importing a large log: it answers when it is done.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(-1)) {
            break;
        }
    }
    return socket.bytesAvailable() >= 1 && socket.read(1).front() == handledByte;
}

void handOver(const QString& name, const QStringList& parameters)
{
    const QByteArray record = encodeHandOffRecord(parameters);
    // The first instance drops anything larger, so it is not sent at all.
    if (record.size() > maxHandOffRecordSize) {
        return;
    }
    for (int attempt = 1; attempt <= handOffAttempts; ++attempt) {
        if (deliver(name, record)) {
            return;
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

QString InstanceGuard::lockFilePath(const QString& identifier)
{
    return runtimeFolder() + QLatin1Char('/') + baseName(identifier) + QStringLiteral(".lock");
}

QString InstanceGuard::serverName(const QString& identifier)
{
#ifdef Q_OS_UNIX
    // Beside the lock in the user's own runtime folder, where no other user can put a socket
    // of that name first.
    return runtimeFolder() + QLatin1Char('/') + baseName(identifier);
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

    const QString lockPath = lockFilePath(identifier);
    const QString name = serverName(identifier);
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
        handOver(name, absoluteParameters(m_parameters, QDir::currentPath()));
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
    const QPointer<QLocalSocket> alive(socket);
    emit handOffReceived(record);
    if (alive && alive->state() == QLocalSocket::ConnectedState) {
        alive->write(&handledByte, 1);
        alive->disconnectFromServer();
    }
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
