// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "core/inifile.h"
#include "core/settings.h"
#include "scriptedprompts.h"
#include "settingsstore.h"
#include "testfiles.h"
#include "testhome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace pelorix;

namespace {

// What a record looks like before a load that must not touch some of its fields.
InstallRec sentinelRecord()
{
    InstallRec r;
    r.installFolder = QStringLiteral("old-install");
    r.loadFolder = QStringLiteral("old-load");
    r.saveFolder = QStringLiteral("old-save");
    r.ftpUser = QStringLiteral("old-user");
    r.ftpPasswordToken = QStringLiteral("old-password");
    r.ftpHost = QStringLiteral("old-host");
    // Neither 77 nor 5 is a value the tests put in a store, so a field that a load has overwritten
    // shows at once.
    r.ftpPort = 77;
    r.trimLog = 5;
    return r;
}

// Deletes the folder with all it holds. A failed QVERIFY returns from this helper only, so the
// removal is skipped but the calling test runs on.
void removeTestFolder(const QString& path)
{
    // Test mode puts every standard folder under ~/.qttest; never touch anything else.
    QVERIFY(path.contains(QStringLiteral("/.qttest/")));
    QDir(path).removeRecursively();
}

} // namespace

// Tests loading and saving of InstallRec and the set-up of the install folder. The tests share one
// store file, one standard data folder and the variable PELORIX_DATA_DIR. Qt Test calls
// initTestCase once and init before each test function and each data row, so each starts with no
// store, no data folder and the variable as it was at the start. A test that needs one of them
// must make it itself.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void roundTripKeepsEveryField();
    void storeIsTheUsersOnly();
    void folderIsPrivateWhicheverFileComesFirst();
    void storeIsNotWrittenThroughAnotherUsersLink();
    void valuesStayVerbatim_data();
    void valuesStayVerbatim();
    void unreadableLineCostsOnlyThatLine();
    void fullDiskGivesTheSystemsText();
    void fileOfTheFirstVersionIsRead();
    void trailingBackslash_data();
    void trailingBackslash();
    void badInteger_data();
    void badInteger();
    void missingStoreLeavesRecord();
    void ftpProtocolOfOlderStores_data();
    void ftpProtocolOfOlderStores();
    void unwritableStoreThrows();
    void programDataFolderFollowsEnvironment();
    void ensureInstallFolderSeedsFirstRun();
    void ensureInstallFolderKeepsThemesAndRefreshesHelp();
    void ensureInstallFolderLeavesSetFolder();

private:
    // Only meaningful while m_hadDataDir is true: qgetenv gives an empty array for an unset
    // variable as well as for an empty one.
    QByteArray m_dataDirBefore;
    TestHome m_home;
    bool m_hadDataDir = false;
};

void TestSettings::initTestCase()
{
    // Test-mode folders under a home of this run alone: another run of this suite by the same
    // user (another checkout) must not share the store file.
    QVERIFY(m_home.enter());
    // Read before a test changes the variable, so that init can put back the state the run began
    // with, including "not set at all".
    m_hadDataDir = qEnvironmentVariableIsSet("PELORIX_DATA_DIR");
    m_dataDirBefore = qgetenv("PELORIX_DATA_DIR");
}

void TestSettings::init()
{
    // Removes a store that is a file or a link. For a link only the link goes, not the file it
    // points to.
    QFile::remove(settingsStorePath());
    // QFile::remove cannot take away a folder, and unwritableStoreThrows leaves one at the path of
    // the store. Without this step the tests after it could not save.
    QDir(settingsStorePath()).removeRecursively();
    removeTestFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // Several tests point the variable at a temporary folder that is gone once they end, so it
    // must not carry over to the next test.
    if (m_hadDataDir) {
        qputenv("PELORIX_DATA_DIR", m_dataDirBefore);
    } else {
        qunsetenv("PELORIX_DATA_DIR");
    }
}

// No init follows the last test, so its leftovers are cleared here.
void TestSettings::cleanupTestCase() { init(); }

