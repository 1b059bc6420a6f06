// SPDX-License-Identifier: GPL-3.0-or-later
#include "xlsread/xlsreader.h"

#include "core/error.h"
#include "core/fileerrors.h"
#include "core/numbers.h"

#include <QFile>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <freexl.h>
#include <optional>
#include <utility>
#include <vector>

namespace pelorix {

namespace {

// FreeXL's codes as a user reads them.
QString reasonFor(int code)
{
    switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
        // The same words streamXlsCells sends for std::bad_alloc, so running out of memory reads
        // alike whether FreeXL or this program meets it.
        return QStringLiteral("cannot be read: there is not enough memory");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("is not a readable XLS workbook");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("uses a character set that cannot be read");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return QStringLiteral("is damaged or not a complete XLS workbook");
    default:
        return QStringLiteral("is damaged and cannot be read");
    }
}

// The cells of the first worksheet that hold a boolean (a BOOLERR record), which FreeXL hands
// over as the integers 0 and 1. Read from the workbook stream of the compound file directly;
// a file this cannot follow yields none, and its booleans stay numbers.
class BooleanCells {
public:
    // The constructor does all the work: it loads the file, joins the workbook stream out of its
    // sectors and scans that for boolean records. take() then hands the list over, leaving the
    // object with nothing more to give.
    explicit BooleanCells(const QString& path)
    {
        QFile file(path);
        // Workbooks of logs are small beside this; a larger one keeps its booleans as numbers.
        if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64(256) << 20)) {
            return;
        }
        m_file = file.readAll();
        const QByteArray stream = workbookStream();
        // The stream is a copy of its own, so the file's bytes can go before the scan instead of
        // lying in memory beside it.
        m_file.clear();
        findBooleans(stream);
    }

    /// The cells, row and column from 0, in order.
    std::vector<std::pair<unsigned, unsigned>> take() { return std::move(m_cells); }

