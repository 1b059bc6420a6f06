// SPDX-License-Identifier: GPL-3.0-or-later
#include "ftp/ftpclient.h"

#include "core/error.h"
#include "core/fileerrors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <curl/curl.h>

namespace pelorix {

struct FtpClient::Transfer {
    QByteArray url;
    const FtpAccount* account = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    bool passive = false;
    bool probeOnly = false; // log in and change folder, send no file
    QFile* file = nullptr;
    std::int64_t total = 0;
    std::int64_t sent = 0;
    std::int64_t reported = 0;
    QString readError;
    bool dataBegun = false;
    bool stored = false; // the server confirmed the store
    QByteArray staleError; // in curl's error buffer before the data began: recovered from
    QString lastNote; // curl's last note after the data began
    QElapsedTimer sinceProgress;
    FtpClient* client = nullptr;

    void debugText(int type, const char* data, std::size_t size)
    {
        client->onDebugText(*this, type, data, size);
    }
    void dataStarts()
    {
        if (!dataBegun) {
            dataBegun = true;
            staleError = QByteArray(client->m_errorBuffer.get());
        }
    }
    void progress(std::int64_t now)
    {
        if (client->m_progress && now != reported && sinceProgress.elapsed() >= 100) {
            sinceProgress.restart();
            reported = now;
            client->m_progress(now, total);
        }
    }
};

namespace {

CURL* handle(void* curl) { return static_cast<CURL*>(curl); }

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// "ftp://host:port/folder/name", every part encoded, so the name reaches STOR as it is.
QByteArray ftpUrl(const FtpAccount& account, const QString& folder, const QString& name)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (!url) {
        throw Error(QStringLiteral("Out of memory"));
    }
    curl_url_set(url.get(), CURLUPART_SCHEME, "ftp", 0);
    if (account.host.trimmed().isEmpty()) {
        throw Error(QStringLiteral("No FTP host is set: enter one on the FTP page of Setup."));
    }
    if (curl_url_set(url.get(), CURLUPART_HOST, account.host.trimmed().toUtf8().constData(), 0)
        != CURLUE_OK) {
        throw Error(QStringLiteral("The FTP host \"%1\" is not a valid host name.")
                        .arg(account.host.trimmed()));
    }
    curl_url_set(url.get(), CURLUPART_PORT, QByteArray::number(account.port).constData(), 0);
    // The URL path starts with "/"; an absolute server folder then gives "//folder", which
    // curl sends as "CWD /folder".
    QString path = QStringLiteral("/");
    if (!folder.isEmpty()) {
        QString dir = folder;
        while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) {
            dir.chop(1);
        }
        path += dir;
        if (!path.endsWith(QLatin1Char('/'))) {
            path += QLatin1Char('/');
        }
    }
    path += name;
    if (curl_url_set(url.get(), CURLUPART_PATH, path.toUtf8().constData(), CURLU_URLENCODE)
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

// The server could not open the active data connection; nothing of the file was sent.
bool activeConnectionFailed(CURLcode code, const QString& lastRefusal)
{
    return code == CURLE_FTP_PORT_FAILED || code == CURLE_FTP_ACCEPT_FAILED
        || code == CURLE_FTP_ACCEPT_TIMEOUT
        || (code == CURLE_UPLOAD_FAILED && lastRefusal.startsWith(QLatin1String("425")));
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

int FtpClient::portFor(int storedPort)
{
    return storedPort >= 1 && storedPort <= 65535 ? storedPort : 21;
}

void FtpClient::status(const QString& line) const
{
    if (m_status) {
        m_status(line);
    }
}

void FtpClient::onDebugText(Transfer& transfer, int type, const char* data, std::size_t size)
{
    const QString text = QString::fromUtf8(data, qsizetype(size)).trimmed();
    if (type == CURLINFO_HEADER_IN) {
        if (text.size() >= 3 && (text[0] == QLatin1Char('4') || text[0] == QLatin1Char('5'))
            && text[1].isDigit() && text[2].isDigit()) {
            m_lastRefusal = text;
        } else if (transfer.dataBegun && !transfer.stored
            && (text.startsWith(QLatin1String("226")) || text.startsWith(QLatin1String("250")))) {
            transfer.stored = true;
            status(QStringLiteral("Transferred %1 bytes.").arg(transfer.total));
        }
        return;
    }
    if (transfer.dataBegun && !text.startsWith(QLatin1String("Closing connection"))) {
        transfer.lastNote = text;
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
        status(QStringLiteral("Disconnecting."));
        status(QStringLiteral("Disconnected."));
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
    transfer.lastNote.clear();

    const QByteArray user = transfer.account->user.toUtf8();
    const QByteArray password = transfer.account->password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, transfer.url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(
        curl, CURLOPT_FTPPORT, transfer.passive ? static_cast<const char*>(nullptr) : "-");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_timeouts.connect) * 1000L);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_timeouts.reply));
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, long(m_timeouts.accept) * 1000L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(m_timeouts.stall));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_errorBuffer.get());
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debugCallback);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (transfer.probeOnly) {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readCallback);
        curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(transfer.total));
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
        detail
            = QString::fromUtf8(buffer != transfer.staleError ? buffer : transfer.lastNote.toUtf8())
                  .trimmed();
    }
    if (!detail.isEmpty() && detail != text) {
        text += QStringLiteral(": ") + detail;
    }
    return text;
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
    Transfer transfer;
    transfer.account = &account;
    transfer.cancel = &cancel;
    transfer.passive = m_passive;
    transfer.url = ftpUrl(account, folder, QString());
    transfer.probeOnly = true;

    const bool newConnection = !m_connected;
    status(newConnection ? QStringLiteral("Resolving hostname %1.").arg(account.host.trimmed())
                         : QStringLiteral("Using the open connection."));
    CURLcode code = CURLcode(perform(transfer));
    if (code == CURLE_ABORTED_BY_CALLBACK && cancel.load()) {
        status(QStringLiteral("Upload cancelled."));
        return Outcome::Cancelled;
    }
    if (code != CURLE_OK) {
        throw Error(failureText(code, transfer));
    }
    // A connection found dead is made anew by curl: the count tells whether this one logged in.
    long connects = 0;
    curl_easy_getinfo(handle(m_curl), CURLINFO_NUM_CONNECTS, &connects);
    if (connects > 0) {
        status(QStringLiteral("Logged in as %1.").arg(account.user));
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
    transfer.url = ftpUrl(account, folder, name);
    status(QStringLiteral("Uploading %1 (%2 bytes).").arg(name).arg(transfer.total));

    code = CURLcode(perform(transfer));
    if (code != CURLE_OK && !transfer.passive && transfer.sent == 0 && !cancel.load()
        && activeConnectionFailed(code, m_lastRefusal)) {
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
        throw readFailure(transfer.readError);
    }
    if (code == CURLE_ABORTED_BY_CALLBACK && cancel.load()) {
        status(QStringLiteral("Upload cancelled."));
        return Outcome::Cancelled;
    }
    if (code != CURLE_OK) {
        throw Error(failureText(code, transfer));
    }
    if (m_progress) {
        m_progress(transfer.total, transfer.total);
    }
    if (!transfer.stored) {
        status(QStringLiteral("Transferred %1 bytes.").arg(transfer.total));
    }
    return Outcome::Done;
}

} // namespace pelorix
