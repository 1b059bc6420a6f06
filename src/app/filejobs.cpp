// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/filejobs.h"

#include "app/filemenuhandler.h"
#include "app/progressrunner.h"
#include "app/reportpane.h"
#include "core/fileerrors.h"
#include "workbook/logimport.h"
#include "workbook/sheetcsv.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace pelorix {

FileJobs::FileJobs(ProgramSession& session, FileJobWindow window)
    : m_settings(session.settings())
    , m_book(session.book())
    , m_history(session.history())
    , m_prompts(session.prompts())
    , m_busy(session.busy())
    , m_window(std::move(window))
{
}

void FileJobs::ensureTrailingBlankSheet()
{
    // Logs go into the last sheet; if the user removed the blank one, a log would land on an
    // opened log and replace it, so a fresh blank sheet is appended first.
    const Worksheet& last = m_book.sheetAt(m_book.NumSheets());
    if (last.usedCols() > 0) {
        appendBlankSheet();
    }
}

void FileJobs::appendBlankSheet()
{
    m_book.setNumSheets(m_book.NumSheets() + 1);
    m_book.setSheetTitle(
        m_book.NumSheets(), QStringLiteral("BLANK Sheet ") + QString::number(m_book.NumSheets()));
}

FileJobs::OpenOutcome FileJobs::openLog(
    const QString& path, const std::optional<LogDialect>& dialect)
{
    if (m_busy.isBusy()) {
        m_busy.whenIdle(m_window.widget, [this, path, dialect] { openLog(path, dialect); });
        return OpenOutcome::notOpened;
    }
    const BusyState::Scope busy(m_busy);
    ensureTrailingBlankSheet();
    const int target = m_book.NumSheets();
    m_book.setSheet(target);

    Worksheet content;
    bool opened = false;
    std::optional<LogDialect> readAs;
    bool failed = !reportErrors(m_prompts, [&] {
        const ImportOptions options { m_settings.trimLog == 1, dialect };
        const bool finished = ProgressRunner::run(m_window.widget,
            QStringLiteral("Opening %1").arg(QFileInfo(path).fileName()),
            [&](const std::atomic<bool>& cancel, const ProgressRunner::Progress& progress) {
                try {
                    readAs = readLog(content, path, options, { &cancel, progress });
                } catch (const ImportCancelled&) {
                }
            });
        if (!finished) {
            return;
        }
        finishImport(content, m_settings, m_prompts);
        opened = true;
    });

    if (opened) {
        opened = reportErrors(m_prompts, [&] {
            m_book.replaceContents(target, std::move(content));
            m_book.setSheetTitle(target, QFileInfo(path).fileName());
            m_lastLogFolder = QFileInfo(path).absolutePath();
            appendBlankSheet();
            m_book.setSheet(target);
            m_window.logOpened(path, readAs);
        });
        failed = !opened;
    }
    if (failed) {
        // A command line, a drop, a second start or Open As put the log on the list before it
        // was opened; one that failed is no log to open again.
        m_window.recent->remove(path);
        return OpenOutcome::failed;
    }
    return opened ? OpenOutcome::opened : OpenOutcome::notOpened;
}

