// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/programsession.h"
#include "report/trendreport.h"
#include "workbook/logdialect.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QFileDialog;
class QWidget;

namespace pelorix {

class TFileMenuHandler;

/// What the file jobs need of the window they run for.
struct FileJobWindow {
    QWidget* widget = nullptr; // progress shows over it; an open that waits goes with it
    QFileDialog* reportDialog = nullptr;
    QFileDialog* sheetDialog = nullptr;
    TFileMenuHandler* recent = nullptr;
    /// The report's colours and options as the window's controls stand.
    std::function<std::pair<ReportColors, ReportOptions>()> reportSettings;
    /// A log was read into the sheet now active, as readAs says (nothing for a workbook).
    std::function<void(const QString& path, const std::optional<LogDialect>& readAs)> logOpened;
    /// The report at path was written.
    std::function<void(const QString& path)> reportWritten;
    /// Shows the report at path in the window.
    std::function<void(const QString& path)> showReport;
};

/// The main window's long jobs on files: a log opened into a sheet, the trend report of the
/// active sheet written, a sheet saved as CSV. Each holds the busy state from its first
/// question to its last notice, so that nothing handed over meanwhile changes the sheet it
/// works on, and shows its progress over the window.
class FileJobs {
public:
    enum class OpenOutcome { opened, failed, notOpened };

    /// session and the window's parts must outlive the jobs.
    FileJobs(ProgramSession& session, FileJobWindow window);

    /// Opens one log into the workbook's trailing blank sheet (read in dialect when given, as
    /// the finder reads it otherwise), retitles it with the file name and appends a new blank
    /// sheet. During another job the open waits for its end and answers notOpened. A log that
    /// cannot be opened leaves the recent-files list.
    OpenOutcome openLog(const QString& path, const std::optional<LogDialect>& dialect);
    /// "Convert to HTML": asks where, writes the active sheet's trend report and shows it.
    /// Nothing during another job.
    void writeReport();
    /// "Save Sheet As": asks where, writes the sheet as CSV and retitles it with the file name;
    /// answers whether it was saved. Nothing (false) during another job.
    bool saveSheetAs(int sheet);

private:
    void ensureTrailingBlankSheet();
    void appendBlankSheet();

    InstallRec& m_settings;
    Workbook& m_book;
    SheetUndo& m_history;
    Prompts& m_prompts;
    BusyState& m_busy;
    FileJobWindow m_window;
    QString m_lastLogFolder; // where Save Sheet As starts
};

} // namespace pelorix
