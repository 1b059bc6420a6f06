// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cellcolumn.h"

#include "core/blockmemory.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>

namespace pelorix {

namespace {

// Stores one column of cells as a sorted list of blocks of B rows, where a block is either dense
// (an array of all B cells) or sparse (entries sorted by offset), and a block with no stored cell
// is left out. Single cells go through slowSet, while writes over a range go through Assign::run,
// which asks a source type for the new cells and splices the changed blocks in at once. Row
// inserts and erases shift cells inside dense blocks when denseRun can arrange that, and otherwise
// lift the stored cells out and put them back. A block's count must match its stored cells
// exactly, because room sizes, removal and the choice of form follow from it.
constexpr std::size_t B = CellColumn::blockRows;
// Serves both as "no further stored row" and as "count unknown". Being the largest value, it falls
// past the end of a range when run takes the minimum of two rows.
constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

// What absent blocks read as, so that a view needs no test for them.
constexpr Cell emptyBlock[B] {};

// Copies n cells and answers how many of them hold something.
std::size_t copyCounting(Cell* out, const Cell* in, std::size_t n)
{
    // Counting during the copy saves a second pass over the same cells.
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Cell c = in[i];
        out[i] = c;
        k += c.bits() != Cell::emptyBits ? 1 : 0;
    }
    return k;
}

std::size_t countStored(const Cell* cells, std::size_t n)
{
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        k += cells[i].bits() != Cell::emptyBits ? 1 : 0;
    }
    return k;
}

void fillEmpty(Cell* cells, std::size_t n) { std::fill_n(cells, n, Cell::empty()); }

// A sparse block's room is the power of two its count rounds up to, so it need not be kept.
std::size_t roomFor(std::size_t count) { return std::bit_ceil(std::max<std::size_t>(count, 1)); }

// blockmemory hands out pieces of one fixed size, so a change to Cell or to the rows of a block
// must keep the two equal.
static_assert(B * sizeof(Cell) == blockmemory::blockBytes);

// The cells come back undefined, so callers fill them or overwrite all B of them before any is
// read. They go back through blockmemory::release, never through operator delete.
Cell* newCells() { return static_cast<Cell*>(blockmemory::allocate()); }

// Allocates raw room rounded up by roomFor: a count of 5 gets room for 8 entries, a count of 0
// room for 1.
template <class Entry> Entry* newEntries(std::size_t count)
{
    return static_cast<Entry*>(::operator new(roomFor(count) * sizeof(Entry)));
}

} // namespace

