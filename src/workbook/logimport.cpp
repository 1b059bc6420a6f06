// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbook/logimport.h"

#include "workbook/autowidth.h"
#include "workbook/logreader.h"
#include "workbook/ls1m.h"
#include "workbook/namevaluerows.h"
#include "workbook/textlogreader.h"

#include <QBuffer>
#include <QFileInfo>
#include <algorithm>

namespace pelorix {

// Brings a log from its path into a finished sheet. A spreadsheet path goes to the spreadsheet
// reader and any other to the text reader, whose rows of one sample each can then be spread into
// columns. The finishing steps need the filled sheet and may prompt, so they come after the read.
// The preview runs the same text reader over bytes in memory.
QString trimCut(const QString& text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        return text;
    }
    // Three characters, not three UTF-16 units: a character outside the BMP is not split.
    qsizetype end = dot + 1;
    // "12.34567" gives "12.345"; "1.2" runs out of text first and comes back whole.
    for (int kept = 0; kept < 3 && end < text.size(); ++kept) {
        end += (text[end].isHighSurrogate() && end + 1 < text.size()
                   && text[end + 1].isLowSurrogate())
            ? 2
            : 1;
    }
    return text.left(end);
}

LogDialect readTextLog(Worksheet& sheet, const QString& path, const ImportOptions& options,
    const ImportControl& control, const TextReadTuning& tuning)
{
    LogDialect dialect;
    // The long rows go to a scratch sheet, so a read or spread that throws leaves sheet as it was.
    if (options.dialect && options.dialect->nameValue.enabled) {
        Worksheet rows;
        dialect = TextLogReader(rows, path, options, control, tuning).run();
        Worksheet spread = spreadNameValueRows(rows, dialect.nameValue);
        sheet.swapContents(spread);
    } else {
        dialect = TextLogReader(sheet, path, options, control, tuning).run();
    }
    return dialect;
}

Worksheet previewLog(QByteArrayView head, bool whole, const LogDialect& dialect, bool trim)
{
    // Only whole lines, as the sheet would hold them.
    qsizetype size = head.size();
    if (!whole) {
        // "a,b\n1,2\n3," keeps its first 8 bytes; a head without a line end keeps none.
        while (size > 0 && head[size - 1] != '\n' && head[size - 1] != '\r') {
            --size;
        }
    }
    QByteArray bytes(head.data(), size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ImportOptions options;
    options.trim = trim;
    options.dialect = dialect;
    // The reader must give the plain sample rows here, as the spread below works from them.
    options.dialect->nameValue.enabled = false;
    Worksheet rows;
    TextLogReader(
        rows, QStringLiteral("preview"), options, {}, { std::size_t(1) << 20, 1 }, &buffer)
        .run();
    return dialect.nameValue.enabled ? spreadNameValueRows(rows, dialect.nameValue) : rows;
}

std::optional<LogDialect> readLog(Worksheet& sheet, const QString& path,
    const ImportOptions& options, const ImportControl& control)
{
    // ".xls" anywhere, as the spreadsheet path always took it; the newer workbooks by their
    // extension in any case.
    const QString suffix = QFileInfo(path).suffix();
    if (path.contains(QLatin1String(".xls"))
        || suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("ods"), Qt::CaseInsensitive) == 0) {
        readXlsLog(sheet, path, options, control);
        // A spreadsheet has no text dialect to report.
        return std::nullopt;
    }
    return readTextLog(sheet, path, options, control);
}

void finishImport(Worksheet& sheet, const InstallRec& settings, Prompts& prompts)
{
    // A refusal also skips the widths below; a sheet with nothing to convert answers true and goes
    // on.
    if (!CheckLs1m(sheet, prompts)) {
        return;
    }
    const int lastCol = sheet.LastCol();
    for (int c = 1; c <= lastCol; ++c) {
        // Runs after the check, which may replace headings, and before the auto widths, which it
        // would otherwise overwrite.
        if (sheet.ColumnHeading(c).size() < 5) {
            sheet.setColumnWidth(c, 2400);
        }
    }
    ApplyAutoWidths(sheet, settings.installFolder);
}

bool ImportLog(Worksheet& sheet, const QString& path, const InstallRec& settings, Prompts& prompts)
{
    ImportOptions options;
    options.trim = settings.trimLog == 1;
    readLog(sheet, path, options);
    finishImport(sheet, settings, prompts);
    // A failed read leaves by exception, and a refused conversion still answers true.
    return true;
}

void HeadingWidth(Worksheet& sheet, int col, const QString& heading)
{
    // Five characters give 1800, tripled to 5400, while six give 2160 and stay. The 64-bit product
    // is capped before narrowing: 92 characters give 33120, stored as 32767.
    std::int64_t width = 360 * std::int64_t(heading.size());
    if (width < 2000) {
        width *= 3;
    }
    sheet.setColumnWidth(col, std::int16_t(std::min<std::int64_t>(width, 32767)));
}

} // namespace pelorix
