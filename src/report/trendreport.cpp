// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/trendreport.h"

#include "core/fileerrors.h"
#include "core/growingbuffer.h"
#include "core/numbers.h"
#include "core/numberscan.h"
#include "core/orderedpool.h"
#include "core/wholefilewriter.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringEncoder>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace pelorix {

const ReportColors DisabledColors
    = { QStringLiteral("disabled"), QStringLiteral("#ffffff"), QStringLiteral("#ffffff"),
          QStringLiteral("#ffffff"), QStringLiteral("#000000"), QStringLiteral("#000000"),
          QStringLiteral("#000000"), QStringLiteral("#000000"), QStringLiteral("#ffffff") };

namespace {

// Rows are formatted in blocks of about this many bytes, and written a block at a time.
constexpr std::size_t blockBytes = std::size_t(1) << 20;
constexpr int maxThreads = 8;
// The longest %.15g text: "-1.23456789012345e-308".
constexpr std::size_t numberRoom = 32;

bool systemEncodingIsUtf8()
{
    const char16_t probe[] = u"\u00e9\u20ac\U0001F600";
    QStringEncoder encoder(QStringConverter::System);
    const QByteArray bytes = encoder.encode(QStringView(probe));
    return !encoder.hasError()
        && bytes == QByteArrayLiteral("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
}

QByteArray encodeSystem(const QString& text)
{
    QStringEncoder encoder(QStringConverter::System);
    return encoder.encode(text);
}

using ByteBuffer = GrowingBuffer<char>;

// Room a block's buffer starts with: a block and its last row.
constexpr std::size_t bufferBytes = blockBytes + 65536;

// The fixed parts of the cell lines, encoded once.
struct Pieces {
    Pieces(const ReportColors& colors, bool bold)
    {
        auto cellStart = [&](const QString& background, const QString& font, bool b) {
            return encodeSystem(QStringLiteral("<td bgcolor=\"") + background
                + (b ? QStringLiteral("\"><b><font color=\"") : QStringLiteral("\"><font color=\""))
                + font + QStringLiteral("\">"));
        };
        for (int f = 0; f < 4; ++f) {
            headStart[f] = cellStart(colors[8], colors[4 + f], true);
            for (int b = 0; b < 3; ++b) {
                dataStart[b][f] = cellStart(colors[1 + b], colors[4 + f], bold);
            }
        }
        headEnd = encodeSystem(QStringLiteral("</font></b></td>\r\n"));
        dataEnd = encodeSystem(
            bold ? QStringLiteral("</font></b></td>\r\n") : QStringLiteral("</font></td>\r\n"));
        rowStart = encodeSystem(QStringLiteral("<tr>\r\n"));
        rowEnd = encodeSystem(QStringLiteral("</tr>\r\n"));
        for (const QByteArray& s : headStart) {
            longestStart = std::max(longestStart, std::size_t(s.size()));
        }
        for (const auto& row : dataStart) {
            for (const QByteArray& s : row) {
                longestStart = std::max(longestStart, std::size_t(s.size()));
            }
        }
        longestEnd = std::size_t(std::max(headEnd.size(), dataEnd.size()));
    }

    // [font] is the column number modulo 4: columns 4, 8, ... take position 4, column 1
    // position 5, and so on. [background] is 0 same, 1 down, 2 up.
    std::array<QByteArray, 4> headStart;
    std::array<std::array<QByteArray, 4>, 3> dataStart;
    QByteArray headEnd;
    QByteArray dataEnd;
    QByteArray rowStart;
    QByteArray rowEnd;
    std::size_t longestStart = 0;
    std::size_t longestEnd = 0;
};

inline char* put(char* p, const QByteArray& bytes)
{
    std::memcpy(p, bytes.constData(), std::size_t(bytes.size()));
    return p + bytes.size();
}

// Writes text in UTF-8 with "&", "<" and ">" as character references; at most 5 bytes a unit.
char* putEscapedUtf8(char* p, QStringView text)
{
    const char16_t* s = text.utf16();
    const std::size_t n = std::size_t(text.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t u = s[i];
        if (u < 0x80) {
            if (u == '&') {
                std::memcpy(p, "&amp;", 5);
                p += 5;
            } else if (u == '<') {
                std::memcpy(p, "&lt;", 4);
                p += 4;
            } else if (u == '>') {
                std::memcpy(p, "&gt;", 4);
                p += 4;
            } else {
                *p++ = char(u);
            }
            continue;
        }
        char32_t c = u;
        if (u >= 0xD800 && u <= 0xDFFF) {
            if (u <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;
            }
        }
        if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else {
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    return p;
}

// The columns of the report: those up to the last one holding data; a sheet without data
// shows the columns that carry a heading, so a log of a heading line alone gives that line.
int reportColumns(const Worksheet& sheet)
{
    const int lastCol = sheet.LastCol();
    if (lastCol > 0) {
        return lastCol;
    }
    return sheet.lastHeadedCol();
}

// Formats blocks of rows; one per thread, since it keeps its scratch space.
class RowFormatter {
public:
    RowFormatter(const Worksheet& sheet, int cols, const Pieces& pieces, bool utf8)
        : m_sheet(sheet)
        , m_cols(cols)
        , m_pieces(pieces)
        , m_prev(std::size_t(cols))
        , m_cur(std::size_t(cols))
    {
        for (int c = 0; c < cols; ++c) {
            m_readers.emplace_back(sheet, c + 1);
        }
        if (!utf8) {
            m_encoder.emplace(QStringConverter::System);
        }
    }

    /// Appends the lines of rows [first, end) to out; row 0 is the heading row.
    void format(int first, int end, ByteBuffer& out)
    {
        if (first >= 2) {
            char scratch[numberRoom];
            for (int c = 0; c < m_cols; ++c) {
                const Cell cell = cellAt(first - 1, c);
                if (cell.isNumber()) {
                    appendNumberText(scratch, cell.number(), m_prev[std::size_t(c)]);
                } else if (cell.isText()) {
                    m_prev[std::size_t(c)] = TrendValue(m_sheet.textView(first - 1, c + 1));
                } else {
                    m_prev[std::size_t(c)] = 0.0;
                }
            }
        }
        for (int r = first; r < end; ++r) {
            char* p = put(out.room(std::size_t(m_pieces.rowStart.size())), m_pieces.rowStart);
            out.setEnd(p);
            if (r == 0) {
                headingRow(out);
            } else {
                dataRow(r, out);
                std::swap(m_prev, m_cur);
            }
            out.setEnd(put(out.room(std::size_t(m_pieces.rowEnd.size())), m_pieces.rowEnd));
        }
    }

private:
    Cell cellAt(int row, int c) { return m_readers[std::size_t(c)].at(row); }

    std::size_t textRoom(QStringView text) const
    {
        const auto n = std::size_t(text.size());
        return m_encoder ? std::size_t(m_encoder->requiredSpace(qsizetype(n * 5))) : n * 5;
    }

    char* putText(char* p, QStringView text)
    {
        if (!m_encoder) {
            return putEscapedUtf8(p, text);
        }
        m_scratch.resize(0);
        for (const QChar ch : text) {
            if (ch == u'&') {
                m_scratch += QLatin1StringView("&amp;");
            } else if (ch == u'<') {
                m_scratch += QLatin1StringView("&lt;");
            } else if (ch == u'>') {
                m_scratch += QLatin1StringView("&gt;");
            } else {
                m_scratch += ch;
            }
        }
        return m_encoder->appendToBuffer(p, m_scratch);
    }

    void headingRow(ByteBuffer& out)
    {
        for (int c = 0; c < m_cols; ++c) {
            const QString heading = m_sheet.ColumnHeading(c + 1);
            char* p = out.room(m_pieces.longestStart + m_pieces.longestEnd + textRoom(heading));
            p = put(p, m_pieces.headStart[std::size_t((c + 1) % 4)]);
            p = putText(p, heading);
            out.setEnd(put(p, m_pieces.headEnd));
        }
    }

    void dataRow(int r, ByteBuffer& out)
    {
        const bool compare = r >= 2;
        char number[numberRoom];
        for (int c = 0; c < m_cols; ++c) {
            const auto ci = std::size_t(c);
            const Cell cell = cellAt(r, c);
            double& v = m_cur[ci];
            char* numberEnd = number;
            QStringView text;
            if (cell.isNumber()) {
                numberEnd = number + appendNumberText(number, cell.number(), v);
            } else if (cell.isText()) {
                text = m_sheet.textView(r, c + 1);
                v = TrendValue(text);
            } else {
                v = 0.0;
            }
            std::size_t background = 0;
            if (compare) {
                const double w = m_prev[ci];
                background = v < w ? 1 : (v > w ? 2 : 0);
            }
            const std::size_t need = m_pieces.longestStart + m_pieces.longestEnd
                + (cell.isText() ? textRoom(text) : numberRoom);
            char* p = put(out.room(need), m_pieces.dataStart[background][(ci + 1) % 4]);
            if (cell.isText()) {
                p = putText(p, text);
            } else {
                const auto n = std::size_t(numberEnd - number);
                std::memcpy(p, number, n);
                p += n;
            }
            out.setEnd(put(p, m_pieces.dataEnd));
        }
    }

    const Worksheet& m_sheet;
    int m_cols;
    const Pieces& m_pieces;
    std::vector<ColumnReader> m_readers;
    std::vector<double> m_prev; // trend values of the row above
    std::vector<double> m_cur;
    std::optional<QStringEncoder> m_encoder; // only when the system encoding is not UTF-8
    QString m_scratch;
};

// One block of rows on its way through the formatting threads.
struct FormatJob : PoolJob {
    int block = 0;
    ByteBuffer buffer;
};

// The lines before and after the table's rows.
QByteArray reportHead(const ReportOptions& options)
{
    QString head;
    if (!options.title.isEmpty()) {
        head += QStringLiteral("<title>") + options.title + QStringLiteral("</title>\r\n<h1>")
            + options.title + QStringLiteral("</h1>\r\n");
    }
    head += QStringLiteral("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" "
                           "style=\"border-collapse: collapse\" bordercolor=\"#111111\" "
                           "width=\"100%\" id=\"AutoNumber1\">\r\n");
    return encodeSystem(head);
}

QByteArray reportTail() { return encodeSystem(QStringLiteral("</table>\r\n")); }

// The empty and the text cells of a column, from its cells' bits: the top half of an empty
// cell is all ones, the top 16 bits of a text cell its tag, and no number has either. Counters
// as wide as a column's rows, so the loop counts several cells at a time.
static_assert(std::is_standard_layout_v<Cell> && sizeof(Cell) == sizeof(std::uint64_t)
    && Cell::emptyBits >> 32 == 0xFFFFFFFFu && Cell::textTag >> 48 == 0xFFFAu);
std::uint32_t countTags(const std::uint64_t* bits, std::size_t n, std::uint32_t& texts)
{
    std::uint32_t e = 0;
    std::uint32_t t = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto top = std::uint32_t(bits[i] >> 32);
        e += top == 0xFFFFFFFFu;
        t += (top >> 16) == 0xFFFAu;
    }
    texts = t;
    return e;
}

// The size of the report, worked out from the stored cells: every cell of the rectangle
// costs its cell line, and only a stored cell, or the empty one below it, can differ from an
// empty cell in the "same" colour. With exact false, an upper bound that needs no formatting.
class ReportSizer {
public:
    ReportSizer(const Worksheet& sheet, const ReportColors& colors, const ReportOptions& options)
        : m_sheet(sheet)
        , m_pieces(colors, options.bold)
        , m_options(options)
    {
        if (!systemEncodingIsUtf8()) {
            m_encoder.emplace(QStringConverter::System);
        }
    }

    std::uint64_t size(bool exact)
    {
        const auto lastRow = std::uint64_t(m_sheet.LastRow());
        const int cols = reportColumns(m_sheet);
        std::uint64_t total = std::uint64_t(reportHead(m_options).size() + reportTail().size())
            + (lastRow + 1) * std::uint64_t(m_pieces.rowStart.size() + m_pieces.rowEnd.size());
        for (int c = 0; c < cols; ++c) {
            const std::size_t font = std::size_t((c + 1) % 4);
            total += std::uint64_t(m_pieces.headStart[font].size() + m_pieces.headEnd.size())
                + textSize(m_sheet.ColumnHeading(c + 1), true);
            const std::uint64_t same
                = std::uint64_t(m_pieces.dataStart[0][font].size() + m_pieces.dataEnd.size());
            total += lastRow * same;
            if (const CellColumn* column = m_sheet.cellColumn(c + 1)) {
                total += exact ? columnExtra(*column, c, lastRow) : columnBound(*column, c);
            }
        }
        return total;
    }

private:
    // At most what the stored cells of a column, and the empty cell below each, add to empty
    // cells: each in its longest colour, a number at its longest. One tight pass, so the check
    // before every report costs little beside writing it.
    std::uint64_t columnBound(const CellColumn& column, int c)
    {
        const std::size_t font = std::size_t((c + 1) % 4);
        const auto start
            = [&](std::size_t b) { return std::uint64_t(m_pieces.dataStart[b][font].size()); };
        const std::uint64_t colour = std::max({ start(0), start(1), start(2) }) - start(0);
        std::uint64_t numbers = 0;
        std::uint64_t extra = 0;
        auto text = [&](std::size_t row) {
            extra += textSize(m_sheet.textView(int(row + 1), c + 1), false);
        };
        column.visit(
            [&](std::size_t row, const Cell* cells) {
                std::uint32_t texts = 0;
                const std::uint32_t empties = countTags(
                    reinterpret_cast<const std::uint64_t*>(cells), CellColumn::blockRows, texts);
                numbers += CellColumn::blockRows - empties - texts;
                extra += std::uint64_t(texts) * 2 * colour;
                for (std::size_t i = 0; texts > 0 && i < CellColumn::blockRows; ++i) {
                    if (cells[i].isText()) {
                        text(row + i);
                    }
                }
            },
            [&](std::size_t row, Cell cell) {
                if (cell.isText()) {
                    extra += 2 * colour;
                    text(row);
                } else {
                    ++numbers;
                }
            });
        return extra + numbers * (2 * colour + numberRoom);
    }

    // What the stored cells of a column, and the empty cell below each, add to empty cells.
    std::uint64_t columnExtra(const CellColumn& column, int c, std::uint64_t lastRow)
    {
        const std::size_t font = std::size_t((c + 1) % 4);
        const auto start
            = [&](std::size_t b) { return std::uint64_t(m_pieces.dataStart[b][font].size()); };
        std::uint64_t extra = 0;
        double above = 0; // the trend value of the row above
        std::uint64_t next = 1; // the row after the last one handled
        auto put = [&](std::uint64_t row, Cell cell) {
            double v = 0;
            std::uint64_t text = 0;
            if (cell.isNumber()) {
                char number[numberRoom];
                text = std::uint64_t(appendNumberText(number, cell.number(), v));
            } else if (cell.isText()) {
                const QStringView view = m_sheet.textView(int(row), c + 1);
                text = textSize(view, true);
                v = TrendValue(view);
            }
            const std::size_t b = row >= 2 ? (v < above ? 1 : (v > above ? 2 : 0)) : 0;
            extra += start(b) - start(0) + text;
            above = v;
            next = row + 1;
        };
        // Rows between stored ones are empty: only the first of them can differ from an empty
        // cell in the "same" colour, the one below a stored cell.
        auto at = [&](std::uint64_t row, Cell cell) {
            if (row > next && above != 0) {
                put(next, Cell::empty());
            }
            if (row > next) {
                above = 0;
            }
            put(row, cell);
        };
        column.visit(
            [&](std::size_t first, const Cell* cells) {
                for (std::size_t i = 0; i < CellColumn::blockRows; ++i) {
                    const std::uint64_t row = first + i + 1;
                    if (row > lastRow) {
                        break;
                    }
                    at(row, cells[i]);
                }
            },
            [&](std::size_t row, Cell cell) { at(row + 1, cell); });
        if (next <= lastRow && above != 0) {
            put(next, Cell::empty()); // the empty cell below the column's last one
        }
        return extra;
    }

    // The bytes of a cell's text in the report; with exact false, at most that.
    std::uint64_t textSize(QStringView text, bool exact)
    {
        const auto units = std::uint64_t(text.size());
        if (!exact) {
            return m_encoder ? std::uint64_t(m_encoder->requiredSpace(qsizetype(units * 5)))
                             : units * 5;
        }
        if (m_encoder) {
            QString escaped = text.toString();
            escaped.replace(u'&', QStringLiteral("&amp;"))
                .replace(u'<', QStringLiteral("&lt;"))
                .replace(u'>', QStringLiteral("&gt;"));
            const QByteArray bytes = m_encoder->encode(escaped);
            return std::uint64_t(bytes.size());
        }
        // As putEscapedUtf8 writes it.
        std::uint64_t bytes = 0;
        const char16_t* s = text.utf16();
        for (std::size_t i = 0; i < units; ++i) {
            const char16_t u = s[i];
            if (u < 0x80) {
                bytes += u == '&' ? 5 : (u == '<' || u == '>' ? 4 : 1);
            } else if (u < 0x800) {
                bytes += 2;
            } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && s[i + 1] >= 0xDC00
                && s[i + 1] <= 0xDFFF) {
                bytes += 4;
                ++i;
            } else {
                bytes += 3;
            }
        }
        return bytes;
    }

    const Worksheet& m_sheet;
    const Pieces m_pieces;
    const ReportOptions& m_options;
    std::optional<QStringEncoder> m_encoder;
};

void stopIfCancelled(const ReportControl& control)
{
    if (control.cancel && control.cancel->load(std::memory_order_relaxed)) {
        throw ReportCancelled {};
    }
}

// The rows of the report, heading row first, cut into blocks of about blockBytes that are
// formatted on this thread or on the ordered pool and written in their order.
class ReportRows {
public:
    ReportRows(const Worksheet& sheet, const ReportColors& colors, const ReportOptions& options,
        const ReportControl& control)
        : m_sheet(sheet)
        , m_control(control)
        // LastRow caches its answer inside the sheet: asked once here, before any thread
        // reads it.
        , m_rows(std::int64_t(sheet.LastRow()) + 1)
        , m_cols(reportColumns(sheet))
        , m_utf8(systemEncodingIsUtf8())
        , m_pieces(colors, options.bold)
    {
        const std::size_t rowGuess = std::size_t(m_pieces.rowStart.size() + m_pieces.rowEnd.size())
            + std::size_t(m_cols) * (m_pieces.longestStart + m_pieces.longestEnd + 12);
        m_rowsPerBlock = int(std::clamp<std::size_t>(blockBytes / rowGuess, 1, 1 << 20));
        m_blocks = int((m_rows + m_rowsPerBlock - 1) / m_rowsPerBlock);
    }

    void write(WholeFileWriter& file) const
    {
        runBlocksInOrder<FormatJob>(
            workerThreads(m_control.threads, m_blocks, maxThreads), m_blocks,
            [this] {
                auto rows = std::make_shared<RowFormatter>(m_sheet, m_cols, m_pieces, m_utf8);
                return [rows, this](FormatJob& job) {
                    const auto [first, end] = rowsOf(job.block);
                    job.buffer.reserve(bufferBytes);
                    job.buffer.clear();
                    rows->format(first, end, job.buffer);
                };
            },
            [&](FormatJob& job) {
                file.write(job.buffer.data(), qsizetype(job.buffer.size));
                if (m_control.progress) {
                    m_control.progress(rowsOf(job.block).second, m_rows);
                }
                stopIfCancelled(m_control);
            });
    }

private:
    // The rows [first, end) of a block.
    std::pair<int, int> rowsOf(int block) const
    {
        const int first = block * m_rowsPerBlock;
        return { first, int(std::min<std::int64_t>(first + std::int64_t(m_rowsPerBlock), m_rows)) };
    }

    const Worksheet& m_sheet;
    const ReportControl& m_control;
    const std::int64_t m_rows;
    const int m_cols;
    const bool m_utf8;
    const Pieces m_pieces;
    int m_rowsPerBlock = 1;
    int m_blocks = 0;
};

std::optional<FreeSpace> systemFreeSpace(const QString& folder)
{
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady() || storage.bytesAvailable() < 0) {
        return std::nullopt;
    }
    return FreeSpace { std::uint64_t(storage.bytesAvailable()), storage.rootPath() };
}

} // namespace

