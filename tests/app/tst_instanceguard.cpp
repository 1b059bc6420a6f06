// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/instanceguard.h"
#include "core/error.h"
#include "core/handoffrecord.h"
#include "testfiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QtEndian>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pelorix;

namespace {

// Runs the single-instance hand-off between real processes: a guard in this process usually plays
// the first instance, and a helper program started beside it plays the later one. Most cases
// follow one path: take the identifier, connect a receiver, start the child, run the event loop
// until it ends, then compare its output with the names received. Guard and child meet through a
// lock file and a local socket, both derived from one identifier and the runtime folder in the
// environment. The guard answers from this process's event loop, so a wait that blocks would stall
// both sides.
template <class F> QString errorText(F&& f)
{
    try {
        f();
    } catch (const Error& error) {
        // An Error becomes its text, so a case can compare it like any string. Other exception
        // types pass through.
        return error.text();
    }
    // Empty means that nothing was thrown, which is why cases expecting success compare with an
    // empty string.
    return {};
}

// Runs this process's event loop, the first instance's part of a hand-off, until the child ends.
bool waitForEnd(QProcess& process, int timeoutMs = 30000)
{
    // The limit is for the whole wait. It ends a case whose child hangs, instead of leaving the
    // run stuck.
    const QDeadlineTimer deadline(timeoutMs);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        // qWait handles events while it waits. QProcess::waitForFinished would block this thread,
        // and the guard living in it could neither accept the connection nor answer.
        QTest::qWait(20);
    }
    // A program that failed to start is also NotRunning, so callers go on to compare its output or
    // the names received.
    return process.state() == QProcess::NotRunning;
}

// A name given to a later start as the first instance receives it: absolute, against the
// folder the later start ran in (the test's own).
QString handedOver(const QString& name) { return QDir::current().absoluteFilePath(name); }

} // namespace

// Holds what the cases share: the runtime folder of the run, the identifier of the current case,
// and the list of names received. A guard is a local of its case, so it releases its lock and
// server before cleanup() runs.
class TestInstanceGuard : public QObject {
    Q_OBJECT

    QTemporaryDir m_runtime;
    // Lock path and server name are both derived from this, and the child gets it through its
    // environment. A guard and a child meet only while they use the same value.
    QString m_id;
    // Filled by the handlers connected in the cases, in order of arrival, and emptied by init()
    // before each case.
    QStringList m_received;

    // answerMs, when above 0, is how long the later start waits for the first one's answer.
    std::unique_ptr<QProcess> startChild(const QStringList& arguments, bool hold = false,
        const QString& folder = {}, int answerMs = 0)
    {
        auto process = std::make_unique<QProcess>();
        // An empty folder leaves the child in the test's own working directory, which is what
        // handedOver() assumes when it builds the expected name.
        process->setWorkingDirectory(folder);
        // Copied at each start, so the child also sees variables a case has changed for itself,
        // such as HOME or XDG_RUNTIME_DIR.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PELORIX_HANDOFF_ID"), m_id);
        if (hold) {
            environment.insert(QStringLiteral("PELORIX_HANDOFF_HOLD"), QStringLiteral("1"));
        }
        if (answerMs > 0) {
            environment.insert(
                QStringLiteral("PELORIX_HANDOFF_ANSWER_MS"), QString::number(answerMs));
        }
        process->setProcessEnvironment(environment);
        // Returns before the child has done anything. The caller must run the event loop or wait
        // on the process.
        process->start(
            QCoreApplication::applicationDirPath() + QStringLiteral("/handoffchild"), arguments);
        // The caller owns the process. Destroying a QProcess that still runs kills it, so the
        // pointer must live until the child has ended.
        return process;
    }

    // The window's part: every record received goes through HandleHandOff into m_received.
    void receiveInto(InstanceGuard& guard)
    {
        // With this object as context the connection can be cut by receiver later on. Until some
        // handler is connected, the guard turns senders away, and they try again.
        connect(&guard, &InstanceGuard::handOffReceived, this, [this](const QByteArray& record) {
            InstanceGuard::HandleHandOff(record, [this](const QString& p) { m_received << p; });
        });
    }

