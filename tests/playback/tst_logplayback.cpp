// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/conjoindockhost.h"
#include "playback/dialeditor.h"
#include "playback/dockableform.h"
#include "playback/gaugedial.h"
#include "playback/logplayback.h"
#include "sheetfixtures.h"
#include "testsession.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QWheelEvent>
#include <memory>
#include <stdexcept>

using namespace pelorix;

class TestLogPlayback : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSession<Session>> m_session;
    Workbook* m_book = nullptr;
    std::unique_ptr<Tlogplayback> m_form;

    Tlogplayback* open()
    {
        m_form = std::make_unique<Tlogplayback>(m_session->session());
        m_form->Open();
        QCoreApplication::processEvents();
        return m_form.get();
    }

    void sheet(const QStringList& rows, const QStringList& headings, const QString& title = {})
    {
        m_book->replaceContents(1, grid(rows, headings));
        m_book->setSheetTitle(1, title);
    }

    static QStringList items(const QListWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) {
            texts << list->item(i)->text();
        }
        return texts;
    }

    static void click(QPushButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // Selects column k in the heading list and chooses "&Add Gauge" from its pop-up menu.
    void addGauge(int k)
    {
        m_form->ListBox1->setCurrentRow(k);
        m_form->AddGauge1->trigger();
        QCoreApplication::processEvents();
    }

    static void drag(TDockableForm* dragged, QPoint global)
    {
        QWidget* handle = dragged->Label2;
        const QPoint start = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        QTest::mouseMove(handle, handle->mapFromGlobal((handle->mapToGlobal(start) + global) / 2));
        QTest::mouseMove(handle, handle->mapFromGlobal(global));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(global));
        QTest::qWait(0);
    }

    // A split host's parts: H(...) side by side, V(...) one above the other, slots as numbers.
    static QString splitText(const SplitNode& node)
    {
        if (node.slot >= 0) {
            return QString::number(node.slot);
        }
        QStringList parts;
        for (const SplitNode& part : node.parts) {
            parts << splitText(part);
        }
        return (node.vertical ? QStringLiteral("V(") : QStringLiteral("H(")) + parts.join(',')
            + QLatin1Char(')');
    }

    static QStringList tenRows()
    {
        QStringList rows;
        for (int r = 1; r <= 10; ++r) {
            rows << QStringLiteral("%1,%2,t%3").arg(r * 100).arg(r).arg(r);
        }
        return rows;
    }

    // Opens the playback on a steady clock of the test's own, at 5000 ms.
    qint64 m_now = 0;
    Tlogplayback* openOnAClock()
    {
        m_now = 5000;
        m_form = std::make_unique<Tlogplayback>(m_session->session());
        m_form->setClock([this] { return m_now; });
        m_form->Open();
        return m_form.get();
    }
    // Fires the clock as the timer would, at its interval, until the moment until: the rows
    // shown.
    QList<int> playUntilMoment(qint64 until)
    {
        QList<int> shown;
        while (m_form->Timer1.isActive() && m_now + m_form->Timer1.interval() <= until) {
            m_now += m_form->Timer1.interval();
            m_form->Timer1Timer();
            shown << m_form->StatusPanel2->text().toInt();
        }
        m_now = until;
        return shown;
    }

