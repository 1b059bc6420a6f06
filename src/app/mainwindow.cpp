// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"

#include "app/messageprompts.h"
#include "app/progressrunner.h"
#include "app/scaletoscreen.h"
#include "app/workbookview.h"
#include "core/settings.h"
#include "core/version.h"
#include "report/trendreport.h"
#include "workbook/logimport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace pelorix {

namespace {

const QString openFilter
    = QStringLiteral("CSV File (*.CSV *.csv);;LOG File (*.LOG *.log);;XLS File (*.XLS *.xls)");

template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QAction* namedAction(QMenu* menu, const QString& caption, const char* name)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

TForm1::TForm1(const QStringList& parameters, std::unique_ptr<Prompts> prompts, QWidget* parent)
    : QMainWindow(parent)
    , m_prompts(prompts ? std::move(prompts) : std::make_unique<MessagePrompts>(this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(applicationTitle);
    buildWindow();
    buildMenus();
    buildPopupMenu();
    buildBrowserMenu();
    SaveDialog1 = named(new QFileDialog(this), "SaveDialog1");
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    // A report of the same name is replaced without a question.
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);
    SaveDialog1->setNameFilters(
        { QStringLiteral("HTML File (*.html *.htm)"), QStringLiteral("All files (*)") });
    SaveDialog1->setDefaultSuffix(QStringLiteral("html"));

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1.start();
    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer2.setInterval(1000);
    connect(&Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    Timer2.start();

    FormCreate(parameters);
}

TForm1::~TForm1() = default;

void TForm1::buildWindow()
{
    QFont font(QStringLiteral("Arial"), 8);
    font.setBold(true);
    setFont(font);
    setMinimumSize(480, 570);
    setMaximumSize(4444, 4444);
    resize(1019, 689);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);

    GroupBox2 = named(new QGroupBox(QStringLiteral("HTML Conversion")), "GroupBox2");
    auto* paneLayout = new QVBoxLayout(GroupBox2);
    paneLayout->setContentsMargins(4, 4, 4, 4);
    m_browserPane = new QWidget;
    paneLayout->addWidget(m_browserPane);
    m_browserStack = new QStackedLayout(m_browserPane);
    auto* placeholder = named(new QWidget, "browserPlaceholder");
    placeholder->setAutoFillBackground(true);
    QPalette pal = placeholder->palette();
    pal.setColor(QPalette::Window, Qt::white);
    placeholder->setPalette(pal);
    m_browserStack->addWidget(placeholder);
    layout->addWidget(GroupBox2, 217);

    GroupBox3 = named(new QGroupBox(QStringLiteral("Opened Log Files")), "GroupBox3");
    auto* bookLayout = new QVBoxLayout(GroupBox3);
    bookLayout->setContentsMargins(4, 4, 4, 4);
    F1Book1 = named(new WorkbookView(m_book), "F1Book1");
    QFont gridFont = F1Book1->font();
    gridFont.setBold(false);
    F1Book1->setFont(gridFont);
    F1Book1->setToolTip(QStringLiteral("Right Click for Options"));
    bookLayout->addWidget(F1Book1);
    layout->addWidget(GroupBox3, 265);

    auto* buttons = new QHBoxLayout;
    SpeedButton1 = named(new QToolButton, "SpeedButton1");
    SpeedButton1->setToolTip(QStringLiteral("Show HTML in Browser"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    SpeedButton1->setIconSize(QSize(28, 28));
    SpeedButton1->setAutoRaise(true);
    buttons->addWidget(SpeedButton1);
    buttons->addStretch(1);
    auto makeButton = [&](const QString& caption, const char* name) {
        auto* b = named(new QPushButton(caption), name);
        b->setMinimumSize(129, 41);
        buttons->addWidget(b);
        buttons->addSpacing(15);
        return b;
    };
    BitBtn6 = makeButton(QStringLiteral("Log Playback"), "BitBtn6");
    BitBtn2 = makeButton(QStringLiteral("Convert to HTML"), "BitBtn2");
    BitBtn5 = makeButton(QStringLiteral("Plotter Graph"), "BitBtn5");
    BitBtn3 = makeButton(QStringLiteral("Quick Chart"), "BitBtn3");
    BitBtn4 = makeButton(QStringLiteral("Multi Chart"), "BitBtn4");
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto* bottom = new QHBoxLayout;
    GroupBox4 = named(new QGroupBox(QStringLiteral("Settings")), "GroupBox4");
    auto* settings = new QHBoxLayout(GroupBox4);
    Label1 = named(new QLabel(QStringLiteral("HTML Title")), "Label1");
    Edit1 = named(new QLineEdit, "Edit1");
    Label1->setBuddy(Edit1);
    CheckBox1 = named(new QCheckBox(QStringLiteral("Bold Text")), "CheckBox1");
    CheckBox2 = named(new QCheckBox(QStringLiteral("Disable Colors")), "CheckBox2");
    settings->addWidget(Label1);
    settings->addWidget(Edit1, 1);
    settings->addSpacing(12);
    settings->addWidget(CheckBox1);
    settings->addWidget(CheckBox2);
    GroupBox4->setFixedHeight(97);
    bottom->addWidget(GroupBox4, 729);

    GroupBox1 = named(new QGroupBox(QStringLiteral("Quick Themes")), "GroupBox1");
    auto* themes = new QVBoxLayout(GroupBox1);
    themes->setContentsMargins(4, 4, 4, 4);
    listbox1 = named(new QListWidget, "listbox1");
    themes->addWidget(listbox1);
    GroupBox1->setFixedHeight(97);
    bottom->addWidget(GroupBox1, 273);
    layout->addLayout(bottom);

    setCentralWidget(central);
    setAcceptDrops(true);
}

void TForm1::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    File1 = named(bar->addMenu(QStringLiteral("&File")), "File1");
    Open1 = namedAction(File1, QStringLiteral("&Open"), "Open1");
    Open1->setShortcut(QKeySequence::Open);
    Setup1 = namedAction(File1, QStringLiteral("&Setup"), "Setup1");
    Exit1 = namedAction(File1, QStringLiteral("&Exit"), "Exit1");
    Exit1->setShortcut(QKeySequence::Quit);
    N1 = namedAction(File1, QStringLiteral("-"), "N1");
    N1->setVisible(false);
    FTP1 = named(bar->addMenu(QStringLiteral("FTP")), "FTP1");
    UploadFiles1 = namedAction(FTP1, QStringLiteral("Upload Files"), "UploadFiles1");
    Help1 = named(bar->addMenu(QStringLiteral("&Help")), "Help1");
    Help2 = namedAction(Help1, QStringLiteral("Pelorix &Help"), "Help2");
    Help2->setShortcut(QKeySequence::HelpContents);
    AboutPelorix1 = namedAction(Help1, QStringLiteral("&About Pelorix"), "AboutPelorix1");

    connect(Open1, &QAction::triggered, this, &TForm1::Open1Click);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
}

void TForm1::buildPopupMenu()
{
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    struct Item {
        const char* name;
        const char* caption;
        bool enabled;
    };
    const Item before[] = {
        { "ConverttoHTML1", "Con&vert to HTML", true },
        { "Graph1", "&Graph Selected", false },
        { "GraphColumn1", "G&raph Column", false },
        { "DeleteColumn1", "&Delete Column", true },
        { "DeleteRow1", "Delete &Row", true },
        { "SwapColumns1", "&Copy", true },
        { "Paste1", "&Paste", true },
        { "DeleteSelected1", "Delete Selected", true },
        { "DeleteSheet1", "De&lete Sheet", true },
        { "Stripit1", "Strip It!", false },
    };
    for (const Item& item : before) {
        namedAction(PopupMenu1, QString::fromLatin1(item.caption), item.name)
            ->setEnabled(item.enabled);
    }
    QMenu* sort = named(PopupMenu1->addMenu(QStringLiteral("Sort Options")), "SortByThisColumn1");
    namedAction(sort, QStringLiteral("Sort Form By This Column"), "SortFormbythiscolumn1");
    namedAction(sort, QStringLiteral("Sort This Column Only"), "Sortthiscolumnonly1");
    namedAction(sort, QStringLiteral("Sort all Form Values"), "SortallFormValues1");
    const Item after[] = {
        { "C1", "Clo&se Sheet", true },
        { "ClearSheet1", "Clear Sheet", true },
        { "UpdateAutoWidths1", "&Update Auto Widths", true },
        { "ConvertTemp1", "Convert Temp", true },
    };
    for (const Item& item : after) {
        namedAction(PopupMenu1, QString::fromLatin1(item.caption), item.name)
            ->setEnabled(item.enabled);
    }
    connect(F1Book1, &WorkbookView::menuRequested, this,
        [this](const QPoint& pos) { PopupMenu1->popup(pos); });
    connect(PopupMenu1->findChild<QAction*>(QStringLiteral("ConverttoHTML1")), &QAction::triggered,
        this, &TForm1::ConverttoHTML1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(listbox1, &QListWidget::itemClicked, this, &TForm1::listbox1Click);
    connect(listbox1, &QListWidget::currentRowChanged, this, &TForm1::listbox1Click);
}

void TForm1::buildBrowserMenu()
{
    PopupMenu2 = named(new QMenu(this), "PopupMenu2");
    OpenHTML1 = namedAction(PopupMenu2, QStringLiteral("Open HTML"), "OpenHTML1");
    Hide1 = namedAction(PopupMenu2, QStringLiteral("&Hide"), "Hide1");
    Show1 = namedAction(PopupMenu2, QStringLiteral("Show"), "Show1");
    connect(OpenHTML1, &QAction::triggered, this, &TForm1::OpenHTML1Click);
    connect(Hide1, &QAction::triggered, this, &TForm1::Hide1Click);
    connect(Show1, &QAction::triggered, this, &TForm1::Show1Click);
    GroupBox2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GroupBox2, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu2->popup(GroupBox2->mapToGlobal(pos)); });
}

void TForm1::FormCreate(const QStringList& parameters)
{
    const bool loaded = reportErrors(*m_prompts, [] { LoadSettings(installrec); });
    // A first run has no install folder; the user's data folder, seeded with the shipped
    // themes and help, stands in so the program can start.
    reportErrors(*m_prompts, [] { ensureInstallFolder(installrec); });
    if (!loaded) {
        return;
    }
    setWindowTitle(windowTitle() + QLatin1Char(' ') + versionText);
    m_book.setSheet(1);
    m_book.setSheetTitle(1, QStringLiteral("BLANK Sheet 1"));
    // Parameters are handled once the event loop runs, so the window is there to show the
    // progress of a long import.
    QTimer::singleShot(0, this, [this, parameters] {
        for (const QString& p : parameters) {
            OnParameter(p);
        }
    });
}

void TForm1::ensureTrailingBlankSheet()
{
    // Logs go into the last sheet; if the user removed the blank one, a log would land on an
    // opened log and replace it, so a fresh blank sheet is appended first.
    const Worksheet& last = m_book.sheetAt(m_book.NumSheets());
    if (last.usedCols() > 0) {
        m_book.setNumSheets(m_book.NumSheets() + 1);
        m_book.setSheetTitle(m_book.NumSheets(),
            QStringLiteral("BLANK Sheet ") + QString::number(m_book.NumSheets()));
    }
}

bool TForm1::OpenLogFile(const QString& path)
{
    if (m_busy) {
        m_pendingOpens << path;
        return false;
    }
    ensureTrailingBlankSheet();
    const int target = m_book.NumSheets();
    m_book.setSheet(target);

    Worksheet content;
    bool opened = false;
    m_busy = true;
    reportErrors(*m_prompts, [&] {
        const ImportOptions options { installrec.trimLog == 1 };
        const bool finished = ProgressRunner::run(this,
            QStringLiteral("Opening %1").arg(QFileInfo(path).fileName()),
            [&](const std::atomic<bool>& cancel, const ProgressRunner::Progress& progress) {
                try {
                    readLog(content, path, options, { &cancel, progress });
                } catch (const ImportCancelled&) {
                }
            });
        if (!finished) {
            return;
        }
        finishImport(content, installrec, *m_prompts);
        opened = true;
    });
    m_busy = false;

    if (opened) {
        m_book.replaceContents(target, std::move(content));
        m_book.setSheetTitle(target, QFileInfo(path).fileName());
        m_book.setSheet(target);
        m_book.setNumSheets(m_book.NumSheets() + 1);
        m_book.setSheetTitle(m_book.NumSheets(),
            QStringLiteral("BLANK Sheet ") + QString::number(m_book.NumSheets()));
        m_book.setSheet(target);
    }

    if (m_closeAfterImport) {
        m_pendingOpens.clear();
        QTimer::singleShot(0, this, &QWidget::close);
    } else if (!m_pendingOpens.isEmpty()) {
        const QString next = m_pendingOpens.takeFirst();
        QTimer::singleShot(0, this, [this, next] { OpenLogFile(next); });
    }
    return opened;
}

void TForm1::OnParameter(const QString& text)
{
    if (text.compare(QLatin1String("-PLAY"), Qt::CaseInsensitive) == 0) {
        m_playRequest = true;
        return;
    }
    // The recent-files list takes the path here once it exists.
    OpenLogFile(text);
}

bool TForm1::fmhOpen(const QString& path)
{
    OpenLogFile(path);
    return true;
}

void TForm1::dropFiles(const QStringList& paths)
{
    if (paths.isEmpty()) {
        return;
    }
    const QString path = paths.first();
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("CSV"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("LOG"), Qt::CaseInsensitive) == 0) {
        fmhOpen(path);
    }
}

