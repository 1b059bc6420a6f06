// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "setup/themestore.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace pelorix;

namespace {

// Lines fill the theme from index 0, and the ones not given stay empty strings: four lines leave
// indexes 4 to 8 empty. Pass at most nine, since the index is not checked against the theme's
// size.
Theme themeOf(const QStringList& lines)
{
    Theme theme;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        theme[size_t(i)] = lines[i];
    }
    return theme;
}

// Themes are compared as string lists so that a failing QCOMPARE can name the index and the two
// texts that differ.
QStringList linesOf(const Theme& theme) { return QStringList(theme.begin(), theme.end()); }

QList<QStringList> linesOf(const std::vector<Theme>& themes)
{
    QList<QStringList> all;
    for (const Theme& theme : themes) {
        all.append(linesOf(theme));
    }
    return all;
}

// Nine distinct lines for theme k, so a shift by one line shows.
QStringList sample(int k)
{
    QStringList lines { QStringLiteral("Theme %1").arg(k) };
    for (int p = 1; p < 9; ++p) {
        lines.append(QStringLiteral("#%1%2%2%2%2%2").arg(k).arg(p));
    }
    return lines;
}

// The line end also follows the last line. Rows that need an unfinished last line chop it off
// again.
QByteArray fileOf(const QList<QStringList>& themes, const char* end)
{
    QByteArray bytes;
    for (const QStringList& theme : themes) {
        for (const QString& line : theme) {
            bytes += line.toUtf8() + end;
        }
    }
    return bytes;
}

// Nine null strings, which compare equal to the empty strings a loaded theme holds.
const QStringList emptyTheme(9);

} // namespace

// Checks the theme file functions, the colour conversions and ThemeList against exact bytes and
// texts. Qt Test runs the private slots in order of declaration and calls a test once for each row
// of the _data slot that bears its name. Tests that write files make their own temporary folder,
// so none depends on what another left behind.
class TestThemeStore : public QObject {
    Q_OBJECT

private slots:
    // Runs before the first test and points the QStandardPaths locations at test folders, which
    // keeps the user's own files out of reach.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void loadThemes_data();
    void loadThemes();
    void loadShippedThemeFile();
    void loadErrors();
    void saveWritesCrLfAndLoadsBack();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();

    void colorToHex_data();
    void colorToHex();
    void hexToColor_data();
    void hexToColor();
    void hexToColorErrors_data();
    void hexToColorErrors();

    void themeListOperations();
    void themeListLoadAndSave();
    void themeNamesKeepTheirBytes_data();
    void themeNamesKeepTheirBytes();
};

// The rows pin down how lines become themes: nine lines make one, a last group that is too short
// is filled up with empty strings, and even a file without any line gives one empty theme.
void TestThemeStore::loadThemes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("themes");

    QTest::newRow("empty file") << QByteArray() << QList<QStringList> { emptyTheme };
    QTest::newRow("one empty line") << QByteArray("\r\n") << QList<QStringList> { emptyTheme };
    QTest::newRow("five themes CR LF")
        << fileOf({ sample(0), sample(1), sample(2), sample(3), sample(4) }, "\r\n")
        << QList<QStringList> { sample(0), sample(1), sample(2), sample(3), sample(4) };
    QTest::newRow("LF only") << fileOf({ sample(0), sample(1) }, "\n")
                             << QList<QStringList> { sample(0), sample(1) };
    // Cutting two bytes removes the final CR LF; the text before it must still count as the ninth
    // line of the second theme.
    QTest::newRow("last line without line end")
        << fileOf({ sample(0), sample(1) }, "\r\n").chopped(2)
        << QList<QStringList> { sample(0), sample(1) };
    // Cutting one byte removes just the LF. The CR left at the end of the file must not become
    // part of the last colour.
    QTest::newRow("last line ended by a lone CR")
        << fileOf({ sample(0) }, "\r\n").chopped(1) << QList<QStringList> { sample(0) };
    QTest::newRow("empty line after the last theme") << fileOf({ sample(0), sample(1) }, "\r\n")
            + "\r\n" << QList<QStringList> { sample(0), sample(1), emptyTheme };
    QTest::newRow("empty LF line after the last theme") << fileOf({ sample(0) }, "\n")
            + "\n" << QList<QStringList> { sample(0), emptyTheme };
    // Twelve lines: nine for the first theme, and three that start a second one whose last six
    // lines come out empty.
    QTest::newRow("line count not a multiple of nine")
        << fileOf({ sample(0) }, "\r\n") + "Short\r\n#AAAAAA\r\n#BBBBBB\r\n"
        << QList<QStringList> { sample(0),
               { "Short", "#AAAAAA", "#BBBBBB", "", "", "", "", "", "" } };
    QTest::newRow("fewer than nine lines") << QByteArray(
        "Only title") << QList<QStringList> { { "Only title", "", "", "", "", "", "", "", "" } };
    // A CR in the middle of a line is dropped without splitting it, so the title is "Theme 0"
    // again and the following lines do not shift.
    QTest::newRow("lone CR dropped from the text")
        << fileOf({ sample(0) }, "\r\n").replace("Theme 0", "The\rme 0")
        << QList<QStringList> { sample(0) };
    QTest::newRow("duplicate titles kept")
        << fileOf({ sample(0), sample(0) }, "\r\n") << QList<QStringList> { sample(0), sample(0) };
    // Loading does not check or trim colours. Bad values stay in the theme, and a wrong digit such
    // as "GG" is reported when HexToColor converts the text.
    QTest::newRow("texts kept as they stand")
        << QByteArray(
               "  Blanks \r\nred\r\n\r\n#12\r\nnot a colour\r\n#GG0000\r\n\r\n\r\n#FF8000AA\r\n")
        << QList<QStringList> { { "  Blanks ", "red", "", "#12", "not a colour", "#GG0000", "", "",
               "#FF8000AA" } };
}

