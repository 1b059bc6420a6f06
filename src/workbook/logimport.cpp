// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbook/logimport.h"

#include "core/error.h"
#include "core/fileerrors.h"
#include "core/growingbuffer.h"
#include "core/numbers.h"
#include "core/orderedpool.h"
#include "workbook/autowidth.h"
#include "workbook/fieldsyntax.h"
#include "workbook/loggerformats.h"
#include "workbook/logreader.h"
#include "workbook/logsource.h"
#include "workbook/ls1m.h"
#include "workbook/namevaluerows.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace pelorix {

namespace {

enum class Encoding { utf8, cp1252 };

// A UTF-8 read met a byte sequence that is not UTF-8: the file is read again as
// Windows-1252.
struct NotUtf8 { };

// Windows-1252 from 0x80 to 0x9F; the five bytes it leaves undefined keep their own code
// point, so no byte is lost.
constexpr char16_t cp1252High[32]
    = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
          0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
          0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

using Byte = unsigned char;

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

inline bool isLineEnd(Byte c) { return c == '\n' || c == '\r'; }

// Bytes read from the file at a time: counted while they are still in the cache.
constexpr std::size_t readStep = std::size_t(64) << 10;

// Decodes s[0, n) as UTF-8 into out; false at the first sequence that is not UTF-8
// (overlong forms, surrogates and code points above U+10FFFF included).
bool decodeUtf8(const Byte* s, std::size_t n, std::vector<char16_t>& out)
{
    out.clear();
    out.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        const Byte c = s[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        std::uint32_t cp = 0;
        std::size_t len = 0;
        std::uint32_t min = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1Fu;
            len = 2;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0Fu;
            len = 3;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07u;
            len = 4;
            min = 0x10000;
        } else {
            return false;
        }
        if (n - i < len) {
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            const Byte cc = s[i + k];
            if ((cc & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += len;
    }
    return true;
}

void decodeCp1252(const Byte* s, std::size_t n, std::vector<char16_t>& out)
{
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Byte c = s[i];
        out[i] = c >= 0x80 && c < 0xA0 ? cp1252High[c - 0x80] : char16_t(c);
    }
}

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

// A field without its leading and trailing blanks and control characters.
inline void trimBlanks(const Byte*& begin, const Byte*& end)
{
    while (begin < end && *begin <= ' ') {
        ++begin;
    }
    while (end > begin && end[-1] <= ' ') {
        --end;
    }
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

// How the parser splits fields and reads their numbers.
struct ParseRules {
    FieldSyntax syntax;
    char decimalMark = '.';
    bool trim = false;
};

// Whether s[i] ends a line as the parser ends them: a CR, or an LF that does not follow a CR
// (before: the byte before s[i]).
inline bool endsLine(Byte c, Byte before) { return c == '\r' || (c == '\n' && before != '\r'); }

// 32 bytes, for counting line ends 32 at a time.
using Bytes32 = Byte __attribute__((vector_size(32)));

// The line ends in s[1, n) counted into total 32 bytes at a time (with wider instructions where
// the processor has them: the reading thread counts every byte of the file, and they take a
// fifth of its time off); answers where it stopped.
[[gnu::target_clones("avx2", "default")]] std::size_t lineEndsAfterFirst(
    const Byte* s, std::size_t n, std::size_t& total)
{
    std::size_t i = 1;
    while (i + 32 <= n) {
        // Each byte of acc counts one lane's line ends, so it takes at most 255 rounds.
        Bytes32 acc {};
        const std::size_t stop = std::min(n, i + 255 * 32);
        for (; i + 32 <= stop; i += 32) {
            Bytes32 v;
            Bytes32 before;
            std::memcpy(&v, s + i, sizeof v);
            std::memcpy(&before, s + i - 1, sizeof before);
            // A lane of a comparison is all ones where it holds: subtracting it adds 1.
            acc -= Bytes32((v == '\r') | ((v == '\n') & (before != '\r')));
        }
        for (std::size_t k = 0; k < sizeof acc; ++k) {
            total += acc[k];
        }
    }
    return i;
}

// The line ends in s[0, n); afterCr: the byte before s[0] was a CR.
std::size_t lineEndsIn(const Byte* s, std::size_t n, bool afterCr)
{
    if (n == 0) {
        return 0;
    }
    std::size_t total = endsLine(s[0], afterCr ? '\r' : 0) ? 1 : 0;
    for (std::size_t i = lineEndsAfterFirst(s, n, total); i < n; ++i) {
        total += endsLine(s[i], s[i - 1]) ? 1 : 0;
    }
    return total;
}

// Counts the line ends of a buffer as its bytes come in, so that the reader can cut it after a
// given line without a second pass.
struct LineCounter {
    std::size_t scanned = 0; // bytes counted
    std::size_t lines = 0; // line ends among them
    bool afterCr = false; // the byte before the buffer's first was a CR

    // Counts on over data[scanned, size) until want line ends are counted; true when they
    // are, with scanned just past the last of them.
    bool countTo(const Byte* data, std::size_t size, std::size_t want)
    {
        constexpr std::size_t step = 1024;
        while (lines < want && scanned < size) {
            const std::size_t n = std::min(size - scanned, step);
            const bool crBefore = scanned == 0 ? afterCr : data[scanned - 1] == '\r';
            const std::size_t k = lineEndsIn(data + scanned, n, crBefore);
            if (lines + k < want) {
                lines += k;
                scanned += n;
                continue;
            }
            for (std::size_t i = scanned;; ++i) {
                const Byte before = i == 0 ? (afterCr ? '\r' : 0) : data[i - 1];
                if (endsLine(data[i], before) && ++lines == want) {
                    scanned = i + 1;
                    return true;
                }
            }
        }
        return lines >= want;
    }
};

// The cells of whole lines of the file, kept per column as the sheet wants them; rows are
// counted from the block's first line.
struct ParsedBlock : ParsedCells {
    std::size_t rows = 0; // lines in the block, empty ones included
};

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

    // Parses the lines in [begin, end); *end must be readable and hold a line end, so
    // the scan needs no bound check. With directCols, the lines are the rows of block number
    // blockNumber that no other parse fills: the cells of their first directCols columns go
    // straight into blocks that the sheet takes as they are. Throws NotUtf8.
    void parse(const Byte* begin, const Byte* end, std::size_t headingCols, std::size_t reserveRows,
        std::size_t directCols, std::size_t blockNumber, ParsedBlock& out)
    {
        m_headingCols = headingCols;
        m_reserveRows = reserveRows;
        m_blockNumber = blockNumber;
        m_direct.assign(directCols, DirectColumn());
        m_directCols = directCols;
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
        if (quote) {
            m_unquoted.clear();
            appendUnquoted(quote, close, m_unquoted);
            m_unquoted.insert(m_unquoted.end(), close + 1, p);
            from = m_unquoted.data();
            f = from + m_unquoted.size();
        } else {
            f = p;
        }
        Byte high = 0;
        for (const Byte* q = from; q < f; ++q) {
            high |= *q;
        }
        field(from, f, high & 0x80, row, col, out);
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

using ByteBuffer = GrowingBuffer<Byte>;

// One block on its way through the parsing threads.
struct Job : PoolJob {
    ByteBuffer data; // whole lines, then one line end as the scan's stop
    bool skipLeadingLf = false; // the previous block ended with the CR of a CR LF
    std::size_t reserveRows = 0; // rows to make room for in each column of the heading
    std::size_t firstRow = 0; // the sheet row of the first line, from 0
    std::size_t lines = 0; // lines counted by the reader, empty ones included
    std::size_t directCols = 0; // columns filled straight into blocks (see BlockParser::parse)
    std::int64_t endOffset = 0; // file offset after the block
    ParsedBlock result;
    bool notUtf8 = false;
};

void runJob(Job& job, Encoding encoding, const ParseRules& rules, std::size_t headingCols)
{
    try {
        BlockParser parser(encoding, rules);
        const Byte* begin = job.data.data();
        const Byte* end = begin + job.data.size;
        if (job.skipLeadingLf && begin < end && *begin == '\n') {
            ++begin;
        }
        parser.parse(begin, end, headingCols, job.reserveRows, job.directCols,
            job.firstRow >> CellColumn::blockShift, job.result);
        job.result.prepare();
    } catch (const NotUtf8&) {
        job.notUtf8 = true;
    }
}

int parsingThreads(const TextReadTuning& tuning)
{
    if (tuning.threads == 1) {
        return 0;
    }
    if (tuning.threads > 1) {
        return tuning.threads;
    }
    // The processors this process may run on, not all the machine has. Past twelve a
    // five-million-row log read no faster on fifteen.
    return std::clamp(usableProcessors(), 2, 12);
}

// A dialect the reader can follow: one of the separators, a decimal comma only beside another
// separator, counts of lines that are not below zero.
void checkedDialect(LogDialect& d)
{
    if (d.separator != ';' && d.separator != '\t' && d.separator != '|') {
        d.separator = ',';
    }
    if (d.decimalMark != ',' || d.separator == ',') {
        d.decimalMark = '.';
    }
    d.skipLines = std::max(d.skipLines, 0);
    d.unitsRows = std::max(d.unitsRows, 0);
    d.unitsRow = std::clamp(d.unitsRow, 0, d.unitsRows);
}

// Heading fields between two calls of the heading loop's progress hook.
constexpr std::size_t headingsPerTick = 4096;

// The fields of the heading line (or a units row) in one buffer: a line of millions of fields
// must not cost a string each.
struct HeadingFields {
    TextPool texts;
    std::vector<std::uint64_t> offsets;
    void push_back(const QString& field) { offsets.push_back(texts.add(field)); }
    void pop_back() { offsets.pop_back(); }
    std::size_t size() const { return offsets.size(); }
    QString operator[](std::size_t k) const { return texts.at(offsets[k]).toString(); }
};

// Applies the heading rules to the fields of the first line; calls tick(fields done) now and
// then, which may throw to stop.
template <class Tick> void putHeadings(Worksheet& sheet, const HeadingFields& fields, Tick&& tick)
{
    const QString noTitle = QStringLiteral("No Title");
    int h = 1;
    int n = 1;
    for (std::size_t k = 0; k + 1 < fields.size(); ++k) {
        if (k % headingsPerTick == headingsPerTick - 1) {
            tick(k);
        }
        QString t = fields[k];
        const int lastCol = sheet.LastCol();
        for (int j = 1; j <= lastCol + 1; ++j) {
            if (!t.isEmpty() && sheet.ColumnHeading(j).toUpper().contains(t.toUpper())) {
                sheet.setColumnHeading(h, t + QStringLiteral("(repeat)") + QString::number(n));
                ++n;
            } else if (t.isEmpty()) {
                t = noTitle;
            } else {
                sheet.setColumnHeading(h, t);
            }
        }
        HeadingWidth(sheet, h, t);
        ++h;
    }
    QString last = fields[fields.size() - 1];
    if (last.isEmpty()) {
        last = noTitle;
    }
    sheet.setColumnHeading(h, last);
    HeadingWidth(sheet, h, last);
}

class TextLogReader {
public:
    // Reads the file at path, or, when device is given, its bytes (path only names them).
    TextLogReader(Worksheet& sheet, const QString& path, const ImportOptions& options,
        const ImportControl& control, const TextReadTuning& tuning, QIODevice* device = nullptr)
        : m_sheet(sheet)
        , m_path(path)
        , m_options(options)
        , m_control(control)
        , m_blockBytes(std::max<std::size_t>(tuning.blockBytes, 16))
        , m_threads(parsingThreads(tuning))
        , m_maxInFlight(std::size_t(std::max(m_threads, 1)) + 2)
        , m_device(device)
    {
    }

    LogDialect run()
    {
        if (m_device) {
            m_total = m_device->size();
        } else {
            m_source.emplace(m_path, m_control.cancel);
            m_total = m_source->size();
        }
        m_dialect = m_options.dialect ? *m_options.dialect : sampleDialect();
        checkedDialect(m_dialect);
        const Worksheet untouched = m_sheet;
        try {
            read(Encoding::utf8);
        } catch (const NotUtf8&) {
            m_sheet = untouched;
            rewind();
            read(Encoding::cp1252);
        }
        if (m_control.progress) {
            m_control.progress(m_total, m_total);
        }
        return m_dialect;
    }

private:
    void rewind()
    {
        m_head.clear();
        m_headUsed = 0;
        if (m_source) {
            m_source->rewind();
        } else if (!m_device->seek(0)) {
            throw fileError(FileStep::Read, m_path, m_device->errorString());
        }
        m_eof = false;
    }

    // Reads at most n bytes from the source; 0 at its end.
    std::size_t sourceBytes(char* to, std::size_t n)
    {
        if (m_source) {
            return m_source->read(to, n);
        }
        const qint64 got = m_device->read(to, qint64(n));
        if (got < 0) {
            throw fileError(FileStep::Read, m_path, m_device->errorString());
        }
        return std::size_t(got);
    }

    // Reads at most n bytes, the ones the finder looked at first.
    std::size_t readBytes(char* to, std::size_t n)
    {
        if (m_headUsed < m_head.size()) {
            const auto k = std::min(n, std::size_t(m_head.size() - m_headUsed));
            std::memcpy(to, m_head.constData() + m_headUsed, k);
            m_headUsed += qsizetype(k);
            return k;
        }
        return sourceBytes(to, n);
    }

    // The finder's dialect from the first bytes, read apart from the blocks so that it does
    // not depend on how the reading is split. The bytes are kept for the reading, since a
    // pipe cannot go back to them.
    LogDialect sampleDialect()
    {
        QByteArray head(qsizetype(dialectSampleBytes) + 1, Qt::Uninitialized);
        std::size_t got = 0;
        while (got < std::size_t(head.size())) {
            const std::size_t n = sourceBytes(head.data() + got, std::size_t(head.size()) - got);
            if (n == 0) {
                break;
            }
            got += n;
        }
        head.truncate(qsizetype(got));
        m_head = head;
        m_headUsed = 0;
        return findDialect(head, got <= dialectSampleBytes);
    }

    void checkCancel() const
    {
        if (m_control.cancel && m_control.cancel->load(std::memory_order_relaxed)) {
            throw ImportCancelled {};
        }
    }

    ByteBuffer takeBuffer()
    {
        if (m_spare.empty()) {
            ByteBuffer b;
            b.reserve(std::min(m_blockBytes, std::size_t(1) << 20) + readStep + 1);
            return b;
        }
        ByteBuffer b = std::move(m_spare.back());
        m_spare.pop_back();
        b.size = 0;
        return b;
    }

    void giveBack(ByteBuffer&& b)
    {
        // A buffer that grew for a very long line is not kept.
        if (m_spare.size() < m_maxInFlight && b.capacity <= 2 * m_blockBytes + 1) {
            m_spare.push_back(std::move(b));
        }
    }

    // Appends the next bytes of the file to buf, at most readStep, leaving room for the stop
    // byte; sets m_eof at the end of the file.
    void readMore(ByteBuffer& buf)
    {
        if (buf.capacity - buf.size < readStep + 1) {
            buf.reserve(std::max(buf.size + readStep + 1, 2 * buf.capacity));
        }
        const std::size_t want = std::min(buf.capacity - 1 - buf.size, readStep);
        std::size_t got = 0;
        while (got < want) {
            const std::size_t n
                = readBytes(reinterpret_cast<char*>(buf.data() + buf.size + got), want - got);
            if (n == 0) {
                m_eof = true;
                break;
            }
            got += n;
        }
        buf.size += got;
        m_offset += std::int64_t(got);
    }

    // Block columns that were emptied into the sheet, kept with their room for later blocks:
    // fresh ones would be faulted in and freed again for every block.
    ParsedBlock takeBlock()
    {
        if (m_spareBlocks.empty()) {
            return {};
        }
        ParsedBlock b = std::move(m_spareBlocks.back());
        m_spareBlocks.pop_back();
        return b;
    }

    void giveBack(ParsedBlock&& b)
    {
        std::size_t room = b.pool.sizeInUnits();
        b.closed.clear();
        for (ColumnCells& c : b.cols) {
            c.cells.clear();
            c.first = 0;
            room += c.cells.capacity() * sizeof(Cell);
        }
        b.pool.clear();
        b.rows = 0;
        if (m_spareBlocks.size() < m_maxInFlight && room <= 16 * m_blockBytes) {
            m_spareBlocks.push_back(std::move(b));
        }
    }

    // Rows to make room for in a later block's columns, at the first block's lines per byte:
    // counting its lines would cost a pass over it. None when the block does not look like a
    // table, so a file of many short lines after a very wide heading cannot reserve without
    // bound.
    std::size_t blockRows(std::size_t bytes, std::size_t headingCols) const
    {
        const auto rows = std::size_t(double(bytes) * m_linesPerByte * 1.25) + 16;
        return rows * std::max<std::size_t>(headingCols, 1) <= 4 * bytes + 1024 ? rows : 0;
    }

    void read(Encoding encoding)
    {
        m_offset = 0;
        m_spare.clear();
        m_spareBlocks.clear();
        m_linesPerByte = 0;
        ByteBuffer cur = takeBuffer();
        readMore(cur);
        std::size_t pos = 0;
        if (cur.size >= 3 && cur.data()[0] == 0xEF && cur.data()[1] == 0xBB
            && cur.data()[2] == 0xBF) {
            pos = 3;
        }
        const LogDialect& d = m_dialect;
        const FieldSyntax syntax { Byte(d.separator), d.quoted };
        const int headingAt = d.headingLine ? d.skipLines : -1;
        const int unitsAt
            = d.unitsRow > 0 ? d.skipLines + (d.headingLine ? 1 : 0) + d.unitsRow - 1 : -1;
        const int topLines = d.skipLines + (d.headingLine ? 1 : 0) + d.unitsRows;
        const LoggerFormatRule* format = loggerFormatRule(d.format);
        const bool keepPreamble = !d.headingLine && format && format->headings;
        QStringList preamble;
        HeadingFields units;
        std::size_t headingCols = 0;
        // The lines above the data, each however long; at the end of the file they are empty.
        for (int k = 0; k < topLines; ++k) {
            if (m_eof && pos >= cur.size) {
                // Only empty lines are left, however many were asked for: of them just the
                // heading line still counts, as an empty one.
                if (k > headingAt) {
                    break;
                }
                k = headingAt;
            }
            const bool keep = k == headingAt || k == unitsAt || (keepPreamble && k < d.skipLines);
            std::size_t end = pos;
            for (;;) {
                while (end < cur.size && !isLineEnd(cur.data()[end])) {
                    ++end;
                }
                if (end < cur.size || m_eof) {
                    break;
                }
                if (!keep) {
                    cur.size = pos; // a skipped line is not held, however long it is
                    end = pos;
                }
                checkCancel();
                readMore(cur);
            }
            const std::size_t lineEnd = end;
            if (end < cur.size) {
                // The LF of a CR LF may be still to read.
                if (cur.data()[end] == '\r' && end + 1 == cur.size && !m_eof) {
                    readMore(cur);
                }
                ++end;
                if (cur.data()[end - 1] == '\r' && end < cur.size && cur.data()[end] == '\n') {
                    ++end;
                }
            }
            const Byte* b = cur.data() + pos;
            const Byte* e = cur.data() + lineEnd;
            if (k == headingAt) {
                headingCols = putHeadingLine(b, e, encoding, syntax);
            } else if (k == unitsAt) {
                units = decodedFields(b, e, encoding, syntax);
            } else if (keep) {
                preamble << decodedText(b, std::size_t(e - b), encoding);
            }
            pos = end;
        }
        if (keepPreamble) {
            HeadingFields fields;
            for (const QString& h : format->headings(preamble)) {
                fields.push_back(h);
            }
            headingCols = putHeadingFields(fields, 0);
        }
        for (std::size_t c = 0; c < units.size(); ++c) {
            // "-" is how loggers write that a value has no unit.
            if (const QString unit = units[c]; unit != QLatin1String("-")) {
                m_sheet.setColumnUnit(int(c + 1), unit);
            }
        }
        std::memmove(cur.data(), cur.data() + pos, cur.size - pos);
        cur.size -= pos;
        bool skipLeadingLf = false;

        // Blocks in flight are owned here and outlive the pool that works on them.
        std::deque<std::unique_ptr<Job>> inFlight;
        const ParseRules rules { syntax, d.decimalMark, m_options.trim };
        OrderedPool<Job> pool(m_threads, [encoding, rules, headingCols] {
            return [encoding, rules, headingCols](
                       Job& job) { runJob(job, encoding, rules, headingCols); };
        });
        std::int64_t nextRow = 1;
        bool first = true;

        auto appendOldest = [&] {
            checkCancel();
            Job* job = inFlight.front().get();
            pool.wait(*job);
            if (job->notUtf8) {
                throw NotUtf8 {};
            }
            if (job->result.rows != job->lines) {
                // The rows of later blocks follow from the lines counted.
                throw std::logic_error("lines miscounted");
            }
            if (nextRow + std::int64_t(job->lines) > std::int64_t(INT_MAX)) {
                throw Error(
                    QStringLiteral("%1 has more lines than a sheet can hold").arg(shown(m_path)));
            }
            m_sheet.appendBlock(int(nextRow), job->result);
            nextRow += std::int64_t(job->lines);
            if (m_control.progress) {
                m_control.progress(job->endOffset, m_total);
            }
            giveBack(std::move(job->data));
            giveBack(std::move(job->result));
            inFlight.pop_front();
        };

        // Blocks end at a block row's last line (or the file's end), so that a block row is
        // one block's alone and its columns' blocks go to the sheet as it filled them.
        std::size_t rows = 0; // lines in the blocks made so far
        LineCounter counter;
        counter.afterCr = skipLeadingLf;
        for (;;) {
            checkCancel();
            const std::size_t want = CellColumn::blockRows - (rows & CellColumn::rowMask);
            std::size_t cut = 0;
            std::size_t lines = 0;
            bool rowEnd = true; // cut at the block row's end or at the file's
            for (;;) {
                if (counter.countTo(cur.data(), cur.size, want)) {
                    cut = counter.scanned;
                    lines = want;
                    break;
                }
                if (m_eof) {
                    cut = cur.size;
                    lines = counter.lines;
                    if (cut != 0 && !isLineEnd(cur.data()[cut - 1])) {
                        ++lines; // the last line, without a line end
                    }
                    break;
                }
                if (cur.size >= m_blockBytes && counter.lines != 0) {
                    // Too many bytes for a whole block row: cut after the last line end. A line
                    // longer than a block is read on to its end.
                    cut = cur.size;
                    while (!isLineEnd(cur.data()[cut - 1])) {
                        --cut;
                    }
                    lines = counter.lines;
                    rowEnd = false;
                    break;
                }
                checkCancel();
                readMore(cur);
            }
            if (cut == 0) {
                break; // the end of the file, nothing left
            }
            ByteBuffer next = takeBuffer();
            next.reserve(cur.size - cut + 1);
            std::memcpy(next.data(), cur.data() + cut, cur.size - cut);
            next.size = cur.size - cut;
            cur.size = cut;
            cur.data()[cut] = '\n';

            auto job = std::make_unique<Job>();
            job->skipLeadingLf = skipLeadingLf;
            skipLeadingLf = cur.data()[cut - 1] == '\r';
            job->endOffset = m_offset - std::int64_t(next.size);
            if (first) {
                m_linesPerByte = double(std::max<std::size_t>(lines, 1)) / double(cut);
                first = false;
            } else {
                job->result = takeBlock();
            }
            job->firstRow = rows;
            job->lines = lines;
            if (rowEnd && (rows & CellColumn::rowMask) == 0 && lines > CellColumn::denseAbove) {
                // A block costs 32 KiB: one for each 4 KiB of the bytes at most, so that the
                // blocks of columns that turn out sparse cost at most 8 times the bytes.
                job->directCols = cut / 4096;
            }
            rows += lines;
            job->reserveRows = blockRows(cur.size, headingCols);
            job->data = std::move(cur);
            cur = std::move(next);
            counter = LineCounter();
            counter.afterCr = skipLeadingLf;
            if (!m_eof) {
                readMore(cur);
            }
            inFlight.push_back(std::move(job));
            pool.submit(*inFlight.back());
            while (inFlight.size() >= m_maxInFlight
                || (!inFlight.empty() && inFlight.front()->done.load(std::memory_order_acquire))) {
                appendOldest();
            }
        }
        while (!inFlight.empty()) {
            appendOldest();
        }
    }

    // A line's text in the file's encoding.
    static QString decodedText(const Byte* b, std::size_t n, Encoding encoding)
    {
        std::vector<char16_t> scratch;
        if (encoding == Encoding::utf8) {
            if (!decodeUtf8(b, n, scratch)) {
                throw NotUtf8 {};
            }
        } else {
            decodeCp1252(b, n, scratch);
        }
        return QString(reinterpret_cast<const QChar*>(scratch.data()), qsizetype(scratch.size()));
    }

    // Splits, trims and decodes the fields of a line.
    static HeadingFields decodedFields(
        const Byte* begin, const Byte* end, Encoding encoding, const FieldSyntax& syntax)
    {
        HeadingFields fields;
        std::vector<Byte> unquoted;
        const Byte* p = begin;
        for (;;) {
            const Byte* quote = nullptr;
            const Byte* close = nullptr;
            const Byte* f = p;
            p = fieldEnd(p, end, syntax, quote, close);
            const Byte* fb = f;
            const Byte* fe = p;
            if (quote) {
                unquoted.clear();
                appendUnquoted(quote, close, unquoted);
                unquoted.insert(unquoted.end(), close + 1, p);
                fb = unquoted.data();
                fe = fb + unquoted.size();
            }
            trimBlanks(fb, fe);
            fields.push_back(decodedText(fb, std::size_t(fe - fb), encoding));
            if (p == end) {
                break;
            }
            ++p;
        }
        return fields;
    }

    // Splits, trims and decodes the heading line and puts the headings; answers the number
    // of fields.
    std::size_t putHeadingLine(
        const Byte* begin, const Byte* end, Encoding encoding, const FieldSyntax& syntax)
    {
        HeadingFields fields = decodedFields(begin, end, encoding, syntax);
        // A log of another dialect may end its lines with a separator; that is no column.
        if (!m_dialect.isPlain() && fields.size() > 1 && fields[fields.size() - 1].isEmpty()) {
            fields.pop_back();
        }
        return putHeadingFields(fields, std::int64_t(end - begin));
    }

    // Puts the headings, telling progress in bytes of the heading line in proportion to the
    // headings put; answers their number.
    std::size_t putHeadingFields(const HeadingFields& fields, std::int64_t headingBytes)
    {
        if (fields.size() == 0) {
            return 0;
        }
        putHeadings(m_sheet, fields, [&](std::size_t done) {
            checkCancel();
            if (m_control.progress) {
                m_control.progress(
                    headingBytes * std::int64_t(done) / std::int64_t(fields.size()), m_total);
            }
        });
        return fields.size();
    }

    Worksheet& m_sheet;
    QString m_path;
    ImportOptions m_options;
    const ImportControl& m_control;
    std::size_t m_blockBytes;
    int m_threads;
    std::size_t m_maxInFlight;
    std::optional<LogSource> m_source;
    QIODevice* m_device;
    LogDialect m_dialect;
    QByteArray m_head; // the bytes the finder read, still to be read again
    qsizetype m_headUsed = 0;
    std::int64_t m_total = 0;
    std::int64_t m_offset = 0;
    bool m_eof = false;
    std::vector<ByteBuffer> m_spare;
    std::vector<ParsedBlock> m_spareBlocks;
    double m_linesPerByte = 0;
};

} // namespace

QString trimCut(const QString& text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        return text;
    }
    // Three characters, not three UTF-16 units: a character outside the BMP is not split.
    qsizetype end = dot + 1;
    for (int kept = 0; kept < 3 && end < text.size(); ++kept) {
        end += (text[end].isHighSurrogate() && end + 1 < text.size()
                   && text[end + 1].isLowSurrogate())
            ? 2
            : 1;
    }
    return text.left(end);
}

LogDialect readTextLog(Worksheet& sheet, const QString& path, const ImportOptions& options,
    const ImportControl& control, const TextReadTuning& tuning)
{
    LogDialect dialect;
    if (options.dialect && options.dialect->nameValue.enabled) {
        Worksheet rows;
        dialect = TextLogReader(rows, path, options, control, tuning).run();
        Worksheet spread = spreadNameValueRows(rows, dialect.nameValue);
        sheet.swapContents(spread);
    } else {
        dialect = TextLogReader(sheet, path, options, control, tuning).run();
    }
    return dialect;
}

Worksheet previewLog(QByteArrayView head, bool whole, const LogDialect& dialect, bool trim)
{
    // Only whole lines, as the sheet would hold them.
    qsizetype size = head.size();
    if (!whole) {
        while (size > 0 && head[size - 1] != '\n' && head[size - 1] != '\r') {
            --size;
        }
    }
    QByteArray bytes(head.data(), size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ImportOptions options;
    options.trim = trim;
    options.dialect = dialect;
    options.dialect->nameValue.enabled = false;
    Worksheet rows;
    TextLogReader(
        rows, QStringLiteral("preview"), options, {}, { std::size_t(1) << 20, 1 }, &buffer)
        .run();
    return dialect.nameValue.enabled ? spreadNameValueRows(rows, dialect.nameValue) : rows;
}

std::optional<LogDialect> readLog(Worksheet& sheet, const QString& path,
    const ImportOptions& options, const ImportControl& control)
{
    // ".xls" anywhere, as the spreadsheet path always took it; the newer workbooks by their
    // extension in any case.
    const QString suffix = QFileInfo(path).suffix();
    if (path.contains(QLatin1String(".xls"))
        || suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("ods"), Qt::CaseInsensitive) == 0) {
        readXlsLog(sheet, path, options, control);
        return std::nullopt;
    }
    return readTextLog(sheet, path, options, control);
}

void finishImport(Worksheet& sheet, const InstallRec& settings, Prompts& prompts)
{
    if (!CheckLs1m(sheet, prompts)) {
        return;
    }
    const int lastCol = sheet.LastCol();
    for (int c = 1; c <= lastCol; ++c) {
        if (sheet.ColumnHeading(c).size() < 5) {
            sheet.setColumnWidth(c, 2400);
        }
    }
    ApplyAutoWidths(sheet, settings.installFolder);
}

bool ImportLog(Worksheet& sheet, const QString& path, const InstallRec& settings, Prompts& prompts)
{
    ImportOptions options;
    options.trim = settings.trimLog == 1;
    readLog(sheet, path, options);
    finishImport(sheet, settings, prompts);
    return true;
}

void HeadingWidth(Worksheet& sheet, int col, const QString& heading)
{
    std::int64_t width = 360 * std::int64_t(heading.size());
    if (width < 2000) {
        width *= 3;
    }
    sheet.setColumnWidth(col, std::int16_t(std::min<std::int64_t>(width, 32767)));
}

} // namespace pelorix
