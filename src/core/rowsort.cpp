// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/rowsort.h"

#include "core/blockmemory.h"
#include "core/cellcolumn.h"
#include "core/workbook.h"

#include <QChar>
#include <QStringView>
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace pelorix {

namespace {

inline char16_t foldAscii(char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c; }

struct OrderKey {
    std::uint64_t key;
    std::uint32_t index;
};

// A double as an unsigned key in the same order; -0 and 0 get one key, so they keep their
// order.
std::uint64_t orderedBits(double value)
{
    if (value == 0) {
        value = 0;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    constexpr std::uint64_t sign = 0x8000'0000'0000'0000ull;
    return (bits & sign) != 0 ? ~bits : bits | sign;
}

// Stable sort by key: a radix sort of 16 bits a pass, skipping passes where every key has the
// same digit.
void sortKeys(std::vector<OrderKey>& items)
{
    const std::size_t n = items.size();
    if (n < 2048) {
        std::sort(items.begin(), items.end(), [](const OrderKey& a, const OrderKey& b) {
            return a.key < b.key || (a.key == b.key && a.index < b.index);
        });
        return;
    }
    constexpr std::size_t digits = 65536;
    std::vector<std::uint32_t> counts(4 * digits);
    for (const OrderKey& item : items) {
        for (int pass = 0; pass < 4; ++pass) {
            ++counts[pass * digits + ((item.key >> (16 * pass)) & 0xFFFF)];
        }
    }
    std::vector<OrderKey> buffer(n);
    for (int pass = 0; pass < 4; ++pass) {
        std::uint32_t* count = counts.data() + pass * digits;
        const int shift = 16 * pass;
        if (count[(items[0].key >> shift) & 0xFFFF] == n) {
            continue;
        }
        std::uint32_t sum = 0;
        for (std::size_t d = 0; d < digits; ++d) {
            const std::uint32_t c = count[d];
            count[d] = sum;
            sum += c;
        }
        for (const OrderKey& item : items) {
            buffer[count[(item.key >> shift) & 0xFFFF]++] = item;
        }
        items.swap(buffer);
    }
}

// The first eight units of a text, case-folded as QString::compare folds them, packed so that
// comparing keys orders texts as that compare does. A unit whose folded value does not fit
// (the second of a surrogate pair) and all after it read 0xFFFF.
struct TextItem {
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
    std::uint32_t index = 0;
    std::uint32_t length = 0; // capped when some unit did not fit
    static constexpr std::uint32_t capped = 0xFFFF'FFFF;
};

TextItem textItem(QStringView text, std::uint32_t index)
{
    TextItem k;
    k.index = index;
    k.length = std::uint32_t(std::min<qsizetype>(text.size(), TextItem::capped - 1));
    const char16_t* p = text.utf16();
    const qsizetype size = std::min<qsizetype>(text.size(), 8);
    char16_t previous = 0;
    for (qsizetype i = 0; i < 8; ++i) {
        std::uint64_t v = 0;
        if (k.length == TextItem::capped) {
            v = 0xFFFF;
        } else if (i < size) {
            const char16_t u = p[i];
            if (u < 0x80) {
                v = foldAscii(u);
            } else if (QChar::isLowSurrogate(u) && QChar::isHighSurrogate(previous)) {
                k.length = TextItem::capped;
                v = 0xFFFF;
            } else {
                const char32_t folded = QChar::toCaseFolded(char32_t(u));
                if (folded >= 0xFFFF) {
                    k.length = TextItem::capped;
                }
                v = std::min<std::uint64_t>(folded, 0xFFFF);
            }
            previous = u;
        }
        (i < 4 ? k.hi : k.lo) |= v << (16 * (3 - i % 4));
    }
    return k;
}

// QStringView::compare with Qt::CaseInsensitive, with a quick path while both are ASCII.
int compareText(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = pa[i];
        const char16_t cb = pb[i];
        if ((ca | cb) >= 0x80) {
            // Case folding compares position by position, so the equal ASCII prefix
            // can be skipped.
            return a.mid(i).compare(b.mid(i), Qt::CaseInsensitive);
        }
        const char16_t fa = foldAscii(ca);
        const char16_t fb = foldAscii(cb);
        if (fa != fb) {
            return fa < fb ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The order of two texts as compareText gives it, from their keys where they suffice.
template <class TextAt> int compareItems(const TextItem& a, const TextItem& b, const TextAt& textAt)
{
    if (a.hi != b.hi) {
        return a.hi < b.hi ? -1 : 1;
    }
    if (a.lo != b.lo) {
        return a.lo < b.lo ? -1 : 1;
    }
    if (a.length == TextItem::capped || b.length == TextItem::capped) {
        return compareText(textAt(a.index), textAt(b.index));
    }
    if (std::min(a.length, b.length) <= 8) {
        // The first eight folded units are equal and the shorter text ends among them.
        return a.length == b.length ? 0 : (a.length < b.length ? -1 : 1);
    }
    // Equal folded prefixes: compare the rest, from the unit before when it may begin a pair.
    const QStringView ta = textAt(a.index);
    const QStringView tb = textAt(b.index);
    const qsizetype from = ta[7].isHighSurrogate() ? 7 : 8;
    return compareText(ta.mid(from), tb.mid(from));
}

// Out of line: inlined into the key pass below, its growth path takes registers that the
// pass over the numbers needs: the sort took some 4% more instructions.
[[gnu::noinline]] void appendIndex(std::vector<std::uint32_t>& list, std::uint32_t index)
{
    list.push_back(index);
}

// The order a sort puts m keys in (keyAt(i) is the key of item i): numbers, then a NaN left by
// a calculation, then texts, then empty cells, or texts, NaN, numbers, empty when descending;
// ties keep their order. keyed: how many of the keys are not empty (they come first).
template <class KeyAt>
std::vector<std::uint32_t> sortOrder(
    std::size_t m, const KeyAt& keyAt, const TextPool& pool, bool ascending, std::size_t& keyed)
{
    std::vector<OrderKey> numbers;
    std::vector<std::uint32_t> nans;
    std::vector<TextItem> texts;
    std::vector<std::uint32_t> empties;
    numbers.reserve(m);
    for (std::size_t i = 0; i < m; ++i) {
        const Cell c = keyAt(i);
        const auto index = std::uint32_t(i);
        if (c.isEmpty()) {
            appendIndex(empties, index);
        } else if (c.isText()) {
            texts.push_back(textItem(pool.at(c.textOffset()), index));
        } else if (c.number() != c.number()) {
            appendIndex(nans, index);
        } else {
            const std::uint64_t bits = orderedBits(c.number());
            numbers.push_back({ ascending ? bits : ~bits, index });
        }
    }
    sortKeys(numbers);
    auto textAt = [&](std::uint32_t i) { return pool.at(keyAt(i).textOffset()); };
    std::sort(texts.begin(), texts.end(), [&](const TextItem& a, const TextItem& b) {
        const int order = compareItems(a, b, textAt);
        if (order != 0) {
            return ascending == (order < 0);
        }
        return a.index < b.index;
    });

    std::vector<std::uint32_t> order;
    order.reserve(m);
    auto takeNumbers = [&] {
        for (const OrderKey& k : numbers) {
            order.push_back(k.index);
        }
    };
    auto takeTexts = [&] {
        for (const TextItem& t : texts) {
            order.push_back(t.index);
        }
    };
    if (ascending) {
        takeNumbers();
        order.insert(order.end(), nans.begin(), nans.end());
        takeTexts();
    } else {
        takeTexts();
        order.insert(order.end(), nans.begin(), nans.end());
        takeNumbers();
    }
    keyed = order.size();
    order.insert(order.end(), empties.begin(), empties.end());
    return order;
}

// Room a sort's reordering reuses from column to column.
struct ReorderRoom {
    blockmemory::LargeRoom flat;
    blockmemory::LargeRoom out;
    // For a reorder of the listed rows only.
    std::vector<std::pair<std::size_t, Cell>> stored;
    std::vector<Cell> cells;
    std::vector<Cell> back;
    std::vector<std::pair<std::size_t, Cell>> pairs;
};

void reorder(CellColumn& column, std::size_t first, const std::vector<std::uint32_t>& order,
    bool inverse, ReorderRoom& room)
{
    const std::size_t n = order.size();
    const bool full = column.storedIn(first, first + n) == n;
    const std::uint32_t* at = order.data();
    if (!inverse) {
        // The rows are laid out whole first: read in random order across a column's blocks,
        // each read would wait for its block's address.
        auto* flat = static_cast<Cell*>(room.flat.reserve(n * sizeof(Cell)));
        column.read(first, n, flat);
        if (full) {
            // Rows that all hold something still do once reordered: the blocks take their
            // new cells where they are.
            for (std::size_t p = first; p < first + n;) {
                std::size_t count = 0;
                Cell* cells = column.cellsInPlace(p, count);
                count = std::min(count, first + n - p);
                const std::uint32_t* from = at + (p - first);
                if (p + count < first + n) {
                    std::size_t ahead = 0;
                    if (Cell* next = column.cellsInPlace(p + count, ahead)) {
                        blockmemory::prefetch<true>(next);
                    }
                }
                if (cells) {
                    for (std::size_t i = 0; i < count; ++i) {
                        cells[i] = flat[from[i]];
                    }
                } else {
                    auto* out = static_cast<Cell*>(room.out.reserve(count * sizeof(Cell)));
                    for (std::size_t i = 0; i < count; ++i) {
                        out[i] = flat[from[i]];
                    }
                    column.write(p, count, out, true);
                }
                p += count;
            }
            return;
        }
        auto* out = static_cast<Cell*>(room.out.reserve(n * sizeof(Cell)));
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = flat[at[i]];
        }
        column.write(first, n, out);
        return;
    }
    auto* out = static_cast<Cell*>(room.out.reserve(n * sizeof(Cell)));
    {
        const ColumnView view(column, first, n);
        const ColumnView::Reader read = view.reader();
        for (std::size_t i = 0; i < n; ++i) {
            out[at[i]] = read(i);
        }
    }
    // A block of rows that holds no empty cell holds none once reordered.
    column.write(first, n, out, full);
}

void reorderListed(CellColumn& column, const RowOrder& order, bool inverse, ReorderRoom& room)
{
    const auto first = std::size_t(order.firstRow - 1);
    const std::vector<std::uint32_t>& source = inverse ? order.to : order.from;
    const std::vector<std::uint32_t>& target = inverse ? order.from : order.to;
    ReorderRoom& r = room;
    r.stored.clear();
    column.visitIn(first, first + order.span,
        [&](std::size_t row, Cell cell) { r.stored.emplace_back(row - first, cell); });
    if (r.stored.empty()) {
        return;
    }
    // The cells of the listed source rows, in their order (a row the column leaves empty
    // reads empty).
    r.cells.assign(source.size(), Cell::empty());
    std::size_t k = 0;
    for (std::size_t j = 0; j < source.size() && k < r.stored.size(); ++j) {
        while (k < r.stored.size() && r.stored[k].first < source[j]) {
            ++k;
        }
        if (k < r.stored.size() && r.stored[k].first == source[j]) {
            r.cells[j] = r.stored[k].second;
        }
    }
    r.pairs.clear();
    if (!inverse) {
        for (std::size_t i = 0; i < target.size(); ++i) {
            const Cell c = r.cells[order.order[i]];
            if (!c.isEmpty()) {
                r.pairs.emplace_back(first + target[i], c);
            }
        }
    } else {
        // Row to[i] goes back to from[order[i]]: laid out by from's place, which rises.
        r.back.assign(target.size(), Cell::empty());
        for (std::size_t i = 0; i < source.size(); ++i) {
            r.back[order.order[i]] = r.cells[i];
        }
        for (std::size_t j = 0; j < target.size(); ++j) {
            if (!r.back[j].isEmpty()) {
                r.pairs.emplace_back(first + target[j], r.back[j]);
            }
        }
    }
    column.replaceRows(first, first + order.span, r.pairs);
}

// The rows a sort can move, [first, end) from 0, of the block's columns col1..lastCol (from 1).
struct SortSpan {
    std::size_t first = 0;
    std::size_t end = 0;
    std::size_t col1 = 0;
    std::size_t lastCol = 0;

    std::size_t size() const { return end - first; }
};

// The part of the block that can move; none when it holds fewer than two rows to sort or
// the key lies outside it. Rows below every column of the block are empty throughout and stay
// where they are.
std::optional<SortSpan> spanToSort(
    const std::vector<CellColumn>& cols, int row1, int col1, int row2, int col2, int keyCol)
{
    row1 = std::max(row1, 1);
    col1 = std::max(col1, 1);
    if (keyCol < col1 || keyCol > col2 || std::size_t(col1) > cols.size() || row2 < row1) {
        return std::nullopt;
    }
    SortSpan span;
    span.first = std::size_t(row1 - 1);
    span.col1 = std::size_t(col1);
    span.lastCol = std::min(std::size_t(col2), cols.size());
    for (std::size_t c = span.col1; c <= span.lastCol; ++c) {
        span.end = std::max(span.end, cols[c - 1].end());
    }
    span.end = std::min(span.end, std::size_t(row2));
    if (span.end <= span.first + 1) {
        return std::nullopt;
    }
    return span;
}

RowOrder orderOver(const SortSpan& span)
{
    return { int(span.first + 1), int(span.col1), int(span.lastCol), std::uint32_t(span.size()), {},
        {}, {} };
}

// Where the busiest column holds most rows of the span, the sort goes over every row of it;
// otherwise over the rows that hold something, so far-apart cells cost what they hold.
bool mostRowsHeld(const std::vector<CellColumn>& cols, const SortSpan& span)
{
    const std::size_t n = span.size();
    std::size_t busiest = 0;
    for (std::size_t c = span.col1; c <= span.lastCol && busiest * 4 < n * 3; ++c) {
        busiest = std::max(busiest, cols[c - 1].storedIn(span.first, span.end));
    }
    return busiest * 4 >= n * 3;
}

bool keepsEveryPlace(const std::vector<std::uint32_t>& order)
{
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] != i) {
            return false;
        }
    }
    return true;
}

RowOrder sortEveryRow(std::vector<CellColumn>& cols, const CellColumn& keyColumn,
    const TextPool& pool, const SortSpan& span, bool ascending)
{
    RowOrder result = orderOver(span);
    std::size_t keyed = 0;
    const ColumnView key(keyColumn, span.first, span.size());
    result.order = sortOrder(span.size(), key.reader(), pool, ascending, keyed);
    if (keepsEveryPlace(result.order)) {
        return {};
    }
    ReorderRoom room;
    for (std::size_t c = span.col1; c <= span.lastCol; ++c) {
        CellColumn& column = cols[c - 1];
        if (column.end() > span.first) {
            reorder(column, span.first, result.order, false, room);
        }
    }
    return result;
}

// The rows of the span that hold something in any column of the block, rising.
std::vector<std::uint32_t> heldRows(const std::vector<CellColumn>& cols, const SortSpan& span)
{
    std::vector<std::uint32_t> from;
    for (std::size_t c = span.col1; c <= span.lastCol; ++c) {
        cols[c - 1].visitIn(span.first, span.end,
            [&](std::size_t row, Cell) { from.push_back(std::uint32_t(row - span.first)); });
        if (c > span.col1) {
            std::sort(from.begin(), from.end());
            from.erase(std::unique(from.begin(), from.end()), from.end());
        }
    }
    return from;
}

// The key of each row listed in from; empty where the key column holds nothing.
std::vector<Cell> keysOf(
    const CellColumn& keyColumn, const SortSpan& span, const std::vector<std::uint32_t>& from)
{
    std::vector<Cell> keys(from.size(), Cell::empty());
    std::size_t j = 0;
    keyColumn.visitIn(span.first, span.end, [&](std::size_t row, Cell cell) {
        const auto at = std::uint32_t(row - span.first);
        while (from[j] < at) {
            ++j;
        }
        keys[j] = cell;
    });
    return keys;
}

// Where the listed rows go: keyed rows to the top in their sorted order; the rows without a
// key follow in the order they stood, after every row of the span before them that held no
// key either.
std::vector<std::uint32_t> placesOf(
    const std::vector<Cell>& keys, const std::vector<std::uint32_t>& from, std::size_t keyed)
{
    const std::size_t m = from.size();
    std::vector<std::uint32_t> to(m);
    for (std::size_t i = 0; i < keyed; ++i) {
        to[i] = std::uint32_t(i);
    }
    std::size_t keyedAbove = 0;
    std::size_t next = keyed;
    for (std::size_t j = 0; j < m; ++j) {
        if (keys[j].isEmpty()) {
            to[next++] = std::uint32_t(keyed + from[j] - keyedAbove);
        } else {
            ++keyedAbove;
        }
    }
    return to;
}

RowOrder sortHeldRows(std::vector<CellColumn>& cols, const CellColumn& keyColumn,
    const TextPool& pool, const SortSpan& span, bool ascending)
{
    RowOrder result = orderOver(span);
    result.from = heldRows(cols, span);
    const std::vector<Cell> keys = keysOf(keyColumn, span, result.from);
    std::size_t keyed = 0;
    result.order = sortOrder(
        keys.size(), [&](std::size_t i) { return keys[i]; }, pool, ascending, keyed);
    result.to = placesOf(keys, result.from, keyed);
    if (result.to == result.from && keepsEveryPlace(result.order)) {
        return {};
    }
    ReorderRoom room;
    for (std::size_t c = span.col1; c <= span.lastCol; ++c) {
        reorderListed(cols[c - 1], result, false, room);
    }
    return result;
}

} // namespace

