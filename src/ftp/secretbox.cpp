// SPDX-License-Identifier: GPL-3.0-or-later
#include "ftp/secretbox.h"

#include "core/error.h"

#include <QByteArray>
#include <QFile>
#include <QSysInfo>
#include <array>
#include <sodium.h>

namespace pelorix {

namespace {

using Key = SecretBox::Key;
// Turns a password into printable text under a 32-byte key and back again, with libsodium's
// authenticated secret-key encryption. seal puts nonce, tag and ciphertext into one buffer and
// encodes it; open takes the same layout apart, so the two must change together. The libsodium
// calls come after initSodium, which throws Error when the library does not start.
static_assert(std::tuple_size_v<Key> == crypto_secretbox_KEYBYTES);

void initSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw Error(QStringLiteral("The encryption library could not be initialised"));
    }
}

// Takes the first file that opens and holds more than white space, then falls back to the host
// name. Without the trimming, the trailing newline would enter the hash and give another key.
QByteArray machineId()
{
    for (const char* path : { "/etc/machine-id", "/var/lib/dbus/machine-id" }) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray id = file.readAll().trimmed();
            if (!id.isEmpty()) {
                return id;
            }
        }
    }
    return QSysInfo::machineHostName().toUtf8();
}

} // namespace

const Key& SecretBox::firstVersionKey()
{
    static const Key key = [] {
        initSodium();
        // These bytes go in as the hash's key, without the closing zero. Changing one gives
        // another key, under which older values no longer open.
        static constexpr unsigned char salt[] = "pelorix2 FTP password at rest, v1";
        const QByteArray id = machineId();
        Key k {};
        crypto_generichash(k.data(), k.size(), reinterpret_cast<const unsigned char*>(id.data()),
            static_cast<unsigned long long>(id.size()), salt, sizeof salt - 1);
        return k;
    }();
    return key;
}

Key SecretBox::randomKey()
{
    initSodium();
    Key key;
    randombytes_buf(key.data(), key.size());
    return key;
}

QString SecretBox::seal(QLatin1StringView prefix, const Key& key, const QString& plain)
{
    initSodium();
    QByteArray message = plain.toUtf8();
    // A 5-byte password takes 24 + 16 + 5 = 45 bytes here, so 60 characters of base64 after the
    // prefix.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
        Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
        reinterpret_cast<const unsigned char*>(message.constData()),
        static_cast<unsigned long long>(message.size()), nonce, key.data());
    // Wipes this UTF-8 copy only; plain stays with the caller.
    sodium_memzero(message.data(), static_cast<size_t>(message.size()));
    return prefix + QString::fromLatin1(out.toBase64());
}

std::optional<QString> SecretBox::open(
    QLatin1StringView prefix, const Key& key, const QString& stored)
{
    if (!stored.startsWith(prefix)) {
        return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(prefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    const QByteArray& in = *decoded;
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Exactly 40 bytes is a sealed empty password; anything shorter would make the message size
    // below negative.
    if (in.size() < overhead) {
        return std::nullopt;
    }
    initSodium();
    const auto* nonce = reinterpret_cast<const unsigned char*>(in.constData());
    QByteArray message(in.size() - overhead, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
            nonce + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(in.size() - crypto_secretbox_NONCEBYTES), nonce,
            key.data())
        != 0) {
        return std::nullopt;
    }
    QString plain = QString::fromUtf8(message);
    sodium_memzero(message.data(), static_cast<size_t>(message.size()));
    return plain;
}

} // namespace pelorix