QWebEngineView* TForm1::browser()
{
    if (!WebBrowser1) {
        WebBrowser1 = named(new QWebEngineView, "WebBrowser1");
        // Reports and help pages are static: nothing in them may run or reach out.
        QWebEngineSettings* s = WebBrowser1->settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        WebBrowser1->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(WebBrowser1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->popup(WebBrowser1->mapToGlobal(pos)); });
        m_browserStack->addWidget(WebBrowser1);
        m_browserStack->setCurrentWidget(WebBrowser1);
    }
    return WebBrowser1;
}

bool TForm1::loadThemesAtStart()
{
    try {
        m_themes.load(themeFilePath(installrec.installFolder));
    } catch (const Error&) {
        m_prompts->error(QStringLiteral("Error loading Pelorix Theme file"));
        return false;
    }
    fillQuickThemes();
    listbox1->setCurrentRow(0);
    CurrentTheme = m_themes.at(0);
    return true;
}

void TForm1::fillQuickThemes()
{
    const QSignalBlocker block(listbox1);
    listbox1->clear();
    listbox1->addItems(m_themes.titles());
    listbox1->setCurrentRow(-1);
}

void TForm1::listbox1Click()
{
    const int row = listbox1->currentRow();
    if (row >= 0 && row < m_themes.count()) {
        CurrentTheme = m_themes.at(row);
    }
}

