// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "ftp/ftpclient.h"
#include "ftptestserver.h"
#include "testfiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

using namespace pelorix;

namespace {

// What most cases start from: a test server, a local folder and a client with short timeouts.
struct Fixture {
    // The mode picks how the test server behaves, for example "stall" or "drop". The server is
    // constructed before the body runs, so a test needs only to check that its port is above 0.
    explicit Fixture(const QString& mode = QStringLiteral("ok"))
        : server(mode)
    {
        // Modes in which the server stops answering end only when a time-out fires, so the short
        // values keep those cases from holding up the run.
        client.setTimeouts(testTimeouts());
    }

    // A file of the local folder holding bytes.
    QString localFile(const QString& name, const QByteArray& bytes)
    {
        return writeFileIn(local, name, bytes);
    }

    // An upload of path into folder with the right login.
    Run upload(const QString& folder, const QString& path)
    {
        // Calls account() without a password, which gives the right login. A case that needs a
        // wrong password or a cancel flag calls runUpload itself.
        return runUpload(client, server.account(), folder, path);
    }

    // Members are destroyed in reverse order: the client goes first, while the server and the
    // local folder it may still be using exist.
    FtpTestServer server;
    QTemporaryDir local;
    FtpClient client;
};

} // namespace

// Checks the FTP client against a server running on this machine. Qt Test calls the private slots
// one by one, and a slot with a _data partner runs once for each row of its table. The cases build
// their own client, so no connection carries over from one to the next. They judge a run by its
// error text, its status lines, the files in the server's folder and whether the connection is
// still open.
class TestFtpClient : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Qt Test calls initTestCase once before the first case, so the library is set up before
        // any client is made.
        FtpClient::initLibrary();
        LogRecorder::install();
    }
    void uploads_data();
    void uploads();
    void closedPortIsReported();
    void nothingSelectedKeepsTheConnectionForTheNextUpload();
    void refusedFolderLeavesTheNextUploadInTheLoginFolder();
    void successDisconnects();
    void missingLocalFileKeepsTheConnection();
    void cancelEndsAStalledUpload();
    void brokenTransferLeavesTheOldFile_data();
    void brokenTransferLeavesTheOldFile();
    void completeUploadReplacesTheOldFile();
    void portFollowsTheSetting_data();
    void portFollowsTheSetting();
    void missingHostIsExplained();
};

