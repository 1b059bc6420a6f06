// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/numbers.h"
#include "scriptedprompts.h"
#include "sheetfixtures.h"
#include "testfiles.h"
#include "workbook/logimport.h"
#include "workbook/ls1m.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

using namespace pelorix;

namespace {

// The two questions differ only in their last word, so comparing the whole text also checks which
// of the two layouts was recognised.
const QString version1 = QStringLiteral(
    "Possible LS1m CSV File Detected, Wish to Convert to a usable format? [version1]");
const QString version2 = QStringLiteral(
    "Possible LS1m CSV File Detected, Wish to Convert to a usable format? [version2]");
// The first line becomes the column headings, so sheet row 1 is "LS1m log,2024" and the readings
// start in row 6. Conversion joins rows 2 and 3 into headings such as "Time s", deletes the first
// five rows and leaves 0.1 in row 1.
const QByteArray version1Log = "Time,RPM,MAP,Gear\n"
                               "LS1m log,2024,,\n"
                               "Time,Engine Speed,Manifold,\n"
                               "s,rpm,kPa,x\n"
                               "1,2,3,4\n"
                               "min,0,max,0\n"
                               "0.1,800,35,1\n"
                               "0.2,900,40,2\n";

// Here the real headings stand in sheet row 4 and the readings start in row 5, so conversion
// deletes four rows. The new headings end in a blank, as in "RPM ", because no unit row follows
// the names.
const QByteArray version2Log = "Time,RPM,MAP\n"
                               "Logger,LS1m,v2\n"
                               "Date,x,y\n"
                               "a,b,c\n"
                               "Time,RPM,Manifold Pressure\n"
                               "0.1,800,35\n"
                               "0.2,900,40\n";

// Only two sheet rows: the rows that tell the layouts apart do not exist.
const QByteArray shortLog = "Time,RPM\n0.1,800\n0.2,900\n";

} // namespace

// Checks how CheckLs1m recognises two log layouts, asks before converting them and leaves other
// sheets alone. Some tests go the whole way of an import, from a written file through readLog to
// finishImport; others call CheckLs1m directly to see its result before finishImport sets further
// widths. ScriptedPrompts takes the place of the user: it records the questions and agrees unless
// told otherwise.
class TestLs1m : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void conversion_data();
    void conversion();
    void cancelKeepsSheetAsImported_data();
    void cancelKeepsSheetAsImported();
    void workbookSheetsCountTheirNumberTexts_data();
    void workbookSheetsCountTheirNumberTexts();
    void binaryFilesAreNoLs1mLogs();
    void version2WidthBeforeShortHeadings();
    void columnsBeyondTheLimits();

private:
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("log.csv"));
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before the first test and points the standard paths at test locations, so the user's own
// settings are neither read nor changed.
void TestLs1m::initTestCase() { QStandardPaths::setTestModeEnabled(true); }

QString TestLs1m::write(const QByteArray& bytes, const QString& name)
{
    // Replacing the directory deletes the previous one with its file, so a returned path is good
    // only until the next call or the end of the test object.
    m_dir = std::make_unique<QTemporaryDir>();
    return writeFileIn(*m_dir, name, bytes);
}

