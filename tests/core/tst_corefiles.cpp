// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "core/inifile.h"
#include "core/textfile.h"
#include "core/wholefilewriter.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>

using namespace pelorix;

namespace {

// The linear light, 0 to 1, of one channel of a "#RRGGBB" text. The argument at is the index of
// the channel's first hex digit: 1 for red, 3 for green, 5 for blue. Digits that are not hex count
// as 0 because toInt fails quietly, so a caller checks the form of the text first, as
// shippedThemeFile does.
double channel(const QString& colour, int at)
{
    const double c = colour.mid(at, 2).toInt(nullptr, 16) / 255.0;
    // The sRGB curve is straight near black and a power above it: 0A (10 / 255 = 0.0392) still
    // takes the straight part, 0B the power. The channel 80 is 0.502 and comes out as about 0.216.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance as WCAG defines it: the weights add up to 1, so white gives 1 and black gives
// 0.
double luminance(const QString& colour)
{
    return 0.2126 * channel(colour, 1) + 0.7152 * channel(colour, 3) + 0.0722 * channel(colour, 5);
}

// Names of the plain files in folder, sorted by name. Hidden and system entries are included so
// that a temporary file left behind by a writer shows up even under a dotted name; subfolders are
// not listed.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The nine rwx bits of owner, group and others. QFile::permissions() also reports bits for the
// current user, which depend on who runs the test, so results are masked with this before they are
// compared.
constexpr QFileDevice::Permissions modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
    | QFileDevice::ExeOther;

// Rows for the tests whose outcome must be the same for both durabilities; their _data slots call
// this, and the test fetches the column by its name.
void durabilityRows()
{
    QTest::addColumn<Durability>("durability");
    QTest::newRow("flushed") << Durability::Flushed;
    QTest::newRow("regenerated") << Durability::Regenerated;
}

// WCAG contrast ratio, from 1 for equal colours to 21 for black on white (1.05 / 0.05). The
// lighter colour goes on top, so the order of the arguments does not matter, and the 0.05 keeps
// black from dividing by zero.
double contrast(const QString& a, const QString& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// Checks the text, whole-file and ini code against raw bytes on disk, so that a mistake shared by
// a reader and its writer cannot hide. The tests that write do so in a temporary folder of their
// own. Failures are gathered as texts through errorOf, and after a write the folder is often
// listed as well, to show that no helper file stayed. The last test checks the shipped theme data
// instead of code.
class TestCoreFiles : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests and turns the standard locations to their test-mode paths, so
    // nothing asked of QStandardPaths later points at the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void writeEndsEveryLineWithCrLf();
    void writeFailureLeavesOldFile();
    // Qt runs the _data slot first and then the test of the same name once for each of its rows.
    void wholeFileReplaces_data() { durabilityRows(); }
    void wholeFileReplaces();
    void wholeFileFailureKeepsOldFile_data();
    void wholeFileFailureKeepsOldFile();
    void wholeFileCannotBeCreated_data() { durabilityRows(); }
    void wholeFileCannotBeCreated();
    void linksFollowedAsTheKernelWould_data();
    void linksFollowedAsTheKernelWould();
    void readLines_data();
    void readLines();
    void readMissingFileThrows();

    void iniReadsNamesWithoutCase();
    void iniSaveKeepsOtherLinesVerbatim();
    void iniNewSectionAndMissingFile();
    void iniSaveFailureThrows();

    void shippedThemeFile();
};

// The last line gets its CR LF like the others, and an empty line becomes a bare CR LF.
void TestCoreFiles::writeEndsEveryLineWithCrLf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    writeTextFile(path, { QStringLiteral("Classic"), QString(), QStringLiteral("Grün 1,5") });
    QStringEncoder system(QStringConverter::System);
    // The file is in the system encoding, where "ü" may take one byte or two, so the expected
    // bytes come from the same encoding and not from a fixed literal.
    const QByteArray third = system.encode(QStringLiteral("Grün 1,5"));
    QCOMPARE(readBytes(path), QByteArray("Classic\r\n\r\n") + third + "\r\n");

    // No lines make a file of zero bytes, which also replaces the three lines written before, and
    // it reads back as no lines, not as one empty line.
    writeTextFile(path, {});
    QCOMPARE(readBytes(path), QByteArray());
    QCOMPARE(readTextLines(path), QStringList());
}

void TestCoreFiles::writeFailureLeavesOldFile()
{
    QTemporaryDir dir;
    // The writer does not make missing parent folders; the error has to name the path and give the
    // system's reason.
    const QString missingFolder = dir.filePath(QStringLiteral("no/such/out.txt"));
    const QString text = errorOf([&] { writeTextFile(missingFolder, { QStringLiteral("x") }); });
    QVERIFY2(text.contains(QDir::toNativeSeparators(missingFolder)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("No such file or directory")), qPrintable(text));

    // A folder cannot be replaced by a file; whatever it held stays.
    const QString folder = dir.filePath(QStringLiteral("folder"));
    // The inner folder is the content whose loss the last check would notice.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner")));
    QVERIFY(errorOf([&] {
        writeTextFile(folder, { QStringLiteral("x") });
    }).startsWith(QStringLiteral("Cannot")));
    QVERIFY(QFileInfo(folder + QStringLiteral("/inner")).isDir());
}

void TestCoreFiles::wholeFileReplaces()
{
    QFETCH(Durability, durability);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.html"));
    // Longer than what follows: a write in place that did not cut the file would leave a tail of
    // these bytes after "new".
    writeBytes(path, "old bytes, longer than the new ones");
    // Mode 0640, unlike the 0644 a new file gets under the common mask 022, so a replacement that
    // did not carry the old mode over would be seen there.
    const auto kept = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(path, kept));
    writeWholeFile(path, "new", durability);
    QCOMPARE(readBytes(path), QByteArray("new"));
    QCOMPARE(QFile::permissions(path) & modeBits, kept);

