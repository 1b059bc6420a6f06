// SPDX-License-Identifier: GPL-3.0-or-later
// The windows as a user sees them on a desktop with a window manager (run_desktop.sh starts
// both): what the screen shows, where the window manager put each window and which lies on top.
#include "app/mainwindow.h"
#include "app/messageprompts.h"
#include "app/scaletoscreen.h"
#include "charts/plottergraph.h"
#include "charts/quickchart.h"
#include "core/settings.h"
#include "ftp/ftpform.h"
#include "ftp/passwordvault.h"
#include "help/pelorixabout.h"
#include "help/pelorixhelp.h"
#include "playback/dockableform.h"
#include "playback/logplayback.h"
#include "scriptedprompts.h"
#include "setup/setupform.h"
#include "testfiles.h"
#include "testhome.h"
#include "testsession.h"
#include "writereport.h"

#include <QApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

using namespace pelorix;

namespace {

// What the screen shows in rect (global coordinates).
QImage onScreen(const QRect& rect)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The share of pixels that are the same in both pictures (of one size).
double sameShare(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull()) {
        return 0;
    }
    qint64 same = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            same += p[col] == q[col];
        }
    }
    return double(same) / (qint64(x.width()) * x.height());
}

// How much of what the screen shows over rect is widget itself (rect global, within it).
double shownShare(QWidget* widget, const QRect& rect)
{
    const QImage own = widget->grab().toImage();
    const QRect local(widget->mapFromGlobal(rect.topLeft()), rect.size());
    return sameShare(onScreen(rect), own.copy(local));
}

// The window manager has framed the window: its frame is known and the window is painted.
bool framed(QWidget* window)
{
    if (!QTest::qWaitForWindowExposed(window)) {
        return false;
    }
    const bool known = QTest::qWaitFor(
        [&] { return window->windowHandle() && !window->windowHandle()->frameMargins().isNull(); },
        5000);
    QTest::qWait(300);
    return known;
}

QWidget* topLevelTitled(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == title) {
            return w;
        }
    }
    return nullptr;
}

// Another program's window, a plain red one over rect, for as long as it runs.
std::unique_ptr<QProcess> startOtherProgram(const QRect& rect)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PELORIX_OTHER_PROGRAM"),
        QStringLiteral("%1,%2,%3,%4")
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height()));
    process->setProcessEnvironment(environment);
    process->start(QCoreApplication::applicationFilePath(), {});
    return process;
}

int otherProgram(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList r = qEnvironmentVariable("PELORIX_OTHER_PROGRAM").split(QLatin1Char(','));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Another program"));
    QPalette red = window.palette();
    red.setColor(QPalette::Window, Qt::red);
    window.setPalette(red);
    window.setAutoFillBackground(true);
    window.setGeometry(
        r.value(0).toInt(), r.value(1).toInt(), r.value(2).toInt(), r.value(3).toInt());
    window.show();
    window.raise();
    window.activateWindow();
    return app.exec();
}