// Puts a range of rows, block by block, and replaces the blocks of the range in one step, so
// that a write over many blocks costs what it touches and moves the later blocks once.
template <class Source> struct Assign {
    using Block = CellColumn::Block;
    using Entry = CellColumn::Entry;

    // Frees whichever form the block has and leaves it sparse, with no entries and a count of 0.
    // The number in the key survives, and a second release does nothing, which run relies on after
    // writeIn has already emptied a block.
    static void release(Block& b)
    {
        if (b.dense()) {
            blockmemory::release(b.cells);
        } else {
            ::operator delete(b.entries);
        }
        b.entries = nullptr;
        b.key &= ~1u;
        b.count = 0;
    }

    // The new cells are allocated before the entries are freed, so a failed allocation leaves the
    // block usable. The count stays the same, since the same cells are stored.
    static void makeDense(Block& b)
    {
        Cell* cells = newCells();
        fillEmpty(cells, B);
        for (const Entry* e = b.entries; e != b.entries + b.count; ++e) {
            cells[e->offset] = e->cell;
        }
        ::operator delete(b.entries);
        b.cells = cells;
        b.key |= 1u;
    }

    // The entry array is sized from b.count, so a count that is too low would make the loop below
    // write past its room. Going through the offsets upwards gives the sorted order that the
    // binary searches need.
    static void makeSparse(Block& b)
    {
        Entry* entries = newEntries<Entry>(b.count);
        std::size_t k = 0;
        for (std::size_t o = 0; o < B; ++o) {
            if (!b.cells[o].isEmpty()) {
                entries[k++] = { std::uint32_t(o), b.cells[o] };
            }
        }
        blockmemory::release(b.cells);
        b.entries = entries;
        b.key &= ~1u;
    }

    // Rows [offset, offset + n) of the block take in[0, n). Allocates before it frees, so a
    // failure leaves the block as it was.
    // known: how many of in[0, n) hold something, or none when the source cannot tell.
    template <class S>
    static void writeIn(
        Block& b, std::size_t offset, std::size_t n, const Cell* in, std::size_t known, S& source)
    {
        // A dense block is updated in place and may end with few cells or none; run then makes it
        // sparse or frees it.
        if (b.dense()) {
            std::size_t old = 0;
            if constexpr (!S::rowsEmpty) {
                // A write over the whole block replaces all it held, so its count is already the
                // number of cells lost. With 10 stored, 3 of them in the range, and 5 coming in,
                // the new count is 10 - 3 + 5 = 12.
                old = n == B ? b.count : countStored(b.cells + offset, n);
            }
            std::size_t incoming = known;
            if (known != none) {
                std::memcpy(b.cells + offset, in, n * sizeof(Cell));
            } else {
                incoming = copyCounting(b.cells + offset, in, n);
            }
            b.count = std::uint32_t(b.count - old + incoming);
            return;
        }
        const std::size_t incoming = known != none ? known : countStored(in, n);
        Entry* begin = b.entries;
        Entry* end = b.entries + b.count;
        auto before = [](const Entry& e, std::size_t o) { return e.offset < o; };
        // Entries lo up to hi are the ones the written rows replace; those before lo and from hi
        // on are kept.
        Entry* lo = std::lower_bound(begin, end, offset, before);
        Entry* hi = std::lower_bound(lo, end, offset + n, before);
        const std::size_t kept = b.count - std::size_t(hi - lo);
        const std::size_t total = kept + incoming;
        // Emptying rows that hold nothing changes nothing, so no new array is made.
        if (incoming == 0 && lo == hi) {
            return;
        }
        if (total > CellColumn::denseAbove) {
            // A block made ahead is already filled with empty cells. One allocated here needs that
            // filling unless the write covers all B rows.
            Cell* cells = source.takeFresh();
            if (!cells) {
                cells = newCells();
                if (n != B) {
                    fillEmpty(cells, B);
                }
            }
            // All old entries go in first, including those in the written rows, and the copy after
            // the loop then overwrites them. In the other order, old cells would replace new ones.
            for (const Entry* e = begin; e != end; ++e) {
                cells[e->offset] = e->cell;
            }
            std::memcpy(cells + offset, in, n * sizeof(Cell));
            ::operator delete(b.entries);
            b.cells = cells;
            b.key |= 1u;
            b.count = std::uint32_t(total);
            return;
        }
        if (total == 0) {
            release(b);
            return;
        }
        // Kept entries before the range, then the new ones, then the kept ones after it: the
        // offsets stay ascending without a sort.
        Entry* out = newEntries<Entry>(total);
        Entry* o = std::copy(begin, lo, out);
        for (std::size_t i = 0; i < n; ++i) {
            if (!in[i].isEmpty()) {
                *o++ = { std::uint32_t(offset + i), in[i] };
            }
        }
        std::copy(hi, end, o);
        ::operator delete(b.entries);
        b.entries = out;
        b.count = std::uint32_t(total);
    }

    static void clearIn(Block& b, std::size_t offset, std::size_t n)
    {
        // A dense block cleared in part may be left with a count of 0, which run looks for
        // afterwards.
        if (b.dense()) {
            if (n == B) {
                release(b);
                return;
            }
            b.count -= std::uint32_t(countStored(b.cells + offset, n));
            fillEmpty(b.cells + offset, n);
            return;
        }
        // With an incoming count of 0 the total can't exceed what the sparse block already holds,
        // so writeIn just drops the entries in the range.
        NothingFresh nothing;
        writeIn(b, offset, n, emptyBlock, 0, nothing);
    }

    // For clearIn, which never makes a dense block.
    struct NothingFresh {
        static constexpr bool rowsEmpty = false;
        Cell* takeFresh() { return nullptr; }
    };

    // Walks the rows at to at + count one block at a time, collects the resulting blocks in out,
    // and swaps them for blocks i0 to i1 of the column. The source must offer nextStored,
    // needsScratch, cells, takeFresh and rowsEmpty.
    static void run(CellColumn& column, std::size_t at, std::size_t count, Source& source)
    {
        if (count == 0) {
            return;
        }
        std::vector<Block>& blocks = column.m_blocks;
        const std::size_t stop = at + count;
        const std::size_t i0 = column.lowerBound(at >> CellColumn::blockShift);
        // The first block past the range: the block of the last row, stop - 1, plus one. Using
        // stop itself would go wrong when the range ends exactly on a block boundary.
        const std::size_t i1 = column.lowerBound(((stop - 1) >> CellColumn::blockShift) + 1);
        std::vector<Block> out;
        out.reserve(i1 - i0 + 1);
        std::unique_ptr<Cell[]> scratch;
        std::size_t j = i0; // the next block of the range not yet taken
        Block b; // the block being written, owned here until it is in out
        try {
            for (std::size_t p = at; p < stop;) {
                // Jumps to the nearer of the source's next cells and the column's next block, so a
                // gap empty on both sides costs nothing however long it is. A stored block has to
                // be visited even if the source has nothing for it, since its rows must be
                // emptied.
                std::size_t next = source.nextStored(p);
                if (j < i1) {
                    next
                        = std::min(next, std::max(p, blocks[j].number() << CellColumn::blockShift));
                }
                if (next >= stop) {
                    break;
                }
                p = next;
                const std::size_t number = p >> CellColumn::blockShift;
                const std::size_t offset = p & CellColumn::rowMask;
                // Limits the step to one block: at offset B - 2 with 10 rows left, this step takes
                // 2 rows and the next takes 8.
                const std::size_t n = std::min(B - offset, stop - p);
                // Made at the first step that needs it and then reused, so a range with nothing to
                // do allocates no scratch.
                if (!scratch && source.needsScratch()) {
                    scratch = std::make_unique_for_overwrite<Cell[]>(B);
                }
                std::size_t known = none;
                // A null result means the source has nothing for these rows; they are then cleared
                // if a block exists and skipped if not.
                const Cell* in = source.cells(p, n, scratch.get(), known);
                b = Block();
                if (j < i1 && blocks[j].number() == number) {
                    // Every block of the range is taken out in turn, so that only this
                    // loop owns it while it changes.
                    b = blocks[j];
                    // The emptied slot has a count of 0, which is how the handler below finds the
                    // slots to erase and why the block isn't freed twice.
                    blocks[j] = Block();
                    // A new block is started only when a cell is really stored, because nextStored
                    // may name the start of a block whose wanted rows are empty.
                    ++j;
                } else if (in && (known != none ? known : countStored(in, n)) != 0) {
                    b.key = std::uint32_t(number << 1);
                } else {
                    p += n;
                    continue;
                }
                if (in) {
                    writeIn(b, offset, n, in, known, source);
                } else {
                    clearIn(b, offset, n);
                }
                if (b.count != 0) {
                    // Switching to sparse only below denseAtLeast, while writeIn switches to dense
                    // above denseAbove, lets each limit be set separately.
                    if (b.dense() && b.count < CellColumn::denseAtLeast) {
                        makeSparse(b);
                    }
                    out.push_back(b);
                } else {
                    release(b);
                }
                // out owns the block now; without this reset a later exception would free it
                // twice.
                b = Block();
                p += n;
            }
            // Growing the list here, while a failure can still be handled, means the insert after
            // the try block needs no allocation.
            if (out.size() > i1 - i0) {
                blocks.reserve(blocks.size() + out.size() - (i1 - i0));
            }
        } catch (...) {
            // The blocks taken are lost with the cells being written; the column stays whole.
            release(b);
            for (Block& taken : out) {
                release(taken);
            }
            blocks.erase(std::remove_if(blocks.begin() + std::ptrdiff_t(i0),
                             blocks.begin() + std::ptrdiff_t(i1),
                             [](const Block& x) { return x.count == 0; }),
                blocks.begin() + std::ptrdiff_t(i1));
            throw;
        }
        // Replacing 3 blocks by 5 overwrites 3 in place and inserts 2; replacing 5 by 3 overwrites
        // 3 and erases 2.
        const std::size_t old = i1 - i0;
        if (out.size() <= old) {
            std::copy(out.begin(), out.end(), blocks.begin() + std::ptrdiff_t(i0));
            blocks.erase(blocks.begin() + std::ptrdiff_t(i0 + out.size()),
                blocks.begin() + std::ptrdiff_t(i1));
        } else {
            std::copy(out.begin(), out.begin() + std::ptrdiff_t(old),
                blocks.begin() + std::ptrdiff_t(i0));
            blocks.insert(
                blocks.begin() + std::ptrdiff_t(i1), out.begin() + std::ptrdiff_t(old), out.end());
        }
        if (blocks.empty()) {
            blocks.shrink_to_fit();
        }
    }
};

