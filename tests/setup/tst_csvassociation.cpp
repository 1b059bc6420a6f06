// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "setup/csvassociation.h"
#include "testfiles.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

using namespace pelorix;

namespace {

// The path is worked out anew on each call, so it follows the environment in force at that moment.
// Call it after initTestCase has entered the test home, or it names the file of whoever runs the
// test.
QString desktopFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)
        + QStringLiteral("/pelorix2.desktop");
}

// The per-user list of default programs, in the configuration folder rather than the data folder
// that holds the desktop entry. Like desktopFile(), it depends on the test home being entered
// first.
QString mimeappsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/mimeapps.list");
}

// Returns the first line that starts with "Exec=", without its line end. An entry lacking one
// gives a readable placeholder, so the QCOMPARE on the result fails with a message that says what
// is missing.
QByteArray execLine(const QByteArray& entry)
{
    for (const QByteArray& line : entry.split('\n')) {
        if (line.startsWith("Exec=")) {
            return line;
        }
    }
    return "<no Exec line>";
}

// A stand-in for the program that writes what it was started with (arguments, a shell word
// list) to seen, one per line.
bool writeRecorder(const QString& program, const QByteArray& arguments, const QString& seen)
{
    // The arguments go into the script as shell source, so a caller passes them with their own
    // quotes, such as "$@". printf repeats its format for each argument, which gives one line per
    // argument. The path of seen stands in single quotes, so it must not hold a single quote
    // itself.
    writeBytes(
        program, "#!/bin/sh\nprintf '%s\\n' " + arguments + " > '" + seen.toLocal8Bit() + "'\n");
    // Without the execute bit for the owner no launcher could start the script. The file must
    // exist by now, hence the order.
    return QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// The tests share one pattern: register a program path, then read back the desktop entry and
// mimeapps.list, or let a real launcher act on them. Both files sit at fixed places in the test
// home, so init() clears them to keep one test's result out of the next.
class TestCsvAssociation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void desktopEntry_data();
    void desktopEntry();
    void launchesTheProgram();
    void xdgOpenStartsTheProgram();
    void mimeappsKeepsOtherEntries_data();
    void mimeappsKeepsOtherEntries();
    void unreadableMimeappsWritesNothing();
    void fullDiskKeepsMimeapps();

private:
    // A member and not a local of initTestCase(), so that it lives as long as the tests that write
    // below it.
    TestHome m_home;
};

void TestCsvAssociation::initTestCase()
{
    // Must come before the first use of a path helper.
    QVERIFY(m_home.enter());
    // Both paths are checked to lie in the test home before anything is written. If this fails, Qt
    // Test runs none of the test functions, so init() does not get to delete a real user's files.
    QVERIFY(desktopFile().startsWith(m_home.path()));
    QVERIFY(mimeappsFile().startsWith(m_home.path()));
}

void TestCsvAssociation::init()
{
    // Runs before each test function and each data row. A file that is not there makes remove()
    // return false, which is fine here.
    QFile::remove(desktopFile());
    QFile::remove(mimeappsFile());
}

void TestCsvAssociation::desktopEntry_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("exec");

    // Quotes only where the entry format asks for them: generic launchers split on blanks.
    QTest::newRow("plain") << "/usr/bin/pelorix2" << QByteArray("Exec=/usr/bin/pelorix2 %f");
    // The percent sign is doubled because % starts a field code such as %f, but it does not call
    // for quotes.
    QTest::newRow("percent sign, unquoted")
        << "/opt/p100%/pelorix2" << QByteArray("Exec=/opt/p100%%/pelorix2 %f");
    QTest::newRow("folder with blanks")
        << "/opt/Kestrel Forge/Pelorix 2/pelorix2"
        << QByteArray(R"(Exec="/opt/Kestrel Forge/Pelorix 2/pelorix2" %f)");
    // An ampersand needs the quotes but no backslash inside them.
    QTest::newRow("other reserved character")
        << "/opt/a&b/pelorix2" << QByteArray(R"(Exec="/opt/a&b/pelorix2" %f)");
    // Inside quotes " ` $ \ take a backslash, which the key-file format doubles; % is doubled.
    QTest::newRow("characters special to the Exec line")
        << R"(/opt/a "b" $c `d` 100% e\f/pelorix2)"
        << QByteArray(R"(Exec="/opt/a \\"b\\" \\$c \\`d\\` 100%% e\\\\f/pelorix2" %f)");
    // The tab forces quotes and is written as \t with one backslash, since it is escaped by the
    // key-file format and not by the quoting rules. The letter ö appears as its two UTF-8 bytes,
    // c3 b6.
    QTest::newRow("tab and non-ASCII")
        << "/opt/Pelörix\tx/pelorix2" << QByteArray("Exec=\"/opt/Pel\xc3\xb6rix\\tx/pelorix2\" %f");
}

