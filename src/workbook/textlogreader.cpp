// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbook/textlogreader.h"

#include "core/error.h"
#include "core/fileerrors.h"
#include "core/orderedpool.h"
#include "workbook/loggerformats.h"

#include <QDir>
#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>

namespace pelorix {

namespace {

using Byte = unsigned char;

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Bytes read from the file at a time: counted while they are still in the cache.
constexpr std::size_t readStep = std::size_t(64) << 10;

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

} // namespace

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

// One block on its way through the parsing threads.
struct BlockJob : PoolJob {
    GrowingBuffer<unsigned char> data; // whole lines, then one line end as the scan's stop
    bool skipLeadingLf = false; // the previous block ended with the CR of a CR LF
    std::size_t reserveRows = 0; // rows to make room for in each column of the heading
    std::size_t firstRow = 0; // the sheet row of the first line, from 0
    std::size_t lines = 0; // lines counted by the reader, empty ones included
    std::size_t directCols = 0; // columns filled straight into blocks (see parseBlock)
    std::int64_t endOffset = 0; // file offset after the block
    ParsedBlock result;
    bool notUtf8 = false;
};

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

namespace {

void runJob(BlockJob& job, Encoding encoding, const ParseRules& rules, std::size_t headingCols)
{
    try {
        const Byte* begin = job.data.data();
        const Byte* end = begin + job.data.size;
        if (job.skipLeadingLf && begin < end && *begin == '\n') {
            ++begin;
        }
        const BlockPlace place { headingCols, job.reserveRows, job.directCols,
            job.firstRow >> CellColumn::blockShift };
        parseBlock(begin, end, encoding, rules, place, job.result);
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

// Splits, trims and decodes the fields of a line.
HeadingFields decodedFields(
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
        unquoteField(quote, close, fb, fe, unquoted);
        trimBlanks(fb, fe);
        fields.push_back(decodedText(fb, std::size_t(fe - fb), encoding));
        if (p == end) {
            break;
        }
        ++p;
    }
    return fields;
}

// The length of the byte order mark that opens a UTF-8 file, when it has one.
std::size_t byteOrderMarkLength(const Byte* s, std::size_t n)
{
    return n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF ? 3 : 0;
}

} // namespace

TextLogReader::TextLogReader(Worksheet& sheet, const QString& path, const ImportOptions& options,
    const ImportControl& control, const TextReadTuning& tuning, QIODevice* device)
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

TextLogReader::~TextLogReader() = default;

LogDialect TextLogReader::run()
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

void TextLogReader::read(Encoding encoding)
{
    startReading();
    ByteBuffer cur = takeBuffer();
    readMore(cur);
    const std::size_t headingCols = readTopLines(cur, encoding);
    readBlocks(std::move(cur), encoding, headingCols);
}

void TextLogReader::startReading()
{
    m_offset = 0;
    m_spare.clear();
    m_spareBlocks.clear();
    m_linesPerByte = 0;
}

// Reads the lines above the data (preamble, heading, units) from the start of cur, puts the
// headings and units, and leaves in cur the bytes after them; answers the heading's columns.
std::size_t TextLogReader::readTopLines(ByteBuffer& cur, Encoding encoding)
{
    std::size_t pos = byteOrderMarkLength(cur.data(), cur.size);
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
        const TopLine line = nextTopLine(cur, pos, keep);
        const Byte* b = cur.data() + pos;
        const Byte* e = cur.data() + line.end;
        if (k == headingAt) {
            headingCols = putHeadingLine(b, e, encoding, syntax);
        } else if (k == unitsAt) {
            units = decodedFields(b, e, encoding, syntax);
        } else if (keep) {
            preamble << decodedText(b, std::size_t(e - b), encoding);
        }
        pos = line.next;
    }
    if (keepPreamble) {
        HeadingFields fields;
        for (const QString& h : format->headings(preamble)) {
            fields.push_back(h);
        }
        headingCols = putHeadingFields(fields, 0);
    }
    putUnits(units);
    std::memmove(cur.data(), cur.data() + pos, cur.size - pos);
    cur.size -= pos;
    return headingCols;
}

// The line of cur that begins at pos, read on to its end; a line that is not kept is not
// held, however long it is.
TextLogReader::TopLine TextLogReader::nextTopLine(ByteBuffer& cur, std::size_t pos, bool keep)
{
    std::size_t end = pos;
    for (;;) {
        while (end < cur.size && !isLineEndByte(cur.data()[end])) {
            ++end;
        }
        if (end < cur.size || m_eof) {
            break;
        }
        if (!keep) {
            cur.size = pos;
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
    return { lineEnd, end };
}

void TextLogReader::putUnits(const HeadingFields& units)
{
    for (std::size_t c = 0; c < units.size(); ++c) {
        // "-" is how loggers write that a value has no unit.
        if (const QString unit = units[c]; unit != QLatin1String("-")) {
            m_sheet.setColumnUnit(int(c + 1), unit);
        }
    }
}

// Cuts the data that follows the top lines (cur, to begin with) into blocks, parses them on
// the parsing threads and appends their rows in order.
void TextLogReader::readBlocks(ByteBuffer cur, Encoding encoding, std::size_t headingCols)
{
    const LogDialect& d = m_dialect;
    const ParseRules rules { FieldSyntax { Byte(d.separator), d.quoted }, d.decimalMark,
        m_options.trim };
    // Blocks in flight are owned here and outlive the pool that works on them.
    std::deque<std::unique_ptr<BlockJob>> inFlight;
    OrderedPool<BlockJob> pool(m_threads, [encoding, rules, headingCols] {
        return [encoding, rules, headingCols](
                   BlockJob& job) { runJob(job, encoding, rules, headingCols); };
    });
    std::int64_t nextRow = 1;
    auto appendOldest = [&] {
        checkCancel();
        BlockJob& job = *inFlight.front();
        pool.wait(job);
        appendParsed(job, nextRow);
        inFlight.pop_front();
    };

    // Blocks end at a block row's last line (or the file's end), so that a block row is
    // one block's alone and its columns' blocks go to the sheet as it filled them.
    bool skipLeadingLf = false;
    std::size_t rows = 0; // lines in the blocks made so far
    LineCounter counter;
    counter.afterCr = skipLeadingLf;
    for (;;) {
        checkCancel();
        const BlockCut cut
            = cutBlock(cur, counter, CellColumn::blockRows - (rows & CellColumn::rowMask));
        if (cut.bytes == 0) {
            break; // the end of the file, nothing left
        }
        ByteBuffer next = splitOff(cur, cut.bytes);
        auto job = std::make_unique<BlockJob>();
        job->skipLeadingLf = skipLeadingLf;
        skipLeadingLf = cur.data()[cut.bytes - 1] == '\r';
        job->endOffset = m_offset - std::int64_t(next.size);
        placeBlock(*job, cut, rows, headingCols);
        rows += cut.lines;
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

// Reads on into cur until it holds the want lines that end the block row, the end of the
// file, or more bytes than a block takes.
TextLogReader::BlockCut TextLogReader::cutBlock(
    ByteBuffer& cur, LineCounter& counter, std::size_t want)
{
    for (;;) {
        if (counter.countTo(cur.data(), cur.size, want)) {
            return { counter.scanned, want, true };
        }
        if (m_eof) {
            BlockCut cut { cur.size, counter.lines, true };
            if (cut.bytes != 0 && !isLineEndByte(cur.data()[cut.bytes - 1])) {
                ++cut.lines; // the last line, without a line end
            }
            return cut;
        }
        if (cur.size >= m_blockBytes && counter.lines != 0) {
            // Too many bytes for a whole block row: cut after the last line end. A line
            // longer than a block is read on to its end.
            BlockCut cut { cur.size, counter.lines, false };
            while (!isLineEndByte(cur.data()[cut.bytes - 1])) {
                --cut.bytes;
            }
            return cut;
        }
        checkCancel();
        readMore(cur);
    }
}

// Moves the bytes after the cut into a buffer of their own, which it answers, and ends cur
// with the stop byte.
TextLogReader::ByteBuffer TextLogReader::splitOff(ByteBuffer& cur, std::size_t cut)
{
    ByteBuffer next = takeBuffer();
    next.reserve(cur.size - cut + 1);
    std::memcpy(next.data(), cur.data() + cut, cur.size - cut);
    next.size = cur.size - cut;
    cur.size = cut;
    cur.data()[cut] = '\n';
    return next;
}

// Where the block's rows go and the room they take.
void TextLogReader::placeBlock(
    BlockJob& job, const BlockCut& cut, std::size_t firstRow, std::size_t headingCols)
{
    if (firstRow == 0) {
        m_linesPerByte = double(std::max<std::size_t>(cut.lines, 1)) / double(cut.bytes);
    } else {
        job.result = takeBlock();
    }
    job.firstRow = firstRow;
    job.lines = cut.lines;
    if (cut.rowEnd && (firstRow & CellColumn::rowMask) == 0 && cut.lines > CellColumn::denseAbove) {
        // A block costs 32 KiB: one for each 4 KiB of the bytes at most, so that the
        // blocks of columns that turn out sparse cost at most 8 times the bytes.
        job.directCols = cut.bytes / 4096;
    }
    job.reserveRows = blockRows(cut.bytes, headingCols);
}

// Appends a parsed block's rows to the sheet from nextRow on, and keeps its buffers.
void TextLogReader::appendParsed(BlockJob& job, std::int64_t& nextRow)
{
    if (job.notUtf8) {
        throw NotUtf8 {};
    }
    if (job.result.rows != job.lines) {
        // The rows of later blocks follow from the lines counted.
        throw std::logic_error("lines miscounted");
    }
    if (nextRow + std::int64_t(job.lines) > std::int64_t(INT_MAX)) {
        throw Error(QStringLiteral("%1 has more lines than a sheet can hold").arg(shown(m_path)));
    }
    m_sheet.appendBlock(int(nextRow), job.result);
    nextRow += std::int64_t(job.lines);
    if (m_control.progress) {
        m_control.progress(job.endOffset, m_total);
    }
    giveBack(std::move(job.data));
    giveBack(std::move(job.result));
}

void TextLogReader::rewind()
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
std::size_t TextLogReader::sourceBytes(char* to, std::size_t n)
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
std::size_t TextLogReader::readBytes(char* to, std::size_t n)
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
LogDialect TextLogReader::sampleDialect()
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

void TextLogReader::checkCancel() const
{
    if (m_control.cancel && m_control.cancel->load(std::memory_order_relaxed)) {
        throw ImportCancelled {};
    }
}

TextLogReader::ByteBuffer TextLogReader::takeBuffer()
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

void TextLogReader::giveBack(ByteBuffer&& b)
{
    // A buffer that grew for a very long line is not kept.
    if (m_spare.size() < m_maxInFlight && b.capacity <= 2 * m_blockBytes + 1) {
        m_spare.push_back(std::move(b));
    }
}

// Appends the next bytes of the file to buf, at most readStep, leaving room for the stop
// byte; sets m_eof at the end of the file.
void TextLogReader::readMore(ByteBuffer& buf)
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
ParsedBlock TextLogReader::takeBlock()
{
    if (m_spareBlocks.empty()) {
        return {};
    }
    ParsedBlock b = std::move(m_spareBlocks.back());
    m_spareBlocks.pop_back();
    return b;
}

void TextLogReader::giveBack(ParsedBlock&& b)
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
std::size_t TextLogReader::blockRows(std::size_t bytes, std::size_t headingCols) const
{
    const auto rows = std::size_t(double(bytes) * m_linesPerByte * 1.25) + 16;
    return rows * std::max<std::size_t>(headingCols, 1) <= 4 * bytes + 1024 ? rows : 0;
}

// Splits, trims and decodes the heading line and puts the headings; answers the number
// of fields.
std::size_t TextLogReader::putHeadingLine(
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
std::size_t TextLogReader::putHeadingFields(const HeadingFields& fields, std::int64_t headingBytes)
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
} // namespace pelorix
