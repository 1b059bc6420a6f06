// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"
#include "app/programsession.h"
#include "app/workbookview.h"
#include "charts/multichart.h"
#include "playback/dockableform.h"
#include "playback/gaugedial.h"
#include "playback/logplayback.h"
#include "sheetfixtures.h"
#include "testhome.h"
#include "testsession.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <qcustomplot.h>

using namespace pelorix;

namespace {

// Rows r = 1..count: Time r - 1, RPM r * 100, Gear a text on every third row.
Worksheet runSheet(int count)
{
    QStringList rows;
    for (int r = 1; r <= count; ++r) {
        rows << QStringLiteral("%1,%2,%3")
                    .arg(r - 1)
                    .arg(r * 100)
                    .arg(r % 3 == 0 ? QStringLiteral("N") : QString::number(r % 6));
    }
    return grid(rows, { "Time", "RPM", "Gear" });
}

std::array<QStringList, 5> rpmAndGear() { return { QStringList { "RPM", "Gear" } }; }

struct Views {
    TestSession<Session> test;
    Session& session = test.session();
    std::unique_ptr<TMultiChart> view;
    std::unique_ptr<Tlogplayback> playback;

    explicit Views(int rows)
    {
        session.book().replaceContents(1, runSheet(rows));
        view = std::make_unique<TMultiChart>(session);
        view->resize(1100, 800);
        view->BuildCharts(rpmAndGear(), false, 99);
        playback = std::make_unique<Tlogplayback>(session);
        playback->Open();
        QApplication::processEvents();
    }

    // Adds the gauge of column k (from 0) as the user does, from the heading's pop-up menu.
    void addGauge(int k)
    {
        playback->ListBox1->setCurrentRow(k);
        playback->AddGauge1->trigger();
    }

    // The mouse moved over chart k onto row (from 1).
    void hover(int k, int row)
    {
        QCustomPlot* c = view->chart(k);
        // Qt drops a move to where the mouse already is, as in the test before.
        QTest::mouseMove(view->CursorLabel);
        QTest::mouseMove(c, QPoint(int(c->xAxis->coordToPixel(row - 1)), c->height() / 2));
        QApplication::processEvents();
    }

    void click(int k, int row)
    {
        QCustomPlot* c = view->chart(k);
        QTest::mouseClick(
            c, Qt::LeftButton, {}, QPoint(int(c->xAxis->coordToPixel(row - 1)), c->height() / 2));
        QApplication::processEvents();
    }

    // The row the cursor line of chart k stands on, by its pixel; 0 when it is not drawn.
    int lineRow(int k) const
    {
        QCustomPlot* c = view->chart(k);
        const auto* line = qobject_cast<QCPItemLine*>(c->item(0));
        if (!line->visible()) {
            return 0;
        }
        return int(std::lround(c->xAxis->pixelToCoord(line->start->pixelPosition().x()))) + 1;
    }
};

} // namespace

class TestLinkedViews : public QObject {
    Q_OBJECT
    TestHome m_home;

private slots:
    void initTestCase() { QVERIFY(m_home.enter()); }

    // The mouse over any chart moves every gauge, its dial too, and the playback's own list.
    void theCursorDrivesTheGauges()
    {
        Views v(40);
        v.addGauge(1);
        v.addGauge(2);
        TDockableForm* rpm = v.playback->gauge(1);
        QVERIFY(rpm->isVisible());
        rpm->setDialVisible(true);
        QSignalSpy moved(&v.session, &Session::currentRowChanged);
        v.hover(3, 7);
        QCOMPARE(v.view->cursorRow(), 7);
        QCOMPARE(v.session.currentRow(), 7);
        QCOMPARE(rpm->Label1->text(), QStringLiteral("700"));
        QCOMPARE(rpm->Chart1->Value(), 700.0 / rpm->ScaleDivisor);
        QCOMPARE(v.playback->gauge(2)->Label1->text(), QStringLiteral("1"));
        QCOMPARE(v.playback->StatusPanel2->text(), QStringLiteral("7"));
        QCOMPARE(v.playback->ListBox2->item(2)->text(), QStringLiteral("1"));
        QCOMPARE(v.view->CursorLabel->text(), QStringLiteral("Row 7"));
        // Moving within the row tells nobody again; the next Tick plays on from there.
        v.hover(1, 7);
        QCOMPARE(moved.size(), 1);
        QTest::mouseClick(v.playback->Button3, Qt::LeftButton);
        QCOMPARE(rpm->Label1->text(), QStringLiteral("800"));
        QCOMPARE(v.view->cursorRow(), 8);
        QCOMPARE(v.view->label(4)->text(), QStringLiteral("2")); // Gear, read out at row 8
    }

