// SPDX-License-Identifier: GPL-3.0-or-later
#include "ftp/ftpclient.h"

#include "core/error.h"
#include "core/fileerrors.h"
#include "ftp/certificatepins.h"
#include "ftp/knownhosts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace pelorix {

namespace {

using Slist = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// Why a certificate is not trusted, in the words the user is shown.
struct CertificateCheck {
    enum class Outcome { None, Verified, Pinned, Untrusted, Changed };
    Outcome outcome = Outcome::None;
    QString fingerprint;
    QStringList reasons;
    bool trustable = false; // no authority vouches for it: the user may pin it
};

// What known_hosts says of the server's key.
struct HostKeyCheck {
    bool checked = false;
    QByteArray key;
    KnownHosts::Result result;
};

} // namespace

struct FtpClient::Transfer {
    QByteArray url;
    const FtpAccount* account = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    bool passive = false;
    bool probeOnly = false; // log in and change folder, send no file
    bool listFolder = false; // SFTP: the probe lists the folder, as a CWD checks it
    QFile* file = nullptr;
    std::int64_t total = 0;
    std::int64_t sent = 0;
    std::int64_t reported = 0;
    QString readError;
    bool dataBegun = false;
    bool holdClosing = false; // the store's "Disconnected" lines follow its outcome
    bool closed = false; // the connection closed while holdClosing
    QByteArray staleError; // in curl's error buffer, but curl went on after it
    bool bufferNoteSeen = false; // the note that filled curl's error buffer went by
    QString lastNote; // curl's last note after the error buffer went stale
    QString authMethod; // SFTP: how the login went
    QString pin; // FTP with TLS: the pinned fingerprint of the host, if any
    CertificateCheck certificate;
    HostKeyCheck hostKey;
    const KnownHosts* knownHosts = nullptr;
    Slist postQuote { nullptr, &curl_slist_free_all };
    QElapsedTimer sinceProgress;
    FtpClient* client = nullptr;

    bool sftp() const { return account->protocol == FtpProtocol::Sftp; }
    bool tls() const { return account->protocol == FtpProtocol::FtpTls; }

    void debugText(int type, const char* data, std::size_t size)
    {
        client->onDebugText(*this, type, data, size);
    }
    void dataStarts()
    {
        if (!dataBegun) {
            dataBegun = true;
            markStale();
        }
    }
    void markStale()
    {
        staleError = QByteArray(client->m_errorBuffer.get());
        lastNote.clear();
    }
    void progress(std::int64_t now)
    {
        if (client->m_progress && now != reported && sinceProgress.elapsed() >= 100) {
            sinceProgress.restart();
            reported = now;
            client->m_progress(now, total);
        }
    }
    void status(const QString& line) const { client->status(line); }
};

namespace {

CURL* handle(void* curl) { return static_cast<CURL*>(curl); }

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

QString hostOf(const FtpAccount& account) { return account.host.trimmed(); }

// The host as the messages name it: with its port where that is not the protocol's own.
QString shownHost(const FtpAccount& account)
{
    return account.port == defaultFtpPort(account.protocol)
        ? hostOf(account)
        : QStringLiteral("%1 (port %2)").arg(hostOf(account)).arg(account.port);
}

// The server path of folder (empty: the login folder) with name appended. SFTP has no working
// folder: a relative folder is taken from the login folder, "/~/" to curl.
QString serverPath(const FtpAccount& account, const QString& folder, const QString& name)
{
    QString dir = folder;
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) {
        dir.chop(1);
    }
    QString path;
    if (account.protocol == FtpProtocol::Sftp) {
        path = dir.startsWith(QLatin1Char('/')) ? dir : QStringLiteral("/~/") + dir;
    } else {
        // The URL path starts with "/"; an absolute server folder then gives "//folder", which
        // curl sends as "CWD /folder".
        path = QStringLiteral("/") + dir;
    }
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    return path + name;
}

