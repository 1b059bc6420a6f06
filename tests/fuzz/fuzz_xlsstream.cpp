// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder of the helper's stream on any bytes, in pieces of any size: it takes a stream or
// throws its one error, and a stream it takes, written again frame by frame, is the same bytes.
#include "core/xlsstream.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pelorix;
    if (size == 0) {
        return 0;
    }
    QByteArray again;
    bool exact = true; // a text that was not UTF-8, or a reason past the writer's cut, is not
    bool failed = false;
    XlsStreamDecoder decoder({
        [&](std::uint32_t rows, std::uint32_t columns) {
            again += XlsStreamWriter::size(rows, columns);
        },
        [&](std::uint32_t row, std::uint32_t column, const QString& text) {
            exact = exact && !text.contains(QChar::ReplacementCharacter);
            again += XlsStreamWriter::cell(row, column, text.toUtf8());
        },
        [&](const QString& reason) {
            failed = true;
            exact = exact && !reason.contains(QChar::ReplacementCharacter)
                && reason.toUtf8().size() <= 4096;
            again += XlsStreamWriter::failure(reason);
        },
    });
    const char* bytes = reinterpret_cast<const char*>(data) + 1;
    const std::size_t n = size - 1;
    // The first byte sets the piece size, so frames are split at every place.
    const std::size_t piece = 1 + data[0] % 64;
    try {
        for (std::size_t at = 0; at < n; at += piece) {
            decoder.feed(bytes + at, std::min(piece, n - at));
        }
    } catch (const XlsStreamError&) {
        return 0;
    }
    if (decoder.finished()) {
        FUZZ_CHECK(decoder.pending() == 0);
        if (exact) {
            if (!failed) {
                again += XlsStreamWriter::end();
            }
            FUZZ_CHECK(again == QByteArray(bytes, qsizetype(n)));
        }
    }
    return 0;
}