    bool becomeFirst(InstanceGuard& guard)
    {
        // False from AlreadyRunning means this process is now the first instance, with the lock
        // held and the server listening. A guard takes this call once; a second one throws.
        return !guard.AlreadyRunning(m_id, QStringLiteral("TForm1"), true, {});
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void handsParametersToFirst_data();
    void handsParametersToFirst();
    void answersOnArrivalWhileTheFirstIsBusy();
    void withoutParametersFirstIsNotContacted();
    void firstStillStartingGetsThemOnRetry();
    void givesUpSilentlyAfterElevenAttempts();
    void ownParametersComeFromCommandLine();
    void assertionTexts();
    void handOffCallsOnParameterPerParameter();
    void killedInstanceDoesNotStopNextStart();
    void firstThatLostItsLockStillGetsThem();
    void oversizedRecordIsRefused();
    void serverThatCannotBeCreatedIsAnError();
    void handOffFolderIsPrivate_data();
    void handOffFolderIsPrivate();
    void withoutRuntimeFolderTheCacheFolderIsUsed();
    void aLongHomeStillStarts();
    void serverOfAnotherUserHearsNothing();
    void firstThatNeverAnswersDoesNotHangTheStart();
    void senderGivingUpDuringAQuestionIsNoCrash();
    void firstHearsOnlyItsOwnUser();
};

void TestInstanceGuard::initTestCase()
{
    // Moves Qt's standard folders, the cache folder among them, to test locations, so the user's
    // own are left alone.
    QStandardPaths::setTestModeEnabled(true);
    // Locks and sockets go to a runtime folder of this run, which the children inherit.
    QVERIFY(m_runtime.isValid());
    // Must come before the first lock path, server name or child, because all of them depend on
    // this variable.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    // Stops the run here with a plain cause. Otherwise each case that needs the helper would fail
    // in its own way.
    QVERIFY(QFileInfo::exists(QCoreApplication::applicationDirPath() + "/handoffchild"));
}

void TestInstanceGuard::init()
{
    // Each case has its own identifier, so runs side by side never meet.
    m_id = QStringLiteral("{pelorix-test-%1}")
               .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    m_received.clear();
}

void TestInstanceGuard::cleanup()
{
    // A killed instance or a failed case can leave its lock file and socket behind. Both names
    // come from the current m_id, so a case that changes it has the changed one cleaned.
    QFile::remove(InstanceGuard::lockFilePath(m_id));
    QLocalServer::removeServer(InstanceGuard::serverName(m_id));
}

void TestInstanceGuard::handsParametersToFirst_data()
{
    // Names relative to the later start's folder ("<here>") arrive absolute: the first instance
    // runs in another folder. A relative name reached it as it was, and opened nothing.
    QTest::addColumn<QStringList>("parameters");
    // "<here>" stands for the later start's folder, which is not known until the row runs.
    QTest::addColumn<QStringList>("received");
    const QString path = QString::fromUtf8("/logs/Öl druck run 1.csv");
    QTest::newRow("path") << QStringList { path } << QStringList { path };
    QTest::newRow("play request") << QStringList { "-PLAY" } << QStringList { "-PLAY" };
    // The expected path has no "logs/.." left in it: the name is tidied as well as made absolute,
    // though no logs folder exists there.
    QTest::newRow("two names, in order") << QStringList { "b.csv", "logs/../a.log" }
                                         << QStringList { "<here>/b.csv", "<here>/a.log" };
    // The play request is known in any case of letters, and it arrives as typed, neither made a
    // path nor changed to capitals.
    QTest::newRow("play request in any case, beside a name")
        << QStringList { "-play", "run.csv" } << QStringList { "-play", "<here>/run.csv" };
}

void TestInstanceGuard::handsParametersToFirst()
{
    QFETCH(QStringList, parameters);
    QFETCH(QStringList, received);
    InstanceGuard guard;
    QVERIFY(becomeFirst(guard));
    receiveInto(guard);

    // Differs from the test's own folder, so a name resolved against the wrong process would show.
    const QTemporaryDir here;
    auto child = startChild(parameters, false, here.path());
    QVERIFY(waitForEnd(*child));
    QCOMPARE(child->exitCode(), 0);
    QCOMPARE(child->readAllStandardOutput(), QByteArray("later\n"));
    // The canonical path is needed because the temporary folder may be reached through a link,
    // while a process's current directory is reported with links resolved.
    received.replaceInStrings(QStringLiteral("<here>"), QDir(here.path()).canonicalPath());
    QCOMPARE(m_received, received);
}

// Tells an answer sent on arrival from one sent after handling. The handler stays busy until the
// child ends, at most 5 s, while the child would wait 10 s. If the answer came after the handler,
// the child would still be running at 5 s and endedWhileHandled would stay false.
void TestInstanceGuard::answersOnArrivalWhileTheFirstIsBusy()
{
    InstanceGuard guard;
    QVERIFY(becomeFirst(guard));
    std::unique_ptr<QProcess> child;
    bool endedWhileHandled = false;
    connect(&guard, &InstanceGuard::handOffReceived, this, [&](const QByteArray& record) {
        // A long import or a question: the later start waited for its end, up to 30 s.
        QEventLoop busy;
        connect(child.get(), &QProcess::finished, &busy, &QEventLoop::quit);
        // Ends the busy loop even if the child never finishes; the flag below then records the
        // failure.
        QTimer::singleShot(5000, &busy, &QEventLoop::quit);
        busy.exec();
        // Read before the record is handled, so it shows the child's state while the first
        // instance was still busy.
        endedWhileHandled = child->state() == QProcess::NotRunning;
        InstanceGuard::HandleHandOff(record, [this](const QString& p) { m_received << p; });
    });

    child = startChild({ "big.csv" }, false, {}, 10000);
    QVERIFY(waitForEnd(*child));
    QTRY_COMPARE(m_received, QStringList { handedOver("big.csv") });
    QVERIFY(endedWhileHandled);
    QCOMPARE(child->exitCode(), 0);
    // A later start that runs out of patience writes a message here, so empty output means it was
    // answered in time.
    QCOMPARE(child->readAllStandardError(), QByteArray());
}

void TestInstanceGuard::withoutParametersFirstIsNotContacted()
{
    InstanceGuard guard;
    QVERIFY(becomeFirst(guard));
    receiveInto(guard);
    // The guard owns its server as a child object, which lets the test watch connections without
    // an accessor.
    auto* server = guard.findChild<QLocalServer*>();
    QVERIFY(server);
    QSignalSpy connections(server, &QLocalServer::newConnection);

    auto child = startChild({});
    QVERIFY(waitForEnd(*child));
    QCOMPARE(child->exitCode(), 0);
    QCOMPARE(child->readAllStandardOutput(), QByteArray("later\n"));
    // Gives a connection still waiting in the queue time to be counted before the zero is checked.
    QTest::qWait(100);
    QCOMPARE(connections.count(), 0);
    QVERIFY(m_received.isEmpty());

    // The same watch sees a start that does hand over.
    auto withParameter = startChild({ "x.csv" });
    QVERIFY(waitForEnd(*withParameter));
    // Exactly one connection: the hand-off succeeds at the first attempt, and the spy is shown to
    // work, so the zero above means something.
    QCOMPARE(connections.count(), 1);
    QCOMPARE(m_received, QStringList { handedOver("x.csv") });
}

void TestInstanceGuard::firstStillStartingGetsThemOnRetry()
{
    InstanceGuard guard;
    QVERIFY(becomeFirst(guard));
    QSignalSpy connections(guard.findChild<QLocalServer*>(), &QLocalServer::newConnection);

    // No window is connected yet: the first attempt is turned away and tried again.
    auto child = startChild({ "late.csv" });
    // A second connection proves that the first was refused and not kept waiting. Attempts are
    // about a second apart, so 10 s leaves ample room.
    QTRY_VERIFY_WITH_TIMEOUT(connections.count() >= 2, 10000);
    QVERIFY(child->state() == QProcess::Running);
    QVERIFY(m_received.isEmpty());
    // From here on a record has a receiver, so the next attempt is accepted. The name must then
    // arrive once, not once per attempt.
    receiveInto(guard);

    QVERIFY(waitForEnd(*child));
    QCOMPARE(child->exitCode(), 0);
    QCOMPARE(m_received, QStringList { handedOver("late.csv") });
}

void TestInstanceGuard::givesUpSilentlyAfterElevenAttempts()
{
    // The lock is held by a live process that never listens.
    QLockFile lock(InstanceGuard::lockFilePath(m_id));
    // Zero means no waiting for the lock. The holder is this running process, so the child cannot
    // take the lock for a stale one.
    QVERIFY(lock.tryLock(0));

    QElapsedTimer clock;
    clock.start();
    auto child = startChild({ "lost.csv" });
    // The pauses alone take ten seconds, so this wait gets twice the usual limit.
    QVERIFY(waitForEnd(*child, 60000));
    // Giving up counts as an ordinary end: no crash, exit code 0, and the same "later" output as a
    // successful hand-off.
    QCOMPARE(child->exitStatus(), QProcess::NormalExit);
    QCOMPARE(child->exitCode(), 0);
    QCOMPARE(child->readAllStandardOutput(), QByteArray("later\n"));
    // Ten pauses of a second lie between the eleven attempts.
    QVERIFY2(clock.elapsed() >= 9500, qPrintable(QString::number(clock.elapsed())));
}

void TestInstanceGuard::ownParametersComeFromCommandLine()
{
    // No guard exists yet, so the child itself becomes the first instance and lists its own
    // parameters. They stay as typed, relative names included; made absolute are the names that
    // get handed over.
    auto child = startChild({ "x y.csv", "-play", QString::fromUtf8("Ölwerte.log") });
    QVERIFY(waitForEnd(*child));
    QCOMPARE(child->exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child->readAllStandardOutput()),
        QString::fromUtf8("first\nx y.csv\n-play\nÖlwerte.log\n"));

