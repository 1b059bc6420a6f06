// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/growingbuffer.h"
#include "workbook/blockparser.h"
#include "workbook/logreader.h"
#include "workbook/logsource.h"

#include <QByteArray>
#include <QIODevice>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pelorix {

struct BlockJob;
struct HeadingFields;
struct LineCounter;

/// Reads a text log into a sheet: the lines above the data (preamble, heading, units) on the
/// calling thread, then the data in blocks of whole lines, parsed on the parsing threads and
/// appended to the sheet in order. A log that turns out not to be UTF-8 is read again from its
/// start as Windows-1252 into the sheet as it was.
class TextLogReader {
public:
    /// Reads the file at path, or, when device is given, its bytes (path only names them).
    TextLogReader(Worksheet& sheet, const QString& path, const ImportOptions& options,
        const ImportControl& control, const TextReadTuning& tuning, QIODevice* device = nullptr);
    ~TextLogReader();
    TextLogReader(const TextLogReader&) = delete;
    TextLogReader& operator=(const TextLogReader&) = delete;

    /// Reads the log into the sheet; answers the dialect it was read in. Throws Error with the
    /// system's text, ImportCancelled on cancel.
    LogDialect run();

private:
    using ByteBuffer = GrowingBuffer<unsigned char>;

    // Where the next block ends.
    struct BlockCut {
        std::size_t bytes = 0; // 0: the end of the file, nothing left
        std::size_t lines = 0; // lines before the cut, empty ones included
        bool rowEnd = true; // at the block row's end or at the file's
    };
    // A line above the data: where its text ends and where the next line begins.
    struct TopLine {
        std::size_t end = 0;
        std::size_t next = 0;
    };

    void read(Encoding encoding);
    void startReading();
    std::size_t readTopLines(ByteBuffer& cur, Encoding encoding);
    TopLine nextTopLine(ByteBuffer& cur, std::size_t pos, bool keep);
    void putUnits(const HeadingFields& units);
    void readBlocks(ByteBuffer cur, Encoding encoding, std::size_t headingCols);
    BlockCut cutBlock(ByteBuffer& cur, LineCounter& counter, std::size_t want);
    ByteBuffer splitOff(ByteBuffer& cur, std::size_t cut);
    void placeBlock(
        BlockJob& job, const BlockCut& cut, std::size_t firstRow, std::size_t headingCols);
    void appendParsed(BlockJob& job, std::int64_t& nextRow);

    void rewind();
    std::size_t sourceBytes(char* to, std::size_t n);
    std::size_t readBytes(char* to, std::size_t n);
    void readMore(ByteBuffer& buf);
    LogDialect sampleDialect();
    void checkCancel() const;

    ByteBuffer takeBuffer();
    void giveBack(ByteBuffer&& b);
    ParsedBlock takeBlock();
    void giveBack(ParsedBlock&& b);
    std::size_t blockRows(std::size_t bytes, std::size_t headingCols) const;

    std::size_t putHeadingLine(const unsigned char* begin, const unsigned char* end,
        Encoding encoding, const FieldSyntax& syntax);
    std::size_t putHeadingFields(const HeadingFields& fields, std::int64_t headingBytes);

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

} // namespace pelorix
