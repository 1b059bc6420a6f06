// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheetfixtures.h"
#include "testfiles.h"
#include "workbook/logdialect.h"
#include "workbook/logimport.h"
#include "workbook/logreader.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace pelorix;

namespace {

QStringList unitList(const Worksheet& sheet)
{
    QStringList units;
    for (int c = 1; c <= sheet.usedCols(); ++c) {
        units << sheet.ColumnUnit(c);
    }
    return units;
}

// The cells of the first rows as "row,col #number" or "row,col Ttext".
QStringList firstCells(const Worksheet& sheet, int rows)
{
    QStringList out;
    for (const QString& cell : cellList(sheet)) {
        if (cell.section(QLatin1Char(','), 0, 0).toInt() <= rows) {
            out << cell;
        }
    }
    return out;
}

} // namespace

class TestLogDialect : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void dialects_data();
    void dialects();
    void commaLogsReadAsBefore_data();
    void commaLogsReadAsBefore();
    void chosenDialectOverridesTheFinder();
    void linesAboveTheRowsAcrossBlocks();
    void trimCutAtTheDecimalComma();
    void nameValueRowsSpreadIntoColumns();
    void previewShowsTheFirstRows();
    void finderLooksOnlyAtTheStart();
    void realLogsOpenAsTheirColumns();