void TestSettings::roundTripKeepsEveryField()
{
    InstallRec saved;
    // The texts hold characters that have a meaning in INI files: backslash, comma, quotes,
    // semicolon, brackets, equals sign and a leading @. No folder here may end in a backslash,
    // because loading cuts one off (see trailingBackslash) and the comparison would fail.
    saved.installFolder = QStringLiteral("C:\\Program Files\\Pelorix, \"2\"");
    saved.loadFolder = QStringLiteral("/home/ünë/logs;[x]=y");
    saved.saveFolder = QStringLiteral("@save\\reports");
    saved.ftpUser = QStringLiteral("user name");
    saved.ftpPasswordToken = QStringLiteral("p@ss,wörd=\\\"; #x");
    saved.ftpHost = QStringLiteral("ftp.example.org");
    // The smallest 32-bit int. It is written as a difference because 2147483648 does not fit an
    // int, so a minus sign in front of it would not give an int constant.
    saved.ftpPort = -2147483647 - 1;
    saved.trimLog = 1;
    saved.ftpProtocol = QStringLiteral("SFTP");
    // False on purpose: a store without this key loads as true, so a value lost on the way would
    // show.
    saved.ftpTemporaryName = false;
    SaveSettings(saved);

    InstallRec loaded;
    LoadSettings(loaded);
    QCOMPARE(loaded.installFolder, saved.installFolder);
    QCOMPARE(loaded.loadFolder, saved.loadFolder);
    QCOMPARE(loaded.saveFolder, saved.saveFolder);
    QCOMPARE(loaded.ftpUser, saved.ftpUser);
    QCOMPARE(loaded.ftpPasswordToken, saved.ftpPasswordToken);
    // The token goes into the store as it stands: only the windows open or make it.
    QCOMPARE(storedValue(QStringLiteral("FTP_PASSWORD")), saved.ftpPasswordToken);
    QCOMPARE(loaded.ftpHost, saved.ftpHost);
    QCOMPARE(loaded.ftpPort, saved.ftpPort);
    QCOMPARE(loaded.trimLog, saved.trimLog);
    QCOMPARE(loaded.ftpProtocol, saved.ftpProtocol);
    QCOMPARE(loaded.ftpTemporaryName, saved.ftpTemporaryName);

    // Numbers are decimal text in the store, whatever the locale.
    QCOMPARE(storedValue(QStringLiteral("FTP_PORT")), QStringLiteral("-2147483648"));
    QCOMPARE(storedValue(QStringLiteral("TRIM_LOG")), QStringLiteral("1"));

    // A second save replaces the values rather than adding to them.
    saved.ftpPort = 2121;
    // The record loaded into still holds the old token, so an empty result shows that loading
    // overwrites a field with an empty value too.
    saved.ftpPasswordToken.clear();
    SaveSettings(saved);
    LoadSettings(loaded);
    QCOMPARE(loaded.ftpPort, 2121);
    QCOMPARE(loaded.ftpPasswordToken, QString());
}