void TestThemeStore::loadThemes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, themes);
    QTemporaryDir dir;
    const QString path = themeFilePath(dir.path());
    QCOMPARE(path, dir.path() + QStringLiteral("/pelorix.thm"));
    writeBytes(path, bytes);
    QCOMPARE(linesOf(LoadThemes(path)), themes);
}

// Needs the source folder from the environment, and skips without it.
void TestThemeStore::loadShippedThemeFile()
{
    const QString source = qEnvironmentVariable("PELORIX_SOURCE_DIR");
    if (source.isEmpty()) {
        QSKIP("PELORIX_SOURCE_DIR is not set (run through CTest)");
    }
    const QString path = source + QStringLiteral("/data/pelorix.thm");
    const QByteArray bytes = readBytes(path);
    const std::vector<Theme> themes = LoadThemes(path);
    QCOMPARE(themes.size(), size_t(5));
    QCOMPARE(themes[0][0], QStringLiteral("Classic"));
    QCOMPARE(themes[0][1], QStringLiteral("#C6EFCE"));
    for (const Theme& theme : themes) {
        // A line lost or added anywhere would shift later themes, so that a colour lands in a
        // title's place or a title in a colour's. Checking both ends of the theme, title and ninth
        // line, helps to show that.
        QVERIFY(!theme[0].isEmpty());
        QVERIFY2(theme[8].startsWith(u'#'), qPrintable(theme[0]));
    }

    // Written back unchanged, the file stays the same byte for byte.
    QTemporaryDir dir;
    const QString copy = themeFilePath(dir.path());
    SaveThemes(copy, themes);
    QCOMPARE(readBytes(copy), bytes);
}

void TestThemeStore::loadErrors()
{
    QTemporaryDir dir;
    const QString missing = themeFilePath(dir.path());
    QCOMPARE(
        errorOf([&] { LoadThemes(missing); }), QStringLiteral("Error loading Pelorix Theme file"));
    // A folder now stands at the path of the theme file. It must give the same error as a missing
    // file.
    QVERIFY(QDir().mkpath(missing));
    QCOMPARE(
        errorOf([&] { LoadThemes(missing); }), QStringLiteral("Error loading Pelorix Theme file"));

#ifdef Q_OS_LINUX
    // Opens, but the first read fails: that must not pass for an empty file, whose one empty
    // theme would be written over the real file by the next save.
    const QString unreadable = QStringLiteral("/proc/self/mem");
    const QString text = errorOf([&] { LoadThemes(unreadable); });
    QVERIFY2(
        text.startsWith(QStringLiteral("Cannot read file \"/proc/self/mem\": ")), qPrintable(text));
    // The prefix checked above is 35 characters long, so this asks for at least two more: the
    // error must also carry a reason.
    QVERIFY2(text.size() > 36, qPrintable(text));
#endif
}

