// SPDX-License-Identifier: GPL-3.0-or-later
#include "ftp/certificatepins.h"
#include "ftp/ftpform.h"
#include "ftp/knownhosts.h"
#include "ftp/passwordvault.h"
#include "ftptestserver.h"
#include "scriptedprompts.h"
#include "testfiles.h"
#include "testhome.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

using namespace pelorix;

namespace {

// The cast gives null for any other kind of model, so the callers depend on the list showing a
// QFileSystemModel directly, without a proxy in between.
QFileSystemModel* filesOf(TForm13& form)
{
    return qobject_cast<QFileSystemModel*>(form.ShellListView1->model());
}

// Clicks the item of path in the list as a user would, once the list has read its folder.
bool clickItem(TForm13& form, const QString& path)
{
    // Asks every 20 ms for up to 10 seconds. qWait runs the event loop meanwhile, without which
    // the model could not deliver what it reads in the background.
    QFileSystemModel* files = filesOf(form);
    QElapsedTimer waited;
    waited.start();
    QModelIndex index;
    while (waited.elapsed() < 10000) {
        index = files->index(path);
        // Both conditions are needed: the model can know a path before the view has laid out its
        // row, and an empty rectangle offers nothing to click.
        if (index.isValid() && !form.ShellListView1->visualRect(index).isEmpty()) {
            break;
        }
        QTest::qWait(20);
    }
    if (!index.isValid()) {
        return false;
    }
    // visualRect counts in viewport coordinates, so the click goes to the viewport and not to the
    // list widget around it.
    QTest::mouseClick(form.ShellListView1->viewport(), Qt::LeftButton, {},
        form.ShellListView1->visualRect(index).center());
    // Reports whether the click really selected the item, so a click that missed shows up as
    // false.
    return form.ShellListView1->selectionModel()->isSelected(index);
}

// The settings keep the password sealed, as Setup stores it; the window opens it to log in.
QString sealed(const QString& password) { return PasswordVault().protect(password); }

// The SSH server takes the same user and password as the FTP server. Only the protocol has to be
// named, since the other overload leaves it at its default.
InstallRec accountOf(const SshTestServer& server)
{
    InstallRec rec;
    rec.ftpHost = QStringLiteral("127.0.0.1");
    rec.ftpPort = server.port();
    rec.ftpUser = QString::fromLatin1(FtpTestServer::user);
    rec.ftpPasswordToken = sealed(QString::fromLatin1(FtpTestServer::password));
    rec.ftpProtocol = QStringLiteral("SFTP");
    return rec;
}

InstallRec accountOf(const FtpTestServer& server)
{
    InstallRec rec;
    rec.ftpHost = QStringLiteral("127.0.0.1");
    rec.ftpPort = server.port();
    rec.ftpUser = QString::fromLatin1(FtpTestServer::user);
    rec.ftpPasswordToken = sealed(QString::fromLatin1(FtpTestServer::password));
    return rec;
}

} // namespace

// Tests the upload window as a user works it, with clicks and key presses against servers on this
// machine. A case fills an InstallRec, wraps it with ScriptedPrompts in a Session and opens the
// form on that. The upload runs in a worker, so the cases wait with the event loop running until
// Button1 is enabled again. Results are read from the memo, the recorded prompts and the server's
// files. Record, prompts and session are declared before the form and so outlive it.
class TestFtpForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // known_hosts and the trusted certificates go to a home of this run.
        QVERIFY(m_home.enter());
        // This variable leads to a running SSH agent. With an agent of the user's in reach, a key
        // could log in where unknownHostIsAskedOnceAndAdded expects the password.
        qunsetenv("SSH_AUTH_SOCK");
        FtpClient::initLibrary();
        LogRecorder::install();
    }
    void uploadsTheClickedFileIntoTheTypedFolder();
    void refusedLoginShowsOneMessageAndKeepsTheLines();
    void cancelStopsTheUploadAndFreesTheButton();
    void closingDuringAnUploadEndsIt();
    void uploadSendsTheFileChosenInTheFolderShown_data();
    void uploadSendsTheFileChosenInTheFolderShown();
    void aChosenFileThatGoesIsNotReplacedByItsNeighbour_data();
    void aChosenFileThatGoesIsNotReplacedByItsNeighbour();
    void anyFailureOfTheWorkerGivesTheWindowBack();
    void listShowsFoldersFirstAndHiddenItems();
    void folderChooserGoesUp();
    void certificateIsAskedOnceAndRemembered();
    void unknownHostIsAskedOnceAndAdded();
    void unknownProtocolIsRefused();

