// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/workbook.h"

#include "core/numbers.h"
#include "core/rowsort.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace pelorix {

namespace {

// Blocks may be given by any two opposite corners.
void orderCorners(int& row1, int& col1, int& row2, int& col2)
{
    if (row1 > row2) {
        std::swap(row1, row2);
    }
    if (col1 > col2) {
        std::swap(col1, col2);
    }
}

// An entry starts with its length split over two 16-bit units, low half first, so a
// three-character text takes 2 + 3 = 5 units and the next entry starts 5 further on.
constexpr std::size_t lengthUnits = 2;

// The rows row1..row2 (from 1) as zero-based [first, last) clamped to size; empty when
// row2 is above row1.
struct RowSpan {
    std::size_t first = 0;
    std::size_t last = 0;
};

// Turns rows counted from 1 into a half-open zero-based span. Rows 3..5 with size 10 give [2, 5);
// with size 4 they give [2, 4); with size 2 nothing is left and the span is {0, 0}.
RowSpan clampRows(std::int64_t row1, std::int64_t row2, std::size_t size)
{
    row1 = std::max<std::int64_t>(row1, 1);
    if (row2 < row1) {
        return {};
    }
    const auto first = std::size_t(row1 - 1);
    const auto last = std::min(std::size_t(row2), size);
    return first < last ? RowSpan { first, last } : RowSpan {};
}

// The rows row1..row2 (from 1) as zero-based [first, last), without regard to what is
// stored; empty when row2 is above row1.
RowSpan rowsOf(std::int64_t row1, std::int64_t row2)
{
    // Passing row2 itself as the size makes the upper clamp do nothing, while a row2 below 1 still
    // ends up as an empty span.
    return clampRows(row1, row2, std::size_t(std::max<std::int64_t>(row2, 0)));
}

} // namespace

std::uint64_t TextPool::add(QStringView text)
{
    const char16_t* data = text.utf16();
    // std::less gives a total order even for pointers into unrelated arrays, which the built-in <
    // does not promise.
    const std::less<const char16_t*> before;
    if (!m_units.empty() && !before(data, m_units.data())
        && before(data, m_units.data() + m_units.size())) {
        // A text viewed in this pool (a cell copied to another) would move as the pool grows.
        return add(text.toString());
    }
    const std::uint64_t offset = m_units.size();
    const auto size = std::uint32_t(text.size());
    // A size of 70000 (0x11170) is stored as 0x1170 followed by 1; at() joins the halves in the
    // same order.
    m_units.push_back(char16_t(size & 0xFFFFu));
    m_units.push_back(char16_t(size >> 16));
    m_units.insert(m_units.end(), data, data + size);
    return offset;
}

std::uint64_t TextPool::addLatin1(const char* data, std::size_t size)
{
    const std::uint64_t offset = m_units.size();
    m_units.push_back(char16_t(size & 0xFFFFu));
    m_units.push_back(char16_t((size >> 16) & 0xFFFFu));
    const std::size_t start = m_units.size();
    m_units.resize(start + size);
    // Taken after the resize, which may move the buffer. The Latin-1 codes equal the first 256
    // UTF-16 units, so widening each byte is the whole conversion.
    char16_t* out = m_units.data() + start;
    for (std::size_t i = 0; i < size; ++i) {
        // Without the cast to unsigned char, a byte such as 0xE9 would be sign-extended to 0xFFE9
        // where char is signed.
        out[i] = char16_t(static_cast<unsigned char>(data[i]));
    }
    return offset;
}

// Checks first that the length units lie in the pool and then that the characters do, so an offset
// past the end gives an empty view instead of a read outside the buffer. The view points into the
// pool and stops being valid when the pool grows.
QStringView TextPool::at(std::uint64_t offset) const
{
    if (offset + lengthUnits > m_units.size()) {
        return {};
    }
    const char16_t* p = m_units.data() + offset;
    const std::size_t size = std::size_t(p[0]) | (std::size_t(p[1]) << 16);
    if (offset + lengthUnits + size > m_units.size()) {
        return {};
    }
    return QStringView(p + lengthUnits, qsizetype(size));
}

std::uint64_t TextPool::append(const TextPool& other)
{
    const std::uint64_t base = m_units.size();
    // Inserting a vector's own range into itself is not allowed. Reserving the doubled size first
    // keeps the iterators being read valid while the copies are pushed behind them.
    if (&other == this) {
        m_units.reserve(2 * m_units.size());
        std::copy_n(m_units.begin(), base, std::back_inserter(m_units));
        return base;
    }
    // Entries keep their distance from each other, so a cell that referred to offset x in the
    // other pool refers to base + x here.
    m_units.insert(m_units.end(), other.m_units.begin(), other.m_units.end());
    return base;
}

