// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/logtime.h"
#include "core/workbook.h"

#include <QtGlobal>
#include <vector>

namespace pelorix {

/// Plays rows at the log's own time: which row is due at a moment of the wall clock, at a
/// speed (0.5 for half the log's pace, 4 for four times it). Knows nothing of timers or
/// windows; the moments are milliseconds of any steady clock.
class LogClock {
public:
    /// The longest wait between two rows, in the log's seconds: a log that paused for an hour
    /// plays on after this.
    static constexpr double longestGap = 2.0;

    /// Takes the times of rows 1..LastRow from the time column, seconds or clock texts. A row
    /// without a time, or whose time is before the row above it, plays at once after that
    /// row. A column that gives no row a time leaves the clock empty.
    void load(const Worksheet& sheet, const TimeColumn& time);
    /// Whether a time column was loaded.
    bool isEmpty() const { return m_times.empty(); }
    int rows() const { return int(m_times.size()); }
    /// The seconds of play from row 1 to row (1..rows).
    double playTime(int row) const;

    /// Starts the clock at row, shown at the moment now, running at speed.
    void start(int row, qint64 now, double speed);
    double speed() const { return m_speed; }
    /// The last row due at the moment now: never before the row started at, never past the
    /// last row.
    int dueRow(qint64 now) const;
    /// The milliseconds from now until row is due; 0 when it is.
    qint64 msUntil(int row, qint64 now) const;

private:
    std::vector<double> m_times; // play seconds of rows 1..n, rising
    int m_startRow = 1;
    qint64 m_startAt = 0;
    double m_speed = 1;
};

} // namespace pelorix