namespace {

// What every source but an append says: rows may hold cells, no block is made ahead.
struct Source {
    static constexpr bool rowsEmpty = false;
    Cell* takeFresh() { return nullptr; }
};

// The cells of an array, one for each row from at; full when none of them is empty.
struct ArraySource : Source {
    const Cell* data = nullptr;
    std::size_t at = 0;
    bool full = false;
    // Every row has a cell to put, and an empty one counts too, since it erases what the row held.
    std::size_t nextStored(std::size_t p) const { return p; }
    bool needsScratch() const { return false; }
    const Cell* cells(std::size_t p, std::size_t n, Cell*, std::size_t& known) const
    {
        // A full array needs no counting; otherwise writeIn counts the cells itself.
        known = full ? n : none;
        // data[0] belongs to row at: with at = 100, row 130 is read from data[30].
        return data + (p - at);
    }
};

// The cells of an array put where nothing is stored yet, in blocks made ahead.
struct AppendSource : ArraySource {
    // Lets writeIn skip counting what a dense block held in these rows. If something were stored
    // there, the block's count would come out too high.
    static constexpr bool rowsEmpty = true;
    FreshBlocks* fresh = nullptr;
    Cell* takeFresh() { return fresh ? fresh->take() : nullptr; }
};

// Nothing: the rows are emptied.
struct NoSource : Source {
    // With nothing to put, run stops only at blocks the column already holds.
    std::size_t nextStored(std::size_t) const { return none; }
    bool needsScratch() const { return false; }
    const Cell* cells(std::size_t, std::size_t, Cell*, std::size_t&) const { return nullptr; }
};

// Stored cells given as (row, cell) in row order, each put delta rows further on.
struct PairSource : Source {
    const std::vector<std::pair<std::size_t, Cell>>* pairs = nullptr;
    std::ptrdiff_t delta = 0;
    std::size_t k = 0;
    std::size_t rowOf(std::size_t i) const
    {
        // Signed arithmetic lets delta be negative: a cell from row 12 with delta -3 goes to row
        // 9.
        return std::size_t(std::ptrdiff_t((*pairs)[i].first) + delta);
    }
    std::size_t nextStored(std::size_t p)
    {
        // k only moves forward, which fits because run asks for rows in ascending order; the pairs
        // are thus passed over once for the whole range.
        while (k < pairs->size() && rowOf(k) < p) {
            ++k;
        }
        return k < pairs->size() ? rowOf(k) : none;
    }
    bool needsScratch() const { return true; }
    const Cell* cells(std::size_t p, std::size_t n, Cell* scratch, std::size_t& known)
    {
        fillEmpty(scratch, n);
        // Searches from k without moving it, so that nextStored alone keeps the position.
        std::size_t i = k;
        while (i < pairs->size() && rowOf(i) < p) {
            ++i;
        }
        known = 0;
        for (; i < pairs->size() && rowOf(i) < p + n; ++i) {
            scratch[rowOf(i) - p] = (*pairs)[i].second;
            ++known;
        }
        // Null tells run that no pair falls in these rows, so a stored block there is cleared and
        // a missing one is not made.
        return known != 0 ? scratch : nullptr;
    }
};

// The rows of another column, delta rows away, texts moved by base.
struct ColumnSource : Source {
    explicit ColumnSource(const CellColumn& column)
        : src(column)
    {
    }
    const CellColumn& src;
    std::ptrdiff_t delta = 0; // the source row of row p is p + delta
    std::uint64_t base = 0;
    std::size_t nextStored(std::size_t p) const
    {
        const std::size_t r = src.nextStored(std::size_t(std::ptrdiff_t(p) + delta));
        // none is tested before the shift, since subtracting delta would turn it into what looks
        // like a row. With delta 60, source row 128 becomes row 68.
        return r == none ? none : std::size_t(std::ptrdiff_t(r) - delta);
    }
    bool needsScratch() const { return true; }
    const Cell* cells(std::size_t p, std::size_t n, Cell* scratch, std::size_t& known) const
    {
        const std::size_t from = std::size_t(std::ptrdiff_t(p) + delta);
        // Reading in place works only if no text has to be moved and the rows don't cross a block
        // boundary of the source, which happens when delta is not a multiple of B.
        if (base == 0 && (from & CellColumn::rowMask) + n <= B) {
            // Rows of one block: a dense one is read where it is, a whole one with its count.
            bool some = false;
            if (const Cell* cells = src.blockCells(from, some)) {
                // For a whole block storedIn just returns the kept count; for a part, counting is
                // left to the copy in writeIn.
                known = n == B ? src.storedIn(from, from + n) : none;
                return cells + (from & CellColumn::rowMask);
            }
        }
        src.read(from, n, scratch);
        if (base != 0) {
            for (std::size_t i = 0; i < n; ++i) {
                // Only text cells carry an offset into a text store: with base 1000, offset 20
                // becomes 1020. Other cells are copied unchanged.
                if (scratch[i].isText()) {
                    scratch[i] = Cell::text(scratch[i].textOffset() + base);
                }
            }
        }
        return scratch;
    }
};

} // namespace

