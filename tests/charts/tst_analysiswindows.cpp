// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessiblecheck.h"
#include "charts/bintablewindow.h"
#include "charts/findpulls.h"
#include "charts/multichart.h"
#include "samplelog.h"
#include "scriptedprompts.h"
#include "sheetfixtures.h"
#include "testfiles.h"
#include "testsession.h"
#include "workbook/logimport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace pelorix;

// Drives the bin table window and the pull finder as a user would, with key strokes, clicks and
// set values, then reads the results back from their grids, labels, clipboard text and saved file.
// Each test makes its own session and fills that session's workbook before it builds a window, so
// no sheet carries over from one test to the next. A picked pull travels out through the session's
// rowsPicked signal, which a spy records. Faults are expected in the window's own label, and two
// tests check that no error prompt was raised as well.
class TestAnalysisWindows : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before the first test, so the standard paths already point to test
    // locations when a session or window is made and the user's own files stay untouched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void tableWindowBuildsColoursCopiesAndSaves();
    void tableWindowShowsFaults();
    void tableWindowTellsNarrowBinsApart();
    void findPullsListsPicksAndRemembers();
};

void TestAnalysisWindows::tableWindowBuildsColoursCopiesAndSaves()
{
    // Three X bins over 1000 to 4000 are each 1000 wide. The filter drops the 3500 row and the x
    // in AFR drops the 2000 row, which leaves four rows to count.
    TestSession<Session> test;
    Workbook& book = test.session().book();
    // RPM 1000..4000 in two bins, MAP in one; AFR by cell: 14 and 12 (two rows), 11 (one row).
    book.replaceContents(1,
        grid({ "1000,30,14", "1500,30,14", "3000,50,12", "3500,40,12", "4000,60,11", "2000,40,x" },
            { "RPM", "MAP", "AFR" }));
    TBinTableWindow window(test.session());
    window.show();
    QVERIFY(unnamedControls(&window).isEmpty());
    window.XBins->setValue(3);
    window.YBins->setValue(1);
    window.MinimumCount->setValue(2);
    QTest::keyClicks(window.FilterEdit, "[RPM] != 3500");
    QTest::mouseClick(window.BuildButton, Qt::LeftButton);
    QApplication::processEvents();

    QVERIFY(!window.FaultLabel->isVisible());
    QCOMPARE(window.TableGrid->columnCount(), 3);
    QCOMPARE(window.TableGrid->rowCount(), 1);
    // 1000 and 1500 share the first bin, both with AFR 14. The heading groups thousands and breaks
    // after the dash, unlike the copied text further down.
    QCOMPARE(window.TableGrid->horizontalHeaderItem(0)->text(), QStringLiteral("1,000 -\n2,000"));
    QCOMPARE(window.TableGrid->item(0, 0)->text(), QStringLiteral("14\n(2)"));
    QVERIFY(window.TableGrid->item(0, 1) == nullptr); // no row there
    // 3000 sits on an inner edge and belongs to the bin above it, 4000 on the last edge stays in
    // the last bin: (12 + 11) / 2 = 11.5. If the filter had let 3500 through, this would read
    // three rows.
    QCOMPARE(window.TableGrid->item(0, 2)->text(), QStringLiteral("11.5\n(2)"));
    // The highest mean is red, the lowest blue.
    QCOMPARE(window.TableGrid->item(0, 0)->background().color(), binColour(1));
    QCOMPARE(window.TableGrid->item(0, 2)->background().color(), binColour(0));

    // Counts and the minimum: a cell of one row is greyed.
    window.Statistic->setCurrentIndex(1);
    // Build is not pressed again: changing the statistic or the minimum must redraw the table
    // already built. Two rows are now fewer than the minimum of 3, so the colour goes while the
    // text stays.
    window.MinimumCount->setValue(3);
    QCOMPARE(window.TableGrid->item(0, 0)->text(), QStringLiteral("2\n(2)"));
    QCOMPARE(window.TableGrid->item(0, 0)->background().color(), QColor(0xD0, 0xD0, 0xD0));

    QTest::mouseClick(window.CopyButton, Qt::LeftButton);
    // The copy follows the chosen statistic, here the count. The minimum does not blank a cell,
    // and the bin without rows leaves an empty field so that the columns stay aligned.
    QCOMPARE(QApplication::clipboard()->text(),
        QStringLiteral("MAP \\ RPM\t1000 - 2000\t2000 - 3000\t3000 - 4000\r\n30 - 60\t2\t\t2\r\n"));
    QTemporaryDir dir;
    window.saveCsv(dir.filePath("table.csv"));
    // The file holds count, mean, min and max whatever statistic is on show. A bin without rows
    // gets no line, so 2000 to 3000 is absent.
    QCOMPARE(readBytes(dir.filePath("table.csv")),
        QByteArray("RPM_low,RPM_high,MAP_low,MAP_high,count,mean,min,max\r\n"
                   "1000,2000,30,60,2,14,14,14\r\n"
                   "3000,4000,30,60,2,11.5,11,12\r\n"));
}