private:
    // A member and not a local of initTestCase, so that the private home lasts until the last case
    // has run.
    TestHome m_home;
};

void TestFtpForm::uploadsTheClickedFileIntoTheTypedFolder()
{
    FtpTestServer server;
    QVERIFY(server.port() > 0);
    QTemporaryDir local;
    const QString path = local.filePath("run1.csv");
    const QByteArray bytes = binaryBytes(300 * 1024);
    writeBytes(path, bytes);
    InstallRec rec = accountOf(server);
    // The window opens on the loadFolder of the settings, which is how the cases bring the list to
    // their own temporary folder.
    rec.loadFolder = local.path();
    ScriptedPrompts prompts;
    Session session(rec, prompts);
    TForm13 form(session);
    QCOMPARE(form.windowTitle(), QStringLiteral("Kestrel Forge Pelorix : FTP"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.folder(), local.path());

    QVERIFY(clickItem(form, path));
    // Edit1 holds the folder on the server, not the local one, so the file has to arrive under
    // sub.
    QTest::keyClicks(form.Edit1, QStringLiteral("sub"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // Checked with no event loop run in between: the click handler itself must disable the button,
    // not some later signal from the worker.
    QVERIFY(!form.Button1->isEnabled()); // no second upload while one runs
    QTRY_VERIFY_WITH_TIMEOUT(form.Button1->isEnabled(), 30000);

    QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join('\n')));
    QCOMPARE(readBytes(server.root() + "/sub/run1.csv"), bytes);
    const QStringList lines = form.Memo1->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("Resolving hostname 127.0.0.1."));
    QVERIFY(lines.contains(QStringLiteral("Connected.")));
    QVERIFY(lines.contains(QStringLiteral("Selected file >> ") + path));
    QVERIFY(lines.contains(QStringLiteral("Disconnected.")));
    // A finished upload leaves the bar full, whereas a cancelled one sets it back to 0.
    QCOMPARE(form.progressBar->value(), form.progressBar->maximum());
    QVERIFY(!form.cancelButton->isEnabled());
}

void TestFtpForm::refusedLoginShowsOneMessageAndKeepsTheLines()
{
    FtpTestServer server;
    QVERIFY(server.port() > 0);
    QTemporaryDir local;
    const QString path = local.filePath("run1.csv");
    writeBytes(path, "a,b\r\n");
    InstallRec rec = accountOf(server);
    // Seals a wrong password, so the vault opens it without trouble and the refusal comes from the
    // server.
    rec.ftpPasswordToken = sealed(QStringLiteral("not-it"));
    rec.loadFolder = local.path();
    ScriptedPrompts prompts;
    Session session(rec, prompts);
    TForm13 form(session);
    form.client().setTimeouts(testTimeouts());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(clickItem(form, path));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(form.Button1->isEnabled(), 30000);

    // Exactly one box for one failure. The status lines written before the refusal stay readable
    // in the memo.
    QCOMPARE(prompts.errors.size(), 1);
    QVERIFY2(prompts.errors.first().startsWith(QStringLiteral("Login denied: 530 ")),
        qPrintable(prompts.errors.first()));
    const QString memo = form.Memo1->toPlainText();
    QVERIFY(memo.contains(QStringLiteral("Connected.")));
    // The password must appear neither in the memo nor in the message, not even a wrong one, which
    // may be a near miss of the real one.
    QVERIFY(!memo.contains(QStringLiteral("not-it")) && !prompts.errors.first().contains("not-it"));

    // The account is read at the moment of the upload: the corrected password applies.
    rec.ftpPasswordToken = sealed(QString::fromLatin1(FtpTestServer::password));
    QTest::keyClick(form.Edit1, Qt::Key_Return); // Enter in "Path" uploads too
    QTRY_VERIFY_WITH_TIMEOUT(form.Button1->isEnabled(), 30000);
    // Still the one error of the first try, so the second upload added none.
    QCOMPARE(prompts.errors.size(), 1);
    QCOMPARE(readBytes(server.root() + "/run1.csv"), QByteArray("a,b\r\n"));
    QVERIFY(form.Memo1->toPlainText().startsWith(memo)); // earlier lines stay
}