// Each row is one upload. The "stored" column decides how uploads() reads "expected": with a path
// in it, the pattern must be found in one of the status lines; when it is empty, the pattern must
// match the error text. Parentheses and dots that are meant literally therefore need escaping.
void TestFtpClient::uploads_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("passive");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("password"); // empty: the right one
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("stored"); // where the file lands; empty when the upload fails
    QTest::addColumn<QString>("expected"); // the failure text, or a status line on success

    const QString run1 = QStringLiteral("run1.csv");
    // 204800 bytes for the ordinary rows. The 8388608 bytes of "large" are for the rows in which
    // the server breaks off the transfer.
    const int small = 200 * 1024;
    const int large = 8 * 1024 * 1024;
    // Whichever comes first, the reset or the server's reply; never a note curl recovered from.
    const QString dropped = QStringLiteral(
        "^(Failed sending data to the peer: (Send failure|426)|Transferred a partial file).*");
    QTest::newRow("passive, login folder")
        << "ok" << true << "" << run1 << "" << small << "run1.csv"
        << "Disconnected.";
    QTest::newRow("active, login folder")
        << "ok" << false << "" << run1 << "" << small << "run1.csv"
        << "Disconnected.";
    QTest::newRow("active, relative folder")
        << "ok" << false << "sub" << run1 << "" << small << "sub/run1.csv"
        << "Changed to folder sub.";
    // The absolute and the relative spelling must lead to the same file, sub/run1.csv under the
    // server's root, because the login folder is that root.
    QTest::newRow("passive, absolute folder")
        << "ok" << true << "/sub" << run1 << "" << small << "sub/run1.csv"
        << "Changed to folder /sub.";
    // An empty upload must still create the file. readBytes gives "<missing>" for a file that is
    // not there, so comparing with zero bytes tells the two apart.
    QTest::newRow("empty file") << "ok" << false << "" << run1 << "" << 0 << "run1.csv"
                                << "Transferred 0 bytes.";
    // In a URL, # starts the fragment, ? starts the query and % starts an escape. The name must
    // arrive on the server with all of them unchanged.
    QTest::newRow("name with blanks, accents, #, % and ?")
        << "ok" << true << "sub" << QStringLiteral("run 1 é#%?.csv") << "" << small
        << QStringLiteral("sub/run 1 é#%?.csv") << "Disconnected.";
    // A line break ends an FTP command, so the text after it would reach the server as a command
    // of its own, here a DELE. The client has to refuse the folder before it connects, which
    // uploads() checks as well.
    QTest::newRow("line break in the folder")
        << "ok" << false << "sub\r\nDELE run1.csv" << run1 << "" << small << ""
        << "^The server folder contains a line break; nothing was sent\\.$";
    // The local file really gets this name, so the case needs a file system that allows line
    // breaks in names.
    QTest::newRow("line break in the file name")
        << "ok" << false << ""
        << "run1\r\nDELE x.csv"
        << "" << small << ""
        << "^The file name contains a line break; nothing was sent\\.$";
    QTest::newRow("wrong password") << "ok" << false << "" << run1 << "wrong" << small << ""
                                    << "^Login denied: 530 .*";
    // The folder is refused before the store begins. uploads() recognises this row by "nodir" and
    // expects the connection to stay open.
    QTest::newRow("missing folder") << "ok" << false << "nodir" << run1 << "" << small << ""
                                    << "^Access denied to remote resource: 550 .*";
    QTest::newRow("no write permission")
        << "readonly" << true << "" << run1 << "" << small << ""
        << "^Upload failed \\(at start/before it took off\\): 550 .*";
    QTest::newRow("data connection dropped, passive")
        << "drop" << true << "" << run1 << "" << large << "" << dropped;
    QTest::newRow("data connection dropped, active")
        << "drop" << false << "" << run1 << "" << large << "" << dropped;
    // Unlike the pattern for dropped connections, this one accepts a 426 reply only with the
    // server's own reason, "No space", after it.
    QTest::newRow("disk full on the server")
        << "diskfull" << true << "" << run1 << "" << large << ""
        << "^(Failed sending data to the peer: (Send failure|426 No space)|Transferred a partial "
           "file).*";
    // 64 MiB is more than the socket buffers will hold. A small file could vanish into them whole,
    // and the sender would then not notice that the transfer stands still.
    QTest::newRow("stalled transfer")
        << "stall" << true << "" << run1 << "" << 64 * 1024 * 1024 << ""
        << "^Timeout was reached: Operation too slow.*";
    // 226 is the reply that confirms a finished transfer. Without it the upload counts as failed
    // even when every byte has arrived, which is why uploads() exempts this mode from its last
    // check.
    QTest::newRow("no 226 after the data") << "no226" << true << "" << run1 << "" << small << ""
                                           << "^Timeout was reached.*";
    QTest::newRow("server that never answers")
        << "silent" << false << "" << run1 << "" << small << ""
        << "^Timeout was reached.*";
    QTest::newRow("421 busy") << "busy" << false << "" << run1 << "" << small << ""
                              << "^Service not available: 421 Too many connections.*";
    // After PORT/EPRT curl keeps a note of a step it recovered from; the cause is shown instead.
    const QString closed
        = QStringLiteral("^Failure when receiving data from the peer: the server closed the "
                         "connection$");
    // A long server reply is cut for display: "553 " and 296 times x make 300 characters, followed
    // by "..." and the note. The closing $ makes sure that nothing of the rest is shown.
    const QString tooLong = QStringLiteral("^Upload failed \\(at start/before it took off\\): 553 "
                                           "x{296}\\.\\.\\. \\(reply too long\\)$");
    QTest::newRow("control connection closed at STOR, active")
        << "storclose" << false << "" << run1 << "" << small << "" << closed;
    QTest::newRow("control connection closed at STOR, passive")
        << "storclose" << true << "" << run1 << "" << small << "" << closed;
    QTest::newRow("reply too long, active")
        << "storlong" << false << "" << run1 << "" << small << "" << tooLong;
    QTest::newRow("reply too long, passive")
        << "storlong" << true << "" << run1 << "" << small << "" << tooLong;
    // The data goes to the server of the control connection, not to the address PASV names.
    QTest::newRow("PASV naming another address")
        << "bounce" << true << "sub" << run1 << "" << small << "sub/run1.csv"
        << "Disconnected.";
    // Active mode is asked for, yet the upload must succeed: the client falls back to passive by
    // itself, and the pattern looks for the status line that announces the second try.
    QTest::newRow("active refused, then passive")
        << "noactive" << false << "sub" << run1 << "" << small << "sub/run1.csv"
        << "^The server could not open an active data connection .*; trying again with a passive "
           "one\\.$";
}