CellColumn::~CellColumn()
{
    for (Block& b : m_blocks) {
        Assign<NoSource>::release(b);
    }
}

CellColumn::CellColumn(const CellColumn& other)
{
    // With the room reserved, push_back can't fail and lose the cells just allocated for copy.
    m_blocks.reserve(other.m_blocks.size());
    try {
        for (const Block& b : other.m_blocks) {
            Block copy = b;
            if (b.dense()) {
                copy.cells = newCells();
                std::memcpy(copy.cells, b.cells, B * sizeof(Cell));
            } else {
                copy.entries = newEntries<Entry>(b.count);
                std::copy(b.entries, b.entries + b.count, copy.entries);
            }
            m_blocks.push_back(copy);
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the blocks copied so far are freed
        // here.
        for (Block& b : m_blocks) {
            Assign<NoSource>::release(b);
        }
        throw;
    }
}

CellColumn& CellColumn::operator=(const CellColumn& other)
{
    if (this != &other) {
        // The copy is finished before anything changes, so a failed allocation leaves this column
        // as it was.
        CellColumn copy(other);
        swap(copy);
    }
    return *this;
}

CellColumn& CellColumn::operator=(CellColumn&& other) noexcept
{
    if (this != &other) {
        // The old blocks move into gone and are freed with it, after this column has taken those
        // of other.
        CellColumn gone(std::move(*this));
        swap(other);
    }
    return *this;
}

// Index of the first block whose number is at least number, or the size when there is none.
std::size_t CellColumn::lowerBound(std::size_t number) const
{
    const std::size_t size = m_blocks.size();
    if (size == 0) {
        return 0;
    }
    // In a column without gaps the distance from the first block is the index: with blocks 3, 4,
    // 5, number 5 gives 2. Number 1 wraps to a huge value and fails the size test below.
    const std::size_t guess = number - m_blocks[0].number(); // numbers before the first wrap
    if (guess < size && m_blocks[guess].number() == number) {
        return guess;
    }
    // Answers writes past the last block, as when rows are appended, without a search.
    if (number > m_blocks[size - 1].number()) {
        return size;
    }
    return std::size_t(std::lower_bound(m_blocks.begin(), m_blocks.end(), number,
                           [](const Block& b, std::size_t n) { return b.number() < n; })
        - m_blocks.begin());
}

const CellColumn::Block* CellColumn::find(std::size_t number) const
{
    const std::size_t i = lowerBound(number);
    return i < m_blocks.size() && m_blocks[i].number() == number ? &m_blocks[i] : nullptr;
}

std::size_t CellColumn::begin() const
{
    if (m_blocks.empty()) {
        return 0;
    }
    const Block& b = m_blocks.front();
    std::size_t o = 0;
    if (b.dense()) {
        // Needs no bound, because a block in the list holds at least one cell.
        while (b.cells[o].isEmpty()) {
            ++o;
        }
    } else {
        o = b.entries[0].offset;
    }
    return (b.number() << blockShift) + o;
}

// One past the last row that holds something, and 0 for an empty column.
std::size_t CellColumn::end() const
{
    if (m_blocks.empty()) {
        return 0;
    }
    const Block& b = m_blocks.back();
    std::size_t o = B;
    if (b.dense()) {
        while (b.cells[o - 1].isEmpty()) {
            --o;
        }
    } else {
        o = std::size_t(b.entries[b.count - 1].offset) + 1;
    }
    return (b.number() << blockShift) + o;
}

Cell CellColumn::slowAt(std::size_t r) const
{
    const Block* b = find(r >> blockShift);
    if (!b) {
        return Cell::empty();
    }
    const auto offset = std::uint32_t(r & rowMask);
    if (b->dense()) {
        return b->cells[offset];
    }
    const Entry* begin = b->entries;
    const Entry* end = begin + b->count;
    const Entry* e = std::lower_bound(
        begin, end, offset, [](const Entry& x, std::uint32_t o) { return x.offset < o; });
    return e != end && e->offset == offset ? e->cell : Cell::empty();
}

// Returns the start of the block's cells, not the cell of row r. Null with some set means a sparse
// block, which has to be laid out with read; null without it means that no cell is stored there.
const Cell* CellColumn::blockCells(std::size_t r, bool& some) const
{
    const Block* b = find(r >> blockShift);
    some = b != nullptr;
    return b && b->dense() ? b->cells : nullptr;
}

// Sets one cell and keeps the block's count, form and room right as it goes. Putting an empty cell
// removes what was stored.
void CellColumn::slowSet(std::size_t r, Cell cell)
{
    const std::size_t number = r >> blockShift;
    const auto offset = std::uint32_t(r & rowMask);
    const std::size_t i = lowerBound(number);
    if (i == m_blocks.size() || m_blocks[i].number() != number) {
        // Emptying a row that has no block must not create one.
        if (cell.isEmpty()) {
            return;
        }
        Block b;
        b.key = std::uint32_t(number << 1);
        b.entries = newEntries<Entry>(1);
        b.entries[0] = { offset, cell };
        b.count = 1;
        try {
            m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(i), b);
        } catch (...) {
            Assign<NoSource>::release(b);
            throw;
        }
        return;
    }
    Block& b = m_blocks[i];
    if (b.dense()) {
        Cell& slot = b.cells[offset];
        // Uses the old slot, so it has to come before the assignment. Replacing one stored cell by
        // another adds 1 and takes 1 off.
        b.count = b.count + (cell.isEmpty() ? 0u : 1u) - (slot.isEmpty() ? 0u : 1u);
        slot = cell;
        if (b.count == 0) {
            Assign<NoSource>::release(b);
            // A block without cells can't stay in the list, since begin and end count on finding a
            // cell in the first and last blocks.
            m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(i));
            if (m_blocks.empty()) {
                m_blocks.shrink_to_fit();
            }
        } else if (b.count < denseAtLeast) {
            Assign<NoSource>::makeSparse(b);
        }
        return;
    }
    Entry* end = b.entries + b.count;
    Entry* e = std::lower_bound(
        b.entries, end, offset, [](const Entry& x, std::uint32_t o) { return x.offset < o; });
    const auto at = std::size_t(e - b.entries);
    if (e != end && e->offset == offset) {
        if (!cell.isEmpty()) {
            e->cell = cell;
            return;
        }
        if (b.count == 1) {
            Assign<NoSource>::release(b);
            m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(i));
            if (m_blocks.empty()) {
                m_blocks.shrink_to_fit();
            }
            return;
        }
        // The room is derived from the count, so the array shrinks when the count drops to a power
        // of two: from 5 to 4 the room goes from 8 to 4, while from 7 to 6 it stays 8 and the
        // entries close up in place.
        if (roomFor(b.count - 1) < roomFor(b.count)) {
            Entry* fewer = newEntries<Entry>(b.count - 1);
            std::copy(b.entries, e, fewer);
            std::copy(e + 1, end, fewer + at);
            ::operator delete(b.entries);
            b.entries = fewer;
        } else {
            std::copy(e + 1, end, e);
        }
        --b.count;
        return;
    }
    if (cell.isEmpty()) {
        return;
    }
    if (b.count + 1 > denseAbove) {
        Assign<NoSource>::makeDense(b);
        b.cells[offset] = cell;
        ++b.count;
        return;
    }
    // Room doubles as a block fills row by row, so rows put in order cost little each.
    if (b.count == roomFor(b.count)) {
        // At a count of 4 the room of 4 is full, so a room of 8 is made and the entries are copied
        // around the gap left for the new one.
        Entry* more = newEntries<Entry>(b.count + 1);
        std::copy(b.entries, e, more);
        std::copy(e, end, more + at + 1);
        ::operator delete(b.entries);
        b.entries = more;
    } else {
        // Copies from the back because source and target overlap one place apart; from the front,
        // entries would be overwritten before they moved.
        std::copy_backward(e, end, end + 1);
    }
    b.entries[at] = { offset, cell };
    ++b.count;
}