void TForm1::ConverttoHTML1Click()
{
    if (m_busy) {
        return;
    }
    const QString base = reportBaseName(m_book.SheetTitle(m_book.Sheet()));
    QString folder = installrec.saveFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        // The user's home stands in for a missing save folder (the root on Windows).
#ifdef Q_OS_WIN
        folder = QDir::rootPath();
#else
        folder = QDir::homePath();
#endif
        m_prompts->inform(
            QStringLiteral("Save path error! Saving to ") + QDir::toNativeSeparators(folder));
    }
    const QString proposed = QDir(folder).filePath(base + QStringLiteral(".html"));
    SaveDialog1->setDirectory(installrec.saveFolder.isEmpty() ? folder : installrec.saveFolder);
    SaveDialog1->selectFile(proposed);
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty()) {
        return;
    }
    const QString path = SaveDialog1->selectedFiles().first();
    const ReportColors colors = CheckBox2->isChecked() ? DisabledColors : CurrentTheme;
    const ReportOptions options { Edit1->text(), CheckBox1->isChecked() };
    const Worksheet& sheet = m_book.active();

    bool written = false;
    m_busy = true;
    try {
        written = ProgressRunner::run(this,
            QStringLiteral("Writing %1").arg(QFileInfo(path).fileName()),
            [&](const std::atomic<bool>& cancel, const ProgressRunner::Progress& progress) {
                try {
                    writeTrendReport(sheet, colors, options, path, { &cancel, progress });
                } catch (const ReportCancelled&) {
                }
            });
    } catch (const ReportCreateError& e) {
        m_prompts->inform(e.text());
    } catch (const Error& e) {
        m_prompts->error(e.text());
    }
    m_busy = false;
    if (!written) {
        return;
    }
    m_prompts->inform(QDir::toNativeSeparators(path) + QStringLiteral(" has been created!"));
    Show1Click();
    browser()->load(QUrl::fromLocalFile(path));
    HtmlPath = path;
    m_book.ActivateCell(1, 1);
}

