// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings.h"
#include "scriptedprompts.h"
#include "sheetfixtures.h"
#include "testfiles.h"
#include "workbook/logimport.h"
#include "workbook/sheetcommands.h"
#include "workbook/sheetcsv.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <functional>

using namespace pelorix;

namespace {

// Builds the path from the source tree named by PELORIX_SOURCE_DIR. With the variable unset
// qEnvironmentVariable gives an empty string, and the path would start at the file system's root.
QString samplePath()
{
    return qEnvironmentVariable("PELORIX_SOURCE_DIR")
        + QStringLiteral("/data/samples/engine_sample.csv");
}

// Both the original and the saved copy come in through this one import, so whatever it does to a
// text it does to both sides of a comparison.
Worksheet read(const QString& path)
{
    Worksheet sheet;
    readLog(sheet, path, {});
    return sheet;
}

// What a user would see of a sheet: the headings of its columns and every cell with its kind.
QStringList seen(const Worksheet& sheet)
{
    QStringList out;
    // Columns count from 1 and the last one is included. Headings go in ahead of the cells, so two
    // sheets with equal cells but different headings still compare as different.
    for (int c = 1; c <= savedColumnCount(sheet); ++c) {
        out << sheet.ColumnHeading(c);
    }
    return out + cellList(sheet);
}

} // namespace

using Tidy = std::function<void(Workbook&)>;
// QTest keeps test data as QVariant, which needs a declared metatype before addColumn and QFETCH
// can carry the lambdas.
Q_DECLARE_METATYPE(Tidy)

class TestSheetCsv : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before each test function and each data row. Assigning the new directory destroys the
    // one before it along with its files, so a listing of the directory shows only what the
    // current test wrote.
    void init() { m_tmp = std::make_unique<QTemporaryDir>(); }

    void reopenedSheetIsTheSavedOne_data();
    void reopenedSheetIsTheSavedOne();
    void realLogsSurviveTheRoundTrip();
    void writesHeadingsRowsAndQuotedFields();
    void failedWriteLeavesTheOldFile();
    void proposedFileName_data();
    void proposedFileName();
};

void TestSheetCsv::reopenedSheetIsTheSavedOne_data()
{
    QTest::addColumn<Tidy>("tidy");
    QTest::newRow("as opened") << Tidy([](Workbook&) {});
    QTest::newRow("convert temp and sort") << Tidy([](Workbook& book) {
        // The stack dies with the lambda, before the sheet is saved. Destroying a QUndoStack does
        // not undo its commands, so the edits stay in the book.
        QUndoStack undo;
        book.setCol(5);
        convertTemp(book, undo);
        book.setCol(2);
        ScriptedPrompts yes;
        sortThisColumnOnly(book, yes, undo);
    });
    QTest::newRow("rows deleted, a column deleted, texts typed") << Tidy([](Workbook& book) {
        QUndoStack undo;
        ScriptedPrompts yes;
        book.ActivateCell(1, 1);
        deleteRow(book, yes, undo);
        deleteRow(book, yes, undo);
        book.ActivateCell(1, 3);
        book.active().setSelection(1, 3, 1, 3);
        deleteColumn(book, yes, undo);
        book.setCellText(7, 4, u"warm-up done");
        book.setCellText(9, 18, u"typed");
    });
}

void TestSheetCsv::reopenedSheetIsTheSavedOne()
{
    QFETCH(Tidy, tidy);
    Workbook book;
    book.replaceContents(1, read(samplePath()));
    tidy(book);
    const QString saved = m_tmp->filePath(QStringLiteral("tidy.csv"));
    // The return value counts the fields saved in quotes. It must be 0 here, because the import
    // splits quoted fields and the comparison below could not hold.
    QCOMPARE(saveSheetCsv(book.active(), saved), 0);
    QCOMPARE(seen(read(saved)), seen(book.active()));
}

// The real logs are not part of the project; PELORIX_REAL_LOGS names a folder of them.
void TestSheetCsv::realLogsSurviveTheRoundTrip()
{
    const QString folder = qEnvironmentVariable("PELORIX_REAL_LOGS");
    if (folder.isEmpty()) {
        QSKIP("PELORIX_REAL_LOGS is not set");
    }
    const QStringList logs = QDir(folder).entryList({ QStringLiteral("*.csv") }, QDir::Files);
    // A folder that is set but holds no logs fails, rather than passing with nothing compared.
    QVERIFY(!logs.isEmpty());
    for (const QString& name : logs) {
        const Worksheet original = read(QDir(folder).filePath(name));
        const QString saved = m_tmp->filePath(name);
        // The copy goes to the temporary directory, so the real log is only read. A log with
        // quoted fields is saved but not compared, as it does not read back cell for cell.
        if (saveSheetCsv(original, saved) == 0) {
            QVERIFY2(seen(read(saved)) == seen(original), qPrintable(name));
        }
    }
}