    InstanceGuard guard;
    // A name the child never used, so nothing it did can affect the guard below.
    m_id += QStringLiteral("-own");
    QVERIFY(!guard.AlreadyRunning(m_id, "TForm1", true, { "b.csv", "-PLAY", "a.csv" }));
    QStringList seen;
    guard.HandleOwnParameters([&](const QString& p) { seen << p; });
    // Order and letter case are kept: nothing is sorted, and "-PLAY" is not moved to the front.
    QCOMPARE(seen, (QStringList { "b.csv", "-PLAY", "a.csv" }));
}

void TestInstanceGuard::assertionTexts()
{
    InstanceGuard guard;
    QVERIFY(becomeFirst(guard));
    // The first call succeeded, and the second throws even so: the limit is per guard object, not
    // per outcome.
    QCOMPARE(errorText([&] { guard.AlreadyRunning(m_id, "TForm1", true, {}); }),
        QStringLiteral("Do not call AlreadyRunning more than once!"));
    QCOMPARE(errorText([&] { guard.HandleOwnParameters({}); }),
        QStringLiteral("OnParameter cannot be nil"));
    QCOMPARE(errorText([&] { guard.HandleHandOff(encodeHandOffRecord({ "a.csv" }), {}); }),
        QStringLiteral("OnParameter cannot be nil"));
    // The callback is checked before the record is read, so junk gives the same error as a valid
    // record.
    QCOMPARE(errorText([&] { guard.HandleHandOff(QByteArray("junk"), {}); }),
        QStringLiteral("OnParameter cannot be nil"));
}

