// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"

#include "app/computedcolumndialog.h"
#include "app/filemenuhandler.h"
#include "app/instanceguard.h"
#include "app/openasdialog.h"
#include "app/reportpane.h"
#include "app/scaletoscreen.h"
#include "app/sortdialog.h"
#include "app/workbookview.h"
#include "core/objectname.h"
#include "core/screenscale.h"
#include "core/settings.h"
#include "core/version.h"
#include "ftp/passwordvault.h"
#include "report/trendreport.h"
#include "workbook/autowidth.h"
#include "workbook/logimport.h"
#include "workbook/sheetcommands.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCompleter>
#include <QCoreApplication>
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
#include <QPainter>
#include <QPushButton>
#include <QQuickWidget>
#include <QShowEvent>
#include <QStackedLayout>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace pelorix {

namespace {

// Every kind of log together comes first, and each Open starts with it: a folder of logs never
// looks empty because the last open was of another kind.
const QString allLogsFilter
    = QStringLiteral("All logs (*.csv *.CSV *.log *.LOG *.xls *.XLS *.xlsx *.XLSX *.ods *.ODS)");

QAction* namedAction(QMenu* menu, const QString& caption, const char* name)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// The button opens the report in the web browser: the desktop's browser icon, else a globe
// of our own.
QIcon browserIcon()
{
    for (const char* name : { "web-browser", "internet-web-browser", "applications-internet" }) {
        const QIcon themed = QIcon::fromTheme(QString::fromLatin1(name));
        if (!themed.isNull()) {
            return themed;
        }
    }
    QPixmap globe(64, 64);
    globe.fill(Qt::transparent);
    QPainter p(&globe);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1F, 0x5F, 0xA8), 4));
    p.setBrush(QColor(0xD6, 0xE8, 0xFA));
    p.drawEllipse(QRectF(6, 6, 52, 52));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(20, 6, 24, 52));
    p.drawLine(QPointF(32, 6), QPointF(32, 58));
    p.drawLine(QPointF(6, 32), QPointF(58, 32));
    p.drawLine(QPointF(11, 19), QPointF(53, 19));
    p.drawLine(QPointF(11, 45), QPointF(53, 45));
    p.end();
    return QIcon(globe);
}

} // namespace

TForm1::TForm1(ProgramSession& session, const QStringList& parameters, QWidget* parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_settings(session.settings())
    , m_book(session.book())
    , m_history(session.history())
    , m_prompts(session.prompts())
    , m_themes(session.themes())
    , m_busy(session.busy())
    , m_parameters(parameters)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(applicationTitle);
    buildWindow();
    buildMenus();
    buildPopupMenu();
    buildBrowserMenu();
    // The status bar tells how the log of the sheet in front was read; a sheet emptied or
    // filled anew forgets it.
    connect(&m_book, &Workbook::sheetsChanged, this, [this] { showReadAs(); });
    connect(&m_book, &Workbook::contentsReplaced, this, [this](int sheet) {
        m_readAs.erase(&m_book.sheetAt(sheet));
        showReadAs();
    });
    OpenDialog1 = named(new QFileDialog(this), "OpenDialog1");
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setNameFilters({ allLogsFilter, QStringLiteral("CSV File (*.CSV *.csv)"),
        QStringLiteral("LOG File (*.LOG *.log)"), QStringLiteral("XLS File (*.XLS *.xls)"),
        QStringLiteral("Workbook (*.xlsx *.XLSX *.ods *.ODS)") });
    // The name box's completion list would stay on screen over the main window and take
    // the next keys; it goes with the dialog.
    connect(OpenDialog1, &QDialog::finished, this, guarded(m_prompts, [this] {
        for (QCompleter* completer : OpenDialog1->findChildren<QCompleter*>()) {
            if (completer->popup()) {
                completer->popup()->hide();
            }
        }
    }));
    fmh = named(new TFileMenuHandler(m_prompts, this), "fmh");
    fmh->setIniFileName(QStringLiteral("Options.ini"));
    fmh->setFileMenu(File1);
    fmh->setOpenDialog(OpenDialog1);
    fmh->setMaxList(8);
    fmh->setNotFoundString(QStringLiteral("File %s not found."));
    fmh->setOnOpen([this](const QString& path) { return fmhOpen(path); });
    fmh->setAddShortcut(false);
    fmh->setNewItemImageIndex(-1);
    fmh->setEnableMenuList(true);
    fmh->setMoveToTop(true);
    fmh->setParamCountLook(1);
    SaveDialog1 = named(new QFileDialog(this), "SaveDialog1");
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog1->setNameFilters(
        { QStringLiteral("HTML File (*.html *.htm)"), QStringLiteral("All files (*)") });
    SaveDialog1->setDefaultSuffix(QStringLiteral("html"));
    // Like the report's, it replaces a file only after the dialog's question.
    SaveSheetDialog = named(new QFileDialog(this), "SaveSheetDialog");
    SaveSheetDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveSheetDialog->setOption(QFileDialog::DontUseNativeDialog);
    SaveSheetDialog->setWindowTitle(QStringLiteral("Save Sheet As"));
    SaveSheetDialog->setNameFilters(
        { QStringLiteral("CSV File (*.csv *.CSV)"), QStringLiteral("All files (*)") });
    SaveSheetDialog->setDefaultSuffix(QStringLiteral("csv"));
    m_jobs = std::make_unique<FileJobs>(m_session,
        FileJobWindow { this, SaveDialog1, SaveSheetDialog, fmh,
            [this] {
                return std::pair { CheckBox2->isChecked() ? DisabledColors : CurrentTheme,
                    ReportOptions { Edit1->text(), CheckBox1->isChecked() } };
            },
            [this](const QString& path, const std::optional<LogDialect>& readAs) {
                showLogRead(path, readAs);
            },
            [this](const QString& path) {
                HtmlPath = path;
                m_session.announceReport(path);
            },
            [this](const QString& path) { showReport(path); } });

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, guarded(m_prompts, [this] { Timer1Timer(); }));
    Timer1.start();
    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer2.setInterval(1000);
    connect(&Timer2, &QTimer::timeout, this, guarded(m_prompts, [this] { Timer2Timer(); }));
    Timer2.start();

    FormCreate(parameters);
}