double TrendValue(QStringView text) { return leadingValue(text.utf16(), std::size_t(text.size())); }

QString reportBaseName(const QString& sheetTitle)
{
    const qsizetype dot = sheetTitle.indexOf(u'.');
    return dot < 0 ? sheetTitle : sheetTitle.left(dot);
}

std::uint64_t trendReportSize(
    const Worksheet& sheet, const ReportColors& colors, const ReportOptions& options)
{
    return ReportSizer(sheet, colors, options).size(true);
}

bool trendReportExceeds(const Worksheet& sheet, const ReportColors& colors,
    const ReportOptions& options, std::uint64_t limit)
{
    ReportSizer sizer(sheet, colors, options);
    return sizer.size(false) > limit && sizer.size(true) > limit;
}

void checkReportSpace(const Worksheet& sheet, const ReportColors& colors,
    const ReportOptions& options, const QString& path, const FreeSpaceOf& freeSpace)
{
    const QString folder = QFileInfo(path).absolutePath();
    const std::optional<FreeSpace> free = freeSpace ? freeSpace(folder) : systemFreeSpace(folder);
    if (!free) {
        return;
    }
    ReportSizer sizer(sheet, colors, options);
    if (sizer.size(false) <= free->bytes) {
        return;
    }
    const std::uint64_t needed = sizer.size(true);
    if (needed > free->bytes) {
        throw noRoomError(QStringLiteral("The report"), needed, free->bytes, free->mountPoint);
    }
}

void writeTrendReport(const Worksheet& sheet, const ReportColors& colors,
    const ReportOptions& options, const QString& path, const ReportControl& control)
{
    stopIfCancelled(control);
    const ReportRows rows(sheet, colors, options, control);
    // Refused before a byte is written: a report that fills the disk fails every other
    // program that writes there.
    checkReportSpace(sheet, colors, options, path, control.freeSpace);
    // The report is made again from the sheet at any time: whole or not at all, but not
    // waited for on the disk.
    WholeFileWriter file(path, Durability::Regenerated);
    if (!file.open()) {
        throw ReportCreateError(QStringLiteral("Error Creating ") + path);
    }
    file.write(reportHead(options));
    rows.write(file);
    file.write(reportTail());
    stopIfCancelled(control);
    file.commit();
}

} // namespace pelorix