void TestSettings::storeIsTheUsersOnly()
{
    // An earlier store left readable by everyone is narrowed at the next save.
    writeStore({ { QStringLiteral("FTP_PORT"), QStringLiteral("21") } });
    QVERIFY(QFile::setPermissions(settingsStorePath(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    // Makes sure the store really is open to others before the save; otherwise the check for 0600
    // could pass with nothing narrowed.
    QCOMPARE(modeOf(settingsStorePath()), 0644);
    InstallRec rec;
    rec.ftpPasswordToken = QStringLiteral("pxp2:sealed");
    SaveSettings(rec);
    QCOMPARE(modeOf(settingsStorePath()), 0600);

    // A new store is private from the start.
    QFile::remove(settingsStorePath());
    SaveSettings(rec);
    QCOMPARE(modeOf(settingsStorePath()), 0600);
}

void TestSettings::folderIsPrivateWhicheverFileComesFirst()
{
    // The folder was made 0755 when the key file came first, and never looked at again (the key
    // file's side is tested with the password's vault).
    const QString folder = QFileInfo(settingsStorePath()).absolutePath();
    // The folder must be missing here, so that SaveSettings itself has to create it and choose its
    // mode.
    removeTestFolder(folder);
    InstallRec rec;
    SaveSettings(rec);
    QCOMPARE(modeOf(folder), 0700);

    // A folder an earlier version left open is narrowed at the next save.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    SaveSettings(rec);
    QCOMPARE(modeOf(folder), 0700);
}

void TestSettings::storeIsNotWrittenThroughAnotherUsersLink()
{
    if (geteuid() != 0) {
        QSKIP("a link of another user can only be made by root");
    }
    // Another user's link where the store should be, pointing at a file of the user's.
    SaveSettings(InstallRec {});
    QTemporaryDir elsewhere;
    const QString target = writeFileIn(elsewhere, QStringLiteral("notes.txt"), "my notes");
    const QByteArray link = QFile::encodeName(settingsStorePath());
    QVERIFY(QFile::remove(settingsStorePath()));
    QCOMPARE(::symlink(QFile::encodeName(target).constData(), link.constData()), 0);
    // lchown changes the owner of the link itself; chown would follow it and change notes.txt
    // instead.
    QCOMPARE(::lchown(link.constData(), 65534, 65534), 0);
    QCOMPARE(errorOf([] { SaveSettings(InstallRec {}); }),
        QStringLiteral("\"%1\" is a link of another user in a folder others can write; nothing "
                       "was written through it.")
            .arg(QDir::toNativeSeparators(settingsStorePath())));
    QCOMPARE(readBytes(target), QByteArray("my notes"));

    // The user's own link (a folder of settings kept elsewhere) is followed.
    QCOMPARE(::lchown(link.constData(), 0, 0), 0);
    InstallRec rec;
    rec.loadFolder = QStringLiteral("/logs");
    SaveSettings(rec);
    // Still a link after the save: the new contents went into the target, and the link was not
    // replaced by a plain file.
    QVERIFY(QFileInfo(settingsStorePath()).isSymLink());
    QVERIFY(readBytes(target).contains("LOADPATH=/logs\r\n"));
    QFile::remove(settingsStorePath());
}

void TestSettings::valuesStayVerbatim_data()
{
    // The rows come to the same three values by different ways: a save by the program, a file with
    // comment line, section and CRLF, and a file with bare lines ending in LF.
    QTest::addColumn<QByteArray>("file"); // empty: the values saved by the program
    QTest::newRow("saved and loaded") << QByteArray();
    QTest::newRow("hand-written") << QByteArray("; pelorix2 settings, values as they stand\r\n"
                                                "[General]\r\nLOADPATH=/logs/run 1 \r\n"
                                                "SAVEPATH= /reports\r\nFTP_USER=\t me \r\n"
                                                "FTP_PORT=21\r\nTRIM_LOG=0\r\n");
    QTest::newRow("hand-written, no [General] line")
        << QByteArray("LOADPATH=/logs/run 1 \nSAVEPATH= /reports\nFTP_USER=\t me \nFTP_PORT=21\n"
                      "TRIM_LOG=0\n");
}

void TestSettings::valuesStayVerbatim()
{
    // Blanks at the ends were cut: "/logs/run 1 " came back as another folder.
    QFETCH(QByteArray, file);
    // The blanks sit at the end of one value, at the start of another and on both sides of the
    // third, where one is a tab.
    if (file.isEmpty()) {
        InstallRec saved;
        saved.loadFolder = QStringLiteral("/logs/run 1 ");
        saved.saveFolder = QStringLiteral(" /reports");
        saved.ftpUser = QStringLiteral("\t me ");
        SaveSettings(saved);
    } else {
        // The hand-written files also carry FTP_PORT and TRIM_LOG, since a store without either
        // number makes LoadSettings throw (see badInteger).
        writeBytes(settingsStorePath(), file);
    }
    InstallRec rec;
    LoadSettings(rec);
    QCOMPARE(rec.loadFolder, QStringLiteral("/logs/run 1 "));
    QCOMPARE(rec.saveFolder, QStringLiteral(" /reports"));
    QCOMPARE(rec.ftpUser, QStringLiteral("\t me "));
}

void TestSettings::unreadableLineCostsOnlyThatLine()
{
    // Counting from 1 with the section line, the unreadable lines are 3 (no equals sign) and 6 (a
    // bracket that is not closed). TRIM_LOG stands after the broken bracket and must still be read
    // as part of the same section.
    writeBytes(settingsStorePath(),
        "[General]\r\nINSTALLPATH=/inst\r\nthis line is no setting\r\n"
        "SAVEPATH=/logs, 2024\r\nFTP_PORT=21\r\n[x\r\nTRIM_LOG=1\r\n");
    ScriptedPrompts prompts;
    InstallRec rec;
    LoadSettings(rec, &prompts);
    QCOMPARE(rec.installFolder, QStringLiteral("/inst"));
    QCOMPARE(rec.saveFolder, QStringLiteral("/logs, 2024")); // a comma is no list
    QCOMPARE(rec.ftpPort, 21);
    QCOMPARE(rec.trimLog, 1);
    QCOMPARE(prompts.notices,
        QStringList { QStringLiteral("The settings file \"%1\" has lines that cannot be read; "
                                     "they are left out: 3, 6")
                          .arg(QDir::toNativeSeparators(settingsStorePath())) });

    // The save writes the whole file anew; the next load has nothing to say.
    SaveSettings(rec);
    QVERIFY(!storeBytes().contains("no setting"));
    // A second set of prompts, since the first still holds the notice of the earlier load.
    ScriptedPrompts quiet;
    InstallRec again;
    LoadSettings(again, &quiet);
    QCOMPARE(again.saveFolder, QStringLiteral("/logs, 2024"));
    QVERIFY(quiet.notices.isEmpty());

    // A line break cannot be stored in a line: refused, the file kept.
    const QByteArray before = storeBytes();
    // Written as it stands, the part after the break would become a line of its own and be read
    // back as FTP_HOST.
    rec.loadFolder = QStringLiteral("/a\nFTP_HOST=evil");
    QCOMPARE(errorOf([&] { SaveSettings(rec); }),
        QStringLiteral("The setting LOADPATH holds a line break and cannot be stored"));
    // The refusal must come before the store is touched, so its bytes are the same as before.
    QCOMPARE(storeBytes(), before);
}

void TestSettings::fullDiskGivesTheSystemsText()
{
    // A file-size limit stands in for a full disk: the message is the system's, the earlier
    // file stays whole.
    SaveSettings(InstallRec {});
    const QByteArray before = storeBytes();
    InstallRec big;
    // 4096 characters cannot fit under the limit of 1024 bytes set below, so the save is bound to
    // fail.
    big.installFolder = QString(4096, u'x');
    QString text;
    {
        // The inner block keeps the limit to the failing save; the checks after it run outside its
        // scope.
        const FileSizeLimit limit(1024);
        QVERIFY(limit.active());
        text = errorOf([&] { SaveSettings(big); });
    }
    // Only the end is compared with the system's text for EFBIG, as the message also names the
    // store.
    QVERIFY2(text.endsWith(qt_error_string(EFBIG)), qPrintable(text));
    QVERIFY(text.contains(QDir::toNativeSeparators(settingsStorePath())));
    // The earlier store must survive byte for byte, so a save may not cut the old file short
    // before the new contents are complete.
    QCOMPARE(storeBytes(), before);
}

void TestSettings::fileOfTheFirstVersionIsRead()
{
    // The first version wrote the store through Qt's settings class, which escapes backslashes
    // and other letters and quotes a value with a comma.
    {
        // QSettings writes pending changes when it is destroyed. The block ends its life before
        // LoadSettings reads the file.
        QSettings store(settingsStorePath(), QSettings::IniFormat);
        // Tests two things at once: the escaped text is decoded, and the backslash at the end is
        // cut as for other folders, so C:\Pelorix, Jürgen is expected below.
        store.setValue(QStringLiteral("INSTALLPATH"), QStringLiteral("C:\\Pelorix, Jürgen\\"));
        store.setValue(QStringLiteral("FTP_PORT"), QStringLiteral("2121"));
        store.setValue(QStringLiteral("FTP_PASSWORD"), QStringLiteral("plain"));
        store.setValue(QStringLiteral("TRIM_LOG"), QStringLiteral("1"));
    }
    InstallRec rec;
    LoadSettings(rec);
    QCOMPARE(rec.installFolder, QStringLiteral("C:\\Pelorix, Jürgen"));
    QCOMPARE(rec.ftpPort, 2121);
    QCOMPARE(rec.ftpPasswordToken, QStringLiteral("plain"));
    QCOMPARE(rec.trimLog, 1);
}

void TestSettings::trailingBackslash_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one backslash") << "C:\\Logs\\"
                                   << "C:\\Logs";
    QTest::newRow("only one of two") << "C:\\Logs\\\\"
                                     << "C:\\Logs\\";
    // Nothing is left of a lone backslash, so a root folder written that way loads as an empty
    // text.
    QTest::newRow("backslash alone") << "\\"
                                     << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("none") << "C:\\Logs"
                          << "C:\\Logs";
    QTest::newRow("slash stays") << "/home/me/logs/"
                                 << "/home/me/logs/";
    QTest::newRow("inner backslash") << "a\\b"
                                     << "a\\b";
}

void TestSettings::trailingBackslash()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    // One text goes into all three folders and into the host, which shows that the cut applies to
    // folders alone. The two numbers are there because loading throws without them.
    writeStore({ { QStringLiteral("INSTALLPATH"), stored }, { QStringLiteral("LOADPATH"), stored },
        { QStringLiteral("SAVEPATH"), stored },
        { QStringLiteral("FTP_PORT"), QStringLiteral("21") },
        { QStringLiteral("FTP_HOST"), stored },
        { QStringLiteral("TRIM_LOG"), QStringLiteral("0") } });

    InstallRec rec;
    LoadSettings(rec);
    QCOMPARE(rec.installFolder, expected);
    QCOMPARE(rec.loadFolder, expected);
    QCOMPARE(rec.saveFolder, expected);
    QCOMPARE(rec.ftpHost, stored); // only the folders lose it
}

void TestSettings::badInteger_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("trim");
    QTest::addColumn<QString>("message");
    // Tells badInteger which number stopped the load, and so which fields may have changed by
    // then.
    QTest::addColumn<bool>("portFailed");
    QTest::newRow("port empty") << ""
                                << "1"
                                << "'' is not a valid integer value" << true;
    QTest::newRow("port text") << "ftp"
                               << "1"
                               << "'ftp' is not a valid integer value" << true;
    QTest::newRow("port with unit") << "21x"
                                    << "1"
                                    << "'21x' is not a valid integer value" << true;
    QTest::newRow("port with two signs") << "+-200"
                                         << "1"
                                         << "'+-200' is not a valid integer value" << true;
    // One more than 2147483647, the largest 32-bit int, so it must be refused instead of wrapping
    // round to a negative port.
    QTest::newRow("port too big") << "2147483648"
                                  << "1"
                                  << "'2147483648' is not a valid integer value" << true;
    QTest::newRow("port missing") << "<none>"
                                  << "1"
                                  << "'' is not a valid integer value" << true;
    // The port is valid in the trim rows, so the load gets past it and fails at TRIM_LOG. A
    // fraction is refused even when it is a whole number.
    QTest::newRow("trim fraction") << "21"
                                   << "1.0"
                                   << "'1.0' is not a valid integer value" << false;
    QTest::newRow("trim empty") << "21"
                                << ""
                                << "'' is not a valid integer value" << false;
    QTest::newRow("trim missing") << "21"
                                  << "<none>"
                                  << "'' is not a valid integer value" << false;
}