void TForm1::buildWindow()
{
    // Arial 8 bold at the desktop's own size; a larger desktop font makes it larger.
    setFont(designFont(QStringLiteral("Arial"), 8, true));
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
    // Until a report shows, the pane is the palette's ground for text, as a dark desktop has it.
    auto* placeholder = named(new QWidget, "browserPlaceholder");
    placeholder->setAutoFillBackground(true);
    placeholder->setBackgroundRole(QPalette::Base);
    m_browserStack->addWidget(placeholder);
    // A hidden pane leaves a bar tall enough to right-click for Show, saying so.
    m_hiddenPaneNote = named(new QLabel(QStringLiteral("The report pane is hidden: right-click "
                                                       "here and choose Show to see it again.")),
        "hiddenPaneNote");
    m_hiddenPaneNote->setAlignment(Qt::AlignCenter);
    m_hiddenPaneNote->setMinimumHeight(2 * m_hiddenPaneNote->fontMetrics().height());
    m_hiddenPaneNote->hide();
    paneLayout->addWidget(m_hiddenPaneNote);
    layout->addWidget(GroupBox2, 217);

    GroupBox3 = named(new QGroupBox(QStringLiteral("&Opened Log Files")), "GroupBox3");
    auto* bookLayout = new QVBoxLayout(GroupBox3);
    bookLayout->setContentsMargins(4, 4, 4, 4);
    F1Book1 = named(new WorkbookView(m_book, &m_history), "F1Book1");
    QFont gridFont = F1Book1->font();
    gridFont.setBold(false);
    F1Book1->setFont(gridFont);
    F1Book1->setToolTip(QStringLiteral("Right Click for Options"));
    F1Book1->setAccessibleName(QStringLiteral("Opened Log Files"));
    bookLayout->addWidget(F1Book1);
    layout->addWidget(GroupBox3, 265);

    auto* buttons = new QHBoxLayout;
    SpeedButton1 = named(new QToolButton, "SpeedButton1");
    SpeedButton1->setToolTip(QStringLiteral("Show HTML in Browser"));
    // Shown as its icon alone; the text gives it a name and a key.
    SpeedButton1->setText(QStringLiteral("Show HTML in Bro&wser"));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SpeedButton1->setFocusPolicy(Qt::StrongFocus);
    SpeedButton1->setIcon(browserIcon());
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
    // Keys of their own, clear of the menu bar's File and Help.
    BitBtn6 = makeButton(QStringLiteral("&Log Playback"), "BitBtn6");
    BitBtn2 = makeButton(QStringLiteral("&Convert to HTML"), "BitBtn2");
    BitBtn5 = makeButton(QStringLiteral("&Plotter Graph"), "BitBtn5");
    BitBtn3 = makeButton(QStringLiteral("&Quick Chart"), "BitBtn3");
    BitBtn4 = makeButton(QStringLiteral("&Multi Chart"), "BitBtn4");
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto* bottom = new QHBoxLayout;
    GroupBox4 = named(new QGroupBox(QStringLiteral("Settings")), "GroupBox4");
    auto* settings = new QHBoxLayout(GroupBox4);
    Label1 = named(new QLabel(QStringLiteral("HTML &Title")), "Label1");
    Edit1 = named(new QLineEdit, "Edit1");
    Label1->setBuddy(Edit1);
    CheckBox1 = named(new QCheckBox(QStringLiteral("&Bold Text")), "CheckBox1");
    CheckBox2 = named(new QCheckBox(QStringLiteral("&Disable Colors")), "CheckBox2");
    settings->addWidget(Label1);
    settings->addWidget(Edit1, 1);
    settings->addSpacing(12);
    settings->addWidget(CheckBox1);
    settings->addWidget(CheckBox2);
    // 97 pixels high at the design font; a larger font needs more for the title and the edit.
    GroupBox4->setFixedHeight(std::max(97, GroupBox4->sizeHint().height()));
    bottom->addWidget(GroupBox4, 729);

    GroupBox1 = named(new QGroupBox(QStringLiteral("Quick Th&emes")), "GroupBox1");
    auto* themes = new QVBoxLayout(GroupBox1);
    themes->setContentsMargins(4, 4, 4, 4);
    listbox1 = named(new QListWidget, "listbox1");
    listbox1->setAccessibleName(QStringLiteral("Quick Themes"));
    listbox1->setAccessibleDescription(QStringLiteral("The theme of the next HTML report"));
    themes->addWidget(listbox1);
    GroupBox1->setFixedHeight(GroupBox4->height());
    bottom->addWidget(GroupBox1, 273);
    layout->addLayout(bottom);

    setCentralWidget(central);
    // The browser pane draws through the graphics card, and a window that gains such a part
    // while shown is made anew by Qt (a new native window, painted black where its parts had
    // native windows of their own). A hidden part of that kind, there from the start, gives the
    // window the surface the pane needs before it is shown.
    named(new QQuickWidget(central), "browserSurface")->hide();
    // Where the user is told how a log was read: a panel of the bar rather than its passing
    // message, which the first menu item highlighted would wipe.
    setStatusBar(named(new QStatusBar, "StatusBar1"));
    ReadAsPanel = named(new QLabel, "ReadAsPanel");
    statusBar()->addWidget(ReadAsPanel, 1);
    setAcceptDrops(true);
}

