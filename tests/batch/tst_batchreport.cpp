// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <cerrno>
#include <cmath>
#include <map>

using pelorix::readBytes;
using pelorix::writeBytes;

namespace {

// Enough numeric rows that no LS1m conversion is offered.
const QByteArray logText = "Time,Value,Note\r\n"
                           "1,3.14159,a<b\r\n"
                           "2,2.5,ok\r\n"
                           "3,2.5,ok\r\n"
                           "4,7,ok\r\n"
                           "5,1,ok\r\n";

// Builds one theme as nine CRLF lines: the title, then one made-up colour for each position, such
// as "a-same", "a-down" and "a-t3". The tag shows up in the report where a real colour would
// stand, so a test can tell from bgcolor="b-up" both which theme was used and which of its
// entries.
QByteArray themeLines(const char* title, const char* tag)
{
    QByteArray bytes = QByteArray(title) + "\r\n";
    const char* positions[] = { "same", "down", "up", "t1", "t2", "t3", "t4", "top" };
    for (const char* p : positions) {
        bytes += QByteArray(tag) + "-" + p + "\r\n";
    }
    return bytes;
}

// What one run of the tool left behind. A status of -1 with both lists empty means that the tool
// did not start, timed out or was ended by a signal, so it can't be mistaken for an exit code the
// tests expect.
struct Run {
    int status = -1;
    QStringList out;
    QStringList err;
};

// Splits output at line feeds and drops the one empty piece after a closing line feed: "a\nb\n"
// gives two lines. Empty output gives an empty list, which lets tests compare with QStringList().
// Just one piece is dropped, so an extra blank line at the end still shows up as a difference.
QStringList linesOf(const QByteArray& bytes)
{
    QStringList lines = QString::fromLocal8Bit(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

} // namespace

// Runs the report tool as a child process and checks its exit code, its two output streams and the
// files it leaves. Most tests go the same way: writeSettings() prepares the child's home,
// writeLog() adds input, run() starts the tool, and the report is read back from save/, cwd/ or a
// path given with -o. Everything lives in a temporary folder that init() renews for each test and
// each data row, so no state passes from one run to the next.
class TstBatchReport : public QObject {
    Q_OBJECT

private:
    // Set once in initTestCase() and the same for every test.
    QString m_tool;
    // Replaced by init(); giving up the old object removes the earlier test's folder with all its
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Only joins the name to the temporary folder; nothing is created, so callers make the parent
    // folders they need.
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Settings of the child's own temporary home: the install folder holds a theme file of
    // two themes, the save folder is save/ (made only when asked).
    void writeSettings(bool saveFolderExists, int trimLog)
    {
        // The "config" part must stay the same folder that run() hands over as XDG_CONFIG_HOME,
        // otherwise the child would start without these settings.
        const QString config = path(QStringLiteral("config/pelorix2/pelorix2.conf"));
        // A failed check in this helper marks the test as failed but returns from the helper
        // alone; the calling test goes on to its next line.
        QVERIFY(QDir().mkpath(QFileInfo(config).path()));
        QSettings store(config, QSettings::IniFormat);
        store.setValue(QStringLiteral("INSTALLPATH"), path(QStringLiteral("install")));
        store.setValue(QStringLiteral("SAVEPATH"), path(QStringLiteral("save")));
        store.setValue(QStringLiteral("LOADPATH"), QString());
        store.setValue(QStringLiteral("FTP_PORT"), QStringLiteral("21"));
        store.setValue(QStringLiteral("TRIM_LOG"), QString::number(trimLog));
        // The file has to be on disk before the child starts, and status() can only report a write
        // error once the writing has been tried.
        store.sync();
        QCOMPARE(store.status(), QSettings::NoError);
        writeBytes(path(QStringLiteral("install/pelorix.thm")),
            themeLines("First", "a") + themeLines("Second", "b"));
        // SAVEPATH names save/ either way. Leaving the folder out lets a test see what the tool
        // does when the setting points to a folder that doesn't exist.
        if (saveFolderExists) {
            QVERIFY(QDir().mkpath(path(QStringLiteral("save"))));
        }
    }

    // fileLimit, when above 0, is the limit of the child's files (ulimit -f, in blocks).
    Run run(const QStringList& arguments, int fileLimit = 0)
    {
        // Starts the tool with the given arguments and waits for its end. The environment is the
        // caller's own, with the home, config and data folders moved into the temporary folder so
        // that the user's real settings are neither read nor changed.
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir->path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        process.setProcessEnvironment(env);
        // The working folder must exist before the start, or the process would not start at all.
        // It is kept apart from save/ so that tests can tell the two report places from each
        // other.
        QDir().mkpath(path(QStringLiteral("cwd")));
        process.setWorkingDirectory(path(QStringLiteral("cwd")));
        if (fileLimit > 0) {
            // With sh -c, the first argument after the script becomes $0 and the rest become $@,
            // so the tool's path and its arguments pass through without further quoting. The exec
            // puts the tool in the shell's place, so its exit code or ending signal is what
            // QProcess sees. If ulimit fails, the && keeps the tool from running without the
            // limit.
            process.start(QStringLiteral("/bin/sh"),
                QStringList { QStringLiteral("-c"),
                    QStringLiteral("ulimit -f %1 && exec \"$0\" \"$@\"").arg(fileLimit), m_tool }
                    + arguments);
        } else {
            process.start(m_tool, arguments);
        }
        Run r;
        // waitForFinished() also returns false when the program could not be started. In all these
        // cases the untouched Run goes back, with status -1. A child still running after 60
        // seconds is killed when the QProcess is destroyed.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
            return r;
        }
        r.status = process.exitCode();
        r.out = linesOf(process.readAllStandardOutput());
        r.err = linesOf(process.readAllStandardError());
        return r;
    }

    // Returns the full path, ready to be used as an argument: the child runs in cwd/, so a
    // relative name would not lead to logs/.
    QString writeLog(const QString& name, const QByteArray& text = logText)
    {
        const QString log = path(QStringLiteral("logs/") + name);
        writeBytes(log, text);
        return log;
    }

    // Lists every plain file directly in the folder, whatever its ending, hidden ones too, so a
    // leftover temporary file counts as well as a report. Subfolders are not entered, a missing
    // folder gives an empty list, and names come sorted, which the tests that compare several
    // names rely on.
    QStringList htmlFilesUnder(const QString& folder) const
    {
        QStringList found;
        const QDir dir(folder);
        for (const QString& f : dir.entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden)) {
            found << f;
        }
        return found;
    }

private slots:
    // Runs once before all tests. A failure here keeps the others from running, so an unset
    // variable gives one clear message in place of a failure in each test. The test mode of
    // QStandardPaths affects this process only; the child is redirected by run().
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_tool = qEnvironmentVariable("PELORIX_REPORT_TOOL");
        QVERIFY2(QFileInfo(m_tool).isExecutable(), "PELORIX_REPORT_TOOL names no program");
    }

    // Qt Test calls this before each test function and again before each data row, but after the
    // _data function has filled the table. The _data functions therefore can't use path().
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void defaultsWriteToTheSaveFolderWithTheFirstTheme()
    {
        writeSettings(true, 0);
        // Two dots on purpose: the report name is the part before the first one, so run.1.csv
        // becomes run.html.
        const QString log = writeLog(QStringLiteral("run.1.csv"));
        const Run r = run({ log });
        QCOMPARE(r.err, QStringList());
        QCOMPARE(r.status, 0);
        const QString report = path(QStringLiteral("save/run.html"));
        QCOMPARE(r.out, QStringList { QDir::toNativeSeparators(report) });
        const QByteArray html = readBytes(report);
        QVERIFY(html.startsWith("<table border=\"1\""));
        QVERIFY(html.contains(
            "<td bgcolor=\"a-top\"><b><font color=\"a-t2\">Time</font></b></td>\r\n"
            "<td bgcolor=\"a-top\"><b><font color=\"a-t3\">Value</font></b></td>\r\n"
            "<td bgcolor=\"a-top\"><b><font color=\"a-t4\">Note</font></b></td>\r\n"));
        // No trim: the value keeps its places; the third row repeats the second.
        QVERIFY(
            html.contains("<tr>\r\n<td bgcolor=\"a-same\"><font color=\"a-t2\">1</font></td>\r\n"
                          "<td bgcolor=\"a-same\"><font color=\"a-t3\">3.14159</font></td>\r\n"
                          "<td bgcolor=\"a-same\"><font color=\"a-t4\">a&lt;b</font></td>\r\n"));
        // The background follows the change from the row above: 3.14159 to 2.5 is "down", 2.5 to
        // 2.5 is "same" and 2.5 to 7 is "up". The first data row has nothing above it and is
        // "same" too. The text colour follows the column instead: t2, t3 and t4 for the three
        // columns.
        QVERIFY(html.contains("<td bgcolor=\"a-down\"><font color=\"a-t3\">2.5</font></td>\r\n"));
        QVERIFY(html.contains("<td bgcolor=\"a-same\"><font color=\"a-t3\">2.5</font></td>\r\n"));
        QVERIFY(html.contains("<td bgcolor=\"a-up\"><font color=\"a-t3\">7</font></td>\r\n"));
        QVERIFY(html.endsWith("</tr>\r\n</table>\r\n"));
    }

    // The settings name a save folder that isn't there. The tool must still succeed and write to
    // its working folder, which run() sets to cwd/.
    void missingSaveFolderWritesToTheCurrentFolder()
    {
        writeSettings(false, 0);
        const Run r = run({ writeLog(QStringLiteral("engine.log")) });
        QCOMPARE(r.status, 0);
        const QString report = path(QStringLiteral("cwd/engine.html"));
        QCOMPARE(r.out, QStringList { QDir::toNativeSeparators(report) });
        QVERIFY(readBytes(report).contains("<font color=\"a-t2\">Time</font>"));
    }

    void firstRunWithoutSettingsUsesTheShippedThemes()
    {
        // No settings at all: the install folder becomes the user's data folder, seeded with
        // the shipped theme file.
        const Run r = run({ writeLog(QStringLiteral("first.csv")) });
        QCOMPARE(r.err, QStringList());
        QCOMPARE(r.status, 0);
        // The folder follows from XDG_DATA_HOME in run(). The report itself lands in cwd/ because
        // no save folder is set.
        QVERIFY(QFileInfo::exists(path(QStringLiteral("data/pelorix2/pelorix.thm"))));
        QVERIFY(readBytes(path(QStringLiteral("cwd/first.html"))).contains("Time</font></b></td>"));
    }

    void optionsShapeTheReport()
    {
        writeSettings(true, 0);
        // "Second" occurs twice here, and also in the installed theme file with tag b. Finding
        // only d colours shows that --theme-file replaces the installed file and that the first
        // theme of the title wins.
        writeBytes(path(QStringLiteral("other.thm")),
            themeLines("Other", "c") + themeLines("Second", "d") + themeLines("Second", "e"));
        const QString out = path(QStringLiteral("out/chosen.html"));
        QDir().mkpath(path(QStringLiteral("out")));
        const Run r = run({ QStringLiteral("-o"), out, QStringLiteral("--title"),
            QStringLiteral("Run <7>"), QStringLiteral("--bold"), QStringLiteral("--theme"),
            QStringLiteral("Second"), QStringLiteral("--theme-file"),
            path(QStringLiteral("other.thm")), writeLog(QStringLiteral("x.csv")) });
        QCOMPARE(r.err, QStringList());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringList { QDir::toNativeSeparators(out) });
        const QByteArray html = readBytes(out);
        // The title goes into the page as given, with its angle brackets, unlike cell texts, where
        // "a<b" becomes "a&lt;b".
        QVERIFY(html.startsWith("<title>Run <7></title>\r\n<h1>Run <7></h1>\r\n<table "));
        QVERIFY(html.contains(
            "<td bgcolor=\"d-same\"><b><font color=\"d-t3\">3.14159</font></b></td>\r\n"));
        QVERIFY(!html.contains("e-") && !html.contains("c-"));
        // The save folder exists and is set, so its being empty shows that -o takes its place and
        // doesn't add a second copy.
        QVERIFY(htmlFilesUnder(path(QStringLiteral("save"))).isEmpty());
    }

    void disabledColoursNeedNoTheme()
    {
        writeSettings(true, 0);
        // Without the file, any attempt to load a theme would have nothing to read; the run
        // succeeds only because the fixed black and white colours need none.
        QFile::remove(path(QStringLiteral("install/pelorix.thm")));
        const Run r
            = run({ QStringLiteral("--disable-colors"), writeLog(QStringLiteral("d.csv")) });
        QCOMPARE(r.status, 0);
        const QByteArray html = readBytes(path(QStringLiteral("save/d.html")));
        QVERIFY(html.contains("<td bgcolor=\"#ffffff\"><b><font color=\"#000000\">Time</font>"));
        QVERIFY(html.contains("<td bgcolor=\"#ffffff\"><font color=\"#000000\">7</font></td>"));
        QVERIFY(!html.contains("a-"));
    }

    void trimCut_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QByteArray>("shown");
        // 3.14159 becomes 3.141, cut after three places; rounding would give 3.142. The last two
        // rows set the option against the stored setting, once in each direction, to show that the
        // option wins.
        QTest::newRow("setting on") << 1 << QString() << QByteArray("3.141");
        QTest::newRow("setting off") << 0 << QString() << QByteArray("3.14159");
        QTest::newRow("--trim over the setting") << 0 << "--trim" << QByteArray("3.141");
        QTest::newRow("--no-trim over the setting") << 1 << "--no-trim" << QByteArray("3.14159");
    }

    void trimCut()
    {
        QFETCH(int, setting);
        QFETCH(QString, option);
        QFETCH(QByteArray, shown);
        writeSettings(true, setting);
        QStringList arguments;
        // An empty option must not be passed on, since the tool would receive it as an empty
        // argument of its own.
        if (!option.isEmpty()) {
            arguments << option;
        }
        const Run r = run(arguments << writeLog(QStringLiteral("t.csv")));
        QCOMPARE(r.status, 0);
        // The closing tag is part of the search, so "3.141" can't be found inside an uncut
        // "3.14159".
        QVERIFY(readBytes(path(QStringLiteral("save/t.html")))
                    .contains("<font color=\"a-t3\">" + shown + "</font>"));
    }

    void ls1mConversionAnsweredByTheOption_data()
    {
        QTest::addColumn<bool>("convert");
        QTest::addColumn<QByteArray>("heading");
        QTest::addColumn<QByteArray>("firstCell");
        QTest::newRow("Cancel by default") << false << QByteArray("A") << QByteArray("Name1");
        QTest::newRow("OK with --convert-ls1m")
            << true << QByteArray("RPM rpm") << QByteArray("1000");
    }

    void ls1mConversionAnsweredByTheOption()
    {
        QFETCH(bool, convert);
        QFETCH(QByteArray, heading);
        QFETCH(QByteArray, firstCell);
        writeSettings(true, 0);
        // Row 5 holds no number: the version 1 shape.
        const QString log = writeLog(QStringLiteral("ls1m.csv"),
            "A,B\nName1,Name2\nRPM,MAP\nrpm,kPa\nx,y\nz,w\n1000,50\n1100,55\n");
        QStringList arguments { log };
        if (convert) {
            arguments.prepend(QStringLiteral("--convert-ls1m"));
        }
        const Run r = run(arguments);
        QCOMPARE(r.status, 0);
        // The question and the answer taken go to standard error although the run succeeds, so a
        // non-empty error stream alone does not mean failure. The text must match word for word,
        // including the answer at its end.
        QCOMPARE(r.err,
            QStringList { QStringLiteral("pelorix2-report: Possible LS1m CSV File Detected, Wish "
                                         "to Convert to a usable format? [version1] -> ")
                + (convert ? QStringLiteral("OK") : QStringLiteral("Cancel")) });
        const QByteArray html = readBytes(path(QStringLiteral("save/ls1m.html")));
        QVERIFY(html.contains("<font color=\"a-t2\">" + heading + "</font></b></td>"));
        QVERIFY(html.contains(
            "<tr>\r\n<td bgcolor=\"a-same\"><font color=\"a-t2\">" + firstCell + "</font>"));
    }

    void dialectOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QByteArrayList>("shown"); // cell texts of the report, in order

        // Under the plain rules too, rows 2 and 5 hold numbers: no LS1m question.
        const QByteArray semicolons = "Zeit;Wert\n1;2,5\n2;3,5\n3;3,5\n4;1,5\n5;7,5\n";
        // The finder has to settle two things at once: semicolons separate the cells and the comma
        // is a decimal sign, so "2,5" is reported as 2.5.
        QTest::newRow("the finder by default")
            << QStringList {} << semicolons << QByteArrayList { "Zeit", "Wert", "1", "2.5", "7.5" };
        // The same text split at commas: "Zeit;Wert" is a single heading, and the line "1;2,5"
        // becomes the cells "1;2" and "5".
        QTest::newRow("--plain") << QStringList { "--plain" } << semicolons
                                 << QByteArrayList { "Zeit;Wert", "1;2", "5" };
        // Only the decimal sign is overruled. The semicolon is still found as the separator, so
        // "2,5" stays one cell and keeps its comma.
        QTest::newRow("--decimal-point over the finder")
            << QStringList { "--decimal-point" } << semicolons
            << QByteArrayList { "Wert", "2,5", "3,5" };
        QTest::newRow("--separator and --heading-line")
            << QStringList { "--separator", "tab", "--heading-line", "2" }
            << QByteArray("made by a logger\nA\tB\n1\t2\n3\t4\n5\t6\n7\t8\n9\t1\n")
            << QByteArrayList { ">A<", ">B<", ">1<", ">2<", ">9<" };
        QTest::newRow("--units-rows") << QStringList { "--units-rows", "1" }
                                      << QByteArray("A,B\ns,rpm\n1,2\n3,4\n5,6\n7,8\n9,1\n")
                                      << QByteArrayList { ">A<", ">B<", ">1<", ">2<" };
        // The four numbers are the columns of time, name, value and unit. Each name becomes a
        // column and each time a row. At time 2 only RPM was logged, so the second ">30<", looked
        // for after ">810<", shows that the last MAP value is carried on.
        QTest::newRow("--name-value")
            << QStringList { "--name-value", "1,2,3,4" }
            << QByteArray("T;Name;Value;Unit\n1;RPM;800;rpm\n1;MAP;30;kPa\n2;RPM;810;rpm\n"
                          "3;MAP;31;kPa\n4;RPM;820;rpm\n5;MAP;32;kPa\n6;RPM;830;rpm\n")
            << QByteArrayList { ">T<", ">RPM<", ">MAP<", ">800<", ">30<", ">810<", ">30<" };
    }

    void dialectOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, log);
        QFETCH(QByteArrayList, shown);
        writeSettings(true, 0);
        const Run r = run(options << writeLog(QStringLiteral("d.csv"), log));
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, QStringList());
        const QByteArray html = readBytes(path(QStringLiteral("save/d.html")));
        // Each search starts at the place of the previous match, so the texts must occur in the
        // listed order. A miss ends the test at once, and -1 is never used as a starting place.
        // Two equal texts listed next to each other would match the same place.
        qsizetype at = 0;
        for (const QByteArray& text : shown) {
            at = html.indexOf(text, at);
            QVERIFY2(at >= 0, text.constData());
        }
    }

    void versionAndHelp()
    {
        const Run version = run({ QStringLiteral("--version") });
        QCOMPARE(version.status, 0);
        // The exact version line is expected, so this has to change together with the tool's
        // version.
        QCOMPARE(version.out, QStringList { "pelorix2-report 1.26" });
        const Run help = run({ QStringLiteral("--help") });
        QCOMPARE(help.status, 0);
        // value(0) gives an empty string if nothing was printed, which lets the check fail
        // normally where at(0) would stop the whole test program.
        QVERIFY(help.out.value(0).startsWith(QLatin1String("Usage: pelorix2-report")));
        QVERIFY(help.out.join(u'\n').contains(QLatin1String("--convert-ls1m")));
    }

    void failuresLeaveNoReport_data()
    {
        // The placeholders are needed because this table is filled before init() makes the
        // temporary folder for the row.
        QTest::addColumn<QStringList>("arguments"); // "@log" stands for a readable log
        QTest::addColumn<QString>("message"); // "@" stands for the temporary folder

        // The system's own text, in the language the child runs in too.
        QTest::newRow("missing log")
            << QStringList { "@/logs/none.csv" }
            << "pelorix2-report: Cannot open file \"@/logs/none.csv\": " + qt_error_string(ENOENT);
        QTest::newRow("no theme of that title") << QStringList { "--theme", "Nope", "@log" }
                                                << "pelorix2-report: no theme titled \"Nope\"";
        QTest::newRow("theme file cannot be read") << QStringList { "--theme-file", "@/none.thm",
            "@log" } << "pelorix2-report: Error loading Pelorix Theme file";
        QTest::newRow("report cannot be created") << QStringList { "-o", "@/no/such/folder/r.html",
            "@log" } << "pelorix2-report: Error Creating @/no/such/folder/r.html";
        QTest::newRow("-o with two logs") << QStringList { "-o", "@/r.html", "@log",
            "@log" } << "pelorix2-report: --output takes one log; 2 were given";
        QTest::newRow("no log") << QStringList {} << "pelorix2-report: no log given (see --help)";
        QTest::newRow("unknown separator")
            << QStringList { "--separator", "colon", "@log" }
            << "pelorix2-report: --separator takes comma, semicolon, tab or pipe, not \"colon\"";
        QTest::newRow("decimal comma beside commas")
            << QStringList { "--separator", "comma", "--decimal-comma", "@log" }
            << "pelorix2-report: --decimal-comma needs a separator that is not a comma";
        QTest::newRow("heading line not a number") << QStringList { "--heading-line", "two",
            "@log" } << "pelorix2-report: --heading-line takes a number from 0, not \"two\"";
        QTest::newRow("name-value with two columns")
            << QStringList { "--name-value", "1,2", "@log" }
            << "pelorix2-report: --name-value takes TIME,NAME,VALUE[,UNIT], column numbers from 1 "
               "(TIME and UNIT 0 for none), not \"1,2\"";
        // Qt's own parser wording follows the tool's name here: the option is given without its
        // dashes and in single quotes.
        QTest::newRow("unknown option")
            << QStringList { "--colour", "@log" } << "pelorix2-report: Unknown option 'colour'.";
    }

    void failuresLeaveNoReport()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        writeSettings(true, 0);
        const QString log = writeLog(QStringLiteral("good.csv"));
        for (QString& a : arguments) {
            // "@log" is compared as a whole first; otherwise the replacement would turn it into
            // the folder's path followed by "log". Arguments such as "@/none.thm" take the second
            // way.
            a = a == QLatin1String("@log") ? log : a.replace(u'@', m_dir->path());
        }
        const Run r = run(arguments);
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QStringList());
        QCOMPARE(r.err, QStringList { message.replace(u'@', m_dir->path()) });
        // These three folders cover the default place, the fallback and the targets given with -o
        // directly under the temporary folder. The folder itself holds only subfolders at this
        // point, so any plain file in it would come from the tool.
        QCOMPARE(htmlFilesUnder(path(QStringLiteral("save"))), QStringList());
        QCOMPARE(htmlFilesUnder(path(QStringLiteral("cwd"))), QStringList());
        QCOMPARE(htmlFilesUnder(m_dir->path()), QStringList());
    }

    void failingLogDoesNotStopTheOthers()
    {
        writeSettings(true, 0);
        const QString missing = path(QStringLiteral("logs/missing.csv"));
        const QString first = writeLog(QStringLiteral("first.csv"));
        const QString second = writeLog(QStringLiteral("second.log"));
        // The missing log stands in the middle, so the second report shows that the tool goes on
        // after a failure. The exit code is still 1, and the written reports are printed in the
        // order of the arguments.
        const Run r = run({ first, missing, second });
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out,
            (QStringList { QDir::toNativeSeparators(path(QStringLiteral("save/first.html"))),
                QDir::toNativeSeparators(path(QStringLiteral("save/second.html"))) }));
        QCOMPARE(r.err.size(), 1);
        QVERIFY(r.err.first().contains(missing));
        QCOMPARE(htmlFilesUnder(path(QStringLiteral("save"))),
            (QStringList { "first.html", "second.html" }));
    }

    // Logs named alike up to the first "." make one report name: the second report replaced
    // the first without a word, and the tool ended as if both were written.
    void logsOfOneReportNameKeepTheFirstReport()
    {
        writeSettings(true, 0);
        const QString first = writeLog(QStringLiteral("run.1.csv"));
        // A different column name, so that the content of run.html tells which of the two logs it
        // was made from.
        const QString second = writeLog(QStringLiteral("run.2.csv"), "Time,Other\n1,2\n");
        const QString report = path(QStringLiteral("save/run.html"));
        // The first log is given again at the end: writing the same log's report twice is allowed
        // and prints its path twice, while the second log, which would take over the name, is
        // refused.
        const Run r = run({ first, second, first });
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QStringList(2, QDir::toNativeSeparators(report)));
        // Only the end of the message is compared. Passing all three paths to one arg() call fills
        // them in a single step, so a path that contains something like "%2" would not be filled
        // in again.
        const QString refusal
            = QStringLiteral(": %1: no report written: %2 is the report of %3, "
                             "written before")
                  .arg(QDir::toNativeSeparators(second), QDir::toNativeSeparators(report),
                      QDir::toNativeSeparators(first));
        QCOMPARE(r.err.size(), 1);
        QVERIFY2(r.err.first().endsWith(refusal), qPrintable(r.err.first()));
        const QByteArray html = readBytes(report);
        QVERIFY(html.contains(">Value</font>"));
        QVERIFY(!html.contains(">Other</font>"));
    }

    void craftedWorkbooksEndInOneMessageEach()
    {
        // Each workbook is read by the helper; one that kills it or that it cannot read costs
        // one message, and the logs around it are reported.
        writeSettings(true, 0);
        const QString data
            = qEnvironmentVariable("PELORIX_SOURCE_DIR") + QStringLiteral("/tests/workbook/data/");
        QStringList logs { writeLog(QStringLiteral("first.csv")) };
        for (const char* name : { "crash.xls", "fatloop.xls", "huge.xls" }) {
            // The workbooks are copied into logs/ under their own names, so the source tree stays
            // untouched and the report names follow from the file names.
            logs << writeLog(QLatin1String(name), readBytes(data + QLatin1String(name)));
        }
        logs << writeLog(QStringLiteral("last.log"));
        const Run r = run(logs);
        QCOMPARE(r.status, 1);
        // huge.xls does get a report; only crash.xls and fatloop.xls fail, and the logs before and
        // after them are written as usual.
        QCOMPARE(htmlFilesUnder(path(QStringLiteral("save"))),
            (QStringList { "first.html", "huge.html", "last.html" }));
        // Only the first two lines are compared, in the order of the arguments; later lines on
        // standard error are left open.
        QCOMPARE(r.err.mid(0, 2),
            (QStringList { "pelorix2-report: " + QDir::toNativeSeparators(logs[1])
                    + " could not be read: the file is damaged or not a workbook",
                "pelorix2-report: " + QDir::toNativeSeparators(logs[2]) + " holds no worksheet" }));
    }

    void aFileSizeLimitIsAMessage()
    {
        // The tool was ended by the kernel's signal part way through the report.
        writeSettings(true, 0);
        // 2000 short rows make a log of about 19 KB, and the report adds markup to each cell. The
        // limit of 4 blocks is 2 KB or 4 KB, depending on the shell's block size, so it is reached
        // well before the end. The log is written by this process, which has no such limit.
        QByteArray text = "Time,RPM\r\n";
        for (int r = 1; r <= 2000; ++r) {
            text += QByteArray::number(r) + ",900\r\n";
        }
        const Run r = run({ writeLog(QStringLiteral("long.csv"), text) }, 4);
        // Status 1 also shows that the tool ended by itself: had the signal for an exceeded file
        // size ended it, run() would return -1.
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QStringList());
        QCOMPARE(r.err.size(), 1);
        QVERIFY2(r.err.first().endsWith(qt_error_string(EFBIG)), qPrintable(r.err.first()));
        QCOMPARE(htmlFilesUnder(path(QStringLiteral("save"))), QStringList());
    }

    void noReportThroughAnotherUsersLink()
    {
        if (geteuid() != 0) {
            QSKIP("a link of another user can only be planted by root");
        }
        // Another user's link in the shared save folder made the report replace its target.
        writeSettings(false, 0);
        // Mode 01777 lets everyone write to the folder, with the sticky bit set, as is usual for
        // /tmp. writeSettings() is told not to make the folder so that it gets this mode here.
        QVERIFY(pelorix::makeFolder(path(QStringLiteral("save")), 01777));
        writeBytes(path(QStringLiteral("notes.txt")), "my notes");
        // The link bears the name the report of engine_sample.csv would get, so the tool must meet
        // it when writing.
        const QString link = path(QStringLiteral("save/engine_sample.html"));
        QVERIFY(pelorix::plantLink(path(QStringLiteral("notes.txt")), link));
        const Run r = run({ writeLog(QStringLiteral("engine_sample.csv")) });
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err.size(), 1);
        QVERIFY2(r.err.first().endsWith("\"" + QDir::toNativeSeparators(link)
                     + "\" is a link of another user in a folder others can write; nothing was "
                       "written through it."),
            qPrintable(r.err.first()));
        QCOMPARE(readBytes(path(QStringLiteral("notes.txt"))), QByteArray("my notes"));
    }

    void aReportThatWouldNotFitIsRefused()
    {
        // A 1 KB workbook with a far cell asks for petabytes of report (one at XFD1048576 for about
        // a terabyte); it was written until the disk was full.
        writeSettings(true, 0);
        const QString book = path(QStringLiteral("logs/far.xlsx"));
        // writeLog() isn't used in this test, so the folder has to be made before Python can write
        // the workbook there.
        QDir().mkpath(path(QStringLiteral("logs")));
        // Only the two parts needed for a sheet are packed, with cells A1 and XFD2000000000. XFD
        // is column 16384, so the table spans 16384 x 2000000000, about 33 trillion cells; at some
        // 50 bytes of markup each, that is more than a petabyte.
        const int made = QProcess::execute(QStringLiteral("python3"),
            { QStringLiteral("-c"),
                QStringLiteral(
                    "import sys, zipfile\n"
                    "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                    "z.writestr('xl/workbook.xml', "
                    "'<workbook><sheets><sheet/></sheets></workbook>')\n"
                    "z.writestr('xl/worksheets/sheet1.xml', '<worksheet><sheetData><row r=\"1\">"
                    "<c r=\"A1\" t=\"inlineStr\"><is><t>Time</t></is></c></row><row "
                    "r=\"2000000000\">"
                    "<c r=\"XFD2000000000\"><v>1</v></c></row></sheetData></worksheet>')\n"),
                book });
        // execute() returns a negative number if python3 can't be started or crashes, so 0 proves
        // that the workbook was made.
        QCOMPARE(made, 0);
        const Run r = run({ book });
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QStringList());
        QVERIFY(!r.err.isEmpty()); // after the LS1m question of a sheet with no numbers
        // The sizes are matched by pattern, as free space differs between machines. Only the unit
        // PB of the needed size is fixed; the free size may be in any unit from bytes to PB, and
        // whole bytes have no decimal place.
        QVERIFY2(QRegularExpression(
                     QStringLiteral(
                         "^pelorix2-report: .*far\\.html: The report needs \\d+\\.\\d PB; only "
                         "\\d+(\\.\\d)? ([KMGTP]B|bytes) are free on .+\\.$"))
                     .match(r.err.last())
                     .hasMatch(),
            qPrintable(r.err.last()));
        QCOMPARE(htmlFilesUnder(path(QStringLiteral("save"))), QStringList());
    }

    void failedReportKeepsTheEarlierFile()
    {
        writeSettings(true, 0);
        // The target exists already and the log does not. The old content must survive, so the
        // tool may not empty the target before it knows that there is something to write.
        const QString out = path(QStringLiteral("save/kept.html"));
        writeBytes(out, "earlier\r\n");
        const Run r = run({ QStringLiteral("-o"), out, path(QStringLiteral("logs/none.csv")) });
        QCOMPARE(r.status, 1);
        QCOMPARE(readBytes(out), QByteArray("earlier\r\n"));
    }

    // Checks the tool's table against a second, simpler computation over the same sample log. It
    // filters the rows, takes the ranges from what is left, sorts the rows into 32 x 24 bins, and
    // then compares the table line by line.
    void binTableMatchesAPlainComputation()
    {
        writeSettings(true, 0);
        const QString sample = qEnvironmentVariable("PELORIX_DATA_DIR")
            + QStringLiteral("/samples/engine_sample.csv");
        const QString out = path(QStringLiteral("out/table.csv"));
        QDir().mkpath(path(QStringLiteral("out")));
        const Run r = run({ QStringLiteral("--bin-table"), QStringLiteral("RPM,MAP,AFR"),
            QStringLiteral("--bins"), QStringLiteral("32,24"), QStringLiteral("--where"),
            QStringLiteral("[TPS] > 90 and [RPM] > 2000"), QStringLiteral("-o"), out, sample });
        QCOMPARE(r.err, QStringList());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringList { QDir::toNativeSeparators(out) });

        // The log read field by field, the filter and the bins written out.
        struct Plain {
            // The infinite starting values let the first number put into a bin become both its
            // minimum and its maximum.
            int count = 0;
            double sum = 0, minimum = INFINITY, maximum = -INFINITY;
        };
        QList<QByteArray> lines = readBytes(sample).split('\n');
        const QList<QByteArray> heading = lines.takeFirst().trimmed().split(',');
        // The sample log must have all four headings, since these positions are used as indexes
        // into each row below.
        const int rpm = int(heading.indexOf("RPM"));
        const int map = int(heading.indexOf("MAP"));
        const int afr = int(heading.indexOf("AFR"));
        const int tps = int(heading.indexOf("TPS"));
        std::vector<std::array<double, 3>> rows;
        double xLo = INFINITY, xHi = -INFINITY, yLo = INFINITY, yHi = -INFINITY;
        for (const QByteArray& line : lines) {
            const QList<QByteArray> f = line.trimmed().split(',');
            // A line with too few fields is passed over, which also takes care of the empty piece
            // after the last line feed. The size is checked first because f[tps] needs the fields
            // to be there.
            if (f.size() < heading.size()
                || !(f[tps].toDouble() > 90 && f[rpm].toDouble() > 2000)) {
                continue;
            }
            rows.push_back({ f[rpm].toDouble(), f[map].toDouble(), f[afr].toDouble() });
            // The ranges come from the filtered rows only, so the bins span just the data that
            // passes the filter and not the whole log.
            xLo = std::min(xLo, rows.back()[0]);
            xHi = std::max(xHi, rows.back()[0]);
            yLo = std::min(yLo, rows.back()[1]);
            yHi = std::max(yHi, rows.back()[1]);
        }
        // Guards against an empty comparison: if the filter let few or no rows through, the checks
        // below would prove little.
        QVERIFY(rows.size() > 500);
        // Lower edge of bin i. The last edge is hi itself, not a computed value that rounding
        // could move. With lo 2000, hi 5200 and 32 bins the width is 100, so edge 3 is 2300 and
        // edge 32 exactly 5200.
        auto edge = [](double lo, double hi, int n, int i) {
            return i == n ? hi : lo + i * ((hi - lo) / n);
        };
        // A value on an inner edge belongs to the upper bin: with the range 2000 to 5200 in 32
        // bins, 2300 goes to bin 3. The loop stops at n - 1, so the highest value, 5200, stays in
        // the last bin, 31, and opens no new one.
        auto bin = [&](double v, double lo, double hi, int n) {
            int i = 0;
            while (i < n - 1 && v >= edge(lo, hi, n, i + 1)) {
                ++i;
            }
            return i;
        };
        // The map is ordered by X bin and then Y bin, the order expected of the tool's lines. Bins
        // without rows never get an entry, just as they get no line in the table.
        std::map<std::pair<int, int>, Plain> cells;
        for (const auto& row : rows) {
            Plain& c = cells[{ bin(row[0], xLo, xHi, 32), bin(row[1], yLo, yHi, 24) }];
            ++c.count;
            c.sum += row[2];
            c.minimum = std::min(c.minimum, row[2]);
            c.maximum = std::max(c.maximum, row[2]);
        }

        const QStringList table = QString::fromUtf8(readBytes(out)).split(QStringLiteral("\r\n"));
        QCOMPARE(
            table.first(), QStringLiteral("RPM_low,RPM_high,MAP_low,MAP_high,count,mean,min,max"));
        QCOMPARE(table.last(), QString());
        // Two more than the filled bins: the heading, and the empty piece that split() leaves
        // after the closing CRLF.
        QCOMPARE(table.size(), int(cells.size()) + 2);
        // Sums and edges may differ in their last digits when computed in another order, so a
        // relative error of 1e-12 is allowed. For an expected value of 0 this asks for an exact
        // match.
        auto near = [](double a, double b) { return std::abs(a - b) <= 1e-12 * std::abs(b); };
        int i = 1;
        for (const auto& [bins, c] : cells) {
            // The index starts at 1 to pass over the heading and has moved on after this line,
            // which is why the message below uses i - 1 for the current one.
            const QStringList f = table[i++].split(u',');
            QCOMPARE(f.size(), 8);
            QVERIFY(near(f[0].toDouble(), edge(xLo, xHi, 32, bins.first)));
            QVERIFY(near(f[1].toDouble(), edge(xLo, xHi, 32, bins.first + 1)));
            QVERIFY(near(f[2].toDouble(), edge(yLo, yHi, 24, bins.second)));
            QVERIFY(near(f[3].toDouble(), edge(yLo, yHi, 24, bins.second + 1)));
            QCOMPARE(f[4].toInt(), c.count);
            QVERIFY2(near(f[5].toDouble(), c.sum / c.count), qPrintable(table[i - 1]));
            QCOMPARE(f[6].toDouble(), c.minimum);
            QCOMPARE(f[7].toDouble(), c.maximum);
        }
    }

    void binTableRefusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        const QString o = QStringLiteral("-o");
        QTest::newRow("two names") << QStringList { "--bin-table", "Time,Value", o, "t.csv" }
                                   << "--bin-table takes three column names, X,Y,Z";
        QTest::newRow("no output") << QStringList { "--bin-table", "Time,Value,Value" }
                                   << "--bin-table writes to the file --output names";
        QTest::newRow("bins") << QStringList { "--bin-table", "Time,Value,Value", "--bins", "8", o,
            "t.csv" } << "--bins takes two whole numbers from 1 to 10000, NX,NY";
        QTest::newRow("filter without a table")
            << QStringList { "--where", "[Time] > 1" } << "--bins and --where go with --bin-table";
        // Column names may stand in brackets, and the message gives the name without them. "<log>"
        // is filled in by the test, since the log's path isn't known when this table is built.
        QTest::newRow("unknown column") << QStringList { "--bin-table", "[Time],[Value],[Boost]", o,
            "t.csv" } << "<log>: no column named \"Boost\"";
        // "[Time] >" has 8 characters, so position 9, counted from 1, is the place just after the
        // end, where the right side was expected.
        QTest::newRow("filter fault") << QStringList { "--bin-table", "Time,Value,Value", "--where",
            "[Time] >", o, "t.csv" } << "--where: Unexpected end of expression at position 9";
    }

    void binTableRefusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        writeSettings(true, 0);
        const QString log = writeLog(QStringLiteral("run.csv"));
        const Run r = run(arguments << log);
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err,
            QStringList {
                "pelorix2-report: " + error.replace("<log>", QDir::toNativeSeparators(log)) });
        // The relative name t.csv in the arguments is resolved against the child's working folder,
        // so this is where a table would appear.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("cwd/t.csv"))));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The generated file included
// below is required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TstBatchReport)
#include "tst_batchreport.moc"
