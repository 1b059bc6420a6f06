// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "ftp/certificatepins.h"
#include "ftp/ftpclient.h"
#include "ftp/knownhosts.h"
#include "ftptestserver.h"
#include "testfiles.h"
#include "testhome.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace pelorix;

namespace {

// OpenSSH's own fingerprint of a public key file, to compare ours with.
QString sshKeygenFingerprint(const QString& publicKey)
{
    QProcess keygen;
    keygen.start(toolPath(QStringLiteral("ssh-keygen")),
        { QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"),
            QStringLiteral("-f"), publicKey });
    keygen.waitForFinished(10000);
    // The output reads like "256 SHA256:... comment (ED25519)", so the second field is the
    // fingerprint. If ssh-keygen printed nothing, value(1) gives an empty string and the caller's
    // comparison fails without an index error.
    return QString::fromUtf8(keygen.readAllStandardOutput()).split(u' ').value(1);
}

// Whether OpenSSH's ssh-keygen finds name in the known_hosts file.
bool sshKeygenFinds(const QString& knownHosts, const QString& name)
{
    QProcess keygen;
    keygen.start(toolPath(QStringLiteral("ssh-keygen")),
        { QStringLiteral("-F"), name, QStringLiteral("-f"), knownHosts });
    keygen.waitForFinished(10000);
    // Both are asked for: a successful exit and a printed entry.
    return keygen.exitCode() == 0 && !keygen.readAllStandardOutput().isEmpty();
}

// The known_hosts line of a public key file for host and port.
QByteArray knownHostsLine(const QString& publicKey, int port)
{
    const QList<QByteArray> fields = readBytes(publicKey).trimmed().split(' ');
    return KnownHosts::lookupName(QStringLiteral("127.0.0.1"), port).toUtf8() + ' ' + fields[0]
        + ' ' + fields[1] + '\n';
}

// A folder in the SFTP user's home that the user may write to.
void makeUserFolder(const QString& home, const QString& name)
{
    // The owner is read from the home folder itself, so the helper need not know which account the
    // server logs in.
    struct stat owner { };
    QVERIFY(::stat(QFile::encodeName(home).constData(), &owner) == 0);
    const QString path = home + u'/' + name;
    QVERIFY(QDir().mkpath(path));
    // mkpath makes the folder as the user running the test; without the change of owner an upload
    // into it could be refused.
    QVERIFY(::chown(QFile::encodeName(path).constData(), owner.st_uid, owner.st_gid) == 0);
}

// A key blob of type in the SSH wire format, its body made from seed.
QByteArray keyBlob(const QByteArray& type, char seed)
{
    // An SSH string is a four-byte length, highest byte first, and then the bytes: the 11
    // characters of "ssh-ed25519" are preceded by 00 00 00 0b.
    const auto string = [](const QByteArray& bytes) {
        const quint32 n = quint32(bytes.size());
        const char length[] = { char(n >> 24), char(n >> 16), char(n >> 8), char(n) };
        // The length 4 is passed along because the array holds zero bytes; read as a C string it
        // would end at the first of them.
        return QByteArray(length, 4) + bytes;
    };
    // For "ssh-ed25519" this makes 4 + 11 + 4 + 32 = 51 bytes. The same seed gives the same key
    // and another seed a different one, which is all a comparison of keys needs. The body is
    // filler and no usable key.
    return string(type) + string(QByteArray(32, seed));
}

} // namespace

// Uploads over FTP with TLS and over SFTP against servers started on this machine, plus the
// reading of known_hosts without a server. The tests follow one pattern: start a server, prepare
// what the user trusts, run an upload, then compare the run's messages with the files that really
// lie on the server. Keys and the test authority are made once in initTestCase and shared, while
// trust is wiped by init before each test and each data row. A test that needs trust has to set it
// up itself.
class TestSecureUpload : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void certificates_data();
    void certificates();
    void selfSignedIsTrustedOnceThenPinned();
    void brokenTlsTransferLeavesTheOldFile();

    void knownHostsLines_data();
    void knownHostsLines();
    void knownHostsHashedByOpenSsh();
    void knownHostUploadsWithThePassword_data();
    void knownHostUploadsWithThePassword();
    void unknownHostIsAskedOnceThenAdded();
    void changedHostKeyIsRefused();
    void keyFileLogsInWithoutAPassword();
    void agentLogsInWithoutAPassword();
    void sftpReplacesAnOldFileOnlyWhenComplete();

