// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/filejobs.h"
#include "app/programsession.h"
#include "workbook/logdialect.h"

#include <QByteArray>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QAction;
class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QWebEngineView;

namespace pelorix {

class TFileMenuHandler;
class WorkbookView;
class Worksheet;

/// What the main window's menus and buttons open, made in main() beside the windows they
/// show; one left empty does nothing. The main window knows no other window's class.
struct WindowOpeners {
    std::function<void()> setup; // File > Setup
    std::function<void()> help; // Help > Pelorix Help
    std::function<void()> about; // Help > About Pelorix
    std::function<void()> playback; // "Log Playback": the window opens and takes the keys
    std::function<void()> playRequest; // the same, leaving the keys where they are
    std::function<void()> ftp; // FTP > Upload Files
    std::function<void()> quickChart; // "Quick Chart": a new window each press
    std::function<void()> multiChart; // "Multi Chart": a new setup window each press
    std::function<void()> plotterGraph; // "Plotter Graph": a new window each press
    std::function<void()> table; // Analysis > Table...: a new window each time
    std::function<void()> findPulls; // Analysis > Find Pulls...: a new window each time
};

/// The main window: the browser pane, the workbook grid, the command buttons, the report
/// settings and the quick themes.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    /// Builds the window over session (which must outlive it), loads the settings into the
    /// session's record and queues the handling of parameters (the program's own command line).
    TForm1(ProgramSession& session, const QStringList& parameters, QWidget* parent = nullptr);

    /// The session the window works in.
    ProgramSession& session() { return m_session; }
    Workbook& book() { return m_book; }
    /// The settings record the window reads and the setup dialog changes.
    InstallRec& settings() { return m_settings; }
    SheetUndo& history() { return m_history; }
    Prompts& prompts() { return m_prompts; }
    bool playRequest() const { return m_playRequest; }
    /// Whether an import or a report runs now.
    bool isBusy() const { return m_busy.isBusy(); }

    /// Opens one log into the workbook's trailing blank sheet, retitles it with the file
    /// name and appends a new blank sheet; answers whether the log was opened. A log that
    /// cannot be opened leaves the recent-files list.
    bool OpenLogFile(const QString& path);
    /// OpenLogFile in the dialect given, not the one the finder gives.
    bool OpenLogFile(const QString& path, const LogDialect& dialect);
    /// One parameter of the command line or of a second start: "-PLAY" or a file to open.
    void OnParameter(const QString& text);
    /// The open hook of the recent-files menu.
    bool fmhOpen(const QString& path);
    /// Files dropped on the window: the first one, when it is a .CSV or .LOG file.
    void dropFiles(const QStringList& paths);
    /// The browser pane, made when first needed.
    QWebEngineView* browser();
    /// Refills "Quick Themes" from the theme list, with no entry selected.
    void fillQuickThemes();
    /// Selects the first entry of "Quick Themes" and makes its theme current.
    void selectFirstQuickTheme();
    ThemeList& themeList() { return m_themes; }
    /// What the menus and buttons open; the windows are made at start-up after this one.
    void setWindows(WindowOpeners windows) { m_windows = std::move(windows); }

    /// The theme the next report uses; only a click in "Quick Themes" changes it.
    Theme CurrentTheme;
    /// The last report written in this run; empty until the first.
    QString HtmlPath;