void TestCsvAssociation::desktopEntry()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, exec);
    // The paths in the rows are not created, so registering has to work for a program that is not
    // on the disk.
    registerCsvAssociation(program);
    const QByteArray entry = readBytes(desktopFile());
    QVERIFY2(entry.startsWith("[Desktop Entry]\n"), entry.constData());
    QCOMPARE(execLine(entry), exec);
    const QList<QByteArray> lines = entry.split('\n');
    // The search in the split list compares whole lines, so a key with anything added to its value
    // would not match.
    for (const char* line :
        { "Type=Application", "Name=Pelorix", "MimeType=text/csv;", "Terminal=false" }) {
        QVERIFY2(lines.contains(line), line);
    }
    // The icon and window class are the program's own, the names it installs and runs under.
    QVERIFY(lines.contains("Icon=pelorix2"));
    QVERIFY(lines.contains("StartupWMClass=pelorix2"));
    const QString validate
        = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The validator is an optional tool: where it is missing, this part is left out and the rest
    // of the test still counts.
    if (!validate.isEmpty()) {
        QProcess check;
        // Warnings may come on either output stream; merged, one read gets them both.
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(validate, { desktopFile() });
        QVERIFY(check.waitForFinished(10000));
        // Any output fails the test, even a hint that leaves the exit code at 0. It is compared
        // before the exit code so that a failure shows the validator's own words.
        QCOMPARE(QString::fromUtf8(check.readAll()), QString());
        QCOMPARE(check.exitCode(), 0);
    }
    // init() removed the list, so this is the full text that registering writes when it starts
    // from nothing.
    QCOMPARE(readBytes(mimeappsFile()),
        QByteArray("[Default Applications]\n"
                   "text/csv=pelorix2.desktop;\n"));
}

void TestCsvAssociation::launchesTheProgram()
{
    // The desktop's own launcher must start the program in a folder with blanks and hand it
    // the file, whatever the characters of the folder.
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty()) {
        QSKIP("gio is not installed");
    }
    // Holds the program, the log and the recording, and is deleted with them when the test
    // returns.
    QTemporaryDir dir;
    // No "%" here: GLib looks the program up before it undoes the doubled "%%".
    const QString folder = dir.path() + QStringLiteral(R"(/Kestrel Forge $x "q" `b` \/bin)");
    // The folder name has blanks, a dollar sign, quotes, backquotes and a trailing backslash, so
    // the launcher has to undo each kind of escape to find the program.
    QVERIFY(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/pelorix2");
    const QString seen = dir.path() + QStringLiteral("/seen.txt");
    // "$0" records the path the program was started under and "$@" the files handed to it, so one
    // recording proves both.
    QVERIFY(writeRecorder(program, "\"$0\" \"$@\"", seen));
    registerCsvAssociation(program);

    // The blank in the file name shows whether it arrives as one argument; split, it would fill
    // two lines of the recording.
    const QString log = dir.path() + QStringLiteral("/my log.csv");
    writeBytes(log, "a,b\n");
    QProcess launch;
    launch.start(gio, { QStringLiteral("launch"), desktopFile(), log });
    QVERIFY(launch.waitForFinished(10000));
    // A gio without this command is told apart from a launch that failed: the first skips the
    // test, the second falls through to the exit code check.
    if (launch.exitCode() != 0 && launch.readAllStandardError().contains("Unknown command")) {
        QSKIP("this gio has no launch command");
    }
    QCOMPARE(launch.exitCode(), 0);
    // The launcher may end before the program has run, so the result is polled for. The shell
    // creates the file before printf fills it, so existence alone would be too early; the closing
    // line end shows that text has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(seen) && readBytes(seen).endsWith("\n"), 10000);
    QCOMPARE(QString::fromUtf8(readBytes(seen)), program + u'\n' + log + u'\n');
}