private:
    QString write(const QByteArray& bytes)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        return writeFileIn(*m_dir, QStringLiteral("log.csv"), bytes);
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLogDialect::dialects_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("described");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("units");
    QTest::addColumn<QStringList>("cells"); // of rows 1 and 2

    QTest::newRow("semicolons, empty fields")
        << QByteArray("TIME;engine/rpm;gear\r\n0.000;800;\r\n0.020;;3\r\n") << "semicolon-separated"
        << QStringList { "TIME", "engine/rpm", "gear" } << QStringList { "", "", "" }
        << QStringList { "1,1 #0", "2,1 #0.02", "1,2 #800", "2,3 #3" };
    QTest::newRow("decimal comma")
        << QByteArray("Zeit (ms);Zündung (°);Druck (bar)\n0;14,00;0,38\n198;-12,5;1,01\n")
        << "semicolon-separated, decimal comma"
        << QStringList { "Zeit (ms)", "Zündung (°)", "Druck (bar)" } << QStringList { "", "", "" }
        << QStringList { "1,1 #0", "2,1 #198", "1,2 #14", "2,2 #-12.5", "1,3 #0.38", "2,3 #1.01" };
    // A dot between thousands counts only before a decimal comma; any other dot keeps the
    // field as it was written.
    QTest::newRow("decimal comma beside a thousands dot")
        << QByteArray("A;B;C\n1.234,5;1.234;1,5\n2;1.5;12.34,5\n")
        << "semicolon-separated, decimal comma" << QStringList { "A", "B", "C" }
        << QStringList { "", "", "" }
        << QStringList { "1,1 #1234.5", "2,1 #2", "1,2 T1.234", "2,2 T1.5", "1,3 #1.5",
               "2,3 T12.34,5" };
    QTest::newRow("every field quoted, a separator at each line's end")
        << QByteArray("\"SECONDS\";\"PID\";\"VALUE\";\"UNITS\";\r\n"
                      "\"1.5\";\"Engine RPM\";\"718\";\"rpm\";\r\n"
                      "\"1.6\";\"Boost\";\"-0.5\";\"bar\";\n")
        << "semicolon-separated, quoted fields"
        << QStringList { "SECONDS", "PID", "VALUE", "UNITS" } << QStringList { "", "", "", "" }
        << QStringList { "1,1 #1.5", "2,1 #1.6", "1,2 TEngine RPM", "2,2 TBoost", "1,3 #718",
               "2,3 #-0.5", "1,4 Trpm", "2,4 Tbar" };
    QTest::newRow("a quoted separator, a doubled quote, an unclosed quote")
        << QByteArray("Note;Value\n\"a;b\";1\n\"say \"\"hi\"\"\";\"2\n")
        << "semicolon-separated, quoted fields" << QStringList { "Note", "Value" }
        << QStringList { "", "" }
        << QStringList { "1,1 Ta;b", "2,1 Tsay \"hi\"", "1,2 #1", "2,2 T\"2" };
    QTest::newRow("units row of minus signs")
        << QByteArray("Time;Lambda;AFR\n s ; - ; -\n0;0,98;14,5\n1;1,01;14,8\n")
        << "semicolon-separated, decimal comma, units row"
        << QStringList { "Time", "Lambda", "AFR" } << QStringList { "s", "", "" }
        << QStringList { "1,1 #0", "2,1 #1", "1,2 #0.98", "2,2 #1.01", "1,3 #14.5", "2,3 #14.8" };
    QTest::newRow("a preamble with commas in it")
        << QByteArray(
               "Session,Test day\nFormat,3\nCreated,01/02/2026,10:00\n\nTime,RPM,Speed,Gear\n"
               "s,rpm,km/h,-\n0.1,850,0,1\n0.2,900,3.5,1\n")
        << "comma-separated, 4 preamble lines skipped, units row"
        << QStringList { "Time", "RPM", "Speed", "Gear" } << QStringList { "s", "rpm", "km/h", "" }
        << QStringList { "1,1 #0.1", "2,1 #0.2", "1,2 #850", "2,2 #900", "1,3 #0", "2,3 #3.5",
               "1,4 #1", "2,4 #1" };
    QTest::newRow("tabs") << QByteArray("Time\tRPM\n1\t800\n2\t810\n") << "tab-separated"
                          << QStringList { "Time", "RPM" } << QStringList { "", "" }
                          << QStringList { "1,1 #1", "2,1 #2", "1,2 #800", "2,2 #810" };
    QTest::newRow("bars") << QByteArray("Time|RPM\n1|800\n") << "pipe-separated"
                          << QStringList { "Time", "RPM" } << QStringList { "", "" }
                          << QStringList { "1,1 #1", "1,2 #800" };
    QTest::newRow("headings from channel lines")
        << QByteArray("%DataLog%\nDataLogVersion : 1.1\nChannel : Engine Speed\nID : 1\n"
                      "Type : EngineSpeed\nDisplayMaxMin : 9000,0\nChannel : Boost\nID : 2\n"
                      "Log : 20260101 10:00:00\n10:00:00.000,800,1013\n10:00:00.020,810,1020\n")
        << "Haltech NSP log: comma-separated, headings from 9 preamble lines"
        << QStringList { "Time", "Engine Speed", "Boost" } << QStringList { "", "", "" }
        << QStringList { "1,1 T10:00:00.000", "2,1 T10:00:00.020", "1,2 #800", "2,2 #810",
               "1,3 #1013", "2,3 #1020" };
    QTest::newRow("variables, units and aliases")
        << QByteArray("\n#####\nLog written by ME7-Logger 1.0\n\nRate = 20\n\n"
                      "TimeStamp, nmot_w , rl_w , fr_w\n"
                      "  sec.ms , 1/min , % , -\n"
                      "\"TIME\",\"EngineSpeed\",\"Load\",\"Lambda Control\"\n"
                      "    0.000, 800 , 20.5 , 1.01\n    0.050, 820 , 21 , 0.99\n")
        << "ME7-Logger log: comma-separated, quoted fields, 6 preamble lines skipped, units row, "
           "1 more row below the heading skipped"
        << QStringList { "TimeStamp", "nmot_w", "rl_w", "fr_w" }
        << QStringList { "sec.ms", "1/min", "%", "" }
        << QStringList { "1,1 #0", "2,1 #0.05", "1,2 #800", "2,2 #820", "1,3 #20.5", "2,3 #21",
               "1,4 #1.01", "2,4 #0.99" };
    QTest::newRow("session lines, units and sources")
        << QByteArray("This file is created using RaceChrono v9\r\nFormat,3\r\n"
                      "Session title,\"Test, wet\"\r\nCreated,01/02/2026,10:00\r\n\r\n"
                      "timestamp,speed,rpm,speed\r\nunix time,m/s,rpm,m/s\r\n"
                      ",100: gps,200: obd,200: obd\r\n1767150797.44,33.4,3544,33.5\r\n")
        << "RaceChrono log: comma-separated, quoted fields, 5 preamble lines skipped, units row, "
           "1 more row below the heading skipped"
        << QStringList { "timestamp", "speed", "rpm", "speed" }
        << QStringList { "unix time", "m/s", "rpm", "m/s" }
        << QStringList { "1,1 #1767150797.44", "1,2 #33.4", "1,3 #3544", "1,4 #33.5" };
    // Text rows that go on to the end are a log of texts, not units.
    QTest::newRow("no row of numbers below")
        << QByteArray("Event;Where\nstart;pit\nstop;turn 3\n") << "semicolon-separated"
        << QStringList { "Event", "Where" } << QStringList { "", "" }
        << QStringList { "1,1 Tstart", "2,1 Tstop", "1,2 Tpit", "2,2 Tturn 3" };
}