    // Next Record, Previous Record and Play move the cursor line; a row out of view scrolls the
    // charts to it.
    void playbackMovesTheCursorAndScrolls()
    {
        Views v(600);
        QTest::mouseClick(v.playback->Button3, Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(v.view->cursorRow(), 2);
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(v.lineRow(k), 2);
        }
        QCOMPARE(v.view->label(2)->text(), QStringLiteral("200"));
        QCOMPARE(v.view->ChartScrollBar1->value(), 0);

        v.playback->seekTo(400);
        QApplication::processEvents();
        const int first = v.view->ChartScrollBar1->value();
        QVERIFY2(first < 399 && 399 < first + 99, qPrintable(QString::number(first)));
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(v.view->chart(k)->xAxis->range().lower, double(first));
            QCOMPARE(v.lineRow(k), 400);
        }
        QCOMPARE(v.view->label(2)->text(), QStringLiteral("40000"));
        // The line stays on its row when the charts scroll on.
        v.view->ChartScrollBar1->setValue(first + 5);
        QApplication::processEvents();
        QCOMPARE(v.lineRow(1), 400);

        v.playback->SpinEdit1->setValue(100);
        QTest::mouseClick(v.playback->Button1, Qt::LeftButton);
        QTRY_COMPARE(v.view->cursorRow(), 402);
        QTest::mouseClick(v.playback->Button1, Qt::LeftButton);
        QTest::mouseClick(v.playback->Button4, Qt::LeftButton);
        QCOMPARE(v.view->cursorRow(), v.playback->StatusPanel2->text().toInt());
    }

    // A click holds the cursor on its row: the mouse moves on, the gauges stay; a second click
    // lets it follow the mouse again.
    void aClickHoldsTheCursor()
    {
        Views v(40);
        v.addGauge(1);
        v.click(2, 5);
        QVERIFY(v.view->cursorHeld());
        QCOMPARE(v.view->CursorLabel->text(), QStringLiteral("Row 5, held"));
        v.hover(2, 12);
        QCOMPARE(v.session.currentRow(), 5);
        QCOMPARE(v.playback->gauge(1)->Label1->text(), QStringLiteral("500"));
        QCOMPARE(v.lineRow(4), 5);
        // The playback still moves a held cursor.
        QTest::mouseClick(v.playback->Button3, Qt::LeftButton);
        QCOMPARE(v.view->cursorRow(), 6);
        v.click(2, 9);
        QVERIFY(!v.view->cursorHeld());
        v.hover(2, 11);
        QCOMPARE(v.playback->gauge(1)->Label1->text(), QStringLiteral("1100"));
    }

    void aClosedWindowLeavesTheOthersWorking_data()
    {
        QTest::addColumn<QString>("gone");
        QTest::newRow("view closed") << "view closed";
        QTest::newRow("playback closed") << "playback closed";
        QTest::newRow("playback destroyed") << "playback destroyed";
        QTest::newRow("view destroyed") << "view destroyed";
        QTest::newRow("a gauge closed") << "a gauge closed";
    }

    void aClosedWindowLeavesTheOthersWorking()
    {
        QFETCH(QString, gone);
        Views v(40);
        v.addGauge(1);
        v.addGauge(2);
        if (gone == "a gauge closed") {
            v.playback->gauge(1)->close();
        } else if (gone == "view closed") {
            v.view->close();
        } else if (gone == "view destroyed") {
            v.view.reset();
        } else if (gone == "playback closed") {
            v.playback->close();
        } else {
            v.playback.reset();
        }
        QApplication::processEvents();
        if (v.view && v.view->isVisible()) {
            v.hover(1, 9);
            QCOMPARE(v.session.currentRow(), 9);
            QCOMPARE(v.view->label(2)->text(), QStringLiteral("900"));
            if (v.playback && v.playback->isVisible()) {
                QCOMPARE(v.playback->gauge(2)->Label1->text(), QStringLiteral("N"));
            }
        }
        if (v.playback && v.playback->isVisible()) {
            // Next Record plays on from the row the cursor left, if it was moved.
            const int next = v.session.currentRow() > 0 ? v.session.currentRow() + 1 : 2;
            QTest::mouseClick(v.playback->Button3, Qt::LeftButton);
            QCOMPARE(v.session.currentRow(), next);
            QCOMPARE(v.playback->gauge(2)->Label1->text(), QString::number(next % 6));
            if (gone != "a gauge closed") {
                QCOMPARE(v.playback->gauge(1)->Label1->text(), QString::number(next * 100));
            }
        }
        // The other window opened again follows as before.
        if (v.view && gone == "view closed") {
            v.view->BuildCharts(rpmAndGear(), false, 99);
            QApplication::processEvents();
            v.hover(1, 4);
            QCOMPARE(v.playback->gauge(1)->Label1->text(), QStringLiteral("400"));
        }
        if (v.playback && gone == "playback closed") {
            v.playback->Open();
            v.addGauge(1);
            QTest::mouseClick(v.playback->Button3, Qt::LeftButton);
            QCOMPARE(v.view->cursorRow(), 2);
        }
    }

    // The session's row is a row of the active sheet: charts of another sheet neither set nor
    // follow it.
    void chartsOfAnotherSheetKeepToThemselves()
    {
        Views v(40);
        Workbook& book = v.session.book();
        book.setNumSheets(2);
        book.replaceContents(2, runSheet(10));
        book.setSheet(2);
        v.hover(1, 6);
        QCOMPARE(v.view->cursorRow(), 6);
        QCOMPARE(v.session.currentRow(), 0);
        v.session.setCurrentRow(3);
        QCOMPARE(v.view->cursorRow(), 6);
        book.setSheet(1);
        QCOMPARE(v.session.currentRow(), 0);
    }

    // Follow in Grid is one setting of the session, shown in both windows.
    void followInGridIsOneSetting()
    {
        Views v(10);
        QVERIFY(!v.session.followsInGrid());
        QVERIFY(!v.view->FollowInGrid->isChecked());
        v.view->FollowInGrid->trigger();
        QVERIFY(v.session.followsInGrid());
        QVERIFY(v.playback->FollowInGrid->isChecked());
        QTest::mouseClick(v.playback->FollowInGrid, Qt::LeftButton);
        QVERIFY(!v.session.followsInGrid());
        QVERIFY(!v.view->FollowInGrid->isChecked());
    }

    // With Follow in Grid on, the grid selects the row under the cursor, in the column the
    // user stands on; off (as at start), the grid stays where the user left it.
    void theGridFollowsWhenAsked()
    {
        QTemporaryDir dir;
        InstallRec settings = freshInstall(dir.path());
        TestSession<ProgramSession> test(settings);
        test.prompts().defaultAnswer = false;
        ProgramSession& session = test.session();
        TForm1 form(session, {});
        session.book().replaceContents(1, runSheet(300));
        session.book().ActivateCell(1, 2);
        // Not shown: the mouse goes to the window on top where it is, and the view must be it.
        TMultiChart view(session);
        view.resize(1100, 800);
        view.BuildCharts(rpmAndGear(), false, 99);
        QApplication::processEvents();
        auto hover = [&](int row) {
            QTest::mouseMove(view.CursorLabel);
            QTest::mouseMove(
                view.Chart2, QPoint(int(view.Chart2->xAxis->coordToPixel(row - 1)), 40));
            QApplication::processEvents();
        };
        QTableView* table = form.F1Book1->activeTable();
        hover(7);
        QCOMPARE(session.book().Row(), 1);
        view.FollowInGrid->trigger();
        QCOMPARE(session.book().Row(), 7);
        hover(80);
        QCOMPARE(session.book().Row(), 80);
        QCOMPARE(session.book().Col(), 2);
        QCOMPARE(table->currentIndex().data().toString(), QStringLiteral("8000"));
        QVERIFY(table->selectionModel()->isSelected(table->currentIndex()));
        view.FollowInGrid->trigger();
        hover(90);
        QCOMPARE(session.book().Row(), 80);
        QVERIFY(test.prompts().errors.isEmpty());
    }
};

QTEST_MAIN(TestLinkedViews)
#include "tst_linkedviews.moc"
