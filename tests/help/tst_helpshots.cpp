// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the help pages that show the windows, made by the program's own windows
// (offscreen) from the shipped sample log. With PELORIX_HELP_SHOTS set they are written there
// (scripts/helpshots.sh writes data/help/images); otherwise into a temporary folder, and the test
// checks that every picture the pages show is one it makes and that each shows a window, not an
// empty picture.
#include "app/mainwindow.h"
#include "charts/columnchartwindow.h"
#include "charts/multichart.h"
#include "charts/plottergraph.h"
#include "charts/quickchart.h"
#include "charts/setupmultigraph.h"
#include "core/settings.h"
#include "core/workbook.h"
#include "ftp/ftpform.h"
#include "playback/conjoindockhost.h"
#include "playback/dockableform.h"
#include "playback/dockmanager.h"
#include "playback/logplayback.h"
#include "scriptedprompts.h"
#include "testhome.h"
#include "workbook/logimport.h"
#include "writereport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <qcustomplot.h>

using namespace pelorix;

// Drives the program's windows on one sample log, saves a picture of each, then holds the saved
// pictures against the help pages. initTestCase puts the log on sheet 1 of the shared workbook,
// which the chart and playback tests read; the main and upload windows get sessions of their own.
// Those tests end in shoot, which saves a file and adds its name to m_made. Qt Test runs the slots
// in the order they are declared, so the comparison with the pages must stay last: run earlier or
// alone, it finds names missing from m_made.
class TestHelpShots : public QObject {
    Q_OBJECT

    TestHome m_home;
    QTemporaryDir m_scratch;
    QString m_folder; // where the pictures go
    QStringList m_made;
    InstallRec m_settings;
    ScriptedPrompts m_prompts;
    // Takes m_settings and m_prompts, and members are built in the order they are declared, so
    // both must stay above it; m_book then refers to the workbook inside this session.
    Session m_session { m_settings, m_prompts };
    Workbook& m_book = m_session.book();

    // The window as it shows, at most 800 pixels wide as the help pages show it.
    void shoot(QWidget* window, const QString& name)
    {
        window->show();
        QCoreApplication::processEvents();
        QTest::qWait(50);
        QImage picture = window->grab().toImage();
        if (picture.width() > 800) {
            // The width sets the scale and the height follows: 1024 x 700 becomes about 800 x 547.
            // Narrower windows keep their size.
            picture = picture.scaledToWidth(800, Qt::SmoothTransformation);
        }
        // When the save fails, QVERIFY2 leaves only shoot: the calling test runs on, and the name
        // stays out of m_made.
        QVERIFY2(picture.save(QDir(m_folder).filePath(name)), qPrintable(name));
        m_made << name;
    }

    static QString sourceFolder() { return qEnvironmentVariable("PELORIX_SOURCE_DIR"); }

    // The mouse over point index of series: the read-out shows that point's row.
    static void hover(ColumnChartWindow* window, QCustomPlot* chart, QCPGraph* series, int index)
    {
        window->show();
        // The axes turn values into pixels by the chart's present size and range, so it is drawn
        // anew before coordToPixel is asked.
        chart->replot();
        // index counts the points of the series from 0, so 700 needs at least 701 of them.
        QVERIFY(series->dataCount() > index);
        const QCPGraphData point = *(series->data()->at(index));
        window->Chart1MouseMove(int(series->keyAxis()->coordToPixel(point.key)),
            int(series->valueAxis()->coordToPixel(point.value)));
    }

