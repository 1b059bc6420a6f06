// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/numbers.h"
#include "pipedlog.h"
#include "plainreading.h"
#include "scriptedprompts.h"
#include "sheetfixtures.h"
#include "testfiles.h"
#include "workbook/logimport.h"
#include "workbook/logreader.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <charconv>
#include <thread>
#include <unistd.h>

using namespace pelorix;

namespace {

// The source folder comes from the environment, so PELORIX_SOURCE_DIR must be set before the tests
// run. Unset, it reads as an empty string and the path starts at "/tests", where the sample
// workbooks are not to be expected.
QString dataPath(const QString& name)
{
    return qEnvironmentVariable("PELORIX_SOURCE_DIR") + QStringLiteral("/tests/workbook/data/")
        + name;
}
// Compares sizes and headings before cells, so the loops below stay within both sheets. A failed
// QCOMPARE or QFAIL returns from this helper alone: the test is marked as failed, but its caller
// goes on with the next line.
void sameSheets(const Worksheet& a, const Worksheet& b)
{
    QCOMPARE(a.LastRow(), b.LastRow());
    QCOMPARE(a.usedCols(), b.usedCols());
    QCOMPARE(headingList(a), headingList(b));
    QCOMPARE(widthList(a), widthList(b));
    // Rows and columns count from 1. The first cell that differs ends the comparison, with its
    // place and both texts in the message.
    for (int c = 1; c <= a.usedCols(); ++c) {
        for (int r = 1; r <= a.LastRow(); ++r) {
            if (!sameCell(a, r, c, b, r, c)) {
                QFAIL(qPrintable(QStringLiteral("cell %1,%2: %3 / %4")
                                     .arg(r)
                                     .arg(c)
                                     .arg(a.CellText(r, c), b.CellText(r, c))));
            }
        }
    }
}

// A log of a few megabytes with what real logs hold: numbers in every form, texts (some not
// ASCII), empty and padded fields, ragged rows, empty lines, all three line ends, and lines
// longer than a block. The headings repeat no name.
QByteArray mixedLog(int rows, quint32 seed)
{
    // The same seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator rng(seed);
    QByteArray out = "Time,RPM,Note,AFR,Zündung,Last,Big\r\n";
    const char* const ends[] = { "\n", "\r\n", "\r" };
    const char* const texts[] = { "idle", "12:30:05", ".5", "-", "1.", "Zündung", "°C", "€ 3.50",
        "1e", "-90000", "abc.defghij", "NaN", "+5" };
    for (int r = 0; r < rows; ++r) {
        // Of 100 values, 0 gives an empty line, 1 to 4 a ragged row of 1 to 12 fields, and the
        // other 95 a row as wide as the seven headings.
        const int kind = int(rng.bounded(100));
        if (kind == 0) {
            // If the row before ended in a lone CR and this line is a bare LF, the two bytes read
            // as one CR LF. The sheet can thus have fewer rows than asked for, so tests compare
            // two readings instead of counting on this number.
            out += ends[rng.bounded(3)]; // an empty line
            continue;
        }
        const int fields = kind < 5 ? int(rng.bounded(12)) + 1 : 7;
        for (int f = 0; f < fields; ++f) {
            if (f > 0) {
                out += ',';
            }
            switch (rng.bounded(12)) {
            case 0:
                break; // empty
            case 1:
                out += texts[rng.bounded(quint32(std::size(texts)))];
                break;
            case 2:
                // Blanks in front and a tab behind, which must go before the field can be read as
                // a number.
                out += "  " + QByteArray::number(rng.bounded(1000)) + "\t";
                break;
            case 3:
                out += QByteArray::number(rng.generateDouble() * 1e6, 'e', int(rng.bounded(18)));
                break;
            case 4:
                // Nineteen digits before the point and up to six after it are more than a double
                // can hold, so this tests how the reading rounds.
                out += "1234567890123456789." + QByteArray::number(rng.bounded(1000000));
                break;
            case 5:
                out += "-0";
                break;
            case 6: {
                // 16 to 19 digits: past the quick path of 15.
                QByteArray digits;
                const int n = 16 + int(rng.bounded(4));
                for (int k = 0; k < n; ++k) {
                    digits += char('0' + rng.bounded(10));
                }
                // The place runs from 1 to n - 1, so the point has a digit on both sides. At
                // either end it would make a text instead, as ".5" and "1." do.
                digits.insert(1 + int(rng.bounded(quint32(n - 1))), '.');
                out += digits;
                break;
            }
            default: {
                char buf[32];
                // Values run from -3000 up to 7000, so about three in ten are negative.
                const double v = (rng.generateDouble() - 0.3) * 10000;
                // With at most six decimals the longest result is like "-3000.000000", 12
                // characters, so the 32 bytes suffice and the error code can be ignored.
                auto [end, ec] = std::to_chars(
                    buf, buf + sizeof buf, v, std::chars_format::fixed, int(rng.bounded(7)));
                (void)ec;
                out += QByteArray(buf, int(end - buf));
            }
            }
        }
        // About one row in 2000 gets a further field of 70,009 bytes, longer than the largest
        // block of 65,536 bytes that these tests set by hand. Its decimals at the end give the
        // trim cut something to shorten.
        if (rng.bounded(2000) == 0) {
            out += "," + QByteArray(70000, 'x') + "7.1234567";
        }
        out += ends[rng.bounded(3)];
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, in the order declared, with initTestCase before the
// rest. A slot whose name ends in _data fills the table for the slot of the same name without it,
// which then runs once per row and fetches its columns by name.
class TestLogImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void headings_data();
    void headings();
    void cells_data();
    void cells();
    void encodings_data();
    void encodings();
    void badInput_data();
    void badInput();
    void unreadableFile();
    void hostileInput();
    void finishImportWidths();
    void importLogReadsTrimFlag_data();
    void importLogReadsTrimFlag();
    void xlsWorkbook();
    void xlsFailures_data();
    void xlsFailures();
    void cancelAndProgress();
    void longHeadingLine();
    void wideLineBelowEmptyLines();
    void blockEdgesMatchPlainReading();
    void parallelMatchesSerial_data();
    void parallelMatchesSerial();
    void blockRowsMatchPlainReading_data();
    void blockRowsMatchPlainReading();
    void pipeReadsAsFile_data();
    void pipeReadsAsFile();

private:
    // Puts the bytes into a new temporary folder and returns the path of the file. The path holds
    // only until the next call, which deletes that folder.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("log.csv"));
    // Owns the folder of the latest written file and removes it with the test object at the
    // latest.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Points the standard paths at test locations, so nothing here reads or changes the user's own
// settings.
void TestLogImport::initTestCase() { QStandardPaths::setTestModeEnabled(true); }

QString TestLogImport::write(const QByteArray& bytes, const QString& name)
{
    // The assignment destroys the folder before it together with its files. A test that needs two
    // files at once cannot get both from this method.
    m_dir = std::make_unique<QTemporaryDir>();
    return writeFileIn(*m_dir, name, bytes);
}

// The rows pin two rules. A heading found within the first one, whatever its case, gets "(repeat)"
// and a running number; the last heading is exempt. Widths count the characters of the name as
// read: 1080 each in the short names here (RPM: 3 × 1080 = 3240), 360 each in the long ones
// (Throttle: 8 × 360 = 2880).
void TestLogImport::headings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QList<int>>("widths");

    // The width of the marked heading stays at 4 × 1080 = 4320, that of "TIME", so the added
    // "(repeat)1" is not counted.
    QTest::newRow("repeat of the first heading")
        << QByteArray("Time,RPM,TIME,Load\n1,2,3,4\n")
        << QStringList { "Time", "RPM", "TIME(repeat)1", "Load" }
        << QList<int> { 4320, 3240, 4320, 4320 };
    // "im" is no repeat of a whole name; it is marked because "Time" contains it.
    QTest::newRow("part of the first heading")
        << QByteArray("Time,im,RPM\n") << QStringList { "Time", "im(repeat)1", "RPM" }
        << QList<int> { 4320, 2160, 3240 };
    QTest::newRow("last heading never tested")
        << QByteArray("Time,RPM,TIME\n") << QStringList { "Time", "RPM", "TIME" }
        << QList<int> { 4320, 3240, 4320 };
    QTest::newRow("repeat counter counts up")
        << QByteArray("RPM,RPM,rpm,RPM\n")
        << QStringList { "RPM", "RPM(repeat)1", "rpm(repeat)2", "RPM" }
        << QList<int> { 3240, 3240, 3240, 3240 };
    // An empty heading at the end of the line becomes "No Title", while one before a comma stays
    // empty, as the next row shows. Both get the width 2880, which is 8 × 360 for "No Title".
    QTest::newRow("trailing comma") << QByteArray("A,B,\n") << QStringList { "A", "B", "No Title" }
                                    << QList<int> { 1080, 1080, 2880 };
    QTest::newRow("empty heading before a comma")
        << QByteArray("A,,B\n") << QStringList { "A", "", "B" } << QList<int> { 1080, 2880, 1080 };
    QTest::newRow("empty file") << QByteArray() << QStringList { "No Title" }
                                << QList<int> { 2880 };
    // The length is given because the NUL would otherwise end the bytes. The 24 bytes reach up to
    // the CR, so this heading line ends in a lone CR.
    QTest::newRow("blanks, tabs and NUL trimmed")
        << QByteArray(" Time\t, RPM \0\x01,Throttle\r\n", 24)
        << QStringList { "Time", "RPM", "Throttle" } << QList<int> { 4320, 3240, 2880 };
    // 100 characters at 360 each would make 36000, more than the 32767 that a signed 16-bit width
    // can hold.
    QTest::newRow("width clamps to the 16-bit range")
        << QByteArray("T," + QByteArray(100, 'x') + "\n")
        << QStringList { "T", QString(100, QLatin1Char('x')) } << QList<int> { 1080, 32767 };
}

void TestLogImport::headings()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, headings);
    QFETCH(QList<int>, widths);