void FileJobs::writeReport()
{
    if (m_busy.isBusy()) {
        return;
    }
    // Held from the save dialog to the shown report: a file handed over meanwhile would change
    // the active sheet, and the notices' own event loops must not start what waits.
    const BusyState::Scope busy(m_busy);
    const QString base = reportBaseName(m_book.SheetTitle(m_book.Sheet()));
    QString folder = m_settings.saveFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        // The user's home stands in for a missing save folder (the root on Windows).
#ifdef Q_OS_WIN
        folder = QDir::rootPath();
#else
        folder = QDir::homePath();
#endif
        m_prompts.inform(
            QStringLiteral("Save path error! Saving to ") + QDir::toNativeSeparators(folder));
    }
    const QString proposed = QDir(folder).filePath(base + QStringLiteral(".html"));
    m_window.reportDialog->setDirectory(
        m_settings.saveFolder.isEmpty() ? folder : m_settings.saveFolder);
    m_window.reportDialog->selectFile(proposed);
    if (m_window.reportDialog->exec() != QDialog::Accepted
        || m_window.reportDialog->selectedFiles().isEmpty()) {
        return;
    }
    const QString path = m_window.reportDialog->selectedFiles().first();
    const auto [colors, options] = m_window.reportSettings();
    const Worksheet& sheet = m_book.active();
    sheet.LastRow(); // fills the sheet's cached extent here, not on the writer's thread

    // A report that will not fit is refused before anything is written; one too large for the
    // pane is written only when the user says so.
    bool wanted = true;
    if (!reportErrors(m_prompts,
            [&] {
                checkReportSpace(sheet, colors, options, path);
                if (trendReportExceeds(sheet, colors, options, askAboveBytes)) {
                    wanted = m_prompts.confirm(
                        QStringLiteral(
                            "The report needs %1; it is too large to show here. Write it?")
                            .arg(byteSizeText(trendReportSize(sheet, colors, options))));
                }
            })
        || !wanted) {
        return;
    }

    bool written = false;
    reportErrors(m_prompts, [&] {
        try {
            written = ProgressRunner::run(m_window.widget,
                QStringLiteral("Writing %1").arg(QFileInfo(path).fileName()),
                [&](const std::atomic<bool>& cancel, const ProgressRunner::Progress& progress) {
                    ReportControl control;
                    control.cancel = &cancel;
                    control.progress = progress;
                    try {
                        writeTrendReport(sheet, colors, options, path, control);
                    } catch (const ReportCancelled&) {
                    }
                });
        } catch (const ReportCreateError& e) {
            // A file that cannot be created is a notice, not an error box.
            m_prompts.inform(e.text());
        }
    });
    if (!written) {
        return;
    }
    m_window.reportWritten(path);
    reportErrors(m_prompts, [&] {
        m_prompts.inform(QDir::toNativeSeparators(path) + QStringLiteral(" has been created!"));
        m_window.showReport(path);
        m_book.ActivateCell(1, 1);
    });
}

bool FileJobs::saveSheetAs(int sheet)
{
    if (m_busy.isBusy()) {
        return false;
    }
    const BusyState::Scope busy(m_busy);
    QString folder = m_lastLogFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder
            = QFileInfo(m_settings.loadFolder).isDir() ? m_settings.loadFolder : QDir::homePath();
    }
    m_window.sheetDialog->setDirectory(folder);
    m_window.sheetDialog->selectFile(QDir(folder).filePath(csvFileName(m_book.SheetTitle(sheet))));
    if (m_window.sheetDialog->exec() != QDialog::Accepted
        || m_window.sheetDialog->selectedFiles().isEmpty()) {
        return false;
    }
    const QString path = m_window.sheetDialog->selectedFiles().first();
    const Worksheet& content = m_book.sheetAt(sheet);
    content.LastRow(); // fills the sheet's cached extent here, not on the writer's thread

    bool written = false;
    int quoted = 0;
    reportErrors(m_prompts, [&] {
        written = ProgressRunner::run(m_window.widget,
            QStringLiteral("Saving %1").arg(QFileInfo(path).fileName()),
            [&](const std::atomic<bool>& cancel, const ProgressRunner::Progress& progress) {
                try {
                    quoted = saveSheetCsv(content, path, { &cancel, progress });
                } catch (const SaveCancelled&) {
                }
            });
    });
    if (!written) {
        return false;
    }
    m_history.markSaved(content);
    m_book.setSheetTitle(sheet, QFileInfo(path).fileName());
    m_window.recent->add(path);
    if (quoted > 0) {
        m_prompts.inform(quotedFieldsNotice(quoted));
    }
    return true;
}

} // namespace pelorix