private:
    // Starts sshd with the test host key; skips the test when sshd cannot start here.
    std::unique_ptr<SshTestServer> startSsh(const QString& authorizedKey = {});
    // Call it after the server has started when the lines name its port, which is not known
    // earlier.
    void writeKnownHosts(const QByteArray& lines);

    TestHome m_home;
    // Holds the SSH key pairs for the whole run, and the agent's socket while that test runs.
    QTemporaryDir m_keys;
    // Handed to each TLS server, so that their "good" certificates come from the one authority
    // whose ca.pem the clients are given.
    QTemporaryDir m_ca;
    // The files to upload, and the known_hosts files that are checked without a server.
    QTemporaryDir m_local;
    // Path of the private key; the public one lies beside it with ".pub" added.
    QString m_hostKey;
    // Set by startSsh on each start and read by START_SSH when no server came back.
    QString m_skipReason;
    // Stays false until all three key pairs exist; the SSH tests skip on it while the TLS tests
    // still run.
    bool m_sshKeys = false;
};

void TestSecureUpload::initTestCase()
{
    QVERIFY(m_home.enter());
    FtpClient::initLibrary();
    LogRecorder::install();
    // The tests' own agent only: the user's must not log the test user in.
    qunsetenv("SSH_AUTH_SOCK");
    m_hostKey = m_keys.filePath(QStringLiteral("host_ed25519"));
    // A failure here does not fail the run: without ssh-keygen just the tests that need its keys
    // are skipped.
    m_sshKeys = makeSshKey(m_hostKey) && makeSshKey(m_keys.filePath(QStringLiteral("other_host")))
        && makeSshKey(m_keys.filePath(QStringLiteral("user_ed25519")));
    // The first TLS server makes the test authority that "good" certificates come from.
    FtpTestServer first(QStringLiteral("ok"), QStringLiteral("good"), m_ca.path());
    QVERIFY(first.port() > 0);
    // The clients are given this file as their authority, so without it each "good" certificate
    // would be refused for a misleading reason.
    QVERIFY(QFileInfo::exists(m_ca.filePath(QStringLiteral("ca.pem"))));
}

void TestSecureUpload::init()
{
    // This takes away known_hosts and also the id_ed25519 that one test copies in, which would
    // otherwise log the user in where a password or the agent is being tested.
    QDir(m_home.path() + QStringLiteral("/.ssh")).removeRecursively();
    // Without this a certificate trusted in one test would be accepted, or reported as changed, in
    // the next.
    QFile::remove(CertificatePins().path());
}

std::unique_ptr<SshTestServer> TestSecureUpload::startSsh(const QString& authorizedKey)
{
    // No skip reason is set here, which is why START_SSH looks at m_sshKeys before it uses
    // m_skipReason.
    if (!m_sshKeys) {
        return nullptr;
    }
    auto server = std::make_unique<SshTestServer>(m_hostKey, authorizedKey);
    // Copied before the return, because a server without a port is destroyed there and its reason
    // with it.
    m_skipReason = server->skipReason();
    return server->port() > 0 ? std::move(server) : nullptr;
}

void TestSecureUpload::writeKnownHosts(const QByteArray& lines)
{
    writeBytes(KnownHosts::userFilePath(), lines);
}

// A macro because QSKIP returns from the function it stands in: inside startSsh it would end that
// helper and the test would go on without a server. The variable it declares belongs to the test,
// so the server lives until the test ends. Arguments after the name go to startSsh; with none, its
// default applies.
#define START_SSH(server, ...)                                                                     \
    const std::unique_ptr<SshTestServer> server = startSsh(__VA_ARGS__);                           \
    if (!server) {                                                                                 \
        if (!m_sshKeys) {                                                                          \
            QSKIP("ssh-keygen (package openssh-client) cannot make test keys");                    \
        }                                                                                          \
        QSKIP(qPrintable(m_skipReason));                                                           \
    }

void TestSecureUpload::certificates_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("passive");
    QTest::addColumn<QString>("expected"); // a status line on success, else the failure
    // Whether the user may be asked to trust the certificate. Of these rows that holds for the
    // self-signed one alone; an expired or wrongly named certificate is refused without a
    // question.
    QTest::addColumn<bool>("trustable");

    // Active is asked for, passive is used: see FtpClient.
    QTest::newRow("issued by a trusted authority, active")
        << "good" << false << "^The certificate of 127\\.0\\.0\\.1 is verified\\.$" << false;
    QTest::newRow("issued by a trusted authority, passive")
        << "good" << true << "^The certificate of 127\\.0\\.0\\.1 is verified\\.$" << false;
    // In the refusal rows the pattern is anchored at both ends where the full sentence is known,
    // so an extra or missing word fails. The port differs from run to run and is matched as
    // digits.
    QTest::newRow("expired") << "expired" << true
                             << "^The certificate of 127\\.0\\.0\\.1 \\(port \\d+\\) cannot be "
                                "trusted: certificate expired\\. Nothing was sent\\.$"
                             << false;
    QTest::newRow("wrong name") << "wrongname" << false
                                << "^The certificate of 127\\.0\\.0\\.1 \\(port \\d+\\) cannot be "
                                   "trusted: name does not match\\. Nothing was sent\\.$"
                                << false;
    // The one refusal that comes with a question, which selfSignedIsTrustedOnceThenPinned then
    // answers.
    QTest::newRow("self-signed") << "selfsigned" << true
                                 << "^The certificate of 127\\.0\\.0\\.1 \\(port \\d+\\) cannot be "
                                    "trusted: self-signed\\. Nothing was sent\\.$"
                                 << true;
    // A server without TLS: the login is never sent in clear.
    QTest::newRow("server without TLS")
        << "" << true << "^Requested SSL level failed: 500 .*AUTH.*" << false;
}