// Lays out rows from to from + count in out, with empty cells where nothing is stored. The block
// index moves along with the rows, so just one search of the list is needed.
void CellColumn::read(std::size_t from, std::size_t count, Cell* out) const
{
    std::size_t i = lowerBound(from >> blockShift);
    const std::size_t stop = from + count;
    for (std::size_t p = from; p < stop;) {
        const std::size_t number = p >> blockShift;
        const std::size_t offset = p & rowMask;
        const std::size_t n = std::min(B - offset, stop - p);
        Cell* o = out + (p - from);
        if (i == m_blocks.size() || m_blocks[i].number() > number) {
            // Up to the next stored block, all empty.
            const std::size_t next
                = i == m_blocks.size() ? stop : std::min(stop, m_blocks[i].number() << blockShift);
            fillEmpty(o, next - p);
            p = next;
            continue;
        }
        const Block& b = m_blocks[i];
        // Asks for the next block while this one is being copied, provided it is dense and starts
        // inside the range.
        if (i + 1 < m_blocks.size() && m_blocks[i + 1].dense()
            && (m_blocks[i + 1].number() << blockShift) < stop) {
            blockmemory::prefetch(m_blocks[i + 1].cells);
        }
        if (b.dense()) {
            std::memcpy(o, b.cells + offset, n * sizeof(Cell));
        } else {
            fillEmpty(o, n);
            const Entry* begin = b.entries;
            const Entry* end = begin + b.count;
            for (const Entry *e = std::lower_bound(begin, end, offset,
                     [](const Entry&x, std::size_t at) { return x.offset < at; });
                 e != end && e->offset < offset + n; ++e) {
                o[e->offset - offset] = e->cell;
            }
        }
        ++i;
        p += n;
    }
}