// "ftp://host:port/folder/name", every part encoded, so the name reaches STOR as it is.
QByteArray ftpUrl(const FtpAccount& account, const QString& folder, const QString& name)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (!url) {
        throw Error(QStringLiteral("Out of memory"));
    }
    curl_url_set(
        url.get(), CURLUPART_SCHEME, account.protocol == FtpProtocol::Sftp ? "sftp" : "ftp", 0);
    if (hostOf(account).isEmpty()) {
        throw Error(QStringLiteral("No FTP host is set: enter one on the FTP page of Setup."));
    }
    if (curl_url_set(url.get(), CURLUPART_HOST, hostOf(account).toUtf8().constData(), 0)
        != CURLUE_OK) {
        throw Error(
            QStringLiteral("The FTP host \"%1\" is not a valid host name.").arg(hostOf(account)));
    }
    curl_url_set(url.get(), CURLUPART_PORT, QByteArray::number(account.port).constData(), 0);
    if (curl_url_set(url.get(), CURLUPART_PATH,
            serverPath(account, folder, name).toUtf8().constData(), CURLU_URLENCODE)
        != CURLUE_OK) {
        throw Error(QStringLiteral("The server folder \"%1\" is not valid.").arg(folder));
    }
    char* text = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || !text) {
        throw Error(QStringLiteral("The FTP address cannot be built."));
    }
    QByteArray result(text);
    curl_free(text);
    return result;
}

// A path as curl's SFTP commands take it: quoted, with quotes and backslashes escaped. curl
// reads no "/~/" in a quoted path; the server takes a relative one from the login folder.
QByteArray quotedPath(const QString& folder, const QString& name)
{
    QString dir = folder;
    while (dir.endsWith(QLatin1Char('/'))) {
        dir.chop(1);
    }
    QByteArray quoted = (folder.isEmpty() ? name : dir + QLatin1Char('/') + name).toUtf8();
    quoted.replace('\\', "\\\\");
    quoted.replace('"', "\\\"");
    return '"' + quoted + '"';
}

int debugCallback(CURL*, curl_infotype type, char* data, size_t size, void* userp)
{
    auto* transfer = static_cast<FtpClient::Transfer*>(userp);
    // Only what curl says of itself and what the server answers; never what we send,
    // which carries "PASS".
    if (type == CURLINFO_TEXT || type == CURLINFO_HEADER_IN) {
        transfer->debugText(type, data, size);
    }
    return 0;
}

int progressCallback(void* userp, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
{
    auto* transfer = static_cast<FtpClient::Transfer*>(userp);
    if (transfer->cancel->load()) {
        return 1;
    }
    if (transfer->file) {
        transfer->sent = ulnow;
        transfer->progress(ulnow);
    }
    return 0;
}

size_t readCallback(char* buffer, size_t size, size_t count, void* userp)
{
    auto* transfer = static_cast<FtpClient::Transfer*>(userp);
    transfer->dataStarts();
    // Only the bytes the file had when it was opened: a log still being written is sent
    // as it was, and the size told to the server stays true.
    const std::int64_t left = transfer->total - transfer->file->pos();
    const std::int64_t wanted = std::min<std::int64_t>(left, std::int64_t(size * count));
    if (wanted <= 0) {
        return 0;
    }
    const qint64 got = transfer->file->read(buffer, wanted);
    if (got < 0) {
        transfer->readError = transfer->file->errorString();
        return CURL_READFUNC_ABORT;
    }
    if (got == 0) {
        transfer->readError = QStringLiteral("The file became shorter while it was sent");
        return CURL_READFUNC_ABORT;
    }
    return size_t(got);
}

// The folder listing of the SFTP probe is not kept.
size_t discardCallback(char*, size_t size, size_t count, void*) { return size * count; }

// The server could not open the active data connection; nothing of the file was sent.
bool activeConnectionFailed(CURLcode code, const QString& lastRefusal)
{
    return code == CURLE_FTP_PORT_FAILED || code == CURLE_FTP_ACCEPT_FAILED
        || code == CURLE_FTP_ACCEPT_TIMEOUT
        || (code == CURLE_UPLOAD_FAILED && lastRefusal.startsWith(QLatin1String("425")));
}

// curl's own words for a step, where the user is better served by plain ones.
QString plainCause(QString note)
{
    // Said when the server ended the connection; the errno in it is left over from before.
    if (note.startsWith(QLatin1String("response reading failed"))) {
        return QStringLiteral("the server closed the connection");
    }
    // A reply can be as long as a server likes; a message box shows the start of it.
    constexpr int longest = 300;
    if (note.size() > longest) {
        note = note.left(longest) + QStringLiteral("... (reply too long)");
    }
    return note;
}

int storeIndex()
{
    static const int index = X509_STORE_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// Every problem of the chain is noted and verification goes on, so all of them are named.
int noteProblem(int ok, X509_STORE_CTX* store)
{
    if (!ok) {
        auto* check = static_cast<QList<int>*>(X509_STORE_CTX_get_ex_data(store, storeIndex()));
        if (check) {
            check->append(X509_STORE_CTX_get_error(store));
        }
    }
    return 1;
}

QString fingerprintOf(X509* certificate)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1) {
        return {};
    }
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex(':').toUpper());
}

