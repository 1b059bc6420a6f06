// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/xlsstream.h"

#include <cstring>

namespace pelorix {

namespace {

// Turns a sheet into a byte stream of framed messages and back again. The writer side builds each
// frame from a kind byte, a length and a payload; the decoder gathers arriving bytes in m_buffer,
// cuts complete frames off its front and hands them to frame(), which checks their order and
// ranges before it calls the event handlers. A Size frame has to come before cells or End, because
// its rows and columns bound the cell positions that follow.
void putU32(QByteArray& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.append(char((v >> (8 * i)) & 0xff));
    }
}

std::uint32_t getU32(const char* p)
{
    // Starts from the highest byte, so 2C 01 00 00 gives 300. The cast keeps bytes from 0x80 up
    // from being sign-extended where char is signed.
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    }
    return v;
}

QByteArray frameOf(char kind, const QByteArray& payload)
{
    QByteArray out;
    out.reserve(5 + payload.size());
    out.append(kind);
    putU32(out, std::uint32_t(payload.size()));
    out.append(payload);
    return out;
}

} // namespace

QByteArray XlsStreamWriter::size(std::uint32_t rows, std::uint32_t columns)
{
    QByteArray payload;
    putU32(payload, rows);
    putU32(payload, columns);
    return frameOf(xlsframe::Size, payload);
}

QByteArray XlsStreamWriter::cell(std::uint32_t row, std::uint32_t column, const QByteArray& utf8)
{
    QByteArray out;
    appendCell(out, row, column, std::string_view(utf8.constData(), std::size_t(utf8.size())));
    return out;
}

void XlsStreamWriter::appendCell(
    QByteArray& out, std::uint32_t row, std::uint32_t column, std::string_view utf8)
{
    // The 8 bytes of row and column count towards the payload, so at most 1048568 bytes of text
    // fit before the decoder would refuse the length.
    const std::size_t n = std::min<std::size_t>(utf8.size(), xlsframe::maxPayload - 8);
    out.append(xlsframe::Cell);
    putU32(out, std::uint32_t(8 + n));
    putU32(out, row);
    putU32(out, column);
    out.append(utf8.data(), qsizetype(n));
}

QByteArray XlsStreamWriter::end() { return frameOf(xlsframe::End, {}); }

QByteArray XlsStreamWriter::failure(const QString& reason)
{
    return frameOf(xlsframe::Failure, reason.toUtf8().left(4096));
}

void XlsStreamDecoder::feed(const char* data, std::size_t size)
{
    if (size == 0) {
        return;
    }
    // Even one byte after the closing frame is an error, while an empty feed returns above without
    // complaint.
    if (m_finished) {
        throw XlsStreamError {};
    }
    m_buffer.append(data, qsizetype(size));
    qsizetype at = 0;
    while (!m_finished && m_buffer.size() - at >= 5) {
        const char* head = m_buffer.constData() + at;
        const std::uint32_t length = getU32(head + 1);
        // Checked before waiting for the payload, so a bad length fails at once instead of making
        // the buffer grow.
        if (length > xlsframe::maxPayload) {
            throw XlsStreamError {};
        }
        // With length 8 a frame takes 13 bytes; if 12 are there, the loop stops and they stay for
        // the next call.
        if (std::uint64_t(m_buffer.size() - at) < 5 + std::uint64_t(length)) {
            break;
        }
        frame(head[0], head + 5, length);
        at += 5 + qsizetype(length);
    }
    if (m_finished && at != m_buffer.size()) {
        throw XlsStreamError {};
    }
    // Decoded frames are dropped in one go, which saves shifting the buffer after each of them.
    m_buffer.remove(0, at);
}

void XlsStreamDecoder::frame(char kind, const char* payload, std::uint32_t size)
{
    switch (kind) {
    case xlsframe::Size:
        if (m_sized || size != 8) {
            throw XlsStreamError {};
        }
        m_sized = true;
        m_rows = getU32(payload);
        m_columns = getU32(payload + 4);
        // What a sheet can address (rows and columns are ints there), what FreeXL can declare.
        if (m_rows > xlsframe::maxRows || m_columns > xlsframe::maxColumns) {
            throw XlsStreamError {};
        }
        if (m_events.size) {
            m_events.size(m_rows, m_columns);
        }
        return;
    case xlsframe::Cell: {
        if (!m_sized || size < 8) {
            throw XlsStreamError {};
        }
        const std::uint32_t row = getU32(payload);
        const std::uint32_t column = getU32(payload + 4);
        if (row >= m_rows || column >= m_columns) {
            throw XlsStreamError {};
        }
        if (m_events.cell) {
            QString text = QString::fromUtf8(payload + 8, qsizetype(size - 8));
            if (text.size() > xlsframe::maxCellText) {
                // No workbook cell holds more; a longer one is cut as spreadsheet programs
                // cut it, a character outside the BMP kept whole.
                text.truncate(xlsframe::maxCellText
                    - (text[xlsframe::maxCellText - 1].isHighSurrogate() ? 1 : 0));
            }
            m_events.cell(row, column, std::move(text));
        }
        return;
    }
    case xlsframe::End:
        if (!m_sized || size != 0) {
            throw XlsStreamError {};
        }
        m_finished = true;
        return;
    case xlsframe::Failure:
        // Accepted without a Size frame, as reading can fail before the dimensions are known.
        m_finished = true;
        if (m_events.failure) {
            m_events.failure(QString::fromUtf8(payload, qsizetype(size)));
        }
        return;
    default:
        throw XlsStreamError {};
    }
}

} // namespace pelorix