void TestFtpForm::cancelStopsTheUploadAndFreesTheButton()
{
    FtpTestServer server(QStringLiteral("stall"));
    QVERIFY(server.port() > 0);
    QTemporaryDir local;
    const QString path = local.filePath("big.bin");
    // Large enough that the transfer is still running when the test presses Cancel.
    writeBytes(path, binaryBytes(64 * 1024 * 1024));
    InstallRec rec = accountOf(server);
    rec.loadFolder = local.path();
    ScriptedPrompts prompts;
    Session session(rec, prompts);
    TForm13 form(session);
    form.client().setPassive(true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(clickItem(form, path));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // Waits for the first progress, so that the cancellation meets a transfer in full flow and not
    // the login.
    QTRY_VERIFY_WITH_TIMEOUT(form.progressBar->value() > 0, 30000);
    QVERIFY(form.cancelButton->isEnabled());
    QTest::mouseClick(form.cancelButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(form.Button1->isEnabled(), 30000);
    // The user asked for the cancellation, so no error box may follow; the line in the memo is
    // enough.
    QVERIFY(prompts.errors.isEmpty());
    QVERIFY(form.Memo1->toPlainText().endsWith(QStringLiteral("Upload cancelled.")));
    QCOMPARE(form.progressBar->value(), 0);
    // With nothing running, Escape closes the window.
    QTest::keyClick(form.Edit1, Qt::Key_Escape);
    QTRY_VERIFY(!form.isVisible());
}

void TestFtpForm::closingDuringAnUploadEndsIt()
{
    // The server accepts the connection and then says nothing, so the worker is waiting for a
    // reply when the window goes away.
    FtpTestServer server(QStringLiteral("silent"));
    QVERIFY(server.port() > 0);
    QTemporaryDir local;
    const QString path = local.filePath("run1.csv");
    writeBytes(path, "1");
    InstallRec rec = accountOf(server);
    rec.loadFolder = local.path();
    ScriptedPrompts prompts;
    Session session(rec, prompts);
    QElapsedTimer timer;
    {
        // The inner block destroys the form while the upload is running. Session and prompts stay
        // outside, so they are still there for whatever the worker reports at the end.
        TForm13 form(session);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(clickItem(form, path));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QTRY_VERIFY(form.Memo1->toPlainText().contains(QStringLiteral("Connected.")));
        // Started as the last statement of the block, so the time measured is in essence that of
        // the form's destructor.
        timer.start();
    }
    // The window waited for its worker, which stopped well before the 60 s time-out.
    QVERIFY(timer.elapsed() < 30000);
    // Delivers what the worker may have queued before it ended. None of it may reach the destroyed
    // window or open a message box.
    QCoreApplication::processEvents();
    QVERIFY(prompts.errors.isEmpty());
}

void TestFtpForm::uploadSendsTheFileChosenInTheFolderShown_data()
{
    // The file can be sent in two ways, and both must take it from the folder shown.
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("Enter in the list") << true;
    QTest::newRow("Upload Selected File") << false;
}

// After the user opened a subfolder, a letter typed in the list found the file of the folder
// just left, and Upload sent it.
void TestFtpForm::uploadSendsTheFileChosenInTheFolderShown()
{
    QFETCH(bool, byEnter);
    FtpTestServer server;
    QVERIFY(server.port() > 0);
    QTemporaryDir local;
    writeBytes(local.filePath("run1.csv"), "first\r\n");
    const QString run2 = local.filePath("sub/run2.csv");
    writeBytes(run2, "second\r\n");
    InstallRec rec = accountOf(server);
    rec.loadFolder = local.path();
    ScriptedPrompts prompts;
    Session session(rec, prompts);
    TForm13 form(session);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QVERIFY(clickItem(form, local.filePath("sub")));
    // Enter on a selected folder opens it instead of uploading. The list then shows sub, and
    // folder() follows.
    QTest::keyClick(form.ShellListView1, Qt::Key_Return);
    QTRY_COMPARE(form.folder(), local.filePath("sub"));
    // The folder changes before its contents are read. A letter typed too early would find no item
    // to select.
    QTRY_VERIFY(filesOf(form)->index(run2).isValid());
    // Typing a letter selects the next name that starts with it. run1.csv and run2.csv both start
    // with r, so the file that is sent tells which folder was searched.
    QTest::keyClick(form.ShellListView1, Qt::Key_R);
    if (byEnter) {
        QTest::keyClick(form.ShellListView1, Qt::Key_Return);
    } else {
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    }
    // Waits for the last line of a successful upload. If it does not come, the memo and the errors
    // are shown as the reason.
    QTRY_VERIFY2_WITH_TIMEOUT(form.Memo1->toPlainText().contains(QStringLiteral("Disconnected.")),
        qPrintable(form.Memo1->toPlainText() + prompts.errors.join('|')), 30000);
    QTRY_VERIFY(form.Button1->isEnabled());
    QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join('\n')));
    QCOMPARE(readBytes(server.root() + "/run2.csv"), QByteArray("second\r\n"));
    // "<missing>" is what readBytes gives for a file that does not exist, so the file of the
    // folder just left was not sent.
    QCOMPARE(readBytes(server.root() + "/run1.csv"), QByteArray("<missing>"));
    QVERIFY(form.Memo1->toPlainText().contains(
        QStringLiteral("Selected file >> ") + QDir::toNativeSeparators(run2)));
}