// Replaces OpenSSL's check of the server's chain: a pinned host must show its pinned
// certificate; any other must pass the system's authorities and match the host name.
int verifyCertificate(X509_STORE_CTX* store, void* arg)
{
    auto* transfer = static_cast<FtpClient::Transfer*>(arg);
    CertificateCheck& check = transfer->certificate;
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    if (!leaf) {
        return 0;
    }
    check.fingerprint = fingerprintOf(leaf);
    check.reasons.clear();
    if (!transfer->pin.isEmpty()) {
        if (check.fingerprint == transfer->pin) {
            check.outcome = CertificateCheck::Outcome::Pinned;
            X509_STORE_CTX_set_error(store, X509_V_OK);
            return 1;
        }
        check.outcome = CertificateCheck::Outcome::Changed;
        X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
        return 0;
    }
    QList<int> problems;
    X509_STORE_CTX_set_ex_data(store, storeIndex(), &problems);
    X509_STORE_CTX_set_verify_cb(store, noteProblem);
    const bool ran = X509_verify_cert(store) == 1;
    X509_STORE_CTX_set_ex_data(store, storeIndex(), nullptr);
    const auto reason = [&check](const QString& text) {
        if (!check.reasons.contains(text)) {
            check.reasons << text;
        }
    };
    check.trustable = false;
    for (const int problem : std::as_const(problems)) {
        switch (problem) {
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
            reason(QStringLiteral("self-signed"));
            check.trustable = true;
            break;
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_CERT_UNTRUSTED:
            reason(QStringLiteral("issued by an authority this computer does not trust"));
            check.trustable = true;
            break;
        case X509_V_ERR_CERT_HAS_EXPIRED:
            reason(QStringLiteral("certificate expired"));
            break;
        case X509_V_ERR_CERT_NOT_YET_VALID:
            reason(QStringLiteral("certificate not valid yet"));
            break;
        default:
            reason(QString::fromUtf8(X509_verify_cert_error_string(problem)));
        }
    }
    if (!ran && problems.isEmpty()) {
        reason(QStringLiteral("the certificate cannot be checked"));
    }
    const QByteArray host = hostOf(*transfer->account).toUtf8();
    int named = X509_check_ip_asc(leaf, host.constData(), 0);
    if (named == -2) { // not an address: a host name
        named = X509_check_host(leaf, host.constData(), size_t(host.size()), 0, nullptr);
    }
    if (named != 1) {
        reason(QStringLiteral("name does not match"));
    }
    if (!check.reasons.isEmpty()) {
        check.outcome = CertificateCheck::Outcome::Untrusted;
        if (X509_STORE_CTX_get_error(store) == X509_V_OK) {
            X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
        }
        return 0;
    }
    check.outcome = CertificateCheck::Outcome::Verified;
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
}

CURLcode sslContextCallback(CURL*, void* context, void* userp)
{
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(context), verifyCertificate, userp);
    return CURLE_OK;
}

int hostKeyCallback(CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch, void* userp)
{
    auto* transfer = static_cast<FtpClient::Transfer*>(userp);
    HostKeyCheck& check = transfer->hostKey;
    check.checked = true;
    check.key = found->len > 0 ? QByteArray(found->key, qsizetype(found->len))
                               : QByteArray::fromBase64(QByteArray(found->key));
    check.result = transfer->knownHosts->check(
        hostOf(*transfer->account), transfer->account->port, check.key);
    // Never CURLKHSTAT_FINE_ADD_TO_FILE: curl would write the whole file anew from what it
    // could read of it, dropping lines it does not understand.
    return check.result.match == KnownHosts::Match::Known ? CURLKHSTAT_FINE : CURLKHSTAT_REJECT;
}