void TForm1::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    File1 = named(bar->addMenu(QStringLiteral("&File")), "File1");
    Open1 = namedAction(File1, QStringLiteral("&Open"), "Open1");
    Open1->setShortcut(QKeySequence::Open);
    OpenAs1 = namedAction(File1, QStringLiteral("O&pen As..."), "OpenAs1");
    OpenAs1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    SaveSheetAs1 = namedAction(File1, QStringLiteral("Save Sheet &As..."), "SaveSheetAs1");
    SaveSheetAs1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    Setup1 = namedAction(File1, QStringLiteral("&Setup"), "Setup1");
    Exit1 = namedAction(File1, QStringLiteral("&Exit"), "Exit1");
    Exit1->setShortcut(QKeySequence::Quit);
    N1 = namedAction(File1, QStringLiteral("-"), "N1");
    N1->setVisible(false);
    FTP1 = named(bar->addMenu(QStringLiteral("FTP")), "FTP1");
    UploadFiles1 = namedAction(FTP1, QStringLiteral("Upload Files"), "UploadFiles1");
    Analysis1 = named(bar->addMenu(QStringLiteral("&Analysis")), "Analysis1");
    Table1 = namedAction(Analysis1, QStringLiteral("&Table..."), "Table1");
    Table1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    FindPulls1 = namedAction(Analysis1, QStringLiteral("Find &Pulls..."), "FindPulls1");
    FindPulls1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    Help1 = named(bar->addMenu(QStringLiteral("&Help")), "Help1");
    Help2 = namedAction(Help1, QStringLiteral("Pelorix &Help"), "Help2");
    Help2->setShortcut(QKeySequence::HelpContents);
    AboutPelorix1 = namedAction(Help1, QStringLiteral("&About Pelorix"), "AboutPelorix1");

    connect(Open1, &QAction::triggered, this, guarded(m_prompts, [this] { Open1Click(); }));
    connect(OpenAs1, &QAction::triggered, this, guarded(m_prompts, [this] { OpenAs1Click(); }));
    connect(SaveSheetAs1, &QAction::triggered, this,
        guarded(m_prompts, [this] { SaveSheetAs1Click(); }));
    connect(Setup1, &QAction::triggered, this, guarded(m_prompts, [this] { Setup1Click(); }));
    connect(Exit1, &QAction::triggered, this, guarded(m_prompts, [this] { Exit1Click(); }));
    connect(Help2, &QAction::triggered, this, guarded(m_prompts, [this] { Help2Click(); }));
    connect(AboutPelorix1, &QAction::triggered, this,
        guarded(m_prompts, [this] { AboutPelorix1Click(); }));
    connect(UploadFiles1, &QAction::triggered, this,
        guarded(m_prompts, [this] { UploadFiles1Click(); }));
    connect(
        Table1, &QAction::triggered, this, guarded(m_prompts, [this] { open(m_windows.table); }));
    connect(FindPulls1, &QAction::triggered, this,
        guarded(m_prompts, [this] { open(m_windows.findPulls); }));
}