void TestFtpForm::aChosenFileThatGoesIsNotReplacedByItsNeighbour_data()
{
    QTest::addColumn<QString>("renamedTo"); // empty: removed
    QTest::newRow("removed") << QString();
    // The new name sorts after b.csv, so b.csv moves up into the place of the chosen file just as
    // it does after a removal.
    QTest::newRow("renamed") << QStringLiteral("zz-renamed.csv");
}

// When the clicked file was removed or renamed before Upload, the list moved its selection
// to the next file and Upload sent that one.
void TestFtpForm::aChosenFileThatGoesIsNotReplacedByItsNeighbour()
{
    QFETCH(QString, renamedTo);
    FtpTestServer server;
    QVERIFY(server.port() > 0);
    QTemporaryDir local;
    const QString chosen = local.filePath("a.csv");
    writeBytes(chosen, "chosen\r\n");
    writeBytes(local.filePath("b.csv"), "neighbour\r\n");
    InstallRec rec = accountOf(server);
    rec.loadFolder = local.path();
    ScriptedPrompts prompts;
    Session session(rec, prompts);
    TForm13 form(session);
    form.client().setTimeouts(testTimeouts());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(clickItem(form, chosen));

    if (renamedTo.isEmpty()) {
        QVERIFY(QFile::remove(chosen));
    } else {
        QVERIFY(QFile::rename(chosen, local.filePath(renamedTo)));
    }
    // The model learns of the change from the file system with some delay. Before that the list
    // still shows the old name, and the test would check nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!filesOf(form)->index(chosen).isValid(), 10000);
    // Gives the view time to settle its selection after the row has gone, since that is the moment
    // when it could move to the neighbour.
    QTest::qWait(100);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // The upload has to end with an error and not with another file: the neighbour may neither
    // arrive on the server nor be named in the memo.
    QTRY_VERIFY_WITH_TIMEOUT(!prompts.errors.isEmpty(), 30000);
    QTRY_VERIFY(form.Button1->isEnabled());
    QCOMPARE(readBytes(server.root() + "/b.csv"), QByteArray("<missing>"));
    QVERIFY(!form.Memo1->toPlainText().contains(QStringLiteral("b.csv")));
}

void TestFtpForm::anyFailureOfTheWorkerGivesTheWindowBack()
{
    // Any failure but two kinds left "Upload Selected File" disabled for good and came out of
    // the window's destructor, which ended the program.
    QTemporaryDir local;
    InstallRec rec;
    rec.loadFolder = local.path();
    rec.ftpHost = QStringLiteral("127.0.0.1"); // never reached: the probe throws before
    ScriptedPrompts prompts;
    Session session(rec, prompts);
    {
        TForm13 form(session);
        // Stands in for any unexpected failure. The upload calls this sink with its first status
        // line, so the exception starts inside the worker.
        form.client().setStatusSink([](const QString&) { throw std::runtime_error("probe"); });
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY(!form.Button1->isEnabled());
        QTRY_VERIFY(form.Button1->isEnabled());
        QVERIFY(!form.cancelButton->isEnabled());
        // The text of the exception is shown to the user, once and unchanged.
        QCOMPARE(prompts.errors, QStringList { "probe" });
    }
    // With the form gone, handles what is still queued. The failure must not be reported a second
    // time.
    QCoreApplication::processEvents();
    QCOMPARE(prompts.errors.size(), 1);
}