// Shows window in front with the keys, as the program's menus and buttons do.
void bringUp(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT

    TestHome m_home;
    std::unique_ptr<QTemporaryDir> m_tmp;
    InstallRec m_settings;
    ScriptedPrompts* m_prompts = nullptr;
    std::unique_ptr<TestSession<ProgramSession>> m_session;
    std::unique_ptr<TForm1> m_form;

    // The main window as the program starts it: maximized, with its About box beside it.
    TForm1& startMainWindow()
    {
        m_form.reset();
        m_session = std::make_unique<TestSession<ProgramSession>>(m_settings);
        m_prompts = &m_session->prompts();
        m_prompts->defaultAnswer = false;
        m_form = std::make_unique<TForm1>(m_session->session(), QStringList {});
        new TPelorixAbout(m_session->session(), m_form.get());
        m_form->showMaximized();
        return *m_form;
    }

    QString writeLog(const QString& name)
    {
        QByteArray log = "Time,RPM,MAP\n";
        for (int r = 1; r <= 40; ++r) {
            log += QByteArray::number(r) + ',' + QByteArray::number(800 + (r * 37) % 300) + ','
                + QByteArray::number(30 + r % 7) + '\n';
        }
        return writeFileIn(*m_tmp, name, log);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.enter());
        QScreen* screen = QGuiApplication::primaryScreen();
        // The window manager's work area leaves the panel's room: it is up.
        QTRY_VERIFY_WITH_TIMEOUT(screen->availableGeometry() != screen->geometry(), 10000);
    }

    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        m_settings = freshInstall(QString());
        m_settings.saveFolder = m_tmp->path();
    }

    void cleanup()
    {
        m_form.reset();
        QTest::qWait(100);
    }

    // After the first report the menu bar was no longer painted (a black strip): the browser
    // pane joining the shown window made Qt make the window anew, and parts of it that had
    // become windows of their own stopped painting.
    void theMenuBarStillPaintsAfterTheFirstReport()
    {
        TForm1& form = startMainWindow();
        QVERIFY(framed(&form));
        QVERIFY(form.OpenLogFile(writeLog("run.csv")));
        QTest::qWait(300);
        QMenuBar* bar = form.menuBar();
        const QRect barOnScreen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        QVERIFY2(shownShare(bar, barOnScreen) > 0.97, "the menu bar before the report");
        const WId window = form.winId();
        form.CurrentTheme = { "Gold", "#ffffff", "#ff8080", "#8080ff", "#000000", "#000000",
            "#000000", "#000000", "#ffd700" };

        const QString report = m_tmp->filePath("run.html");
        QVERIFY(!writeReportAndShow(form, report, QStringLiteral("RPM")).isEmpty());
        QCOMPARE(form.HtmlPath, report);
        QTest::qWait(1000);

        QVERIFY2(shownShare(bar, barOnScreen) > 0.97, "the menu bar after the report");
        // The window was not made anew.
        QCOMPARE(form.winId(), window);
        // The pane shows the report: its heading row in the theme's top-row colour.
        const QColor top(0xff, 0xd7, 0x00);
        const QImage pane = onScreen(
            QRect(form.WebBrowser1->mapToGlobal(QPoint(0, 0)), form.WebBrowser1->size()));
        int headingPixels = 0;
        for (int y = 0; y < pane.height(); ++y) {
            for (int x = 0; x < pane.width(); ++x) {
                headingPixels += QColor(pane.pixel(x, y)) == top;
            }
        }
        QVERIFY2(headingPixels > 1000, qPrintable(QString::number(headingPixels)));
    }

    // Quick Chart, Plotter Graph and Help opened screen-sized with their title bar above the
    // screen: they could not be moved, and only Alt+F4 closed them.
    void windowsOpenWithTheirTitleBarOnTheScreen()
    {
        TForm1& form = startMainWindow();
        QVERIFY(framed(&form));
        QVERIFY(form.OpenLogFile(writeLog("run.csv")));
        // As the program wires them.
        WindowOpeners windows;
        windows.quickChart = [&form] { new TQuickChart(form.session(), &ScaleToScreen, &form); };
        windows.plotterGraph
            = [&form] { new TPlotterGraph(form.session(), &ScaleToScreen, &form); };
        QPointer<TPelorixHelp> helpWindow;
        windows.help = [&form, &helpWindow] {
            if (!helpWindow) {
                helpWindow = new TPelorixHelp(form.session(), &form);
                keepFrameOnScreen(helpWindow);
            }
            helpWindow->showMaximized();
            helpWindow->raise();
        };
        form.setWindows(windows);
        const QRect area = form.screen()->availableGeometry();

        const std::pair<QPushButton*, QString> charts[] = {
            { form.BitBtn3, QStringLiteral("Kestrel Forge : Pelorix Quick Chart") },
            { form.BitBtn5, QStringLiteral("Kestrel Forge : Pelorix Plotter Graph") },
        };
        for (const auto& [button, title] : charts) {
            button->click();
            QWidget* window = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((window = topLevelTitled(title)), 5000);
            QVERIFY(framed(window));
            QVERIFY2(area.contains(window->frameGeometry()),
                qPrintable(title + QStringLiteral(" at ")
                    + QString::number(window->frameGeometry().top())));
            window->close();
        }
        form.Help2->trigger();
        QWidget* help = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (help = topLevelTitled(QStringLiteral("Kestrel Forge : Pelorix Help"))), 5000);
        QVERIFY(framed(help));
        QVERIFY2(area.contains(help->frameGeometry()),
            qPrintable(QString::number(help->frameGeometry().top())));
    }

    // New gauge windows opened at the top left over the File menu and stayed above everything,
    // the save dialogs and other programs included; the playback window covered the setup.
    void gaugesStayAboveTheMainWindowOnly()
    {
        TForm1& form = startMainWindow();
        QVERIFY(framed(&form));
        QVERIFY(form.OpenLogFile(writeLog("run.csv")));
        Tlogplayback playback(form.session(), &form);
        playback.setScaleToScreen(&ScaleToScreen);
        const PasswordVault passwords;
        TSetupForm setup(form.session(), form.themeList(), passwords, &form);
        setup.setScaleToScreen(&ScaleToScreen);
        QVERIFY(setup.FormCreate());
        WindowOpeners windows;
        windows.playback = [&playback] {
            playback.Open();
            bringUp(&playback);
        };
        windows.setup = [&setup] { bringUp(&setup); };
        form.setWindows(windows);
        QTest::qWait(1200); // the windows fit themselves to the screen a second after start

        form.BitBtn6->click();
        QVERIFY(framed(&playback));
        playback.ListBox1->setCurrentRow(1);
        playback.AddGauge1->trigger();
        TDockableForm* gauge = playback.gauge(1);
        QVERIFY(framed(gauge));
        const QRect area = form.screen()->availableGeometry();
        const QRect gaugeFrame = gauge->frameGeometry();
        QVERIFY(area.contains(gaugeFrame));
        QVERIFY(!gaugeFrame.intersects(playback.frameGeometry()));
        QMenuBar* bar = form.menuBar();
        const QRect fileMenu = bar->actionGeometry(form.File1->menuAction())
                                   .translated(bar->mapToGlobal(QPoint(0, 0)));
        QVERIFY(!gaugeFrame.intersects(fileMenu));

        // Above the main window when the user works in it.
        form.raise();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::qWait(300);
        const QRect gaugeArea(gauge->mapToGlobal(QPoint(0, 0)), gauge->size());
        QVERIFY2(shownShare(gauge, gaugeArea) > 0.9, "the gauge under the main window");

        // Below a dialog of the main window moved over it.
        QFileDialog* dialog = form.OpenDialog1;
        dialog->show();
        QVERIFY(framed(dialog));
        dialog->move(gaugeFrame.topLeft() - QPoint(40, 40));
        QTest::qWait(500);
        const QRect underDialog
            = gaugeArea.intersected(QRect(dialog->mapToGlobal(QPoint(0, 0)), dialog->size()));
        QVERIFY(underDialog.width() > 40 && underDialog.height() > 40);
        QVERIFY2(shownShare(dialog, underDialog) > 0.9, "the dialog under the gauge");
        dialog->reject();

        // Below another program's window.
        auto other = startOtherProgram(gaugeArea.adjusted(-20, -20, 20, 20));
        QVERIFY(other->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QImage shown = onScreen(gaugeArea);
                QImage red(shown.size(), QImage::Format_RGB32);
                red.fill(Qt::red);
                return sameShare(shown, red) > 0.95;
            }(),
            10000);
        other->kill();
        other->waitForFinished();

        // The setup window comes in front of the playback window.
        form.Setup1->trigger();
        QVERIFY(framed(&setup));
        QTest::qWait(300);
        const QRect overlap
            = QRect(setup.mapToGlobal(QPoint(0, 0)), setup.size())
                  .intersected(QRect(playback.mapToGlobal(QPoint(0, 0)), playback.size()));
        QVERIFY(overlap.width() > 40 && overlap.height() > 40);
        QVERIFY2(shownShare(&setup, overlap) > 0.9, "the setup window under the playback");
    }

    // After OK on an error of the upload window the main window came to the front over it.
    void aBoxLeavesTheWindowThatRaisedItInFront()
    {
        TForm1& form = startMainWindow();
        QVERIFY(framed(&form));
        TForm13 ftp(form.session(), &form);
        WindowOpeners windows;
        windows.ftp = [&ftp] { bringUp(&ftp); };
        form.setWindows(windows);
        form.UploadFiles1->trigger();
        QVERIFY(framed(&ftp));
        QVERIFY(QTest::qWaitForWindowActive(&ftp));
        QTimer::singleShot(300, [] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        MessagePrompts(&form).error(QStringLiteral("Couldn't connect to server"));
        QTest::qWait(700);
        QTRY_COMPARE(QApplication::activeWindow(), &ftp);
        const QRect ftpArea(ftp.mapToGlobal(QPoint(0, 0)), ftp.size());
        QVERIFY2(shownShare(&ftp, ftpArea) > 0.9, "the upload window under the main window");
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("PELORIX_OTHER_PROGRAM")) {
        return otherProgram(argc, argv);
    }
    // As the program starts: the browser panes share their graphics contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestDesktop test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop.moc"