// The key file OpenSSH would offer first, of those the user has; empty when there is none.
QString userKeyFile()
{
    for (const char* name : { "id_rsa", "id_ecdsa", "id_ed25519" }) {
        const QString path = QDir::homePath() + QStringLiteral("/.ssh/") + QLatin1String(name);
        if (QFileInfo(path).isReadable()) {
            return path;
        }
    }
    return {};
}

QString homeShown(const QString& path)
{
    const QString home = QDir::homePath();
    return QDir::toNativeSeparators(path.startsWith(home + QLatin1Char('/'))
            ? QStringLiteral("~") + path.mid(home.size())
            : path);
}

} // namespace

FtpClient::FtpClient()
    : m_curl(curl_easy_init())
    , m_errorBuffer(new char[CURL_ERROR_SIZE])
{
    if (!m_curl) {
        throw Error(QStringLiteral("The FTP library cannot be started."));
    }
}

FtpClient::~FtpClient() { curl_easy_cleanup(handle(m_curl)); }

void FtpClient::initLibrary() { curl_global_init(CURL_GLOBAL_DEFAULT); }

int FtpClient::portFor(int storedPort, FtpProtocol protocol)
{
    return storedPort >= 1 && storedPort <= 65535 ? storedPort : defaultFtpPort(protocol);
}

FtpAccount FtpClient::accountOf(const InstallRec& rec, const PasswordKeeper& passwords)
{
    FtpAccount account;
    if (!ftpProtocolOf(rec.ftpProtocol, account.protocol)) {
        throw Error(QStringLiteral("The FTP protocol \"%1\" of the settings is not known: choose "
                                   "one on the FTP page of Setup.")
                        .arg(rec.ftpProtocol));
    }
    account.host = rec.ftpHost;
    account.port = portFor(rec.ftpPort, account.protocol);
    account.user = rec.ftpUser;
    account.password = passwords.open(rec.ftpPasswordToken);
    return account;
}

void FtpClient::trust(const TrustRequest& request)
{
    if (request.kind == TrustRequest::Kind::Certificate) {
        CertificatePins().pin(request.host, request.fingerprint);
    } else {
        KnownHosts(KnownHosts::userFilePath()).add(request.host, request.port, request.hostKey);
    }
}

void FtpClient::status(const QString& line) const
{
    if (m_status) {
        m_status(line);
    }
}

void FtpClient::flushClosing(Transfer& transfer)
{
    if (transfer.closed) {
        transfer.closed = false;
        status(QStringLiteral("Disconnecting."));
        status(QStringLiteral("Disconnected."));
    }
}

void FtpClient::onDebugText(Transfer& transfer, int type, const char* data, std::size_t size)
{
    const QString text = QString::fromUtf8(data, qsizetype(size)).trimmed();
    if (type == CURLINFO_HEADER_IN) {
        if (text.size() >= 3 && (text[0] == QLatin1Char('4') || text[0] == QLatin1Char('5'))
            && text[1].isDigit() && text[2].isDigit()) {
            m_lastRefusal = text;
        } else if (transfer.bufferNoteSeen && transfer.staleError.isEmpty()
            && !text.startsWith(QLatin1String("221"))) {
            // The server answered after the failure curl keeps: curl had recovered from it
            // (the QUIT's "221" only follows a failure).
            transfer.markStale();
        }
        return;
    }
    const QByteArray buffer(m_errorBuffer.get());
    if (!transfer.bufferNoteSeen && !buffer.isEmpty()
        && text == QString::fromUtf8(buffer).trimmed()) {
        transfer.bufferNoteSeen = true;
    }
    if (!transfer.staleError.isEmpty() || transfer.dataBegun) {
        if (!text.startsWith(QLatin1String("Closing connection"))
            && !text.startsWith(QLatin1String("Connection #"))) {
            transfer.lastNote = text;
        }
    }
    if (text.startsWith(QLatin1String("Initialized SSH public key authentication"))) {
        transfer.authMethod = QStringLiteral("the key file %1").arg(homeShown(userKeyFile()));
    } else if (text.startsWith(QLatin1String("Initialized password authentication"))
        || text.startsWith(QLatin1String("Initialized keyboard-interactive"))) {
        transfer.authMethod = QStringLiteral("the password");
    } else if (text.startsWith(QLatin1String("Agent based authentication successful"))) {
        transfer.authMethod = QStringLiteral("the SSH agent");
    }
    if (text.startsWith(QLatin1String("Trying ")) && !m_connected) {
        QString where = text.mid(7);
        while (where.endsWith(QLatin1Char('.'))) {
            where.chop(1);
        }
        status(QStringLiteral("Connecting to %1.").arg(where));
    } else if (text.startsWith(QLatin1String("Connected to ")) && !m_connected) {
        m_connected = true;
        status(QStringLiteral("Connected."));
    } else if (text.startsWith(QLatin1String("Closing connection")) && m_connected) {
        m_connected = false;
        if (transfer.holdClosing) {
            transfer.closed = true;
        } else {
            status(QStringLiteral("Disconnecting."));
            status(QStringLiteral("Disconnected."));
        }
    }
}

