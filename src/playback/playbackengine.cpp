// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/playbackengine.h"

#include "core/numbers.h"

#include <algorithm>
#include <cmath>

namespace pelorix {

// Steps through the active sheet one row at a time and works out a gauge range for each column.
// The playback calls share one cursor, the row to show next: load and seek set it, tick reads that
// row and moves on, and previous moves it back and then goes through tick. The range code leaves
// the cursor alone and reads stored cells directly.
QStringList PlaybackEngine::load()
{
    m_row = 2;
    QStringList headings;
    const int cols = m_book.LastCol();
    headings.reserve(cols);
    for (int c = 1; c <= cols; ++c) {
        headings << m_book.ColumnHeading(c);
    }
    return headings;
}

QStringList PlaybackEngine::firstRowTexts() const
{
    QStringList texts;
    const int cols = m_book.LastCol();
    texts.reserve(cols);
    for (int c = 1; c <= cols; ++c) {
        texts << m_book.CellText(1, c);
    }
    return texts;
}

PlaybackFrame PlaybackEngine::tick()
{
    PlaybackFrame frame;
    frame.row = m_row;
    const int cols = m_book.LastCol();
    frame.texts.reserve(cols);
    frame.numbers.reserve(std::size_t(cols));
    for (int c = 1; c <= cols; ++c) {
        const QString t = m_book.CellText(m_row, c);
        frame.numbers.push_back(GaugeNumber(t));
        frame.texts << t;
    }
    ++m_row;
    // The wrap goes to row 1, not to load's starting row 2, so later passes include the first row.
    if (m_row > m_book.LastRow()) {
        m_row = 1;
        frame.endOfData = true;
    }
    return frame;
}

// The inner max keeps the upper bound at 1 or more on an empty sheet; std::clamp needs its bounds
// in order.
void PlaybackEngine::seek(int row) { m_row = std::clamp(row, 1, std::max(1, m_book.LastRow())); }

PlaybackFrame PlaybackEngine::previous()
{
    // The cursor is already one past the row shown: with row 5 on view it is 6, so 4 is shown and
    // the cursor ends at 5.
    m_row = std::max(m_row - 2, 2);
    return tick();
}

GaugeRange PlaybackEngine::columnRange(const Worksheet& sheet, int col, int lastRow)
{
    // Starting both at 0 keeps zero inside the range: values 5 to 8 give 0 to 8.
    double minimum = 0;
    double maximum = 0;
    ColumnReader column(sheet, col);
    const int stored = sheet.columnEnd(col);
    auto take = [&](double v) {
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
    };
    // Cells are read as they are stored: a number cell's number is what GaugeNumber makes of
    // its text, without building that text a million times.
    for (int r = 1; r <= std::min(lastRow, stored); ++r) {
        const Cell cell = column.at(r);
        if (cell.isNumber()) {
            const double v = cell.number();
            take(std::isfinite(v) ? v : -90000.0);
        } else if (cell.isText()) {
            take(GaugeNumber(sheet.textView(r, col)));
        } else {
            take(-90000.0);
        }
    }
    // One call covers the whole empty tail, since repeating a value changes neither bound.
    if (lastRow > stored) {
        take(-90000.0); // the empty cells below the column's last one
    }
    return scaled(minimum, maximum);
}

GaugeRange PlaybackEngine::scaled(double minimum, double maximum)
{
    // For example, 250000 becomes 250, skips the second test, then becomes 25 with divisor 10000.
    GaugeRange range { minimum, maximum, 1 };
    // Three tests, each once and in this order, on what the tests before left.
    if (range.maximum > 9999) {
        range.maximum /= 1000;
        range.divisor *= 1000;
    }
    if (range.maximum > 999) {
        range.maximum /= 100;
        range.divisor *= 100;
    }
    if (range.maximum > 99) {
        range.maximum /= 10;
        range.divisor *= 10;
    }
    return range;
}

std::vector<GaugeRange> PlaybackEngine::gaugeRanges() const
{
    const Worksheet& sheet = m_book.active();
    const int cols = sheet.LastCol();
    const int lastRow = sheet.LastRow() - 1;
    std::vector<GaugeRange> ranges;
    ranges.reserve(std::size_t(cols));
    for (int c = 1; c <= cols; ++c) {
        ranges.push_back(columnRange(sheet, c, lastRow));
    }
    return ranges;
}

} // namespace pelorix