void TestSecureUpload::certificates()
{
    QFETCH(QString, certificate);
    QFETCH(bool, passive);
    QFETCH(QString, expected);
    QFETCH(bool, trustable);
    FtpTestServer server(QStringLiteral("ok"), certificate, m_ca.path());
    QVERIFY(server.port() > 0);
    FtpClient client;
    client.setTimeouts(testTimeouts());
    client.setPassive(passive);
    client.setCertificateAuthorities(m_ca.filePath(QStringLiteral("ca.pem")));
    // 300 * 1024 is 307200 bytes of binary data, so an altered line end or a cut would show when
    // the file is compared.
    const QByteArray bytes = binaryBytes(300 * 1024);
    const QString path = writeFileIn(m_local, QStringLiteral("run1.csv"), bytes);
    FtpAccount account = server.account();
    account.protocol = FtpProtocol::FtpTls;

    const Run run = runUpload(client, account, QString(), path);
    // Looked at before the rows part ways, so it covers refused uploads as well as successful
    // ones.
    QVERIFY2(run.leak().isEmpty(), qPrintable(run.leak()));
    const QRegularExpression pattern(expected);
    // Just the "good" rows are meant to succeed. For them the pattern is looked for among the
    // status lines; for the others it must match the error.
    if (certificate == QLatin1String("good")) {
        QVERIFY2(run.error.isEmpty(), qPrintable(run.all()));
        QCOMPARE(readBytes(server.root() + QStringLiteral("/run1.csv")), bytes);
        QVERIFY2(!run.lines.filter(pattern).isEmpty(), qPrintable(run.all()));
        return;
    }
    QVERIFY2(pattern.match(run.error).hasMatch(), qPrintable(run.all()));
    // Refused at the handshake: the login never went out, and nothing reached the server.
    QVERIFY2(run.lines.filter(QStringLiteral("Logged in")).isEmpty(), qPrintable(run.all()));
    // Listing all files also catches a partial one left under another name.
    QVERIFY(QDir(server.root()).entryList(QDir::Files).isEmpty());
    QCOMPARE(run.trust.has_value(), trustable);
    // Being asked stores nothing: a pin is written when trust is called, and no row here does
    // that.
    QVERIFY(!QFileInfo::exists(CertificatePins().path()));
}