void TestFtpForm::listShowsFoldersFirstAndHiddenItems()
{
    QTemporaryDir local;
    writeBytes(local.filePath("a.csv"), "1");
    writeBytes(local.filePath(".hidden.csv"), "1");
    QVERIFY(QDir(local.path()).mkdir(QStringLiteral("zlogs")));
    InstallRec rec;
    rec.loadFolder = local.path();
    ScriptedPrompts prompts;
    Session session(rec, prompts);
    TForm13 form(session);
    form.show();
    QFileSystemModel* files = filesOf(form);
    const QModelIndex root = form.ShellListView1->rootIndex();
    // Reads the names in the order of the model. It is a lambda so that QTRY_COMPARE can call it
    // again until the background reading and sorting are done.
    const auto shown = [&] {
        QStringList names;
        for (int row = 0; row < files->rowCount(root); ++row) {
            names << files->fileName(files->index(row, 0, root));
        }
        return names;
    };
    // The model reads and sorts the folder in the background.
    QTRY_COMPARE(shown(), QStringList({ "zlogs", ".hidden.csv", "a.csv" }));
}

void TestFtpForm::folderChooserGoesUp()
{
    QTemporaryDir local;
    QVERIFY(QDir(local.path()).mkpath(QStringLiteral("logs/2026")));
    InstallRec rec;
    // Starts two levels deep, so that there is a parent inside the temporary folder to go up to.
    rec.loadFolder = local.filePath("logs/2026");
    ScriptedPrompts prompts;
    Session session(rec, prompts);
    TForm13 form(session);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.ShellComboBox1->currentData().toString(), local.filePath("logs/2026"));
    form.ShellComboBox1->setFocus();
    // The entry below the current folder is its parent, so one press of Down goes from logs/2026
    // to logs. Window and chooser must then agree on the new folder.
    QTest::keyClick(form.ShellComboBox1, Qt::Key_Down);
    QCOMPARE(form.folder(), local.filePath("logs"));
    QCOMPARE(form.ShellComboBox1->currentData().toString(), local.filePath("logs"));
}

// An upload from the window, Enter in "Path" as the user presses it; true when it ended.
bool uploadAndWait(TForm13& form)
{
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
        // Waits before the first look, so the event loop has had a turn. True only says that the
        // button is enabled; whether the upload succeeded is for the caller to check.
        QTest::qWait(20);
        if (form.Button1->isEnabled()) {
            return true;
        }
    }
    return false;
}

void TestFtpForm::certificateIsAskedOnceAndRemembered()
{
    // Forgets certificates trusted earlier in this run, or the question would not come. The path
    // lies in the private home that initTestCase entered; if that fails, Qt Test runs no case, so
    // the user's own file is not touched.
    QFile::remove(CertificatePins().path());
    QTemporaryDir ca;
    FtpTestServer server(QStringLiteral("ok"), QStringLiteral("selfsigned"), ca.path());
    QVERIFY(server.port() > 0);
    QTemporaryDir local;
    const QString path = writeFileIn(local, QStringLiteral("run1.csv"), "a,b\r\n1,2\r\n");
    InstallRec rec = accountOf(server);
    rec.ftpProtocol = QStringLiteral("FTPS");
    rec.loadFolder = local.path();
    ScriptedPrompts prompts;
    Session session(rec, prompts);
    TForm13 form(session);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(clickItem(form, path));

    // Cancel: nothing is sent, nothing is stored, and no error box follows the question.
    prompts.answers = { false };
    QVERIFY(uploadAndWait(form));
    QCOMPARE(prompts.questions.size(), 1);
    QCOMPARE(prompts.buttonsAsked.first(), Prompts::Buttons::TrustCancel);
    QVERIFY2(prompts.questions.first().contains(QStringLiteral("self-signed")),
        qPrintable(prompts.questions.first()));
    QVERIFY(prompts.errors.isEmpty());
    // The memo must end with these two lines, so nothing was tried after the refusal.
    QVERIFY(form.Memo1->toPlainText().endsWith(
        QStringLiteral("cannot be trusted: self-signed. Nothing was sent.\n"
                       "The certificate of 127.0.0.1 was not trusted; nothing was sent.")));
    QVERIFY(!QFileInfo::exists(server.root() + QStringLiteral("/run1.csv")));
    // The refusal is not stored either, which is why the next upload asks again.
    QVERIFY(!QFileInfo::exists(CertificatePins().path()));

    // Trust: the same upload goes on at once, and the next one asks nothing.
    prompts.answers = { true };
    QVERIFY(uploadAndWait(form));
    // Waits for both the freed button and the file, so that the third upload does not start before
    // this one has finished.
    QTRY_VERIFY(form.Button1->isEnabled() && QFileInfo::exists(server.root() + "/run1.csv"));
    QVERIFY(uploadAndWait(form));
    // Three uploads, two questions: one refused, one accepted, and none for the last, which finds
    // the certificate among the trusted ones.
    QCOMPARE(prompts.questions.size(), 2);
    QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join(u'\n')));
    QCOMPARE(readBytes(server.root() + QStringLiteral("/run1.csv")), QByteArray("a,b\r\n1,2\r\n"));
    const QString memo = form.Memo1->toPlainText();
    QVERIFY(memo.contains(QStringLiteral("is trusted from now on; connecting again.")));
    QVERIFY(memo.contains(QStringLiteral("The certificate of 127.0.0.1 is the trusted one.")));
    QVERIFY(memo.endsWith(QStringLiteral("Disconnected.")));
    // Searches the questions as well as the memo, since both are shown to the user.
    const QString seen = passwordSeen(prompts.questions + QStringList { memo });
    QVERIFY2(seen.isEmpty(), qPrintable(seen));
}