private slots:
    void init()
    {
        m_session = std::make_unique<TestSession<Session>>();
        m_book = &m_session->session().book();
    }

    void cleanup()
    {
        m_form.reset();
        m_book = nullptr;
        m_session.reset();
        QTest::qWait(0);
    }

    // Open on 3 columns and 10 rows, step through to the end of data and on.
    void openAndPlayToTheEnd()
    {
        sheet(tenRows(), { "RPM", "AFR", "Note" }, "run.csv");
        Tlogplayback* form = open();
        QVERIFY(form->isVisible());
        QCOMPARE(items(form->ListBox1), (QStringList { "RPM", "AFR", "Note" }));
        QCOMPARE(items(form->ListBox2), (QStringList { "100", "1", "t1" }));
        QCOMPARE(form->StatusPanel1->text(), QStringLiteral("Current Row"));
        QCOMPARE(form->StatusPanel2->text(), QString());
        QCOMPARE(form->StatusPanel3->text(), QStringLiteral("run.csv"));
        QCOMPARE(form->slotCount(), 26);
        for (int k = 0; k < 26; ++k) {
            QVERIFY(form->gauge(k)->isHidden());
        }
        QCOMPARE(form->gauge(1)->windowTitle(), QStringLiteral("AFR"));
        QCOMPARE(form->gauge(1)->Label2->text(), QStringLiteral("AFR"));
        QCOMPARE(form->gauge(1)->Label1->text(), QStringLiteral("Empty"));

        click(form->Button3);
        QCOMPARE(form->StatusPanel2->text(), QStringLiteral("2"));
        QCOMPARE(items(form->ListBox2), (QStringList { "200", "2", "t2" }));
        QCOMPARE(form->gauge(0)->Label1->text(), QStringLiteral("200"));
        QCOMPARE(form->gauge(2)->Chart1->Value(), -90000.0);

        click(form->Button1);
        QCOMPARE(form->Button1->text(), QStringLiteral("Pause"));
        QVERIFY(form->Timer1.isActive());
        for (int r = 3; r <= 10; ++r) {
            click(form->Button3);
        }
        QCOMPARE(form->StatusPanel2->text(), QStringLiteral("10"));
        QVERIFY(!form->Timer1.isActive());
        QCOMPARE(form->Button1->text(), QStringLiteral("Play Back"));
        QCOMPARE(form->engine().PlaybackRow(), 1);
        // The next Play Back starts again at row 1, by the clock.
        form->SpinEdit1->setValue(100);
        click(form->Button1);
        QTRY_COMPARE(form->StatusPanel2->text(), QStringLiteral("1"));
        click(form->Button1);
        QVERIFY(!form->Timer1.isActive());

        // Previous Record steps back to the row before the one last shown, never below 2.
        click(form->Button3);
        click(form->Button3);
        QCOMPARE(form->StatusPanel2->text(), QStringLiteral("3"));
        click(form->Button4);
        QCOMPARE(form->StatusPanel2->text(), QStringLiteral("2"));
        QCOMPARE(items(form->ListBox2), (QStringList { "200", "2", "t2" }));
        click(form->Button4);
        QCOMPARE(form->StatusPanel2->text(), QStringLiteral("2"));
    }

    // After Reset the lists showed row 1 again while "Current Row" still named the row
    // played last.
    void resetShowsTheFirstRowAgain()
    {
        sheet(tenRows(), { "RPM", "AFR", "Note" }, "run.csv");
        Tlogplayback* form = open();
        for (int r = 2; r <= 4; ++r) {
            click(form->Button3);
        }
        QCOMPARE(form->StatusPanel2->text(), QStringLiteral("4"));
        click(form->Button1);
        click(form->Button2);
        QVERIFY(!form->Timer1.isActive());
        QCOMPARE(form->Button1->text(), QStringLiteral("Play Back"));
        QCOMPARE(items(form->ListBox2), (QStringList { "100", "1", "t1" }));
        QCOMPARE(form->StatusPanel2->text(), QString());
        click(form->Button3);
        QCOMPARE(form->StatusPanel2->text(), QStringLiteral("2"));
    }

    void keysNamedByTheTooltipsWorkEveryTime_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("headings") << "ListBox1";
        QTest::newRow("values") << "ListBox2";
        QTest::newRow("Reset button") << "Button2";
        QTest::newRow("speed box") << "SpinEdit1";
        QTest::newRow("gauge window") << "gauge";
    }

    // F5 played once and then did nothing: the caption "Pause" took the button's shortcut.
    void keysNamedByTheTooltipsWorkEveryTime()
    {
        QFETCH(QString, focus);
        sheet(tenRows(), { "RPM", "AFR", "Note" });
        Tlogplayback* form = open();
        QCOMPARE(form->Button1->toolTip(), QStringLiteral("F5"));
        QCOMPARE(form->Button3->toolTip(), QStringLiteral("Ctrl+Right"));
        QCOMPARE(form->Button4->toolTip(), QStringLiteral("Ctrl+Left"));
        QWidget* target = nullptr;
        if (focus == "gauge") {
            addGauge(0);
            target = form->gauge(0);
        } else {
            target = form->findChild<QWidget*>(focus);
        }
        QVERIFY(target);
        target->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(target->window()));
        target->setFocus();
        QTRY_VERIFY(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()));
        QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : target;

        for (int round = 0; round < 3; ++round) {
            QTest::keyClick(keys, Qt::Key_F5);
            QTRY_COMPARE(form->Button1->text(), QStringLiteral("Pause"));
            QVERIFY(form->Timer1.isActive());
            QTest::keyClick(keys, Qt::Key_F5);
            QTRY_COMPARE(form->Button1->text(), QStringLiteral("Play Back"));
            QVERIFY(!form->Timer1.isActive());
        }
        for (int row = 2; row <= 4; ++row) {
            QTest::keyClick(keys, Qt::Key_Right, Qt::ControlModifier);
            QTRY_COMPARE(form->StatusPanel2->text(), QString::number(row));
        }
        QTest::keyClick(keys, Qt::Key_Left, Qt::ControlModifier);
        QTRY_COMPARE(form->StatusPanel2->text(), QStringLiteral("3"));
        QTest::keyClick(keys, Qt::Key_Left, Qt::ControlModifier);
        QTRY_COMPARE(form->StatusPanel2->text(), QStringLiteral("2"));
        // Playing and stepping mix: F5 still plays after the steps.
        QTest::keyClick(keys, Qt::Key_F5);
        QTRY_VERIFY(form->Timer1.isActive());
    }

    void updateSpeed()
    {
        sheet(tenRows(), { "RPM", "AFR", "Note" });
        Tlogplayback* form = open();
        QCOMPARE(form->SpinEdit1->value(), 1000);
        QCOMPARE(form->SpinEdit1->singleStep(), 100);
        click(form->Button1);
        form->SpinEdit1->setValue(300);
        QCOMPARE(form->Timer1.interval(), 300);
        QVERIFY(form->Timer1.isActive());
        form->SpinEdit1->setValue(50);
        QCOMPARE(form->Timer1.interval(), 100);
        form->SpinEdit1->setValue(5000);
        QCOMPARE(form->Timer1.interval(), 2000);
    }

    // The gauge's range: rows 1 to LastRow - 1, the maximum scaled, the value divided.
    void addGaugeSetsRangesAndHidesDials()
    {
        sheet({ "0,5", "250,-3", "100,1", "999,2" }, { "Boost", "Trim" });
        Tlogplayback* form = open();
        addGauge(0);
        TDockableForm* boost = form->gauge(0);
        QVERIFY(boost->isVisible());
        QVERIFY(boost->Chart1->isHidden());
        QCOMPARE(boost->Chart1->Minimum(), 0.0);
        QCOMPARE(boost->Chart1->Maximum(), 25.0);
        QCOMPARE(boost->ScaleDivisor, 10);
        QCOMPARE(form->gauge(1)->Chart1->Minimum(), -3.0);
        QCOMPARE(form->gauge(1)->Chart1->Maximum(), 5.0);

        boost->OpenVisualGauge1->trigger();
        QVERIFY(boost->Chart1->isVisible());
        click(form->Button3);
        QCOMPARE(boost->Label1->text(), QStringLiteral("250"));
        QCOMPARE(boost->Chart1->Value(), 25.0);

        // Adding a second gauge hides the visual gauge of the first.
        addGauge(1);
        QVERIFY(boost->Chart1->isHidden());
        QVERIFY(form->gauge(1)->isVisible());
        QVERIFY(boost->isVisible());
    }

    void dialEditorInTheColumnsUnits()
    {
        sheet({ "0,5", "250,-3", "100,1", "999,2" }, { "Boost", "Trim" });
        Tlogplayback* form = open();
        addGauge(0);
        TDockableForm* boost = form->gauge(0);
        boost->OpenVisualGauge1->trigger();
        QCOMPARE(boost->Chart1->caption(), QStringLiteral("x10"));
        boost->EditGauge1->trigger();
        DialEditor* editor = boost->ChartEditor1;
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->minimumEdit->value(), 0.0);
        QCOMPARE(editor->maximumEdit->value(), 250.0);
        QCOMPARE(editor->divisorLabel->text(), QStringLiteral("x10"));
        auto* ok = editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);

        // A minimum above the maximum is refused; the dial and the editor stay.
        editor->minimumEdit->setValue(300);
        ok->click();
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->faultLabel->text(), QStringLiteral("The minimum is above the maximum."));
        QCOMPARE(boost->Chart1->Minimum(), 0.0);

        const QImage plain = boost->Chart1->grab().toImage();
        editor->minimumEdit->setValue(50);
        editor->maximumEdit->setValue(300);
        editor->numbersBox->setChecked(true);
        ok->click();
        QVERIFY(!editor->isVisible());
        QCOMPARE(boost->Chart1->Minimum(), 5.0);
        QCOMPARE(boost->Chart1->Maximum(), 30.0);
        QVERIFY(boost->Chart1->tickNumbers());
        QVERIFY(boost->Chart1->grab().toImage() != plain);
        // The gauge's menu switches the numbers too.
        boost->TickNumbers1->trigger();
        QVERIFY(!boost->Chart1->tickNumbers());
    }

    // New gauge windows opened at the screen's top left, over the main window's File menu.
    void gaugesOpenBesideThePlaybackWindowCascading()
    {
        sheet(tenRows(), { "RPM", "AFR", "Note" });
        Tlogplayback* form = open();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        addGauge(0);
        addGauge(2);
        const QRect playback = form->frameGeometry();
        const QRect first = form->gauge(0)->frameGeometry();
        const QRect third = form->gauge(2)->frameGeometry();
        const QRect area = form->screen()->availableGeometry();
        // The gap between a gauge window and the playback window, on whichever side it is.
        auto gap = [&](const QRect& gauge) {
            return gauge.left() > playback.right() ? gauge.left() - playback.right()
                                                   : playback.left() - gauge.right();
        };
        for (const QRect& gauge : { first, third }) {
            QVERIFY(!gauge.intersects(playback));
            QVERIFY(area.contains(gauge));
        }
        QVERIFY2(gap(first) > 0 && gap(first) <= 30, qPrintable(QString::number(gap(first))));
        QCOMPARE(first.top(), playback.top());
        // Cascading: the next slot lies lower and further out.
        QVERIFY(gap(third) > gap(first));
        QVERIFY(third.top() > first.top() + first.height() / 4);
    }

    // More than 26 columns: a gauge for each column, windows made as needed.
    void thirtyColumns()
    {
        QStringList headings;
        QStringList rows;
        for (int r = 1; r <= 3; ++r) {
            QStringList fields;
            for (int c = 1; c <= 30; ++c) {
                fields << QString::number(r * 1000 + c);
            }
            rows << fields.join(QLatin1Char(','));
        }
        for (int c = 1; c <= 30; ++c) {
            headings << QStringLiteral("C%1").arg(c);
        }
        sheet(rows, headings);
        Tlogplayback* form = open();
        QCOMPARE(form->slotCount(), 30);
        QCOMPARE(form->gauge(29)->windowTitle(), QStringLiteral("C30"));
        click(form->Button3);
        QCOMPARE(form->gauge(29)->Label1->text(), QStringLiteral("2030"));
        addGauge(29);
        QVERIFY(form->gauge(29)->isVisible());
        QCOMPARE(form->gauge(29)->ScaleDivisor, 100);
        QCOMPARE(form->gauge(29)->Chart1->Maximum(), 20.3); // rows 1 and 2: 2030 / 100
    }

    // A Tick after a switch to a wider sheet makes the windows its columns need.
    void tickOnAWiderSheet()
    {
        sheet({ "1,2", "3,4" }, { "A", "B" });
        m_book->setNumSheets(2);
        QStringList wide;
        for (int c = 1; c <= 28; ++c) {
            wide << QString::number(c);
        }
        m_book->replaceContents(2, grid({ wide.join(','), wide.join(',') }, { "x" }));
        Tlogplayback* form = open();
        QCOMPARE(form->slotCount(), 26);
        m_book->setSheet(2);
        click(form->Button3);
        QCOMPARE(form->slotCount(), 28);
        QCOMPARE(form->gauge(27)->Label1->text(), QStringLiteral("28"));
        QCOMPARE(form->ListBox2->count(), 28);
    }

    void gaugeCaptionNamesTheUnit()
    {
        sheet(tenRows(), { "RPM", "AFR", "Note" });
        m_book->active().setColumnUnit(1, QStringLiteral("1/min"));
        Tlogplayback* form = open();
        QCOMPARE(items(form->ListBox1), (QStringList { "RPM", "AFR", "Note" }));
        QCOMPARE(form->gauge(0)->Label2->text(), QStringLiteral("RPM (1/min)"));
        QCOMPARE(form->gauge(0)->windowTitle(), QStringLiteral("RPM (1/min)"));
        QCOMPARE(form->gauge(1)->Label2->text(), QStringLiteral("AFR"));
    }

    void sheetWithoutColumns()
    {
        Tlogplayback* form = open();
        QVERIFY(form->isVisible());
        QCOMPARE(form->ListBox1->count(), 0);
        click(form->Button2);
        QVERIFY(!form->isVisible());
    }

    // Reset releases windows docked in a host: the host goes, nothing points at a freed window.
    void resetReleasesDockedWindows()
    {
        sheet(tenRows(), { "RPM", "AFR", "Note" });
        Tlogplayback* form = open();
        addGauge(0);
        addGauge(1);
        TDockableForm* rpm = form->gauge(0);
        rpm->move(300, 300);
        form->gauge(1)->move(600, 300);
        QCoreApplication::processEvents();
        drag(form->gauge(1), rpm->mapToGlobal(QPoint(3, rpm->height() / 2)));
        QPointer<DockHost> host = rpm->host();
        QVERIFY(qobject_cast<TConjoinDockHost*>(host.data()));
        QCOMPARE(host->windowTitle(), QStringLiteral("RPM AFR "));
        click(form->Button2);
        QTRY_VERIFY(host.isNull());
        QVERIFY(form->docks().hosts().empty());
        for (int k = 0; k < 3; ++k) {
            QVERIFY(form->gauge(k)->isWindow());
            QVERIFY(form->gauge(k)->isHidden());
            QVERIFY(!form->gauge(k)->host());
        }
        click(form->Button3);
    }

    // Closing playback keeps where the gauges stood, docked or not, and their dials; the next
    // Open of the same columns puts them back; other columns start as ever.
    void theLayoutLastsToTheNextPlayOfTheSameColumns()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("gauge-layouts.json");
        const QStringList columns { "RPM", "AFR", "Note", "TPS", "MAP", "Gear" };
        QStringList rows;
        for (const QString& row : tenRows()) {
            rows << row + QStringLiteral(",40,98,3");
        }
        sheet(rows, columns);
        m_form = std::make_unique<Tlogplayback>(m_session->session());
        m_form->setLayoutFile(file);
        Tlogplayback* form = m_form.get();
        form->Open();
        for (int k = 0; k < 6; ++k) {
            addGauge(k);
        }
        const QPoint places[] = { { 300, 300 }, { 600, 300 }, { 300, 600 }, { 600, 600 },
            { 900, 300 }, { 1000, 650 } };
        for (int k = 0; k < 6; ++k) {
            form->gauge(k)->move(places[k]);
        }
        form->gauge(4)->OpenVisualGauge1->trigger();
        form->gauge(4)->Chart1->setNeedleColor(Qt::green);
        form->gauge(5)->OpenVisualGauge1->trigger();
        QCoreApplication::processEvents();
        TDockableForm* rpm = form->gauge(0);
        // AFR left of RPM, then Note under RPM; TPS a tab with MAP.
        drag(form->gauge(1), rpm->mapToGlobal(QPoint(3, rpm->height() / 2)));
        drag(form->gauge(2), rpm->mapToGlobal(QPoint(rpm->width() / 2, rpm->height() - 3)));
        TDockableForm* map = form->gauge(4);
        drag(form->gauge(3), map->mapToGlobal(QPoint(map->width() / 2, map->height() / 2)));
        QCOMPARE(int(form->docks().hosts().size()), 2);
        GaugeLayout before = form->currentLayout();
        QCOMPARE(splitText(before.hosts[0].split), QStringLiteral("H(1,V(0,2))"));
        QCOMPARE(before.hosts[1].tabSlots, (std::vector<int> { 4, 3 }));
        form->close();
        QVERIFY(QFile::exists(file));
        m_form.reset();
        QTest::qWait(0);

        m_form = std::make_unique<Tlogplayback>(m_session->session());
        m_form->setLayoutFile(file);
        m_form->Open();
        QCoreApplication::processEvents();
        form = m_form.get();
        const GaugeLayout after = form->currentLayout();
        QCOMPARE(after.gauges, before.gauges);
        QCOMPARE(int(after.hosts.size()), 2);
        for (int h = 0; h < 2; ++h) {
            QCOMPARE(after.hosts[h].tabs, before.hosts[h].tabs);
            QCOMPARE(after.hosts[h].tabSlots, before.hosts[h].tabSlots);
            QCOMPARE(after.hosts[h].split, before.hosts[h].split);
            QCOMPARE(after.hosts[h].geometry.topLeft(), before.hosts[h].geometry.topLeft());
        }
        QVERIFY(form->gauge(4)->host()->isVisible());
        QCOMPARE(form->gauge(4)->Chart1->needleColor(), QColor(Qt::green));
        QCOMPARE(form->gauge(5)->pos(), places[5]);
        QVERIFY(!form->gauge(5)->Chart1->isHidden());

        // Other columns: the gauges start hidden, as the Open of a new log does.
        form->close();
        sheet(tenRows(), { "RPM", "AFR", "Other" });
        form->Open();
        for (int k = 0; k < 3; ++k) {
            QVERIFY(form->gauge(k)->isHidden());
        }
        QVERIFY(form->docks().hosts().empty() || !form->docks().hosts().front()->isVisible());
        QVERIFY(m_session->prompts().errors.isEmpty());
    }

    // Bring Up Gauges shows a host the user closed with gauges inside.
    void bringUpShowsAClosedHost()
    {
        sheet(tenRows(), { "RPM", "AFR", "Note" });
        Tlogplayback* form = open();
        addGauge(0);
        addGauge(1);
        addGauge(2);
        TDockableForm* rpm = form->gauge(0);
        rpm->move(300, 300);
        form->gauge(1)->move(600, 300);
        form->gauge(2)->move(900, 300);
        QCoreApplication::processEvents();
        drag(form->gauge(1), rpm->mapToGlobal(QPoint(rpm->width() / 2, rpm->height() / 2)));
        DockHost* host = rpm->host();
        QVERIFY(host);
        host->close();
        QVERIFY(!host->isVisible());
        form->gauge(2)->close();
        click(form->Button5);
        QVERIFY(host->isVisible());
        QVERIFY(form->gauge(2)->isHidden());
    }

    void closingStopsAndHides()
    {
        sheet(tenRows(), { "RPM", "AFR", "Note" });
        Tlogplayback* form = open();
        addGauge(0);
        click(form->Button1);
        form->close();
        QVERIFY(!form->Timer1.isActive());
        QVERIFY(form->gauge(0)->isHidden());
        QVERIFY(!form->isVisible());
    }

    // A handler that fails (here the fit a second after start) says so once; playing goes on.
    void aFailedFitSaysItOnceAndThePlaybackGoesOn()
    {
        sheet(tenRows(), { "RPM", "AFR", "Note" }, "run.csv");
        m_form = std::make_unique<Tlogplayback>(m_session->session());
        m_form->setScaleToScreen([](QWidget*, int, int) { throw std::runtime_error("probe"); });
        m_form->Timer2.start(1);
        QTRY_COMPARE(m_session->prompts().errors, QStringList { "probe" });
        m_form->Open();
        click(m_form->Button3);
        QCOMPARE(m_form->StatusPanel2->text(), QStringLiteral("2"));
        QCOMPARE(m_form->gauge(0)->Label1->text(), QStringLiteral("200"));
        QCOMPARE(m_session->prompts().errors.size(), 1);
    }

    // Where the lists stand apart: the rows of ListBox1 whose value in ListBox2 shows at another
    // height, as "row: heading y / value y".
    static QStringList apart(const Tlogplayback& form)
    {
        QStringList out;
        const QListWidget* names = form.ListBox1;
        const QListWidget* values = form.ListBox2;
        for (int k = 0; k < std::min(names->count(), values->count()); ++k) {
            const QRect a = names->visualItemRect(names->item(k));
            const QRect b = values->visualItemRect(values->item(k));
            if (a.intersects(names->viewport()->rect()) && a.top() != b.top()) {
                out << QStringLiteral("%1: %2 / %3").arg(k).arg(a.top()).arg(b.top());
            }
        }
        return out;
    }

    void namesAndValuesStayInLine()
    {
        // A wide log of long channel names, as a logger of an ECU writes them, with a name
        // of two lines and an empty value.
        QStringList headings;
        QStringList row1;
        QStringList row2;
        for (int c = 1; c <= 60; ++c) {
            headings << QStringLiteral("BoostCorrectFactorPID-IRange%1").arg(c);
            row1 << QString::number(c);
            row2 << (c == 1 || c == 30 ? QString() : QString::number(c * 2));
        }
        headings[10] = QStringLiteral("Ignition\nAngle");
        sheet({ row1.join(','), row2.join(','), row1.join(',') }, headings);
        Tlogplayback* form = open();
        click(form->Button3);
        QCOMPARE(apart(*form), QStringList());
        // The last name chosen, from the keyboard, then the values scrolled by the wheel.
        form->ListBox1->setFocus();
        form->ListBox1->setCurrentRow(59);
        QCoreApplication::processEvents();
        QCOMPARE(apart(*form), QStringList());
        QWheelEvent wheel(QPointF(20, 20), form->ListBox2->viewport()->mapToGlobal(QPointF(20, 20)),
            QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form->ListBox2->viewport(), &wheel);
        QCoreApplication::processEvents();
        QCOMPARE(apart(*form), QStringList());
        form->ListBox1->verticalScrollBar()->setValue(
            form->ListBox1->verticalScrollBar()->value() - 3);
        QCoreApplication::processEvents();
        QCOMPARE(apart(*form), QStringList());
        // A larger font, as a scaled window has.
        QFont larger = form->font();
        larger.setPointSizeF(larger.pointSizeF() * 1.5);
        form->setFont(larger);
        QCoreApplication::processEvents();
        QCOMPARE(apart(*form), QStringList());

        // Reloaded on a sheet of other columns, and played on a wider one.
        sheet({ "1,2,3", "4,5,6" }, { "RPM", "MAP", "TPS" });
        click(form->Button2);
        click(form->Button3);
        QCOMPARE(items(form->ListBox2), (QStringList { "4", "5", "6" }));
        QCOMPARE(apart(*form), QStringList());
        sheet({ row1.join(','), row2.join(',') }, headings);
        click(form->Button2);
        form->ListBox1->setCurrentRow(45);
        click(form->Button3);
        QCOMPARE(apart(*form), QStringList());
    }

    void playsInTheLogsTime()
    {
        // Two seconds of a 20 Hz log.
        QStringList rows;
        for (int r = 0; r < 40; ++r) {
            rows << QStringLiteral("%1,%2").arg(r * 0.05).arg(1000 + r * 10);
        }
        sheet(rows, { "Time", "RPM" });
        Tlogplayback* form = openOnAClock();
        QList<int> shown;
        auto playUntil = [&](qint64 until) { shown << playUntilMoment(until); };
        // Update Speed is the clock until a speed is picked; a speed plays by the column
        // found by its name.
        QCOMPARE(form->TimeColumn->currentIndex(), 0);
        QVERIFY(!form->playsInLogTime());
        QCOMPARE(form->Timer1.interval(), form->SpinEdit1->value());
        form->SpeedBox->setCurrentIndex(2);
        QCOMPARE(form->SpeedBox->currentText(), QStringLiteral("1x"));
        QCOMPARE(form->TimeColumn->currentText(), QStringLiteral("Time"));
        QVERIFY(form->playsInLogTime());
        QVERIFY(!form->SpinEdit1->isEnabled());
        click(form->Button1);
        playUntil(6000);
        // A second at 1x: twenty rows, one every 50 ms.
        QCOMPARE(shown.size(), 20);
        QCOMPARE(shown.front(), 2);
        QCOMPARE(shown.back(), 21);
        QCOMPARE(form->ScrubBar->value(), 21);
        QCOMPARE(form->TimeLabel->text(), QStringLiteral("1 s")); // row 21's time
        // At 4x the next half second takes the log two seconds on; it ends there.
        shown.clear();
        form->SpeedBox->setCurrentIndex(4);
        playUntil(6300);
        QCOMPARE(shown.size(), 19);
        QCOMPARE(shown.back(), 40);
        QCOMPARE(form->Button1->text(), QStringLiteral("Play Back"));
        QVERIFY(!form->Timer1.isActive());

        // The scrub bar and Go to Row show the row; the next record is the one after it.
        form->ScrubBar->setValue(10);
        QCOMPARE(form->StatusPanel2->text(), QStringLiteral("10"));
        QCOMPARE(form->ListBox2->item(1)->text(), QStringLiteral("1090"));
        form->RowBox->setValue(33);
        click(form->GoButton);
        QCOMPARE(form->StatusPanel2->text(), QStringLiteral("33"));
        click(form->Button3);
        QCOMPARE(form->StatusPanel2->text(), QStringLiteral("34"));
        // Played from there at 0.5x: a row each 100 ms.
        form->SpeedBox->setCurrentIndex(1);
        shown.clear();
        click(form->Button1);
        playUntil(6600);
        QCOMPARE(shown, (QList<int> { 35, 36, 37 }));

        // A pull picked in Find Pulls plays from its first row.
        m_session->session().pickRows(12, 20, QStringLiteral("[RPM] > 0"));
        QCOMPARE(form->StatusPanel2->text(), QStringLiteral("12"));

        // Without a time column the rows keep to Update Speed.
        click(form->Button1);
        form->TimeColumn->setCurrentIndex(0);
        QVERIFY(!form->playsInLogTime());
        QVERIFY(form->SpinEdit1->isEnabled());
        QCOMPARE(form->Timer1.interval(), form->SpinEdit1->value());
        QCOMPARE(form->SpeedBox->currentText(), QStringLiteral("Update Speed"));
    }

    // A log whose time is clock texts plays by them, over midnight; a chosen column that gives
    // no time says so and plays nothing.
    void playsByAClockColumn()
    {
        // Two seconds of a 20 Hz log from 23:59:59.000, and a column of words.
        QStringList rows;
        for (int r = 0; r < 40; ++r) {
            const QTime at = QTime(23, 59, 59).addMSecs(r * 50);
            rows << QStringLiteral("%1,%2,%3")
                        .arg(at.toString(QStringLiteral("hh:mm:ss.zzz")))
                        .arg(1000 + r)
                        .arg(r % 2 ? "run" : "idle");
        }
        sheet(rows, { "Time", "RPM", "Mode" });
        Tlogplayback* form = openOnAClock();
        QList<int> shown;
        auto playUntil = [&](qint64 until) { shown << playUntilMoment(until); };
        form->SpeedBox->setCurrentIndex(2); // 1x, by the column found by its name
        QCOMPARE(form->TimeColumn->currentText(), QStringLiteral("Time"));
        QVERIFY(form->playsInLogTime());
        click(form->Button1);
        playUntil(6500);
        // A second and a half: a row every 50 ms, on past midnight at row 21.
        QCOMPARE(shown.size(), 30);
        QCOMPARE(shown.front(), 2);
        QCOMPARE(shown.back(), 31);
        QCOMPARE(form->TimeLabel->text(), QStringLiteral("00:00:00.500"));
        QCOMPARE(form->ListBox2->item(0)->text(), QStringLiteral("00:00:00.500"));
        QCOMPARE(form->StatusBar1->currentMessage(), QString());

        // Words are no time: the window says so, at the choice and at Play Back.
        const QString noTimes
            = QStringLiteral("The column \"Mode\" holds no times: pick another Time Column.");
        form->TimeColumn->setCurrentIndex(3);
        QVERIFY(!form->Timer1.isActive());
        QCOMPARE(form->Button1->text(), QStringLiteral("Play Back"));
        QCOMPARE(form->StatusBar1->currentMessage(), noTimes);
        form->StatusBar1->clearMessage();
        click(form->Button1);
        QVERIFY(!form->Timer1.isActive());
        QCOMPARE(form->StatusBar1->currentMessage(), noTimes);
        QCOMPARE(form->StatusPanel2->text(), QStringLiteral("31"));
        // Back to a column of times, the message goes and Play Back plays.
        form->TimeColumn->setCurrentIndex(1);
        QCOMPARE(form->StatusBar1->currentMessage(), QString());
        click(form->Button1);
        QVERIFY(form->Timer1.isActive());
        click(form->Button1);

        // A log without a column named as its time says why a speed does not stick.
        sheet({ "1,2", "3,4" }, { "RPM", "MAP" });
        form->Open();
        form->SpeedBox->setCurrentIndex(2);
        QCOMPARE(form->SpeedBox->currentIndex(), 0);
        QCOMPARE(form->StatusBar1->currentMessage(),
            QStringLiteral("No time column found: pick one under Time Column."));
    }

    void fitsToTheScreenOnce()
    {
        QList<QSize> calls;
        m_form = std::make_unique<Tlogplayback>(m_session->session());
        m_form->setScaleToScreen([&](QWidget* w, int width, int height) {
            QCOMPARE(w, m_form.get());
            calls << QSize(width, height);
        });
        QTRY_COMPARE(calls.size(), 1);
        QCOMPARE(calls.front(), QSize(1024, 768));
        QTest::qWait(1200);
        QCOMPARE(calls.size(), 1);
    }
};

QTEST_MAIN(TestLogPlayback)
#include "tst_logplayback.moc"