    Worksheet sheet;
    readLog(sheet, write(file), {});
    QCOMPARE(headingList(sheet), headings);
    QCOMPARE(widthList(sheet), widths);
}

// A cell is written as "row,column", then # for a number or T for a text. The list goes down one
// column after the other and leaves out empty cells, so lastRow is checked apart from it.
void TestLogImport::cells_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("lastRow");

    QTest::newRow("headings only") << QByteArray("Time,RPM\n") << false << QStringList {} << 0;
    QTest::newRow("trailing comma in data") << QByteArray("A,B,C,D\n1,2,3,\n") << false
                                            << QStringList { "1,1 #1", "1,2 #2", "1,3 #3" } << 1;
    // A number needs a digit on each side of its point and takes no plus sign. 1e400 has the form
    // of a number but lies beyond the range of a double, so it stays text; so does -90000,
    // although -3.25 is a number.
    QTest::newRow("what stays text")
        << QByteArray("A\n12:30:05\n.5\n-3.25\n1e3\n-90000\n-\n1.\n+5\n1e400\n") << false
        << QStringList { "1,1 T12:30:05", "2,1 T.5", "3,1 #-3.25", "4,1 #1000", "5,1 T-90000",
               "6,1 T-", "7,1 T1.", "8,1 T+5", "9,1 T1e400" }
        << 9;
    QTest::newRow("fields trimmed")
        << QByteArray("A,B\n  7 ,\tx y\t\n") << false << QStringList { "1,1 #7", "1,2 Tx y" } << 1;
    // The cut keeps three characters after the point and does not round: 3.14159 gives 3.141, not
    // 3.142. It works on the text before the number is read, so 1.5e10 becomes "1.5e1", which is
    // 15.
    QTest::newRow("trim cut on number and text")
        << QByteArray("A,B,C,D\n3.14159,x1.23456,7,1.5e10\n") << true
        << QStringList { "1,1 #3.141", "1,2 Tx1.234", "1,3 #7", "1,4 #15" } << 1;
    QTest::newRow("no trim cut without the flag")
        << QByteArray("A,B\n3.14159,x1.23456\n") << false
        << QStringList { "1,1 #3.14159", "1,2 Tx1.23456" } << 1;
    // Row 2 has no cells but still counts, so the 3 lands in row 3. Dropping empty lines would
    // shift all rows below them.
    QTest::newRow("empty line keeps its row")
        << QByteArray("A\n1\n\n3\n") << false << QStringList { "1,1 #1", "3,1 #3" } << 3;
    QTest::newRow("last line without line end")
        << QByteArray("A\n1\n2") << false << QStringList { "1,1 #1", "2,1 #2" } << 2;
    // Fields past the headings still get columns of their own, here 3 and 4. The short second row
    // leaves its other columns empty.
    QTest::newRow("rows longer and shorter than the headings")
        << QByteArray("A,B\n1,2,3,4\n5\n") << false
        << QStringList { "1,1 #1", "2,1 #5", "1,2 #2", "1,3 #3", "1,4 #4" } << 2;
    QTest::newRow("CR LF") << QByteArray("A,B\r\n1,2\r\n3,4\r\n") << false
                           << QStringList { "1,1 #1", "2,1 #3", "1,2 #2", "2,2 #4" } << 2;
    QTest::newRow("lone CR") << QByteArray("A,B\r1,2\r3,4\r") << false
                             << QStringList { "1,1 #1", "2,1 #3", "1,2 #2", "2,2 #4" } << 2;
    // A CR LF counts as one line end, but CR LF CR LF as two. Row 4 is therefore empty and the 6
    // lands in row 5.
    QTest::newRow("mixed line ends") << QByteArray("A\r\n1\n2\r3\r\n\r\n6") << false
                                     << QStringList { "1,1 #1", "2,1 #2", "3,1 #3", "5,1 #6" } << 5;
    // Quotes have no special meaning: the comma between them splits the field, and "7" with its
    // quotes is a text.
    QTest::newRow("quotes are kept") << QByteArray("A,B\n\"a,b\",\"7\"\n") << false
                                     << QStringList { "1,1 T\"a", "1,2 Tb\"", "1,3 T\"7\"" } << 1;
}