// Runs one row on a fresh server and client. Checks common to success and failure come first, then
// the branch chosen by "stored".
void TestFtpClient::uploads()
{
    QFETCH(QString, mode);
    QFETCH(bool, passive);
    QFETCH(QString, folder);
    QFETCH(QString, fileName);
    QFETCH(QString, password);
    QFETCH(int, size);
    QFETCH(QString, stored);
    QFETCH(QString, expected);

    Fixture f(mode);
    QVERIFY(f.server.port() > 0);
    const QByteArray bytes = binaryBytes(size);
    const QString path = f.localFile(fileName, bytes);
    f.client.setPassive(passive);
    // Goes past Fixture::upload because the row may name its own password; an empty one gives the
    // right login.
    const Run run = runUpload(f.client, f.server.account(password), folder, path);

    // Joins the status lines and the error into one text. It is searched for the password, which
    // must not show up in anything the user sees, and it serves as the message when a later check
    // fails.
    const QString all = run.lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + run.error;
    QVERIFY2(!all.contains(QString::fromLatin1(FtpTestServer::password)), qPrintable(all));
    QVERIFY2(run.leak().isEmpty(), qPrintable(run.leak()));
    if (!stored.isEmpty()) {
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        // Compares with the file in the server's own folder instead of relying on what the client
        // reports. A transfer that altered line ends or lost bytes would fail here.
        QVERIFY(readBytes(f.server.root() + QLatin1Char('/') + stored) == bytes);
        QVERIFY2(run.lines.contains(QStringLiteral("Selected file >> ") + path), qPrintable(all));
        // An invalid pattern matches nothing and would look like a missing status line, so its
        // validity is checked too. The pattern may match anywhere in a line unless it is anchored.
        const QRegularExpression line(expected);
        QVERIFY2(line.isValid() && !run.lines.filter(line).isEmpty(), qPrintable(all));
        QVERIFY(!f.client.connected());
    } else {
        // Failed, said so, and never reported as done.
        QVERIFY2(QRegularExpression(expected).match(run.error).hasMatch(), qPrintable(all));
        // Only the status lines are searched. The error itself may rightly contain the word, as in
        // "Transferred a partial file".
        QVERIFY2(run.lines.filter(QStringLiteral("Transferred")).isEmpty(), qPrintable(all));
        // The two rows with line breaks are recognised by the wording of their expected text, so a
        // change to that message has to keep these words.
        if (expected.contains(QLatin1String("line break"))) {
            QVERIFY2(run.lines.isEmpty(), qPrintable(all)); // refused before connecting
            QVERIFY(!f.client.connected());
        }
        // A refusal before the store keeps the connection; a failed store ends without it.
        if (mode == "ok" && folder == "nodir") {
            QVERIFY(f.client.connected());
        } else if (mode == "readonly") {
            QVERIFY(!f.client.connected());
        }
        // What the server holds after a broken transfer is not the whole file.
        const QString remote = f.server.root() + QStringLiteral("/run1.csv");
        // Holds when the file is absent or differs from the one sent; the file is read only if it
        // exists. In mode "no226" the server may have the whole file, and only the confirmation is
        // lacking.
        QVERIFY(!QFileInfo::exists(remote) || readBytes(remote) != bytes || mode == "no226");
    }
}

// Works without a server, so the client and the local folder are made by hand. The connection
// attempt itself must fail, with the cause in the error text.
void TestFtpClient::closedPortIsReported()
{
    FtpClient client;
    client.setTimeouts(testTimeouts());
    QTemporaryDir local;
    writeBytes(local.filePath("run1.csv"), "a,b\r\n");
    // The fields are host, port, user and password. The login is not reached, so user and password
    // can be anything.
    FtpAccount account { QStringLiteral("127.0.0.1"), FtpTestServer::closedPort(),
        QStringLiteral("u"), QStringLiteral("p") };
    const Run run = runUpload(client, account, QString(), local.filePath("run1.csv"));
    // Only the start is compared, because the detail after the colon may differ from system to
    // system.
    QVERIFY2(run.error.startsWith(QStringLiteral("Couldn't connect to server: ")),
        qPrintable(run.error));
    QVERIFY(run.lines.contains(QStringLiteral("Resolving hostname 127.0.0.1.")));
}

