// SPDX-License-Identifier: GPL-3.0-or-later
// The trend report of a sheet pasted from any text: a table of balanced tags, one cell a
// column in every row, and every character of the cells escaped.
#include "core/sheetclipboard.h"
#include "fuzzsupport.h"
#include "report/trendreport.h"

using namespace pelorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    Worksheet sheet;
    const QString text
        = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    pasteText(sheet, text);
    // Headings from the first line, so the top row shows text of the input too.
    const QStringList first = text.section(u'\n', 0, 0).split(u'\t');
    for (int c = 0; c < first.size() && c < 64; ++c) {
        sheet.setColumnHeading(c + 1, first[c]);
    }
    ReportOptions options;
    options.bold = (data[0] & 1) != 0;
    ReportControl control;
    control.threads = 1 + (data[0] >> 1) % 3;
    const QString path = fuzz::scratchFolder() + QStringLiteral("/report.html");
    const ReportColors colors { "t", "same", "down", "up", "c1", "c2", "c3", "c4", "top" };
    writeTrendReport(sheet, colors, options, path, control);

    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    FUZZ_CHECK(html.startsWith("<table ") && html.endsWith("</table>\r\n"));
    FUZZ_CHECK(html.count("<tr>") == html.count("</tr>"));
    FUZZ_CHECK(html.count("<td ") == html.count("</td>"));
    FUZZ_CHECK(html.count("<font ") == html.count("</font>"));
    FUZZ_CHECK(html.count("<b>") == html.count("</b>"));
    // Every "<" opens one of the writer's tags and every "&" a character reference: the
    // cells' own "<", ">" and "&" are all escaped.
    static const char* const tags[] = { "<table ", "</table>", "<tr>", "</tr>", "<td ", "</td>",
        "<font ", "</font>", "<b>", "</b>" };
    for (qsizetype at = html.indexOf('<'); at >= 0; at = html.indexOf('<', at + 1)) {
        bool known = false;
        for (const char* tag : tags) {
            known = known || html.mid(at).startsWith(tag);
        }
        FUZZ_CHECK(known);
    }
    for (qsizetype at = html.indexOf('&'); at >= 0; at = html.indexOf('&', at + 1)) {
        const QByteArray rest = html.mid(at, 12);
        FUZZ_CHECK(rest.startsWith("&amp;") || rest.startsWith("&lt;") || rest.startsWith("&gt;")
            || rest.startsWith("&quot;") || rest.startsWith("&#"));
    }
    FUZZ_CHECK(html.count('>') == html.count('<'));
    return 0;
}