    // Through a link the file it points to is replaced, and the link stays.
    const QString link = dir.filePath(QStringLiteral("link.html"));
    QVERIFY(QFile::link(path, link));
    writeWholeFile(link, "through the link", durability);
    // A writer that renamed its new file over the link itself would leave a plain file here and
    // the old bytes in out.html.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readBytes(path), QByteArray("through the link"));

    // A new file gets what the user's mask allows, as any program's would.
    const mode_t mask = ::umask(027);
    const QString fresh = dir.filePath(QStringLiteral("fresh.html"));
    writeWholeFile(fresh, "", durability);
    ::umask(mask);
    QCOMPARE(readBytes(fresh), QByteArray());
    QCOMPARE(QFile::permissions(fresh) & modeBits, kept);
    // The link counts as a file because QDir looks at its target; a fourth name would be a
    // leftover of one of the writes.
    QCOMPARE(filesIn(dir.path()), QStringList({ "fresh.html", "link.html", "out.html" }));
}

void TestCoreFiles::wholeFileFailureKeepsOldFile_data()
{
    QTest::addColumn<Durability>("durability");
    QTest::addColumn<QString>("failure");
    // Two durabilities times three ways to fail, six rows named like "flushed, disk full".
    for (const auto& [name, durability] : { std::pair("flushed", Durability::Flushed),
             std::pair("regenerated", Durability::Regenerated) }) {
        for (const char* failure : { "disk full", "cancelled", "unfinished" }) {
            QTest::addRow("%s, %s", name, failure) << durability << QString::fromLatin1(failure);
        }
    }
}

void TestCoreFiles::wholeFileFailureKeepsOldFile()
{
    QFETCH(Durability, durability);
    QFETCH(QString, failure);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.html"));
    // Old and new contents differ in both length and letter, so a cut, mixed or partly replaced
    // file cannot pass for the old one.
    const QByteArray old(1693, 'o');
    writeBytes(path, old);
    const QByteArray bytes(64 * 1024, 'n');

    if (failure == QLatin1String("disk full")) {
        // The kernel takes the first 4 KiB and refuses the rest, as a full disk would.
        FileSizeLimit limit(4096);
        // Without a working limit the write would succeed and the test would prove nothing about a
        // failing one.
        QVERIFY(limit.active());
        const QString text = errorOf([&] { writeWholeFile(path, bytes, durability); });
        // EFBIG is the system's answer to a write past the file size limit. The message says
        // "Cannot write", as the failure comes after the file could be created.
        QCOMPARE(text,
            QStringLiteral("Cannot write file \"%1\": %2")
                .arg(QDir::toNativeSeparators(path), qt_error_string(EFBIG)));
    } else {
        // The block ends the writer's life before the checks below. The "unfinished" row matches
        // neither name, so its writer goes out of scope with bytes written but neither finished
        // nor cancelled, and that must count as giving up.
        WholeFileWriter file(path, durability);
        QVERIFY(file.open());
        file.write(bytes);
        if (failure == QLatin1String("cancelled")) {
            file.cancel();
        }
    }
    QCOMPARE(readBytes(path), old);
    // The writer's own temporary file has to be gone too, whichever way the write ended.
    QCOMPARE(filesIn(dir.path()), QStringList { "out.html" });
}