void TForm1::buildPopupMenu()
{
    addPopupItems();
    addUndoItems();
    connectPopupItems();
    giveGridTheEditKeys();
    connectGridAndButtons();
}

void TForm1::addPopupItems()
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
        // Not "G&raph": R is Delete Row's, and a key two items share triggers neither.
        { "GraphColumn1", "Graph Colu&mn", false },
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
        { "AddComputedColumn1", "&Add Computed Column...", true },
    };
    for (const Item& item : after) {
        namedAction(PopupMenu1, QString::fromLatin1(item.caption), item.name)
            ->setEnabled(item.enabled);
    }
}

void TForm1::addUndoItems()
{
    PopupMenu1->addSeparator();
    // U and D belong to Update Auto Widths and Delete Column in this menu.
    Undo1 = m_history.group().createUndoAction(this, QStringLiteral("U&ndo"));
    Undo1->setObjectName(QStringLiteral("Undo1"));
    Undo1->setShortcuts(QKeySequence::Undo);
    Redo1 = m_history.group().createRedoAction(this, QStringLiteral("R&edo"));
    Redo1->setObjectName(QStringLiteral("Redo1"));
    Redo1->setShortcuts(
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y) });
    PopupMenu1->addAction(Undo1);
    PopupMenu1->addAction(Redo1);
    addAction(Undo1);
    addAction(Redo1);
}

void TForm1::connectPopupItems()
{
    struct Handler {
        const char* name;
        void (TForm1::*slot)();
    };
    const Handler handlers[] = {
        { "DeleteColumn1", &TForm1::DeleteColumn1Click },
        { "DeleteRow1", &TForm1::DeleteRow1Click },
        { "SwapColumns1", &TForm1::SwapColumns1Click },
        { "Paste1", &TForm1::Paste1Click },
        { "DeleteSelected1", &TForm1::DeleteSelected1Click },
        { "DeleteSheet1", &TForm1::DeleteSheet1Click },
        { "SortFormbythiscolumn1", &TForm1::SortFormbythiscolumn1Click },
        { "Sortthiscolumnonly1", &TForm1::Sortthiscolumnonly1Click },
        { "SortallFormValues1", &TForm1::SortallFormValues1Click },
        { "C1", &TForm1::C1Click },
        { "ClearSheet1", &TForm1::ClearSheet1Click },
        { "UpdateAutoWidths1", &TForm1::UpdateAutoWidths1Click },
        { "ConvertTemp1", &TForm1::ConvertTemp1Click },
        { "AddComputedColumn1", &TForm1::AddComputedColumn1Click },
    };
    for (const Handler& h : handlers) {
        QAction* action = PopupMenu1->findChild<QAction*>(QString::fromLatin1(h.name));
        connect(action, &QAction::triggered, this,
            guarded(m_prompts, [this, slot = h.slot] { (this->*slot)(); }));
    }
}

