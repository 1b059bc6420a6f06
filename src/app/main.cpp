// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktopintegration.h"
#include "app/guardedapplication.h"
#include "app/instanceguard.h"
#include "app/mainwindow.h"
#include "app/messageprompts.h"
#include "app/programsession.h"
#include "app/scaletoscreen.h"
#include "charts/bintablewindow.h"
#include "charts/findpulls.h"
#include "charts/multichart.h"
#include "charts/plottergraph.h"
#include "charts/quickchart.h"
#include "charts/setupmultigraph.h"
#include "core/version.h"
#include "core/wholefilewriter.h"
#include "ftp/ftpclient.h"
#include "ftp/ftpform.h"
#include "ftp/passwordvault.h"
#include "help/pelorixabout.h"
#include "help/pelorixhelp.h"
#include "playback/logplayback.h"
#include "setup/setupform.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <unistd.h>

int main(int argc, char* argv[])
{
    pelorix::ignoreFileSizeSignal();
    // The browser's sandbox cannot start as root; only then it is turned off.
    if (geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The FTP library sets itself up once, before any thread of ours starts.
    pelorix::FtpClient::initLibrary();
    pelorix::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelorix2"));
    QApplication::setApplicationVersion(pelorix::versionText);
    pelorix::joinDesktop(app);

    pelorix::InstanceGuard guard;
    try {
        if (guard.AlreadyRunning(QStringLiteral("{53F0DF5B-B69D-40B7-9B2C-A9E515CCFC80}"),
                QStringLiteral("TForm1"), true)) {
            return 0;
        }
    } catch (...) {
        pelorix::MessagePrompts().error(pelorix::failureText(std::current_exception()));
        return 1;
    }

    // The session comes first and goes last: every window below ends before what it reads.
    pelorix::MessagePrompts prompts;
    app.setPrompts(&prompts);
    const auto lastResortEnds = qScopeGuard([&app] { app.setPrompts(nullptr); });
    pelorix::ProgramSession session(pelorix::installrec, prompts);
    pelorix::TForm1 form(session, guard.parameters());
    prompts.setParentWindow(&form);
    pelorix::TPelorixAbout about(session, &form);
    // The windows that show or send the FTP password open it through the one vault.
    const pelorix::PasswordVault passwords;
    pelorix::TSetupForm setup(session, session.themes(), passwords, &form);
    setup.setScaleToScreen(&pelorix::ScaleToScreen);
    QObject::connect(
        &setup, &pelorix::TSetupForm::quickThemesChanged, &form, &pelorix::TForm1::fillQuickThemes);
    QObject::connect(
        &setup, &pelorix::TSetupForm::fatalThemeError, &app, [] { QCoreApplication::exit(1); });
    // Without its themes the program cannot write a report: it ends before its window shows.
    if (!setup.FormCreate()) {
        return 1;
    }
    form.selectFirstQuickTheme();
    // The help viewer holds a browser, which takes a moment to start: it is made on first use.
    QPointer<pelorix::TPelorixHelp> help;
    // The multi-chart view exists, hidden, from start-up; the chart buttons make new windows.
    pelorix::TMultiChart multiChart(session, &form);
    multiChart.setScaleToScreen(&pelorix::ScaleToScreen);
    // Then, as at every start: the playback window with its gauges, then the upload window.
    pelorix::Tlogplayback playback(session, &form);
    playback.setScaleToScreen(&pelorix::ScaleToScreen);
    playback.setLayoutFile(pelorix::gaugeLayoutFile());
    pelorix::TForm13 ftp(session, &form);

    auto bringUp = [](QWidget* window) {
        window->show();
        window->raise();
        window->activateWindow();
    };
    pelorix::WindowOpeners windows;
    windows.setup = [&] { bringUp(&setup); };
    windows.help = [&] {
        if (!help) {
            help = new pelorix::TPelorixHelp(session, &form);
            pelorix::keepFrameOnScreen(help);
        }
        help->showMaximized();
        help->raise();
    };
    windows.about = [&] {
        about.show();
        about.raise();
    };
    windows.playback = [&] {
        playback.Open();
        bringUp(&playback); // opened by a press, it takes the keys
    };
    windows.playRequest = [&] { playback.Open(); };
    windows.ftp = [&] { bringUp(&ftp); };
    // Quick charts and plotters show themselves a second after they are made.
    windows.quickChart = [&] { new pelorix::TQuickChart(session, &pelorix::ScaleToScreen, &form); };
    windows.multiChart = [&] {
        (new pelorix::TSetupMultigraph(session, multiChart, &pelorix::ScaleToScreen, &form))
            ->show();
    };
    windows.plotterGraph
        = [&] { new pelorix::TPlotterGraph(session, &pelorix::ScaleToScreen, &form); };
    windows.table = [&] { (new pelorix::TBinTableWindow(session, &form))->show(); };
    windows.findPulls = [&] { (new pelorix::TFindPulls(session, &form))->show(); };
    form.setWindows(std::move(windows));
    QObject::connect(
        &guard, &pelorix::InstanceGuard::handOffReceived, &form, &pelorix::TForm1::WMCopyData);

    form.showMaximized();
    return app.exec();
}