void TestSecureUpload::selfSignedIsTrustedOnceThenPinned()
{
    const QString path = writeFileIn(m_local, QStringLiteral("run1.csv"), "a,b\r\n1,2\r\n");
    FtpClient client;
    client.setTimeouts(testTimeouts());
    client.setCertificateAuthorities(m_ca.filePath(QStringLiteral("ca.pem")));
    QString trusted;
    {
        // The braces end this server before the second one starts below. The fingerprint is kept
        // outside them because it is compared once more after the change.
        FtpTestServer server(QStringLiteral("ok"), QStringLiteral("selfsigned"), m_ca.path());
        QVERIFY(server.port() > 0);
        FtpAccount account = server.account();
        account.protocol = FtpProtocol::FtpTls;
        const Run asked = runUpload(client, account, QString(), path);
        QVERIFY2(asked.trust.has_value(), qPrintable(asked.all()));
        trusted = asked.trust->fingerprint;
        // SHA-256 gives 32 bytes: 31 pairs with a colon and a last one without, 95 characters in
        // all.
        QVERIFY2(QRegularExpression(QStringLiteral("^([0-9A-F]{2}:){31}[0-9A-F]{2}$"))
                     .match(trusted)
                     .hasMatch(),
            qPrintable(trusted));
        // The user decides by the question alone, so it must show the fingerprint and the reason.
        QVERIFY(asked.trust->question.contains(trusted));
        QVERIFY(asked.trust->question.contains(QStringLiteral("self-signed")));

        // trust gets no client, yet the same client object must accept the certificate on its next
        // upload.
        FtpClient::trust(*asked.trust);
        QVERIFY(readBytes(CertificatePins().path()).contains(trusted.toLatin1()));
        // Asked once: the next uploads go through without a question.
        for (int i = 0; i < 2; ++i) {
            // Both rounds use one client, and that makes the second line differ. The first
            // connection sees the certificate and compares it with the pin. The second resumes the
            // TLS session, where the server does not send its certificate again, so the message
            // speaks of the earlier check.
            const Run pinned = runUpload(client, account, QString(), path);
            QVERIFY2(pinned.error.isEmpty() && !pinned.trust, qPrintable(pinned.all()));
            QVERIFY2(pinned.lines.contains(i == 0
                             ? QStringLiteral("The certificate of 127.0.0.1 is the trusted one.")
                             : QStringLiteral("The TLS session checked on an earlier connection "
                                              "to 127.0.0.1 is resumed.")),
                qPrintable(pinned.all()));
            QVERIFY2(pinned.leak().isEmpty(), qPrintable(pinned.leak()));
        }
        QCOMPARE(
            readBytes(server.root() + QStringLiteral("/run1.csv")), QByteArray("a,b\r\n1,2\r\n"));
    }
    // The same host with another certificate: refused, both fingerprints named, nothing asked.
    FtpTestServer changed(QStringLiteral("ok"), QStringLiteral("selfsigned"), m_ca.path());
    // The pin is looked up by host name without a port, so this server meets the pin of the first
    // one whatever port it listens on.
    QVERIFY(changed.port() > 0);
    FtpAccount account = changed.account();
    account.protocol = FtpProtocol::FtpTls;
    const Run refused = runUpload(client, account, QString(), path);
    // A changed certificate must not lead to the same question as a new one, or a habitual yes
    // would replace the pin.
    QVERIFY2(!refused.trust, qPrintable(refused.all()));
    QVERIFY2(refused.error.startsWith(QStringLiteral("The certificate of 127.0.0.1 (port ")),
        qPrintable(refused.error));
    QVERIFY(refused.error.contains(QStringLiteral("has changed since it was trusted")));
    QVERIFY(refused.error.contains(QStringLiteral("Trusted certificate (SHA-256): ") + trusted));
    QVERIFY(refused.error.contains(QStringLiteral("Certificate shown now (SHA-256): ")));
    QVERIFY(QDir(changed.root()).entryList(QDir::Files).isEmpty());
    // The refusal leaves the old pin in place, so the next try is refused as well.
    QCOMPARE(CertificatePins().pinFor(QStringLiteral("127.0.0.1")), trusted);
}

void TestSecureUpload::brokenTlsTransferLeavesTheOldFile()
{
    FtpTestServer server(QStringLiteral("drop"), QStringLiteral("good"), m_ca.path());
    QVERIFY(server.port() > 0);
    // The old file must be there before the upload, since the test is about what becomes of it.
    writeBytes(server.root() + QStringLiteral("/run1.csv"), "the old log");
    const QByteArray bytes = binaryBytes(8 * 1024 * 1024);
    const QString path = writeFileIn(m_local, QStringLiteral("run1.csv"), bytes);
    FtpClient client;
    client.setTimeouts(testTimeouts());
    client.setPassive(true);
    client.setCertificateAuthorities(m_ca.filePath(QStringLiteral("ca.pem")));
    FtpAccount account = server.account();
    account.protocol = FtpProtocol::FtpTls;
    const Run run = runUpload(client, account, QString(), path);
    QVERIFY2(!run.error.isEmpty(), qPrintable(run.all()));
    // The data goes to run1.csv.part and gets its real name after the transfer is complete, so a
    // broken connection cannot touch run1.csv.
    QCOMPARE(readBytes(server.root() + QStringLiteral("/run1.csv")), QByteArray("the old log"));
    QVERIFY(run.lines.contains(QStringLiteral(
        "The part sent stays on the server as run1.csv.part; run1.csv there is unchanged.")));
    QVERIFY2(run.leak().isEmpty(), qPrintable(run.leak()));
}