void TestInstanceGuard::handOffCallsOnParameterPerParameter()
{
    const QByteArray record = encodeHandOffRecord({ "a.csv", "-PLAY", "c.log" });
    QStringList seen;
    const auto collect = [&](const QString& p) { seen << p; };
    InstanceGuard::HandleHandOff(record, collect);
    QCOMPARE(seen, (QStringList { "a.csv", "-PLAY", "c.log" }));

    seen.clear();
    // One byte short and nothing is delivered, not even the first two names, which are still
    // whole. A record counts entirely or not at all.
    InstanceGuard::HandleHandOff(record.chopped(1), collect);
    // The text alone has as many characters as a whole record may have bytes, so with its framing
    // the record is over the limit.
    QByteArray oversized = encodeHandOffRecord({ QString(maxHandOffRecordSize, 'n') });
    InstanceGuard::HandleHandOff(oversized, collect);
    // The list was emptied before both calls, so this covers the truncated and the oversized
    // record together.
    QVERIFY(seen.isEmpty());
}

void TestInstanceGuard::killedInstanceDoesNotStopNextStart()
{
    // Held, the child stays alive as the first instance until it is killed.
    auto killed = startChild({}, true);
    // Waiting for its first line makes sure the child has taken the lock and the server before it
    // is killed; otherwise nothing would be left to find.
    QVERIFY(killed->waitForReadyRead(10000));
    QCOMPARE(killed->readLine(), QByteArray("first\n"));
    // No destructor runs in a killed process, so the lock file and the socket stay on disk.
    killed->kill();
    QVERIFY(killed->waitForFinished(10000));
    // What the killed instance left behind.
    QVERIFY(QFileInfo::exists(InstanceGuard::lockFilePath(m_id)));
#ifdef Q_OS_UNIX
    QVERIFY(QFileInfo::exists(InstanceGuard::serverName(m_id)));
#endif

    InstanceGuard guard;
    // The new start has to see that the lock's holder is dead and put its own server in place of
    // the left-over socket.
    QVERIFY(becomeFirst(guard));
    receiveInto(guard);
    auto child = startChild({ "after.csv" });
    QVERIFY(waitForEnd(*child));
    QCOMPARE(child->exitCode(), 0);
    QCOMPARE(m_received, QStringList { handedOver("after.csv") });
}

void TestInstanceGuard::firstThatLostItsLockStillGetsThem()
{
    InstanceGuard guard;
    QVERIFY(becomeFirst(guard));
    receiveInto(guard);
    // A cleaner removed the lock file; the server still answers.
    QVERIFY(QFile::remove(InstanceGuard::lockFilePath(m_id)));

    // With its file gone the lock no longer shows a running instance. The child prints "later"
    // because it finds the server answering.
    auto child = startChild({ "still.csv" });
    QVERIFY(waitForEnd(*child));
    QCOMPARE(child->readAllStandardOutput(), QByteArray("later\n"));
    QCOMPARE(m_received, QStringList { handedOver("still.csv") });
    // Registered before the guard goes out of scope, because the warning comes when it releases
    // the lock whose file was removed above.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Could not remove our own lock file"));
}