void TestThemeStore::saveWritesCrLfAndLoadsBack()
{
    QStringEncoder system(QStringConverter::System);
    // Chosen to tempt a save into changing them: a comma and an umlaut in a title, blanks around a
    // colour, a theme with five unset lines, a repeated theme, and one that is wholly empty.
    const std::vector<Theme> themes { themeOf(sample(0)),
        themeOf({ QStringLiteral("Grün, 1,5"), QStringLiteral(" #FFFFFF "), QString(),
            QStringLiteral("red") }),
        themeOf(sample(0)), newTheme(), Theme {} };
    QByteArray expected;
    for (const Theme& theme : themes) {
        for (const QString& line : theme) {
            expected += system.encode(line);
            expected += "\r\n";
        }
    }
    QTemporaryDir dir;
    const QString path = themeFilePath(dir.path());
    // The old content is longer than what gets saved, so any of it left behind after the new text
    // would break the byte comparison.
    writeBytes(path, QByteArray(4096, 'x'));
    SaveThemes(path, themes);
    QCOMPARE(readBytes(path), expected);
    QCOMPARE(linesOf(LoadThemes(path)), linesOf(themes));

    // A list emptied by deleting every theme writes an empty file, which reads as one theme.
    SaveThemes(path, {});
    QCOMPARE(readBytes(path), QByteArray());
    QCOMPARE(linesOf(LoadThemes(path)), QList<QStringList> { emptyTheme });
}

// The row's text is also its data: the test picks its setup by comparing this string, so a renamed
// row needs the same change there.
void TestThemeStore::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder read-only") << QStringLiteral("folder read-only");
    QTest::newRow("file read-only") << QStringLiteral("file read-only");
    QTest::newRow("path is a folder") << QStringLiteral("path is a folder");
    QTest::newRow("folder missing") << QStringLiteral("folder missing");
}

// Sets up one obstacle per row, saves a different list, and checks that the error names the path,
// the old file keeps its bytes and no extra file appears.
void TestThemeStore::failedSaveKeepsOldFile()
{
    QFETCH(QString, kind);
    // Permission bits do not stop root, so the two read-only rows would save without an error.
    if (kind.endsWith(QStringLiteral("read-only")) && geteuid() == 0) {
        QSKIP("root writes regardless of permissions");
    }
    QTemporaryDir dir;
    QString path = themeFilePath(dir.path());
    const QByteArray old = fileOf({ sample(0), sample(1) }, "\r\n");
    writeBytes(path, old);
    // The execute bit stays set so that the file inside the folder can still be reached and read;
    // without the write bit no entry can be created, renamed or deleted there.
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    if (kind == QStringLiteral("folder read-only")) {
        QVERIFY(QFile::setPermissions(dir.path(), readOnly));
    } else if (kind == QStringLiteral("file read-only")) {
        // The folder stays writable, so permissions alone would not stop a save that renames a new
        // file over the old one. The save is still expected to fail.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    } else if (kind == QStringLiteral("path is a folder")) {
        // From here on path no longer names the old theme file, which stays in the temporary
        // folder as a bystander and is still compared at the end. The inner folder shows whether
        // the target was emptied.
        path = dir.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inner")));
    } else {
        // The folder "gone" is never created, so a save must report the error and not make the
        // folder itself.
        path = dir.filePath(QStringLiteral("gone/pelorix.thm"));
    }

    ThemeList list;
    list.setThemes({ newTheme() });
    const QString text = errorOf([&] { list.save(path); });
    // Write access comes back before the checks, because a failed check returns at once and
    // QTemporaryDir could then not delete the folder's content.
    QFile::setPermissions(dir.path(), readOnly | QFileDevice::WriteOwner);
    QVERIFY2(text.startsWith(QStringLiteral("Cannot ")), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
    QCOMPARE(readBytes(themeFilePath(dir.path())), old);
    // Hidden files are listed too, so a temporary file left by the failed save would show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("pelorix.thm") });
    if (kind == QStringLiteral("path is a folder")) {
        QVERIFY(QFileInfo(path + QStringLiteral("/inner")).isDir());
    }
}

// Red sits in the lowest byte and blue in the third, while the text begins with red. So 255 + 128
// * 256, which is 0x0080FF, becomes "FF8000".
void TestThemeStore::colorToHex_data()
{
    QTest::addColumn<quint32>("color");
    QTest::addColumn<QString>("hex");
    QTest::newRow("255,128,0") << quint32(255 + 128 * 256) << QStringLiteral("FF8000");
    QTest::newRow("black") << quint32(0) << QStringLiteral("000000");
    QTest::newRow("white") << quint32(0xFFFFFF) << QStringLiteral("FFFFFF");
    QTest::newRow("red lowest, blue highest") << quint32(0x0C0B0A) << QStringLiteral("0A0B0C");
    // 0x80000005 has 0x80 in the top byte and 5 in the red one; just the lower three bytes reach
    // the text.
    QTest::newRow("top byte ignored") << quint32(0x80000005) << QStringLiteral("050000");
}

void TestThemeStore::colorToHex()
{
    QFETCH(quint32, color);
    QFETCH(QString, hex);
    QCOMPARE(ColorToHex(color), hex);
    // ColorToHex gives no leading '#', yet HexToColor skips one character, so it is added here.
    // The mask removes the top byte, which the text cannot carry back.
    QCOMPARE(HexToColor(QLatin1Char('#') + hex), color & 0xFFFFFF);
}

// The digits are read from characters 1 to 6, whatever character 0 is. Text shorter than seven
// characters gives 0, which is black, and no error; what follows the seventh is ignored.
void TestThemeStore::hexToColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("color");
    const quint32 orange = 255 + 128 * 256;
    QTest::newRow("lower case") << QStringLiteral("#ff8000") << orange;
    QTest::newRow("upper case") << QStringLiteral("#FF8000") << orange;
    QTest::newRow("rest ignored") << QStringLiteral("#FF8000AA") << orange;
    QTest::newRow("first character any") << QStringLiteral("xFf8000") << orange;
    QTest::newRow("blue third byte") << QStringLiteral("#0000FF") << quint32(0xFF0000);
    QTest::newRow("colour name") << QStringLiteral("red") << quint32(0);
    QTest::newRow("six characters") << QStringLiteral("#FF800") << quint32(0);
    QTest::newRow("empty") << QString() << quint32(0);
}

