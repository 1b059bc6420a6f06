// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace pelorix {

/// Protects a short secret (the FTP password) at rest with a key bound to this machine, so the
/// settings store never holds it in clear.
class SecretBox {
public:
    /// The protected text "pxp1:" + base64(nonce + box) of plain; a fresh nonce each call.
    static QString protect(const QString& plain);
    /// The plain text of a protected value; nothing when stored is not a value protected on this
    /// machine (no prefix, bad encoding, or a box that does not open).
    static std::optional<QString> unprotect(const QString& stored);
};

} // namespace pelorix
