// SPDX-License-Identifier: GPL-3.0-or-later
#include "plainreading.h"

#include "core/numbers.h"
#include "workbook/logimport.h"
#include "workbook/logreader.h"

#include <QRegularExpression>
#include <QStringList>

namespace pelorix {

namespace {

// Cuts every character up to U+0020 from both ends, control characters included, but leaves a
// no-break space. The result is a view into s, so the text behind it must stay alive.
QStringView blanksTrimmed(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= ' ') {
        ++b;
    }
    while (e > b && s[e - 1].unicode() <= ' ') {
        --e;
    }
    return s.mid(b, e - b);
}

} // namespace

Worksheet plainReading(const QString& decoded, bool trim)
{
    QString text = decoded;
    // A byte order mark left in place would become part of the first heading.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    // The pair stands first in the pattern so that CR LF counts as one break, not two.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // A closing line break leaves one empty piece, which is no row. The size check keeps a line
    // for the headings even when the text is empty.
    if (lines.size() > 1 && lines.back().isEmpty()) {
        lines.removeLast();
    }
    Worksheet sheet;
    const QStringList headings = lines.first().split(QLatin1Char(','));
    for (int c = 0; c < headings.size(); ++c) {
        QString t = blanksTrimmed(headings[c]).toString();
        const bool last = c + 1 == headings.size();
        // Only a nameless last column stores the substitute heading; one further left merely gets
        // its width. For "A,,B," column 4 is titled and column 2 is not.
        if (t.isEmpty()) {
            if (last) {
                sheet.setColumnHeading(c + 1, QStringLiteral("No Title"));
            }
            t = QStringLiteral("No Title");
        } else {
            sheet.setColumnHeading(c + 1, t);
        }
        HeadingWidth(sheet, c + 1, t);
    }
    for (int r = 1; r < lines.size(); ++r) {
        const QStringList fields = lines[r].split(QLatin1Char(','));
        for (int c = 0; c < fields.size(); ++c) {
            QString t = blanksTrimmed(fields[c]).toString();
            if (trim) {
                t = trimCut(t);
            }
            if (const std::optional<double> v = wholeNumber(QStringView(t))) {
                sheet.setCellNumber(r, c + 1, *v);
            } else {
                sheet.setCellText(r, c + 1, t);
            }
        }
    }
    return sheet;
}

} // namespace pelorix
