// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workbook.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

namespace pelorix {

/// Lets a caller on another thread follow and stop a running save.
struct SaveControl {
    const std::atomic<bool>* cancel = nullptr;
    /// Called now and then from the saving thread with rows done and rows in all.
    std::function<void(std::int64_t done, std::int64_t total)> progress;
    int threads = 0; // 0: as many as the machine has, up to 8
};

/// Thrown by saveSheetCsv when SaveControl::cancel was set; the old file stays.
struct SaveCancelled { };

/// The last column a saved sheet has: the last with data or a heading.
int savedColumnCount(const Worksheet& sheet);

/// Writes sheet as a comma-separated log: the headings up to the last one, then rows 1 to
/// LastRow of columns 1 to savedColumnCount, numbers as
/// their cell text, UTF-8, CR LF. Fields holding a comma, a double quote or a line break are
/// quoted; answers how many were. The file is replaced whole or not at all; throws Error with
/// the system's text when it cannot be written. Reads sheet only, so it may run on a worker
/// thread once sheet.LastRow() has been asked on the sheet's own thread.
int saveSheetCsv(const Worksheet& sheet, const QString& path, const SaveControl& control = {});

/// A field as a saved sheet writes it: UTF-8, quoted when it holds a comma, a double quote or
/// a line break.
QByteArray csvField(QStringView text);

/// The file name a save proposes for a sheet: its title with ".csv" in place of a log's
/// extension.
QString csvFileName(const QString& title);

/// The notice shown after a save that had to quote fields.
QString quotedFieldsNotice(int quotedFields);

} // namespace pelorix