int FtpClient::perform(Transfer& transfer)
{
    CURL* curl = handle(m_curl);
    // A reset drops every option but keeps the open connection for reuse.
    curl_easy_reset(curl);
    m_lastRefusal.clear();
    m_errorBuffer[0] = '\0';
    transfer.client = this;
    transfer.sinceProgress.start();
    transfer.dataBegun = false;
    transfer.staleError.clear();
    transfer.bufferNoteSeen = false;
    transfer.lastNote.clear();
    transfer.certificate = {};
    transfer.hostKey = {};

    const FtpAccount& account = *transfer.account;
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, transfer.url.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_timeouts.connect) * 1000L);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_timeouts.reply));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(m_timeouts.stall));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_errorBuffer.get());
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debugCallback);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    const QByteArray knownHostsFile = QFile::encodeName(transfer.knownHosts->userFile());
    const QByteArray keyFile = QFile::encodeName(userKeyFile());
    const QByteArray caFile = QFile::encodeName(m_caFile);
    if (transfer.sftp()) {
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "sftp");
        // curl calls the key function only when it is given a known_hosts file.
        curl_easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS, knownHostsFile.constData());
        curl_easy_setopt(curl, CURLOPT_SSH_KEYFUNCTION, hostKeyCallback);
        curl_easy_setopt(curl, CURLOPT_SSH_KEYDATA, &transfer);
        long methods = CURLSSH_AUTH_AGENT;
        if (!password.isEmpty()) {
            methods |= CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD;
        }
        // Without a key file named, curl would guess one, down to "id_rsa" in the current folder.
        if (!keyFile.isEmpty()) {
            methods |= CURLSSH_AUTH_PUBLICKEY;
            curl_easy_setopt(curl, CURLOPT_SSH_PRIVATE_KEYFILE, keyFile.constData());
        }
        curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES, methods);
        // libssh2 writes what curl hands it in one pipelined go: 1 MiB at a time ran at
        // 220 MiB/s on loopback against 140 MiB/s with curl's 64 KiB.
        curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, 1024L * 1024L);
    } else {
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        curl_easy_setopt(
            curl, CURLOPT_FTPPORT, transfer.passive ? static_cast<const char*>(nullptr) : "-");
        curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, long(m_timeouts.accept) * 1000L);
        // A PASV reply may name another machine (an FTP bounce): the data goes to the server
        // of the control connection, whatever the reply says.
        curl_easy_setopt(curl, CURLOPT_FTP_SKIP_PASV_IP, 1L);
        if (transfer.tls()) {
            curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
            // A pinned certificate is taken for what it is, whatever names it holds.
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, transfer.pin.isEmpty() ? 2L : 0L);
            curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, sslContextCallback);
            curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &transfer);
            if (!caFile.isEmpty()) {
                curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
            }
        }
    }
    if (transfer.probeOnly) {
        if (transfer.listFolder) {
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardCallback);
        } else {
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        }
    } else {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readCallback);
        curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(transfer.total));
        if (transfer.postQuote) {
            curl_easy_setopt(curl, CURLOPT_POSTQUOTE, transfer.postQuote.get());
        }
        // Sends QUIT after the store: the upload ends disconnected, whatever its outcome.
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    }
    const CURLcode code = curl_easy_perform(curl);
    // curl_easy_setopt copied the strings; nothing of the account outlives the call here.
    return int(code);
}