// Pins the order in which LoadSettings fills the record: folders, port, the FTP texts, then the
// trim flag. A bad number throws and leaves what was read before it in place, so moving a read
// inside LoadSettings changes what a caller finds after an error.
void TestSettings::badInteger()
{
    QFETCH(QString, port);
    QFETCH(QString, trim);
    QFETCH(QString, message);
    QFETCH(bool, portFailed);
    QList<std::pair<QString, QString>> values {
        { QStringLiteral("INSTALLPATH"), QStringLiteral("C:\\Inst\\") },
        { QStringLiteral("LOADPATH"), QStringLiteral("C:\\Load\\") },
        { QStringLiteral("SAVEPATH"), QStringLiteral("C:\\Save\\") },
        { QStringLiteral("FTP_USER"), QStringLiteral("new-user") },
        { QStringLiteral("FTP_PASSWORD"), QStringLiteral("new-password") },
        { QStringLiteral("FTP_HOST"), QStringLiteral("new-host") },
    };
    if (port != QLatin1String("<none>")) {
        values.append({ QStringLiteral("FTP_PORT"), port });
    }
    if (trim != QLatin1String("<none>")) {
        values.append({ QStringLiteral("TRIM_LOG"), trim });
    }
    writeStore(values);

    InstallRec rec = sentinelRecord();
    // Stays empty when nothing is thrown, so the comparison with the message then fails too.
    QString thrown;
    try {
        LoadSettings(rec);
    } catch (const Error& e) {
        thrown = e.text();
    }
    QCOMPARE(thrown, message);

    // The folders were read before either number and keep their backslash.
    QCOMPARE(rec.installFolder, QStringLiteral("C:\\Inst\\"));
    QCOMPARE(rec.loadFolder, QStringLiteral("C:\\Load\\"));
    QCOMPARE(rec.saveFolder, QStringLiteral("C:\\Save\\"));
    // Holds for every row: a bad port ends the load before TRIM_LOG is taken, and a bad trim value
    // is not stored.
    QCOMPARE(rec.trimLog, 5);
    // The user, password and host come after the port. They keep their old values if the port
    // fails and have the new ones if only the trim value does.
    if (portFailed) {
        QCOMPARE(rec.ftpPort, 77);
        QCOMPARE(rec.ftpUser, QStringLiteral("old-user"));
        QCOMPARE(rec.ftpPasswordToken, QStringLiteral("old-password"));
        QCOMPARE(rec.ftpHost, QStringLiteral("old-host"));
    } else {
        QCOMPARE(rec.ftpPort, 21);
        QCOMPARE(rec.ftpUser, QStringLiteral("new-user"));
        QCOMPARE(rec.ftpPasswordToken, QStringLiteral("new-password"));
        QCOMPARE(rec.ftpHost, QStringLiteral("new-host"));
    }
}