void TestInstanceGuard::oversizedRecordIsRefused()
{
    InstanceGuard guard;
    QVERIFY(becomeFirst(guard));
    receiveInto(guard);

    // A bare socket in place of the helper, which would not send such a header.
    QLocalSocket client;
    client.connectToServer(InstanceGuard::serverName(m_id));
    QVERIFY(client.waitForConnected(5000));
    char header[8];
    qToLittleEndian<quint32>(1, header);
    // The second field announces 2,097,152 bytes, while 4,096 follow. The guard must decide from
    // the header, not wait for the rest.
    qToLittleEndian<quint32>(2 * 1024 * 1024, header + 4);
    client.write(header, 8);
    client.write(QByteArray(4096, 'x'));
    // The guard and this client share one event loop, and the retries keep it running so that the
    // guard can read and hang up.
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 5000);
    QVERIFY(m_received.isEmpty());
}

void TestInstanceGuard::serverThatCannotBeCreatedIsAnError()
{
    // Something that is not a socket holds the name and cannot be removed.
    const QString name = InstanceGuard::serverName(m_id);
    // A folder at the socket's path blocks both removing the old socket and binding a new one.
    QVERIFY(QDir().mkpath(name));
    InstanceGuard guard;
    const QString text = errorText([&] { guard.AlreadyRunning(m_id, "TForm1", true, {}); });
    // Removed before the check, since a failed check returns at once and cleanup() does not remove
    // folders.
    QDir(name).removeRecursively();
    // The path is escaped because the characters in it can have a meaning in a pattern. The number
    // is left open, as it depends on the system.
    QVERIFY2(QRegularExpression(QStringLiteral("^Error creating shared memory %1 \\(\\d+\\)$")
                                    .arg(QRegularExpression::escape(name)))
                 .match(text)
                 .hasMatch(),
        qPrintable(text));
}