// Empty cells in the array erase their rows. full is the caller's word that none is empty; it is
// not checked, and a wrong one would spoil the counts.
void CellColumn::write(std::size_t at, std::size_t count, const Cell* in, bool full)
{
    ArraySource source;
    source.data = in;
    source.at = at;
    source.full = full;
    Assign<ArraySource>::run(*this, at, count, source);
}

std::size_t CellColumn::storedIn(std::size_t from, std::size_t to) const
{
    std::size_t total = 0;
    for (std::size_t i = lowerBound(from >> blockShift); i < m_blocks.size(); ++i) {
        const Block& b = m_blocks[i];
        const std::size_t start = b.number() << blockShift;
        if (start >= to) {
            break;
        }
        // lo and hi are the wanted rows as offsets in this block; 0 and B mean all of it, and the
        // kept count then saves a scan.
        const std::size_t lo = std::max(from, start) - start;
        const std::size_t hi = std::min(to, start + B) - start;
        if (lo == 0 && hi == B) {
            total += b.count;
        } else if (b.dense()) {
            total += countStored(b.cells + lo, hi - lo);
        } else {
            for (std::size_t k = 0; k < b.count; ++k) {
                total += b.entries[k].offset >= lo && b.entries[k].offset < hi ? 1 : 0;
            }
        }
    }
    return total;
}

// Meant for rows that hold nothing yet, see rowsEmpty. Without fresh, or once it runs out, blocks
// that turn dense are allocated during the write.
void CellColumn::append(
    std::size_t at, std::size_t count, const Cell* in, FreshBlocks* fresh, bool full)
{
    AppendSource source;
    source.data = in;
    source.at = at;
    source.fresh = fresh;
    source.full = full;
    Assign<AppendSource>::run(*this, at, count, source);
}

FreshBlocks::~FreshBlocks()
{
    for (Cell* b : m_blocks) {
        blockmemory::release(b);
    }
}

void FreshBlocks::reserve(std::size_t count)
{
    // Reserving first means a new block can't be lost to a failing push_back.
    m_blocks.reserve(count);
    while (m_blocks.size() < count) {
        Cell* b = newCells();
        // writeIn doesn't fill a block it takes from here, so the filling has to be done now.
        fillEmpty(b, B);
        m_blocks.push_back(b);
    }
}

// The caller owns the block from here on; null means none is left.
Cell* FreshBlocks::take()
{
    if (m_blocks.empty()) {
        return nullptr;
    }
    Cell* b = m_blocks.back();
    m_blocks.pop_back();
    return b;
}

std::size_t FilledBlocks::open(std::size_t col, std::size_t number)
{
    // Makes room before newCells runs, so the new cells always find a place in the list. The room
    // goes from 64 to 128 and on, doubling.
    if (m_blocks.size() == m_blocks.capacity()) {
        m_blocks.reserve(std::max<std::size_t>(64, 2 * m_blocks.size()));
    }
    m_blocks.push_back({ col, number, newCells(), 0 });
    // An index stays good when the list grows and moves, which a pointer to the entry would not.
    return m_blocks.size() - 1;
}

void FilledBlocks::clear() noexcept
{
    for (Block& b : m_blocks) {
        blockmemory::release(b.cells);
    }
    m_blocks.clear();
}

// Takes over cells whatever happens, also when it throws, so the caller must not release them. All
// B cells must be set and count must be their exact number of stored ones.
void CellColumn::adoptBlock(std::size_t number, Cell* cells, std::size_t count)
{
    Block b;
    b.key = std::uint32_t((number << 1) | 1u);
    b.cells = cells;
    b.count = std::uint32_t(count);
    try {
        const std::size_t i = lowerBound(number);
        // The rows already have a block, so all B cells are written over it, empty ones included,
        // and the handed-over memory is freed.
        if (i < m_blocks.size() && m_blocks[i].number() == number) {
            write(number << blockShift, B, cells);
            Assign<NoSource>::release(b);
            return;
        }
        if (count == 0) {
            Assign<NoSource>::release(b);
            return;
        }
        // Too few cells to be worth a dense block, so they move to entries and the cells are given
        // back.
        if (count <= denseAbove) {
            Assign<NoSource>::makeSparse(b);
        }
        m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(i), b);
    } catch (...) {
        Assign<NoSource>::release(b);
        throw;
    }
}

void CellColumn::clear(std::size_t from, std::size_t to)
{
    NoSource source;
    // Guards the subtraction, which would wrap to a huge count if to were below from.
    if (from < to) {
        Assign<NoSource>::run(*this, from, to - from, source);
    }
}

void CellColumn::copyRows(const CellColumn& src, std::size_t from, std::size_t count,
    std::size_t at, std::uint64_t textBase)
{
    ColumnSource source(src);
    // With from = 10 and at = 300, delta is -290, so row 300 reads source row 10.
    source.delta = std::ptrdiff_t(from) - std::ptrdiff_t(at);
    source.base = textBase;
    Assign<ColumnSource>::run(*this, at, count, source);
}

