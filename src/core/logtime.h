// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workbook.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace pelorix {

/// The column that holds a log's own time, and what one of its units is in seconds.
struct TimeColumn {
    int col = 0; // 0: the log has none
    double seconds = 1; // 0.001 for a column in milliseconds
    bool clock = false; // its cells are clock texts ("14:15:46.020"), not numbers
};

/// The seconds one unit of a time column stands for, by its unit or, without one, its heading:
/// 0.001 where they say milliseconds ("Time (msec)", "time_ms", unit "ms"), else 1 (a unit
/// of "sec.ms" is seconds written to the millisecond).
double timeUnitOf(const QString& text);

/// The seconds a clock text stands for: "h:mm:ss" or "hh:mm:ss.fff" from midnight, and
/// "YYYY-MM-DD hh:mm:ss[.fff]" or the date alone (as the workbook readers write dates) from
/// 1970-01-01; none for any other text.
std::optional<double> clockSeconds(QStringView text);

/// Column col of sheet as a time column, in the unit its unit or heading says; a clock column
/// where its first rows hold more clock texts than numbers.
TimeColumn timeColumnOf(const Worksheet& sheet, int col);

/// The log's time column found by its heading ("Time", "TIME", "Time (s)", "SECONDS",
/// "LogEntrySeconds" ...), the first one whose first rows hold numbers or clock texts; none
/// when no column is so named.
TimeColumn findTimeColumn(const Worksheet& sheet);

/// The log's time in seconds of rows 1..LastRow of a time column; NaN where a row gives none.
/// A clock without a date that falls by more than half a day has passed midnight: that row
/// and those after it are a day later.
std::vector<double> logTimes(const Worksheet& sheet, const TimeColumn& time);

/// The time of row as the log wrote it, for a read-out: a clock column's own text, else its
/// seconds ("1.25 s"); empty where the row gives no time.
QString logTimeText(const Worksheet& sheet, const TimeColumn& time, int row);

} // namespace pelorix
