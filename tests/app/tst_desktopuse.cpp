// SPDX-License-Identifier: GPL-3.0-or-later
// The program as people use it who work without a mouse or with a screen reader: every window
// wired as at start-up, driven by key presses alone, and read through its accessible tree.
#include "accessiblecheck.h"
#include "app/desktopintegration.h"
#include "app/mainwindow.h"
#include "app/openasdialog.h"
#include "app/scaletoscreen.h"
#include "app/sortdialog.h"
#include "app/workbookview.h"
#include "charts/charteditor.h"
#include "charts/multichart.h"
#include "charts/plottergraph.h"
#include "charts/quickchart.h"
#include "charts/setupmultigraph.h"
#include "core/settings.h"
#include "ftp/ftpform.h"
#include "ftp/passwordvault.h"
#include "help/pelorixabout.h"
#include "help/pelorixhelp.h"
#include "playback/dialeditor.h"
#include "playback/dockableform.h"
#include "playback/gaugedial.h"
#include "playback/logplayback.h"
#include "scriptedprompts.h"
#include "setup/setupform.h"
#include "showncaption.h"
#include "testfiles.h"
#include "testhome.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <functional>

using namespace pelorix;

namespace {

// The program's windows, made and joined as at start-up.
struct Program {
    explicit Program(const QString& installFolder)
    {
        settings = freshInstall(installFolder);
        prompts = &scripted;
        prompts->defaultAnswer = false; // tiny logs would meet the LS1m question
        session = std::make_unique<ProgramSession>(settings, scripted);
        form = std::make_unique<TForm1>(*session, QStringList {});
        setup = std::make_unique<TSetupForm>(*session, session->themes(), passwords, form.get());
        QObject::connect(
            setup.get(), &TSetupForm::quickThemesChanged, form.get(), &TForm1::fillQuickThemes);
        created = setup->FormCreate();
        form->selectFirstQuickTheme();
        about = std::make_unique<TPelorixAbout>(*session, form.get());
        multiChart = std::make_unique<TMultiChart>(*session, form.get());
        playback = std::make_unique<Tlogplayback>(*session);
        ftp = std::make_unique<TForm13>(*session, form.get());
        auto bringUp = [](QWidget* window) {
            window->show();
            window->raise();
            window->activateWindow();
        };
        WindowOpeners windows;
        windows.setup = [this, bringUp] { bringUp(setup.get()); };
        windows.help = [this] {
            if (!help) {
                help = new TPelorixHelp(*session, form.get());
            }
            help->showMaximized();
            help->raise();
        };
        windows.about = [this] {
            about->show();
            about->raise();
        };
        windows.playback = [this, bringUp] {
            playback->Open();
            bringUp(playback.get());
        };
        windows.playRequest = [this] { playback->Open(); };
        windows.ftp = [this, bringUp] { bringUp(ftp.get()); };
        windows.quickChart = [this] { new TQuickChart(*session, {}, form.get()); };
        windows.multiChart
            = [this] { (new TSetupMultigraph(*session, *multiChart, {}, form.get()))->show(); };
        windows.plotterGraph = [this] { new TPlotterGraph(*session, {}, form.get()); };
        form->setWindows(std::move(windows));
    }

    ~Program()
    {
        ftp.reset();
        playback.reset();
        multiChart.reset();
        about.reset();
        setup.reset();
        form.reset();
    }

    InstallRec settings;
    ScriptedPrompts scripted;
    ScriptedPrompts* prompts = nullptr;
    std::unique_ptr<ProgramSession> session;
    std::unique_ptr<TForm1> form;
    const PasswordVault passwords;
    std::unique_ptr<TSetupForm> setup;
    std::unique_ptr<TPelorixAbout> about;
    std::unique_ptr<TMultiChart> multiChart;
    std::unique_ptr<Tlogplayback> playback;
    std::unique_ptr<TForm13> ftp;
    QPointer<TPelorixHelp> help;
    bool created = false;
};

// The window of class T that shows last, once it shows.
template <class T> T* shownWindow(QWidget* owner, int timeout = 10000)
{
    T* found = nullptr;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            const QList<T*> windows = owner->findChildren<T*>();
            found = windows.isEmpty() || !windows.last()->isVisible() ? nullptr : windows.last();
            return found != nullptr;
        },
        timeout));
    return found;
}

QWidget* focused() { return QApplication::focusWidget(); }

