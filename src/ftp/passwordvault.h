// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/passwordkeeper.h"
#include "core/settings.h"

#include <QString>

namespace pelorix {

/// Where the FTP password is kept at rest: the desktop's secret service when one answers,
/// otherwise sealed with a random key of the user's own, kept in a file only the user can read.
class PasswordVault final : public PasswordKeeper {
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
    QString protect(const QString& plain) const override;
    /// The password of a stored value: from the secret service ("pxk1:", empty when it does not
    /// answer), the user's key ("pxp2:") or the first version's machine key ("pxp1:"); a value
    /// that opens none of these is a plain password written earlier, and is that password.
    QString open(const QString& stored) const override;
    /// Only a "pxk1:" token, or a "pxp2:" one that opens with the user's key, is kept as it is.
    QString sealAnew(const QString& stored) const override;

    /// The file of the user's key, in the user's config folder.
    static QString keyFilePath();

private:
    bool useSecretService() const;

    Backend m_backend;
};

/// What the program that opens the password does once it has loaded the settings: a token kept
/// an older way (a plain password, or one sealed with the first version's machine key, which
/// anyone on the machine can derive) is sealed anew in rec and the store saved at once, so a
/// copy of the file no longer opens for another user. Answers whether the store was saved.
/// Throws Error when the password cannot be protected or the store cannot be written.
bool sealStoredPasswordAnew(InstallRec& rec, const PasswordKeeper& keeper = PasswordVault());

} // namespace pelorix