void TForm1::giveGridTheEditKeys()
{
    // Copy, paste and delete also work from the keyboard while the grid has the focus.
    const std::pair<const char*, QKeySequence> keys[] = {
        { "SwapColumns1", QKeySequence::Copy },
        { "Paste1", QKeySequence::Paste },
        { "DeleteSelected1", QKeySequence::Delete },
    };
    for (const auto& [name, key] : keys) {
        QAction* action = PopupMenu1->findChild<QAction*>(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        F1Book1->addAction(action);
    }
}

void TForm1::connectGridAndButtons()
{
    connect(F1Book1, &WorkbookView::menuRequested, this,
        guarded(m_prompts, [this](const QPoint& pos) { PopupMenu1->popup(pos); }));
    // Follow in Grid: the grid selects the row the charts and gauges stand on.
    auto followRow = [this] {
        const int row = m_session.currentRow();
        if (m_session.followsInGrid() && row > 0) {
            F1Book1->showCell(m_book.Sheet(), row, std::max(1, m_book.Col()));
        }
    };
    connect(&m_session, &Session::currentRowChanged, this, guarded(m_prompts, followRow));
    connect(&m_session, &Session::followInGridChanged, this, guarded(m_prompts, followRow));
    connect(PopupMenu1->findChild<QAction*>(QStringLiteral("ConverttoHTML1")), &QAction::triggered,
        this, guarded(m_prompts, [this] { ConverttoHTML1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, guarded(m_prompts, [this] { BitBtn2Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, guarded(m_prompts, [this] { BitBtn3Click(); }));
    connect(BitBtn4, &QPushButton::clicked, this, guarded(m_prompts, [this] { BitBtn4Click(); }));
    connect(BitBtn5, &QPushButton::clicked, this, guarded(m_prompts, [this] { BitBtn5Click(); }));
    connect(BitBtn6, &QPushButton::clicked, this, guarded(m_prompts, [this] { BitBtn6Click(); }));
    connect(SpeedButton1, &QToolButton::clicked, this,
        guarded(m_prompts, [this] { SpeedButton1Click(); }));
    connect(
        listbox1, &QListWidget::itemClicked, this, guarded(m_prompts, [this] { listbox1Click(); }));
    connect(listbox1, &QListWidget::currentRowChanged, this,
        guarded(m_prompts, [this] { listbox1Click(); }));
}

void TForm1::buildBrowserMenu()
{
    PopupMenu2 = named(new QMenu(this), "PopupMenu2");
    OpenHTML1 = namedAction(PopupMenu2, QStringLiteral("Open HTML"), "OpenHTML1");
    Hide1 = namedAction(PopupMenu2, QStringLiteral("&Hide"), "Hide1");
    Show1 = namedAction(PopupMenu2, QStringLiteral("Show"), "Show1");
    connect(OpenHTML1, &QAction::triggered, this, guarded(m_prompts, [this] { OpenHTML1Click(); }));
    connect(Hide1, &QAction::triggered, this, guarded(m_prompts, [this] { Hide1Click(); }));
    connect(Show1, &QAction::triggered, this, guarded(m_prompts, [this] { Show1Click(); }));
    GroupBox2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GroupBox2, &QWidget::customContextMenuRequested, this,
        guarded(m_prompts,
            [this](const QPoint& pos) { PopupMenu2->popup(GroupBox2->mapToGlobal(pos)); }));
}

void TForm1::FormCreate(const QStringList& parameters)
{
    const bool loaded = reportErrors(m_prompts, [this] { LoadSettings(m_settings, &m_prompts); });
    // This program opens the password, so it seals one kept an older way anew before anyone
    // copies the file.
    if (loaded) {
        reportErrors(m_prompts, [this] { sealStoredPasswordAnew(m_settings); });
    }
    // A first run has no install folder; the user's data folder, seeded with the shipped
    // themes and help, stands in so the program can start.
    reportErrors(m_prompts, [this] { ensureInstallFolder(m_settings); });
    if (!loaded) {
        return;
    }
    fmh->setIniFolder(m_settings.installFolder + QLatin1Char('/'));
    setWindowTitle(windowTitle() + QLatin1Char(' ') + versionText);
    m_book.setSheet(1);
    m_book.setSheetTitle(1, QStringLiteral("BLANK Sheet 1"));
    // Parameters are handled once the event loop runs, so the window is there to show the
    // progress of a long import.
    QTimer::singleShot(0, this, [this, parameters] {
        for (const QString& p : parameters) {
            reportErrors(m_prompts, [&] { OnParameter(p); });
        }
        // Each parameter went on top as it was opened; the first one belongs there, unless
        // it failed to open and left the list.
        if (!parameters.isEmpty() && fmh->holds(parameters.first())) {
            fmh->putParameterOnTop(
                QStringList { QCoreApplication::applicationFilePath() } + parameters);
        }
    });
}

bool TForm1::OpenLogFile(const QString& path)
{
    return m_jobs->openLog(path, std::nullopt) == FileJobs::OpenOutcome::opened;
}

bool TForm1::OpenLogFile(const QString& path, const LogDialect& dialect)
{
    return m_jobs->openLog(path, dialect) == FileJobs::OpenOutcome::opened;
}

void TForm1::showLogRead(const QString& path, const std::optional<LogDialect>& readAs)
{
    if (readAs) {
        m_readAs[&m_book.active()]
            = QFileInfo(path).fileName() + QStringLiteral(": ") + describeDialect(*readAs);
    }
    showReadAs();
}

void TForm1::showReadAs()
{
    // Sheets closed since go, so that a sheet made later in the same place starts with none.
    std::erase_if(m_readAs, [this](const auto& entry) {
        for (int s = 1; s <= m_book.NumSheets(); ++s) {
            if (&m_book.sheetAt(s) == entry.first) {
                return false;
            }
        }
        return true;
    });
    const auto found = m_readAs.find(&m_book.active());
    ReadAsPanel->setText(found == m_readAs.end() ? QString() : found->second);
}

void TForm1::OnParameter(const QString& text)
{
    if (text.compare(QLatin1String("-PLAY"), Qt::CaseInsensitive) == 0) {
        m_playRequest = true;
        return;
    }
    fmh->add(text);
    OpenLogFile(text);
}

bool TForm1::fmhOpen(const QString& path)
{
    // A cancelled open, or one that waits for the job in hand, keeps its entry.
    return m_jobs->openLog(path, std::nullopt) != FileJobs::OpenOutcome::failed;
}

void TForm1::dropFiles(const QStringList& paths)
{
    if (paths.isEmpty()) {
        return;
    }
    const QString path = paths.first();
    static const QStringList dropped { QStringLiteral("CSV"), QStringLiteral("LOG"),
        QStringLiteral("XLSX"), QStringLiteral("ODS") };
    if (dropped.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive)) {
        fmh->add(path);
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
            guarded(m_prompts,
                [this](const QPoint& pos) { PopupMenu2->popup(WebBrowser1->mapToGlobal(pos)); }));
        m_browserStack->addWidget(WebBrowser1);
        m_browserStack->setCurrentWidget(WebBrowser1);
    }
    return WebBrowser1;
}

void TForm1::fillQuickThemes()
{
    const QSignalBlocker block(listbox1);
    listbox1->clear();
    m_quickThemes = m_themes.themes();
    listbox1->addItems(m_themes.titles());
    listbox1->setCurrentRow(-1);
}

void TForm1::selectFirstQuickTheme()
{
    const QSignalBlocker block(listbox1);
    listbox1->setCurrentRow(0);
    if (!m_quickThemes.empty()) {
        CurrentTheme = m_quickThemes.front();
    }
}

void TForm1::listbox1Click()
{
    const int row = listbox1->currentRow();
    if (row >= 0 && row < int(m_quickThemes.size())) {
        CurrentTheme = m_quickThemes[std::size_t(row)];
    }
}

void TForm1::ConverttoHTML1Click() { m_jobs->writeReport(); }

void TForm1::showReport(const QString& path)
{
    // The report only navigates the browser: a pane the user hid stays hidden. A report too
    // large for the pane to show quickly is named on a short page instead.
    const qint64 bytes = QFileInfo(path).size();
    if (bytes > paneReportLimit) {
        browser()->setHtml(largeReportPage(path, bytes));
    } else {
        browser()->load(QUrl::fromLocalFile(path));
    }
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
    m_hiddenPaneNote->show();
    static_cast<QVBoxLayout*>(centralWidget()->layout())->setStretchFactor(GroupBox2, 0);
}

void TForm1::Show1Click()
{
    m_hiddenPaneNote->hide();
    m_browserPane->show();
    static_cast<QVBoxLayout*>(centralWidget()->layout())->setStretchFactor(GroupBox2, 217);
}

void TForm1::Open1Click()
{
    reportErrors(m_prompts, [this] {
        prepareOpenDialog();
        fmh->Open();
    });
}

void TForm1::OpenAs1Click()
{
    reportErrors(m_prompts, [this] {
        prepareOpenDialog();
        if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty()) {
            return;
        }
        const QString path = OpenDialog1->selectedFiles().first();
        const QString suffix = QFileInfo(path).suffix().toLower();
        // A workbook has no dialect to choose.
        if (path.contains(QLatin1String(".xls")) || suffix == QLatin1String("xlsx")
            || suffix == QLatin1String("ods")) {
            fmh->add(path);
            OpenLogFile(path);
            return;
        }
        OpenAsDialog dialog(QFileInfo(path).fileName(), readLogHead(path), m_settings.trimLog == 1,
            m_prompts, this);
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        fmh->add(path);
        OpenLogFile(path, dialog.dialect());
    });
}

void TForm1::prepareOpenDialog()
{
    // The Load Path, else where the last log came from, else home; never the root, where an
    // empty folder setting would leave the dialog.
    QString folder = m_settings.loadFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder.clear();
        for (const QString& recent : fmh->entries()) {
            const QFileInfo log(recent);
            if (log.dir().exists()) {
                folder = log.absolutePath();
                break;
            }
        }
    }
    if (folder.isEmpty()) {
        folder = QDir::homePath();
    }
    OpenDialog1->setDirectory(folder);
    OpenDialog1->selectNameFilter(allLogsFilter);
    // The name box starts empty: text typed there is taken as it stands, not appended to
    // the last name chosen.
    if (auto* name = OpenDialog1->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        name->clear();
    }
}

