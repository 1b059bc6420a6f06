// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ftp/ftpclient.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace pelorix {

/// The project's fault-injecting FTP server on 127.0.0.1, serving a temporary folder for the
/// life of this object.
class FtpTestServer {
public:
    static constexpr const char* user = "pelorix";
    static constexpr const char* password = "Pa55-w0rd!x";

    /// Starts the server in mode (see ftpfaultserver.py); port() is 0 when it did not start.
    explicit FtpTestServer(const QString& mode = QStringLiteral("ok"))
    {
        QDir(m_root.path()).mkdir(QStringLiteral("sub"));
        const QString script = qEnvironmentVariable("PELORIX_SOURCE_DIR")
            + QStringLiteral("/tests/ftp/ftpfaultserver.py");
        QString python = qEnvironmentVariable("PELORIX_PYTHON");
        if (python.isEmpty()) {
            python = QStringLiteral("python3");
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(python,
            { script, m_root.path(), QStringLiteral("--mode"), mode, QStringLiteral("--user"),
                QString::fromLatin1(user), QStringLiteral("--password"),
                QString::fromLatin1(password) });
        if (!m_process.waitForStarted(10000)) {
            return;
        }
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) { }
        m_port = m_process.readLine().trimmed().toInt();
    }
    ~FtpTestServer()
    {
        // Closing its input ends the server; a kill is the fallback.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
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
    QProcess m_process;
    int m_port = 0;
};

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