void TestThemeStore::hexToColor()
{
    QFETCH(QString, text);
    QFETCH(quint32, color);
    QCOMPARE(HexToColor(text), color);
}

// Seven characters are enough to be parsed, and the error quotes the two-character pair that
// failed, not the whole text.
void TestThemeStore::hexToColorErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("red") << QStringLiteral("#GG0000")
                         << QStringLiteral("'GG' is not a valid hexadecimal number");
    QTest::newRow("blue") << QStringLiteral("#FF80zz")
                          << QStringLiteral("'zz' is not a valid hexadecimal number");
    // The pairs are "00", " 0" and "00". This row and the next rule out a number parser that skips
    // leading blanks or accepts a sign.
    QTest::newRow("blank") << QStringLiteral("#00 000")
                           << QStringLiteral("' 0' is not a valid hexadecimal number");
    QTest::newRow("sign") << QStringLiteral("#+F0000")
                          << QStringLiteral("'+F' is not a valid hexadecimal number");
    // Unlike "red", this name has seven characters, so it is parsed: 'c' is skipped and "ri" is
    // the first pair.
    QTest::newRow("colour name") << QStringLiteral("crimson")
                                 << QStringLiteral("'ri' is not a valid hexadecimal number");
}

void TestThemeStore::hexToColorErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QCOMPARE(errorOf([&] { HexToColor(text); }), error);
}

void TestThemeStore::themeListOperations()
{
    const Theme fresh = newTheme();
    QCOMPARE(linesOf(fresh),
        QStringList({ "", "#000000", "#000000", "#000000", "#000000", "#000000", "#000000",
            "#000000", "#000000" }));

    ThemeList list;
    // The spy has to exist before the first change, since it counts only signals sent after it was
    // connected. The counts below are running totals.
    QSignalSpy changed(&list, &ThemeList::changed);
    QCOMPARE(list.count(), 0);
    // Two themes set together send one signal, not one for each theme.
    list.setThemes({ themeOf(sample(0)), themeOf(sample(1)) });
    QCOMPARE(changed.count(), 1);

    Theme added = newTheme();
    added[0] = QStringLiteral("- New Theme -");
    list.append(added);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(list.titles(), QStringList({ "Theme 0", "Theme 1", "- New Theme -" }));
    QCOMPARE(linesOf(list.at(2)), linesOf(added));

    // This makes two entries with the same title, which the list must accept.
    list.replace(0, themeOf(sample(1)));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(list.titles(), QStringList({ "Theme 1", "Theme 1", "- New Theme -" }));
    QCOMPARE(linesOf(list.at(0)), sample(1));

    // Both entries 0 and 1 are now called "Theme 1", so removal has to go by index and not by
    // title.
    list.removeAt(1);
    QCOMPARE(changed.count(), 4);
    QCOMPARE(list.count(), 2);
    QCOMPARE(linesOf(list.themes()), QList<QStringList>({ sample(1), linesOf(added) }));

    // No selected entry: nothing is stored or removed, and the lists are not refilled.
    list.replace(-1, themeOf(sample(5)));
    // Two entries remain, so index 2 is the first one past the end.
    list.replace(2, themeOf(sample(5)));
    list.removeAt(-1);
    list.removeAt(2);
    QCOMPARE(changed.count(), 4);
    QCOMPARE(linesOf(list.themes()), QList<QStringList>({ sample(1), linesOf(added) }));
}

