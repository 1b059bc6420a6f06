// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pelorix {

/// The SSH host keys the user trusts, in OpenSSH's known_hosts format: the user's own file,
/// which is read and added to, and the system-wide one, which is only read. Lines may name
/// hosts by pattern ("*", "?", "!"), as "[host]:port", or hashed ("|1|salt|hash"), and may be
/// marked "@revoked"; "@cert-authority" lines are left alone.
class KnownHosts {
public:
    enum class Match {
        Known, // a line names the host with this key
        Unknown, // no line names the host with a key of this type
        Changed, // lines name the host with another key of this type
        Revoked, // the key is marked revoked
    };
    struct Result {
        Match match = Match::Unknown;
        QStringList knownFingerprints; // Changed: the fingerprints the file holds for the host
        QString where; // Changed, Revoked: "file, line N" of the first such line
    };

    /// The user's file and the system's files to read besides it.
    explicit KnownHosts(
        QString userFile, QStringList systemFiles = { QStringLiteral("/etc/ssh/ssh_known_hosts") });

    /// ~/.ssh/known_hosts of the user running the program.
    static QString userFilePath();

    /// Checks the key (the server's key blob in the SSH wire format) of host at port against
    /// the files; files that are missing or unreadable count as empty.
    Result check(const QString& host, int port, const QByteArray& key) const;
    /// Adds a line for host and port with key at the end of the user's file, as OpenSSH does
    /// ("host" for port 22, "[host]:port" otherwise), making ~/.ssh (0700) when it is missing.
    /// Throws Error with the system's text when the file cannot be written.
    void add(const QString& host, int port, const QByteArray& key) const;

    /// The key's type from its blob ("ssh-ed25519", "ssh-rsa", ...); empty when malformed.
    static QByteArray keyType(const QByteArray& key);
    /// OpenSSH's fingerprint of a key blob: "SHA256:" and the unpadded base64 of its hash.
    static QString fingerprint(const QByteArray& key);
    /// The name OpenSSH looks up for host and port: "host", or "[host]:port" off port 22.
    static QString lookupName(const QString& host, int port);

    const QString& userFile() const { return m_userFile; }

private:
    QString m_userFile;
    QStringList m_systemFiles;
};

} // namespace pelorix