void TestSecureUpload::knownHostsLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // The enum travels through the table as an int, and knownHostsLines converts its result the
    // same way before comparing.
    QTest::addColumn<int>("match");

    // The server's key is K (ed25519, seed 'k'); O is another ed25519 key, R an RSA one.
    const QByteArray k = "ssh-ed25519 " + keyBlob("ssh-ed25519", 'k').toBase64();
    // O has the type of K and differs in its body, so it counts as a changed key. R has another
    // type and leaves the host unknown.
    const QByteArray o = "ssh-ed25519 " + keyBlob("ssh-ed25519", 'o').toBase64();
    const QByteArray r = "ssh-rsa " + keyBlob("ssh-rsa", 'r').toBase64();
    const int known = int(KnownHosts::Match::Known);
    const int unknown = int(KnownHosts::Match::Unknown);
    const int changed = int(KnownHosts::Match::Changed);
    const int revoked = int(KnownHosts::Match::Revoked);
    // The text after the key is a comment and must not disturb the match.
    QTest::newRow("plain name") << "ftp.example.org " + k + " me@box\n"
                                << "ftp.example.org" << 22 << known;
    // Host names are compared without regard to case. This file also ends without a line end, and
    // its last line must still be read.
    QTest::newRow("name in another case")
        << "FTP.Example.ORG " + k << "ftp.example.org" << 22 << known;
    QTest::newRow("one of a list")
        << "a.org,ftp.example.org,10.0.0.1 " + k << "10.0.0.1" << 22 << known;
    // For a port other than 22 the name is written as [host]:port. The row after this one shows
    // the reverse: a plain name does not vouch for port 2222.
    QTest::newRow("other port, written with brackets")
        << "[ftp.example.org]:2222 " + k << "ftp.example.org" << 2222 << known;
    QTest::newRow("other port, plain name only")
        << "ftp.example.org " + k << "ftp.example.org" << 2222 << unknown;
    // The first pattern fails on the .net name. In the second, "?" stands for exactly one
    // character, so "?tp.example.net" matches "ftp.example.net".
    QTest::newRow("wildcards") << "*.example.org,?tp.example.net " + k << "ftp.example.net" << 22
                               << known;
    // The host fits *.example.org, but a negated pattern that matches rules out the whole line
    // wherever it stands in the list.
    QTest::newRow("negated pattern")
        << "*.example.org,!ftp.example.org " + k << "ftp.example.org" << 22 << unknown;
    QTest::newRow("other key of the same type")
        << "ftp.example.org " + o << "ftp.example.org" << 22 << changed;
    // Unknown and not Changed: a listed key of another type says nothing about this one, so the
    // user is asked and not warned.
    QTest::newRow("only a key of another type")
        << "ftp.example.org " + r << "ftp.example.org" << 22 << unknown;
    // The first line alone would mean Changed. Reading must go on, because a host may have several
    // keys and a later match settles it.
    QTest::newRow("second of two keys")
        << "ftp.example.org " + o + "\nftp.example.org " + k << "ftp.example.org" << 22 << known;
    // The first line alone would mean Known, so a match must not end the search before the revoked
    // lines have been seen.
    QTest::newRow("revoked, even when also listed")
        << "ftp.example.org " + k + "\n@revoked * " + k << "ftp.example.org" << 22 << revoked;
    // A key marked this way signs host certificates. It does not vouch for a server that shows the
    // same key as its plain host key.
    QTest::newRow("certificate authority")
        << "@cert-authority ftp.example.org " + k << "ftp.example.org" << 22 << unknown;
    QTest::newRow("after comments and a line that cannot be read")
        << "# hosts\n\n   \nnot a key line\n|1|broken ssh-ed25519 !!!\nftp.example.org " + k
        << "ftp.example.org" << 22 << known;
}

void TestSecureUpload::knownHostsLines()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(int, match);
    const QString path = m_local.filePath(QStringLiteral("known_hosts_table"));
    writeBytes(path, file);
    // The key shown is K in each row; the file, the host and the port are what vary.
    const KnownHosts::Result result
        = KnownHosts(path, {}).check(host, port, keyBlob("ssh-ed25519", 'k'));
    QCOMPARE(int(result.match), match);
    if (result.match == KnownHosts::Match::Changed) {
        QCOMPARE(result.knownFingerprints,
            QStringList { KnownHosts::fingerprint(keyBlob("ssh-ed25519", 'o')) });
        QVERIFY(result.where.endsWith(QStringLiteral(", line 1")));
    }
}

void TestSecureUpload::knownHostsHashedByOpenSsh()
{
    // No sshd is needed here, just the key pair, so the test looks at the flag itself and does not
    // use START_SSH.
    if (!m_sshKeys) {
        QSKIP("ssh-keygen (package openssh-client) cannot make test keys");
    }
    const QString path = m_local.filePath(QStringLiteral("known_hosts_hashed"));
    const QString publicKey = m_hostKey + QStringLiteral(".pub");
    writeBytes(path, knownHostsLine(publicKey, 2222) + knownHostsLine(publicKey, 22));
    QProcess keygen;
    // With -H, ssh-keygen rewrites the file in place and puts a salted hash where each name stood.
    keygen.start(toolPath(QStringLiteral("ssh-keygen")),
        { QStringLiteral("-H"), QStringLiteral("-f"), path });
    QVERIFY(keygen.waitForFinished(10000) && keygen.exitCode() == 0);
    // Without this the checks below could pass on plain names and prove nothing about hashes.
    QVERIFY(readBytes(path).startsWith("|1|"));
    const QByteArray key = QByteArray::fromBase64(readBytes(publicKey).split(' ').value(1));
    const KnownHosts hosts(path, {});
    QCOMPARE(hosts.check(QStringLiteral("127.0.0.1"), 2222, key).match, KnownHosts::Match::Known);
    QCOMPARE(hosts.check(QStringLiteral("127.0.0.1"), 22, key).match, KnownHosts::Match::Known);
    // An address that is not in the file: the same key must not be enough when no hashed name
    // fits.
    QCOMPARE(hosts.check(QStringLiteral("127.0.0.2"), 22, key).match, KnownHosts::Match::Unknown);
    QCOMPARE(KnownHosts::fingerprint(key), sshKeygenFingerprint(publicKey));
}

