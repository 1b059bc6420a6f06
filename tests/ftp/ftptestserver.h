// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ftp/ftpclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <optional>

namespace pelorix {

/// The test password, which the servers take on their input: process arguments are there for
/// any user of the machine to read.
inline constexpr const char* testPassword = "Pa55-w0rd!x";

/// A server script of tests/ftp run by the system's python3 for the life of this object: it is
/// given the test password on its input, prints one line when it is ready (its port, or why it
/// cannot serve) and ends when its input closes.
class ServerScript {
public:
    ServerScript(const QString& name, const QStringList& arguments)
    {
        const QString script
            = qEnvironmentVariable("PELORIX_SOURCE_DIR") + QStringLiteral("/tests/ftp/") + name;
        QString python = qEnvironmentVariable("PELORIX_PYTHON");
        if (python.isEmpty()) {
            python = QStringLiteral("python3");
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(python, QStringList { script } + arguments);
        if (!m_process.waitForStarted(10000)) {
            return;
        }
        m_process.write(QByteArray(testPassword) + '\n');
        while (!m_process.canReadLine() && m_process.waitForReadyRead(20000)) { }
        m_line = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~ServerScript()
    {
        // Closing its input ends the server; a kill is the fallback.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    ServerScript(const ServerScript&) = delete;
    ServerScript& operator=(const ServerScript&) = delete;

    /// What the script printed when it was ready; empty when it did not start.
    const QString& firstLine() const { return m_line; }

private:
    QProcess m_process;
    QString m_line;
};

/// The project's fault-injecting FTP server on 127.0.0.1, serving a temporary folder for the
/// life of this object.
class FtpTestServer {
public:
    static constexpr const char* user = "pelorix";
    static constexpr const char* password = testPassword;

    /// Starts the server in mode (see ftpfaultserver.py), speaking FTP with TLS with a
    /// certificate of kind tls when one is given; port() is 0 when it did not start.
    explicit FtpTestServer(const QString& mode = QStringLiteral("ok"), const QString& tls = {},
        const QString& caFolder = {})
    {
        QDir(m_root.path()).mkdir(QStringLiteral("sub"));
        QStringList arguments { m_root.path(), QStringLiteral("--mode"), mode,
            QStringLiteral("--user"), QString::fromLatin1(user) };
        if (!tls.isEmpty()) {
            arguments << QStringLiteral("--tls") << tls << QStringLiteral("--ca-dir") << caFolder;
        }
        m_script.emplace(QStringLiteral("ftpfaultserver.py"), arguments);
        m_port = m_script->firstLine().toInt();
    }

    int port() const { return m_port; }
    /// The folder the server serves; the account logs in there.
    QString root() const { return m_root.path(); }
    /// The account of the server, with another password when one is given.
    FtpAccount account(const QString& otherPassword = QString()) const
    {
        return { QStringLiteral("127.0.0.1"), m_port, QString::fromLatin1(user),
            otherPassword.isEmpty() ? QString::fromLatin1(password) : otherPassword };
    }

    /// A port on 127.0.0.1 where nothing listens.
    static int closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const int port = probe.serverPort();
        probe.close();
        return port;
    }

private:
    QTemporaryDir m_root;
    std::optional<ServerScript> m_script;
    int m_port = 0;
};

/// A command-line tool's path, from PATH or the system folders it lives in.
inline QString toolPath(const QString& name)
{
    for (const QString& folder : { QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin"),
             QStringLiteral("/bin"), QStringLiteral("/sbin") }) {
        if (QFileInfo(folder + u'/' + name).isExecutable()) {
            return folder + u'/' + name;
        }
    }
    return name;
}

/// Makes an ed25519 key pair at path (path.pub beside it) without a passphrase.
inline bool makeSshKey(const QString& path)
{
    QProcess keygen;
    keygen.start(toolPath(QStringLiteral("ssh-keygen")),
        { QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
            QStringLiteral("-N"), QString(), QStringLiteral("-C"), QStringLiteral("pelorix test"),
            QStringLiteral("-f"), path });
    return keygen.waitForFinished(30000) && keygen.exitCode() == 0 && QFileInfo::exists(path);
}

/// OpenSSH's sshd on 127.0.0.1 with one test user (FtpTestServer's user and password) whose
/// home is a temporary folder, for the life of this object; see sshtestserver.py.
class SshTestServer {
public:
    /// Starts sshd with the private key hostKey; the user may also log in with the key of the
    /// public key file authorizedKey. port() is 0 when it did not start, skipReason() says why.
    explicit SshTestServer(const QString& hostKey, const QString& authorizedKey = {})
    {
        QStringList arguments { m_folder.path(), QStringLiteral("--host-key"), hostKey,
            QStringLiteral("--user"), QString::fromLatin1(FtpTestServer::user) };
        if (!authorizedKey.isEmpty()) {
            arguments << QStringLiteral("--authorized-key") << authorizedKey;
        }
        m_script.emplace(QStringLiteral("sshtestserver.py"), arguments);
        const QString line = m_script->firstLine();
        if (line.startsWith(QLatin1String("SKIP: "))) {
            m_skip = line.mid(6);
        } else if ((m_port = line.toInt()) == 0) {
            m_skip = QStringLiteral("the sshd test script said: \"%1\"").arg(line);
        }
    }

    int port() const { return m_port; }
    QString skipReason() const { return m_skip; }
    /// The test user's home, where SFTP logs in.
    QString home() const { return m_folder.filePath(QStringLiteral("home")); }
    /// The SFTP account of the server, with another password when one is given.
    FtpAccount account(const QString& otherPassword = QString()) const
    {
        return { QStringLiteral("127.0.0.1"), m_port, QString::fromLatin1(FtpTestServer::user),
            otherPassword.isNull() ? QString::fromLatin1(FtpTestServer::password) : otherPassword,
            FtpProtocol::Sftp };
    }

private:
    QTemporaryDir m_folder;
    std::optional<ServerScript> m_script;
    int m_port = 0;
    QString m_skip;
};

/// Everything this process logs through Qt, kept so a test can look for a secret in it.
class LogRecorder {
public:
    static void install()
    {
        static bool installed = false;
        if (!installed) {
            installed = true;
            previous() = qInstallMessageHandler(record);
        }
    }
    static QStringList lines()
    {
        QMutexLocker lock(&mutex());
        return store();
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        {
            QMutexLocker lock(&mutex());
            store() << text;
        }
        if (previous()) {
            previous()(type, context, text);
        }
    }
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList& store()
    {
        static QStringList s;
        return s;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler p = nullptr;
        return p;
    }
};

/// Where the test password shows: in one of texts (status lines, messages), in what this
/// process logged, or in a process's command line on this machine; empty when nowhere.
inline QString passwordSeen(const QStringList& texts)
{
    const QString secret = QString::fromLatin1(FtpTestServer::password);
    for (const QString& text : texts) {
        if (text.contains(secret)) {
            return QStringLiteral("shown: ") + text;
        }
    }
    for (const QString& line : LogRecorder::lines()) {
        if (line.contains(secret)) {
            return QStringLiteral("logged: ") + line;
        }
    }
    // This process and the ones it started (other test runs on the machine are not ours).
    QHash<qint64, qint64> parents;
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        QFile stat(processes.next() + QStringLiteral("/stat"));
        if (stat.open(QIODevice::ReadOnly)) {
            // "pid (name) state ppid ...": the name may hold blanks and parentheses.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
            parents.insert(line.left(line.indexOf(' ')).toLongLong(), rest.value(1).toLongLong());
        }
    }
    const qint64 self = QCoreApplication::applicationPid();
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        qint64 ancestor = it.key();
        for (int depth = 0; depth < 64 && ancestor > 1 && ancestor != self; ++depth) {
            ancestor = parents.value(ancestor);
        }
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(it.key()));
        if (ancestor == self && commandLine.open(QIODevice::ReadOnly)
            && commandLine.readAll().contains(FtpTestServer::password)) {
            return QStringLiteral("in the command line of process %1").arg(it.key());
        }
    }
    return {};
}

