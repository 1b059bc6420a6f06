// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace pelorix {

/// One cell in 8 bytes: a number, an offset into the sheet's text pool, or empty. Numbers are
/// stored as doubles; texts and empties use NaN patterns that no stored number carries
/// (every NaN put as a number is kept as the one canonical quiet NaN).
class Cell {
public:
    static constexpr std::uint64_t emptyBits = 0xFFFF'FFFF'FFFF'FFFFull;
    static constexpr std::uint64_t textTag = 0xFFFA'0000'0000'0000ull;
    static constexpr std::uint64_t tagMask = 0xFFFF'0000'0000'0000ull;

    constexpr Cell() = default;
    static constexpr Cell empty() { return Cell(); }
    static Cell number(double value)
    {
        Cell c;
        if (value != value) {
            c.m_bits = 0x7FF8'0000'0000'0000ull;
        } else {
            std::memcpy(&c.m_bits, &value, 8);
        }
        return c;
    }
    static constexpr Cell text(std::uint64_t poolOffset)
    {
        Cell c;
        c.m_bits = textTag | poolOffset;
        return c;
    }

    constexpr bool isEmpty() const { return m_bits == emptyBits; }
    constexpr bool isText() const { return (m_bits & tagMask) == textTag; }
    constexpr bool isNumber() const { return !isEmpty() && !isText(); }
    double number() const
    {
        double v;
        std::memcpy(&v, &m_bits, 8);
        return v;
    }
    constexpr std::uint64_t textOffset() const { return m_bits & ~tagMask; }
    constexpr std::uint64_t bits() const { return m_bits; }

private:
    std::uint64_t m_bits = emptyBits;
};
static_assert(sizeof(Cell) == 8);

/// Dense blocks made ahead, each of blockRows empty cells, for columns to take instead of
/// making their own: the import makes them on its parsing threads, so that the thread that
/// hands cells to the sheet does not wait for the system to give it memory.
class FreshBlocks {
public:
    FreshBlocks() = default;
    ~FreshBlocks();
    FreshBlocks(FreshBlocks&& other) noexcept
        : m_blocks(std::move(other.m_blocks))
    {
        other.m_blocks.clear();
    }
    FreshBlocks& operator=(FreshBlocks&& other) noexcept
    {
        m_blocks.swap(other.m_blocks);
        return *this;
    }
    FreshBlocks(const FreshBlocks&) = delete;
    FreshBlocks& operator=(const FreshBlocks&) = delete;

    /// Makes blocks until count of them are at hand.
    void reserve(std::size_t count);
    std::size_t size() const { return m_blocks.size(); }
    /// A block of empty cells that the caller then owns; null when none is at hand.
    Cell* take();

private:
    std::vector<Cell*> m_blocks;
};

/// Dense blocks filled apart from any column, as the import's parsing threads fill them, each
/// waiting for a column to adopt it as it is; those still here when it goes are given back.
class FilledBlocks {
public:
    struct Block {
        std::size_t col = 0; // the column it is for, as its maker counts them
        std::size_t number = 0; // its number in that column
        Cell* cells = nullptr; // blockRows cells, empty ones included
        std::size_t count = 0; // cells that hold something
    };

    FilledBlocks() = default;
    ~FilledBlocks() { clear(); }
    FilledBlocks(FilledBlocks&& other) noexcept = default; // leaves other empty
    FilledBlocks& operator=(FilledBlocks&& other) noexcept
    {
        m_blocks.swap(other.m_blocks);
        return *this;
    }
    FilledBlocks(const FilledBlocks&) = delete;
    FilledBlocks& operator=(const FilledBlocks&) = delete;

    /// A new block for the column's block number, its cells undefined until the caller fills
    /// them all; answers its place among these blocks. Throws std::bad_alloc.
    std::size_t open(std::size_t col, std::size_t number);
    Block& operator[](std::size_t i) { return m_blocks[i]; }
    std::size_t size() const { return m_blocks.size(); }
    /// Gives back every block still here.
    void clear() noexcept;
    /// The blocks, for a column to take them (a taken block's cells become null).
    std::vector<Block>& blocks() { return m_blocks; }

private:
    std::vector<Block> m_blocks;
};

/// The stored cells of one column, in blocks of blockRows rows (rows count from 0 here). A
/// block exists only while one of its cells holds something: one that holds many keeps all
/// its rows (dense), one that holds few keeps only those, in row order (sparse). So a column
/// costs what its cells take, never the rows between them: a dense block holds more than
/// denseAbove cells when it is made, at most 64 bytes a cell.
class CellColumn {
public:
    // 4096 rows (32 KiB a dense block): measured against 16384 and 65536 rows on the import
    // and the sorts of a million-row log, where it was the quickest.
    static constexpr unsigned blockShift = 12;
    static constexpr std::size_t blockRows = std::size_t(1) << blockShift;
    static constexpr std::size_t rowMask = blockRows - 1;
    /// A block becomes dense when it would hold more cells than this...
    static constexpr std::size_t denseAbove = blockRows / 8;
    /// ...and sparse again once fewer than this are left.
    static constexpr std::size_t denseAtLeast = blockRows / 32;