void TestLogDialect::dialects()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, headings);
    QFETCH(QStringList, units);

    Worksheet sheet;
    const std::optional<LogDialect> dialect = readLog(sheet, write(file), {});
    QVERIFY(dialect);
    QTEST(describeDialect(*dialect), "described");
    QCOMPARE(headingList(sheet), headings);
    QCOMPARE(unitList(sheet), units);
    QTEST(firstCells(sheet, 2), "cells");
    // Read in blocks of a few lines on several threads, the sheet is the same.
    Worksheet inBlocks;
    readTextLog(inBlocks, m_dir->filePath(QStringLiteral("log.csv")), {}, {}, { 16, 3 });
    QCOMPARE(cellList(inBlocks), cellList(sheet));
    QCOMPARE(unitList(inBlocks), units);
}

void TestLogDialect::commaLogsReadAsBefore_data()
{
    QTest::addColumn<QByteArray>("file");
    // Each of these the finder could read otherwise; the plain rules read them first.
    QTest::newRow("quotes and semicolons in fields")
        << QByteArray("A,B,C\n\"x;y\",2,\"a;b;c;d\"\n3,\"4\",5\n");
    QTest::newRow("semicolons in fields, fewer than commas")
        << QByteArray("A,B;C,D\n1,2;3,4\n5,6;7,8\n");
    QTest::newRow("text rows below the heading, as an LS1m log has them")
        << QByteArray("Time,RPM\nsec,rpm\n-,-\n0.1,850\n0.2,900\n");
    QTest::newRow("a trailing comma on every line") << QByteArray("A,B,\n1,2,\n3,4,\n");
    QTest::newRow("signature lines of a known logger")
        << QByteArray("ME7-Logger,1\nTimeStamp,x\n0,1\n");
    QTest::newRow("ragged rows") << QByteArray("A,B,C\n1,2\n1,2,3,4\n5,6,7\n8,9,10\n");
    QTest::newRow("one column") << QByteArray("A\n1\n2\n");
    QTest::newRow("empty") << QByteArray();
}

void TestLogDialect::commaLogsReadAsBefore()
{
    QFETCH(QByteArray, file);
    const QString path = write(file);
    Worksheet found;
    const std::optional<LogDialect> dialect = readLog(found, path, {});
    QVERIFY(dialect && dialect->isPlain());
    QCOMPARE(describeDialect(*dialect), QStringLiteral("comma-separated"));
    ImportOptions plain;
    plain.dialect = LogDialect {};
    Worksheet expected;
    readLog(expected, path, plain);
    QCOMPARE(headingList(found), headingList(expected));
    QCOMPARE(widthList(found), widthList(expected));
    QCOMPARE(cellList(found), cellList(expected));
}