// The cached value answers at once; when it is -1 the columns are scanned and the result is kept.
// A column's end() is one past its last zero-based row, which is the same number as that row
// counted from 1.
int Worksheet::LastRow() const
{
    int value = m_lastRow.get();
    if (value < 0) {
        std::size_t last = 0;
        for (const CellColumn& c : m_cols) {
            last = std::max(last, c.end());
        }
        value = int(last);
        m_lastRow.set(value);
    }
    return value;
}

int Worksheet::LastCol() const
{
    int value = m_lastCol.get();
    if (value < 0) {
        value = 0;
        // Searching from the right stops at the first column with data; index i - 1 is column i.
        // Empty columns may trail in m_cols, so its size alone is no answer.
        for (std::size_t i = m_cols.size(); i > 0; --i) {
            if (!m_cols[i - 1].empty()) {
                value = int(i);
                break;
            }
        }
        m_lastCol.set(value);
    }
    return value;
}

// Needed after a change whose effect on the last row and column is not tracked. It must come
// before releasePoolIfEmpty(), which relies on LastCol() being current.
void Worksheet::forgetExtent()
{
    m_lastRow.set(-1);
    m_lastCol.set(-1);
}

int Worksheet::usedCols() const
{
    std::size_t used = std::size_t(LastCol());
    used = std::max(used, std::size_t(lastHeadedCol()));
    // Only columns beyond those already counted can raise the result, so the search stops there.
    // The flags are read rather than the widths, because columns skipped over by a width further
    // right hold the default without having been set.
    for (std::size_t i = m_widthSet.size(); i > used; --i) {
        if (m_widthSet[i - 1]) {
            used = i;
            break;
        }
    }
    return int(used);
}

int Worksheet::lastHeadedCol() const
{
    for (std::size_t i = m_headings.size(); i > 0; --i) {
        if (m_headings[i - 1] != 0) {
            return int(i);
        }
    }
    return 0;
}

bool Worksheet::widthIsSet(int col) const
{
    return col >= 1 && std::size_t(col) <= m_widthSet.size() && m_widthSet[std::size_t(col) - 1];
}

int Worksheet::columnEnd(int col) const
{
    const CellColumn* c = cellColumn(col);
    return c ? int(c->end()) : 0;
}

std::size_t Worksheet::storedBytes() const
{
    // Capacities are counted rather than sizes, since reserved room takes memory too. The width
    // flags take one bit each, hence the division by 8.
    std::size_t total = m_cols.capacity() * sizeof(CellColumn) + m_pool.bytes()
        + m_headings.capacity() * sizeof(std::uint64_t) + m_headingTexts.bytes()
        + m_widths.capacity() * sizeof(std::int16_t) + m_widthSet.capacity() / 8;
    for (const CellColumn& c : m_cols) {
        total += c.bytes();
    }
    return total;
}

QString Worksheet::ColumnHeading(int col) const
{
    if (col < 1 || std::size_t(col) > m_headings.size() || m_headings[col - 1] == 0) {
        return {};
    }
    // The slot holds the offset plus one, so that 0 can mean an empty heading although 0 is also a
    // valid pool offset.
    return m_headingTexts.at(m_headings[col - 1] - 1).toString();
}

void Worksheet::setColumnHeading(int col, const QString& text)
{
    // Clearing a heading that was never stored must not lengthen the list.
    if (col < 1 || (text.isEmpty() && std::size_t(col) > m_headings.size())) {
        return;
    }
    if (std::size_t(col) > m_headings.size()) {
        m_headings.resize(std::size_t(col));
    }
    // Bound after the resize, which may move the slots and would leave an earlier reference
    // dangling.
    std::uint64_t& slot = m_headings[col - 1];
    if (slot != 0) {
        const QStringView old = m_headingTexts.at(slot - 1);
        if (old == text) {
            return;
        }
        // The old entry stays in the pool unused; its characters and its length units are counted
        // so that the test below can tell when a rebuild pays off. Replacing "Time" adds 4 + 2 =
        // 6.
        m_replacedHeadingUnits += std::size_t(old.size()) + lengthUnits;
    }
    slot = text.isEmpty() ? 0 : m_headingTexts.add(text) + 1;
    // Both limits must be passed: with 70000 unused units, a pool of 130000 is rebuilt (140000 >
    // 130000) but one of 150000 is not. Small pools are left alone, and a rebuild frees more than
    // half of the pool it copies from.
    if (m_replacedHeadingUnits > 65536
        && 2 * m_replacedHeadingUnits > m_headingTexts.sizeInUnits()) {
        // Headings moved again and again (a column deleted many times) leave their old texts
        // behind; once those outweigh the rest, only the current ones are kept.
        TextPool kept;
        for (std::uint64_t& offset : m_headings) {
            if (offset != 0) {
                offset = kept.add(m_headingTexts.at(offset - 1)) + 1;
            }
        }
        // Replaced only after the loop, which still reads the current headings out of the old
        // pool.
        m_headingTexts = std::move(kept);
        m_replacedHeadingUnits = 0;
    }
}