void TForm1::SaveSheetAs1Click() { m_jobs->saveSheetAs(m_book.Sheet()); }

bool TForm1::keepChanges(const std::vector<int>& sheets)
{
    QStringList changed;
    std::vector<int> toSave;
    for (int sheet : sheets) {
        if (m_history.changed(m_book.sheetAt(sheet))) {
            changed << m_book.SheetTitle(sheet);
            toSave.push_back(sheet);
        }
    }
    if (toSave.empty()) {
        return true;
    }
    const QString text = toSave.size() == 1
        ? QStringLiteral("The sheet \"%1\" was changed since it was opened or last saved.\n\n"
                         "Save the changes?")
              .arg(changed.first())
        : QStringLiteral("These sheets were changed since they were opened or last saved:\n\n"
                         "%1\n\nSave the changes?")
              .arg(changed.join(QLatin1Char('\n')));
    switch (m_prompts.askSave(text)) {
    case Prompts::SaveAnswer::Discard:
        return true;
    case Prompts::SaveAnswer::Cancel:
        return false;
    case Prompts::SaveAnswer::Save:
        break;
    }
    const int active = m_book.Sheet();
    for (int sheet : toSave) {
        // The sheet being saved is the one in view, so the user sees which one the dialog is for.
        m_book.setSheet(sheet);
        if (!m_jobs->saveSheetAs(sheet)) {
            m_book.setSheet(active);
            return false;
        }
    }
    m_book.setSheet(active);
    return true;
}