// The pairs must be in ascending row order. Rows of the range without a pair end up empty, and
// pairs outside the range are ignored.
void CellColumn::replaceRows(
    std::size_t from, std::size_t to, const std::vector<std::pair<std::size_t, Cell>>& pairs)
{
    if (from >= to) {
        return;
    }
    // One pass: the blocks that hold rows of pairs take them, the others in the rows lose
    // what they held.
    PairSource source;
    source.pairs = &pairs;
    Assign<PairSource>::run(*this, from, to - from, source);
}

// Gives a row from which something may be stored, not the exact next cell: r itself if its block
// exists, otherwise the start of the next block.
std::size_t CellColumn::nextStored(std::size_t r) const
{
    const std::size_t i = lowerBound(r >> blockShift);
    return i == m_blocks.size() ? none : std::max(r, m_blocks[i].number() << blockShift);
}

// Tries to make blocks first to last all present and dense, so that a row's block can be found by
// arithmetic and cells can be moved in place. On true the run may contain blocks with a count of
// 0, which the caller must remove with settleFrom.
bool CellColumn::denseRun(std::size_t first, std::size_t last)
{
    const std::size_t i = lowerBound(first);
    std::size_t dense = 0;
    std::size_t existing = 0;
    for (std::size_t k = i; k < m_blocks.size() && m_blocks[k].number() <= last; ++k) {
        ++existing;
        dense += m_blocks[k].dense() ? 1 : 0;
    }
    const std::size_t needed = last - first + 1;
    if (dense == needed) {
        return true;
    }
    // Laying out at most as many blocks again as are dense already: a column of far-apart
    // cells is never laid out in full.
    if (needed - dense > dense + 1 || i + existing != m_blocks.size()) {
        return false;
    }
    std::vector<Block> run;
    run.reserve(needed);
    // Reserved now so that the exchange of the blocks at the end can't fail halfway.
    m_blocks.reserve(i + needed);
    std::size_t j = i;
    try {
        for (std::size_t number = first; number <= last; ++number) {
            if (j < m_blocks.size() && m_blocks[j].number() == number) {
                if (!m_blocks[j].dense()) {
                    Assign<NoSource>::makeDense(m_blocks[j]);
                }
                // m_blocks keeps this block too until the exchange, so a failure before then loses
                // nothing.
                run.push_back(m_blocks[j++]);
            } else {
                Block b;
                b.key = std::uint32_t((number << 1) | 1u);
                b.cells = newCells();
                fillEmpty(b.cells, B);
                run.push_back(b);
            }
        }
    } catch (...) {
        for (Block& b : run) {
            // A count of 0 marks the blocks made here; the others still belong to m_blocks and
            // must not be freed.
            if (b.count == 0) {
                Assign<NoSource>::release(b);
            }
        }
        throw;
    }
    m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(i), m_blocks.end());
    m_blocks.insert(m_blocks.end(), run.begin(), run.end());
    return true;
}

// Lifts out the stored cells from row on, in ascending order as PairSource needs them.
std::vector<std::pair<std::size_t, Cell>> CellColumn::storedFrom(std::size_t row) const
{
    std::vector<std::pair<std::size_t, Cell>> pairs;
    for (std::size_t i = lowerBound(row >> blockShift); i < m_blocks.size(); ++i) {
        const Block& b = m_blocks[i];
        const std::size_t base = b.number() << blockShift;
        if (b.dense()) {
            for (std::size_t o = 0; o < B; ++o) {
                if (!b.cells[o].isEmpty() && base + o >= row) {
                    pairs.emplace_back(base + o, b.cells[o]);
                }
            }
        } else {
            for (const Entry* e = b.entries; e != b.entries + b.count; ++e) {
                if (base + e->offset >= row) {
                    pairs.emplace_back(base + e->offset, e->cell);
                }
            }
        }
    }
    return pairs;
}

// Restores the rules of the list after cells were moved in place: blocks left empty are freed and
// removed, thinly filled dense ones become sparse.
void CellColumn::settleFrom(std::size_t i)
{
    for (std::size_t k = i; k < m_blocks.size(); ++k) {
        Block& b = m_blocks[k];
        if (b.count == 0) {
            Assign<NoSource>::release(b);
        } else if (b.dense() && b.count < denseAtLeast) {
            Assign<NoSource>::makeSparse(b);
        }
    }
    m_blocks.erase(std::remove_if(m_blocks.begin() + std::ptrdiff_t(i), m_blocks.end(),
                       [](const Block& b) { return b.count == 0; }),
        m_blocks.end());
    if (m_blocks.empty()) {
        m_blocks.shrink_to_fit();
    }
}