namespace {

// Sets an environment variable for one case (a null value unsets it).
class EnvironmentVariable {
public:
    // The old value is read in the initialisers, before the body changes anything. The destructor
    // restores it, so a case that returns early on a failed check does not affect the next one.
    EnvironmentVariable(const char* name, const QByteArray& value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_wasSet(qEnvironmentVariableIsSet(name))
    {
        // Null and empty differ here: QByteArray {} unsets the variable, while "" would set it to
        // an empty value.
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    ~EnvironmentVariable()
    {
        if (m_wasSet) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }

private:
    // The pointer is kept, not the text, so the name must outlive the object. String literals do.
    const char* m_name;
    QByteArray m_old;
    // Tells a variable that was unset from one that was set but empty; qgetenv gives an empty
    // array for both.
    bool m_wasSet;
};

} // namespace

void TestInstanceGuard::handOffFolderIsPrivate_data()
{
    QTest::addColumn<QString>("found");
    QTest::addColumn<bool>("refused");
    QTest::newRow("missing: made for this user alone") << "missing" << false;
    QTest::newRow("open to the group") << "0750" << true;
    QTest::newRow("open to everyone") << "0777" << true;
    QTest::newRow("a link to a folder") << "link" << true;
    QTest::newRow("a file") << "file" << true;
    QTest::newRow("another user's folder") << "other" << true;
}

void TestInstanceGuard::handOffFolderIsPrivate()
{
    QFETCH(QString, found);
    QFETCH(bool, refused);
    QTemporaryDir base;
    const EnvironmentVariable runtime("XDG_RUNTIME_DIR", QFile::encodeName(base.path()));
    // Works out the path without creating the folder, so each row can put its own thing there
    // first.
    const QString folder = InstanceGuard::handOffFolder();
    QCOMPARE(folder, base.filePath("pelorix2"));
    const QByteArray name = QFile::encodeName(folder);
    if (found == "0750" || found == "0777" || found == "other") {
        // The umask can take bits away from the mode given to mkdir, so the chmod that follows
        // sets the exact one.
        QCOMPARE(mkdir(name.constData(), 0700), 0);
        QCOMPARE(chmod(name.constData(),
                     found == "0750"       ? 0750
                         : found == "0777" ? 0777
                                           : 0700),
            0);
    } else if (found == "link") {
        // The link leads to a real folder, so being a link is what must get it refused.
        QCOMPARE(symlink(QFile::encodeName(base.path()).constData(), name.constData()), 0);
    } else if (found == "file") {
        writeBytes(folder, "x");
    }
    if (found == "other") {
        if (geteuid() != 0) {
            QSKIP("giving the folder to another user needs root");
        }
        // The mode stays 0700, which leaves the owner as the one thing wrong with the folder.
        QCOMPARE(chown(name.constData(), 65534, 65534), 0);
    }

    InstanceGuard guard;
    const QString text = errorText([&] { guard.AlreadyRunning(m_id, "TForm1", true, {}); });
    if (refused) {
        QCOMPARE(text,
            QStringLiteral("The folder %1 is not a private folder of this user (owner only, mode "
                           "0700); the program does not start.")
                .arg(QDir::toNativeSeparators(folder)));
        // The refusal comes before anything is written: no lock file may appear in a folder that
        // was turned down.
        QVERIFY(!QFileInfo::exists(InstanceGuard::lockFilePath(m_id)));
    } else {
        QCOMPARE(text, QString());
        struct stat info { };
        // lstat does not follow links, so a link to a suitable folder would fail the next check.
        QCOMPARE(lstat(name.constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        QCOMPARE(info.st_uid, geteuid());
        QVERIFY(QFileInfo::exists(InstanceGuard::lockFilePath(m_id)));
    }
}

void TestInstanceGuard::withoutRuntimeFolderTheCacheFolderIsUsed()
{
    // Once Qt's fallback in the shared temporary folder, which another user can make first.
    const EnvironmentVariable runtime("XDG_RUNTIME_DIR", QByteArray {});
    // The expected path is worked out by Qt under the same test mode, not written down, so it
    // holds wherever the home is.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QCOMPARE(InstanceGuard::handOffFolder(), cache + "/pelorix2");
    // The home, and so the cache folder, may itself lie in the temporary folder: the server
    // is where the cache folder is, never in Qt's shared fallback there.
    QCOMPARE(QFileInfo(InstanceGuard::serverName(m_id)).absolutePath(), cache + "/pelorix2");
    QVERIFY(!InstanceGuard::serverName(m_id).startsWith(QDir::tempPath() + "/runtime-"));
    InstanceGuard guard;
    QVERIFY(becomeFirst(guard));
    QVERIFY(QFileInfo::exists(
        cache + "/pelorix2/" + QFileInfo(InstanceGuard::lockFilePath(m_id)).fileName()));
}

void TestInstanceGuard::aLongHomeStillStarts()
{
    // A home of over 51 characters and no runtime folder: the socket's path passed 107 bytes
    // and the program did not start ("Error creating shared memory ... (2)").
    QTemporaryDir base;
    // One folder name of 100 characters. With the folders above and below it, a socket inside this
    // home would be over the 107 bytes.
    const QString home = base.filePath(QString(100, u'h'));
    QVERIFY(QDir().mkpath(home));
    const EnvironmentVariable runtime("XDG_RUNTIME_DIR", QByteArray {});
    // Unset so that the cache folder follows HOME; a value set by the user would bypass the long
    // path.
    const EnvironmentVariable cache("XDG_CACHE_HOME", QByteArray {});
    const EnvironmentVariable homeVariable("HOME", QFile::encodeName(home));
    // The folders a start of the program finds there, as the later start below finds them.
    QStandardPaths::setTestModeEnabled(false);
    // Turns test mode back on however the case ends, early returns included.
    struct TestMode {
        ~TestMode() { QStandardPaths::setTestModeEnabled(true); }
    } testModeBack;
    // The hand-off folder itself stays in the long home; what has to be short is the socket's
    // path.
    QVERIFY(InstanceGuard::handOffFolder().startsWith(home));
    const QString name = InstanceGuard::serverName(m_id);
    {
        InstanceGuard guard;
        QCOMPARE(errorText([&] { QVERIFY(becomeFirst(guard)); }), QString());
        // Counted in encoded bytes, not characters, because that is what the socket address holds:
        // 108 bytes with the closing zero.
        QVERIFY2(QFile::encodeName(name).size() <= 107, qPrintable(name));
        receiveInto(guard);
        struct stat folder { };
        // Wherever the socket lies, its folder must meet the same rule as the hand-off folder: a
        // real folder, mode 0700, owned by this user.
        QCOMPARE(lstat(QFile::encodeName(QFileInfo(name).absolutePath()).constData(), &folder), 0);
        QVERIFY(S_ISDIR(folder.st_mode));
        QCOMPARE(folder.st_mode & 0777, mode_t(0700));
        QCOMPARE(folder.st_uid, geteuid());
        auto child = startChild({ "x.csv" });
        QVERIFY(waitForEnd(*child));
        QCOMPARE(child->readAllStandardOutput(), QByteArray("later\n"));
        QCOMPARE(m_received, QStringList { handedOver("x.csv") });
    }
    // The guard ended with the block above, and its socket must have gone with it.
    QVERIFY(!QFileInfo::exists(name));
}

void TestInstanceGuard::serverOfAnotherUserHearsNothing()
{
    if (geteuid() != 0) {
        QSKIP("a server of another user in the private folder can only be made by root");
    }
    // The folder must exist before the fork, since the child binds its socket inside it.
    InstanceGuard::privateHandOffFolder();
    const QByteArray path = QFile::encodeName(InstanceGuard::serverName(m_id));
    // Two pipes: one tells the child to stop, the other brings back the number of bytes it read.
    int stop[2];
    int result[2];
    QCOMPARE(pipe(stop), 0);
    QCOMPARE(pipe(result), 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Binds as root, then listens as nobody: the listener's credentials are its peers'.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        // The order matters. Binding needs root's access to the private folder, the group must
        // change while the process may still change it, and listening comes last so that the
        // socket carries the new user.
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || setgid(65534) != 0 || setuid(65534) != 0 || listen(fd, 8) != 0) {
            _exit(1);
        }
        long received = 0;
        int peer = -1;
        for (;;) {
            // The peer's entry is passed to poll only while a connection is open, hence the count
            // of 3 or 2 below.
            pollfd watched[3] = { { stop[0], POLLIN, 0 }, { fd, POLLIN, 0 }, { peer, POLLIN, 0 } };
            // Ends on the stop byte, on an error, or after 20 s without an event, so the child
            // does not outlive a broken test for long.
            if (poll(watched, peer >= 0 ? 3 : 2, 20000) <= 0 || watched[0].revents) {
                break;
            }
            if (watched[1].revents) {
                // One connection is watched at a time. The parent's probes connect first, and the
                // newer connection replaces them.
                if (peer >= 0) {
                    close(peer);
                }
                peer = accept(fd, nullptr, nullptr);
            } else if (peer >= 0 && watched[2].revents) {
                char buffer[256];
                const ssize_t n = read(peer, buffer, sizeof buffer);
                if (n > 0) {
                    received += n;
                } else {
                    close(peer);
                    peer = -1;
                }
            }
        }
        (void)!write(result[1], &received, sizeof received);
        _exit(0);
    }
    // With the parent's copies of the child's ends closed, the read below reports an end if the
    // child dies, instead of blocking.
    close(stop[0]);
    close(result[1]);
    // Until the child listens, the name answers nothing.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Connects and sends nothing, so the probes add nothing to the byte count.
            QLocalSocket probe;
            probe.connectToServer(QFile::decodeName(path));
            return probe.waitForConnected(1000);
        }(),
        10000);