void TestLogImport::cells()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, trim);
    QFETCH(QStringList, cells);
    QFETCH(int, lastRow);

    ImportOptions options;
    options.trim = trim;
    Worksheet sheet;
    readLog(sheet, write(file), options);
    QCOMPARE(cellList(sheet), cells);
    QCOMPARE(sheet.LastRow(), lastRow);
}

// A file is read as UTF-8 if all of it is valid, and otherwise as Windows-1252 throughout. The
// heading and the first cell together show that both parts of a file follow the same choice.
void TestLogImport::encodings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("text");

    QTest::newRow("UTF-8 byte-order mark dropped") << QByteArray("\xEF\xBB\xBFTime\n5\n") << "Time"
                                                   << "";
    QTest::newRow("UTF-8") << QByteArray("Z\xC3\xBCndung\nfr\xC3\xBCh\n")
                           << QString::fromUtf8("Zündung") << QString::fromUtf8("früh");
    // This character takes four bytes in UTF-8 and two UTF-16 units in a QString, so a reader that
    // makes one unit per character would break it.
    QTest::newRow("UTF-8 outside the BMP")
        << QByteArray("T\n\xF0\x9F\x9A\x97\n") << "T" << QString::fromUtf8("🚗");
    // The literal is split after \xB0 because C is a hexadecimal digit and would be taken into the
    // escape.
    QTest::newRow("Windows-1252") << QByteArray("Temp \xB0"
                                                "C\n\x80 3\n")
                                  << QString::fromUtf8("Temp °C") << QString::fromUtf8("€ 3");
    // These five bytes have no character in Windows-1252 and come out as the code points of the
    // same value, so no byte is lost.
    QTest::newRow("Windows-1252 bytes it leaves undefined")
        << QByteArray("H\n\x81\x8D\x8F\x90\x9D\n") << "H"
        << QString(QChar(0x81)) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D);
    // A file that is UTF-8 up to one bad byte is Windows-1252 as a whole.
    QTest::newRow("one bad byte makes the whole file Windows-1252")
        << QByteArray("Z\xC3\xBCndung\n\xE9t\xE9\n") << QString::fromUtf8("ZÃ¼ndung")
        << QString::fromUtf8("été");
    // C0 AF is a two-byte form of "/", which UTF-8 allows only as the single byte 2F. A strict
    // check refuses it, and the two bytes read as two characters.
    QTest::newRow("overlong UTF-8 is not UTF-8")
        << QByteArray("H\n\xC0\xAF\n") << "H" << QString::fromUtf8("À¯");
    // ED A0 80 would be U+D800, half of a surrogate pair and no character by itself, so UTF-8 does
    // not allow it either.
    QTest::newRow("encoded surrogate is not UTF-8")
        << QByteArray("H\n\xED\xA0\x80\n") << "H" << QString::fromUtf8("í\u00A0€");
}

