// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workbook.h"

#include <QStringList>
#include <vector>

namespace pelorix {

/// A gauge's range over a column: the maximum already divided by divisor, the minimum not.
struct GaugeRange {
    double minimum = 0;
    double maximum = 0;
    int divisor = 1;
};

/// What a Tick shows: the row, its cell texts and gauge numbers (not yet divided), column by
/// column, and whether that row was the last one.
struct PlaybackFrame {
    int row = 0;
    QStringList texts;
    std::vector<double> numbers;
    bool endOfData = false;
};

/// The playback of the workbook's active sheet, one row per Tick. Reads whatever sheet is
/// active at the moment of each call; knows nothing of windows.
class PlaybackEngine {
public:
    explicit PlaybackEngine(const Workbook& book)
        : m_book(book)
    {
    }

    /// Starts again: the next Tick shows row 2. Answers the headings of columns 1..LastCol.
    QStringList load();
    /// The cell texts of row 1, column by column (what is on view after load).
    QStringList firstRowTexts() const;
    /// Shows PlaybackRow and advances it; after the last row it goes back to 1.
    PlaybackFrame tick();
    /// Steps back to the row before the one last shown (never below 2) and shows it.
    PlaybackFrame previous();
    /// The row the next Tick shows.
    int PlaybackRow() const { return m_row; }
    /// The next Tick shows row (held within 1..LastRow of the active sheet).
    void seek(int row);

    /// The ranges of columns 1..LastCol over rows 1..LastRow - 1 of the active sheet.
    std::vector<GaugeRange> gaugeRanges() const;
    /// The range of one column of a sheet over rows 1..lastRow, reading the cells directly.
    static GaugeRange columnRange(const Worksheet& sheet, int col, int lastRow);
    /// Divides a maximum as the gauges do: > 9999 by 1000, then > 999 by 100, then > 99 by 10.
    static GaugeRange scaled(double minimum, double maximum);

private:
    const Workbook& m_book;
    int m_row = 2;
};

} // namespace pelorix