void TestSettings::missingStoreLeavesRecord()
{
    QVERIFY(!QFile::exists(settingsStorePath()));
    InstallRec rec = sentinelRecord();
    // A store that does not exist is no error, unlike a store that exists but lacks FTP_PORT,
    // which throws.
    LoadSettings(rec);
    QCOMPARE(rec.installFolder, QStringLiteral("old-install"));
    QCOMPARE(rec.ftpPasswordToken, QStringLiteral("old-password"));
    QCOMPARE(rec.ftpPort, 77);
    QCOMPARE(rec.trimLog, 5);
    QVERIFY(!QFile::exists(settingsStorePath())); // loading creates nothing

    // A record made by default keeps its own defaults, an empty folder and port 0.
    InstallRec fresh;
    LoadSettings(fresh);
    QCOMPARE(fresh.installFolder, QString());
    QCOMPARE(fresh.ftpPort, 0);
}

void TestSettings::ftpProtocolOfOlderStores_data()
{
    QTest::addColumn<QString>("protocol"); // "<none>": not in the store
    QTest::addColumn<QString>("temporary");
    QTest::addColumn<int>("expected"); // -1: names no protocol
    QTest::addColumn<bool>("temporaryName");
    QTest::newRow("store of the version before") << "<none>"
                                                 << "<none>" << int(FtpProtocol::Ftp) << true;
    QTest::newRow("FTPS, temporary names off") << "FTPS"
                                               << "0" << int(FtpProtocol::FtpTls) << false;
    // The name is matched without regard to case, yet the last check of the test wants it saved
    // back as sftp, not in capitals.
    QTest::newRow("sftp in small letters") << "sftp"
                                           << "1" << int(FtpProtocol::Sftp) << true;
    // An unknown name is kept in the record and only ftpProtocolOf turns it down. A temporary-name
    // value of "yes" leaves the option on; among these rows only "0" turns it off.
    QTest::newRow("a protocol of no kind") << "gopher"
                                           << "yes" << -1 << true;
}

