// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tabtext.h"

namespace pelorix {

namespace {

// Writes a field so that splitTabFields reads the same text back, adding quotes only where a tab,
// line end or quote would otherwise be misread.
bool needsQuotes(QStringView field)
{
    for (const QChar c : field) {
        const char16_t u = c.unicode();
        if (u == '\t' || u == '\r' || u == '\n' || u == '"') {
            return true;
        }
    }
    return false;
}

} // namespace

void appendTabField(QString& out, QStringView field)
{
    if (!needsQuotes(field)) {
        out += field;
        return;
    }
    out += QLatin1Char('"');
    for (const QChar c : field) {
        // Doubled, since a single quote would end the field: a"b goes out as "a""b".
        if (c == QLatin1Char('"')) {
            out += QLatin1Char('"');
        }
        out += c;
    }
    out += QLatin1Char('"');
}

} // namespace pelorix