std::int16_t Worksheet::ColumnWidth(int col) const
{
    if (col < 1 || std::size_t(col) > m_widths.size()) {
        return defaultWidth;
    }
    return m_widths[col - 1];
}

void Worksheet::setColumnWidth(int col, std::int16_t width)
{
    if (col < 1) {
        return;
    }
    // Widths and flags grow together, so a valid index in one is valid in the other. The columns
    // passed over get the default width and an unset flag.
    if (std::size_t(col) > m_widths.size()) {
        m_widths.resize(std::size_t(col), defaultWidth);
        m_widthSet.resize(std::size_t(col));
    }
    m_widths[col - 1] = width;
    // Marked as set even when the width equals the default, so the column counts in usedCols().
    m_widthSet[std::size_t(col) - 1] = true;
}

QString Worksheet::ColumnUnit(int col) const
{
    if (col < 1 || std::size_t(col) > m_columnUnits.size()) {
        return {};
    }
    return m_columnUnits[std::size_t(col) - 1];
}

void Worksheet::setColumnUnit(int col, const QString& unit)
{
    if (col < 1 || (unit.isEmpty() && std::size_t(col) > m_columnUnits.size())) {
        return;
    }
    if (std::size_t(col) > m_columnUnits.size()) {
        m_columnUnits.resize(std::size_t(col));
    }
    m_columnUnits[std::size_t(col) - 1] = unit;
}

// A heading "Speed" with the unit "km/h" gives "Speed (km/h)".
QString Worksheet::columnCaption(int col) const
{
    const QString unit = ColumnUnit(col);
    const QString heading = ColumnHeading(col);
    return unit.isEmpty() ? heading : heading + QStringLiteral(" (") + unit + QLatin1Char(')');
}

Cell Worksheet::cell(int row, int col) const
{
    if (row < 1 || col < 1 || std::size_t(col) > m_cols.size()) {
        return Cell::empty();
    }
    return m_cols[col - 1].at(std::size_t(row - 1));
}

QString Worksheet::CellText(int row, int col) const
{
    const Cell c = cell(row, col);
    if (c.isText()) {
        return m_pool.at(c.textOffset()).toString();
    }
    if (c.isNumber()) {
        return numberText(c.number());
    }
    return {};
}

// The view points into the sheet's pool, so use it before storing more text in the sheet or
// emptying it.
QStringView Worksheet::textView(int row, int col) const
{
    const Cell c = cell(row, col);
    return c.isText() ? m_pool.at(c.textOffset()) : QStringView();
}

void Worksheet::setCellText(int row, int col, QStringView text)
{
    if (row < 1 || col < 1) {
        return;
    }
    if (text.isEmpty()) {
        putCell(row, col, Cell::empty());
        return;
    }
    const Cell old = cell(row, col);
    // Both sides are compared by their characters; text may itself be a view into this pool, which
    // TextPool::add allows for.
    if (old.isText() && m_pool.at(old.textOffset()) == text) {
        return; // the same text again need not grow the pool
    }
    putCell(row, col, Cell::text(m_pool.add(text)));
}

void Worksheet::setCellText(int row, int col, QStringView text, SharedTexts& shared)
{
    if (text.size() < SharedTexts::shortText || row < 1 || col < 1) {
        setCellText(row, col, text);
        return;
    }
    // Worked out before the text is added: text may view this pool, and growing the pool would
    // leave the view dangling.
    const std::size_t hash = qHash(text);
    // Different texts can have the same hash, so each candidate is compared by its characters. An
    // offset now past the pool's end reads as an empty view, which cannot equal a text this long.
    for (auto [it, end] = shared.m_offsets.equal_range(hash); it != end; ++it) {
        // A pool emptied since holds no such text any more, and the test says so.
        if (m_pool.at(it->second) == text) {
            putCell(row, col, Cell::text(it->second));
            return;
        }
    }
    const std::uint64_t offset = m_pool.add(text);
    putCell(row, col, Cell::text(offset));
    // Remembered for the next cell with the same text. A text found in the loop above is not
    // entered again.
    shared.m_offsets.emplace(hash, offset);
}

// Empty and text cells read as 0.0; use isNumber() to tell them from a stored zero.
double Worksheet::CellNumber(int row, int col) const
{
    const Cell c = cell(row, col);
    return c.isNumber() ? c.number() : 0.0;
}

