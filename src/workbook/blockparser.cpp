// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbook/blockparser.h"

#include "core/numbers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace pelorix {

namespace {

using Byte = unsigned char;

// The length of s[0, n) after the trim cut: at most three characters after the first decimal
// mark. In UTF-8 a character is counted at its lead byte, so no sequence is split.
std::size_t trimCutLength(const Byte* s, std::size_t n, Encoding encoding, char mark)
{
    const void* dot = std::memchr(s, mark, n);
    if (!dot) {
        return n;
    }
    int chars = 0;
    for (std::size_t i = std::size_t(static_cast<const Byte*>(dot) - s) + 1; i < n; ++i) {
        if (encoding == Encoding::utf8 && (s[i] & 0xC0) == 0x80) {
            continue;
        }
        if (chars == 3) {
            return i;
        }
        ++chars;
    }
    return n;
}

// The separator, LF and CR end a field.
std::array<bool, 256> fieldStopsOf(Byte separator)
{
    std::array<bool, 256> t {};
    t[separator] = true;
    t['\n'] = true;
    t['\r'] = true;
    return t;
}

// Turns whole lines into cells; one parser for each block.
class BlockParser {
public:
    BlockParser(Encoding encoding, const ParseRules& rules)
        : m_encoding(encoding)
        , m_trim(rules.trim)
        , m_syntax(rules.syntax)
        , m_mark(rules.decimalMark)
        , m_stops(fieldStopsOf(rules.syntax.separator))
    {
    }

    // Parses the lines in [begin, end) as parseBlock says.
    void parse(const Byte* begin, const Byte* end, const BlockPlace& place, ParsedBlock& out)
    {
        m_headingCols = place.headingCols;
        m_reserveRows = place.reserveRows;
        m_blockNumber = place.blockNumber;
        m_direct.assign(place.directCols, DirectColumn());
        m_directCols = place.directCols;
        if (m_mark == ',') {
            parseLines<','>(begin, end, out);
        } else {
            parseLines<'.'>(begin, end, out);
        }
        for (DirectColumn& d : m_direct) {
            if (d.cells) {
                std::fill(d.cells + d.next, d.cells + CellColumn::blockRows, Cell::empty());
            }
        }
        for (FilledBlocks::Block& b : out.filled.blocks()) {
            b.count = m_direct[b.col].count;
        }
    }

private:
    template <char Mark> void parseLines(const Byte* begin, const Byte* end, ParsedBlock& out)
    {
        const Byte separator = m_syntax.separator;
        const Byte* p = begin;
        std::size_t row = 0;
        while (p < end) {
            std::size_t col = 0;
            for (;;) {
                const Byte* f = p;
                double value = 0;
                if (const Byte* q = plainNumber<Mark>(f, value)) {
                    put<false>(out, row, col, Cell::number(value));
                    p = q;
                } else if (m_syntax.quoted) {
                    p = quotedOrPlainField(f, end, row, col, out);
                } else {
                    Byte high = 0;
                    while (!m_stops[*p]) {
                        high |= *p;
                        ++p;
                    }
                    field(f, p, high & 0x80, row, col, out);
                }
                ++col;
                if (p < end && *p == separator) {
                    ++p;
                    continue;
                }
                break;
            }
            if (p < end) {
                if (*p == '\r' && p + 1 < end && p[1] == '\n') {
                    ++p;
                }
                ++p;
            }
            ++row;
        }
        out.rows = row;
    }

    // The common field, -?digits[.digits] with at most 15 digits and nothing around it, read
    // while it is scanned; answers where the field ends, or null when the field needs the
    // general path (which gives the same value for such a field).
    template <char Mark> const Byte* plainNumber(const Byte* p, double& value)
    {
        // Every block ends in a line end, so the unbounded scan stops in it.
        ShortDecimal d;
        p = scanShortDecimal<false, Byte, Mark>(p, p, d);
        // The trim cut would shorten a longer fraction.
        if (!p || !m_stops[*p] || (m_trim && d.fracDigits > 3)) {
            return nullptr;
        }
        // -90000 (-90000.0, ...) is told by its digits, so that no test waits for the division.
        static constexpr auto markers = [] {
            std::array<std::uint64_t, 16> m {};
            std::uint64_t v = 90000;
            for (std::size_t k = 0; k < m.size(); ++k, v *= 10) {
                m[k] = k <= 10 ? v : ~std::uint64_t(0); // past 10 places more than 15 digits
            }
            return m;
        }();
        if (d.negative && d.mantissa == markers[std::size_t(d.fracDigits)]) {
            return nullptr;
        }
        value = d.value();
        return p;
    }

    // A field of a log with quoting: what its quotes hold, or the field as it stands when it
    // does not open with a quote that closes on its line. Answers where it ends.
    const Byte* quotedOrPlainField(
        const Byte* f, const Byte* end, std::size_t row, std::size_t col, ParsedBlock& out)
    {
        const Byte* quote = nullptr;
        const Byte* close = nullptr;
        const Byte* p = fieldEnd(f, end, m_syntax, quote, close);
        const Byte* from = f;
        const Byte* to = p;
        unquoteField(quote, close, from, to, m_unquoted);
        Byte high = 0;
        for (const Byte* q = from; q < to; ++q) {
            high |= *q;
        }
        field(from, to, high & 0x80, row, col, out);
        return p;
    }