void TestCsvAssociation::xdgOpenStartsTheProgram()
{
    // Outside a desktop environment xdg-open reads the entry itself and split a quoted path
    // into a program name with quotes, which it then could not run.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        QSKIP("xdg-open is not installed");
    }
    QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/pelorix2");
    const QString seen = dir.path() + QStringLiteral("/seen.txt");
    // Records the arguments alone, since here it matters that the program was started at all and
    // got the file.
    QVERIFY(writeRecorder(program, "\"$@\"", seen));
    registerCsvAssociation(program);
    const QString log = dir.path() + QStringLiteral("/engine.csv");
    writeBytes(log, "Time,RPM\n1,800\n2,900\n");

    // A copy for the child process; the environment of the test itself stays as it is.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* desktop : { "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
             "GNOME_DESKTOP_SESSION_ID", "XDG_SESSION_DESKTOP", "WAYLAND_DISPLAY", "BROWSER" }) {
        // xdg-open recognises a desktop by such variables and would hand the file to that
        // desktop's own opener. BROWSER is another way out that would bypass the entry.
        env.remove(QString::fromLatin1(desktop));
    }
    // A plain window-manager session: a display, no desktop environment.
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    // xdg-open looks for the folder "applications" below the data folder, so the parent of the
    // applications location is passed, not the location itself.
    env.insert(QStringLiteral("XDG_DATA_HOME"),
        QFileInfo(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)).path());
    // Leads xdg-open to the mimeapps.list just written, where text/csv names pelorix2.desktop.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    QProcess open;
    open.setProcessEnvironment(env);
    open.setProcessChannelMode(QProcess::MergedChannels);
    open.start(xdgOpen, { log });
    QVERIFY(open.waitForFinished(20000));
    // On a failure the merged output of xdg-open becomes the message.
    QVERIFY2(open.exitCode() == 0, open.readAll().constData());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(seen) && readBytes(seen).endsWith("\n"), 10000);
    QCOMPARE(QString::fromUtf8(readBytes(seen)), log + u'\n');
}

void TestCsvAssociation::mimeappsKeepsOtherEntries_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // This text/csv line belongs to another section and must stay as it is. An edit that looked
    // for the key without regard to its section would change the wrong line.
    const QByteArray others = "[Added Associations]\n"
                              "text/csv=libreoffice-calc.desktop;\n"
                              "# a comment, kept\n";
    QTest::newRow("ours placed first, the others kept behind it") << others
            + "[Default Applications]\n"
              "text/html=firefox.desktop;\n"
              "text/csv=libreoffice-calc.desktop;org.gnome.gedit.desktop;\n"
              "x-scheme-handler/http=firefox.desktop\n"
              "\n"
              "[Other]\n"
              "Key = value  with blanks \n"
                                                                  << others
            + "[Default Applications]\n"
              "text/html=firefox.desktop;\n"
              "text/csv=pelorix2.desktop;libreoffice-calc.desktop;org.gnome.gedit.desktop;\n"
              "x-scheme-handler/http=firefox.desktop\n"
              "\n"
              "[Other]\n"
              "Key = value  with blanks \n";
    // The new line goes before the blank line that closes the section, so it does not drift
    // towards the next one.
    QTest::newRow("section without text/csv: added after its last entry")
        << QByteArray("[Default Applications]\ntext/html=firefox.desktop;\n\n[Other]\nA=1\n")
        << QByteArray("[Default Applications]\ntext/html=firefox.desktop;\ntext/csv=pelorix2."
                      "desktop;\n\n[Other]\nA=1\n");
    QTest::newRow("no section: appended")
        << others << others + "\n[Default Applications]\ntext/csv=pelorix2.desktop;\n";
    QTest::newRow("already registered: unchanged")
        << QByteArray("[Default Applications]\ntext/csv=pelorix2.desktop;other.desktop;\n")
        << QByteArray("[Default Applications]\ntext/csv=pelorix2.desktop;other.desktop;\n");
    // The entry is moved, not added a second time: other;pelorix2 becomes pelorix2;other.
    QTest::newRow("ours later in the list moves to the front")
        << QByteArray("[Default Applications]\ntext/csv=other.desktop;pelorix2.desktop;\n")
        << QByteArray("[Default Applications]\ntext/csv=pelorix2.desktop;other.desktop;\n");
    // The unfinished last line is completed first, or the new key would be glued to it. Both line
    // ends follow the CR LF the file already uses.
    QTest::newRow("CR LF file, last line without line end")
        << QByteArray("[Default Applications]\r\ntext/html=firefox.desktop;")
        << QByteArray("[Default Applications]\r\ntext/html=firefox.desktop;\r\n"
                      "text/csv=pelorix2.desktop;\r\n");
    // The byte e9 before a line end is not valid UTF-8, and a round trip through QString would
    // replace it. The row also shows a list without a closing semicolon gaining one.
    QTest::newRow("bytes that are not UTF-8 kept")
        << QByteArray("[Other]\nName=Caf\xe9\n[Default Applications]\ntext/csv=x.desktop\n")
        << QByteArray("[Other]\nName=Caf\xe9\n[Default "
                      "Applications]\ntext/csv=pelorix2.desktop;x.desktop;\n");
}