private:
    static constexpr std::uint32_t endOfChain = 0xfffffffe;

    // Little-endian: the bytes 34 12 read as 0x1234. The casts to std::uint8_t keep a byte above
    // 0x7f from being sign-extended where char is signed. When the bytes are not there, v keeps
    // its old value, so callers that ignore the answer see the 0 they set.
    bool u16(const QByteArray& b, qsizetype at, std::uint32_t& v) const
    {
        if (at < 0 || at + 2 > b.size()) {
            return false;
        }
        v = std::uint8_t(b[at]) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
        return true;
    }
    bool u32(const QByteArray& b, qsizetype at, std::uint32_t& v) const
    {
        std::uint32_t lo = 0;
        std::uint32_t hi = 0;
        if (!u16(b, at, lo) || !u16(b, at + 2, hi)) {
            return false;
        }
        v = lo | hi << 16;
        return true;
    }

    // The sectors of a chain in a table, each once; empty when the chain is broken.
    static std::vector<std::uint32_t> chain(
        const std::vector<std::uint32_t>& table, std::uint32_t first)
    {
        std::vector<std::uint32_t> sectors;
        for (std::uint32_t s = first; s != endOfChain; s = table[s]) {
            // The bound on s comes before the loop step uses it as an index. A chain that has as
            // many sectors as the table has entries and still goes on must have come back to one
            // of them, so the count ends a loop.
            if (s >= table.size() || sectors.size() >= table.size()) {
                return {};
            }
            sectors.push_back(s);
        }
        return sectors;
    }

    // Joins the sectors in the order given. One that does not lie wholly inside the file makes the
    // whole result empty, so a caller never gets a stream with a gap.
    QByteArray sectorsOf(const std::vector<std::uint32_t>& sectors, int shift) const
    {
        QByteArray out;
        const qsizetype size = qsizetype(1) << shift;
        for (const std::uint32_t s : sectors) {
            // The header takes the place of one sector before sector 0, hence the + 1: with a
            // shift of 9, sector 2 begins at 3 * 512 = 1536.
            const qsizetype at = (qsizetype(s) + 1) << shift;
            if (at + size > m_file.size()) {
                return {};
            }
            out.append(m_file.constData() + at, size);
        }
        return out;
    }

    // Goes from the header to the allocation table, from there to the directory, and from the
    // workbook's directory entry to its sectors. An empty array is the answer for whatever does
    // not fit, and findBooleans then finds nothing.
    QByteArray workbookStream() const
    {
        std::uint32_t shift = 0;
        std::uint32_t miniShift = 0;
        std::uint32_t fatSectors = 0;
        std::uint32_t directory = 0;
        std::uint32_t miniFat = 0;
        std::uint32_t difat = 0;
        std::uint32_t cutoff = 0;
        // Sectors are 512 or 4096 bytes (shift 9 or 12), checked before the shift is used. Small
        // sectors must be 64 bytes (shift 6), because the code for small streams below has 64
        // written in.
        if (!m_file.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") || !u16(m_file, 0x1E, shift)
            || (shift != 9 && shift != 12) || !u16(m_file, 0x20, miniShift) || miniShift != 6
            || !u32(m_file, 0x2C, fatSectors) || !u32(m_file, 0x30, directory)
            || !u32(m_file, 0x38, cutoff) || !u32(m_file, 0x3C, miniFat)
            || !u32(m_file, 0x44, difat)) {
            return {};
        }
        const qsizetype sectorSize = qsizetype(1) << shift;
        // Where the allocation table's sectors are: 109 in the header, the rest in a chain.
        std::vector<std::uint32_t> fatAt;
        for (int i = 0; i < 109 && fatAt.size() < fatSectors; ++i) {
            std::uint32_t s = 0;
            u32(m_file, 0x4C + 4 * i, s);
            fatAt.push_back(s);
        }
        // Each sector of this chain lists table sectors and keeps the number of the next chain
        // sector in its last four bytes: 512 bytes give 127 entries, with the link at offset 508.
        // The hop count stops a chain longer than the file has sectors.
        for (std::uint32_t hops = 0; fatAt.size() < fatSectors && difat < endOfChain; ++hops) {
            const qsizetype at = (qsizetype(difat) + 1) << shift;
            if (hops > m_file.size() / sectorSize) {
                return {};
            }
            for (qsizetype i = 0; i + 1 < sectorSize / 4 && fatAt.size() < fatSectors; ++i) {
                std::uint32_t s = 0;
                if (!u32(m_file, at + 4 * i, s)) {
                    return {};
                }
                fatAt.push_back(s);
            }
            if (!u32(m_file, at + sectorSize - 4, difat)) {
                return {};
            }
        }
        // A count the file has no room for is turned down before the table is built: a file of 1
        // MiB with 512-byte sectors cannot hold more than 2048 of them.
        if (fatAt.size() != fatSectors || fatSectors > std::uint32_t(m_file.size() / sectorSize)) {
            return {};
        }
        const QByteArray fatBytes = sectorsOf(fatAt, int(shift));
        // Entry s of the table names the sector that follows sector s, which is what chain()
        // walks.
        std::vector<std::uint32_t> fat(std::size_t(fatBytes.size() / 4));
        for (std::size_t i = 0; i < fat.size(); ++i) {
            u32(fatBytes, qsizetype(4 * i), fat[i]);
        }
        const QByteArray entries = sectorsOf(chain(fat, directory), int(shift));
        // The root entry holds the small streams; the workbook is "Workbook" (or "Book").
        std::uint32_t miniStart = 0;
        std::uint32_t miniSize = 0;
        // Directory entries are 128 bytes each. The root entry is the first in a compound file, so
        // miniStart and miniSize are set by the time a workbook entry needs them.
        for (qsizetype at = 0; at + 128 <= entries.size(); at += 128) {
            std::uint32_t nameBytes = 0;
            u16(entries, at + 0x40, nameBytes);
            // The length counts bytes with the closing zero: "Workbook" is stored as 18, and 18 /
            // 2 - 1 gives 8 characters. The upper bound keeps to the 64-byte name field; the lower
            // one matters because fromUtf16 takes -1 as "read up to a zero".
            const QString name
                = QString::fromUtf16(reinterpret_cast<const char16_t*>(entries.constData() + at),
                    std::max<qsizetype>(0, std::min<qsizetype>(nameBytes, 64) / 2 - 1));
            const int type = std::uint8_t(entries[at + 0x42]);
            std::uint32_t start = 0;
            std::uint32_t size = 0;
            u32(entries, at + 0x74, start);
            u32(entries, at + 0x78, size);
            if (type == 5) {
                miniStart = start;
                miniSize = size;
            } else if (type == 2 && (name == u"Workbook" || name == u"Book")) {
                QByteArray stream;
                // The cutoff comes from the header. With 4096, a stream of 4096 bytes lies in
                // ordinary sectors and one of 4095 in small ones.
                if (size >= cutoff) {
                    stream = sectorsOf(chain(fat, start), int(shift));
                } else {
                    // The small sectors lie inside a stream that is itself an ordinary chain
                    // starting at the root entry, and they have an allocation table of their own,
                    // so two tables are needed to reach the bytes.
                    const QByteArray miniStream = sectorsOf(chain(fat, miniStart), int(shift));
                    const QByteArray miniFatBytes = sectorsOf(chain(fat, miniFat), int(shift));
                    std::vector<std::uint32_t> mini(std::size_t(miniFatBytes.size() / 4));
                    for (std::size_t i = 0; i < mini.size(); ++i) {
                        u32(miniFatBytes, qsizetype(4 * i), mini[i]);
                    }
                    for (const std::uint32_t s : chain(mini, start)) {
                        // No header comes before small sector 0, so there is no offset here:
                        // sector 3 covers bytes 192 to 255 and needs a stream of at least 256.
                        if ((qsizetype(s) + 1) * 64
                            > std::min<qsizetype>(miniStream.size(), miniSize)) {
                            return {};
                        }
                        stream.append(miniStream.constData() + qsizetype(s) * 64, 64);
                    }
                }
                // Chains give whole sectors, so the padding is cut off: 5000 bytes come as ten
                // sectors of 512, 5120 in all. A chain too short for the recorded size counts as
                // unreadable.
                return stream.size() >= qsizetype(size) ? stream.left(size) : QByteArray();
            }
        }
        return {};
    }

    // A record is two bytes of kind, two of length, then its body. Both loops move on by at least
    // the four header bytes, so they end even when a length is 0.
    void findBooleans(const QByteArray& stream)
    {
        // The first worksheet begins where the first sheet entry (BOUNDSHEET) of the
        // workbook's globals says; its records run to its EOF.
        std::uint32_t sheetAt = 0;
        bool found = false;
        for (qsizetype at = 0; !found && at + 4 <= stream.size();) {
            std::uint32_t kind = 0;
            std::uint32_t length = 0;
            u16(stream, at, kind);
            u16(stream, at + 2, length);
            if (kind == 0x0085) {
                // The entry's body opens with the sheet's offset in the stream. This has to be the
                // sheet the XlsReader constructor selects as number 0, as the cells are matched by
                // row and column alone.
                found = u32(stream, at + 4, sheetAt);
            } else if (kind == 0x000A) {
                return;
            }
            at += 4 + length;
        }
        for (qsizetype at = sheetAt; found && at + 4 <= stream.size();) {
            std::uint32_t kind = 0;
            std::uint32_t length = 0;
            u16(stream, at, kind);
            u16(stream, at + 2, length);
            if (kind == 0x000A && at != qsizetype(sheetAt)) {
                break;
            }
            std::uint32_t row = 0;
            std::uint32_t column = 0;
            // The body holds row, column and style in two bytes each, then the value and a flag
            // that is 0 for a boolean and not for an error code. With the record header that makes
            // 12 bytes, the last at offset 11.
            if (kind == 0x0205 && length >= 8 && at + 12 <= stream.size() && stream[at + 11] == 0
                && u16(stream, at + 4, row) && u16(stream, at + 6, column)) {
                m_cells.emplace_back(row, column);
            }
            at += 4 + length;
        }
        // cellUtf8 looks cells up by binary search, which needs this order.
        std::sort(m_cells.begin(), m_cells.end());
    }

    QByteArray m_file;
    std::vector<std::pair<unsigned, unsigned>> m_cells;
};