void TestSecureUpload::knownHostUploadsWithThePassword_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("stored"); // relative to the user's home; empty: refused
    // Read in two ways: as an exact line when the upload should succeed, as a pattern when it
    // should fail. The quotes, # and % of the file name therefore need no escaping.
    QTest::addColumn<QString>("expected"); // a status line, or the failure

    QTest::newRow("login folder") << ""
                                  << "run1.csv"
                                  << "run1.csv"
                                  << "Logged in as pelorix with the password.";
    QTest::newRow("relative folder") << "sub"
                                     << "run1.csv"
                                     << "sub/run1.csv"
                                     << "Changed to folder sub.";
    // Blanks and quotes matter in SFTP commands, # and % in URLs, so this name fails if it is not
    // escaped for each place it passes through.
    QTest::newRow("name with blanks, quotes, accents, # and %")
        << "sub" << QStringLiteral("run \"1\" é#%.csv") << QStringLiteral("sub/run \"1\" é#%.csv")
        << "Renamed run \"1\" é#%.csv.part to run \"1\" é#%.csv.";
    QTest::newRow("missing folder") << "nodir"
                                    << "run1.csv"
                                    << ""
                                    << "^Remote file not found.*";
    // The test function looks for this row's name to choose the password. Renamed here alone, the
    // row would log in with the right one.
    QTest::newRow("wrong password") << ""
                                    << "run1.csv"
                                    << ""
                                    << "^Login denied.*";
    QTest::newRow("line break in the folder")
        << "sub\nx"
        << "run1.csv"
        << ""
        << "^The server folder contains a line break; nothing was sent\\.$";
}

void TestSecureUpload::knownHostUploadsWithThePassword()
{
    QFETCH(QString, folder);
    QFETCH(QString, fileName);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    START_SSH(server);
    // Made for each row, though some do not use it. The folder "nodir" is deliberately not made.
    makeUserFolder(server->home(), QStringLiteral("sub"));
    writeKnownHosts("# hosts of the user\n"
        + knownHostsLine(m_hostKey + QStringLiteral(".pub"), server->port()));
    const QByteArray bytes = binaryBytes(200 * 1024);
    const QString path = writeFileIn(m_local, fileName, bytes);
    FtpClient client;
    client.setTimeouts(testTimeouts());
    const FtpAccount account = server->account(
        QTest::currentDataTag() == QLatin1String("wrong password") ? QStringLiteral("wrong")
                                                                   : QString());

    const Run run = runUpload(client, account, folder, path);
    QVERIFY2(run.leak().isEmpty(), qPrintable(run.leak()));
    // The host is in known_hosts, so no row may lead to a question, not even those that fail.
    QVERIFY2(!run.trust, qPrintable(run.all()));
    if (stored.isEmpty()) {
        QVERIFY2(QRegularExpression(expected).match(run.error).hasMatch(), qPrintable(run.all()));
        QVERIFY(!QFileInfo::exists(server->home() + QStringLiteral("/run1.csv")));
        return;
    }
    QVERIFY2(run.error.isEmpty(), qPrintable(run.all()));
    // The path is relative to the home: "sub/run1.csv" shows that the change of folder took effect
    // and that the file did not land in the login folder.
    QCOMPARE(readBytes(server->home() + u'/' + stored), bytes);
    QVERIFY2(run.lines.contains(expected), qPrintable(run.all()));
    // The fingerprint comes from ssh-keygen, so our own calculation is not compared with itself.
    QVERIFY(run.lines.contains(QStringLiteral("The host key of 127.0.0.1 is known (%1).")
                                   .arg(sshKeygenFingerprint(m_hostKey + QStringLiteral(".pub")))));
    // A leftover .part would mean that the data was copied and not renamed.
    QVERIFY(!QFileInfo::exists(server->home() + u'/' + stored + QStringLiteral(".part")));
    // These must be the last two lines: the connection is closed after everything else has been
    // reported.
    QCOMPARE(run.lines.mid(run.lines.size() - 2),
        QStringList({ QStringLiteral("Disconnecting."), QStringLiteral("Disconnected.") }));
}