void Worksheet::setCellNumber(int row, int col, double value)
{
    putCell(row, col, Cell::number(value));
}

void Worksheet::ActivateCell(int row, int col)
{
    setRow(row);
    setCol(col);
}

// Corners (5, 0) and (2, 3) become rows 2..5 and columns 1..3: each pair is put in order, then
// raised to at least 1.
void Worksheet::setSelection(int row1, int col1, int row2, int col2)
{
    m_selStartRow = std::max(1, std::min(row1, row2));
    m_selEndRow = std::max(1, std::max(row1, row2));
    m_selStartCol = std::max(1, std::min(col1, col2));
    m_selEndCol = std::max(1, std::max(col1, col2));
}

// Gives the column for writing and creates it, with the columns before it, when missing. The
// column number must be at least 1. Growing may move the columns, so a reference from an earlier
// call must not be kept across this one.
CellColumn& Worksheet::column(int col)
{
    if (std::size_t(col) > m_cols.size()) {
        m_cols.resize(std::size_t(col));
    }
    return m_cols[col - 1];
}

void Worksheet::releasePoolIfEmpty()
{
    // Texts replaced by others stay in the pool; once no cell refers to it, drop it whole.
    if (m_pool.sizeInUnits() != 0 && LastCol() == 0) {
        m_pool.clear();
    }
}

// The single-cell setters all store through here, so the cached extent is kept right in one place.
// An empty cell never creates a column; any other cell creates it on demand.
void Worksheet::putCell(int row, int col, Cell cell)
{
    if (row < 1 || col < 1) {
        return;
    }
    const auto r = std::size_t(row - 1);
    if (cell.isEmpty()) {
        if (std::size_t(col) > m_cols.size() || m_cols[col - 1].empty()) {
            return;
        }
        CellColumn& c = m_cols[col - 1];
        c.set(r, cell);
        // Other columns may still reach this row, so the value becomes unknown instead of being
        // lowered. Emptying a cell above the last row cannot change it.
        if (m_lastRow.get() == row) {
            m_lastRow.set(-1);
        }
        // Only a column that has just lost its last cell can change the last column or leave the
        // pool without users. The cached column is dropped first because releasePoolIfEmpty() asks
        // for it.
        if (c.empty()) {
            if (m_lastCol.get() == col) {
                m_lastCol.set(-1);
            }
            releasePoolIfEmpty();
        }
        return;
    }
    column(col).set(r, cell);
    const int lastRow = m_lastRow.get();
    // An unknown extent stays unknown: with data down to row 100, recording row 5 here would hide
    // the rows below it. A known one can only be raised by a cell that holds something.
    if (lastRow >= 0 && row > lastRow) {
        m_lastRow.set(row);
    }
    const int lastCol = m_lastCol.get();
    if (lastCol >= 0 && col > lastCol) {
        m_lastCol.set(col);
    }
}

void Worksheet::DeleteCells(int row1, int col1, int row2, int col2, int shift)
{
    orderCorners(row1, col1, row2, col2);
    col1 = std::max(col1, 1);
    // Columns beyond the stored ones hold nothing, so there is nothing to remove and nothing to
    // the right to move in.
    if (col2 < col1 || std::size_t(col1) > m_cols.size()) {
        return;
    }
    const RowSpan rows = rowsOf(row1, row2);
    if (shift == 1) {
        const auto width = std::size_t(std::int64_t(col2) - col1 + 1);
        // Going left to right reads each source before it is overwritten. Deleting columns 2..3 of
        // six (width 2) fills 2 from 4, 3 from 5 and 4 from 6; columns 5 and 6 have no source and
        // lose the rows of the span.
        for (std::size_t d = std::size_t(col1); d <= m_cols.size(); ++d) {
            CellColumn& dest = m_cols[d - 1];
            const std::size_t s = d + width;
            CellColumn* source = s <= m_cols.size() ? &m_cols[s - 1] : nullptr;
            const std::size_t srcEnd = source ? source->end() : 0;
            // Handing over is allowed only when the span covers every stored row of both columns;
            // otherwise rows outside the block would move along or be lost.
            if (rows.first == 0 && rows.last >= std::max(dest.end(), srcEnd)) {
                // The whole column moves: hand over its blocks instead of its cells.
                dest = source ? std::move(*source) : CellColumn();
                continue;
            }
            if (source) {
                // Source and destination use the same pool, so the text offsets are copied
                // unchanged.
                dest.copyRows(*source, rows.first, rows.last - rows.first, rows.first);
            } else {
                dest.clear(rows.first, rows.last);
            }
        }
    } else if (shift == 2) {
        const std::size_t last = std::min(std::size_t(col2), m_cols.size());
        for (std::size_t c = std::size_t(col1); c <= last; ++c) {
            m_cols[c - 1].eraseRows(rows.first, rows.last);
        }
    } else {
        // Any other shift leaves the cells, the cached extent and the texts as they were.
        return;
    }
    forgetExtent();
    releasePoolIfEmpty();
}