void TestLogImport::encodings()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, heading);
    QFETCH(QString, text);

    Worksheet sheet;
    readLog(sheet, write(file), {});
    QCOMPARE(sheet.ColumnHeading(1), heading);
    if (text.isEmpty()) {
        QVERIFY(sheet.isNumber(1, 1));
    } else {
        QCOMPARE(sheet.CellText(1, 1), text);
    }
}

void TestLogImport::badInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("folder") << "folder";
    QTest::newRow("missing xls") << "missing.xls";
}

// A failed import must report one error and leave the sheet as it was, so the sheet is filled
// beforehand and compared afterwards.
void TestLogImport::badInput()
{
    QFETCH(QString, kind);

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("gone.csv"));
    if (kind == QLatin1String("folder")) {
        path = dir.filePath(QStringLiteral("logs.csv"));
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("missing.xls")) {
        path = dir.filePath(QStringLiteral("gone.xls"));
    }
    // Opening the same path here gives the system's own reason, so the expected message does not
    // depend on the platform or its language.
    QFile probe(path);
    QVERIFY(!probe.open(QIODevice::ReadOnly));
    const QString expected = QStringLiteral("Cannot open file \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(path), probe.errorString());

    Worksheet sheet;
    sheet.setColumnHeading(1, QStringLiteral("kept"));
    sheet.setCellNumber(1, 1, 5);
    ScriptedPrompts prompts;
    InstallRec settings;
    const bool finished = reportErrors(prompts, [&] { ImportLog(sheet, path, settings, prompts); });
    QVERIFY(!finished);
    QCOMPARE(prompts.errors, QStringList { expected });
    QCOMPARE(headingList(sheet), QStringList { "kept" });
    QCOMPARE(cellList(sheet), QStringList { "1,1 #5" });
}

void TestLogImport::unreadableFile()
{
    if (geteuid() == 0) {
        QSKIP("root reads files whatever their permissions");
    }
    const QString path = write("A\n1\n");
    // Only the right to write is left, so the file exists but cannot be opened for reading.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    QFile probe(path);
    QVERIFY(!probe.open(QIODevice::ReadOnly));
    Worksheet sheet;
    try {
        readLog(sheet, path, {});
        QFAIL("no error");
    } catch (const Error& e) {
        QCOMPARE(e.text(),
            QStringLiteral("Cannot open file \"%1\": %2")
                .arg(QDir::toNativeSeparators(path), probe.errorString()));
    }
    QCOMPARE(sheet.usedCols(), 0);
}