void TForm1::open(const std::function<void()>& opener)
{
    if (opener) {
        reportErrors(m_prompts, opener);
    }
}

void TForm1::UploadFiles1Click() { open(m_windows.ftp); }

void TForm1::Setup1Click() { open(m_windows.setup); }

void TForm1::Help2Click() { open(m_windows.help); }

void TForm1::AboutPelorix1Click() { open(m_windows.about); }

void TForm1::BitBtn3Click() { open(m_windows.quickChart); }

void TForm1::BitBtn4Click() { open(m_windows.multiChart); }

void TForm1::BitBtn5Click() { open(m_windows.plotterGraph); }

void TForm1::WMCopyData(const QByteArray& record)
{
    m_handOffs.push_back(record);
    takeHandOffs();
}

void TForm1::takeHandOffs()
{
    // A question or a menu open now is about the sheet in view: a file opened under it would
    // change what the answer acts on. What was handed over waits until it has closed. During a
    // job (its progress dialog, its questions) the busy state holds back what it would start.
    if (!m_busy.isBusy()
        && (QApplication::activeModalWidget() || QApplication::activePopupWidget())) {
        if (!m_handOffsWaiting) {
            m_handOffsWaiting = true;
            QTimer::singleShot(100, this, [this] {
                m_handOffsWaiting = false;
                takeHandOffs();
            });
        }
        return;
    }
    while (!m_handOffs.empty()) {
        const QByteArray record = std::move(m_handOffs.front());
        m_handOffs.pop_front();
        if (isMinimized()) {
            showNormal();
        }
        raise();
        activateWindow();
        reportErrors(m_prompts, [&] {
            InstanceGuard::HandleHandOff(record, [this](const QString& p) { OnParameter(p); });
        });
    }
}

