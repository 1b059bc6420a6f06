// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace pelorix {

/// The server certificates the user chose to trust although no authority vouches for them, one
/// a host, by SHA-256 fingerprint: a pinned host is accepted with that certificate and no
/// other. Kept in trusted-certificates.ini in the settings folder.
class CertificatePins {
public:
    /// The pins file in the settings folder of the running program.
    CertificatePins();
    explicit CertificatePins(QString path);

    /// The fingerprint pinned for host ("AB:CD:..."); empty when none is.
    QString pinFor(const QString& host) const;
    /// Pins fingerprint for host, replacing an earlier pin; the file is written whole or not at
    /// all. Throws Error with the system's text when it cannot be written.
    void pin(const QString& host, const QString& fingerprint) const;

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace pelorix