    CellColumn() = default;
    ~CellColumn();
    CellColumn(const CellColumn& other);
    CellColumn& operator=(const CellColumn& other);
    CellColumn(CellColumn&& other) noexcept
        : m_blocks(std::move(other.m_blocks))
    {
        other.m_blocks.clear();
    }
    CellColumn& operator=(CellColumn&& other) noexcept;
    void swap(CellColumn& other) noexcept { m_blocks.swap(other.m_blocks); }

    bool empty() const { return m_blocks.empty(); }
    /// The first stored row; 0 when nothing is stored.
    std::size_t begin() const;
    /// One past the last stored row; 0 when nothing is stored.
    std::size_t end() const;

    /// The cell of row r, empty where nothing is stored.
    Cell at(std::size_t r) const
    {
        const std::size_t size = m_blocks.size();
        if (size != 0) {
            const std::size_t number = r >> blockShift;
            const std::size_t i = number - m_blocks[0].number();
            // Dense columns have no block missing between their first and last, so the
            // block's place follows from its number.
            if (i < size && m_blocks[i].key == ((number << 1) | 1u)) {
                return m_blocks[i].cells[r & rowMask];
            }
        }
        return slowAt(r);
    }
    /// The blockRows cells of the dense block that holds row r, from the block's first row;
    /// null when that block is sparse (some is then true: read its rows with at()) or absent.
    const Cell* blockCells(std::size_t r, bool& some) const;

    /// The cells of the dense block that holds row r, from r to the block's end (count rows),
    /// for a caller that writes them in place and leaves as many of them holding something as
    /// before (a reorder of rows none of which is empty); null when that block is not dense.
    Cell* cellsInPlace(std::size_t r, std::size_t& count)
    {
        bool some = false;
        Cell* cells = const_cast<Cell*>(blockCells(r, some));
        count = blockRows - (r & rowMask);
        return cells ? cells + (r & rowMask) : nullptr;
    }

    /// Puts a cell; an empty one removes what row r held.
    void set(std::size_t r, Cell cell)
    {
        const std::size_t size = m_blocks.size();
        if (size != 0) {
            const std::size_t number = r >> blockShift;
            const std::size_t i = number - m_blocks[0].number();
            if (i < size && m_blocks[i].key == ((number << 1) | 1u)) {
                // A cell over a cell, or nothing over nothing: the block's count stays.
                Cell& slot = m_blocks[i].cells[r & rowMask];
                if (slot.isEmpty() == cell.isEmpty()) {
                    slot = cell;
                    return;
                }
            }
        }
        slowSet(r, cell);
    }
    /// Copies rows [from, from + count) into out, empty cells included.
    void read(std::size_t from, std::size_t count, Cell* out) const;
    /// Rows [at, at + count) take in[0, count), empty cells included; full tells that none of
    /// them is empty.
    void write(std::size_t at, std::size_t count, const Cell* in, bool full = false);
    /// How many of rows [from, to) hold something.
    std::size_t storedIn(std::size_t from, std::size_t to) const;
    /// write for rows that hold nothing yet, as an import fills a column: dense blocks it
    /// makes are taken from fresh while it has some; full tells that no cell of in is empty.
    void append(
        std::size_t at, std::size_t count, const Cell* in, FreshBlocks* fresh, bool full = false);
    /// Takes a block of blockRows cells made apart from the column (by FilledBlocks) for its
    /// rows from number << blockShift, count of them holding something, as it is: a dense one
    /// is not copied; one of few cells is stored sparse and its block given back. The rows take
    /// its cells, empty ones included, as write() would. The column owns the block from the
    /// call on, also when the call throws.
    void adoptBlock(std::size_t number, Cell* cells, std::size_t count);
    /// Empties rows [from, to).
    void clear(std::size_t from, std::size_t to);
    /// Removes rows [from, to): the rows below move up by to - from.
    void eraseRows(std::size_t from, std::size_t to);
    /// Moves the rows from at on down by count; rows [at, at + count) are then empty.
    void insertRows(std::size_t at, std::size_t count);
    /// Rows [at, at + count) take rows [from, from + count) of src (another column), empty
    /// ones included, with text offsets moved by textBase.
    void copyRows(const CellColumn& src, std::size_t from, std::size_t count, std::size_t at,
        std::uint64_t textBase = 0);
    /// The first row from r on that lies in a stored block; ~0 when there is none.
    std::size_t nextStored(std::size_t r) const;
    /// Calls dense(row, cells) for each block that keeps all its rows (cells: its blockRows
    /// cells from row on, empty ones among them) and one(row, cell) for each cell of a block
    /// that keeps only some, in row order: a pass over what is stored, never over the rows
    /// between.
    template <class Dense, class One> void visit(Dense&& dense, One&& one) const
    {
        for (const Block& b : m_blocks) {
            const std::size_t row = b.number() << blockShift;
            if (b.dense()) {
                dense(row, static_cast<const Cell*>(b.cells));
            } else {
                for (std::size_t k = 0; k < b.count; ++k) {
                    one(row + b.entries[k].offset, b.entries[k].cell);
                }
            }
        }
    }

