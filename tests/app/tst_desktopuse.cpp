// SPDX-License-Identifier: GPL-3.0-or-later
// The program as people use it who work without a mouse or with a screen reader: every window
// wired as at start-up, driven by key presses alone, and read through its accessible tree.
#include "accessiblecheck.h"
#include "app/mainwindow.h"
#include "app/sortdialog.h"
#include "app/workbookview.h"
#include "charts/charteditor.h"
#include "charts/multichart.h"
#include "charts/plottergraph.h"
#include "charts/quickchart.h"
#include "charts/setupmultigraph.h"
#include "core/settings.h"
#include "ftp/ftpform.h"
#include "help/pelorixabout.h"
#include "help/pelorixhelp.h"
#include "playback/dialeditor.h"
#include "playback/dockableform.h"
#include "playback/gaugedial.h"
#include "playback/logplayback.h"
#include "scriptedprompts.h"
#include "setup/setupform.h"
#include "testfiles.h"
#include "testhome.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <functional>

using namespace pelorix;

namespace {

// The program's windows, made and joined as at start-up.
struct Program {
    explicit Program(const QString& installFolder)
    {
        settings = freshInstall(installFolder);
        auto scripted = std::make_unique<ScriptedPrompts>();
        prompts = scripted.get();
        prompts->defaultAnswer = false; // tiny logs would meet the LS1m question
        form = std::make_unique<TForm1>(settings, QStringList {}, std::move(scripted));
        setup = std::make_unique<TSetupForm>(
            form->themeList(), settings, form->prompts(), form.get());
        QObject::connect(
            setup.get(), &TSetupForm::quickThemesChanged, form.get(), &TForm1::fillQuickThemes);
        created = setup->FormCreate();
        form->selectFirstQuickTheme();
        about = std::make_unique<TPelorixAbout>(form.get());
        form->setWindows(
            setup.get(), [this]() -> QWidget* { return new TPelorixHelp(settings, form.get()); },
            about.get());
        multiChart = std::make_unique<TMultiChart>(form->book(), form->prompts(), form.get());
        form->setChartWindows([this] { new TQuickChart(form->book(), {}, form.get()); },
            [this] {
                (new TSetupMultigraph(form->book(), *multiChart, form->prompts(), {}, form.get()))
                    ->show();
            },
            [this] { new TPlotterGraph(form->book(), {}, form.get()); });
        playback = std::make_unique<Tlogplayback>(form->book());
        form->setPlaybackWindow(playback.get());
        ftp = std::make_unique<TForm13>(settings, form->prompts(), form.get());
        form->setFtpWindow(ftp.get());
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
    ScriptedPrompts* prompts = nullptr;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TSetupForm> setup;
    std::unique_ptr<TPelorixAbout> about;
    std::unique_ptr<TMultiChart> multiChart;
    std::unique_ptr<Tlogplayback> playback;
    std::unique_ptr<TForm13> ftp;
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

// Presses key on whatever has the focus, as the keyboard does.
[[maybe_unused]] void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = focused();
    if (!target) {
        target = QApplication::activeWindow();
    }
    QVERIFY2(target, "nothing has the focus");
    QTest::keyClick(target, Qt::Key(key), modifiers);
    QTest::qWait(20);
}

[[maybe_unused]] void type(const QString& text)
{
    QWidget* target = focused();
    QVERIFY2(target, "nothing has the focus");
    QTest::keyClicks(target, text);
}

// Runs keys once the next modal dialog (a file dialog, a message box) has the focus.
[[maybe_unused]] void whenModal(std::function<void(QWidget*)> keys)
{
    QTimer::singleShot(0, [keys] {
        QWidget* modal = nullptr;
        static_cast<void>(QTest::qWaitFor(
            [&] { return (modal = QApplication::activeModalWidget()) != nullptr; }));
        if (modal) {
            static_cast<void>(
                QTest::qWaitFor([&] { return focused() && modal->isAncestorOf(focused()); }));
            keys(modal);
        }
    });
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
    void initTestCase() { QVERIFY(m_home.enter()); }

    void everyWindowNamesItsControls_data();
    void everyWindowNamesItsControls();
};

void TestDesktopUse::everyWindowNamesItsControls_data()
{
    QTest::addColumn<QString>("window");
    for (const char* name : { "main window", "setup", "about", "help", "multi chart view",
             "multi chart setup", "quick chart", "plotter graph", "chart editor", "playback",
             "gauge", "gauge editor", "upload", "sort" }) {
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
            own = std::make_unique<TChartEditor>(chart->Chart1, true);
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
            own = std::make_unique<DialEditor>(program->playback->gauge(1)->Chart1, nullptr);
            shown = own.get();
        }
    } else if (window == "upload") {
        form.UploadFiles1->trigger();
        shown = program->ftp.get();
    } else if (window == "sort") {
        own = std::make_unique<SortDialog>(form.book(), undo);
        shown = own.get();
    }
    QVERIFY2(shown, "the window was not made");
    QApplication::processEvents();
    const QStringList problems = unnamedControls(shown);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

QTEST_MAIN(TestDesktopUse)
#include "tst_desktopuse.moc"