void TestSettings::ftpProtocolOfOlderStores()
{
    QFETCH(QString, protocol);
    QFETCH(QString, temporary);
    QFETCH(int, expected);
    QFETCH(bool, temporaryName);
    QList<std::pair<QString, QString>> values { { QStringLiteral("FTP_PORT"),
                                                    QStringLiteral("21") },
        { QStringLiteral("TRIM_LOG"), QStringLiteral("0") } };
    if (protocol != QLatin1String("<none>")) {
        values.append({ QStringLiteral("FTP_PROTOCOL"), protocol });
    }
    if (temporary != QLatin1String("<none>")) {
        values.append({ QStringLiteral("FTP_TEMP_UPLOAD"), temporary });
    }
    writeStore(values);
    InstallRec rec;
    LoadSettings(rec);
    FtpProtocol read = FtpProtocol::Ftp;
    // ftpProtocolOf returns whether the name is known and puts the protocol into its second
    // argument. A store without the key must give a name that counts as known and means Ftp.
    QCOMPARE(ftpProtocolOf(rec.ftpProtocol, read), expected >= 0);
    if (expected >= 0) {
        QCOMPARE(int(read), expected);
    }
    QCOMPARE(rec.ftpTemporaryName, temporaryName);
    // Saved back as it was read, so another page's Apply changes nothing of it.
    SaveSettings(rec);
    // With no protocol in the old store, the save must not fill in a default name: the stored
    // value stays empty.
    QCOMPARE(storedValue(QStringLiteral("FTP_PROTOCOL")),
        protocol == QLatin1String("<none>") ? QString() : protocol);
}