void TestLogImport::hostileInput()
{
    // Binary noise: every byte kept (read as Windows-1252), the same however it is split.
    QRandomGenerator rng(7);
    QByteArray noise(300000, '\0');
    for (char& c : noise) {
        c = char(rng.bounded(256));
    }
    const QString noisePath = write(noise, QStringLiteral("noise.bin"));
    Worksheet serial;
    Worksheet parallel;
    // The tuning holds the block size in bytes and the number of threads. Both readings use blocks
    // of 4096 bytes and differ in the threads alone.
    readTextLog(serial, noisePath, {}, {}, { 4096, 1 });
    readTextLog(parallel, noisePath, {}, {}, { 4096, 4 });
    sameSheets(serial, parallel);
    qsizetype chars = 0;
    for (int c = 1; c <= serial.LastCol(); ++c) {
        for (int r = 1; r <= serial.LastRow(); ++r) {
            chars += serial.textView(r, c).size();
        }
    }
    // Two sheets that had both lost the data would also be equal. Of 300,000 bytes only the
    // heading line, commas, line ends and trimmed blanks may be absent from the cells, so the
    // bound leaves ample room.
    QVERIFY(chars > 200000);

    // A 10 MB line between two plain ones.
    const QByteArray huge(10 * 1024 * 1024, 'x');
    Worksheet wide;
    readLog(wide, write("A,B\n1,2\n" + huge + ",3\n4,5\n"), {});
    // The long line takes one row like the others, and what follows it, the 3 and the next line,
    // must still land in its proper cells.
    QCOMPARE(wide.LastRow(), 3);
    QCOMPARE(wide.textView(2, 1).size(), huge.size());
    QCOMPARE(wide.CellNumber(2, 2), 3.0);
    QCOMPARE(wide.CellNumber(3, 1), 4.0);

    // 10,000 columns.
    QByteArray heading;
    QByteArray row;
    for (int c = 1; c <= 10000; ++c) {
        heading += (c > 1 ? ",H" : "H") + QByteArray::number(c);
        row += (c > 1 ? "," : "") + QByteArray::number(c);
    }
    Worksheet many;
    readLog(many, write(heading + "\n" + row + "\n"), {});
    QCOMPARE(many.LastCol(), 10000);
    QCOMPARE(many.ColumnHeading(10000), QStringLiteral("H10000"));
    QCOMPARE(many.CellNumber(1, 10000), 10000.0);
    // Only a heading found within the first one ("H1") is marked; "H10" is not within it.
    QCOMPARE(many.ColumnHeading(10), QStringLiteral("H10"));
}

void TestLogImport::finishImportWidths()
{
    Worksheet sheet;
    // Numbers in rows 2 and 5, so the LS1m check asks nothing and the widths follow.
    readLog(sheet, write("Abc,Abcdefg,Xyz\n1,2\n3,4\n5,6\n7,8\n9,10\n"), {});
    // Before finishImport the widths follow from the headings alone: 3 × 1080 = 3240 and 7 × 360 =
    // 2520.
    QCOMPARE(widthList(sheet), (QList<int> { 3240, 2520, 3240 }));
    ScriptedPrompts prompts;
    finishImport(sheet, {}, prompts);
    QVERIFY(prompts.questions.isEmpty());
    // Only columns up to LastCol: the third holds no data.
    QCOMPARE(widthList(sheet), (QList<int> { 2400, 2520, 3240 }));
}

// Only the value 1 turns the cut on. The row with 2 guards against a test for any value other than
// 0.
void TestLogImport::importLogReadsTrimFlag_data()
{
    QTest::addColumn<int>("trimLog");
    QTest::addColumn<double>("value");
    QTest::newRow("flag 1 cuts") << 1 << 3.141;
    QTest::newRow("flag 0 keeps") << 0 << 3.14159;
    QTest::newRow("flag 2 keeps") << 2 << 3.14159;
}

void TestLogImport::importLogReadsTrimFlag()
{
    QFETCH(int, trimLog);
    QFETCH(double, value);

    Worksheet sheet;
    InstallRec settings;
    settings.trimLog = trimLog;
    ScriptedPrompts prompts;
    // Five rows of numbers: no LS1m question.
    QVERIFY(ImportLog(sheet, write("Pi\n3.14159\n1\n1\n1\n1\n"), settings, prompts));
    QVERIFY(prompts.questions.isEmpty());
    QCOMPARE(sheet.CellNumber(1, 1), value);
    // The heading "Pi" alone would give 2 × 1080 = 2160. The 2400 shows that ImportLog also ran
    // the step that sets the widths after reading.
    QCOMPARE(sheet.ColumnWidth(1), std::int16_t(2400));
    QVERIFY(prompts.errors.isEmpty());
}

void TestLogImport::xlsWorkbook()
{
    Worksheet sheet;
    readLog(sheet, dataPath(QStringLiteral("sample.xls")), {});
    QCOMPARE(headingList(sheet),
        (QStringList { "Time", "RPM", "Note", "AFR", "Date", QString::fromUtf8("Zündung") }));
    // "Zündung" has seven characters but eight bytes in UTF-8. Its width of 7 × 360 = 2520 shows
    // that characters are counted.
    QCOMPARE(widthList(sheet), (QList<int> { 4320, 3240, 4320, 3240, 4320, 2520 }));
    // Every data cell is text; the second worksheet is not read.
    QCOMPARE(cellList(sheet),
        (QStringList { "1,1 T0.5", "2,1 T1.25", "3,1 T1e+20", "1,2 T850", "2,2 T2400", "3,2 T-3",
            "1,3 Tidle", "3,3 Tend", "1,4 T14.7", "2,4 T3.14159", "1,5 T2024-03-09",
            QString::fromUtf8("1,6 Tfrüh"), "2,6 T12.34567 V" }));

    Worksheet cut;
    ImportOptions trim;
    trim.trim = true;
    readLog(cut, dataPath(QStringLiteral("sample.xls")), trim);
    QCOMPARE(cut.CellText(2, 4), QStringLiteral("3.141"));
    // The cut drops all that follows the third decimal, the unit included: "12.34567 V" becomes
    // "12.345".
    QCOMPARE(cut.CellText(2, 6), QStringLiteral("12.345"));
    QCOMPARE(cut.ColumnHeading(1), QStringLiteral("Time"));

    // Only ".xls" in lower case means a workbook: a text log named .XLS is read as text.
    Worksheet capitals;
    readLog(capitals, write("Time,RPM\n1,2\n", QStringLiteral("LOG.XLS")), {});
    QCOMPARE(cellList(capitals), (QStringList { "1,1 #1", "1,2 #2" }));
}

