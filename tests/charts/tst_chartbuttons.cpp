// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"
#include "charts/multichart.h"
#include "charts/plottergraph.h"
#include "charts/quickchart.h"
#include "charts/setupmultigraph.h"
#include "core/settings.h"
#include "scriptedprompts.h"
#include "sheetfixtures.h"
#include "testhome.h"

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace pelorix;

// Presses the main window's three chart buttons twice and checks that each press makes a window of
// its own. The openers are wired to the form first, and each new window is made a child of the
// form, which is how the test finds and counts them. Quick charts and plotters appear only after a
// delay, so their visibility is polled for.
class TestChartButtons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A home of its own: the main window's tests write the same test-mode settings file
        // and run beside this one.
        QVERIFY(m_home.enter());
    }

    void everyPressMakesAWindow()
    {
        QTemporaryDir dir;
        InstallRec settings;
        settings.installFolder = dir.path();
        ScriptedPrompts prompts;
        ProgramSession session(settings, prompts);
        TForm1 form(session, {});
        form.book().replaceContents(1, grid({ "1,2" }, { "RPM", "MAP" }));
        TMultiChart view(session, &form);
        // As the program wires them.
        WindowOpeners windows;
        // Nothing keeps the pointer: the form is the parent, so it owns the window and deletes it.
        windows.quickChart = [&form, &session] { new TQuickChart(session, {}, &form); };
        windows.multiChart = [&form, &session, &view] {
            (new TSetupMultigraph(session, view, {}, &form))->show();
        };
        windows.plotterGraph = [&form, &session] { new TPlotterGraph(session, {}, &form); };
        form.setWindows(windows);
        // One round could not tell a new window for each press from a single one that is reused.
        for (int i = 0; i < 2; ++i) {
            form.BitBtn3->click();
            form.BitBtn4->click();
            form.BitBtn5->click();
        }
        const QList<TQuickChart*> quick = form.findChildren<TQuickChart*>();
        const QList<TSetupMultigraph*> setups = form.findChildren<TSetupMultigraph*>();
        QCOMPARE(quick.size(), 2);
        QCOMPARE(setups.size(), 2);
        QCOMPARE(form.findChildren<TPlotterGraph*>().size(), 2);
        QVERIFY(setups[0]->isVisible());
        QCOMPARE(setups[1]->ListBox1->count(), 2);
        // The quick charts and plotters show themselves a second later.
        QVERIFY(quick[0]->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(quick[1]->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(form.findChildren<TPlotterGraph*>()[1]->isVisible(), 10000);
    }

private:
    TestHome m_home;
};

QTEST_MAIN(TestChartButtons)
#include "tst_chartbuttons.moc"