void TestLs1m::conversion_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("cells");
    // Cells are listed column by column as "row,column" with # before a number and T before a
    // text; empty cells are left out. Widths follow the length of the heading: "Engine Speed rpm"
    // gives 16 x 360 = 5760, while headings of up to four characters end at 2400.
    QTest::addColumn<QList<int>>("widths");

    // Row 5 holds only text and zeros, row 4 numbers: version 1 all the same. Column 4 has
    // no name in row 2 and keeps its heading, so the short-heading width applies to it.
    QTest::newRow("version 1") << version1Log << QStringList { version1 }
                               << QStringList { "Time s", "Engine Speed rpm", "Manifold kPa",
                                      "Gear" }
                               << QStringList { "1,1 #0.1", "2,1 #0.2", "1,2 #800", "2,2 #900",
                                      "1,3 #35", "2,3 #40", "1,4 #1", "2,4 #2" }
                               << QList<int> { 2160, 5760, 4320, 2400 };
    // "Time " has five characters and gets 360 x 5 x 3 = 5400, "Manifold Pressure " has eighteen
    // and gets 360 x 18 = 6480 without the tripling. "RPM " ends at the short-heading width.
    QTest::newRow("version 2") << version2Log << QStringList { version2 }
                               << QStringList { "Time ", "RPM ", "Manifold Pressure " }
                               << QStringList { "1,1 #0.1", "2,1 #0.2", "1,2 #800", "2,2 #900",
                                      "1,3 #35", "2,3 #40" }
                               << QList<int> { 5400, 2400, 6480 };
    QTest::newRow("numbers in rows 2 and 5: no question")
        << QByteArray("Time,RPM\n0,800\n0.1,810\n0.2,820\n0.3,830\n0.4,840\n") << QStringList {}
        << QStringList { "Time", "RPM" }
        << QStringList { "1,1 #0", "2,1 #0.1", "3,1 #0.2", "4,1 #0.3", "5,1 #0.4", "1,2 #800",
               "2,2 #810", "3,2 #820", "4,2 #830", "5,2 #840" }
        << QList<int> { 2400, 2400 };
    // Row 5 holds numbers below rows of text, as in version 2, but row 1 holds numbers as well.
    QTest::newRow("numbers in rows 1 and 5, none in row 2: no question")
        << QByteArray("A,B\n1,2\nx,y\nx,y\nx,y\n5,6\n") << QStringList {}
        << QStringList { "A", "B" }
        << QStringList { "1,1 #1", "2,1 Tx", "3,1 Tx", "4,1 Tx", "5,1 #5", "1,2 #2", "2,2 Ty",
               "3,2 Ty", "4,2 Ty", "5,2 #6" }
        << QList<int> { 2400, 2400 };
    // Once every log without numbers in row 5 was offered the conversion, and OK deleted five
    // rows of data: logs of another shape are left as read.
    QTest::newRow("fewer than five rows: no question")
        << shortLog << QStringList {} << QStringList { "Time", "RPM" }
        << QStringList { "1,1 #0.1", "2,1 #0.2", "1,2 #800", "2,2 #900" }
        << QList<int> { 2400, 2400 };
    // Taking this for version 1 would delete the five readings from 0.1,800 to 0,0.
    QTest::newRow("zeros in row 5 of a log of numbers: no question")
        << QByteArray("Time,RPM\n0.1,800\n0.2,810\n0.3,820\n0.4,830\n0,0\n0.6,850\n")
        << QStringList {} << QStringList { "Time", "RPM" }
        << QStringList { "1,1 #0.1", "2,1 #0.2", "3,1 #0.3", "4,1 #0.4", "5,1 #0", "6,1 #0.6",
               "1,2 #800", "2,2 #810", "3,2 #820", "4,2 #830", "5,2 #0", "6,2 #850" }
        << QList<int> { 2400, 2400 };
    // Even without a line there is one column, headed "No Title": 8 x 360 = 2880.
    QTest::newRow("an empty file: no question")
        << QByteArray() << QStringList {} << QStringList { "No Title" } << QStringList {}
        << QList<int> { 2880 };
    QTest::newRow("text without numbers: no question")
        << QByteArray("Notes\nfirst\nsecond\nthird\nfourth\nfifth\nsixth\nseventh\n")
        << QStringList {} << QStringList { "Notes" }
        << QStringList { "1,1 Tfirst", "2,1 Tsecond", "3,1 Tthird", "4,1 Tfourth", "5,1 Tfifth",
               "6,1 Tsixth", "7,1 Tseventh" }
        << QList<int> { 5400 };
    // A logger's preamble of text lines and then its own heading line: the numbers start
    // far below row 6.
    QTest::newRow("a longer preamble: no question")
        << QByteArray("Format,3\nSession,Track\nType,Lap timing\nTrack,Home\nDriver,\n"
                      "Created,31/12/2025\nNote,\n\ntime,speed\n0.1,10\n0.2,12\n")
        << QStringList {} << QStringList { "Format", "3" }
        << QStringList { "1,1 TSession", "2,1 TType", "3,1 TTrack", "4,1 TDriver", "5,1 TCreated",
               "6,1 TNote", "8,1 Ttime", "9,1 #0.1", "10,1 #0.2", "1,2 TTrack", "2,2 TLap timing",
               "3,2 THome", "5,2 T31/12/2025", "8,2 Tspeed", "9,2 #10", "10,2 #12" }
        << QList<int> { 2160, 2400 };
}