namespace rowsort {

RowOrder sortBlock(std::vector<CellColumn>& cols, const TextPool& pool, int row1, int col1,
    int row2, int col2, int keyCol, bool ascending)
{
    const std::optional<SortSpan> span = spanToSort(cols, row1, col1, row2, col2, keyCol);
    if (!span) {
        return {};
    }
    static const CellColumn none;
    const CellColumn& keyColumn = std::size_t(keyCol) <= cols.size() ? cols[keyCol - 1] : none;
    return mostRowsHeld(cols, *span) ? sortEveryRow(cols, keyColumn, pool, *span, ascending)
                                     : sortHeldRows(cols, keyColumn, pool, *span, ascending);
}

void applyOrder(std::vector<CellColumn>& cols, const RowOrder& order, bool inverse)
{
    const auto first = std::size_t(order.firstRow - 1);
    const std::size_t lastCol = std::min(std::size_t(std::max(order.col2, 0)), cols.size());
    ReorderRoom room;
    for (std::size_t c = std::size_t(order.col1); c <= lastCol; ++c) {
        CellColumn& column = cols[c - 1];
        if (!order.from.empty()) {
            reorderListed(column, order, inverse, room);
        } else if (column.end() > first) {
            reorder(column, first, order.order, inverse, room);
        }
    }
}

} // namespace rowsort

} // namespace pelorix