void TestSecureUpload::unknownHostIsAskedOnceThenAdded()
{
    START_SSH(server);
    // Lines of the user's that must survive the addition, the last without its line end.
    const QByteArray before
        = "# my hosts\n|1|c2FsdHNhbHRzYWx0c2FsdHNhbHQ=|aGFzaGhhc2hoYXNoaGFzaGhhc2g= "
          "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl\n"
          "@cert-authority *.example.org ssh-ed25519 "
          "AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl";
    writeKnownHosts(before);
    const QString path = writeFileIn(m_local, QStringLiteral("run1.csv"), "x,y\r\n");
    FtpClient client;
    client.setTimeouts(testTimeouts());

    const Run asked = runUpload(client, server->account(), QString(), path);
    QVERIFY2(asked.trust.has_value(), qPrintable(asked.all()));
    const QString fingerprint = sshKeygenFingerprint(m_hostKey + QStringLiteral(".pub"));
    QCOMPARE(asked.trust->fingerprint, fingerprint);
    QVERIFY(asked.trust->question.contains(fingerprint));
    QVERIFY(asked.trust->question.contains(QStringLiteral("ssh-ed25519")));
    // The question comes before the login, so the password has not gone to a host nobody has
    // vouched for.
    QVERIFY2(asked.lines.filter(QStringLiteral("Logged in")).isEmpty(), qPrintable(asked.all()));
    QVERIFY(!QFileInfo::exists(server->home() + QStringLiteral("/run1.csv")));

    FtpClient::trust(*asked.trust);
    const QByteArray after = readBytes(KnownHosts::userFilePath());
    // The last line had no line end, so one must be added first; otherwise the new entry would be
    // glued to it and spoil both.
    QVERIFY(after.startsWith(before + '\n'));
    // After the old text there is exactly one new line, with the name in the form for the server's
    // port.
    QCOMPARE(after.mid(before.size() + 1),
        knownHostsLine(m_hostKey + QStringLiteral(".pub"), server->port()));
    // OpenSSH reads what was written.
    QVERIFY(sshKeygenFinds(
        KnownHosts::userFilePath(), QStringLiteral("[127.0.0.1]:%1").arg(server->port())));

    // The first round writes the file and the second replaces it, both without asking again.
    for (int i = 0; i < 2; ++i) {
        const Run run = runUpload(client, server->account(), QString(), path);
        QVERIFY2(run.error.isEmpty() && !run.trust, qPrintable(run.all()));
        QVERIFY2(run.leak().isEmpty(), qPrintable(run.leak()));
    }
    QCOMPARE(readBytes(server->home() + QStringLiteral("/run1.csv")), QByteArray("x,y\r\n"));
}

void TestSecureUpload::changedHostKeyIsRefused()
{
    START_SSH(server);
    // The entry has the server's name and port but the key of other_host, while the server shows
    // m_hostKey.
    const QByteArray known
        = knownHostsLine(m_keys.filePath(QStringLiteral("other_host.pub")), server->port());
    writeKnownHosts(known);
    const QString path = writeFileIn(m_local, QStringLiteral("run1.csv"), "x");
    FtpClient client;
    client.setTimeouts(testTimeouts());
    const Run run = runUpload(client, server->account(), QString(), path);
    // With nothing to agree to, the changed key cannot be accepted by answering a question.
    QVERIFY2(!run.trust, qPrintable(run.all()));
    QVERIFY2(run.error.startsWith(QStringLiteral("WARNING: the host key of 127.0.0.1 (port ")),
        qPrintable(run.error));
    // The user needs both fingerprints, the listed one and the one shown now, and the line of the
    // file to look at.
    QVERIFY(run.error.contains(
        sshKeygenFingerprint(m_keys.filePath(QStringLiteral("other_host.pub")))));
    QVERIFY(run.error.contains(sshKeygenFingerprint(m_hostKey + QStringLiteral(".pub"))));
    QVERIFY(run.error.contains(QStringLiteral("line 1")));
    QVERIFY(!QFileInfo::exists(server->home() + QStringLiteral("/run1.csv")));
    // A refusal must not alter the entry it is based on.
    QCOMPARE(readBytes(KnownHosts::userFilePath()), known);
    QVERIFY2(run.leak().isEmpty(), qPrintable(run.leak()));
}

void TestSecureUpload::keyFileLogsInWithoutAPassword()
{
    // The server is told to accept this public key; the private half is what the client has to
    // find.
    START_SSH(server, m_keys.filePath(QStringLiteral("user_ed25519.pub")));
    writeKnownHosts(knownHostsLine(m_hostKey + QStringLiteral(".pub"), server->port()));
    // QFile::copy makes no folders and init has removed .ssh, so known_hosts has to be written
    // before this.
    QVERIFY(QFile::copy(m_keys.filePath(QStringLiteral("user_ed25519")),
        m_home.path() + QStringLiteral("/.ssh/id_ed25519")));
    const QString path = writeFileIn(m_local, QStringLiteral("run1.csv"), "key");
    FtpClient client;
    client.setTimeouts(testTimeouts());
    const Run run = runUpload(client, server->account(QStringLiteral("")), QString(), path);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.all()));
    // The line names the way of logging in; a successful upload alone would not tell a key from a
    // password.
    QVERIFY2(run.lines.contains(
                 QStringLiteral("Logged in as pelorix with the key file ~/.ssh/id_ed25519.")),
        qPrintable(run.all()));
    QCOMPARE(readBytes(server->home() + QStringLiteral("/run1.csv")), QByteArray("key"));
}