void TForm1::Exit1Click() { close(); }

void TForm1::DeleteColumn1Click()
{
    reportErrors(m_prompts, [this] { deleteColumn(m_book, m_prompts, m_history.activeStack()); });
}

void TForm1::DeleteRow1Click()
{
    reportErrors(m_prompts, [this] { deleteRow(m_book, m_prompts, m_history.activeStack()); });
}

void TForm1::SwapColumns1Click()
{
    reportErrors(m_prompts, [this] { copySelected(m_book); });
}

void TForm1::Paste1Click()
{
    reportErrors(m_prompts, [this] { pasteClipboard(m_book, m_history.activeStack()); });
}

void TForm1::DeleteSelected1Click()
{
    reportErrors(m_prompts, [this] { deleteSelected(m_book, m_prompts, m_history.activeStack()); });
}

void TForm1::DeleteSheet1Click()
{
    reportErrors(m_prompts, [this] {
        if (keepChanges({ m_book.Sheet() })) {
            deleteSheet(m_book);
        }
    });
}

void TForm1::SortFormbythiscolumn1Click()
{
    reportErrors(m_prompts, [this] {
        SortDialog dialog(m_book, m_history.activeStack(), this);
        dialog.runSort();
    });
}

void TForm1::Sortthiscolumnonly1Click()
{
    reportErrors(
        m_prompts, [this] { sortThisColumnOnly(m_book, m_prompts, m_history.activeStack()); });
}

void TForm1::SortallFormValues1Click()
{
    reportErrors(
        m_prompts, [this] { sortAllFormValues(m_book, m_prompts, m_history.activeStack()); });
}

void TForm1::C1Click()
{
    reportErrors(m_prompts, [this] {
        // With one sheet Close Sheet does nothing, so there is nothing to ask about.
        if (m_book.NumSheets() == 1 || keepChanges({ m_book.Sheet() })) {
            closeSheet(m_book, m_prompts);
        }
    });
}

void TForm1::ClearSheet1Click()
{
    reportErrors(m_prompts, [this] { clearSheet(m_book, m_prompts, m_history.activeStack()); });
}

void TForm1::UpdateAutoWidths1Click()
{
    reportErrors(m_prompts,
        [this] { UpdateAutoWidths(m_book.active(), m_settings.installFolder, m_prompts); });
}

void TForm1::ConvertTemp1Click()
{
    reportErrors(m_prompts, [this] { convertTemp(m_book, m_history.activeStack()); });
}

void TForm1::AddComputedColumn1Click()
{
    ComputedColumnDialog dialog(m_book, m_history.activeStack(), m_prompts, this);
    dialog.exec();
}

void TForm1::Timer1Timer()
{
    // A request that arrives during an import or a report is served once the job has ended.
    if (m_playRequest && !m_busy.isBusy()) {
        // What "Log Playback" does: the clock stops, the active sheet loads, the window shows.
        open(m_windows.playRequest);
        m_playRequest = false;
    }
}

void TForm1::BitBtn6Click() { open(m_windows.playback); }

void TForm1::Timer2Timer()
{
    Timer2.stop();
    ScaleToScreen(this, 1024, 768);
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
    QTimer::singleShot(
        0, this, [this, paths] { reportErrors(m_prompts, [&] { dropFiles(paths); }); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (m_busy.isBusy()) {
        m_busy.closeWhenIdle(this, [this] { close(); });
        event->ignore();
        return;
    }
    std::vector<int> sheets;
    for (int i = 1; i <= m_book.NumSheets(); ++i) {
        sheets.push_back(i);
    }
    if (!keepChanges(sheets)) {
        event->ignore();
        return;
    }
    fmh->End();
    QMainWindow::closeEvent(event);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_started) {
        m_started = true;
        fmh->Start(QStringList { QCoreApplication::applicationFilePath() } + m_parameters);
    }
}

} // namespace pelorix