QString FtpClient::failureText(int code, const Transfer& transfer) const
{
    // curl words a "421" greeting as a time-out; the server's reply says what happened.
    QString text = m_lastRefusal.startsWith(QLatin1String("421"))
        ? QStringLiteral("Service not available")
        : QString::fromUtf8(curl_easy_strerror(CURLcode(code)));
    // curl keeps the first message of a transfer, which may be one it recovered from; the
    // server's refusal is the better detail.
    QString detail = m_lastRefusal;
    if (detail.isEmpty()) {
        const QByteArray buffer(m_errorBuffer.get());
        detail = buffer != transfer.staleError ? QString::fromUtf8(buffer) : transfer.lastNote;
    }
    detail = plainCause(detail.trimmed());
    if (!detail.isEmpty() && detail != text) {
        text += QStringLiteral(": ") + detail;
    }
    return text;
}

void FtpClient::throwIfUntrusted(const Transfer& transfer) const
{
    const FtpAccount& account = *transfer.account;
    const CertificateCheck& certificate = transfer.certificate;
    if (certificate.outcome == CertificateCheck::Outcome::Changed) {
        throw Error(
            QStringLiteral("The certificate of %1 has changed since it was trusted; the "
                           "upload was refused and nothing was sent.\n\n"
                           "Trusted certificate (SHA-256): %2\n"
                           "Certificate shown now (SHA-256): %3\n\n"
                           "If the server's owner replaced the certificate, remove the "
                           "line of %4 from %5 and upload again.")
                .arg(shownHost(account), transfer.pin, certificate.fingerprint,
                    hostOf(account).toLower(), QDir::toNativeSeparators(CertificatePins().path())));
    }
    if (certificate.outcome == CertificateCheck::Outcome::Untrusted) {
        const QString refusal = QStringLiteral("The certificate of %1 cannot be trusted: %2.")
                                    .arg(shownHost(account), certificate.reasons.join(u", "));
        if (!certificate.trustable) {
            throw Error(refusal + QStringLiteral(" Nothing was sent."));
        }
        TrustRequest request;
        request.kind = TrustRequest::Kind::Certificate;
        request.host = hostOf(account);
        request.port = account.port;
        request.fingerprint = certificate.fingerprint;
        request.question = refusal
            + QStringLiteral("\n\nSHA-256 fingerprint of its certificate:\n%1\n\n"
                             "Trust it only if this is the fingerprint the server's owner gave "
                             "you. Later uploads to %2 then accept this certificate and no other.")
                  .arg(certificate.fingerprint, hostOf(account));
        throw UntrustedServer(refusal + QStringLiteral(" Nothing was sent."), request);
    }
    const HostKeyCheck& key = transfer.hostKey;
    if (!key.checked || key.result.match == KnownHosts::Match::Known) {
        return;
    }
    const QString type = QString::fromLatin1(KnownHosts::keyType(key.key));
    const QString fingerprint = KnownHosts::fingerprint(key.key);
    const QString file = homeShown(transfer.knownHosts->userFile());
    if (key.result.match == KnownHosts::Match::Revoked) {
        throw Error(QStringLiteral("The host key of %1 (%2 %3) is marked as revoked in %4; the "
                                   "upload was refused and nothing was sent.")
                        .arg(shownHost(account), type, fingerprint, key.result.where));
    }
    if (key.result.match == KnownHosts::Match::Changed) {
        throw Error(QStringLiteral("WARNING: the host key of %1 has changed! Someone may be "
                                   "listening in on the connection, or the server's owner "
                                   "replaced the key. The upload was refused and nothing was "
                                   "sent.\n\n"
                                   "Key known from %2: %3\n"
                                   "Key the server shows now (%4): %5\n\n"
                                   "If the server's owner replaced the key, remove that line and "
                                   "upload again.")
                        .arg(shownHost(account), key.result.where,
                            key.result.knownFingerprints.join(u", "), type, fingerprint));
    }
    const QString refusal = QStringLiteral("The host %1 is not known yet (it is not in %2).")
                                .arg(shownHost(account), file);
    TrustRequest request;
    request.kind = TrustRequest::Kind::HostKey;
    request.host = hostOf(account);
    request.port = account.port;
    request.fingerprint = fingerprint;
    request.hostKey = key.key;
    request.question = refusal
        + QStringLiteral("\n\nIts %1 key fingerprint is:\n%2\n\n"
                         "Trust it only if this is the fingerprint the server's owner gave you. "
                         "The key is then added to %3, and later uploads accept this key and no "
                         "other.")
              .arg(type, fingerprint, file);
    throw UntrustedServer(refusal + QStringLiteral(" Nothing was sent."), request);
}