void TestCsvAssociation::mimeappsKeepsOtherEntries()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    // Written after init() has cleared the place, so each row starts from exactly its own text.
    writeBytes(mimeappsFile(), before);
    registerCsvAssociation(QStringLiteral("/usr/bin/pelorix2"));
    QCOMPARE(readBytes(mimeappsFile()), after);
    // A second press changes nothing more.
    registerCsvAssociation(QStringLiteral("/usr/bin/pelorix2"));
    QCOMPARE(readBytes(mimeappsFile()), after);
}

void TestCsvAssociation::unreadableMimeappsWritesNothing()
{
    // A folder in place of the file makes opening it fail whatever rights the test runs with,
    // which removing read permission would not do for root.
    QVERIFY(QDir().mkpath(mimeappsFile()));
    const QString text
        = errorOf([] { registerCsvAssociation(QStringLiteral("/usr/bin/pelorix2")); });
    // Removed before the checks, because a failing check returns at once and the QFile::remove()
    // in init() cannot delete a folder.
    QDir(mimeappsFile()).removeRecursively();
    // Compared up to the colon only; the reason after it comes from the system.
    QVERIFY2(text.startsWith(QStringLiteral("Cannot open file \"%1\": ")
                                 .arg(QDir::toNativeSeparators(mimeappsFile()))),
        qPrintable(text));
    // A registration that fails must not leave half its work behind, so there is no desktop entry
    // either.
    QVERIFY(!QFile::exists(desktopFile()));
}

void TestCsvAssociation::fullDiskKeepsMimeapps()
{
#ifndef Q_OS_UNIX
    QSKIP("needs a file size limit");
#else
    // The file that names every type's program was cut to the limit and success reported.
    QByteArray before = "[Default Applications]\n";
    // The header has 23 bytes and an entry 35 or 36, so the loop stops after 47 entries at 1705
    // bytes, well above the limit of 1024 set below.
    for (int i = 0; before.size() < 1693; ++i) {
        before += "application/x-log" + QByteArray::number(i) + "=viewer.desktop;\n";
    }
    writeBytes(mimeappsFile(), before);
    QString text;
    {
        // The limit applies to this block, so the checks after it read and report under normal
        // conditions.
        FileSizeLimit limit(1024);
        // If the limit were not in force, the save would succeed and the test would say nothing
        // about a full disk.
        QVERIFY(limit.active());
        text = errorOf([] { registerCsvAssociation(QStringLiteral("/usr/bin/pelorix2")); });
    }
    // EFBIG is the error a write beyond the process's file size limit gives, so the message must
    // carry the cause of the failed write and not a general text.
    QCOMPARE(text,
        QStringLiteral("Cannot write file \"%1\": %2")
            .arg(QDir::toNativeSeparators(mimeappsFile()), qt_error_string(EFBIG)));
    QCOMPARE(readBytes(mimeappsFile()), before);
    const QDir config = QFileInfo(mimeappsFile()).dir();
    // The pattern and the Hidden flag also find a temporary file named after the list, so a
    // partial copy left in the folder fails the test.
    QCOMPARE(config.entryList({ QStringLiteral("mimeapps*") }, QDir::Files | QDir::Hidden),
        QStringList { "mimeapps.list" });
#endif
}

// Runs without a GUI application object, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCsvAssociation)
#include "tst_csvassociation.moc"