// Removes rows from to to and moves the later ones up. With from = 2, to = 5 and a column ending
// at row 10, rows 5 to 9 land on 2 to 6 and rows 7 to 9 are emptied.
void CellColumn::eraseRows(std::size_t from, std::size_t to)
{
    const std::size_t stop = end();
    if (from >= stop || to <= from) {
        return;
    }
    to = std::min(to, stop);
    const std::size_t d = to - from;
    if (!denseRun(from >> blockShift, (stop - 1) >> blockShift)) {
        // The cells have to be lifted out before clear drops them.
        const auto pairs = storedFrom(to);
        clear(from, stop);
        PairSource source;
        source.pairs = &pairs;
        source.delta = -std::ptrdiff_t(d);
        Assign<PairSource>::run(*this, from, stop - d - from, source);
        return;
    }
    // Every block from the first row on keeps all its rows: the cells move within them.
    const std::size_t i0 = lowerBound(from >> blockShift);
    const std::size_t n0 = m_blocks[i0].number();
    auto blockOf
        = [&](std::size_t row) -> Block& { return m_blocks[i0 + (row >> blockShift) - n0]; };
    for (std::size_t p = from; p + d < stop;) {
        const std::size_t src = p + d;
        // A step ends at whichever comes first: the end of the target block, the end of the source
        // block or the last stored row.
        const std::size_t n = std::min({ B - (p & rowMask), B - (src & rowMask), stop - src });
        Block& target = blockOf(p);
        const Block& source = blockOf(src);
        Cell* dest = target.cells + (p & rowMask);
        const Cell* in = source.cells + (src & rowMask);
        // When both blocks are full, as many cells come in as are lost, so the counting can be
        // skipped. Otherwise it has to be done before the move overwrites dest.
        if (target.count != B || source.count != B) {
            target.count = std::uint32_t(target.count - countStored(dest, n) + countStored(in, n));
        }
        // Source and target may overlap in one block when few rows are erased, so memcpy would not
        // do.
        std::memmove(dest, in, n * sizeof(Cell));
        p += n;
    }
    // The last d rows have moved up, but their old cells are still in place and must be emptied.
    for (std::size_t p = std::max(from, stop - d); p < stop;) {
        const std::size_t n = std::min(B - (p & rowMask), stop - p);
        Block& b = blockOf(p);
        b.count -= std::uint32_t(countStored(b.cells + (p & rowMask), n));
        fillEmpty(b.cells + (p & rowMask), n);
        p += n;
    }
    settleFrom(i0);
}

// Opens count empty rows at row at. With at = 4, count = 3 and a column ending at row 10, rows 4
// to 9 move to 7 to 12 and rows 4 to 6 are emptied.
void CellColumn::insertRows(std::size_t at, std::size_t count)
{
    const std::size_t stop = end();
    if (at >= stop || count == 0) {
        return;
    }
    // Includes the blocks the column grows into, so the moved rows have cells to land in.
    const std::size_t last = (stop + count - 1) >> blockShift;
    if (!denseRun(at >> blockShift, last)) {
        const auto pairs = storedFrom(at);
        clear(at, stop);
        PairSource source;
        source.pairs = &pairs;
        source.delta = std::ptrdiff_t(count);
        Assign<PairSource>::run(*this, at + count, stop - at, source);
        return;
    }
    const std::size_t i0 = lowerBound(at >> blockShift);
    const std::size_t n0 = m_blocks[i0].number();
    auto blockOf
        = [&](std::size_t row) -> Block& { return m_blocks[i0 + (row >> blockShift) - n0]; };
    // Works from the last row backwards, with q one past the target rows still to fill; going
    // forwards would overwrite rows not yet moved.
    for (std::size_t q = stop + count; q > at + count;) {
        const std::size_t src = q - count;
        const std::size_t n
            = std::min({ ((q - 1) & rowMask) + 1, ((src - 1) & rowMask) + 1, q - (at + count) });
        Block& target = blockOf(q - n);
        const Block& source = blockOf(src - n);
        Cell* dest = target.cells + ((q - n) & rowMask);
        const Cell* in = source.cells + ((src - n) & rowMask);
        if (target.count != B || source.count != B) {
            target.count = std::uint32_t(target.count - countStored(dest, n) + countStored(in, n));
        }
        std::memmove(dest, in, n * sizeof(Cell));
        q -= n;
    }
    // Stops at the old end, since rows beyond it held nothing and need no emptying.
    for (std::size_t p = at; p < std::min(at + count, stop);) {
        const std::size_t n = std::min(B - (p & rowMask), std::min(at + count, stop) - p);
        Block& b = blockOf(p);
        b.count -= std::uint32_t(countStored(b.cells + (p & rowMask), n));
        fillEmpty(b.cells + (p & rowMask), n);
        p += n;
    }
    settleFrom(i0);
}

// Counts allocated room, not just stored cells: a sparse block of 5 entries counts as 8.
std::size_t CellColumn::bytes() const
{
    std::size_t total = m_blocks.capacity() * sizeof(Block);
    for (const Block& b : m_blocks) {
        total += b.dense() ? B * sizeof(Cell) : roomFor(b.count) * sizeof(Entry);
    }
    return total;
}

// Collects one pointer to B cells for each block the rows touch. Those of dense blocks point into
// the column itself, so the view is good only while the column stays unchanged.
ColumnView::ColumnView(const CellColumn& column, std::size_t first, std::size_t count)
    : m_first(first)
    , m_base(first >> CellColumn::blockShift)
{
    if (count == 0) {
        return;
    }
    const std::size_t last = (first + count - 1) >> CellColumn::blockShift;
    m_blocks.reserve(last - m_base + 1);
    for (std::size_t number = m_base; number <= last; ++number) {
        const std::size_t row = number << CellColumn::blockShift;
        bool some = false;
        const Cell* cells = column.blockCells(row, some);
        // A sparse block has no array to point at, so it is laid out in scratch owned by the view.
        if (!cells && some) {
            auto laidOut = std::make_unique_for_overwrite<Cell[]>(B);
            column.read(row, B, laidOut.get());
            cells = laidOut.get();
            // Moving the owner leaves the array where it is, so cells stays valid.
            m_scratch.push_back(std::move(laidOut));
        }
        m_blocks.push_back(cells ? cells : emptyBlock);
    }
}

} // namespace pelorix
