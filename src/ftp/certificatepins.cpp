// SPDX-License-Identifier: GPL-3.0-or-later
#include "ftp/certificatepins.h"

#include "core/fileerrors.h"
#include "core/inifile.h"
#include "core/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pelorix {

namespace {

// Keeps one fingerprint per host in an INI file that is read afresh on every lookup and every
// change, so edits made by hand take effect without a restart. Both directions pass the host
// through keyOf, so " Example.ORG" and "example.org" share one entry.
QString section() { return QStringLiteral("FTPS"); }

QString keyOf(const QString& host) { return host.trimmed().toLower(); }

} // namespace

CertificatePins::CertificatePins()
    : CertificatePins(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/trusted-certificates.ini"))
{
}

CertificatePins::CertificatePins(QString path)
    : m_path(std::move(path))
{
}

QString CertificatePins::pinFor(const QString& host) const
{
    IniFile file;
    file.load(m_path);
    // Upper case matches what fingerprintOf produces, since verifyCertificate compares the two
    // exactly.
    return file.value(section(), keyOf(host)).trimmed().toUpper();
}

void CertificatePins::pin(const QString& host, const QString& fingerprint) const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            throw folderError(folder);
        }
        // Only a folder created here is limited to its owner; one that already exists keeps its
        // permissions.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (!QFileInfo::exists(m_path)) {
        // Said in the file, for the user who removes a pin by hand.
        writeTextFile(m_path,
            { QStringLiteral("; Server certificates trusted for FTP with TLS: host=SHA-256 "
                             "fingerprint. Remove a line to be asked again."),
                u'[' + section() + u']' });
    }
    IniFile file;
    file.load(m_path);
    // Setting the same key again replaces the host's earlier fingerprint.
    file.setValue(section(), keyOf(host), fingerprint);
    file.save();
}

} // namespace pelorix
