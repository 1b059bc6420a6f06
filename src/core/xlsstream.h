// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <string_view>

namespace pelorix {

// The frames the spreadsheet helper writes on its standard output: one kind byte, the payload's
// length as 4 bytes little-endian, the payload. A stream is one Size frame, the Cell frames of
// the cells that hold something, then one End or one Failure frame.
namespace xlsframe {
constexpr char Size = 'S'; // rows, columns: 4 bytes each
constexpr char Cell = 'C'; // row, column (from 0): 4 bytes each; the text in UTF-8
constexpr char End = 'E'; // empty
constexpr char Failure = 'F'; // why the workbook cannot be read, in UTF-8
// A cell of an .xls holds at most 32767 characters; anything much longer is no frame of ours.
constexpr std::uint32_t maxPayload = 1u << 20;
// The most characters a cell of any of the workbooks holds; the decoder cuts longer texts.
constexpr qsizetype maxCellText = 32767;
constexpr std::uint32_t maxRows = 0x7fffffff;
constexpr std::uint32_t maxColumns = 65536;
} // namespace xlsframe

/// Builds the helper's frames.
class XlsStreamWriter {
public:
    /// The Size frame.
    static QByteArray size(std::uint32_t rows, std::uint32_t columns);
    /// A Cell frame.
    static QByteArray cell(std::uint32_t row, std::uint32_t column, const QByteArray& utf8);
    /// A Cell frame appended to out.
    static void appendCell(
        QByteArray& out, std::uint32_t row, std::uint32_t column, std::string_view utf8);
    /// The End frame.
    static QByteArray end();
    /// A Failure frame with the reason that follows the file's name in the message.
    static QByteArray failure(const QString& reason);
};

/// Reads the helper's frames as they arrive, in pieces of any size, and checks that they make
/// one well-formed stream; throws XlsStreamError at the first thing that does not.
class XlsStreamDecoder {
public:
    struct Events {
        std::function<void(std::uint32_t rows, std::uint32_t columns)> size;
        std::function<void(std::uint32_t row, std::uint32_t column, QString text)> cell;
        std::function<void(QString reason)> failure;
    };

    explicit XlsStreamDecoder(Events events)
        : m_events(std::move(events))
    {
    }

    /// Decodes what the bytes complete; keeps an unfinished frame for the next call.
    void feed(const char* data, std::size_t size);
    /// True once an End or a Failure frame has been read.
    bool finished() const { return m_finished; }
    /// Bytes held back for a frame that has not fully arrived.
    std::size_t pending() const { return std::size_t(m_buffer.size()); }

private:
    void frame(char kind, const char* payload, std::uint32_t size);

    Events m_events;
    QByteArray m_buffer;
    bool m_sized = false;
    bool m_finished = false;
    std::uint32_t m_rows = 0;
    std::uint32_t m_columns = 0;
};

/// A stream that is not what the helper writes.
struct XlsStreamError { };

} // namespace pelorix
