// SPDX-License-Identifier: GPL-3.0-or-later
// A text log of any bytes through the import, with the trim cut on or off, in blocks of any
// size on one or more threads: the sheet is the one a serial reading gives, in the dialect the
// finder picks and in one the input picks; for UTF-8 logs the plain reading's cells are those
// of the rules read plainly, a line at a time; and a log that today's rules cover (a first line
// with commas whose fields every later line keeps) reads exactly as they read it.
#include "fuzzsupport.h"
#include "plainreading.h"
#include "workbook/logdialect.h"
#include "workbook/logimport.h"
#include "workbook/logreader.h"

#include <QStringDecoder>
#include <algorithm>
#include <string_view>

using namespace pelorix;

namespace {

void sameCells(const Worksheet& a, const Worksheet& b, int firstRow)
{
    FUZZ_CHECK(a.LastRow() == b.LastRow());
    const int cols = std::max(a.usedCols(), b.usedCols());
    for (int c = 1; c <= cols; ++c) {
        for (int r = firstRow; r <= a.LastRow(); ++r) {
            FUZZ_CHECK(sameCell(a, r, c, b, r, c));
        }
    }
}

void sameSheets(const Worksheet& a, const Worksheet& b)
{
    FUZZ_CHECK(a.usedCols() == b.usedCols());
    for (int c = 1; c <= a.usedCols(); ++c) {
        FUZZ_CHECK(a.ColumnHeading(c) == b.ColumnHeading(c));
        FUZZ_CHECK(a.ColumnWidth(c) == b.ColumnWidth(c));
        FUZZ_CHECK(a.ColumnUnit(c) == b.ColumnUnit(c));
    }
    sameCells(a, b, 1);
}

// Whether today's rules cover the log, judged on its own and more narrowly than the finder
// does: its first line holds a comma and no more semicolons, tabs or bars than commas, and
// every later line of the finder's sample that is not empty has as many commas.
bool todaysRulesCover(std::string_view log)
{
    if (log.starts_with("\xEF\xBB\xBF")) {
        log.remove_prefix(3);
    }
    const bool cut = log.size() > dialectSampleBytes;
    log = log.substr(0, dialectSampleBytes);
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i] == '\n' || log[i] == '\r') {
            lines.push_back(log.substr(begin, i - begin));
            i += log[i] == '\r' && i + 1 < log.size() && log[i + 1] == '\n' ? 1 : 0;
            begin = i + 1;
        }
    }
    if (!cut && begin < log.size()) {
        lines.push_back(log.substr(begin));
    }
    if (lines.empty()) {
        return false;
    }
    const auto count = [](std::string_view line, char c) { return std::ranges::count(line, c); };
    const auto commas = count(lines[0], ',');
    if (commas == 0 || count(lines[0], ';') > commas || count(lines[0], '\t') > commas
        || count(lines[0], '|') > commas) {
        return false;
    }
    return std::all_of(lines.begin() + 1, lines.end(),
        [&](std::string_view line) { return line.empty() || count(line, ',') == commas; });
}

// A dialect from one byte of the input: every separator, mark, quoting and a few lines above
// the rows.
LogDialect chosenDialect(std::uint8_t b)
{
    LogDialect d;
    d.separator = ",;\t|"[b & 3];
    d.decimalMark = (b & 4) ? ',' : '.';
    d.quoted = (b & 8) != 0;
    d.skipLines = (b >> 4) & 1;
    d.unitsRows = (b >> 5) & 3;
    d.unitsRow = d.unitsRows > 0 ? 1 : 0;
    d.headingLine = (b & 0x80) == 0;
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) {
        return 0;
    }
    // Three bytes choose the reading: the trim cut, the block size, the threads and a dialect.
    ImportOptions options { (data[0] & 1) != 0 };
    TextReadTuning tuning;
    tuning.blockBytes = 16 + std::size_t(data[1]) * 8;
    tuning.threads = 1 + (data[0] >> 1) % 4;
    const LogDialect chosen = chosenDialect(data[2]);
    const std::string_view log(reinterpret_cast<const char*>(data + 3), size - 3);
    const QString path = fuzz::writeInput("log.csv", data + 3, size - 3);
    const TextReadTuning serialTuning { std::size_t(1) << 20, 1 };

    // The finder's dialect.
    Worksheet sheet;
    const LogDialect found = readTextLog(sheet, path, options, {}, tuning);
    Worksheet serial;
    readTextLog(serial, path, options, {}, serialTuning);
    sameSheets(sheet, serial);
    Worksheet viaReadLog;
    readLog(viaReadLog, path, options);
    sameSheets(sheet, viaReadLog);

    // The plain rules.
    ImportOptions plainOptions = options;
    plainOptions.dialect = LogDialect {};
    Worksheet plain;
    readTextLog(plain, path, plainOptions, {}, tuning);
    if (todaysRulesCover(log)) {
        FUZZ_CHECK(found.isPlain());
        sameSheets(sheet, plain);
    }
    // Stateless: a sequence cut at the end is an error, not a character still to come.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8.decode(QByteArrayView(log.data(), qsizetype(log.size())));
    if (!utf8.hasError()) {
        sameCells(plain, plainReading(decoded, options.trim), 1);
    }

    // A dialect the input chose, split into blocks or not.
    ImportOptions chosenOptions = options;
    chosenOptions.dialect = chosen;
    Worksheet inBlocks;
    readTextLog(inBlocks, path, chosenOptions, {}, tuning);
    Worksheet whole;
    readTextLog(whole, path, chosenOptions, {}, serialTuning);
    sameSheets(inBlocks, whole);
    return 0;
}