void TestAnalysisWindows::tableWindowShowsFaults()
{
    TestSession<Session> test;
    test.session().book().replaceContents(1, grid({ "1,2,3" }, { "A", "B", "C" }));
    TBinTableWindow window(test.session());
    window.show();
    QTest::keyClicks(window.FilterEdit, "[A] > [D]");
    // Return in the filter field builds the table, just as the button does.
    QTest::keyClick(window.FilterEdit, Qt::Key_Return);
    QVERIFY(window.FaultLabel->isVisible());
    QCOMPARE(
        window.FaultLabel->text(), QStringLiteral("Filter: Unknown column \"[D]\" at position 7"));
    // The message counts characters from 1 and the cursor from 0, so position 7 and cursor 6 are
    // the same place, the bracket that opens [D].
    QCOMPARE(window.FilterEdit->cursorPosition(), 6);
    QVERIFY(!window.CopyButton->isEnabled());

    window.FilterEdit->clear();
    window.XEdges->setText("5, 1");
    QTest::mouseClick(window.BuildButton, Qt::LeftButton);
    QCOMPARE(window.FaultLabel->text(), QStringLiteral("Bin edges must rise: 1 follows 5."));
    // These edges rise and are accepted, but the only row has 1 in A, below the first edge, so
    // nothing is left to count.
    window.XEdges->setText("10, 20");
    QTest::mouseClick(window.BuildButton, Qt::LeftButton);
    QCOMPARE(window.FaultLabel->text(),
        QStringLiteral("No row has numbers in all three columns, passes the filter and lies within "
                       "the edges."));
    QVERIFY(test.prompts().errors.isEmpty());
}

// Lambda sits near 1: at three decimals the bins read 0.986 - 0.986 and every mean 1, the
// colours telling what the numbers did not.
void TestAnalysisWindows::tableWindowTellsNarrowBinsApart()
{
    TestSession<Session> test;
    test.session().book().replaceContents(1,
        grid({ "1000,0.984,1.0002", "2000,0.987,0.9995", "4000,0.99,14", "6000,1.2,15" },
            { "RPM", "Lambda", "Z" }));
    TBinTableWindow window(test.session());
    window.show();
    window.XBins->setValue(2);
    window.YBins->setValue(2);
    // Typed edges limit the rows as well: 4000 and 6000 lie past the last edge and drop out,
    // leaving one row in each of two cells.
    window.XEdges->setText("1000, 1500, 2000");
    window.YEdges->setText("0.984, 0.9855, 0.987");
    QTest::mouseClick(window.BuildButton, Qt::LeftButton);
    // Grid rows run from the highest Y bin down, so row 0 is the upper Lambda bin and the 0.984
    // row is found at item(1, 0).
    QCOMPARE(window.TableGrid->verticalHeaderItem(0)->text(), QStringLiteral("0.9855 -\n0.987"));
    QCOMPARE(window.TableGrid->verticalHeaderItem(1)->text(), QStringLiteral("0.984 -\n0.9855"));
    QCOMPARE(window.TableGrid->item(1, 0)->text(), QStringLiteral("1.0002\n(1)"));
    QCOMPARE(window.TableGrid->item(0, 1)->text(), QStringLiteral("0.9995\n(1)"));

    // Wide bins keep three decimals at most.
    window.XEdges->clear();
    // With both edge fields empty the range comes from the data again: 1000 to 6000 in two bins
    // splits at 3500, and the upper bin averages 14 and 15 to 14.5.
    window.YEdges->clear();
    window.YBins->setValue(1);
    QTest::mouseClick(window.BuildButton, Qt::LeftButton);
    QCOMPARE(window.TableGrid->horizontalHeaderItem(0)->text(), QStringLiteral("1,000 -\n3,500"));
    QCOMPARE(window.TableGrid->item(0, 1)->text(), QStringLiteral("14.5\n(2)"));
}

