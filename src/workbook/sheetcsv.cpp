// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbook/sheetcsv.h"

#include "core/fileerrors.h"
#include "core/growingbuffer.h"
#include "core/numbers.h"
#include "core/orderedpool.h"
#include "core/wholefilewriter.h"

#include <QStringList>
#include <algorithm>
#include <string>
#include <vector>

namespace pelorix {

namespace {

constexpr int rowsPerBlock = 8192;

bool needsQuotes(QStringView text)
{
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u',' || u == u'"' || u == u'\n' || u == u'\r') {
            return true;
        }
    }
    return false;
}

// Writes text as UTF-8 at out, which has room for 3 bytes a unit; answers the end.
char* putUtf8(char* out, QStringView text)
{
    const char16_t* p = text.utf16();
    const char16_t* end = p + text.size();
    while (p != end && *p < 0x80) {
        *out++ = char(*p++);
    }
    if (p == end) {
        return out;
    }
    const QByteArray rest = QStringView(p, end).toUtf8();
    return std::copy(rest.cbegin(), rest.cend(), out);
}

// A field as spreadsheet programs write it, at out with room for 6 bytes a unit and 2 more;
// answers the end and sets quoted when it had to be quoted.
char* putField(char* out, QStringView text, bool& quoted)
{
    quoted = needsQuotes(text);
    if (!quoted) {
        return putUtf8(out, text);
    }
    *out++ = '"';
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'"') {
            out = putUtf8(out, text.mid(start, i + 1 - start));
            *out++ = '"';
            start = i + 1;
        }
    }
    out = putUtf8(out, text.mid(start));
    *out++ = '"';
    return out;
}

// Room a field may take as UTF-8, quoted, with its separator.
std::size_t fieldRoom(QStringView text) { return std::size_t(text.size()) * 6 + 3; }

void appendField(std::string& out, QStringView text, int& quotedCount)
{
    const std::size_t used = out.size();
    out.resize(used + fieldRoom(text));
    bool quoted = false;
    char* end = putField(out.data() + used, text, quoted);
    out.resize(std::size_t(end - out.data()));
    quotedCount += quoted ? 1 : 0;
}

// One block of rows on its way through the formatting threads.
struct SaveJob : PoolJob {
    int block = 0;
    GrowingBuffer<char> bytes;
    int quoted = 0;
};

void formatRows(const Worksheet& sheet, int cols, int firstRow, int lastRow, SaveJob& job)
{
    std::vector<ColumnReader> columns;
    for (int c = 1; c <= cols; ++c) {
        columns.emplace_back(sheet, c);
    }
    // Numbers take at most 24 bytes; a row of them fits in this much with its line end.
    const std::size_t numberRow = std::size_t(cols) * 25 + 2;
    GrowingBuffer<char>& bytes = job.bytes;
    bytes.clear();
    job.quoted = 0;
    for (int r = firstRow; r <= lastRow; ++r) {
        char* out = bytes.room(numberRow);
        for (int c = 1; c <= cols; ++c) {
            if (c > 1) {
                *out++ = ',';
            }
            const Cell cell = columns[std::size_t(c) - 1].at(r);
            if (cell.isNumber()) {
                out += appendNumberText(out, cell.number());
            } else if (cell.isText()) {
                const QStringView text = sheet.textView(r, c);
                bytes.setEnd(out);
                // Room for the text and for the rest of the row, should all of it be numbers.
                out = bytes.room(fieldRoom(text) + numberRow);
                bool quoted = false;
                out = putField(out, text, quoted);
                job.quoted += quoted ? 1 : 0;
            }
        }
        *out++ = '\r';
        *out++ = '\n';
        bytes.setEnd(out);
    }
}

} // namespace

int savedColumnCount(const Worksheet& sheet)
{
    return std::max(sheet.LastCol(), sheet.lastHeadedCol());
}

int saveSheetCsv(const Worksheet& sheet, const QString& path, const SaveControl& control)
{
    const int rows = sheet.LastRow();
    const int cols = savedColumnCount(sheet);

    WholeFileWriter writer(path, Durability::Flushed);
    if (!writer.open()) {
        throw fileError(FileStep::Create, path, writer.errorString());
    }

    int quoted = 0;
    // The heading line stops at the last heading: the import names a column that has an
    // empty heading, so empty ones at the end would come back with a name.
    int headed = cols;
    while (headed > 0 && sheet.ColumnHeading(headed).isEmpty()) {
        --headed;
    }
    std::string heading;
    for (int c = 1; c <= headed; ++c) {
        if (c > 1) {
            heading.push_back(',');
        }
        appendField(heading, sheet.ColumnHeading(c), quoted);
    }
    heading.append("\r\n", 2);
    writer.write(heading.data(), qsizetype(heading.size()));

    // Blocks of rows are formatted side by side and written in their order, so memory stays a
    // few blocks whatever the sheet's size.
    const int blocks = (rows + rowsPerBlock - 1) / rowsPerBlock;
    auto lastRowOf = [&](int block) { return std::min(rows, (block + 1) * rowsPerBlock); };
    runBlocksInOrder<SaveJob>(
        workerThreads(control.threads, blocks, 8), blocks,
        [&] {
            return [&](SaveJob& job) {
                formatRows(sheet, cols, job.block * rowsPerBlock + 1, lastRowOf(job.block), job);
            };
        },
        [&](SaveJob& job) {
            if (control.cancel && control.cancel->load()) {
                writer.cancel();
                throw SaveCancelled {};
            }
            writer.write(job.bytes.data(), qsizetype(job.bytes.size));
            quoted += job.quoted;
            if (control.progress) {
                control.progress(lastRowOf(job.block), rows);
            }
        });
    writer.commit();
    return quoted;
}

QString csvFileName(const QString& title)
{
    QString name = title.trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    static const QStringList logSuffixes = { QStringLiteral(".csv"), QStringLiteral(".log"),
        QStringLiteral(".xls"), QStringLiteral(".xlsx"), QStringLiteral(".ods") };
    for (const QString& suffix : logSuffixes) {
        if (name.endsWith(suffix, Qt::CaseInsensitive) && name.size() > suffix.size()) {
            name.chop(suffix.size());
            break;
        }
    }
    if (name.isEmpty()) {
        name = QStringLiteral("Sheet");
    }
    return name + QStringLiteral(".csv");
}

QByteArray csvField(QStringView text)
{
    QByteArray out(text.size() * 6 + 2, Qt::Uninitialized);
    bool quoted = false;
    out.truncate(putField(out.data(), text, quoted) - out.data());
    return out;
}

QString quotedFieldsNotice(int quotedFields)
{
    if (quotedFields == 1) {
        return QStringLiteral(
            "1 field holds a comma, a double quote or a line break and was saved in double "
            "quotes, so that other programs read it whole. Opening the file here again splits "
            "it.");
    }
    return QStringLiteral(
        "%1 fields hold a comma, a double quote or a line break and were saved in double "
        "quotes, so that other programs read them whole. Opening the file here again splits "
        "them.")
        .arg(quotedFields);
}

} // namespace pelorix