    // A column of a block row this parse alone fills: its block, made at its first cell.
    struct DirectColumn {
        Cell* cells = nullptr;
        std::uint32_t next = ~0u; // rows before it are written; ~0 before the block is made
        std::uint32_t count = 0; // cells that hold something
    };

    // Puts a cell that holds something; text tells whether it is a text cell.
    template <bool Text = true>
    [[gnu::always_inline]] void put(ParsedBlock& out, std::size_t row, std::size_t col, Cell cell)
    {
        if (col < m_directCols && row < CellColumn::blockRows) {
            DirectColumn& d = m_direct[col];
            if (d.next != row) {
                reach(out, d, col, row);
            }
            d.cells[row] = cell;
            d.next = std::uint32_t(row + 1);
            ++d.count;
            if (Text && cell.isText()) {
                out.filledTexts.push_back(d.cells + row);
            }
            return;
        }
        putInRun(out, row, col, cell);
    }

    // Cells of the columns that do not go straight into blocks: in runs, copied into the sheet.
    [[gnu::noinline]] void putInRun(ParsedBlock& out, std::size_t row, std::size_t col, Cell cell)
    {
        if (col >= out.cols.size()) {
            const std::size_t from = out.cols.size();
            out.cols.resize(col + 1);
            // Room for the columns of the heading only: a line wider than the heading must
            // not reserve a column's worth of rows for each of its fields.
            for (std::size_t c = from; c <= col && c < m_headingCols; ++c) {
                out.cols[c].cells.reserve(m_reserveRows);
            }
        }
        ColumnCells& column = out.cols[col];
        if (column.end() != row) {
            skipTo(out, column, col, row);
        }
        column.cells.push_back(cell);
    }

    // Makes the column's block at its first cell, or empties the rows a short line skipped;
    // so each cell of the block is written once.
    [[gnu::noinline]] void reach(
        ParsedBlock& out, DirectColumn& d, std::size_t col, std::size_t row)
    {
        std::size_t from = d.next;
        if (!d.cells) {
            d.cells = out.filled[out.filled.open(col, m_blockNumber)].cells;
            from = 0;
        }
        std::fill(d.cells + from, d.cells + row, Cell::empty());
    }

    [[gnu::noinline]] static void skipTo(
        ParsedBlock& out, ColumnCells& column, std::size_t col, std::size_t row)
    {
        if (column.cells.empty()) {
            column.first = row; // a column begins at its first cell, not at the top
        } else if (row - column.end() <= std::max<std::size_t>(column.cells.size(), 16)) {
            column.cells.resize(row - column.first); // a short gap, filled with empty cells
        } else {
            // A wide gap closes the run, so that no room is taken for the rows between.
            out.closed.emplace_back(col, std::move(column));
            column = ColumnCells();
            column.first = row;
        }
    }

    void field(const Byte* begin, const Byte* end, bool high, std::size_t row, std::size_t col,
        ParsedBlock& out)
    {
        trimBlanks(begin, end);
        if (begin == end) {
            return;
        }
        const auto whole = std::size_t(end - begin);
        if (high && m_encoding == Encoding::utf8 && !decodeUtf8(begin, whole, m_scratch)) {
            throw NotUtf8 {};
        }
        const std::size_t n = m_trim ? trimCutLength(begin, whole, m_encoding, m_mark) : whole;
        const Byte first = begin[0];
        if (first == '-' || (first >= '0' && first <= '9')) {
            double v = 0;
            const std::string_view text(reinterpret_cast<const char*>(begin), n);
            if (m_mark == ',' ? wholeNumberDecimalComma(text, v) : wholeNumber(text, v)) {
                put<false>(out, row, col, Cell::number(v));
                return;
            }
        }
        if (!high) {
            put(out, row, col,
                Cell::text(out.pool.addLatin1(reinterpret_cast<const char*>(begin), n)));
            return;
        }
        if (m_encoding == Encoding::utf8) {
            if (n != whole) {
                decodeUtf8(begin, n, m_scratch);
            }
        } else {
            decodeCp1252(begin, n, m_scratch);
        }
        put(out, row, col,
            Cell::text(out.pool.add(QStringView(m_scratch.data(), qsizetype(m_scratch.size())))));
    }

    Encoding m_encoding;
    bool m_trim;
    FieldSyntax m_syntax;
    char m_mark;
    std::array<bool, 256> m_stops;
    std::size_t m_reserveRows = 0;
    std::size_t m_headingCols = 0;
    std::size_t m_blockNumber = 0;
    std::vector<DirectColumn> m_direct;
    std::size_t m_directCols = 0;
    std::vector<char16_t> m_scratch;
    std::vector<Byte> m_unquoted;
};

} // namespace

void parseBlock(const Byte* begin, const Byte* end, Encoding encoding, const ParseRules& rules,
    const BlockPlace& place, ParsedBlock& out)
{
    BlockParser(encoding, rules).parse(begin, end, place, out);
}

} // namespace pelorix