void TestCoreFiles::wholeFileCannotBeCreated()
{
    QFETCH(Durability, durability);
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no/such/out.html"));
    // A failure before the first byte says "Cannot create", unlike the "Cannot write" of a disk
    // that fills up.
    QCOMPARE(errorOf([&] { writeWholeFile(missing, "x", durability); }),
        QStringLiteral("Cannot create file \"%1\": %2")
            .arg(QDir::toNativeSeparators(missing), qt_error_string(ENOENT)));

    // A folder is not replaced by a file; whatever it holds stays.
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner")));
    const QString text = errorOf([&] { writeWholeFile(folder, "x", durability); });
    // Just the start is compared; the system's reason after the colon is left open.
    QVERIFY2(
        text.startsWith(
            QStringLiteral("Cannot create file \"%1\": ").arg(QDir::toNativeSeparators(folder))),
        qPrintable(text));
    QVERIFY(QFileInfo(folder + QStringLiteral("/inner")).isDir());
    // Folders are not listed, so an empty list means that no temporary file was left beside the
    // folder.
    QCOMPARE(filesIn(dir.path()), QStringList());
}

// Linux follows a link in a sticky folder writable by all if the link belongs to the follower or
// to the folder's owner. The group share row asks the writer for more than that rule, as such a
// folder is not sticky.
void TestCoreFiles::linksFollowedAsTheKernelWould_data()
{
    QTest::addColumn<Durability>("durability");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("folderOfTheOther");
    QTest::addColumn<bool>("linkOfTheOther");
    QTest::addColumn<bool>("followed");
    for (const auto& [kind, durability] : { std::pair("flushed", Durability::Flushed),
             std::pair("regenerated", Durability::Regenerated) }) {
        // Starts a row with its name and durability; the caller streams the other four values in
        // the order of the columns.
        auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", kind, name) << durability;
        };
        row("the user's own link in a shared sticky folder") << 01777 << false << false << true;
        row("another user's link in a shared sticky folder") << 01777 << false << true << false;
        row("another user's link in a group share") << 02775 << false << true << false;
        // Mode 0755 lets no one but the folder's owner add a link, so another owner of the link is
        // no reason to refuse it.
        row("another user's link where only the user writes") << 0755 << false << true << true;
        row("the sticky folder's owner's link") << 01777 << true << true << true;
    }
}

void TestCoreFiles::linksFollowedAsTheKernelWould()
{
    // Another user planted engine_sample.html -> notes.txt in a shared folder; the writer
    // resolved the link itself, so the kernel's protected-symlinks rule never stopped it.
    QFETCH(Durability, durability);
    QFETCH(int, folderMode);
    QFETCH(bool, folderOfTheOther);
    QFETCH(bool, linkOfTheOther);
    QFETCH(bool, followed);
    // Giving a file to another user takes root, so an ordinary run skips these rows.
    if (geteuid() != 0) {
        QSKIP("a link of another user can only be planted by root");
    }
    QTemporaryDir home;
    const QString notes = writeFileIn(home, QStringLiteral("notes.txt"), "my notes");
    const QString shared = home.filePath(QStringLiteral("shared"));
    // The row decides mode and owners; 0 is root, the user this test runs as.
    QVERIFY(makeFolder(shared, mode_t(folderMode), folderOfTheOther ? otherUser : 0));
    const QString link = shared + QStringLiteral("/engine_sample.html");
    QVERIFY(plantLink(notes, link, linkOfTheOther ? otherUser : 0));

    const QString text = errorOf([&] { writeWholeFile(link, "the report", durability); });
    // Followed or refused, the link itself has to survive.
    QVERIFY(QFileInfo(link).isSymLink());
    if (followed) {
        // errorOf answers this text when nothing was thrown.
        QCOMPARE(text, QStringLiteral("<no error>"));
        QCOMPARE(readBytes(notes), QByteArray("the report"));
    } else {
        QCOMPARE(text,
            QStringLiteral("\"%1\" is a link of another user in a folder others can write; "
                           "nothing was written through it.")
                .arg(QDir::toNativeSeparators(link)));
        QCOMPARE(readBytes(notes), QByteArray("my notes"));
    }
    QCOMPARE(filesIn(home.path()), QStringList { "notes.txt" });
}

