// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace pelorix {

/// Keeps one instance per user: the first start owns a lock file and a local server, a later
/// start hands its command-line parameters to the first and is told to end.
class InstanceGuard : public QObject {
    Q_OBJECT
public:
    /// Takes the process's own parameters from QCoreApplication::arguments(), when there is
    /// an application object.
    explicit InstanceGuard(QObject* parent = nullptr);
    ~InstanceGuard() override;

    /// Whether another instance owns the session; when it does and handOver is set, the own
    /// parameters have been handed to it when this returns, which takes them at once and opens
    /// them in its own time (or the wait for its answer ran out, said on standard error). Once per
    /// guard; a failure to create the lock or the server, a hand-off folder that is not private,
    /// and a server of another user are Errors.
    bool AlreadyRunning(const QString& identifier, const QString& mainWindowClass, bool handOver);
    /// The same with the parameters given, in place of the command line's.
    bool AlreadyRunning(const QString& identifier, const QString& mainWindowClass, bool handOver,
        const QStringList& parameters);

    /// Calls OnParameter once for each own parameter, in order.
    void HandleOwnParameters(const std::function<void(const QString&)>& OnParameter) const;
    /// Calls OnParameter once for each parameter of a received record; a malformed record is
    /// dropped.
    static void HandleHandOff(
        const QByteArray& record, const std::function<void(const QString&)>& OnParameter);

    const QStringList& parameters() const { return m_parameters; }
    const QString& mainWindowClass() const { return m_mainWindowClass; }

    /// How long a later start waits for the first instance to say it has handled the
    /// parameters; past it the later start ends and says so on standard error.
    void setAnswerTimeout(int ms) { m_answerTimeoutMs = ms; }

    /// The folder of the lock and the server: "pelorix2" in the session's runtime folder, or
    /// in the user's cache folder when the session has none.
    static QString handOffFolder();
    /// Makes handOffFolder when missing (mode 0700) and answers it; an Error when it is not a
    /// folder that belongs to this user alone.
    static QString privateHandOffFolder();
    /// The lock file that marks the first instance for this identifier and user.
    static QString lockFilePath(const QString& identifier);
    /// The name the first instance listens on for this identifier and user: beside the lock,
    /// or, where that path is too long for a socket (a long home), a name hashed from it in a
    /// short private folder of the user's.
    static QString serverName(const QString& identifier);

signals:
    /// A later start's record has arrived (on this object's thread). The sender was told on
    /// arrival that it is taken, and has ended; with no slot connected yet it is turned away
    /// and tries again.
    void handOffReceived(const QByteArray& record);

private:
    bool listen(const QString& name);
    void acceptConnections();
    void readHandOff(QLocalSocket* socket, QByteArray& received, bool& done);

    bool m_asked = false;
    int m_answerTimeoutMs = 30000;
    QStringList m_parameters;
    QString m_mainWindowClass;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace pelorix
