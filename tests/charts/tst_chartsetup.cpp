// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/chartsetup.h"
#include "sheetfixtures.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace pelorix;

namespace {

// Sheet 1 "run1.csv" (RPM, TPS), sheet 2 "run2.csv" (TPS, RPM, RPM), sheet 3 blank.
void twoRuns(Workbook& book)
{
    book.replaceContents(1, grid({ "1,2" }, { "RPM", "TPS" }));
    book.setSheetTitle(1, QStringLiteral("run1.csv"));
    book.setNumSheets(3);
    book.replaceContents(2, grid({ "1,2,3" }, { "TPS", "RPM", "RPM" }));
    book.setSheetTitle(2, QStringLiteral("run2.csv"));
}

} // namespace

class TestChartSetup : public QObject {
    Q_OBJECT
private slots:
    // A pick without a sheet is the active sheet's, whichever that is when built; a pick of
    // another sheet takes that sheet's columns of the name; a closed sheet gives nothing.
    void picksFindTheirSheetsColumns()
    {
        Workbook book;
        twoRuns(book);
        const Worksheet* run2 = &book.sheetAt(2);
        const std::vector<SeriesPick> picks { { "RPM", nullptr }, { "RPM", run2 },
            { "TPS", &book.sheetAt(1) } };
        std::vector<ChartedSeries> got = chartSeries(book, picks);
        QCOMPARE(int(got.size()), 4);
        QCOMPARE(got[0].sheet, &book.sheetAt(1));
        QCOMPARE(got[0].col, 1);
        QVERIFY(!got[0].other);
        QCOMPARE(got[1].col, 2);
        QCOMPARE(got[2].col, 3); // the second RPM of run2
        QVERIFY(got[1].other && got[2].other);
        QVERIFY(!got[3].other); // the active sheet named as such is no other run
        QCOMPARE(got[3].col, 2);

        book.setSheet(2);
        got = chartSeries(book, picks);
        QCOMPARE(got[0].sheet, run2);
        QVERIFY(!got[0].other);

        book.setSheet(1);
        book.setSheet(2);
        book.DeleteActiveSheet();
        QVERIFY(!sheetIsOpen(book, run2));
        book.setSheet(1);
        got = chartSeries(book, picks);
        QCOMPARE(int(got.size()), 2);
        QVERIFY(!got[0].other && !got[1].other);
    }

    // What is written comes back: runs by their sheets' titles, offsets, options, and
    // headings with a line end or a per cent sign in them.
    void savedSetupComesBack()
    {
        QTemporaryDir dir;
        Workbook book;
        twoRuns(book);
        ChartSetup setup;
        setup.picks[0] = { { "RPM", nullptr }, { "RPM", &book.sheetAt(2) } };
        setup.picks[2] = { { "Duty %\n(cmd)", nullptr } };
        setup.offsets = { 120, 0, -7, 0, 0 };
        setup.overlaid = true;
        setup.points = 250;
        setup.xColumn = QStringLiteral("Time");
        const QString path = dir.filePath("runs.mgs");
        saveChartSetup(path, setup, book);

        QStringList missing;
        ChartSetup back = loadChartSetup(path, book, missing);
        QVERIFY(missing.isEmpty());
        QCOMPARE(back.picks, setup.picks);
        QCOMPARE(back.offsets, setup.offsets);
        QVERIFY(back.overlaid);
        QCOMPARE(back.points, 250);
        QCOMPARE(back.xColumn, QStringLiteral("Time"));

        // Another day the first run is another log; the second is not open at all.
        book.setSheetTitle(2, QStringLiteral("run3.csv"));
        back = loadChartSetup(path, book, missing);
        QCOMPARE(missing, QStringList { "run2.csv" });
        QCOMPARE(back.picks[0], (std::vector<SeriesPick> { { "RPM", nullptr } }));
        QCOMPARE(back.offsets[0], 120);

        QVERIFY_THROWS_EXCEPTION(Error, saveChartSetup(dir.filePath("no/such.mgs"), setup, book));
    }
};

QTEST_MAIN(TestChartSetup)
#include "tst_chartsetup.moc"