void TestCoreFiles::readLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList { "a", "b" };
    QTest::newRow("LF only") << QByteArray("a\nb\n") << QStringList { "a", "b" };
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << QStringList { "a", "b" };
    // Just LF ends a line and a CR is dropped wherever it stands, so a and b on both sides of a
    // lone CR join into "ab".
    QTest::newRow("lone CR dropped") << QByteArray("a\rb\r\nc\r") << QStringList { "ab", "c" };
    QTest::newRow("empty file") << QByteArray() << QStringList {};
    // One line end is one empty line, whereas an empty file has no line at all.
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
    // Written as raw bytes, because writeTextFile would turn the line ends under test into CR LF.
    writeBytes(path, bytes);
    QCOMPARE(readTextLines(path), lines);
}

// A missing text file is an error, while IniFile::load takes a missing file as an empty one.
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
    // The traps in turn: a key before the first section, a comment holding an equals sign, blanks
    // around key and value, quotes, backslashes and a percent sign, a key repeated in other case,
    // and a section that goes on further down.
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
    // Keys come in file order and in the file's spelling, gathered from both parts of the section.
    // File9 and the comment are absent, and the repeated file0 is not listed twice.
    QCOMPARE(ini.keys(QStringLiteral("RecentFiles")), QStringList({ "File0", "FILE1", "File2" }));
    // The first of two equal keys wins. The blanks around the value are gone, but the quotes
    // inside it stay.
    QCOMPARE(ini.value(QStringLiteral("RecentFiles"), QStringLiteral("file0")),
        QStringLiteral("C:\\Logs\\run \"1\".csv"));
    // Backslashes are not escapes and %20 is not decoded, so Windows paths survive as written.
    QCOMPARE(ini.value(QStringLiteral("RECENTFILES"), QStringLiteral("File1")),
        QStringLiteral("\\\\server\\share\\%20x.log"));
    QCOMPARE(ini.value(QStringLiteral("recentFiles"), QStringLiteral("File2")),
        QStringLiteral("later part of the same section"));
    QCOMPARE(ini.value(QStringLiteral("Other"), QStringLiteral("FILE0")), QStringLiteral("other"));
    // An unknown key and an unknown section both read as empty text; QString() equals any empty
    // text here, so the checks do not tell null from empty.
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
    // Erasing takes the heading, the keys and the blank line before the next heading. The section
    // therefore starts anew at the end of the file when File0 is set, and does not return to its
    // old place.
    ini.eraseSection(QStringLiteral("recentfiles"));
    QCOMPARE(ini.keys(QStringLiteral("RecentFiles")), QStringList());
    ini.setValue(
        QStringLiteral("RecentFiles"), QStringLiteral("File0"), QStringLiteral("C:\\n.csv"));
    ini.setValue(
        QStringLiteral("RecentFiles"), QStringLiteral("File1"), QStringLiteral("/x/y.log"));
    // The key is found without regard to case, but its line is rewritten with the new spelling and
    // without the blanks: "Left = 10 " becomes "LEFT=20".
    ini.setValue(QStringLiteral("window"), QStringLiteral("LEFT"), QStringLiteral("20"));
    // A new key goes after the last key of its section, before the blank line that separates it
    // from the next one.
    ini.setValue(QStringLiteral("Window"), QStringLiteral("Top"), QStringLiteral("5"));
    ini.save();
    // Untouched lines keep their text, even one without an equals sign, while the line ends change
    // from LF to CR LF.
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

    // A second object reads the file afresh, so these values come from the disk and not from the
    // memory of the first.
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
    // A missing file loads as empty without an error, and its path is kept for save().
    ini.load(path);
    QCOMPARE(ini.keys(QStringLiteral("RecentFiles")), QStringList());
    // Erasing a section that does not exist must do nothing, since a caller may erase before it
    // writes the first list.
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
    // The missing folder goes unnoticed while loading; it becomes an error once save() has to
    // create the file.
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
    // Equal counts mean that no LF stands without its CR.
    QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));

    const QStringList lines = readTextLines(path);
    // Five themes of nine lines: a title, then eight colours.
    QCOMPARE(lines.size(), 45);
    // Capital hex digits and exactly six of them, the form that channel() cuts by position.
    const QRegularExpression colour(QStringLiteral("^#[0-9A-F]{6}$"));
    QStringList titles;
    // k is the title line of a theme (0, 9, 18, 27, 36), and a colour is at k plus its place from
    // 1 to 8.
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
                // 4.5 is the WCAG minimum for normal text: on white, #767676 passes with about
                // 4.54 and #777777 fails with about 4.48.
                QVERIFY2(c >= 4.5,
                    qPrintable(QStringLiteral("%1: %2 on %3")
                                   .arg(title, lines[k + text], lines[k + back])));
            }
        }
    }
    QCOMPARE(titles.first(), QStringLiteral("Classic"));
}

// Runs under a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(TestCoreFiles)
#include "tst_corefiles.moc"