    InstanceGuard guard;
    const QString text
        = errorText([&] { guard.AlreadyRunning(m_id, "TForm1", true, { "/home/me/secret.csv" }); });
    (void)!write(stop[1], "x", 1);
    // Starts at -1, so a result that never arrived cannot pass for zero bytes.
    long received = -1;
    QCOMPARE(read(result[0], &received, sizeof received), ssize_t(sizeof received));
    int status = 0;
    // The child is collected before the text is compared, so a failed comparison leaves no process
    // behind.
    waitpid(child, &status, 0);
    close(stop[1]);
    close(result[0]);
    QCOMPARE(text,
        QStringLiteral("The program answering at %1 belongs to another user; nothing was handed "
                       "over to it.")
            .arg(QDir::toNativeSeparators(QFile::decodeName(path))));
    // An error alone would not be enough: the name must not have been sent before the owner was
    // checked.
    QCOMPARE(received, 0L);
}

void TestInstanceGuard::firstThatNeverAnswersDoesNotHangTheStart()
{
    // Once a later start waited for ever on a first instance that took the record and hung.
    InstanceGuard::privateHandOffFolder();
    QLockFile lock(InstanceGuard::lockFilePath(m_id));
    QVERIFY(lock.tryLock(0));
    // Listens, but nothing reads from its connections. The later start can connect and write, and
    // then gets no answer.
    QLocalServer hung;
    QVERIFY(hung.listen(InstanceGuard::serverName(m_id)));

    QElapsedTimer clock;
    clock.start();
    auto process = startChild({ "x.csv" }, false, {}, 1500);
    QVERIFY(waitForEnd(*process, 60000));
    QCOMPARE(process->exitCode(), 0);
    QCOMPARE(process->readAllStandardOutput(), QByteArray("later\n"));
    // The limit of 1500 ms is reported in whole seconds, as 2. The exit code stays 0, as for any
    // later start.
    QCOMPARE(process->readAllStandardError(),
        QByteArray("pelorix2: the running instance did not answer within 2 seconds; it may still "
                   "open what was handed over.\n"));
    // One attempt, not eleven: the record may be in the first instance's hands.
    QCOMPARE(hung.isListening(), true);
    // Eleven attempts would hold ten pauses of a second, so a time under 9 s rules them out.
    QVERIFY2(clock.elapsed() < 9000, qPrintable(QString::number(clock.elapsed())));
}

void TestInstanceGuard::senderGivingUpDuringAQuestionIsNoCrash()
{
    // A question asked while a handed-over file opens runs its own event loop; the later start
    // gave up meanwhile and its connection closed under the first instance. The socket was then
    // freed inside its own readyRead: the program crashed, here valgrind or ASan report it.
    InstanceGuard guard;
    QVERIFY(becomeFirst(guard));
    std::unique_ptr<QProcess> child;
    bool senderEndedDuringQuestion = false;
    connect(&guard, &InstanceGuard::handOffReceived, this, [&](const QByteArray& record) {
        // The question's own loop, as a message box runs it.
        QEventLoop question;
        // The extra 300 ms keep the question open after the child has ended, so the closed
        // connection is noticed inside this loop.
        connect(child.get(), &QProcess::finished, &question,
            [&] { QTimer::singleShot(300, &question, &QEventLoop::quit); });
        QTimer::singleShot(30000, &question, &QEventLoop::quit);
        question.exec();
        senderEndedDuringQuestion = child->state() == QProcess::NotRunning;
        InstanceGuard::HandleHandOff(record, [this](const QString& p) { m_received << p; });
    });
    // The sender waits half a second for an answer and may end while the question is still open.
    child = startChild({ "slow.csv" }, false, {}, 500);
    // Received from the program's main loop, not from a test wait.
    QEventLoop running;
    // The second after the child's end is longer than the question's 300 ms, so the inner loop is
    // finished before this one is.
    connect(child.get(), &QProcess::finished, &running,
        [&] { QTimer::singleShot(1000, &running, &QEventLoop::quit); });
    QTimer::singleShot(60000, &running, &QEventLoop::quit);
    running.exec();
    QVERIFY(senderEndedDuringQuestion);
    // Lets deletions put off until later take place, so that a socket freed wrongly shows up
    // within this case.
    QTest::qWait(200);
    QCOMPARE(m_received, QStringList { handedOver("slow.csv") });

    // The first instance is still there and still hears later starts.
    disconnect(&guard, &InstanceGuard::handOffReceived, this, nullptr);
    m_received.clear();
    // The first handler had to go: it waits for the finish of a child that has already ended, and
    // would hold the next record for its full 30 s.
    receiveInto(guard);
    auto next = startChild({ "next.csv" });
    QVERIFY(waitForEnd(*next));
    QCOMPARE(m_received, QStringList { handedOver("next.csv") });
}

void TestInstanceGuard::firstHearsOnlyItsOwnUser()
{
    if (geteuid() != 0) {
        QSKIP("a start as another user can only be made by root");
    }
    InstanceGuard guard;
    QVERIFY(becomeFirst(guard));
    receiveInto(guard);
    // Opened up by hand, as a careless chmod would: the check of the peer still holds.
    const QByteArray runtime = QFile::encodeName(m_runtime.path());
    // Each part of the way has to be opened: both folders to be entered, and the socket to be
    // written to, which connecting requires.
    const QByteArray folder = QFile::encodeName(InstanceGuard::handOffFolder());
    const QByteArray path = QFile::encodeName(InstanceGuard::serverName(m_id));
    QCOMPARE(chmod(runtime.constData(), 0711), 0);
    QCOMPARE(chmod(folder.constData(), 0711), 0);
    QCOMPARE(chmod(path.constData(), 0777), 0);
    const QByteArray record = encodeHandOffRecord({ "/home/other/evil.csv" });
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        // The group goes before the user, as an ordinary user may not change it. Connecting comes
        // after both, so the guard sees the other user's credentials.
        if (fd < 0 || setgid(65534) != 0 || setuid(65534) != 0
            || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            _exit(2);
        }
        (void)!write(fd, record.constData(), size_t(record.size()));
        // Cut off unheard: the connection ends without the answer byte.
        pollfd watched { fd, POLLIN, 0 };
        char answer = 0;
        // A byte read means that the guard answered. An end of the connection is the result
        // wanted, and 10 s of silence counts as a failure too.
        if (poll(&watched, 1, 10000) <= 0 || read(fd, &answer, 1) > 0) {
            _exit(3);
        }
        _exit(0);
    }
    int status = -1;
    // waitpid must not block, because the guard hears the child from this event loop. A thousand
    // rounds of 20 ms give 20 s, twice the child's own limit.
    for (int i = 0; i < 1000 && waitpid(child, &status, WNOHANG) == 0; ++i) {
        QTest::qWait(20);
    }
    // Restored before the checks, since a failed check returns at once and the guard refuses a
    // folder open to others.
    chmod(folder.constData(), 0700);
    chmod(runtime.constData(), 0700);
    // If the child never ended, status is still -1, which does not count as a normal exit, so the
    // case fails here.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(m_received.isEmpty());
}

// A core application is enough: the cases need an event loop and sockets, but no display.
QTEST_GUILESS_MAIN(TestInstanceGuard)
#include "tst_instanceguard.moc"