void Worksheet::SortRange(
    int row1, int col1, int row2, int col2, bool byRows, int key1, int key2, int key3)
{
    // The program sorts rows on one key only; a column-wise sort is not offered.
    Q_UNUSED(key2);
    Q_UNUSED(key3);
    if (!byRows) {
        return;
    }
    // key1 counts from the block's left column, while sortBlock() wants a sheet column: in a block
    // over columns 3..6, key 2 means column 4. A key below 1 is taken as 1.
    const int left = std::max(1, std::min(col1, col2));
    sortBlock(row1, col1, row2, col2, left + std::max(key1, 1) - 1, true);
}

void Worksheet::sortRows(int row1, int col1, int row2, int col2, int keyCol, bool ascending)
{
    sortBlock(row1, col1, row2, col2, keyCol, ascending);
}

RowOrder Worksheet::sortRowsWithOrder(
    int row1, int col1, int row2, int col2, int keyCol, bool ascending)
{
    return sortBlock(row1, col1, row2, col2, keyCol, ascending);
}

// All the sorting methods end here. Text cells hold only offsets, so the pool is passed along to
// compare them.
RowOrder Worksheet::sortBlock(int row1, int col1, int row2, int col2, int keyCol, bool ascending)
{
    orderCorners(row1, col1, row2, col2);
    RowOrder order = rowsort::sortBlock(m_cols, m_pool, row1, col1, row2, col2, keyCol, ascending);
    // An empty order is taken as nothing moved, and the cached extent is kept. Otherwise empty
    // cells may have changed rows, which can change the last one.
    if (!order.order.empty()) {
        forgetExtent();
    }
    return order;
}

// Counterpart of sortRowsWithOrder(): the order holds its own block position, so the caller needs
// to pass nothing else to undo or repeat the sort.
void Worksheet::applyRowOrder(const RowOrder& order, bool inverse)
{
    if (order.order.empty() || order.firstRow < 1 || order.col1 < 1) {
        return;
    }
    rowsort::applyOrder(m_cols, order, inverse);
    forgetExtent();
}

void Worksheet::DeleteSelection()
{
    emptyBlock(m_selStartRow, m_selStartCol, m_selEndRow, m_selEndCol);
}

void Worksheet::emptyBlock(int row1, int col1, int row2, int col2)
{
    orderCorners(row1, col1, row2, col2);
    const RowSpan rows = rowsOf(row1, row2);
    // Stopping at the last stored column keeps a selection that reaches far to the right from
    // creating columns or looping over missing ones.
    const std::size_t last = std::min(std::size_t(std::max(col2, 0)), m_cols.size());
    for (std::size_t c = std::size_t(std::max(col1, 1)); c <= last; ++c) {
        m_cols[c - 1].clear(rows.first, rows.last);
    }
    forgetExtent();
    releasePoolIfEmpty();
}

CellBlock Worksheet::copyBlock(int row1, int col1, int row2, int col2) const
{
    orderCorners(row1, col1, row2, col2);
    row1 = std::max(row1, 1);
    col1 = std::max(col1, 1);
    CellBlock block;
    // Worked out in 64 bits, since a far negative row2 would overflow an int here. Rows 3..7 give
    // 5; a block wholly above row 1 gives 0 and is answered empty.
    block.rows = int(std::max<std::int64_t>(0, std::int64_t(row2) - row1 + 1));
    block.cols = int(std::max<std::int64_t>(0, std::int64_t(col2) - col1 + 1));
    if (block.rows == 0 || block.cols == 0) {
        return block;
    }
    const RowSpan rows = rowsOf(row1, row2);
    const std::size_t last = std::min(std::size_t(col2), m_cols.size());
    TextPool& texts = block.cells.m_pool;
    // A text that many cells share is copied once.
    std::unordered_map<std::uint64_t, std::uint64_t> copied;
    for (std::size_t c = std::size_t(col1); c <= last; ++c) {
        const CellColumn& src = m_cols[c - 1];
        // Limits the copy to rows the column stores. For sheet rows 11..20, the span [10, 20), and
        // a column storing [15, 100), lo is 15 and hi is 20: five rows go to the block's
        // zero-based row 5.
        const std::size_t lo = std::max(rows.first, src.begin());
        const std::size_t hi = std::min(rows.last, src.end());
        if (src.empty() || lo >= hi) {
            continue;
        }
        // Columns without cells in the span are passed over, so the block's sheet may store fewer
        // columns than block.cols says; the methods that put a block back allow for that.
        CellColumn& dest = block.cells.column(int(c) - col1 + 1);
        dest.copyRows(src, lo, hi - lo, lo - rows.first);
        // The copied cells still hold offsets into this sheet's pool; each is replaced by the
        // offset of the same text in the block's own pool.
        dest.mapTexts([&](std::uint64_t offset) {
            const QStringView text = m_pool.at(offset);
            if (text.size() < SharedTexts::shortText) {
                return texts.add(text);
            }
            // The map lasts over all columns of the block, so a long text shared between columns
            // also stays shared in the copy.
            auto [it, added] = copied.try_emplace(offset, 0);
            if (added) {
                it->second = texts.add(text);
            }
            return it->second;
        });
    }
    return block;
}