// The window manager gives the keys back to window when the one above it goes; the offscreen
// platform leaves that to the test.
bool backTo(QWidget* window)
{
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 500)) {
        window->activateWindow();
    }
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == window; });
}

// Presses key on whatever has the focus, as the keyboard does.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = focused();
    if (!target) {
        target = QApplication::activeWindow();
    }
    QVERIFY2(target, "nothing has the focus");
    QTest::keyClick(target, Qt::Key(key), modifiers);
    QTest::qWait(20);
}

void type(const QString& text)
{
    QWidget* target = focused();
    QVERIFY2(target, "nothing has the focus");
    QTest::keyClicks(target, text);
}

// Runs keys once the next modal dialog (a file dialog, a message box) has the focus. It polls
// rather than waits: a button's key clicks it a moment later, and the dialog's own loop must
// not run beneath a wait of ours.
void whenModal(std::function<void(QWidget*)> keys)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, keys] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && focused() && modal->isAncestorOf(focused())) {
            poll->stop();
            poll->deleteLater();
            keys(modal);
        }
    });
    poll->start();
}

} // namespace

class TestDesktopUse : public QObject {
    Q_OBJECT

    TestHome m_home;
    std::unique_ptr<QTemporaryDir> m_tmp;

    std::unique_ptr<Program> start()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        const QString themes = programDataFolder() + QStringLiteral("/pelorix.thm");
        writeBytes(m_tmp->filePath(QStringLiteral("pelorix.thm")), readBytes(themes));
        auto program = std::make_unique<Program>(m_tmp->path());
        if (!program->created) {
            return nullptr;
        }
        program->form->resize(1000, 700);
        program->form->show();
        program->form->activateWindow();
        if (!QTest::qWaitForWindowActive(program->form.get())) {
            qWarning("main window not active");
        }
        return program;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.enter());
        joinDesktop(*qApp);
    }

    void everyWindowNamesItsControls_data();
    void everyWindowNamesItsControls();
    void aReportAndEveryWindowByKeysAlone();
    void focusLeavesTheGridAndComesBack();
    void gridMenuKeysReachTheirItems();
    void aLargeDesktopFontCutsNothing();
    void everyWindowFitsTheScreen();
};