    /// Calls one(row, cell) for each cell that holds something in rows [from, to), in row
    /// order: a pass over the stored cells there, never over the rows between them.
    template <class One> void visitIn(std::size_t from, std::size_t to, One&& one) const
    {
        for (std::size_t i = lowerBound(from >> blockShift); i < m_blocks.size(); ++i) {
            const Block& b = m_blocks[i];
            const std::size_t row = b.number() << blockShift;
            if (row >= to) {
                return;
            }
            const std::size_t lo = std::max(from, row) - row;
            const std::size_t hi = std::min(to - row, blockRows);
            if (b.dense()) {
                for (std::size_t o = lo; o < hi; ++o) {
                    if (!b.cells[o].isEmpty()) {
                        one(row + o, b.cells[o]);
                    }
                }
            } else {
                for (std::size_t k = 0; k < b.count; ++k) {
                    const std::size_t o = b.entries[k].offset;
                    if (o >= lo && o < hi) {
                        one(row + o, b.entries[k].cell);
                    }
                }
            }
        }
    }
    /// Rows [from, to) take the cells of pairs (row, cell), given in rising row order within
    /// them; every other row there is emptied.
    void replaceRows(
        std::size_t from, std::size_t to, const std::vector<std::pair<std::size_t, Cell>>& pairs);

    /// Gives every text cell the offset map(offset).
    template <class Map> void mapTexts(Map&& map)
    {
        auto put = [&](Cell& c) {
            if (c.isText()) {
                c = Cell::text(map(c.textOffset()));
            }
        };
        for (Block& b : m_blocks) {
            if (b.dense()) {
                for (std::size_t o = 0; o < blockRows; ++o) {
                    put(b.cells[o]);
                }
            } else {
                for (std::size_t k = 0; k < b.count; ++k) {
                    put(b.entries[k].cell);
                }
            }
        }
    }

    /// Bytes the column takes beside its texts.
    std::size_t bytes() const;

private:
    struct Entry {
        std::uint32_t offset; // the row within the block
        Cell cell;
    };
    struct Block {
        std::uint32_t key = 0; // number << 1, | 1 when dense
        std::uint32_t count = 0; // cells that hold something
        union {
            Cell* cells; // dense: blockRows cells
            Entry* entries = nullptr; // sparse: count entries in row order
        };
        std::size_t number() const { return key >> 1; }
        bool dense() const { return (key & 1) != 0; }
    };
    static_assert(sizeof(Block) == 16);
    template <class Source> friend struct Assign;

    Cell slowAt(std::size_t r) const;
    void slowSet(std::size_t r, Cell cell);
    std::size_t lowerBound(std::size_t number) const;
    const Block* find(std::size_t number) const;
    bool denseRun(std::size_t first, std::size_t last);
    std::vector<std::pair<std::size_t, Cell>> storedFrom(std::size_t row) const;
    void settleFrom(std::size_t i);

    std::vector<Block> m_blocks; // in order of number, each holding at least one cell
};

/// Rows [first, first + count) of a column laid out for reads in any order, as a sort reads
/// them: one pointer to a whole block for each block they touch.
class ColumnView {
public:
    ColumnView(const CellColumn& column, std::size_t first, std::size_t count);
    /// The cell of row first + i.
    Cell operator[](std::size_t i) const { return reader()(i); }

    /// What operator[] reads, taken out for a loop: a loop that stores cells reads the
    /// reader's fields once, where it would read the view's again after every store.
    struct Reader {
        const Cell* const* blocks;
        std::size_t first;
        std::size_t base;
        Cell operator()(std::size_t i) const
        {
            const std::size_t r = first + i;
            return blocks[(r >> CellColumn::blockShift) - base][r & CellColumn::rowMask];
        }
    };
    Reader reader() const { return { m_blocks.data(), m_first, m_base }; }

private:
    std::size_t m_first;
    std::size_t m_base;
    std::vector<const Cell*> m_blocks;
    std::vector<std::unique_ptr<Cell[]>> m_scratch; // sparse blocks laid out in full
};

} // namespace pelorix