// Appends the block's whole pool and answers what must be added to its text offsets. Without texts
// no offset needs shifting, so 0 will do. Call it before copying the block's cells.
std::uint64_t Worksheet::adoptTexts(const Worksheet& block)
{
    return block.m_pool.sizeInUnits() != 0 ? m_pool.append(block.m_pool) : 0;
}

void Worksheet::putBlock(int row, int col, const CellBlock& block)
{
    if (row < 1 || col < 1 || block.rows <= 0 || block.cols <= 0) {
        return;
    }
    const std::uint64_t base = adoptTexts(block.cells);
    const auto first = std::size_t(row - 1);
    for (int j = 1; j <= block.cols; ++j) {
        // Stands in for block columns that are not stored, so that they empty their target rows
        // like any other empty cells.
        static const CellColumn none;
        const CellColumn& src
            = std::size_t(j) <= block.cells.m_cols.size() ? block.cells.m_cols[j - 1] : none;
        const int c = col + j - 1;
        // An empty source has nothing to clear in a column that does not exist, so none is
        // created.
        if (src.empty() && std::size_t(c) > m_cols.size()) {
            continue;
        }
        column(c).copyRows(src, 0, std::size_t(block.rows), first, base);
    }
    forgetExtent();
    // Empty cells of the block may have removed the sheet's last data.
    releasePoolIfEmpty();
}

void Worksheet::insertBlockRows(int row, int col, const CellBlock& block)
{
    if (row < 1 || col < 1 || block.rows <= 0 || block.cols <= 0) {
        return;
    }
    const std::uint64_t base = adoptTexts(block.cells);
    const auto first = std::size_t(row - 1);
    const auto height = std::size_t(block.rows);
    for (int j = 1; j <= block.cols; ++j) {
        static const CellColumn none;
        const CellColumn& src
            = std::size_t(j) <= block.cells.m_cols.size() ? block.cells.m_cols[j - 1] : none;
        const int c = col + j - 1;
        // The size test comes first and guards the index after it.
        if (src.empty() && (std::size_t(c) > m_cols.size() || m_cols[c - 1].end() <= first)) {
            continue; // nothing below the gap and nothing to put in it
        }
        CellColumn& dest = column(c);
        // The gap is opened before the block is written; the other order would overwrite cells
        // that still have to move down.
        dest.insertRows(first, height);
        if (!src.empty()) {
            dest.copyRows(src, 0, height, first, base);
        }
    }
    forgetExtent();
}

void Worksheet::insertBlockColumns(int col, const CellBlock& block)
{
    if (col < 1 || block.cols <= 0) {
        return;
    }
    const auto width = std::size_t(block.cols);
    // With no data at or right of col there is nothing to move, and column() creates what is
    // needed. Otherwise m_cols has at least col entries, so the insert position is valid: with
    // data up to column 5, inserting two at 3 turns 3..5 into 5..7.
    if (std::size_t(LastCol()) >= std::size_t(col)) {
        m_cols.insert(m_cols.begin() + (col - 1), width, CellColumn());
    }
    const std::uint64_t base = adoptTexts(block.cells);
    for (std::size_t j = 1; j <= width && j <= block.cells.m_cols.size(); ++j) {
        const CellColumn& src = block.cells.m_cols[j - 1];
        if (!src.empty()) {
            column(col + int(j) - 1).copyRows(src, 0, src.end(), 0, base);
        }
    }
    forgetExtent();
}

void Worksheet::swapContents(Worksheet& other) noexcept
{
    // Cells and pool have to change sides together, because the cells are offsets into that pool;
    // the same goes for the headings and their texts.
    std::swap(m_cols, other.m_cols);
    std::swap(m_pool, other.m_pool);
    std::swap(m_headings, other.m_headings);
    std::swap(m_headingTexts, other.m_headingTexts);
    std::swap(m_replacedHeadingUnits, other.m_replacedHeadingUnits);
    std::swap(m_widths, other.m_widths);
    std::swap(m_widthSet, other.m_widthSet);
    std::swap(m_columnUnits, other.m_columnUnits);
    // The cached extents describe the cells and go with them.
    std::swap(m_lastRow, other.m_lastRow);
    std::swap(m_lastCol, other.m_lastCol);
}