void TForm1::BitBtn2Click() { ConverttoHTML1Click(); }

void TForm1::SpeedButton1Click()
{
    if (!HtmlPath.isEmpty()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(HtmlPath));
    }
}

void TForm1::OpenHTML1Click() { SpeedButton1Click(); }

void TForm1::Hide1Click()
{
    m_browserPane->hide();
    static_cast<QVBoxLayout*>(centralWidget()->layout())->setStretchFactor(GroupBox2, 0);
}

void TForm1::Show1Click()
{
    m_browserPane->show();
    static_cast<QVBoxLayout*>(centralWidget()->layout())->setStretchFactor(GroupBox2, 217);
}

void TForm1::Open1Click()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open"), installrec.loadFolder, openFilter);
    if (path.isEmpty()) {
        return;
    }
    if (!QFileInfo::exists(path)) {
        m_prompts->error(QStringLiteral("File %1 not found.").arg(path));
        return;
    }
    fmhOpen(path);
}

void TForm1::Exit1Click() { close(); }

void TForm1::Timer1Timer()
{
    if (m_playRequest) {
        // The playback window opens here once it exists.
        m_playRequest = false;
    }
}

void TForm1::Timer2Timer()
{
    ScaleToScreen(this, 1024, 768);
    Timer2.stop();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        paths << (url.isLocalFile() ? url.toLocalFile() : QString());
    }
    event->acceptProposedAction();
    // The drop is released before the import runs, so the file manager does not wait on it.
    QTimer::singleShot(0, this, [this, paths] { dropFiles(paths); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (m_busy) {
        m_closeAfterImport = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace pelorix