void TestLs1m::conversion()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, headings);
    QFETCH(QStringList, cells);
    QFETCH(QList<int>, widths);

    Worksheet sheet;
    readLog(sheet, write(file), {});
    // The fresh folder holds no autowidth.dat, so the expected widths come from the headings
    // alone.
    QTemporaryDir install;
    InstallRec settings;
    settings.installFolder = install.path();
    ScriptedPrompts prompts;
    finishImport(sheet, settings, prompts);
    QCOMPARE(prompts.questions, questions);
    // Passes without a check where no question is expected; the comparison above already settles
    // how many there were.
    for (const Prompts::Buttons b : std::as_const(prompts.buttonsAsked)) {
        QCOMPARE(b, Prompts::Buttons::OkCancel);
    }
    QCOMPARE(headingList(sheet), headings);
    QCOMPARE(cellList(sheet), cells);
    QCOMPARE(widthList(sheet), widths);
}

void TestLs1m::cancelKeepsSheetAsImported_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("question");
    QTest::newRow("version 1") << version1Log << version1;
    QTest::newRow("version 2") << version2Log << version2;
}

void TestLs1m::cancelKeepsSheetAsImported()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, question);

    const QString path = write(file);
    // The same file is read twice: this sheet stays as the reading left it and serves as the
    // expected result for the one that goes through finishImport.
    Worksheet imported;
    readLog(imported, path, {});
    Worksheet sheet;
    readLog(sheet, path, {});

    // A list that would change every width if it were applied.
    QTemporaryDir install;
    QFile list(install.filePath(QStringLiteral("autowidth.dat")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("9999\r\n9999\r\n9999\r\n9999\r\n");
    list.close();
    InstallRec settings;
    settings.installFolder = install.path();

    ScriptedPrompts prompts;
    // Answers Cancel to the question.
    prompts.defaultAnswer = false;
    finishImport(sheet, settings, prompts);
    QCOMPARE(prompts.questions, QStringList { question });
    QCOMPARE(headingList(sheet), headingList(imported));
    QCOMPARE(cellList(sheet), cellList(imported));
    // Neither the short-heading widths nor the list: the widths the reading gave.
    QCOMPARE(widthList(sheet), widthList(imported));
    // Without this the comparison above could pass for the wrong reason: had the reading itself
    // given 2400, short-heading widths set after Cancel would go unnoticed.
    QVERIFY(!widthList(sheet).contains(2400));
}

void TestLs1m::workbookSheetsCountTheirNumberTexts_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("question");
    // Shows whether rows were deleted: 0.1 starts in row 6 of the version 1 shape and in row 5 of
    // the version 2 shape, and has to be in row 1 after the conversion.
    QTest::addColumn<QString>("firstCell"); // row 1, column 1 afterwards
    QTest::newRow("a table of numbers: no question")
        << QStringList { "0.1,800", "0.2,810", "0.3,820", "0.4,830", "0.5,840", "0.6,850" }
        << QString() << "0.1";
    QTest::newRow("only text: no question")
        << QStringList { "a,b", "c,d", "e,f", "g,h", "i,j", "k,l", "m,n" } << QString() << "a";
    QTest::newRow("the version 1 shape") << QStringList { "LS1m log,2024", "Time,Engine Speed",
        "s,rpm", "1,2", "min,0", "0.1,800", "0.2,900" }
                                         << version1 << "0.1";
    QTest::newRow("the version 2 shape")
        << QStringList { "Logger,LS1m", "Date,x", "a,b", "Time,RPM", "0.1,800", "0.2,900" }
        << version2 << "0.1";
}

// A workbook's cells are all texts: its numbers count as numbers.
void TestLs1m::workbookSheetsCountTheirNumberTexts()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, question);
    QFETCH(QString, firstCell);
    Worksheet sheet;
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList fields = rows[r].split(u',');
        for (int c = 0; c < fields.size(); ++c) {
            // The list counts from 0 and the sheet from 1. Storing through setCellText keeps "0.1"
            // a text, which a log file's reading would have made a number.
            sheet.setCellText(r + 1, c + 1, fields[c]);
        }
    }
    ScriptedPrompts prompts;
    QVERIFY(CheckLs1m(sheet, prompts));
    // An empty question in the table stands for no question at all, not for one with an empty
    // text.
    QCOMPARE(prompts.questions, question.isEmpty() ? QStringList {} : QStringList { question });
    QCOMPARE(sheet.CellText(1, 1), firstCell);
}