void TestSettings::unwritableStoreThrows()
{
    // A folder where the store file should be: writing must fail, even for root.
    QVERIFY(QDir().mkpath(settingsStorePath()));
    QString thrown;
    try {
        SaveSettings(sentinelRecord());
    } catch (const Error& e) {
        thrown = e.text();
    }
    // Only the start of the message is fixed, up to the closing quote after the path. The full
    // text is printed if the check fails.
    QVERIFY2(thrown.startsWith(QStringLiteral("Cannot create file \"")
                 + QDir::toNativeSeparators(settingsStorePath()) + u'"'),
        qPrintable(thrown));
}

void TestSettings::programDataFolderFollowsEnvironment()
{
    // The variable comes first, and its text is returned as it stands.
    qputenv("PELORIX_DATA_DIR", "/opt/somewhere/data");
    QCOMPARE(programDataFolder(), QStringLiteral("/opt/somewhere/data"));
    qunsetenv("PELORIX_DATA_DIR");
    // Without the variable the folder is found from the place of the program: a binary in /usr/bin
    // would give /usr/share/pelorix2.
    QDir bin(QCoreApplication::applicationDirPath());
    bin.cdUp();
    QCOMPARE(programDataFolder(), bin.absolutePath() + QStringLiteral("/share/pelorix2"));
}

