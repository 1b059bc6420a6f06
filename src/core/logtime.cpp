// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/logtime.h"

#include <QRegularExpression>
#include <algorithm>

namespace pelorix {

double timeUnitOf(const QString& text)
{
    static const QRegularExpression milliseconds(
        QStringLiteral("(^|[^a-z.])(ms|msec|msecs|millis|milliseconds?)([^a-z]|$)"),
        QRegularExpression::CaseInsensitiveOption);
    return milliseconds.match(text).hasMatch() ? 0.001 : 1.0;
}

TimeColumn timeColumnOf(const Worksheet& sheet, int col)
{
    const QString unit = sheet.ColumnUnit(col);
    return { col, timeUnitOf(unit.isEmpty() ? sheet.ColumnHeading(col) : unit) };
}

TimeColumn findTimeColumn(const Worksheet& sheet)
{
    // A heading that is a time by its name: "time" or "seconds" as a word of it, so
    // "Time (msec)" and "LogEntrySeconds" count and "Timing Advance" does not.
    static const QRegularExpression named(
        QStringLiteral("^\\s*(time|seconds|secs|sec|logentryseconds|elapsed|timestamp)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const int rows = std::min(sheet.LastRow(), 20);
    for (int c = 1; c <= sheet.LastCol(); ++c) {
        const QString heading = sheet.ColumnHeading(c);
        if (!named.match(heading).hasMatch()) {
            continue;
        }
        int numbers = 0;
        for (int r = 1; r <= rows; ++r) {
            numbers += sheet.isNumber(r, c) ? 1 : 0;
        }
        // Clock times and dates are texts: a column of them gives no log time.
        if (rows > 0 && numbers * 2 > rows) {
            return timeColumnOf(sheet, c);
        }
    }
    return {};
}

} // namespace pelorix