    static void select(QListWidget* list, const QString& heading)
    {
        const QList<QListWidgetItem*> found = list->findItems(heading, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(heading));
        list->setCurrentItem(found.first());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.enter());
        QVERIFY(!sourceFolder().isEmpty());
        // The scratch folder serves only when the variable is not set at all; one set to nothing
        // gives an empty path, which mkpath refuses.
        m_folder = qEnvironmentVariable("PELORIX_HELP_SHOTS", m_scratch.path());
        QVERIFY(QDir().mkpath(m_folder));
        Worksheet sheet;
        readLog(sheet, sourceFolder() + QStringLiteral("/data/samples/engine_sample.csv"), {});
        m_book.replaceContents(1, std::move(sheet));
        m_book.setSheetTitle(1, QStringLiteral("engine_sample.csv"));
        // playbackAndGauges picks row 10 of the heading list, counted from 0, so the log needs at
        // least eleven columns.
        QVERIFY(m_book.LastCol() > 10);
    }

    void mainWindow()
    {
        // Locals are destroyed in reverse order: the form goes first, then its session, then the
        // prompts and the settings. Keep the declarations in this order.
        InstallRec settings;
        settings.saveFolder = m_scratch.path();
        auto prompts = std::make_unique<ScriptedPrompts>();
        prompts->defaultAnswer = false;
        ProgramSession session(settings, *prompts);
        TForm1 form(session, {});
        form.themeList().load(sourceFolder() + QStringLiteral("/data/pelorix.thm"));
        form.fillQuickThemes();
        form.resize(1019, 689);
        form.show();
        QVERIFY(
            form.OpenLogFile(sourceFolder() + QStringLiteral("/data/samples/engine_sample.csv")));
        form.selectFirstQuickTheme();
        QVERIFY(!writeReportAndShow(
            form, m_scratch.filePath("engine_sample.html"), QStringLiteral("RPM"))
                     .isEmpty());
        // The report gets a fixed 1.5 s to appear. No signal is awaited, so a shorter pause could
        // give a picture without it.
        QTest::qWait(1500);
        shoot(&form, QStringLiteral("mainwindow.png"));
    }

    void quickChart()
    {
        TQuickChart chart(m_session);
        chart.resize(1024, 700);
        select(chart.ListBox1, QStringLiteral("RPM"));
        select(chart.ListBox2, QStringLiteral("Time"));
        select(chart.ListBox3, QStringLiteral("TPS"));
        chart.ListBox4->setCurrentRow(1); // "Greater Then"
        chart.SpinEdit2->setValue(60);
        chart.Button1->click();
        hover(&chart, chart.Chart1, chart.Series1, 700);
        shoot(&chart, QStringLiteral("quickchart.png"));
    }

    void multiChart()
    {
        TMultiChart view(m_session);
        TSetupMultigraph setup(m_session, view);
        const QStringList boxes[] = { { "RPM", "MAP" }, { "AFR", "Lambda" }, { "IgnAdv", "Knock" },
            { "Boost" }, { "ECT", "IAT", "OilP" } };
        for (int k = 1; k <= 5; ++k) {
            for (const QString& name : boxes[k - 1]) {
                setup.dropOnBox(k, name);
            }
        }
        setup.SpinEdit1->setValue(300);
        shoot(&setup, QStringLiteral("multigraphsetup.png"));
        setup.Button1->click();
        view.showNormal();
        view.resize(1024, 768);
        QCoreApplication::processEvents();
        // A Qt scroll bar clamps a value to the range it has at that moment, so the charts have to
        // be set up before this.
        view.ChartScrollBar1->setValue(1200);
        // The read-out under a mouse in the middle of the charts.
        const QPoint middle = view.Chart1->rect().center();
        view.Chart1MouseMove(middle.x(), middle.y());
        shoot(&view, QStringLiteral("multichart.png"));
    }

    void plotterGraph()
    {
        TPlotterGraph plotter(m_session);
        plotter.resize(1024, 700);
        select(plotter.ListBox1, QStringLiteral("RPM"));
        select(plotter.ListBox2, QStringLiteral("MAP"));
        plotter.Button1->click();
        hover(&plotter, plotter.Chart1, plotter.Series1, 2500);
        shoot(&plotter, QStringLiteral("plotter.png"));
    }

    void playbackAndGauges()
    {
        Tlogplayback playback(m_session);
        playback.Open();
        // Open shows row 1 and each step the next one, so 600 steps end on row 601.
        for (int i = 0; i < 600; ++i) {
            playback.Button3Click();
        }
        playback.ListBox1->setCurrentRow(1);
        shoot(&playback, QStringLiteral("playback.png"));

        // RPM and Boost with their dials, docked side by side; MAP and AFR on tabs.
        for (int column : { 1, 10, 2, 6 }) {
            playback.ListBox1->setCurrentRow(column);
            playback.AddGauge1->trigger();
        }
        TDockableForm* rpm = playback.gauge(1);
        TDockableForm* boost = playback.gauge(10);
        // The dials are shown only now, because adding a gauge hides the dials of those added
        // before.
        rpm->setDialVisible(true);
        boost->setDialVisible(true);
        // One more step after the gauges are added gives the dials a value under the scale that
        // adding them set.
        playback.Button3Click();
        rpm->move(100, 100);
        boost->move(500, 100);
        QCoreApplication::processEvents();
        // Three pixels inside the right edge at half height lies in a zone that splits; the
        // middle, used further down, gives tabs.
        const QPoint right = rpm->mapToGlobal(QPoint(rpm->width() - 3, rpm->height() / 2));
        playback.docks().dragEnd(boost, right, QPoint(10, 10));
        QCoreApplication::processEvents();
        QVERIFY(qobject_cast<TConjoinDockHost*>(rpm->host()));
        shoot(rpm->host(), QStringLiteral("gauges-split.png"));

        TDockableForm* map = playback.gauge(2);
        TDockableForm* afr = playback.gauge(6);
        map->move(100, 500);
        afr->move(500, 500);
        QCoreApplication::processEvents();
        playback.docks().dragEnd(afr, map->mapToGlobal(map->rect().center()), QPoint(10, 10));
        QCoreApplication::processEvents();
        QVERIFY(map->host());
        // Must stay wider than 100 and higher than 60, or the last test rejects the picture.
        map->host()->resize(240, 150);
        shoot(map->host(), QStringLiteral("gauges-tabs.png"));
    }

    void uploadWindow()
    {
        // A folder of logs the user picks from, shown as it would be in a home folder.
        const QString logs = m_home.path() + QStringLiteral("/logs");
        QVERIFY(QDir().mkpath(logs));
        for (const char* name : { "dyno-run1.csv", "dyno-run2.csv", "street-0612.log" }) {
            // QFile::copy does not overwrite, and its result is not looked at here; the wait for
            // three rows below is what notices a failed copy.
            QFile::copy(sourceFolder() + QStringLiteral("/data/samples/engine_sample.csv"),
                logs + QLatin1Char('/') + QLatin1String(name));
        }
        InstallRec account;
        account.loadFolder = logs;
        Session uploads(account, m_prompts);
        TForm13 upload(uploads);
        upload.Edit1->setText(QStringLiteral("logs/2024"));
        shoot(&upload, QStringLiteral("upload.png")); // lets the folder's list fill
        // The list fills while events run, so the rows are waited for. They are counted under the
        // view's root index, which is the folder shown.
        QTRY_VERIFY(
            upload.ShellListView1->model()->rowCount(upload.ShellListView1->rootIndex()) >= 3);
        const QModelIndex first
            = upload.ShellListView1->model()->index(0, 0, upload.ShellListView1->rootIndex());
        upload.ShellListView1->setCurrentIndex(first);
        // The folder names of this machine are not the user's: shown as a home folder.
        for (int i = 0; i < upload.ShellComboBox1->count(); ++i) {
            QString text = upload.ShellComboBox1->itemText(i);
            text.replace(QDir::toNativeSeparators(m_home.path()), QStringLiteral("/home/tuner"));
            upload.ShellComboBox1->setItemText(i, text);
        }
        // The first shot only let the window fill. Its name is taken off so that m_made holds it
        // once, and the second save overwrites the file.
        m_made.removeAll(QStringLiteral("upload.png"));
        shoot(&upload, QStringLiteral("upload.png"));
    }

    // Every picture the pages show is made here, and shows a window.
    void everyPictureOfThePagesIsMade()
    {
        const QDir pages(sourceFolder() + QStringLiteral("/data/help"));
        const QRegularExpression picture(QStringLiteral("src=\"images/([^\"]+)\""));
        QSet<QString> shown;
        // A page with pictures must be on this list, or the pictures made for it fail below as
        // shown nowhere.
        for (const char* page : { "index.html", "charts.html", "playback.html", "ftp.html" }) {
            QFile file(pages.filePath(page));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(page));
            for (const QRegularExpressionMatch& m : picture.globalMatch(file.readAll())) {
                shown.insert(m.captured(1));
            }
        }
        for (const QString& name : std::as_const(shown)) {
            QVERIFY2(m_made.contains(name), qPrintable(name + QStringLiteral(" is not made")));
        }
        for (const QString& name : std::as_const(m_made)) {
            QVERIFY2(shown.contains(name), qPrintable(name + QStringLiteral(" is shown nowhere")));
            // A file that cannot be read gives an image of width 0, which the size check turns
            // down.
            const QImage image(QDir(m_folder).filePath(name));
            QVERIFY2(image.width() > 100 && image.height() > 60, qPrintable(name));
            QSet<QRgb> colours;
            // Every fourth pixel each way is enough to tell an empty picture: 240 x 150 gives 60 x
            // 38 samples.
            for (int y = 0; y < image.height(); y += 4) {
                for (int x = 0; x < image.width(); x += 4) {
                    colours.insert(image.pixel(x, y));
                }
            }
            // Nine different colours among the samples are the least that passes.
            QVERIFY2(colours.size() > 8, qPrintable(name));
        }
    }
};

QTEST_MAIN(TestHelpShots)
#include "tst_helpshots.moc"