// Every reason reads as what follows the file's name; the program that shows it adds the name.
[[noreturn]] void fail(const QString& reason) { throw Error(reason); }

} // namespace

// The order of the steps matters: the sheet is selected before its size is asked, and the
// selection stays with the handle for the later reads in cellUtf8.
XlsReader::XlsReader(const QString& path)
{
    {
        // FreeXL says only "not found" for every way a file cannot be opened; the system knows
        // why.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("cannot be opened: ") + probe.errorString());
        }
    }
    const QByteArray native = QFile::encodeName(path);
    int rc = freexl_open(native.constData(), &m_handle);
    if (rc != FREEXL_OK) {
        freexl_close(m_handle);
        m_handle = nullptr;
        fail(reasonFor(rc));
    }
    // A constructor that throws never gets its destructor run, so the handle has to be closed here
    // before each failure.
    auto closeAndFail = [&](const QString& reason) {
        freexl_close(m_handle);
        m_handle = nullptr;
        fail(reason);
    };
    unsigned int info = 0;
    // Asked before the sheets are touched, so a protected workbook is named as such and not by
    // some later error.
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
        && info == FREEXL_BIFF_OBFUSCATED) {
        closeAndFail(QStringLiteral("is password protected"));
    }
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0) {
        closeAndFail(QStringLiteral("holds no worksheet"));
    }
    rc = freexl_select_active_worksheet(m_handle, 0);
    if (rc != FREEXL_OK) {
        closeAndFail(reasonFor(rc));
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    rc = freexl_worksheet_dimensions(m_handle, &rows, &columns);
    if (rc != FREEXL_OK) {
        closeAndFail(reasonFor(rc));
    }
    m_rows = rows;
    m_columns = columns;
    m_booleans = BooleanCells(path).take();
}