FtpClient::Outcome FtpClient::upload(const FtpAccount& account, const QString& folder,
    const QString& localPath, const std::atomic<bool>& cancel)
{
    const QString name = QFileInfo(localPath).fileName();
    // A line break would end the FTP command early and send the rest as a command of its own.
    if (hasLineBreak(folder)) {
        throw Error(QStringLiteral("The server folder contains a line break; nothing was sent."));
    }
    if (hasLineBreak(name)) {
        throw Error(QStringLiteral("The file name contains a line break; nothing was sent."));
    }
    if (hasLineBreak(account.user) || hasLineBreak(account.password)) {
        throw Error(QStringLiteral("The FTP user name or password contains a line break; nothing "
                                   "was sent."));
    }
    const KnownHosts knownHosts(KnownHosts::userFilePath());
    Transfer transfer;
    transfer.account = &account;
    transfer.cancel = &cancel;
    // libcurl 7.88 accepts the server's active data connection without starting TLS on it and
    // sends the file in clear: with TLS the client opens the data connection itself.
    transfer.passive = m_passive || account.protocol == FtpProtocol::FtpTls;
    transfer.knownHosts = &knownHosts;
    if (transfer.tls()) {
        transfer.pin = CertificatePins().pinFor(hostOf(account));
    }
    transfer.url = ftpUrl(account, folder, QString());
    transfer.probeOnly = true;
    transfer.listFolder = transfer.sftp() && !folder.isEmpty();

    const bool newConnection = !m_connected;
    status(newConnection ? QStringLiteral("Resolving hostname %1.").arg(hostOf(account))
                         : QStringLiteral("Using the open connection."));
    CURLcode code = CURLcode(perform(transfer));
    if (code == CURLE_ABORTED_BY_CALLBACK && cancel.load()) {
        status(QStringLiteral("Upload cancelled."));
        return Outcome::Cancelled;
    }
    throwIfUntrusted(transfer);
    if (code != CURLE_OK) {
        throw Error(failureText(code, transfer));
    }
    // A connection found dead is made anew by curl: the count tells whether this one logged in.
    long connects = 0;
    curl_easy_getinfo(handle(m_curl), CURLINFO_NUM_CONNECTS, &connects);
    if (transfer.certificate.outcome == CertificateCheck::Outcome::Verified) {
        status(QStringLiteral("The certificate of %1 is verified.").arg(hostOf(account)));
    } else if (transfer.certificate.outcome == CertificateCheck::Outcome::Pinned) {
        status(QStringLiteral("The certificate of %1 is the trusted one.").arg(hostOf(account)));
    } else if (transfer.tls() && connects > 0) {
        // A TLS session of an earlier connection, taken up again: its certificate was checked
        // then.
        status(QStringLiteral("The TLS session checked on an earlier connection to %1 is resumed.")
                   .arg(hostOf(account)));
    }
    if (transfer.hostKey.checked) {
        status(QStringLiteral("The host key of %1 is known (%2).")
                   .arg(hostOf(account), KnownHosts::fingerprint(transfer.hostKey.key)));
    }
    if (connects > 0) {
        status(transfer.authMethod.isEmpty() ? QStringLiteral("Logged in as %1.").arg(account.user)
                                             : QStringLiteral("Logged in as %1 with %2.")
                                                   .arg(account.user, transfer.authMethod));
    }
    if (!folder.isEmpty()) {
        status(QStringLiteral("Changed to folder %1.").arg(folder));
    }

    status(QStringLiteral("Selected file >> ") + QDir::toNativeSeparators(localPath));
    if (localPath.isEmpty()) {
        throw Error(QStringLiteral("No file selected"));
    }
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw fileError(FileStep::Open, localPath, file.errorString());
    }
    const auto readFailure = [&](const QString& systemText) {
        return Error(QStringLiteral("Cannot read %1: %2")
                         .arg(QDir::toNativeSeparators(localPath), systemText));
    };
    transfer.file = &file;
    transfer.total = file.size();
    transfer.probeOnly = false;
    transfer.listFolder = false;
    transfer.holdClosing = true;
    const QString partName = name + QStringLiteral(".part");
    const bool renaming = m_temporaryName && !name.isEmpty();
    transfer.url = ftpUrl(account, folder, renaming ? partName : name);
    if (renaming) {
        curl_slist* commands = nullptr;
        if (transfer.sftp()) {
            // An SFTP rename does not replace a file of the same name: the old one goes first
            // (the "*" lets that fail when there is none).
            const QByteArray target = quotedPath(folder, name);
            const QByteArray remove = "*rm " + target;
            const QByteArray rename = "rename " + quotedPath(folder, partName) + ' ' + target;
            commands = curl_slist_append(commands, remove.constData());
            commands = curl_slist_append(commands, rename.constData());
        } else {
            const QByteArray from = "RNFR " + partName.toUtf8();
            const QByteArray to = "RNTO " + name.toUtf8();
            commands = curl_slist_append(commands, from.constData());
            commands = curl_slist_append(commands, to.constData());
        }
        transfer.postQuote.reset(commands);
        status(QStringLiteral("Uploading %1 (%2 bytes) as %3; it takes its name when complete.")
                   .arg(name)
                   .arg(transfer.total)
                   .arg(partName));
    } else {
        status(QStringLiteral("Uploading %1 (%2 bytes).").arg(name).arg(transfer.total));
    }
    // What the server keeps of a transfer that broke off.
    const auto leftBehind = [&] {
        flushClosing(transfer);
        if (renaming && transfer.dataBegun) {
            status(QStringLiteral("The part sent stays on the server as %1; %2 there is "
                                  "unchanged.")
                       .arg(partName, name));
        }
    };

    code = CURLcode(perform(transfer));
    if (code != CURLE_OK && !transfer.sftp() && !transfer.passive && transfer.sent == 0
        && !cancel.load() && activeConnectionFailed(code, m_lastRefusal)) {
        flushClosing(transfer);
        status(QStringLiteral("The server could not open an active data connection (%1); trying "
                              "again with a passive one.")
                   .arg(failureText(code, transfer)));
        transfer.passive = true;
        transfer.readError.clear();
        if (!file.seek(0)) {
            throw readFailure(file.errorString());
        }
        code = CURLcode(perform(transfer));
    }
    if (code == CURLE_ABORTED_BY_CALLBACK && !transfer.readError.isEmpty()) {
        leftBehind();
        throw readFailure(transfer.readError);
    }
    if (code == CURLE_ABORTED_BY_CALLBACK && cancel.load()) {
        leftBehind();
        status(QStringLiteral("Upload cancelled."));
        return Outcome::Cancelled;
    }
    if (code == CURLE_QUOTE_ERROR && renaming) {
        flushClosing(transfer);
        throw Error(QStringLiteral("The server refused to rename %1 to %2: %3\n\nThe upload is "
                                   "complete on the server as %1. If the server does not allow "
                                   "renaming, turn off \"Upload under a temporary name\" on the "
                                   "FTP page of Setup.")
                        .arg(partName, name, failureText(code, transfer)));
    }
    if (code != CURLE_OK) {
        leftBehind();
        throwIfUntrusted(transfer);
        throw Error(failureText(code, transfer));
    }
    if (m_progress) {
        m_progress(transfer.total, transfer.total);
    }
    if (renaming) {
        status(QStringLiteral("Renamed %1 to %2.").arg(partName, name));
    }
    status(QStringLiteral("Transferred %1 bytes.").arg(transfer.total));
    flushClosing(transfer);
    return Outcome::Done;
}

} // namespace pelorix
