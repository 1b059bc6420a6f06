// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace pelorix {

/// Where the FTP password is kept at rest: the desktop's secret service when one answers,
/// otherwise sealed with a random key of the user's own, kept in a file only the user can read.
class PasswordVault {
public:
    enum class Backend {
        Automatic, // the secret service when one answers; PELORIX_SECRET_STORE=file forbids it
        SecretService,
        KeyFile,
    };

    explicit PasswordVault(Backend backend = Backend::Automatic)
        : m_backend(backend)
    {
    }

    /// The value the store keeps for plain: empty for an empty password, "pxk1:" when the
    /// secret service took it, else "pxp2:" and the sealed password. Throws Error when the key
    /// file cannot be made.
    QString protect(const QString& plain) const;
    /// The password of a stored value: from the secret service ("pxk1:", empty when it does not
    /// answer), the user's key ("pxp2:") or the first version's machine key ("pxp1:"); a value
    /// that opens none of these is a plain password written earlier, and is that password.
    QString open(const QString& stored) const;

    /// The file of the user's key, in the user's config folder.
    static QString keyFilePath();

private:
    bool useSecretService() const;

    Backend m_backend;
};

} // namespace pelorix