void TestLogDialect::chosenDialectOverridesTheFinder()
{
    // A semicolon log read with commas, as a user may ask, stays in its one column.
    const QString path = write("A;B\n1;2\n");
    ImportOptions options;
    options.dialect = LogDialect {};
    Worksheet sheet;
    QCOMPARE(readLog(sheet, path, options), std::optional<LogDialect>(LogDialect {}));
    QCOMPARE(headingList(sheet), QStringList { "A;B" });
    QCOMPARE(cellList(sheet), QStringList { "1,1 T1;2" });

    // A units row below a comma heading, and no heading line at all.
    LogDialect units;
    units.unitsRows = 1;
    units.unitsRow = 1;
    options.dialect = units;
    const QString withUnits = write("Time,RPM\ns,1/min\n0.1,850\n");
    Worksheet unitSheet;
    readLog(unitSheet, withUnits, options);
    QCOMPARE(unitSheet.columnCaption(2), QStringLiteral("RPM (1/min)"));
    QCOMPARE(cellList(unitSheet), (QStringList { "1,1 #0.1", "1,2 #850" }));
    LogDialect noHeading;
    noHeading.headingLine = false;
    options.dialect = noHeading;
    Worksheet rowsOnly;
    readLog(rowsOnly, withUnits, options);
    QCOMPARE(rowsOnly.usedCols(), 2);
    QCOMPARE(rowsOnly.ColumnHeading(1), QString());
    QCOMPARE(rowsOnly.CellText(1, 1), QStringLiteral("Time"));

    // More lines to skip than the file holds: an empty sheet, at once.
    LogDialect farDown;
    farDown.skipLines = 2'000'000'000;
    options.dialect = farDown;
    Worksheet nothing;
    readLog(nothing, withUnits, options);
    QCOMPARE(nothing.usedCols(), 1);
    QCOMPARE(nothing.ColumnHeading(1), QStringLiteral("No Title"));
    QCOMPARE(nothing.LastRow(), 0);
}

void TestLogDialect::linesAboveTheRowsAcrossBlocks()
{
    // The lines above the rows are read as the blocks come in: a skipped line longer than a
    // block, and a CR LF that a block cuts in two, change nothing.
    const QString path = write(QByteArray(5000, 'p') + "\r\nA;B\r\ns;km/h\r\n1;2,5\r\n3;4\r\n");
    LogDialect dialect;
    dialect.separator = ';';
    dialect.decimalMark = ',';
    dialect.skipLines = 1;
    dialect.unitsRows = 1;
    dialect.unitsRow = 1;
    ImportOptions options;
    options.dialect = dialect;
    for (std::size_t block = 16; block <= 40; ++block) {
        for (const int threads : { 1, 3 }) {
            Worksheet sheet;
            readTextLog(sheet, path, options, {}, { block, threads });
            QCOMPARE(headingList(sheet), (QStringList { "A", "B" }));
            QCOMPARE(unitList(sheet), (QStringList { "s", "km/h" }));
            QCOMPARE(cellList(sheet), (QStringList { "1,1 #1", "2,1 #3", "1,2 #2.5", "2,2 #4" }));
        }
    }
}

void TestLogDialect::trimCutAtTheDecimalComma()
{
    // The trim cut counts its three places after the log's decimal mark.
    ImportOptions options;
    options.trim = true;
    Worksheet sheet;
    readLog(sheet, write("A;B;C\n3,14159;x1,23456;2.71828\n1,5;2;3\n"), options);
    QCOMPARE(firstCells(sheet, 1), (QStringList { "1,1 #3.141", "1,2 Tx1,234", "1,3 T2.71828" }));
}

void TestLogDialect::nameValueRowsSpreadIntoColumns()
{
    const QString path = write("\"SECONDS\";\"PID\";\"VALUE\";\"UNITS\";\n"
                               "\"1\";\"Engine RPM\";\"800\";\"rpm\";\n"
                               "\"1\";\"Boost\";\"-0.5\";\"bar\";\n"
                               "\"2\";\"Engine RPM\";\"810\";\"rpm\";\n"
                               "\"3\";\"Boost\";\"0.1\";\"bar\";\n"
                               "\"3\";\"Boost\";\"0.2\";\"bar\";\n"
                               "\"4\";\"\";\"9\";\"\";\n"
                               "\"5\";\"IAT\";\"warm\";\"\";\n");
    LogDialect dialect = findDialect(path);
    QVERIFY(!dialect.nameValue.enabled);
    dialect.nameValue.enabled = true;
    ImportOptions options;
    options.dialect = dialect;
    Worksheet sheet;
    readLog(sheet, path, options);
    QCOMPARE(headingList(sheet), (QStringList { "SECONDS", "Engine RPM", "Boost", "IAT" }));
    QCOMPARE(unitList(sheet), (QStringList { "", "rpm", "bar", "" }));
    // Each time a row, each name its last value until it comes again; a name twice at one time
    // starts another row, and a row without a name has nowhere to go.
    QCOMPARE(dump(sheet),
        (QStringList {
            "1,800,-0.5,", "2,810,-0.5,", "3,810,0.1,", "3,810,0.2,", "5,810,0.2,warm" }));
    QCOMPARE(widthList(sheet).at(1), 3600);
}