void TestFtpClient::nothingSelectedKeepsTheConnectionForTheNextUpload()
{
    Fixture f;
    QVERIFY(f.server.port() > 0);
    const QString run1 = f.localFile("run1.csv", "a,b\r\n1,2\r\n");

    // Connects, changes folder, shows the empty selection, then fails on it.
    const Run first = f.upload(QStringLiteral("sub"), QString());
    // The selection is looked at last. An empty path therefore fails only after login and folder
    // change, and that leaves a connection standing in sub for the second upload.
    QCOMPARE(first.error, QStringLiteral("No file selected"));
    QVERIFY(first.lines.contains(QStringLiteral("Connected.")));
    QVERIFY(first.lines.contains(QStringLiteral("Changed to folder sub.")));
    QCOMPARE(first.lines.last(), QStringLiteral("Selected file >> "));
    QVERIFY(f.client.connected());

    // The open connection is used again, and the relative folder is not entered from inside
    // itself: the file lands in sub, not in sub/sub.
    const Run second = f.upload(QStringLiteral("sub"), run1);
    QVERIFY2(second.error.isEmpty(), qPrintable(second.error));
    QVERIFY(second.lines.contains(QStringLiteral("Using the open connection.")));
    // contains() on a string list compares whole lines, so this rules out a second login without
    // tripping over the line about the open connection.
    QVERIFY(!second.lines.contains(QStringLiteral("Connected.")));
    QCOMPARE(readBytes(f.server.root() + "/sub/run1.csv"), QByteArray("a,b\r\n1,2\r\n"));
}

void TestFtpClient::refusedFolderLeavesTheNextUploadInTheLoginFolder()
{
    Fixture f;
    QVERIFY(f.server.port() > 0);
    const QString run1 = f.localFile("run1.csv", "x");

    // The empty selection is used on purpose: it fails after the folder change and so leaves an
    // open connection that is no longer in the login folder.
    const Run refused = f.upload(QStringLiteral("sub"), QString());
    QCOMPARE(refused.error, QStringLiteral("No file selected"));
    // The connection now stands in sub; an upload without a folder goes to the login folder.
    const Run plain = f.upload(QString(), run1);
    QVERIFY2(plain.error.isEmpty(), qPrintable(plain.error));
    QVERIFY(plain.lines.contains(QStringLiteral("Using the open connection.")));
    QCOMPARE(readBytes(f.server.root() + "/run1.csv"), QByteArray("x"));
    // Looks in the wrong place too. An upload that simply stayed where the connection stood would
    // have put the file here.
    QVERIFY(!QFileInfo::exists(f.server.root() + "/sub/run1.csv"));

    // A folder the server refuses keeps the connection too; the next relative folder is
    // entered from the login folder.
    const Run missing = f.upload(QStringLiteral("nodir"), run1);
    // The upload before this one succeeded and disconnected, so this one logs in anew. It is this
    // new connection that survives the 550 and is used again for the folder sub.
    QVERIFY(missing.error.contains(QStringLiteral("550")));
    QVERIFY(f.client.connected());
    const Run sub = f.upload(QStringLiteral("sub"), run1);
    QVERIFY2(sub.error.isEmpty(), qPrintable(sub.error));
    QVERIFY(sub.lines.contains(QStringLiteral("Using the open connection.")));
    QCOMPARE(readBytes(f.server.root() + "/sub/run1.csv"), QByteArray("x"));
}

void TestFtpClient::successDisconnects()
{
    Fixture f;
    QVERIFY(f.server.port() > 0);
    const QString run1 = f.localFile("run1.csv", "1");
    // The second round shows that a client can be used again after it has disconnected: it must
    // resolve and connect from the start, as the first line of each run proves.
    for (int i = 0; i < 2; ++i) {
        const Run run = f.upload(QString(), run1);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        QCOMPARE(run.lines.first(), QStringLiteral("Resolving hostname 127.0.0.1."));
        QVERIFY(run.lines.contains(QStringLiteral("Connected.")));
        // Takes the last three lines, which must come in exactly this order. The text keeps
        // "bytes" even for a single byte.
        QCOMPARE(run.lines.mid(run.lines.size() - 3),
            QStringList({ "Transferred 1 bytes.", "Disconnecting.", "Disconnected." }));
        QVERIFY(!f.client.connected());
    }
}