void TestSettings::ensureInstallFolderSeedsFirstRun()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    writeBytes(data.filePath(QStringLiteral("pelorix.thm")), "Classic\r\n#FFFFFF\r\n");
    writeBytes(data.filePath(QStringLiteral("help/index.html")), "<p>help</p>");
    writeBytes(data.filePath(QStringLiteral("help/images/logo.png")), "PNG");
    writeBytes(data.filePath(QStringLiteral("samples/big.csv")), "a,b\n");
    // The shipped file is made read-only because QFile::copy carries the permissions over, so a
    // plain copy would be read-only for the user as well.
    QFile::setPermissions(data.filePath(QStringLiteral("pelorix.thm")), QFileDevice::ReadOwner);
    // Makes the temporary folder the one programDataFolder returns, so the seeding takes its files
    // from there.
    qputenv("PELORIX_DATA_DIR", data.path().toLocal8Bit());

    // The empty installFolder is what makes ensureInstallFolder choose the standard data folder
    // and fill it.
    InstallRec rec;
    ensureInstallFolder(rec);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCOMPARE(rec.installFolder, folder);
    QCOMPARE(readBytes(folder + QStringLiteral("/pelorix.thm")), "Classic\r\n#FFFFFF\r\n");
    QCOMPARE(readBytes(folder + QStringLiteral("/help/index.html")), "<p>help</p>");
    QCOMPARE(readBytes(folder + QStringLiteral("/help/images/logo.png")), "PNG");
    // Only the themes and the help are copied, the help with its subfolders; other shipped data
    // stays where it is.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/samples")));
    // The user's copy of the themes can be saved by the setup dialog.
    QVERIFY(QFile::permissions(folder + QStringLiteral("/pelorix.thm")) & QFileDevice::WriteOwner);
}

void TestSettings::ensureInstallFolderKeepsThemesAndRefreshesHelp()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    writeBytes(data.filePath(QStringLiteral("pelorix.thm")), "shipped");
    writeBytes(data.filePath(QStringLiteral("help/index.html")), "shipped help");
    writeBytes(data.filePath(QStringLiteral("help/new.html")), "new page");
    qputenv("PELORIX_DATA_DIR", data.path().toLocal8Bit());

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The user's folder is filled before the call. Both files differ from the shipped ones, so it
    // shows which is kept and which is replaced.
    writeBytes(folder + QStringLiteral("/pelorix.thm"), "my themes");
    writeBytes(folder + QStringLiteral("/help/index.html"), "my notes");

    InstallRec rec;
    ensureInstallFolder(rec);
    QCOMPARE(rec.installFolder, folder);
    QCOMPARE(readBytes(folder + QStringLiteral("/pelorix.thm")), "my themes");
    // Help pages left by an earlier version give way to the ones shipped now.
    QCOMPARE(readBytes(folder + QStringLiteral("/help/index.html")), "shipped help");
    QCOMPARE(readBytes(folder + QStringLiteral("/help/new.html")), "new page");

    // Also once the folder is saved as the install folder.
    writeBytes(folder + QStringLiteral("/help/index.html"), "old help");
    // By now rec names the standard folder instead of being empty, and the help must be refreshed
    // all the same. Only a folder set elsewhere is left alone, as the next test shows.
    ensureInstallFolder(rec);
    QCOMPARE(readBytes(folder + QStringLiteral("/help/index.html")), "shipped help");
}

void TestSettings::ensureInstallFolderLeavesSetFolder()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    writeBytes(data.filePath(QStringLiteral("pelorix.thm")), "shipped");
    qputenv("PELORIX_DATA_DIR", data.path().toLocal8Bit());

    InstallRec rec;
    rec.installFolder = QStringLiteral("C:\\Tools");
    ensureInstallFolder(rec);
    QCOMPARE(rec.installFolder, QStringLiteral("C:\\Tools"));
    // init removed this folder before the test, so its absence shows that nothing was seeded there
    // when another folder is set.
    QVERIFY(!QFile::exists(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
}

// Makes a QCoreApplication without any GUI, which applicationDirPath needs in
// programDataFolderFollowsEnvironment.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
