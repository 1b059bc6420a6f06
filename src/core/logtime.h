// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workbook.h"

#include <QString>

namespace pelorix {

/// The column that holds a log's own time, and what one of its units is in seconds.
struct TimeColumn {
    int col = 0; // 0: the log has none
    double seconds = 1; // 0.001 for a column in milliseconds
};

/// The seconds one unit of a time column stands for, by its unit or, without one, its heading:
/// 0.001 where they say milliseconds ("Time (msec)", "time_ms", unit "ms"), else 1 (a unit
/// of "sec.ms" is seconds written to the millisecond).
double timeUnitOf(const QString& text);

/// Column col of sheet as a time column, in the unit its unit or heading says.
TimeColumn timeColumnOf(const Worksheet& sheet, int col);

/// The log's time column found by its heading ("Time", "TIME", "Time (s)", "SECONDS",
/// "LogEntrySeconds" ...), the first one whose first rows hold numbers; none when no column
/// is so named.
TimeColumn findTimeColumn(const Worksheet& sheet);

} // namespace pelorix
