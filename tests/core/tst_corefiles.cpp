// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "core/inifile.h"
#include "core/textfile.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace pelorix;

namespace {

double channel(const QString& colour, int at)
{
    const double c = colour.mid(at, 2).toInt(nullptr, 16) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QString& colour)
{
    return 0.2126 * channel(colour, 1) + 0.7152 * channel(colour, 3) + 0.0722 * channel(colour, 5);
}

double contrast(const QString& a, const QString& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestCoreFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void writeEndsEveryLineWithCrLf();
    void writeFailureLeavesOldFile();
    void readLines_data();
    void readLines();
    void readMissingFileThrows();

    void iniReadsNamesWithoutCase();
    void iniSaveKeepsOtherLinesVerbatim();
    void iniNewSectionAndMissingFile();
    void iniSaveFailureThrows();

    void shippedThemeFile();
};

void TestCoreFiles::writeEndsEveryLineWithCrLf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    writeTextFile(path, { QStringLiteral("Classic"), QString(), QStringLiteral("Grün 1,5") });
    QStringEncoder system(QStringConverter::System);
    const QByteArray third = system.encode(QStringLiteral("Grün 1,5"));
    QCOMPARE(readBytes(path), QByteArray("Classic\r\n\r\n") + third + "\r\n");

    writeTextFile(path, {});
    QCOMPARE(readBytes(path), QByteArray());
    QCOMPARE(readTextLines(path), QStringList());
}

void TestCoreFiles::writeFailureLeavesOldFile()
{
    QTemporaryDir dir;
    const QString missingFolder = dir.filePath(QStringLiteral("no/such/out.txt"));
    const QString text = errorOf([&] { writeTextFile(missingFolder, { QStringLiteral("x") }); });
    QVERIFY2(text.contains(QDir::toNativeSeparators(missingFolder)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("No such file or directory")), qPrintable(text));

    // A folder cannot be replaced by a file; whatever it held stays.
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner")));
    QVERIFY(errorOf([&] {
        writeTextFile(folder, { QStringLiteral("x") });
    }).startsWith(QStringLiteral("Cannot")));
    QVERIFY(QFileInfo(folder + QStringLiteral("/inner")).isDir());
}

void TestCoreFiles::readLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList { "a", "b" };
    QTest::newRow("LF only") << QByteArray("a\nb\n") << QStringList { "a", "b" };
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << QStringList { "a", "b" };
    QTest::newRow("lone CR dropped") << QByteArray("a\rb\r\nc\r") << QStringList { "ab", "c" };
    QTest::newRow("empty file") << QByteArray() << QStringList {};
    QTest::newRow("one line end") << QByteArray("\r\n") << QStringList { "" };
    QTest::newRow("empty lines kept")
        << QByteArray("a\n\n\r\nb\n") << QStringList { "a", "", "", "b" };
    QTest::newRow("blanks kept") << QByteArray("  a \t\n") << QStringList { "  a \t" };
}

void TestCoreFiles::readLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.txt"));
    writeBytes(path, bytes);
    QCOMPARE(readTextLines(path), lines);
}

void TestCoreFiles::readMissingFileThrows()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pelorix.thm"));
    const QString text = errorOf([&] { readTextLines(path); });
    QCOMPARE(text,
        QStringLiteral("Cannot open file \"%1\": No such file or directory")
            .arg(QDir::toNativeSeparators(path)));
}

void TestCoreFiles::iniReadsNamesWithoutCase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Options.ini"));
    writeBytes(path,
        "File9=outside any section\n"
        "[recentfiles]\n"
        "; a comment=not a key\n"
        "File0 = C:\\Logs\\run \"1\".csv \n"
        "FILE1=\\\\server\\share\\%20x.log\n"
        "file0=second spelling, ignored\n"
        "[Other]\n"
        "File0=other\n"
        "[RECENTFILES]\n"
        "File2=later part of the same section\n");
    IniFile ini;
    ini.load(path);
    QCOMPARE(ini.keys(QStringLiteral("RecentFiles")), QStringList({ "File0", "FILE1", "File2" }));
    QCOMPARE(ini.value(QStringLiteral("RecentFiles"), QStringLiteral("file0")),
        QStringLiteral("C:\\Logs\\run \"1\".csv"));
    QCOMPARE(ini.value(QStringLiteral("RECENTFILES"), QStringLiteral("File1")),
        QStringLiteral("\\\\server\\share\\%20x.log"));
    QCOMPARE(ini.value(QStringLiteral("recentFiles"), QStringLiteral("File2")),
        QStringLiteral("later part of the same section"));
    QCOMPARE(ini.value(QStringLiteral("Other"), QStringLiteral("FILE0")), QStringLiteral("other"));
    QCOMPARE(ini.value(QStringLiteral("RecentFiles"), QStringLiteral("File3")), QString());
    QCOMPARE(ini.value(QStringLiteral("Missing"), QStringLiteral("File0")), QString());
    QCOMPARE(ini.keys(QStringLiteral("Missing")), QStringList());
}

