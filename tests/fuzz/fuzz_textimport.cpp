// SPDX-License-Identifier: GPL-3.0-or-later
// A text log of any bytes through the import, with the trim cut on or off, in blocks of any
// size on one or more threads: the sheet is the one a serial reading gives, and for UTF-8 logs
// its cells are those of the rules read plainly, a line at a time.
#include "fuzzsupport.h"
#include "plainreading.h"
#include "workbook/logimport.h"
#include "workbook/logreader.h"

#include <QStringDecoder>

using namespace pelorix;

namespace {

void sameCells(const Worksheet& a, const Worksheet& b, int firstRow)
{
    FUZZ_CHECK(a.LastRow() == b.LastRow());
    const int cols = std::max(a.usedCols(), b.usedCols());
    for (int c = 1; c <= cols; ++c) {
        for (int r = firstRow; r <= a.LastRow(); ++r) {
            const Cell x = a.cell(r, c);
            const Cell y = b.cell(r, c);
            FUZZ_CHECK(x.isText() == y.isText());
            FUZZ_CHECK(x.isText() ? a.textView(r, c) == b.textView(r, c) : x.bits() == y.bits());
        }
    }
}

void sameSheets(const Worksheet& a, const Worksheet& b)
{
    FUZZ_CHECK(a.usedCols() == b.usedCols());
    for (int c = 1; c <= a.usedCols(); ++c) {
        FUZZ_CHECK(a.ColumnHeading(c) == b.ColumnHeading(c));
        FUZZ_CHECK(a.ColumnWidth(c) == b.ColumnWidth(c));
    }
    sameCells(a, b, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    // Two bytes choose the reading: the trim cut, the block size and the threads.
    ImportOptions options { (data[0] & 1) != 0 };
    TextReadTuning tuning;
    tuning.blockBytes = 16 + std::size_t(data[1]) * 8;
    tuning.threads = 1 + (data[0] >> 1) % 4;
    const QString path = fuzz::writeInput("log.csv", data + 2, size - 2);

    Worksheet sheet;
    readTextLog(sheet, path, options, {}, tuning);
    Worksheet serial;
    readTextLog(serial, path, options, {}, { std::size_t(1) << 20, 1 });
    sameSheets(sheet, serial);

    Worksheet viaReadLog;
    readLog(viaReadLog, path, options);
    sameSheets(sheet, viaReadLog);

    // Stateless: a sequence cut at the end is an error, not a character still to come.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded
        = utf8.decode(QByteArrayView(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2)));
    if (!utf8.hasError()) {
        sameCells(sheet, plainReading(decoded, options.trim), 1);
    }
    return 0;
}
