// SPDX-License-Identifier: GPL-3.0-or-later
#include "ftp/knownhosts.h"

#include "core/error.h"
#include "core/fileerrors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

namespace pelorix {

namespace {

// OpenSSH's wildcard match: "*" any run, "?" any one character.
bool wildcardMatch(QStringView text, QStringView pattern)
{
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starP = -1;
    qsizetype starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') {
        ++p;
    }
    return p == pattern.size();
}

// Whether the host field of a line names the host: a hashed name, or a pattern list in which
// a negated pattern that matches rules the line out.
bool hostFieldMatches(const QString& field, const QString& name)
{
    if (field.startsWith(QLatin1String("|1|"))) {
        const QStringList parts = field.mid(3).split(u'|');
        if (parts.size() != 2) {
            return false;
        }
        const QByteArray salt = QByteArray::fromBase64(parts[0].toLatin1());
        const QByteArray hash = QByteArray::fromBase64(parts[1].toLatin1());
        return !hash.isEmpty()
            && QMessageAuthenticationCode::hash(name.toUtf8(), salt, QCryptographicHash::Sha1)
            == hash;
    }
    bool matched = false;
    for (const QString& entry : field.split(u',', Qt::SkipEmptyParts)) {
        const bool negated = entry.startsWith(u'!');
        const QString pattern = (negated ? entry.mid(1) : entry).toLower();
        if (wildcardMatch(name, pattern)) {
            if (negated) {
                return false;
            }
            matched = true;
        }
    }
    return matched;
}

QByteArray readString(const QByteArray& blob, qsizetype& at)
{
    if (blob.size() - at < 4) {
        return {};
    }
    const auto* p = reinterpret_cast<const unsigned char*>(blob.constData() + at);
    const quint32 length
        = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
    at += 4;
    if (length > quint32(blob.size() - at)) {
        return {};
    }
    const QByteArray text = blob.mid(at, qsizetype(length));
    at += qsizetype(length);
    return text;
}

} // namespace

KnownHosts::KnownHosts(QString userFile, QStringList systemFiles)
    : m_userFile(std::move(userFile))
    , m_systemFiles(std::move(systemFiles))
{
}

QString KnownHosts::userFilePath()
{
    return QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
}

QByteArray KnownHosts::keyType(const QByteArray& key)
{
    qsizetype at = 0;
    return readString(key, at);
}

QString KnownHosts::fingerprint(const QByteArray& key)
{
    QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toBase64();
    while (hash.endsWith('=')) {
        hash.chop(1);
    }
    return QStringLiteral("SHA256:") + QString::fromLatin1(hash);
}

QString KnownHosts::lookupName(const QString& host, int port)
{
    const QString name = host.trimmed().toLower();
    return port == 22 ? name : QStringLiteral("[%1]:%2").arg(name).arg(port);
}

KnownHosts::Result KnownHosts::check(const QString& host, int port, const QByteArray& key) const
{
    const QString name = lookupName(host, port);
    const QByteArray type = keyType(key);
    Result result;
    bool known = false;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& path : QStringList { m_userFile } + m_systemFiles) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        int number = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            ++number;
            if (line.isEmpty() || line.startsWith(u'#')) {
                continue;
            }
            QStringList fields = line.split(blanks, Qt::SkipEmptyParts);
            QString marker;
            if (fields.first().startsWith(u'@')) {
                marker = fields.takeFirst();
            }
            if (fields.size() < 3 || marker == QLatin1String("@cert-authority")
                || !hostFieldMatches(fields[0], name)) {
                continue;
            }
            const QByteArray stored = QByteArray::fromBase64(fields[2].toLatin1());
            const QString where
                = QStringLiteral("%1, line %2").arg(QDir::toNativeSeparators(path)).arg(number);
            if (marker == QLatin1String("@revoked")) {
                if (stored == key) {
                    return { Match::Revoked, {}, where };
                }
            } else if (stored == key) {
                known = true;
            } else if (keyType(stored) == type && !type.isEmpty()) {
                if (result.where.isEmpty()) {
                    result.where = where;
                }
                result.knownFingerprints << fingerprint(stored);
            }
        }
    }
    if (known) {
        return { Match::Known, {}, {} };
    }
    result.match = result.knownFingerprints.isEmpty() ? Match::Unknown : Match::Changed;
    return result;
}

void KnownHosts::add(const QString& host, int port, const QByteArray& key) const
{
    const QString folder = QFileInfo(m_userFile).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            throw folderError(folder);
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Appended, as ssh itself adds a host: the lines already there, and any that ssh adds
    // meanwhile, stay as they are.
    QFile file(m_userFile);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        throw fileError(FileStep::Open, m_userFile, file.errorString());
    }
    QByteArray line
        = lookupName(host, port).toUtf8() + ' ' + keyType(key) + ' ' + key.toBase64() + '\n';
    if (file.size() > 0) {
        QFile reader(m_userFile);
        if (reader.open(QIODevice::ReadOnly) && reader.seek(reader.size() - 1)
            && reader.read(1) != "\n") {
            line.prepend('\n');
        }
    }
    if (file.write(line) != line.size() || !file.flush()) {
        throw fileError(FileStep::Write, m_userFile, file.errorString());
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        throw fileError(FileStep::Write, m_userFile, file.errorString());
    }
}

} // namespace pelorix