void TestLogImport::xlsFailures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    QFile f(dataPath(QStringLiteral("sample.xls")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray sample = f.readAll();
    QFile l(dataPath(QStringLiteral("locked.xls")));
    QVERIFY(l.open(QIODevice::ReadOnly));

    // The first 3000 bytes still begin like a workbook, so the reader reports damage, while 20,000
    // letters are refused as no workbook. The user is told which of the two it is.
    QTest::newRow("cut short") << sample.left(3000) << "is damaged or not a complete XLS workbook";
    QTest::newRow("a text file") << QByteArray(20000, 'a') << "is not a readable XLS workbook";
    QTest::newRow("password protected") << l.readAll() << "is password protected";
}

void TestLogImport::xlsFailures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    const QString path = write(bytes, QStringLiteral("log.xls"));
    Worksheet sheet;
    try {
        readLog(sheet, path, {});
        QFAIL("no error");
    } catch (const Error& e) {
        QCOMPARE(e.text(), QDir::toNativeSeparators(path) + QLatin1Char(' ') + reason);
    }
    QCOMPARE(sheet.usedCols(), 0);
}

void TestLogImport::cancelAndProgress()
{
    const QString path = write(mixedLog(20000, 3));
    const qint64 size = QFileInfo(path).size();

    QList<std::int64_t> seen;
    ImportControl follow;
    follow.progress = [&](std::int64_t done, std::int64_t total) {
        // On failure this returns from the lambda alone. The reading goes on, but the test is
        // marked as failed.
        QCOMPARE(total, size);
        seen << done;
    };
    Worksheet sheet;
    readTextLog(sheet, path, {}, follow, { 4096, 3 });
    QVERIFY(seen.size() > 10);
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    // The reported counts never go back, and the last one equals the file size, so a progress bar
    // ends full.
    QCOMPARE(seen.back(), size);

    for (const bool xls : { false, true }) {
        // The flag is set before the reading starts, and both the text reader and the workbook
        // reader must notice it.
        std::atomic<bool> cancel = true;
        ImportControl stop;
        stop.cancel = &cancel;
        Worksheet s;
        const QString p = xls ? dataPath(QStringLiteral("sample.xls")) : path;
        QVERIFY_THROWS_EXCEPTION(ImportCancelled, readLog(s, p, {}, stop));
    }

    // Set from the reading thread part way through.
    std::atomic<bool> cancel = false;
    ImportControl midway;
    midway.cancel = &cancel;
    int calls = 0;
    midway.progress = [&](std::int64_t, std::int64_t) {
        if (++calls == 3) {
            cancel = true;
        }
    };
    Worksheet s;
    QVERIFY_THROWS_EXCEPTION(ImportCancelled, readTextLog(s, path, {}, midway, { 4096, 2 }));
    // The flag is set in the third call, and a fourth would mean that the reader still reported
    // progress after it.
    QCOMPARE(calls, 3);
}

void TestLogImport::longHeadingLine()
{
    // A heading line of many fields once took time by the square of its fields, without a
    // sign of life; each field is still tested against the first heading alone, since the
    // blank sheet holds no data yet.
    constexpr int fields = 50000;
    QByteArray line = "Time";
    for (int k = 2; k <= fields; ++k) {
        // Each 1000th field is "ime", which "Time" contains, so field 1000 gets number 1 and field
        // 49,000 number 49. The plain numbers between them are not within "Time" and stay
        // unmarked.
        line += k % 1000 == 0 ? QByteArray(",ime") : "," + QByteArray::number(k);
    }
    const QByteArray file = line + "\n1,2\n";
    const QString path = write(file);

    QList<std::int64_t> seen;
    ImportControl follow;
    follow.progress = [&](std::int64_t done, std::int64_t) { seen << done; };
    Worksheet sheet;
    readTextLog(sheet, path, {}, follow, { 4096, 2 });
    QCOMPARE(sheet.ColumnHeading(1000), QStringLiteral("ime(repeat)1"));
    QCOMPARE(sheet.ColumnHeading(49000), QStringLiteral("ime(repeat)49"));
    QCOMPARE(sheet.ColumnHeading(fields), QStringLiteral("ime")); // the last is never tested
    QCOMPARE(sheet.ColumnHeading(1001), QStringLiteral("1001"));
    // usedCols counts columns with a heading too, while LastCol counts only those with data, here
    // the two of the line "1,2".
    QCOMPARE(sheet.usedCols(), fields);
    QCOMPARE(sheet.LastCol(), 2);
    const auto headingBytes = std::int64_t(line.size());
    // Counts the reports that fall strictly inside the heading line. With progress reported only
    // once the line was done, there would be none.
    const auto during = std::count_if(seen.begin(), seen.end(),
        [&](std::int64_t done) { return done > 0 && done < headingBytes; });
    QVERIFY(during >= 10);
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));

    // Cancel is heard while the headings are put.
    std::atomic<bool> cancel = false;
    ImportControl stop;
    stop.cancel = &cancel;
    stop.progress = [&](std::int64_t, std::int64_t) { cancel = true; };
    Worksheet stopped;
    QVERIFY_THROWS_EXCEPTION(ImportCancelled, readTextLog(stopped, path, {}, stop, { 4096, 2 }));
    // The first report sets the flag, so the reading must stop before the last heading is put.
    QVERIFY(stopped.usedCols() < fields);
}