// A file that cannot be opened or is shorter than eight bytes answers false as well.
bool XlsReader::isCompoundFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
        && file.read(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

XlsReader::~XlsReader()
{
    if (m_handle) {
        freexl_close(m_handle);
    }
}

// The result points at a literal, into buffer or into FreeXL's memory. A further call with the
// same buffer overwrites the text of an earlier number, so use each text before reading the next
// cell.
std::string_view XlsReader::cellUtf8(unsigned row, unsigned column, NumberBuffer& buffer) const
{
    FreeXL_CellValue value;
    const int rc
        = freexl_get_cell_value(m_handle, row, static_cast<unsigned short>(column), &value);
    if (rc != FREEXL_OK) {
        fail(reasonFor(rc));
    }
    switch (value.type) {
    case FREEXL_CELL_INT: {
        if (std::binary_search(m_booleans.begin(), m_booleans.end(), std::pair(row, column))) {
            return value.value.int_value ? "TRUE" : "FALSE";
        }
        // The longest 32-bit integer, -2147483648, takes 11 of the 32 characters, so the
        // conversion cannot run out of room and ec needs no check.
        const auto [end, ec] = std::to_chars(buffer.begin(), buffer.end(), value.value.int_value);
        (void)ec;
        return { buffer.data(), std::size_t(end - buffer.data()) };
    }
    case FREEXL_CELL_DOUBLE:
        return { buffer.data(),
            std::size_t(appendNumberText(buffer.data(), value.value.double_value)) };
    case FREEXL_CELL_DATETIME: {
        // A date and time at midnight reads as the date alone, as from the other workbooks.
        const std::string_view text
            = value.value.text_value ? value.value.text_value : std::string_view();
        // The ending is 9 characters long: "2024-05-01 00:00:00" goes from 19 to 10 and leaves
        // "2024-05-01".
        return text.ends_with(" 00:00:00") ? text.substr(0, text.size() - 9) : text;
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_TIME:
        // A std::string_view must not be built from a null pointer, so a missing text becomes an
        // empty one.
        return value.value.text_value ? std::string_view(value.value.text_value)
                                      : std::string_view();
    // Every other type, an empty cell among them, gives an empty text, which streamXlsCells leaves
    // out.
    default:
        return {};
    }
}

QString XlsReader::cellText(unsigned row, unsigned column) const
{
    NumberBuffer buffer;
    const std::string_view utf8 = cellUtf8(row, column, buffer);
    // fromUtf8 makes a copy, so the text outlives the local buffer.
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace pelorix