void TestDesktopUse::everyWindowNamesItsControls_data()
{
    QTest::addColumn<QString>("window");
    for (const char* name : { "main window", "setup", "about", "help", "multi chart view",
             "multi chart setup", "quick chart", "plotter graph", "chart editor", "playback",
             "gauge", "gauge editor", "upload", "sort", "open as" }) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

void TestDesktopUse::everyWindowNamesItsControls()
{
    QFETCH(QString, window);
    auto program = start();
    QVERIFY(program);
    TForm1& form = *program->form;
    QVERIFY(
        form.OpenLogFile(writeFileIn(*m_tmp, "run.csv", "Time,RPM,AFR\n1,800,14.7\n2,900,14.2\n")));
    QUndoStack undo;
    std::unique_ptr<QWidget> own;
    QWidget* shown = nullptr;
    if (window == "main window") {
        shown = &form;
    } else if (window == "setup") {
        shown = program->setup.get();
    } else if (window == "about") {
        shown = program->about.get();
    } else if (window == "help") {
        form.Help2->trigger();
        shown = form.findChild<TPelorixHelp*>();
    } else if (window == "multi chart view") {
        shown = program->multiChart.get();
    } else if (window == "multi chart setup") {
        form.BitBtn4->click();
        shown = form.findChild<TSetupMultigraph*>();
    } else if (window == "quick chart" || window == "chart editor") {
        form.BitBtn3->click();
        auto* chart = shownWindow<TQuickChart>(&form);
        shown = chart;
        if (chart && window == "chart editor") {
            own = std::make_unique<TChartEditor>(chart->Chart1, true, *program->prompts);
            shown = own.get();
        }
    } else if (window == "plotter graph") {
        form.BitBtn5->click();
        shown = shownWindow<TPlotterGraph>(&form);
    } else if (window == "playback" || window == "gauge" || window == "gauge editor") {
        form.BitBtn6->click();
        shown = program->playback.get();
        if (window != "playback") {
            shown = program->playback->gauge(1);
        }
        if (window == "gauge editor") {
            own = std::make_unique<DialEditor>(
                program->playback->gauge(1)->Chart1, *program->prompts, nullptr);
            shown = own.get();
        }
    } else if (window == "upload") {
        form.UploadFiles1->trigger();
        shown = program->ftp.get();
    } else if (window == "sort") {
        own = std::make_unique<SortDialog>(form.book(), undo);
        shown = own.get();
    } else if (window == "open as") {
        own = std::make_unique<OpenAsDialog>(QStringLiteral("run.csv"),
            LogHead { "Time;RPM;AFR\n1;800;14,7\n2;900;14,2\n", true }, false, *program->prompts);
        shown = own.get();
    }
    QVERIFY2(shown, "the window was not made");
    QApplication::processEvents();
    const QStringList problems = unnamedControls(shown);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

// From start to a report in a chosen theme, then each chart window, playback, upload and help
// opened and closed again, with nothing but key presses.
void TestDesktopUse::aReportAndEveryWindowByKeysAlone()
{
    auto program = start();
    QVERIFY(program);
    TForm1& form = *program->form;
    QCOMPARE(QApplication::activeWindow(), &form);
    const QString log = writeFileIn(*m_tmp, "run.csv", "Time,RPM,AFR\n1,800,14.7\n2,900,14.2\n");

    // File > Open: the name typed into the dialog, Enter.
    whenModal([log](QWidget*) {
        type(log);
        press(Qt::Key_Return);
    });
    press(Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(form.book().NumSheets(), 2);
    QCOMPARE(form.book().SheetTitle(1), QStringLiteral("run.csv"));
    QVERIFY(backTo(&form));

    // Quick Themes by its key, the second theme by the arrow key.
    press(Qt::Key_E, Qt::AltModifier);
    QCOMPARE(focused(), form.listbox1);
    press(Qt::Key_Down);
    const Theme second = form.themeList().at(1);
    QCOMPARE(form.CurrentTheme[0], second[0]);

    // Convert to HTML: the proposed file name taken with Enter; the report has the theme's colours.
    whenModal([](QWidget*) { press(Qt::Key_Return); });
    press(Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!form.HtmlPath.isEmpty(), 20000);
    QVERIFY(backTo(&form));
    const QByteArray report = readBytes(form.HtmlPath);
    QVERIFY2(report.contains(second[8].toUtf8()), report.left(400).constData());

    auto opensAndCloses = [&](int key, Qt::KeyboardModifiers mods, const char* name) {
        press(key, mods);
        QWidget* opened = nullptr;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                opened = QApplication::activeWindow();
                return opened && opened != &form;
            },
            10000));
        QVERIFY2(opened && opened != &form, name);
        QVERIFY2(opened->isVisible(), name);
        const QPointer<QWidget> window = opened;
        press(Qt::Key_Escape);
        QTRY_VERIFY2(!window || !window->isVisible(), name);
        QVERIFY2(backTo(&form), name);
    };
    opensAndCloses(Qt::Key_Q, Qt::AltModifier, "quick chart");
    QCOMPARE(form.findChildren<TQuickChart*>().size(), 0); // closed, so gone
    opensAndCloses(Qt::Key_P, Qt::AltModifier, "plotter graph");
    opensAndCloses(Qt::Key_L, Qt::AltModifier, "playback");
    opensAndCloses(Qt::Key_F1, Qt::NoModifier, "help");

    // Multi Chart: the values moved into the boxes, the view opened, then both closed.
    press(Qt::Key_M, Qt::AltModifier);
    auto* setup = shownWindow<TSetupMultigraph>(&form);
    QVERIFY(setup);
    QTRY_COMPARE(QApplication::activeWindow(), setup);
    press(Qt::Key_V, Qt::AltModifier);
    QTRY_COMPARE(setup->boxNames(1), (QStringList { "Time", "RPM", "AFR" }));
    press(Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activeWindow(), program->multiChart.get());
    press(Qt::Key_Escape);
    QTRY_VERIFY(!program->multiChart->isVisible());
    QVERIFY(backTo(setup));
    const QPointer<TSetupMultigraph> closing = setup;
    press(Qt::Key_Escape);
    QTRY_VERIFY(!closing);

    // FTP > Upload Files through the menu bar: File, then right to FTP, Enter.
    QVERIFY(backTo(&form));
    press(Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(form.File1->isVisible());
    QTest::keyClick(form.File1, Qt::Key_Right);
    QTRY_VERIFY(form.FTP1->isVisible());
    QTest::keyClick(form.FTP1, Qt::Key_Return);
    QTRY_COMPARE(QApplication::activeWindow(), program->ftp.get());
    press(Qt::Key_Escape);
    QTRY_VERIFY(!program->ftp->isVisible());
    QVERIFY2(program->prompts->errors.isEmpty(), qPrintable(program->prompts->errors.join(u'\n')));
}

// The grid takes Tab for its cells; Ctrl+Tab and F6 leave it for the sheet tabs and the
// buttons, Ctrl+Shift+Tab goes back, and Shift+F10 opens its menu.
void TestDesktopUse::focusLeavesTheGridAndComesBack()
{
    auto program = start();
    QVERIFY(program);
    TForm1& form = *program->form;
    QVERIFY(form.OpenLogFile(writeFileIn(*m_tmp, "run.csv", "Time,RPM\n1,800\n2,900\n")));
    QTableView* table = form.F1Book1->activeTable();
    table->setFocus();
    QTRY_COMPARE(focused(), table);
    press(Qt::Key_Tab);
    QCOMPARE(focused(), table); // a cell further on
    QCOMPARE(table->currentIndex().column(), 1);

    auto* tabs = form.F1Book1->findChild<QTabBar*>();
    press(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(focused(), tabs);
    press(Qt::Key_Right); // the sheet tabs take the arrows
    QCOMPARE(form.book().Sheet(), 2);
    press(Qt::Key_Left);
    QCOMPARE(form.book().Sheet(), 1);
    press(Qt::Key_Tab);
    QCOMPARE(focused(), static_cast<QWidget*>(form.SpeedButton1));

    form.F1Book1->activeTable()->setFocus();
    press(Qt::Key_F6);
    QCOMPARE(focused(), tabs);
    form.F1Book1->activeTable()->setFocus();
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(focused() && !form.F1Book1->isAncestorOf(focused()));

    form.F1Book1->activeTable()->setFocus();
    press(Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(form.PopupMenu1->isVisible());
    QTest::keyClick(form.PopupMenu1, Qt::Key_Escape);
    QTRY_VERIFY(!form.PopupMenu1->isVisible());
}

// Two items of the grid's menu on one key only move the highlight between them: R reached
// neither Delete Row nor the greyed Graph Column, U neither Update Auto Widths nor Undo.
void TestDesktopUse::gridMenuKeysReachTheirItems()
{
    auto program = start();
    QVERIFY(program);
    TForm1& form = *program->form;
    QVERIFY(form.OpenLogFile(writeFileIn(*m_tmp, "run.csv", "Time,RPM\n1,800\n2,900\n3,950\n")));
    QMap<QChar, QStringList> byKey; // the items on each key
    for (QAction* action : form.PopupMenu1->actions()) {
        const QKeySequence key = QKeySequence::mnemonic(action->text());
        if (!key.isEmpty()) {
            byKey[QChar(key[0].key())] << action->text();
        }
    }
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
        QVERIFY2(it.value().size() == 1, qPrintable(it.value().join(u", ")));
    }

    QTableView* table = form.F1Book1->activeTable();
    table->setFocus();
    table->setCurrentIndex(table->model()->index(1, 0));
    QTRY_COMPARE(focused(), table);
    auto menuKey = [&](int key) {
        press(Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(form.PopupMenu1->isVisible());
        QTest::keyClick(form.PopupMenu1, Qt::Key(key));
        QTRY_VERIFY(!form.PopupMenu1->isVisible());
        QApplication::processEvents();
    };
    program->prompts->answers = { true };
    menuKey(Qt::Key_R);
    QCOMPARE(program->prompts->questions, QStringList { "Delete Row ?" });
    QCOMPARE(form.book().CellNumber(2, 2), 950.0);
    menuKey(Qt::Key_N); // Undo
    QCOMPARE(form.book().CellNumber(2, 2), 900.0);
    QVERIFY2(program->prompts->errors.isEmpty(), qPrintable(program->prompts->errors.join(u'\n')));
}

// At a 14 point desktop font the main window's font followed only in the grid, playback's
// fixed widths cut their captions and the setup dialog grew past the screen.
void TestDesktopUse::aLargeDesktopFontCutsNothing()
{
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSize(14);
    QApplication::setFont(large);
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    const QPalette light = QApplication::palette();
    QApplication::setPalette(dark);
    auto restore = qScopeGuard([&] {
        QApplication::setFont(before);
        QApplication::setPalette(light);
    });
    auto program = start();
    QVERIFY(program);
    TForm1& form = *program->form;
    // Arial 8 bold at an 8 point desktop font, so 14 point at this one.
    QCOMPARE(form.font().pointSize(), 14);
    QVERIFY(form.font().bold());
    // Until a report shows, the pane is the palette's ground, not a white block.
    auto* pane = form.findChild<QWidget*>(QStringLiteral("browserPlaceholder"));
    QVERIFY(pane);
    QCOMPARE(pane->palette().color(pane->backgroundRole()), QColor(30, 30, 30));

    auto fits = [](QAbstractButton* button) {
        const QFontMetrics metrics(button->font());
        return button->width() >= metrics.horizontalAdvance(shownCaption(button->text()));
    };
    QVERIFY(form.OpenLogFile(writeFileIn(*m_tmp, "run.csv", "Time,RPM\n1,800\n2,900\n")));
    form.BitBtn6->click();
    Tlogplayback& playback = *program->playback;
    QTRY_VERIFY(playback.isVisible());
    for (QPushButton* b : { playback.Button1, playback.Button2, playback.Button3, playback.Button4,
             playback.Button5 }) {
        QVERIFY2(fits(b), qPrintable(b->text()));
    }
    QVERIFY(playback.StatusPanel1->width()
        >= playback.StatusPanel1->fontMetrics().horizontalAdvance(QStringLiteral("Current Row")));
    QVERIFY(program->playback->gauge(1)->width() > 100); // room for its title "RPM"

    TSetupForm& setup = *program->setup;
    setup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&setup));
    const QRect free = setup.screen()->availableGeometry();
    QVERIFY2(free.contains(setup.geometry()),
        qPrintable(QStringLiteral("%1x%2 on %3x%4")
                       .arg(setup.width())
                       .arg(setup.height())
                       .arg(free.width())
                       .arg(free.height())));
    for (int page = 0; page < setup.PageControl1->count(); ++page) {
        setup.PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        for (QPushButton* b : setup.PageControl1->currentWidget()->findChildren<QPushButton*>()) {
            QVERIFY2(fits(b), qPrintable(b->text()));
        }
    }
}

// Run on a netbook's 1024 x 600 screen too (a CTest entry of its own): the upload window, of
// a fixed size, ran 80 pixels below the bottom edge, its status lines out of reach, and the
// quick chart, held by its column of controls, 90 pixels.
void TestDesktopUse::everyWindowFitsTheScreen()
{
    auto program = start();
    QVERIFY(program);
    TForm1& form = *program->form;
    QVERIFY(
        form.OpenLogFile(writeFileIn(*m_tmp, "run.csv", "Time,RPM,AFR\n1,800,14.7\n2,900,14.2\n")));
    const QRect area = form.screen()->availableGeometry();
    if (area.size() != QSize(1024, 600)) {
        QSKIP("for the netbook's screen, as tst_desktopuse_netbook runs it");
    }
    form.setGeometry(area);
    const auto fits = [&](QWidget* window, const char* name) {
        QVERIFY2(window, name);
        QTRY_VERIFY2(window->isVisible(), name);
        QApplication::processEvents();
        QVERIFY2(area.contains(window->frameGeometry()),
            qPrintable(QStringLiteral("%1: %2x%3 at %4,%5 on %6x%7")
                           .arg(QLatin1String(name))
                           .arg(window->frameGeometry().width())
                           .arg(window->frameGeometry().height())
                           .arg(window->frameGeometry().x())
                           .arg(window->frameGeometry().y())
                           .arg(area.width())
                           .arg(area.height())));
    };
    form.UploadFiles1->trigger();
    fits(program->ftp.get(), "upload");
    form.Setup1->trigger();
    fits(program->setup.get(), "setup");
    form.BitBtn6->click();
    fits(program->playback.get(), "playback");
    form.BitBtn4->click();
    fits(shownWindow<TSetupMultigraph>(&form), "multi chart setup");
    // Fitted as the program fits them: the quick chart's buttons lay below the edge.
    new TQuickChart(*program->session, &ScaleToScreen, &form);
    fits(shownWindow<TQuickChart>(&form), "quick chart");
    new TPlotterGraph(*program->session, &ScaleToScreen, &form);
    fits(shownWindow<TPlotterGraph>(&form), "plotter");
}

QTEST_MAIN(TestDesktopUse)
#include "tst_desktopuse.moc"