void ParsedCells::prepare()
{
    std::size_t need = 0;
    full.clear();
    auto add = [&](const ColumnCells& run) {
        const std::size_t stored = std::size_t(std::count_if(
            run.cells.begin(), run.cells.end(), [](const Cell& c) { return !c.isEmpty(); }));
        // Every run gets an entry, an empty one too, because appendBlock() finds the entry by
        // counting runs in this same order.
        full.push_back(stored == run.cells.size());
        // A run reaches at most this many blocks that nothing fills yet, and a block is
        // laid out in full only for more than denseAbove cells.
        const std::size_t reach
            = (run.cells.size() + CellColumn::blockRows - 1) >> CellColumn::blockShift;
        need += std::min(reach, stored / CellColumn::denseAbove);
    };
    for (const ColumnCells& run : cols) {
        add(run);
    }
    for (const auto& [col, run] : closed) {
        add(run);
    }
    fresh.reserve(need);
}

void Worksheet::appendBlock(int firstRow, ParsedCells& cells)
{
    if (firstRow < 1) {
        return;
    }
    // The base is 0 when there are no texts or when this sheet's pool was still empty. The offsets
    // are right as they stand in both cases, so the rewriting below is skipped.
    const std::uint64_t base = cells.pool.sizeInUnits() != 0 ? m_pool.append(cells.pool) : 0;
    const auto start = std::size_t(firstRow - 1);
    std::size_t k = 0; // the run's place in cells.full
    auto put = [&](std::size_t i, ColumnCells& run) {
        // Without a prior prepare() the list is empty and each run counts as not full.
        const bool full = k < cells.full.size() && cells.full[k];
        ++k;
        std::vector<Cell>& v = run.cells;
        std::size_t n = v.size();
        // Trailing empty cells are left out, and a run of nothing else creates no column.
        while (n > 0 && v[n - 1].isEmpty()) {
            --n;
        }
        if (n != 0) {
            if (base != 0) {
                // This k counts cells and hides the run counter of the same name outside the
                // lambda.
                for (std::size_t k = 0; k < n; ++k) {
                    if (v[k].isText()) {
                        v[k] = Cell::text(v[k].textOffset() + base);
                    }
                }
            }
            // i is a zero-based column index, while column() counts from 1. run.first is added to
            // start, so a run may begin some rows below firstRow.
            column(int(i + 1)).append(start + run.first, n, v.data(), &cells.fresh, full);
        }
        // Clearing keeps the vector's capacity, so a parser can fill the run again without
        // allocating.
        v.clear();
        run.first = 0;
    };
    for (std::size_t i = 0; i < cells.cols.size(); ++i) {
        put(i, cells.cols[i]);
    }
    // The closed runs must follow cells.cols, as in prepare(), or the entries of cells.full would
    // be matched to the wrong runs.
    for (auto& [i, run] : cells.closed) {
        put(i, run);
    }
    cells.closed.clear();
    cells.full.clear();
    // The filled blocks do not pass through put(), so their text cells are reached by pointer and
    // shifted here, before the blocks are handed over.
    if (base != 0) {
        for (Cell* c : cells.filledTexts) {
            *c = Cell::text(c->textOffset() + base);
        }
    }
    cells.filledTexts.clear();
    for (FilledBlocks::Block& b : cells.filled.blocks()) {
        CellColumn& to = column(int(b.col + 1));
        // The exchange leaves null behind, so the column alone holds the block when cells.filled
        // is cleared. The block number is used as it stands, with no shift by firstRow.
        to.adoptBlock(b.number, std::exchange(b.cells, nullptr), b.count);
    }
    cells.filled.clear();
    forgetExtent();
}

Workbook::Workbook(QObject* parent)
    : QObject(parent)
{
    // m_active starts at 1, and active() indexes without a check, so a sheet must exist from the
    // start.
    m_sheets.push_back(std::make_unique<Worksheet>());
    m_sheets.back()->title = QStringLiteral("Sheet1");
}

Workbook::~Workbook() = default;

void Workbook::setSheet(int sheet)
{
    // Choosing the active sheet again sends no signal.
    if (sheet < 1 || sheet > NumSheets() || sheet == m_active) {
        return;
    }
    m_active = sheet;
    emit sheetsChanged();
}