    // Components, named as the window's designer named them.
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    QGroupBox* GroupBox4;
    QGroupBox* GroupBox1;
    QWebEngineView* WebBrowser1 = nullptr;
    WorkbookView* F1Book1;
    QToolButton* SpeedButton1;
    QPushButton* BitBtn6;
    QPushButton* BitBtn2;
    QPushButton* BitBtn5;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QLabel* Label1;
    QLabel* ReadAsPanel; // in the status bar: how the log of the active sheet was read
    QLineEdit* Edit1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QListWidget* listbox1;
    QMenu* File1;
    QAction* Open1;
    QAction* OpenAs1;
    QAction* SaveSheetAs1;
    QAction* Setup1;
    QAction* Exit1;
    QAction* N1;
    QMenu* FTP1;
    QAction* UploadFiles1;
    QMenu* Analysis1;
    QAction* Table1;
    QAction* FindPulls1;
    QMenu* Help1;
    QAction* Help2;
    QAction* AboutPelorix1;
    TFileMenuHandler* fmh;
    QFileDialog* OpenDialog1;
    QMenu* PopupMenu1;
    QAction* Undo1;
    QAction* Redo1;
    QMenu* PopupMenu2;
    QAction* OpenHTML1;
    QAction* Hide1;
    QAction* Show1;
    QFileDialog* SaveDialog1;
    QFileDialog* SaveSheetDialog;
    QTimer Timer1;
    QTimer Timer2;

public slots:
    void Open1Click();
    /// File > Open As...: a log chosen in the open dialog, read as the user sets it out.
    void OpenAs1Click();
    void SaveSheetAs1Click();
    void Exit1Click();
    void DeleteColumn1Click();
    void DeleteRow1Click();
    void SwapColumns1Click();
    void Paste1Click();
    void DeleteSelected1Click();
    void DeleteSheet1Click();
    void SortFormbythiscolumn1Click();
    void Sortthiscolumnonly1Click();
    void SortallFormValues1Click();
    void C1Click();
    void ClearSheet1Click();
    void UpdateAutoWidths1Click();
    void ConvertTemp1Click();
    void AddComputedColumn1Click();
    void Setup1Click();
    void Help2Click();
    void AboutPelorix1Click();
    void UploadFiles1Click();
    /// A second start handed over its parameters: the window comes to the front and takes them,
    /// once no question or menu is open.
    void WMCopyData(const QByteArray& record);
    void listbox1Click();
    void ConverttoHTML1Click();
    void BitBtn2Click();
    void SpeedButton1Click();
    void OpenHTML1Click();
    void Hide1Click();
    void Show1Click();
    void Timer1Timer();
    void BitBtn6Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void Timer2Timer();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void buildMenus();
    void buildPopupMenu();
    void addPopupItems();
    /// Undo and Redo of the sheet in view, in the menu and as the window's keys.
    void addUndoItems();
    void connectPopupItems();
    void giveGridTheEditKeys();
    /// The grid opens the menu and follows the current row; Convert to HTML, the buttons and
    /// Quick Themes start their commands.
    void connectGridAndButtons();
    void buildBrowserMenu();
    void FormCreate(const QStringList& parameters);
    /// Remembers how the log just opened into the active sheet was read, for the status bar.
    void showLogRead(const QString& path, const std::optional<LogDialect>& readAs);
    void showReadAs();
    void showReport(const QString& path);
    /// Handles the hand-offs received, once no question or menu is open.
    void takeHandOffs();
    bool keepChanges(const std::vector<int>& sheets);
    void prepareOpenDialog();
    /// Runs one of the window openers, when given; what it throws is shown.
    void open(const std::function<void()>& opener);

    // What the window works on lives in the session, which outlives the window and its grid.
    ProgramSession& m_session;
    InstallRec& m_settings;
    Workbook& m_book;
    SheetUndo& m_history;
    Prompts& m_prompts;
    ThemeList& m_themes;
    BusyState& m_busy;
    std::vector<Theme> m_quickThemes; // what "Quick Themes" shows, until it is refilled
    QStringList m_parameters;
    bool m_started = false;
    WindowOpeners m_windows;
    QWidget* m_browserPane = nullptr;
    QLabel* m_hiddenPaneNote = nullptr; // stands in for the pane while it is hidden
    QStackedLayout* m_browserStack = nullptr;
    bool m_playRequest = false;
    std::unique_ptr<FileJobs> m_jobs;
    std::unordered_map<const Worksheet*, QString> m_readAs; // what ReadAsPanel says, by sheet
    std::deque<QByteArray> m_handOffs; // received from later starts, not yet handled
    bool m_handOffsWaiting = false;
};

} // namespace pelorix