void TestCoreFiles::iniSaveKeepsOtherLinesVerbatim()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Options.ini"));
    writeBytes(path,
        "; kept comment\n"
        "[Window]\n"
        "Left = 10 \n"
        "Path=C:\\a\\b\n"
        "\n"
        "[RecentFiles]\n"
        "File0=old0\n"
        "File1=old1\n"
        "\n"
        "[Last]\n"
        "odd line without equals\n");
    IniFile ini;
    ini.load(path);
    ini.eraseSection(QStringLiteral("recentfiles"));
    QCOMPARE(ini.keys(QStringLiteral("RecentFiles")), QStringList());
    ini.setValue(
        QStringLiteral("RecentFiles"), QStringLiteral("File0"), QStringLiteral("C:\\n.csv"));
    ini.setValue(
        QStringLiteral("RecentFiles"), QStringLiteral("File1"), QStringLiteral("/x/y.log"));
    ini.setValue(QStringLiteral("window"), QStringLiteral("LEFT"), QStringLiteral("20"));
    ini.setValue(QStringLiteral("Window"), QStringLiteral("Top"), QStringLiteral("5"));
    ini.save();
    QCOMPARE(readBytes(path),
        QByteArray("; kept comment\r\n"
                   "[Window]\r\n"
                   "LEFT=20\r\n"
                   "Path=C:\\a\\b\r\n"
                   "Top=5\r\n"
                   "\r\n"
                   "[Last]\r\n"
                   "odd line without equals\r\n"
                   "[RecentFiles]\r\n"
                   "File0=C:\\n.csv\r\n"
                   "File1=/x/y.log\r\n"));

    IniFile again;
    again.load(path);
    QCOMPARE(again.value(QStringLiteral("RecentFiles"), QStringLiteral("File0")),
        QStringLiteral("C:\\n.csv"));
    QCOMPARE(again.keys(QStringLiteral("Window")), QStringList({ "LEFT", "Path", "Top" }));
}

void TestCoreFiles::iniNewSectionAndMissingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Options.ini"));
    IniFile ini;
    ini.load(path);
    QCOMPARE(ini.keys(QStringLiteral("RecentFiles")), QStringList());
    ini.eraseSection(QStringLiteral("RecentFiles"));
    ini.setValue(QStringLiteral("RecentFiles"), QStringLiteral("File0"), QStringLiteral("ä.csv"));
    ini.save();
    QStringEncoder system(QStringConverter::System);
    QCOMPARE(readBytes(path),
        QByteArray("[RecentFiles]\r\nFile0=") + system.encode(QStringLiteral("ä.csv")) + "\r\n");
}

void TestCoreFiles::iniSaveFailureThrows()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone/Options.ini"));
    IniFile ini;
    ini.load(path);
    ini.setValue(QStringLiteral("RecentFiles"), QStringLiteral("File0"), QStringLiteral("x"));
    const QString text = errorOf([&] { ini.save(); });
    QVERIFY2(text.contains(QStringLiteral("No such file or directory")), qPrintable(text));

    // An existing file that cannot be read is an error, not an empty list.
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(errorOf([&] { ini.load(folder); }).startsWith(QStringLiteral("Cannot")));
}

void TestCoreFiles::shippedThemeFile()
{
    const QString source = qEnvironmentVariable("PELORIX_SOURCE_DIR");
    if (source.isEmpty()) {
        QSKIP("PELORIX_SOURCE_DIR is not set (run through CTest)");
    }
    const QString path = source + QStringLiteral("/data/pelorix.thm");
    const QByteArray bytes = readBytes(path);
    QVERIFY(bytes.endsWith("\r\n"));
    QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));

    const QStringList lines = readTextLines(path);
    QCOMPARE(lines.size(), 45);
    const QRegularExpression colour(QStringLiteral("^#[0-9A-F]{6}$"));
    QStringList titles;
    for (qsizetype k = 0; k < lines.size(); k += 9) {
        const QString& title = lines[k];
        QVERIFY(!title.isEmpty());
        QVERIFY2(!titles.contains(title), qPrintable(title));
        titles.append(title);
        for (qsizetype p = 1; p < 9; ++p) {
            QVERIFY2(colour.match(lines[k + p]).hasMatch(), qPrintable(lines[k + p]));
        }
        // Every text colour is read on the three trend backgrounds and the heading row.
        for (qsizetype text = 4; text <= 7; ++text) {
            for (qsizetype back : { 1, 2, 3, 8 }) {
                const double c = contrast(lines[k + text], lines[k + back]);
                QVERIFY2(c >= 4.5,
                    qPrintable(QStringLiteral("%1: %2 on %3")
                                   .arg(title, lines[k + text], lines[k + back])));
            }
        }
    }
    QCOMPARE(titles.first(), QStringLiteral("Classic"));
}

QTEST_GUILESS_MAIN(TestCoreFiles)
#include "tst_corefiles.moc"