void TestLogImport::wideLineBelowEmptyLines()
{
    // Every column of one wide line far down was once padded with empty cells from row 1
    // (gigabytes for a small file); it now holds what the line holds.
    constexpr int lines = 3000;
    constexpr int fields = 3000;
    QByteArray wide;
    for (int k = 1; k <= fields; ++k) {
        wide += (k > 1 ? "," : "") + QByteArray::number(k);
    }
    const QString path = write("Time\n" + QByteArray(lines, '\n') + wide + "\n");
    for (const int threads : { 1, 3 }) {
        Worksheet sheet;
        readTextLog(sheet, path, {}, {}, { 4096, threads });
        QCOMPARE(sheet.LastRow(), lines + 1);
        QCOMPARE(sheet.LastCol(), fields);
        QCOMPARE(sheet.CellNumber(lines + 1, fields), double(fields));
        QVERIFY(sheet.isEmpty(lines, 1));
        const std::size_t stored = sheet.storedBytes();
        // The bound is 128 bytes a column, 384,000 in all. Padding each of the 3000 columns with
        // 3000 empty cells would make nine million cells, beyond the bound even at one byte each.
        QVERIFY2(stored < std::size_t(128) * fields, qPrintable(QString::number(stored)));
    }
}

void TestLogImport::blockEdgesMatchPlainReading()
{
    // Every block size from the smallest up puts a block edge at every place in these lines,
    // between the CR and LF of a CR LF among them.
    const QByteArray file = "Time,RPM\r\n1.5,850\r\n\r\n2,idle\r3,\r\n-0,1e3\n,,x\r\n"
                            "12345678901234567,7\r\n\xC3\xBC\r\n9";
    // The reference takes the whole text at once, knows no blocks, and so cannot share a mistake
    // made at their edges.
    const Worksheet expected = plainReading(QString::fromUtf8(file), false);
    const QString path = write(file);
    for (std::size_t block = 16; block <= 48; ++block) {
        for (const int threads : { 1, 3 }) {
            Worksheet sheet;
            readTextLog(sheet, path, {}, {}, { block, threads });
            sameSheets(sheet, expected);
        }
    }
}

void TestLogImport::parallelMatchesSerial_data()
{
    QTest::addColumn<bool>("trim");
    QTest::addColumn<bool>("latin");
    QTest::newRow("UTF-8") << false << false;
    QTest::newRow("UTF-8 with the trim cut") << true << false;
    QTest::newRow("Windows-1252 found late") << false << true;
}

void TestLogImport::parallelMatchesSerial()
{
    QFETCH(bool, trim);
    QFETCH(bool, latin);

    QByteArray file = mixedLog(60000, 20260101);
    // Makes sure the log is cut into many pieces: 3,000,000 bytes are more than 45 blocks of
    // 65,536.
    QVERIFY(file.size() > 3'000'000);
    if (latin) {
        // One byte that is not UTF-8 near the end turns the whole reading over.
        file.append("\xB0"
                    "C\n");
    }
    const QString path = write(file);
    ImportOptions options;
    options.trim = trim;

    Worksheet serial;
    // A block of 1 GiB holds the whole file, so one thread reads it in one piece. The other
    // tunings are measured against this sheet.
    readTextLog(serial, path, options, {}, { std::size_t(1) << 30, 1 });
    for (const TextReadTuning tuning :
        { TextReadTuning {}, TextReadTuning { 4099, 4 }, TextReadTuning { 65536, 2 } }) {
        Worksheet parallel;
        readTextLog(parallel, path, options, {}, tuning);
        sameSheets(parallel, serial);
    }
    if (latin) {
        // The heading was valid UTF-8 when it was first read. "Ã¼" in place of "ü" shows that it
        // was read again after the bad byte at the end.
        QCOMPARE(serial.ColumnHeading(5), QString::fromUtf8("ZÃ¼ndung"));
        QCOMPARE(serial.CellText(serial.LastRow(), 1), QString::fromUtf8("°C"));
    } else {
        QCOMPARE(serial.ColumnHeading(5), QString::fromUtf8("Zündung"));
        // The plain reading gets text decoded as UTF-8, so it can only serve as reference for the
        // file that is UTF-8 throughout.
        sameSheets(serial, plainReading(QString::fromUtf8(file), trim));
    }
}