void TestThemeStore::themeListLoadAndSave()
{
    QTemporaryDir dir;
    const QString path = themeFilePath(dir.path());
    writeBytes(path, fileOf({ sample(0), sample(1), sample(2) }, "\r\n"));

    ThemeList list;
    QSignalSpy changed(&list, &ThemeList::changed);
    list.load(path);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list.titles(), QStringList({ "Theme 0", "Theme 1", "Theme 2" }));

    // Delete, add, edit the selected one, then apply: the file holds the list, in order.
    list.removeAt(1);
    list.append(newTheme());
    // This is a copy; the edit reaches the list through replace, and the file through save.
    Theme edited = list.at(0);
    edited[3] = QStringLiteral("#ABCDEF");
    list.replace(0, edited);
    list.save(path);
    // From themes 0, 1 and 2, removing index 1 leaves 0 and 2, and the new theme goes to the end.
    QCOMPARE(readBytes(path), fileOf({ linesOf(edited), sample(2), linesOf(newTheme()) }, "\r\n"));
    list.load(path);
    QCOMPARE(linesOf(list.themes()),
        QList<QStringList>({ linesOf(edited), sample(2), linesOf(newTheme()) }));

    // A theme file gone missing leaves the list as it was.
    QVERIFY(QFile::remove(path));
    // Drops the signals counted so far, so the zero below speaks for the failed load alone.
    changed.clear();
    QCOMPARE(errorOf([&] { list.load(path); }), QStringLiteral("Error loading Pelorix Theme file"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.titles(), QStringList({ "Theme 0", "Theme 2", "" }));
}

// Each row gives the bytes on disk, the title they must be read as, a title to append (none if
// empty) and the bytes expected after saving.
void TestThemeStore::themeNamesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QByteArray>("written");
    // Eight colour lines complete the nine of a theme once a title line stands before them.
    const QByteArray colours = QByteArray("#000000\r\n").repeated(8);
    // Once "Caf\xe9" was read as UTF-8 and Apply Changes wrote U+FFFD in its place.
    QTest::newRow("Windows code page")
        << QByteArray("Caf\xe9 \x80\r\n") + colours << QString::fromUtf8("Café €") << QString()
        << QByteArray("Caf\xe9 \x80\r\n") + colours;
    QTest::newRow("UTF-8") << QByteArray("Caf\xc3\xa9\r\n") + colours << QString::fromUtf8("Café")
                           << QString() << QByteArray("Caf\xc3\xa9\r\n") + colours;
    // The mark must not end up in the title, and it is not written back.
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray("\xef\xbb\xbf\xc3\x96l\r\n") + colours << QString::fromUtf8("Öl") << QString()
        << QByteArray("\xc3\x96l\r\n") + colours;
    // The code page has no Ω, so the whole file changes to UTF-8. The old title's single byte E9
    // therefore becomes C3 A9, though that theme was not edited.
    QTest::newRow("Windows code page, then a name it cannot hold")
        << QByteArray("Caf\xe9\r\n") + colours << QString::fromUtf8("Café")
        << QString::fromUtf8("Ölpumpe Ω")
        << QByteArray("Caf\xc3\xa9\r\n") + colours + "\xc3\x96lpumpe \xce\xa9\r\n" + colours;
}

void TestThemeStore::themeNamesKeepTheirBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, title);
    QFETCH(QString, added);
    QFETCH(QByteArray, written);
    QTemporaryDir dir;
    const QString path = themeFilePath(dir.path());
    writeBytes(path, file);
    ThemeList list;
    list.load(path);
    // value() gives an empty string if the list has no entry, so the comparison fails instead of
    // reading out of range.
    QCOMPARE(list.titles().value(0), title);
    if (!added.isEmpty()) {
        Theme theme = newTheme();
        theme[0] = added;
        list.append(theme);
    }
    list.save(path);
    QCOMPARE(readBytes(path), written);
    // Loading again shows that the saved bytes still give the same title, and the count shows that
    // load replaces the entries rather than adding to them.
    list.load(path);
    QCOMPARE(list.titles().value(0), title);
    QCOMPARE(list.count(), added.isEmpty() ? 1 : 2);
}

// Creates a QCoreApplication, so the tests run without a display. The moc include below is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestThemeStore)
#include "tst_themestore.moc"