void TestLs1m::binaryFilesAreNoLs1mLogs()
{
    QByteArray bytes;
    quint32 x = 2024;
    for (int i = 0; i < 4096; ++i) {
        // A fixed start value gives the same bytes on every run. The unsigned product wraps at 32
        // bits, and the top byte is taken because the low bits of such a generator repeat after
        // short periods.
        x = x * 1103515245u + 12345u;
        bytes += char(x >> 24);
    }
    Worksheet sheet;
    readLog(sheet, write(bytes, QStringLiteral("firmware.log")), {});
    // How many rows the bytes make is up to the reading, so the count is taken from the sheet and
    // only has to stay the same.
    const int rows = sheet.LastRow();
    ScriptedPrompts prompts;
    QVERIFY(CheckLs1m(sheet, prompts));
    QCOMPARE(prompts.questions, QStringList {});
    QCOMPARE(sheet.LastRow(), rows);
}

// Looks at the width between the two steps: CheckLs1m alone gives "RPM " 4320, which finishImport
// later replaces by 2400, as the version 2 row of conversion expects.
void TestLs1m::version2WidthBeforeShortHeadings()
{
    Worksheet sheet;
    readLog(sheet, write(version2Log), {});
    ScriptedPrompts prompts;
    QVERIFY(CheckLs1m(sheet, prompts));
    // "RPM " counts its blank: 360 x 4, tripled.
    QCOMPARE(sheet.ColumnHeading(2), QStringLiteral("RPM "));
    QCOMPARE(sheet.ColumnWidth(2), std::int16_t(4320));
}

void TestLs1m::columnsBeyondTheLimits()
{
    // 102 columns. Row 5 has numbers only from column 51 on, which the count does not see.
    const int cols = 102;
    QList<QByteArray> lines(7);
    QByteArray heading;
    for (int c = 1; c <= cols; ++c) {
        const QByteArray n = QByteArray::number(c);
        const QByteArray sep = c > 1 ? "," : "";
        heading += sep + "H" + n;
        lines[0] += sep + "x";
        lines[1] += sep + "N" + n;
        lines[2] += sep + "u" + n;
        lines[3] += sep + "y";
        // Row 5 of the sheet. Its texts fill columns 1 to 50, so if the 7s from column 51 on were
        // counted, the row would hold numbers and the version 1 question would not be expected.
        lines[4] += sep + (c <= 50 ? QByteArray("t") : QByteArray("7"));
        lines[5] += sep + n;
        lines[6] += sep + QByteArray::number(10 * c);
    }
    Worksheet sheet;
    readLog(sheet, write(heading + "\n" + lines.join("\n") + "\n"), {});
    // Taken before the conversion, which has to leave this width alone.
    const std::int16_t width101 = sheet.ColumnWidth(101);

    ScriptedPrompts prompts;
    QVERIFY(CheckLs1m(sheet, prompts));
    QCOMPARE(prompts.questions, QStringList { version1 });

    QCOMPARE(sheet.ColumnHeading(1), QStringLiteral("N1 u1"));
    QCOMPARE(sheet.ColumnHeading(100), QStringLiteral("N100 u100"));
    // "N100 u100" has nine characters: 9 x 360 = 3240.
    QCOMPARE(sheet.ColumnWidth(100), std::int16_t(3240));
    // Rows 6 and 7 held 100 and 1000 in this column; with five rows deleted they are rows 1 and 2,
    // and row 3 is empty.
    QCOMPARE(sheet.CellNumber(1, 100), 100.0);
    QCOMPARE(sheet.CellNumber(2, 100), 1000.0);
    QVERIFY(sheet.isEmpty(3, 100));

    // Column 101 on: neither converted nor moved up.
    for (int c = 101; c <= cols; ++c) {
        QCOMPARE(sheet.ColumnHeading(c), QStringLiteral("H%1").arg(c));
        QCOMPARE(sheet.CellText(1, c), QStringLiteral("x"));
        QCOMPARE(sheet.CellText(2, c), QStringLiteral("N%1").arg(c));
        QCOMPARE(sheet.CellNumber(6, c), double(c));
        QCOMPARE(sheet.CellNumber(7, c), double(10 * c));
    }
    QCOMPARE(sheet.ColumnWidth(101), width101);
    // Columns 101 and 102 still reach row 7, although the converted columns now end at row 2.
    QCOMPARE(sheet.LastRow(), 7);
}

// No window or clipboard is needed, so the test runs without a display.
QTEST_GUILESS_MAIN(TestLs1m)
#include "tst_ls1m.moc"
