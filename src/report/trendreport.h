// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/error.h"
#include "core/workbook.h"

#include <QString>
#include <QStringView>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace pelorix {

/// Nine colour texts in the positions of a theme: 0 title (unused), 1 same, 2 down, 3 up,
/// 4..7 text colours 1..4, 8 top row.
using ReportColors = std::array<QString, 9>;

/// Black text on white cells throughout ("Disable Colors").
extern const ReportColors DisabledColors;

struct ReportOptions {
    QString title; // "HTML Title"; empty writes no title lines
    bool bold = false; // "Bold Text"
};

/// The free space of a file system, and where it is mounted.
struct FreeSpace {
    std::uint64_t bytes = 0;
    QString mountPoint;
};
/// The free space where a folder is; nothing when the system cannot tell.
using FreeSpaceOf = std::function<std::optional<FreeSpace>(const QString& folder)>;

/// Lets a caller on another thread follow and stop a running report.
struct ReportControl {
    const std::atomic<bool>* cancel = nullptr;
    /// Called now and then on the writing thread with rows done and rows in all.
    std::function<void(std::int64_t done, std::int64_t total)> progress;
    /// Threads that format rows; 0 lets the writer choose from the machine's cores.
    int threads = 0;
    /// Where the free space of the report's folder is asked; empty: the system's own figure.
    FreeSpaceOf freeSpace;
};

/// Thrown by writeTrendReport when ReportControl::cancel was set.
struct ReportCancelled { };

/// Thrown when the report file cannot be created; its text is "Error Creating " + path.
struct ReportCreateError : Error {
    using Error::Error;
};

/// The number a cell's text stands for in the comparison: the leading number (blanks, sign,
/// digits with an optional point, optional exponent), 0 when there is none; ±infinity beyond
/// the range of a double. "." is always the separator, whatever the locale.
double TrendValue(QStringView text);

/// The sheet title up to its first "."; the whole title when it has none.
QString reportBaseName(const QString& sheetTitle);

/// The exact size in bytes of the report writeTrendReport writes of sheet. Costs a walk over
/// the stored cells, not over the rectangle the report covers.
std::uint64_t trendReportSize(
    const Worksheet& sheet, const ReportColors& colors, const ReportOptions& options);
/// Whether the report takes more than limit bytes; quicker than trendReportSize for a report
/// that is clearly smaller.
bool trendReportExceeds(const Worksheet& sheet, const ReportColors& colors,
    const ReportOptions& options, std::uint64_t limit);
/// Throws Error "The report needs ...; only ... are free on ..." when the report would not fit
/// in the free space of path's folder.
void checkReportSpace(const Worksheet& sheet, const ReportColors& colors,
    const ReportOptions& options, const QString& path, const FreeSpaceOf& freeSpace = {});

/// Writes the trend report of sheet to path in the system encoding, whole or not at all: on a
/// failure or a cancel an earlier file of that name stays as it was; a report that would not
/// fit in its folder's free space is refused before a byte is written (checkReportSpace). Only
/// reads the sheet, so it may run on a worker thread while nothing changes the sheet. Throws
/// ReportCreateError when the file cannot be created, Error with the system's text when it
/// cannot be written, ReportCancelled when control.cancel was set.
void writeTrendReport(const Worksheet& sheet, const ReportColors& colors,
    const ReportOptions& options, const QString& path, const ReportControl& control = {});

} // namespace pelorix