void TestFtpForm::unknownHostIsAskedOnceAndAdded()
{
    QTemporaryDir keys;
    const QString hostKey = keys.filePath(QStringLiteral("host"));
    // The case depends on OpenSSH programs that may not be installed. It is then skipped with the
    // reason instead of failing.
    if (!makeSshKey(hostKey)) {
        QSKIP("ssh-keygen (package openssh-client) cannot make test keys");
    }
    SshTestServer server(hostKey);
    if (server.port() == 0) {
        QSKIP(qPrintable(server.skipReason()));
    }
    // Makes the host unknown again. As with the certificates, this is the file in the private home
    // and not the user's own known_hosts.
    QFile::remove(KnownHosts::userFilePath());
    QTemporaryDir local;
    const QString path = writeFileIn(local, QStringLiteral("run1.csv"), "sftp");
    InstallRec rec = accountOf(server);
    rec.loadFolder = local.path();
    ScriptedPrompts prompts;
    Session session(rec, prompts);
    TForm13 form(session);
    form.client().setTimeouts(testTimeouts());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(clickItem(form, path));
    QVERIFY(uploadAndWait(form));
    // No answers are scripted here, so the prompts' default one accepts the key, and the same
    // press of Enter must end with the file on the server.
    QTRY_VERIFY(form.Button1->isEnabled() && QFileInfo::exists(server.home() + "/run1.csv"));
    QVERIFY(uploadAndWait(form));
    // Two uploads and one question: the second finds the host in known_hosts.
    QCOMPARE(prompts.questions.size(), 1);
    QVERIFY(prompts.questions.first().contains(QStringLiteral("ssh-ed25519 key fingerprint is")));
    QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join(u'\n')));
    QCOMPARE(readBytes(server.home() + QStringLiteral("/run1.csv")), QByteArray("sftp"));
    // known_hosts writes a host with a port other than 22 as [host]:port. Without the port, the
    // entry would not be found for this server.
    QVERIFY(
        readBytes(KnownHosts::userFilePath())
            .startsWith(QStringLiteral("[127.0.0.1]:%1 ssh-ed25519 ").arg(server.port()).toUtf8()));
    const QString memo = form.Memo1->toPlainText();
    QVERIFY(memo.contains(QStringLiteral("is added to known_hosts; connecting again.")));
    QVERIFY(memo.contains(QStringLiteral("Logged in as pelorix with the password.")));
    const QString seen = passwordSeen(prompts.questions + QStringList { memo });
    QVERIFY2(seen.isEmpty(), qPrintable(seen));
}

void TestFtpForm::unknownProtocolIsRefused()
{
    InstallRec rec;
    rec.ftpHost = QStringLiteral("127.0.0.1");
    rec.ftpProtocol = QStringLiteral("gopher");
    ScriptedPrompts prompts;
    Session session(rec, prompts);
    TForm13 form(session);
    form.show();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // Compared right after the click without waiting, so the refusal has to come from the click
    // itself, before a worker starts. The button therefore stays enabled and the memo empty.
    QCOMPARE(prompts.errors,
        QStringList { QStringLiteral("The FTP protocol \"gopher\" of the settings is not known: "
                                     "choose one on the FTP page of Setup.") });
    QVERIFY(form.Button1->isEnabled());
    QVERIFY(form.Memo1->toPlainText().isEmpty());
}

// The window consists of widgets, so this main function has to create a QApplication, unlike the
// client test, which needs no GUI.
QTEST_MAIN(TestFtpForm)
#include "tst_ftpform.moc"