void TestSecureUpload::agentLogsInWithoutAPassword()
{
    START_SSH(server, m_keys.filePath(QStringLiteral("user_ed25519.pub")));
    // No key file is put into .ssh here, which leaves the agent as the holder of the user's key.
    writeKnownHosts(knownHostsLine(m_hostKey + QStringLiteral(".pub"), server->port()));
    const QString socket = m_keys.filePath(QStringLiteral("agent.sock"));
    QProcess agent;
    // With -D the agent stays in the foreground, so the process held here is the agent itself and
    // terminate reaches it.
    agent.start(toolPath(QStringLiteral("ssh-agent")),
        { QStringLiteral("-D"), QStringLiteral("-a"), socket });
    QVERIFY(agent.waitForStarted(10000));
    // A started agent is not yet listening; its socket appears a little later, and ssh-add would
    // fail before that.
    QTRY_VERIFY(QFileInfo::exists(socket));
    // Set in this process because the client runs in it; ssh-add, started afterwards, inherits it.
    qputenv("SSH_AUTH_SOCK", QFile::encodeName(socket));
    QProcess add;
    add.start(
        toolPath(QStringLiteral("ssh-add")), { m_keys.filePath(QStringLiteral("user_ed25519")) });
    QVERIFY(add.waitForFinished(10000) && add.exitCode() == 0);

    const QString path = writeFileIn(m_local, QStringLiteral("run1.csv"), "agent");
    FtpClient client;
    client.setTimeouts(testTimeouts());
    const Run run = runUpload(client, server->account(QStringLiteral("")), QString(), path);
    // Undone before the checks on the run, because a failed QVERIFY returns at once and would
    // leave the variable set for the tests that follow.
    qunsetenv("SSH_AUTH_SOCK");
    agent.terminate();
    agent.waitForFinished(5000);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.all()));
    QVERIFY2(run.lines.contains(QStringLiteral("Logged in as pelorix with the SSH agent.")),
        qPrintable(run.all()));
    QCOMPARE(readBytes(server->home() + QStringLiteral("/run1.csv")), QByteArray("agent"));
}

void TestSecureUpload::sftpReplacesAnOldFileOnlyWhenComplete()
{
    START_SSH(server);
    writeKnownHosts(knownHostsLine(m_hostKey + QStringLiteral(".pub"), server->port()));
    writeBytes(server->home() + QStringLiteral("/run1.csv"), "the old log");
    // 64 MiB, so that much of the file is still to come when the first progress report sets the
    // cancel flag.
    const QByteArray bytes = binaryBytes(64 * 1024 * 1024);
    const QString path = writeFileIn(m_local, QStringLiteral("run1.csv"), bytes);
    FtpClient client;
    client.setTimeouts(testTimeouts());

    // Broken off part-way: the old file stays whole under its name.
    std::atomic<bool> cancel { false };
    // The flag is set once something has been sent. Cancelled any earlier, the run might leave no
    // .part file, and the message about it could not be checked.
    client.setProgressSink([&](std::int64_t sent, std::int64_t) {
        if (sent > 0) {
            cancel = true;
        }
    });
    const Run cancelled = runUpload(client, server->account(), QString(), path, cancel);
    // Cancelling has an outcome of its own, which is compared here in place of the error text.
    QVERIFY2(cancelled.outcome == FtpClient::Outcome::Cancelled, qPrintable(cancelled.all()));
    QCOMPARE(readBytes(server->home() + QStringLiteral("/run1.csv")), QByteArray("the old log"));
    QVERIFY2(
        cancelled.lines.contains(QStringLiteral(
            "The part sent stays on the server as run1.csv.part; run1.csv there is unchanged.")),
        qPrintable(cancelled.all()));

    // Complete: the new file replaces the old one.
    client.setProgressSink({});
    // The same client is used again and given no cancel flag, so a cancelled upload must not
    // hinder the next one.
    const Run done = runUpload(client, server->account(), QString(), path);
    QVERIFY2(done.error.isEmpty(), qPrintable(done.all()));
    QCOMPARE(readBytes(server->home() + QStringLiteral("/run1.csv")), bytes);
    // The .part file the cancelled run left behind must be gone too, not just the one this run
    // wrote.
    QVERIFY(!QFileInfo::exists(server->home() + QStringLiteral("/run1.csv.part")));
    QVERIFY2(done.leak().isEmpty(), qPrintable(done.leak()));
}

QTEST_GUILESS_MAIN(TestSecureUpload)
#include "tst_secureupload.moc"
