// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/error.h"
#include "core/passwordkeeper.h"
#include "core/settings.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace pelorix {

/// Where and as whom to upload; taken from the settings at the moment of each upload.
struct FtpAccount {
    QString host;
    int port = 21;
    QString user;
    QString password;
    FtpProtocol protocol = FtpProtocol::Ftp;
};

/// A server the user has not yet chosen to trust: a certificate no authority vouches for (FTP
/// with TLS), or a host key that known_hosts does not hold (SFTP). Nothing was sent to it.
struct TrustRequest {
    enum class Kind { Certificate, HostKey };
    Kind kind = Kind::Certificate;
    QString host;
    int port = 0;
    QString fingerprint; // the certificate's SHA-256 fingerprint, or the host key's
    QByteArray hostKey; // HostKey: the key as the server sent it
    QString question; // what the user is asked, with the fingerprint
};

/// The upload stopped at a server that the user may choose to trust (FtpClient::trust); the
/// text says why it is not trusted yet.
class UntrustedServer : public Error {
public:
    UntrustedServer(QString text, TrustRequest request)
        : Error(std::move(text))
        , m_request(std::move(request))
    {
    }
    const TrustRequest& request() const { return m_request; }

private:
    TrustRequest m_request;
};

/// Limits, in seconds, on each way an upload can hang.
struct FtpTimeouts {
    int connect = 60; // the connection with the server's greeting and the login
    int reply = 60; // each server reply
    int accept = 60; // the server connecting back for an active data connection
    int stall = 60; // a transfer that moves no byte
};

/// Uploads one file at a time over one FTP connection kept between uploads, as the upload
/// window's FTP component. Not for use from two threads at once.
class FtpClient {
public:
    enum class Outcome { Done, Cancelled };
    using StatusSink = std::function<void(const QString& line)>;
    using ProgressSink = std::function<void(std::int64_t sent, std::int64_t total)>;

    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    /// Sets up the FTP library; call once from main() before any thread starts.
    static void initLibrary();
    /// The port to connect to for the stored FTP_PORT: itself when 1 to 65535, else the
    /// protocol's standard port.
    static int portFor(int storedPort, FtpProtocol protocol = FtpProtocol::Ftp);
    /// The account of the settings, its password opened by passwords; throws Error when
    /// FTP_PROTOCOL names no protocol.
    static FtpAccount accountOf(const InstallRec& rec, const PasswordKeeper& passwords);

    /// Replaces the time-outs for the next uploads.
    void setTimeouts(const FtpTimeouts& timeouts) { m_timeouts = timeouts; }
    /// Passive data connections from the start instead of active ones (default off).
    void setPassive(bool passive) { m_passive = passive; }
    /// Uploads go to NAME.part and are renamed to NAME once complete (default on), so a broken
    /// transfer never leaves part of a file under the real name.
    void setTemporaryName(bool on) { m_temporaryName = on; }
    /// Certificates of the authorities that FTP with TLS trusts, instead of the system's.
    void setCertificateAuthorities(const QString& pemFile) { m_caFile = pemFile; }
    /// Where the status lines go; called on the uploading thread.
    void setStatusSink(StatusSink sink) { m_status = std::move(sink); }
    /// Where the bytes sent so far go; called on the uploading thread, a few times a second.
    void setProgressSink(ProgressSink sink) { m_progress = std::move(sink); }

    /// Logs in unless a connection is still open, changes into folder when it is not empty,
    /// stores localPath under its own name and disconnects. Throws Error with the library's
    /// text and the server's reply on any failure; a failure before the store keeps the
    /// connection for the next upload. Cancelled when cancel turns true meanwhile.
    Outcome upload(const FtpAccount& account, const QString& folder, const QString& localPath,
        const std::atomic<bool>& cancel);

    /// Remembers the user's choice to trust the server of request: pins the certificate, or
    /// adds the host key to known_hosts. Throws Error when that cannot be stored.
    static void trust(const TrustRequest& request);

    /// Whether a connection from an earlier upload is still open.
    bool connected() const { return m_connected; }

    struct Transfer; // one perform's state, seen by the library's callbacks

private:
    int perform(Transfer& transfer);
    void status(const QString& line) const;
    void onDebugText(Transfer& transfer, int type, const char* data, std::size_t size);
    QString failureText(int code, const Transfer& transfer) const;
    void throwIfUntrusted(const Transfer& transfer) const;
    void flushClosing(Transfer& transfer);

    void* m_curl = nullptr;
    FtpTimeouts m_timeouts;
    bool m_passive = false;
    bool m_temporaryName = true;
    bool m_connected = false;
    QString m_caFile;
    StatusSink m_status;
    ProgressSink m_progress;
    QString m_lastRefusal; // the last 4xx/5xx reply of the running perform
    std::unique_ptr<char[]> m_errorBuffer;
};

} // namespace pelorix