void TestAnalysisWindows::findPullsListsPicksAndRemembers()
{
    TestSession<Session> test;
    Workbook& book = test.session().book();
    Worksheet log;
    readLog(log, sampleLogPath(), ImportOptions {});
    book.replaceContents(1, std::move(log));
    // The spy has to be connected before a pull is picked, since it records only what is emitted
    // afterwards.
    QSignalSpy picked(&test.session(), &Session::rowsPicked);
    {
        // This window is gone before the next one is made, so the choices have to outlive the
        // window they were typed into.
        TFindPulls window(test.session());
        window.show();
        QVERIFY(unnamedControls(&window).isEmpty());
        // Found by their names at first.
        QCOMPARE(window.ThrottleColumn->currentText(), QStringLiteral("TPS"));
        QCOMPARE(window.RpmColumn->currentText(), QStringLiteral("RPM"));
        window.MinRpm->setValue(5000);
        window.MinRows->setValue(40);
        QTest::mouseClick(window.FindButton, Qt::LeftButton);
        QCOMPARE(window.StatusLabel->text(), QStringLiteral("2 pulls found."));
        // Both end rows count: 1802 - 1751 + 1 = 52 rows, but 51 steps between them, which take
        // 2.55 s.
        QCOMPARE(window.PullList->item(0)->text(),
            QStringLiteral(
                "Pull 1: rows 1751 to 1802 (52 rows), 5,586 to 6,792 rpm, at 87.55 s for "
                "2.55 s"));
        window.PullList->setCurrentRow(1);
        QTest::keyClick(window.PullList, Qt::Key_Return);
        QCOMPARE(picked.count(), 1);
        // The signal carries the first row, the last row and the condition that found them. The
        // 5000 in it is the value set above, and 2989 to 3040 is again 52 rows.
        QCOMPARE(picked.front(), QVariantList({ 2989, 3040, "[TPS] >= 90 and [RPM] > 5000" }));
        QVERIFY(test.prompts().errors.isEmpty());
        // No chart window took it: the window says so; with one on view, that it showed it.
        QCOMPARE(window.StatusLabel->text(),
            QStringLiteral("No chart window is open: open Multi Chart, Quick Chart or Plotter "
                           "Graph to see the pull there."));
        TMultiChart charts(test.session());
        charts.show();
        // The second pull is still the current row, so the button sends it once more and the count
        // goes from 1 to 2. Only the status text depends on a chart being open.
        QTest::mouseClick(window.ShowButton, Qt::LeftButton);
        QCOMPARE(picked.count(), 2);
        QCOMPARE(window.StatusLabel->text(), QStringLiteral("Pull 2 shown in the charts."));
    }
    // The next window starts from the last choices.
    TFindPulls again(test.session());
    QCOMPARE(again.MinRpm->value(), 5000.0);
    QCOMPARE(again.MinRows->value(), 40);
    QCOMPARE(again.RpmColumn->currentText(), QStringLiteral("RPM"));
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestAnalysisWindows)
#include "tst_analysiswindows.moc"
