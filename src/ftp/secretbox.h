// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLatin1StringView>
#include <QString>
#include <array>
#include <optional>

namespace pelorix {

/// A short secret (the FTP password) sealed with a key: libsodium's secret box, written as
/// prefix + base64(nonce + box).
class SecretBox {
public:
    using Key = std::array<unsigned char, 32>;

    /// The sealed text of plain; a fresh nonce each call.
    static QString seal(QLatin1StringView prefix, const Key& key, const QString& plain);
    /// The plain text of a sealed value; nothing when stored lacks the prefix, is not base64
    /// or does not open with key.
    static std::optional<QString> open(
        QLatin1StringView prefix, const Key& key, const QString& stored);
    /// A new random key.
    static Key randomKey();
    /// The key the first version derived from the machine id (readable by anyone on the
    /// machine): only for opening its "pxp1:" values, never for sealing.
    static const Key& firstVersionKey();
};

} // namespace pelorix