void TestLogImport::blockRowsMatchPlainReading_data()
{
    QTest::addColumn<int>("lines");
    // 12,988 lines leave a last block row of 700, while the next row ends exactly on a cut, with
    // nothing after it.
    QTest::newRow("three block rows and part of one") << 3 * 4096 + 700;
    QTest::newRow("two block rows exactly") << 2 * 4096;
}

// The reader cuts a log after every 4096th line, so that each block of lines fills whole
// blocks of the sheet's columns in place; a block row of too many bytes is cut where it
// fits and its cells copied. Both, side by side, against the rules read plainly: a CR LF and
// a lone CR at the cuts, texts in every block row, a column too sparse to lay out in full,
// empty and short lines, lines wider than the heading.
void TestLogImport::blockRowsMatchPlainReading()
{
    QFETCH(int, lines);
    QByteArray file = "Time,RPM,Note,Sparse\n";
    for (int k = 1; k <= lines; ++k) {
        const QByteArray n = QByteArray::number(k);
        if (k % 300 == 0) {
            // An empty line.
        } else if (k % 97 == 0) {
            file += n; // a short line
        } else {
            file += n + "." + QByteArray::number(k % 10) + "," + QByteArray::number(k * 7 % 1000);
            file += k % 7 == 0 ? (k % 1001 == 0 ? ",Z\xC3\xBCndung" : ",idle") : ",";
            if (k % 50 == 0) {
                file += "," + QByteArray::number(-k);
            }
            if (k % 500 == 0) {
                file += ",,wide," + n; // past the heading
            }
            if (k == 5000) {
                file += "," + QByteArray(100'000, 'x'); // too many bytes for its block row
            }
        }
        file += k % 4096 == 0 ? "\r\n" : k % 4096 == 4095 ? "\r" : k % 3 == 0 ? "\r\n" : "\n";
    }
    const Worksheet expected = plainReading(QString::fromUtf8(file), false);
    // An empty last line would not count as a row with data. 12,988 and 8192 leave 88 and 92 when
    // divided by 300, so here both logs end in a filled line.
    QCOMPARE(expected.LastRow(), lines % 300 == 0 ? lines - 1 : lines);
    const QString path = write(file);
    // The 90,000 bytes are fewer than the one field of 100,000, so that line spans blocks. 4099 is
    // no divisor or multiple of 4096, so block edges and cuts by lines do not keep step.
    for (const TextReadTuning tuning :
        { TextReadTuning {}, TextReadTuning { std::size_t(1) << 30, 1 },
            TextReadTuning { 90'000, 3 }, TextReadTuning { 4099, 4 } }) {
        Worksheet sheet;
        readTextLog(sheet, path, {}, {}, tuning);
        sameSheets(sheet, expected);
    }
}

// A pipe cannot go back to its start, yet a log that is not UTF-8 reads from it as from the
// same file, also when the byte that tells comes after blocks already read as UTF-8.
void TestLogImport::pipeReadsAsFile_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray mixed = mixedLog(3000, 7);
    // With blocks of 4099 bytes this is more than 31 blocks, so a bad byte added at the end comes
    // long after the first of them.
    QVERIFY(mixed.size() > 2 * 65536);
    QTest::newRow("UTF-8") << mixed;
    // Told at the heading, with most of the log still in the pipe.
    const QByteArray latinHeading("Temp \xB0"
                                  "C,");
    QTest::newRow("Windows-1252 from the heading on") << latinHeading + mixed;
    QTest::newRow("Windows-1252 found after blocks read as UTF-8") << mixed
            + "\xB0"
              "C\n";
}

void TestLogImport::pipeReadsAsFile()
{
    QFETCH(QByteArray, file);
    const TextReadTuning tuning { 4099, 4 };
    Worksheet fromFile;
    readTextLog(fromFile, write(file), {}, {}, tuning);

    // Must come after write(), which creates the folder that the pipe is put in.
    PipedLog pipe(m_dir->filePath("pipe.csv"), file);
    QVERIFY(pipe.isValid());
    Worksheet fromPipe;
    QString failure;
    // A pipe holds only a limited amount, so it has to be read while it is being filled, which
    // takes a second thread. An exception that left the thread would end the whole program, so the
    // text of an Error is kept and checked later.
    std::thread reader([&] {
        try {
            readTextLog(fromPipe, pipe.path(), {}, {}, tuning);
        } catch (const Error& e) {
            failure = e.text();
        }
    });
    pipe.end();
    // Until the thread has ended, failure and fromPipe belong to it. Reading them before this line
    // would be a data race.
    reader.join();
    QCOMPARE(failure, QString());
    sameSheets(fromPipe, fromFile);
}

// Starts the tests with a QCoreApplication, so no display is needed. The .moc file is included
// below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestLogImport)
#include "tst_logimport.moc"