void TestSheetCsv::writesHeadingsRowsAndQuotedFields()
{
    Worksheet sheet = grid(
        { QStringLiteral("1,2.5,x"), QStringLiteral(",,"), QStringLiteral("-0.001,1e+20,") });
    sheet.setCellText(2, 2, u"a, b");
    sheet.setCellText(3, 3, u"say \"hi\"\nnow");
    // Row 4 lies below the three rows of the grid, so the file gains a line.
    sheet.setCellText(4, 1, u"Grad °C");
    sheet.setColumnHeading(1, QStringLiteral("Time"));
    // Column 4 has a heading but no cells, and the heading alone widens the sheet: each line below
    // ends with one more empty field, as in "1,2.5,x,".
    sheet.setColumnHeading(4, QStringLiteral("Note, last"));
    const QString path = m_tmp->filePath(QStringLiteral("out.csv"));
    // Headings count as well: the three are "Note, last", "a, b" and the text with quotes and a
    // line break.
    QCOMPARE(saveSheetCsv(sheet, path), 3);
    // Lines end in CR LF, while the line break inside a field stays a bare LF and inner quotes are
    // doubled. The literal is split after \xB0 because the C that follows is a hex digit and would
    // be taken into the escape.
    QCOMPARE(readBytes(path),
        QByteArray("Time,,,\"Note, last\"\r\n"
                   "1,2.5,x,\r\n"
                   ",\"a, b\",,\r\n"
                   "-0.001,1e+20,\"say \"\"hi\"\"\nnow\",\r\n"
                   "Grad \xC2\xB0"
                   "C,,,\r\n"));
    QCOMPARE(quotedFieldsNotice(3),
        QStringLiteral("3 fields hold a comma, a double quote or a line break and were saved "
                       "in double quotes, so that other programs read them whole. Opening the "
                       "file here again splits them."));
}

void TestSheetCsv::failedWriteLeavesTheOldFile()
{
    const QString path = m_tmp->filePath(QStringLiteral("kept.csv"));
    writeBytes(path, "old,file\r\n");
    Worksheet big = read(samplePath());
    {
        // The limit lasts for this block only, so the checks after it run without it. The sample
        // must come to more than 4096 bytes when saved, or no error would arise.
        FileSizeLimit limit(4096);
        QVERIFY(limit.active());
        const QString text = errorOf([&] { saveSheetCsv(big, path); });
        QVERIFY2(
            text.startsWith(
                QStringLiteral("Cannot write file \"%1\": ").arg(QDir::toNativeSeparators(path))),
            qPrintable(text));
    }
    QCOMPARE(readBytes(path), QByteArray("old,file\r\n"));
    // The listing must hold the old file alone: a partly written file left beside it would fail
    // here.
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::Files), QStringList { "kept.csv" });

    // With its parent folder missing the file cannot even be created, so the message says "create"
    // where the one above says "write".
    const QString nowhere = m_tmp->filePath(QStringLiteral("missing/folder/x.csv"));
    QVERIFY(errorOf([&] { saveSheetCsv(big, nowhere); })
                .startsWith(QStringLiteral("Cannot create file \"%1\": ")
                                .arg(QDir::toNativeSeparators(nowhere))));
}

void TestSheetCsv::proposedFileName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("csv log") << "engine.CSV"
                             << "engine.csv";
    QTest::newRow("log") << "run 3.log"
                         << "run 3.csv";
    QTest::newRow("workbook") << "laps.xlsx"
                              << "laps.csv";
    QTest::newRow("blank sheet") << "BLANK Sheet 2"
                                 << "BLANK Sheet 2.csv";
    // Only a real extension is replaced. Cutting at the last dot would turn this title into
    // "v1.csv".
    QTest::newRow("other dot") << "v1.2 pulls"
                               << "v1.2 pulls.csv";
}

void TestSheetCsv::proposedFileName()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(csvFileName(title), name);
}

QTEST_GUILESS_MAIN(TestSheetCsv)
#include "tst_sheetcsv.moc"