void TestFtpClient::missingLocalFileKeepsTheConnection()
{
    Fixture f;
    QVERIFY(f.server.port() > 0);
    const QString gone = f.local.filePath("gone.csv");
    // The local file is opened only after the connection is up, so this failure, too, leaves the
    // connection open for the next try.
    const Run run = f.upload(QString(), gone);
    QVERIFY2(
        run.error.startsWith(QStringLiteral("Cannot open file \"") + gone + QStringLiteral("\": ")),
        qPrintable(run.error));
    QVERIFY(f.client.connected());
    // A folder chosen instead of a file is refused the same way.
    const Run folder = f.upload(QString(), f.local.path());
    QVERIFY2(
        folder.error.startsWith(QStringLiteral("Cannot open file ")), qPrintable(folder.error));
    QVERIFY(folder.lines.contains(QStringLiteral("Using the open connection.")));
}

void TestFtpClient::cancelEndsAStalledUpload()
{
    FtpTestServer server(QStringLiteral("stall"));
    QVERIFY(server.port() > 0);
    QTemporaryDir local;
    writeBytes(local.filePath("big.bin"), binaryBytes(64 * 1024 * 1024));
    FtpClient client;
    // Every limit is 60 seconds, far longer than the cancellation takes, so that the upload ends
    // through the cancel flag and not through a time-out.
    client.setTimeouts({ 60, 60, 60, 60 });
    client.setPassive(true);
    // The three flags are shared by two threads and therefore atomic: the upload's progress sets
    // "sending", this thread sets "ended", and the helper thread sets "cancel", which the upload
    // watches.
    std::atomic<bool> cancel { false };
    std::atomic<bool> sending { false };
    std::atomic<bool> ended { false };
    client.setProgressSink([&](std::int64_t sent, std::int64_t) {
        // A call that reports 0 bytes sent does not count. The cancellation has to strike while
        // data is flowing.
        if (sent > 0) {
            sending = true;
        }
    });
    std::thread canceller([&] {
        // Looks every 20 ms. Without "ended", an upload that failed before sending anything would
        // leave this loop running and join() waiting without end.
        while (!sending && !ended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        cancel = true;
    });
    const Run run
        = runUpload(client, server.account(), QString(), local.filePath("big.bin"), cancel);
    ended = true;
    // The thread must be joined before the first check. A failed QVERIFY returns from the
    // function, and destroying a thread that is still joinable ends the program.
    canceller.join();
    // A cancelled upload is not an error: the error text stays empty, and the outcome tells it
    // apart from success.
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    QVERIFY(run.outcome == FtpClient::Outcome::Cancelled);
    QCOMPARE(run.lines.last(), QStringLiteral("Upload cancelled."));
}

void TestFtpClient::brokenTransferLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("temporaryName");
    // Two ways of breaking the transfer times two settings give four rows.
    for (const char* mode : { "drop", "diskfull" }) {
        QTest::addRow("%s, temporary name", mode) << mode << true;
        QTest::addRow("%s, real name (setting off)", mode) << mode << false;
    }
}

