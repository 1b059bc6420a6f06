// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/logtime.h"

#include "core/numbers.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace pelorix {

namespace {

constexpr double secondsPerDay = 86400;

// Reads count digits at text[at...] into value; false where a unit there is not a digit.
bool digits(QStringView text, qsizetype& at, int count, int& value)
{
    if (at + count > text.size()) {
        return false;
    }
    value = 0;
    for (int k = 0; k < count; ++k, ++at) {
        const char16_t u = text[at].unicode();
        if (u < u'0' || u > u'9') {
            return false;
        }
        value = value * 10 + (u - u'0');
    }
    return true;
}

bool take(QStringView text, qsizetype& at, char16_t u)
{
    if (at < text.size() && text[at] == u) {
        ++at;
        return true;
    }
    return false;
}

// The seconds of a clock text, and whether it carries a date.
std::optional<double> readClock(QStringView text, bool& dated)
{
    text = text.trimmed();
    qsizetype at = 0;
    double days = 0;
    dated = text.size() >= 10 && text[4] == u'-';
    if (dated) {
        int y = 0;
        int m = 0;
        int d = 0;
        if (!digits(text, at, 4, y) || !take(text, at, u'-') || !digits(text, at, 2, m)
            || !take(text, at, u'-') || !digits(text, at, 2, d)) {
            return std::nullopt;
        }
        const QDate date(y, m, d);
        if (!date.isValid()) {
            return std::nullopt;
        }
        days = double(date.toJulianDay() - QDate(1970, 1, 1).toJulianDay());
        if (at == text.size()) {
            return days * secondsPerDay; // the readers write a midnight as the date alone
        }
        if (!take(text, at, u' ')) {
            return std::nullopt;
        }
    }
    // Hours of one or two digits, more for an elapsed time without a date.
    int h = 0;
    int hourDigits = 0;
    while (
        at < text.size() && text[at] >= u'0' && text[at] <= u'9' && hourDigits < (dated ? 2 : 6)) {
        h = h * 10 + (text[at].unicode() - u'0');
        ++at;
        ++hourDigits;
    }
    int m = 0;
    int s = 0;
    if (hourDigits == 0 || (dated && h > 23) || !take(text, at, u':') || !digits(text, at, 2, m)
        || m > 59 || !take(text, at, u':') || !digits(text, at, 2, s) || s > 59) {
        return std::nullopt;
    }
    double fraction = 0;
    if (take(text, at, u'.')) {
        double scale = 1;
        const qsizetype from = at;
        while (at < text.size() && at - from < 9 && text[at] >= u'0' && text[at] <= u'9') {
            fraction = fraction * 10 + (text[at].unicode() - u'0');
            scale *= 10;
            ++at;
        }
        if (at == from) {
            return std::nullopt;
        }
        fraction /= scale;
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    return days * secondsPerDay + double(h * 3600 + m * 60 + s) + fraction;
}

// How the first rows of a column read: as numbers, as clock texts, or neither.
struct FirstRows {
    int rows = 0;
    int numbers = 0;
    int clocks = 0;
};

FirstRows firstRowsOf(const Worksheet& sheet, int col)
{
    FirstRows first;
    first.rows = std::min(sheet.LastRow(), 20);
    for (int r = 1; r <= first.rows; ++r) {
        if (sheet.isNumber(r, col)) {
            ++first.numbers;
        } else if (clockSeconds(sheet.textView(r, col))) {
            ++first.clocks;
        }
    }
    return first;
}

} // namespace

double timeUnitOf(const QString& text)
{
    static const QRegularExpression milliseconds(
        QStringLiteral("(^|[^a-z.])(ms|msec|msecs|millis|milliseconds?)([^a-z]|$)"),
        QRegularExpression::CaseInsensitiveOption);
    return milliseconds.match(text).hasMatch() ? 0.001 : 1.0;
}

std::optional<double> clockSeconds(QStringView text)
{
    bool dated = false;
    return readClock(text, dated);
}

TimeColumn timeColumnOf(const Worksheet& sheet, int col)
{
    const FirstRows first = firstRowsOf(sheet, col);
    if (first.clocks > first.numbers) {
        return { col, 1, true };
    }
    const QString unit = sheet.ColumnUnit(col);
    return { col, timeUnitOf(unit.isEmpty() ? sheet.ColumnHeading(col) : unit), false };
}

TimeColumn findTimeColumn(const Worksheet& sheet)
{
    // A heading that is a time by its name: "time" or "seconds" as a word of it, so
    // "Time (msec)" and "LogEntrySeconds" count and "Timing Advance" does not.
    static const QRegularExpression named(
        QStringLiteral("^\\s*(time|seconds|secs|sec|logentryseconds|elapsed|timestamp)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    for (int c = 1; c <= sheet.LastCol(); ++c) {
        if (!named.match(sheet.ColumnHeading(c)).hasMatch()) {
            continue;
        }
        // A column of other texts (a "Time" of words) gives no log time.
        const FirstRows first = firstRowsOf(sheet, c);
        if (first.rows > 0 && std::max(first.numbers, first.clocks) * 2 > first.rows) {
            return timeColumnOf(sheet, c);
        }
    }
    return {};
}

std::vector<double> logTimes(const Worksheet& sheet, const TimeColumn& time)
{
    std::vector<double> times;
    if (time.col < 1) {
        return times;
    }
    const int rows = sheet.LastRow();
    times.reserve(std::size_t(std::max(rows, 0)));
    ColumnReader cells(sheet, time.col);
    double midnights = 0; // the seconds of the days a clock without a date has run into
    double lastClock = std::nan("");
    for (int r = 1; r <= rows; ++r) {
        const Cell cell = cells.at(r);
        double t = std::nan("");
        if (!time.clock) {
            if (cell.isNumber()) {
                t = cell.number() * time.seconds;
            }
        } else if (cell.isText()) {
            bool dated = false;
            if (const std::optional<double> clock = readClock(sheet.textView(r, time.col), dated)) {
                if (dated) {
                    t = *clock;
                } else {
                    if (*clock < lastClock - secondsPerDay / 2) {
                        midnights += secondsPerDay;
                    }
                    lastClock = *clock;
                    t = *clock + midnights;
                }
            }
        }
        times.push_back(std::isfinite(t) ? t : std::nan(""));
    }
    return times;
}

QString logTimeText(const Worksheet& sheet, const TimeColumn& time, int row)
{
    if (time.col < 1 || row < 1) {
        return {};
    }
    if (time.clock) {
        const QStringView text = sheet.textView(row, time.col);
        return clockSeconds(text) ? text.trimmed().toString() : QString();
    }
    const Cell cell = sheet.cell(row, time.col);
    return cell.isNumber() && std::isfinite(cell.number())
        ? formatMarkValue(cell.number() * time.seconds) + QStringLiteral(" s")
        : QString();
}

} // namespace pelorix