/// One upload: its status lines, its failure text ("" when it went through) and the trust it
/// asks for, if any.
struct Run {
    FtpClient::Outcome outcome = FtpClient::Outcome::Done;
    QString error;
    QStringList lines;
    std::optional<TrustRequest> trust;

    /// Where the password shows (passwordSeen); empty when nowhere.
    QString leak() const { return passwordSeen(lines + QStringList { error }); }
    QString all() const { return lines.join(u'\n') + u'\n' + error; }
};

inline Run runUpload(FtpClient& client, const FtpAccount& account, const QString& folder,
    const QString& path, const std::atomic<bool>& cancel)
{
    Run run;
    client.setStatusSink([&run](const QString& line) { run.lines << line; });
    try {
        run.outcome = client.upload(account, folder, path, cancel);
    } catch (const UntrustedServer& e) {
        run.error = e.text();
        run.trust = e.request();
    } catch (const Error& e) {
        run.error = e.text();
    }
    return run;
}

inline Run runUpload(
    FtpClient& client, const FtpAccount& account, const QString& folder, const QString& path)
{
    const std::atomic<bool> cancel { false };
    return runUpload(client, account, folder, path, cancel);
}

/// Time-outs short enough for tests; the login stays under the connect limit.
inline FtpTimeouts testTimeouts() { return { 5, 3, 5, 3 }; }

/// Bytes that an ASCII transfer or a text reading would change: CR LF, lone LF, NUL, high bytes.
inline QByteArray binaryBytes(int size)
{
    QByteArray bytes(size, '\0');
    quint32 x = 12345;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = char(x >> 24);
    }
    const char head[] = { 'a', '\r', '\n', 'b', '\n', '\0' };
    for (int i = 0; i < size && i < int(sizeof head); ++i) {
        bytes[i] = head[i];
    }
    return bytes;
}

} // namespace pelorix