void Workbook::setNumSheets(int count)
{
    // At least one sheet is kept, as active() requires.
    count = std::max(count, 1);
    if (count == NumSheets()) {
        return;
    }
    while (NumSheets() < count) {
        auto sheet = std::make_unique<Worksheet>();
        // The number is taken before the sheet is added: going from one sheet to three makes
        // Sheet2 and Sheet3.
        sheet->title = QStringLiteral("Sheet%1").arg(NumSheets() + 1);
        m_sheets.push_back(std::move(sheet));
    }
    while (NumSheets() > count) {
        m_sheets.pop_back();
    }
    // With sheet 5 active, a cut to three sheets makes sheet 3 active.
    m_active = std::min(m_active, NumSheets());
    emit sheetsChanged();
}

QString Workbook::SheetTitle(int sheet) const
{
    if (sheet < 1 || sheet > NumSheets()) {
        return {};
    }
    return sheetAt(sheet).title;
}

void Workbook::setSheetTitle(int sheet, const QString& title)
{
    if (sheet < 1 || sheet > NumSheets() || sheetAt(sheet).title == title) {
        return;
    }
    sheetAt(sheet).title = title;
    emit sheetsChanged();
}

void Workbook::replaceContents(int sheet, Worksheet&& content)
{
    if (sheet < 1 || sheet > NumSheets()) {
        return;
    }
    Worksheet& target = sheetAt(sheet);
    // The move below overwrites the whole sheet, so the title, active cell and selection are set
    // aside first and put back afterwards.
    QString title = std::move(target.title);
    const int row = target.Row();
    const int col = target.Col();
    const int selStartRow = target.SelStartRow();
    const int selStartCol = target.SelStartCol();
    const int selEndRow = target.SelEndRow();
    const int selEndCol = target.SelEndCol();
    target = std::move(content);
    target.title = std::move(title);
    target.ActivateCell(row, col);
    target.setSelection(selStartRow, selStartCol, selEndRow, selEndCol);
    // Sent before contentsChanged, so that listeners drop what belonged to the old contents before
    // they react to the new.
    emit contentsReplaced(sheet);
    emit contentsChanged(sheet);
}

void Workbook::setRow(int row)
{
    active().setRow(row);
    emit cursorChanged(m_active);
}

void Workbook::setCol(int col)
{
    active().setCol(col);
    emit cursorChanged(m_active);
}

void Workbook::ActivateCell(int row, int col)
{
    active().ActivateCell(row, col);
    emit cursorChanged(m_active);
}

void Workbook::DeleteCells(int row1, int col1, int row2, int col2, int shift)
{
    active().DeleteCells(row1, col1, row2, col2, shift);
    emit contentsChanged(m_active);
}

void Workbook::SortRange(
    int row1, int col1, int row2, int col2, bool byRows, int key1, int key2, int key3)
{
    active().SortRange(row1, col1, row2, col2, byRows, key1, key2, key3);
    emit contentsChanged(m_active);
}

bool sameCell(const Worksheet& a, int ra, int ca, const Worksheet& b, int rb, int cb)
{
    const Cell x = a.cell(ra, ca);
    const Cell y = b.cell(rb, cb);
    // Offsets from two pools say nothing about equality, so texts are compared by their
    // characters. A text never equals a number or an empty cell.
    if (x.isText() || y.isText()) {
        return x.isText() && y.isText() && a.textView(ra, ca) == b.textView(rb, cb);
    }
    return x.bits() == y.bits();
}

void Workbook::DeleteSelection()
{
    active().DeleteSelection();
    emit contentsChanged(m_active);
}

void Workbook::DeleteActiveSheet()
{
    // The new sheet keeps the old title but starts with its active cell and selection at row 1,
    // column 1, hence the extra cursorChanged.
    if (NumSheets() == 1) {
        Worksheet empty;
        empty.title = std::move(active().title);
        active() = std::move(empty);
        emit contentsReplaced(m_active);
        emit contentsChanged(m_active);
        emit cursorChanged(m_active);
        return;
    }
    m_sheets.erase(m_sheets.begin() + (m_active - 1));
    // With three sheets, deleting sheet 2 leaves the former sheet 3 active as number 2; deleting
    // sheet 3 makes sheet 2 active.
    m_active = std::min(m_active, NumSheets());
    emit sheetsChanged();
}

void Workbook::notifyContentsChanged() { emit contentsChanged(m_active); }

void Workbook::notifyContentsChanged(int sheet)
{
    // Numbers outside the workbook are ignored, including the 0 that sheetNumber() gives for a
    // foreign sheet.
    if (sheet >= 1 && sheet <= NumSheets()) {
        emit contentsChanged(sheet);
    }
}

int Workbook::sheetNumber(const Worksheet& sheet) const
{
    for (std::size_t i = 0; i < m_sheets.size(); ++i) {
        // Sheets are told apart by address, not by content, so a copy of a sheet is not found.
        if (m_sheets[i].get() == &sheet) {
            return int(i + 1);
        }
    }
    return 0;
}

} // namespace pelorix
