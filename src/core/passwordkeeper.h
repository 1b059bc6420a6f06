// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace pelorix {

/// How the windows that show or send the FTP password reach it. The settings record keeps only
/// the stored token (InstallRec::ftpPasswordToken), so loading the settings opens nothing; the
/// program hands the windows that need the password the one keeper it has (PasswordVault).
class PasswordKeeper {
public:
    virtual ~PasswordKeeper() = default;

    /// The token the store keeps for plain: empty for an empty password. Throws Error when the
    /// password cannot be protected.
    virtual QString protect(const QString& plain) const = 0;
    /// The password of a stored token; a token that opens nothing is a plain password written
    /// earlier, and is that password.
    virtual QString open(const QString& stored) const = 0;
    /// stored itself when it is empty or kept the current way; otherwise (a plain password, or
    /// one kept an older way) the password it holds, protected anew. Throws as protect does.
    virtual QString sealAnew(const QString& stored) const = 0;
};

} // namespace pelorix