void TestLogDialect::previewShowsTheFirstRows()
{
    const QByteArray log = "Time;RPM\n0,1;800\n0,2;810\n0,3;8";
    LogDialect dialect = findDialect(log, false);
    QCOMPARE(dialect.separator, ';');
    QCOMPARE(dialect.decimalMark, ',');
    // The line the first bytes cut is not shown.
    Worksheet preview = previewLog(log, false, dialect, false);
    QCOMPARE(dump(preview), (QStringList { "0.1,800", "0.2,810" }));
    QCOMPARE(headingList(preview), (QStringList { "Time", "RPM" }));
    dialect.separator = ',';
    preview = previewLog(log, true, dialect, false);
    QCOMPARE(headingList(preview), (QStringList { "Time;RPM", "" }));
    QCOMPARE(dump(preview).last(), QStringLiteral("0,3;8"));
}

void TestLogDialect::finderLooksOnlyAtTheStart()
{
    // The line the first bytes cut is not judged: read whole, the short last line here would
    // leave too few lines keeping the heading's fields.
    QCOMPARE(findDialect("A;B\n1;2\n3", false).separator, ';');
    QCOMPARE(findDialect("A;B\n1;2\n3", true).separator, ',');
    // Past the first 64 KiB nothing counts.
    QByteArray log = "A;B\n";
    while (log.size() < qsizetype(dialectSampleBytes)) {
        log += "1;2\n";
    }
    const QString path = write(log + QByteArray(100000, '\n').replace("\n", "x\n"));
    QCOMPARE(findDialect(path).separator, ';');
    // A file that cannot be opened is an error with the system's words.
    QVERIFY(errorOf([&] {
        findDialect(m_dir->filePath(QStringLiteral("gone.csv")));
    }).startsWith(QStringLiteral("Cannot open file")));
}

// The real logs are not part of the project; PELORIX_REAL_LOGS names a folder of them.
void TestLogDialect::realLogsOpenAsTheirColumns()
{
    const QString folder = qEnvironmentVariable("PELORIX_REAL_LOGS");
    if (folder.isEmpty()) {
        QSKIP("PELORIX_REAL_LOGS is not set");
    }
    // What each logger's log is read as, by a part of its file name; the comma logs exactly
    // as before.
    const QList<std::pair<QString, QString>> expected {
        { "carscanner", "semicolon-separated, quoted fields" },
        { "ecumaster", "semicolon-separated" },
        { "evoscan", "comma-separated" },
        { "haltech", "Haltech NSP log: comma-separated, headings from 464 preamble lines" },
        { "me7logger",
            "ME7-Logger log: comma-separated, quoted fields, 21 preamble lines skipped, units "
            "row, 1 more row below the heading skipped" },
        { "racechrono",
            "RaceChrono log: comma-separated, quoted fields, 9 preamble lines skipped, units row, "
            "1 more row below the heading skipped" },
        { "romraider", "semicolon-separated, decimal comma" },
        { "torque", "comma-separated" },
    };
    const QStringList logs = QDir(folder).entryList({ QStringLiteral("*.csv") }, QDir::Files);
    QVERIFY(!logs.isEmpty());
    for (const QString& name : logs) {
        Worksheet sheet;
        const std::optional<LogDialect> dialect = readLog(sheet, QDir(folder).filePath(name), {});
        QVERIFY(dialect);
        for (const auto& [part, described] : expected) {
            if (name.contains(part)) {
                QCOMPARE(describeDialect(*dialect), described);
            }
        }
        QVERIFY2(sheet.LastCol() >= 4, qPrintable(name));
        int numbers = 0;
        int texts = 0;
        for (int c = 1; c <= sheet.LastCol(); ++c) {
            QVERIFY2(!sheet.ColumnHeading(c).isEmpty(), qPrintable(name));
            for (int r = 1; r <= sheet.LastRow(); ++r) {
                numbers += sheet.isNumber(r, c) ? 1 : 0;
                texts += sheet.cell(r, c).isText() ? 1 : 0;
            }
        }
        QVERIFY2(numbers > texts, qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(TestLogDialect)
#include "tst_logdialect.moc"
