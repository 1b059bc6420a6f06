// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/prompts.h"
#include "core/settings.h"
#include "core/workbook.h"
#include "workbook/logdialect.h"

#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace pelorix {

struct ImportOptions {
    bool trim = false; // the trim cut: at most three characters after a field's decimal mark
    std::optional<LogDialect> dialect
        = std::nullopt; // how a text log is written; unset: as the finder says
};

/// Lets a caller on another thread follow and stop a running read.
struct ImportControl {
    const std::atomic<bool>* cancel = nullptr;
    /// Called now and then from the reading thread with bytes done and bytes in all.
    std::function<void(std::int64_t done, std::int64_t total)> progress;
};

/// Thrown by readLog when ImportControl::cancel was set.
struct ImportCancelled { };

/// Reads a log into sheet: the first line (or the spreadsheet's first row) becomes the
/// headings with their widths, every later line one row of cells from row 1. A path that
/// holds ".xls" is read as a spreadsheet workbook, any other as a text log in the dialect of
/// the options, else the one the finder gives (for a comma log the plain rules), with its
/// preamble and units rows kept out of the rows and its units beside the headings.
/// Touches only sheet, so it may run on a worker thread. Throws Error with the system's
/// text when the file cannot be read. Answers the dialect a text log was read in.
std::optional<LogDialect> readLog(Worksheet& sheet, const QString& path,
    const ImportOptions& options, const ImportControl& control = {});

/// The sheet the first bytes of a log (whole: the whole file) make in dialect: their whole
/// lines read as readLog reads a text log, for a preview.
Worksheet previewLog(QByteArrayView head, bool whole, const LogDialect& dialect, bool trim);

/// The steps that follow the read, on the thread that owns the prompts: the LS1m check,
/// the widths of short headings and the auto-width list.
void finishImport(Worksheet& sheet, const InstallRec& settings, Prompts& prompts);

/// readLog and finishImport in one call, as the program's open does it; answers true when
/// the sheet should take the file's name.
bool ImportLog(Worksheet& sheet, const QString& path, const InstallRec& settings, Prompts& prompts);

/// ColumnWidth(col) := 360 x characters of heading, tripled when below 2000, kept within the
/// 16-bit width range.
void HeadingWidth(Worksheet& sheet, int col, const QString& heading);

} // namespace pelorix
