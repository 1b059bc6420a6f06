// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheetfixtures.h"
#include "testfiles.h"
#include "workbook/logimport.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace pelorix;

// Reads real workbook files through readLog and checks the resulting Worksheet as lists of heading
// and cell text. A script fills one temporary directory before the first test, and the tests then
// share those files but give each read its own Worksheet. Functions ending in _data supply the
// rows for the test of the same name. The later tests expect the read to fail, and compare the
// whole error message as well as what is left in the sheet.
class TestZipBooks : public QObject {
    Q_OBJECT

    QTemporaryDir m_books;

    QString book(const char* name) const { return m_books.filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase()
    {
        // Points QStandardPaths at test locations, so nothing run from here touches the user's own
        // settings or caches; it has to come before the first read.
        QStandardPaths::setTestModeEnabled(true);
        runFixtureScript(QStringLiteral("tests/workbook/data/make_zipbooks.py"), m_books.path());
    }

    void readsTheFirstSheet_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QStringList>("cells");
        // Each expected cell is "row,column T" and its text, listed column by column. Rows count
        // from 1 below the heading: "4,1 T0.3333333333333333" is the fourth value under Time.
        // Blank cells have no entry, so row 3 is simply absent from that column.
        QTest::newRow("xlsx") << "book.xlsx" << QStringList { "Time", "RPM", "Note", "Flag" }
                              << QStringList { "1,1 T0.1", "2,1 T0.2", "4,1 T0.3333333333333333",
                                     "1,2 T900", "2,2 T1e-07", "1,3 Tidle", "1,4 TTRUE",
                                     "2,4 TFALSE", "3,4 Tlast, only" };
        // The same cells whichever of the helper's two sheet readers takes the part.
        for (const char* name : { "prefixed.xlsx", "cdata.xlsx" }) {
            // Nothing is listed for row 1, yet the values stay in row 2: a blank row must keep its
            // place. The & and < must arrive as plain characters.
            QTest::newRow(name) << name << QStringList { "A&B", "run 2" }
                                << QStringList { "2,1 T1.5", "2,3 T<cold> \u00B0C", "2,4 T3" };
        }
        // The double space in "two  spaces" must survive the read.
        QTest::newRow("ods") << "book.ods" << QStringList { "Time", "RPM", "Note" }
                             << QStringList { "1,1 T0.1", "1,2 T900", "1,3 Ttwo  spaces",
                                    "2,3 TTRUE", "3,3 TTRUE" };
    }

    void readsTheFirstSheet()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, headings);
        QFETCH(QStringList, cells);
        Worksheet sheet;
        readLog(sheet, m_books.filePath(name), {});
        // Only the leading headings are compared, so extra ones to the right pass; the cells are
        // compared in full, so a stray cell fails.
        QCOMPARE(headingList(sheet).mid(0, headings.size()), headings);
        QCOMPARE(cellList(sheet), cells);
    }

    void theSameTableReadsAlikeInEachFormat_data()
    {
        // Dates came as serial numbers from .xlsx, as text from .xls and .ods; yes/no cells
        // as TRUE/FALSE or 1/0.
        QTest::addColumn<QString>("path");
        // This file comes from the source tree, not the script, so PELORIX_SOURCE_DIR must be set;
        // otherwise the path would start at /tests.
        QTest::newRow("xls") << qEnvironmentVariable("PELORIX_SOURCE_DIR")
                + QStringLiteral("/tests/workbook/data/table.xls");
        QTest::newRow("xlsx") << book("table.xlsx");
        QTest::newRow("ods") << book("table.ods");
    }

    void theSameTableReadsAlikeInEachFormat()
    {
        QFETCH(QString, path);
        Worksheet sheet;
        readLog(sheet, path, {});
        QCOMPARE(
            headingList(sheet).mid(0, 5), (QStringList { "When", "Date", "Time", "Flag", "Note" }));
        // One list serves all three formats, so a date must lose any midnight time and a time must
        // keep its leading zeros, as in 00:00:30.
        QCOMPARE(cellList(sheet),
            (QStringList { "1,1 T2024-05-01 12:00:01", "2,1 T2024-05-01", "1,2 T2024-05-01",
                "2,2 T2023-12-31", "1,3 T12:30:05", "2,3 T00:00:30", "1,4 TTRUE", "2,4 TFALSE",
                "1,5 Tidle", "2,5 Tx" }));
    }

    void repeatedRowsPastTheCountDoNotWrapOntoTheHeading()
    {
        // Repeated rows summing past 2^32 wrapped the row count: the last row overwrote the
        // heading.
        const QString path = book("rows.ods");
        Worksheet sheet;
        // The lambda captures the sheet by reference, so it can still be inspected after the
        // failure.
        QCOMPARE(errorOf([&] { readLog(sheet, path, {}); }),
            QDir::toNativeSeparators(path) + " has more rows or columns than a sheet holds");
        QCOMPARE(sheet.ColumnHeading(1), QString());
    }

    void badWorkbooksAreOneClearMessage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        // The reason is the message text after the path and one space, and must match exactly.
        QTest::newRow("damaged") << "damaged.xlsx"
                                 << "is damaged and cannot be read";
        QTest::newRow("zip bomb") << "bomb.xlsx"
                                  << "unpacks to far more than a workbook holds";
        QTest::newRow("password") << "locked.xlsx"
                                  << "is password protected";
        QTest::newRow("no workbook inside") << "other.xlsx"
                                            << "is not a readable XLSX or ODS workbook";
        QTest::newRow("a lying size") << "lying.xlsx"
                                      << "is damaged: its archive's table of contents does not "
                                         "match the parts it holds";
        QTest::newRow("overlapping parts") << "overlap.xlsx"
                                           << "is damaged: its archive's table of contents does "
                                              "not match the parts it holds";
        QTest::newRow("not a zip") << "notzip.xlsx"
                                   << "is not a readable XLSX workbook: it is not a zip archive, "
                                      "as every XLSX workbook is";
    }

    void badWorkbooksAreOneClearMessage()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QString path = m_books.filePath(name);
        Worksheet sheet;
        QCOMPARE(errorOf([&] { readLog(sheet, path, {}); }),
            QDir::toNativeSeparators(path) + QLatin1Char(' ') + reason);
        // A failed read must leave no rows behind.
        QCOMPARE(sheet.LastRow(), 0);
    }
};

// Runs without a GUI application, so no display is needed. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestZipBooks)
#include "tst_zipbooks.moc"