// A broken transfer left part of the new file under the real name, in place of the old one.
void TestFtpClient::brokenTransferLeavesTheOldFile()
{
    QFETCH(QString, mode);
    QFETCH(bool, temporaryName);
    Fixture f(mode);
    QVERIFY(f.server.port() > 0);
    const QString remote = f.server.root() + QStringLiteral("/run1.csv");
    // Puts the old file straight into the server's folder, so that there is something to lose
    // before the upload starts.
    writeBytes(remote, "the old log");
    const QByteArray bytes = binaryBytes(8 * 1024 * 1024);
    const QString path = f.localFile("run1.csv", bytes);
    f.client.setPassive(true);
    f.client.setTemporaryName(temporaryName);
    const Run run = f.upload(QString(), path);
    QVERIFY2(!run.error.isEmpty(), qPrintable(run.lines.join(u'\n')));
    // With a temporary name the data goes to run1.csv.part, and the real name is touched only by
    // the final rename. A transfer that breaks before that leaves the old file whole and the
    // partial one beside it.
    if (temporaryName) {
        QCOMPARE(readBytes(remote), QByteArray("the old log"));
        QVERIFY(QFileInfo::exists(remote + QStringLiteral(".part")));
        QVERIFY(
            run.lines.contains(QStringLiteral("Uploading run1.csv (8388608 bytes) as "
                                              "run1.csv.part; it takes its name when complete.")));
        QVERIFY(run.lines.contains(QStringLiteral(
            "The part sent stays on the server as run1.csv.part; run1.csv there is unchanged.")));
    } else {
        // As the server treats a store over a file: the old one is gone, part of the new is there.
        QVERIFY(readBytes(remote) != QByteArray("the old log") && readBytes(remote) != bytes);
        QVERIFY(run.lines.contains(QStringLiteral("Uploading run1.csv (8388608 bytes).")));
        QVERIFY(!QFileInfo::exists(remote + QStringLiteral(".part")));
    }
}

// The temporary name is not switched on here, so the case also shows that it is the default. The
// client is used for an active upload and then for a passive one over the same target.
void TestFtpClient::completeUploadReplacesTheOldFile()
{
    Fixture f;
    QVERIFY(f.server.port() > 0);
    writeBytes(f.server.root() + QStringLiteral("/sub/run 1.csv"), "the old log");
    const QString path = f.localFile("run 1.csv", "the new log");
    for (const bool passive : { false, true }) {
        f.client.setPassive(passive);
        const Run run = f.upload(QStringLiteral("sub"), path);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        QCOMPARE(readBytes(f.server.root() + QStringLiteral("/sub/run 1.csv")),
            QByteArray("the new log"));
        // The folder must hold this one file and nothing else, so the .part file is gone after the
        // rename.
        QCOMPARE(QDir(f.server.root() + QStringLiteral("/sub")).entryList(QDir::Files),
            QStringList { QStringLiteral("run 1.csv") });
        // The order matters: the rename comes before the upload is reported as done. "the new log"
        // has 11 characters, hence the 11 bytes.
        QCOMPARE(run.lines.mid(run.lines.size() - 4),
            QStringList({ "Renamed run 1.csv.part to run 1.csv.", "Transferred 11 bytes.",
                "Disconnecting.", "Disconnected." }));
    }
}

// A stored port from 1 to 65535 is used as it is. Anything outside, such as 0, -5 or 65536, gives
// the protocol's default: 21 for FTP and 22 for SFTP. The rows include both ends of the range.
void TestFtpClient::portFollowsTheSetting_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("sftpPort");
    QTest::newRow("unset") << 0 << 21 << 22;
    QTest::newRow("negative") << -5 << 21 << 22;
    QTest::newRow("too large") << 65536 << 21 << 22;
    QTest::newRow("lowest") << 1 << 1 << 1;
    QTest::newRow("high") << 2121 << 2121 << 2121;
    QTest::newRow("highest") << 65535 << 65535 << 65535;
}

void TestFtpClient::portFollowsTheSetting()
{
    QFETCH(int, stored);
    QFETCH(int, port);
    QFETCH(int, sftpPort);
    // Without a protocol, portFor gives the same port as for FTP over TLS; only SFTP has a default
    // of its own.
    QCOMPARE(FtpClient::portFor(stored), port);
    QCOMPARE(FtpClient::portFor(stored, FtpProtocol::FtpTls), port);
    QCOMPARE(FtpClient::portFor(stored, FtpProtocol::Sftp), sftpPort);
}

void TestFtpClient::missingHostIsExplained()
{
    FtpClient client;
    // x.csv does not exist, but the missing host is reported first, before any status line is
    // written.
    const Run run = runUpload(client, { QString(), 21, QStringLiteral("u"), QStringLiteral("p") },
        QString(), QStringLiteral("x.csv"));
    QCOMPARE(run.error, QStringLiteral("No FTP host is set: enter one on the FTP page of Setup."));
    QVERIFY(run.lines.isEmpty());
}

// This main function sets up a QCoreApplication without a GUI, so the test runs without a display.
// The class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestFtpClient)
#include "tst_ftpclient.moc"
