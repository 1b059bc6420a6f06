// SPDX-License-Identifier: GPL-3.0-or-later
#include "xlsread/cellvalues.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace pelorix {

namespace {

// Turns the dates, times, durations and booleans of workbook cells into plain text. A number
// format is first reduced to a date style, which then decides how a serial number is written; ISO
// texts are parsed directly. Dates from either source become days since 1970-01-01 plus seconds,
// which one pair of functions prints. Nothing is kept between calls, and the converters answer
// nullopt for input they do not take, leaving the fallback to the caller.
constexpr std::int64_t secondsPerDay = 86400;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years run from March here, so that a leap day comes last; January and February belong to the
    // year before. For 2000-03-01 the era is 5 and the day of the era 0, giving 5 * 146097 -
    // 719468 = 11017.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    // Division rounds towards zero, so negative days are shifted first to land in the era below
    // and keep the day of the era from 0 to 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = unsigned(z - era * 146097);
    // Takes out the leap days before dividing by 365. Without this the last day of an era, 146096,
    // would give year 400 instead of 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Month 0 is March, so 10 and 11 are January and February, for which the next line adds back
    // the year.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = std::int64_t(yoe) + era * 400 + (m <= 2);
}

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads exactly count digits at text[at...]; false when they are not there.
bool digits(std::string_view text, std::size_t& at, std::size_t count, unsigned& value)
{
    // The position moves only when all digits are read, so a failed call leaves it where it was.
    if (text.size() < at + count) {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + unsigned(c - '0');
    }
    at += count;
    return true;
}

// Reads a decimal number (digits with an optional fraction) at text[at...].
bool decimal(std::string_view text, std::size_t& at, double& value)
{
    const char* begin = text.data() + at;
    const char* end = text.data() + text.size();
    // Demanding a digit first shuts out signs, "inf", "nan" and ".5", some of which from_chars
    // would take. The fixed format leaves an exponent unread, so "1e3" stops at the e and the
    // caller sees it as a stray character.
    if (begin == end || *begin < '0' || *begin > '9') {
        return false;
    }
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::fixed);
    if (ec != std::errc() || !std::isfinite(value)) {
        return false;
    }
    at += std::size_t(ptr - begin);
    return true;
}

// Removes what a format code shows as it stands: quoted texts, escaped and literal letters,
// and bracketed parts other than elapsed time ([h], [mm], [ss]), which keep their letters.
std::string formatLetters(std::string_view code)
{
    std::string letters;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            // An unclosed quote swallows the rest of the code.
            i = close == std::string_view::npos ? code.size() : close;
        } else if (c == '\\' || c == '_' || c == '*') {
            // The next character goes too, being shown, used for its width or repeated as fill:
            // the d in "0_d" is no day.
            ++i;
        } else if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            const std::string_view inside
                = code.substr(i + 1, close == std::string_view::npos ? 0 : close - i - 1);
            // Keeps the h of "[h]:mm" but drops "[Red]", whose d would otherwise pass for a day.
            if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos) {
                letters += inside;
            }
            i = close == std::string_view::npos ? code.size() : close;
        } else if (c == ';') {
            break; // the first section, for positive numbers, decides
        } else {
            letters += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    return letters;
}

} // namespace

// The result is a view into the caller's text and lives no longer than that.
std::string_view trimmedXml(std::string_view text)
{
    while (!text.empty() && isXmlSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isXmlSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Judges by the letters left: "yyyy-mm-dd hh:mm" has both kinds and is DateTime, "mm:ss" is Time,
// "mmm" is Date and "0.00" is None.
DateStyle dateStyleOfFormat(std::string_view formatCode)
{
    const std::string letters = formatLetters(formatCode);
    if (letters == "general") {
        return DateStyle::None;
    }
    const bool time = letters.find_first_of("hs") != std::string::npos;
    // "m" is minutes beside hours or seconds, months elsewhere.
    const bool date = letters.find_first_of("yd") != std::string::npos
        || (!time && letters.find('m') != std::string::npos);
    if (date && time) {
        return DateStyle::DateTime;
    }
    return date ? DateStyle::Date : (time ? DateStyle::Time : DateStyle::None);
}

DateStyle dateStyleOfBuiltInFormat(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36)
        || (id >= 50 && id <= 58)) {
        return DateStyle::Date;
    }
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47)) {
        return DateStyle::Time;
    }
    return id == 22 ? DateStyle::DateTime : DateStyle::None;
}

// Hours are not wrapped at 24, so durations keep their length: 90061 gives "25:01:01". Seconds
// must not be negative.
std::string timeText(std::int64_t seconds)
{
    char buffer[48];
    const int n = std::snprintf(buffer, sizeof buffer, "%02lld:%02d:%02d",
        static_cast<long long>(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    return std::string(buffer, std::size_t(n));
}

std::string dateTimeText(std::int64_t days, std::int64_t seconds)
{
    // Whole days in the seconds are carried over, so callers may pass 24:00:00 or a rounded-up
    // 23:59:60 and get the next date. Seconds must not be negative.
    days += seconds / secondsPerDay;
    seconds %= secondsPerDay;
    std::int64_t y = 0;
    unsigned m = 0;
    unsigned d = 0;
    civilFromDays(days, y, m, d);
    char buffer[48];
    const int n
        = std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    std::string text(buffer, std::size_t(n));
    // Midnight is written as the date alone.
    if (seconds != 0) {
        text += ' ';
        text += timeText(seconds);
    }
    return text;
}

// The negated comparison also turns away NaN, which must not reach the rounding.
std::optional<std::string> serialDateText(double serial, bool system1904, DateStyle style)
{
    // Up to 9999-12-31, as far as spreadsheets count.
    if (style == DateStyle::None || !(serial >= 0) || serial >= 2958466) {
        return std::nullopt;
    }
    // Rounds to whole seconds before splitting off the days, so a serial just short of midnight
    // becomes the next day and never shows 24:00:00.
    const auto total = std::int64_t(std::llround(serial * double(secondsPerDay)));
    // From one day up a time is written with its date, as the clock time alone would lose the
    // days: 1.5 in the 1900 system gives "1900-01-01 12:00:00".
    if (style == DateStyle::Time && total < secondsPerDay) {
        return timeText(total);
    }
    std::int64_t days = total / secondsPerDay;
    // In the 1904 system day 0 is 1904-01-01. In the 1900 system serial 59 is 1900-02-28, 60 is
    // put on that same day, and 61 is 1900-03-01.
    if (system1904) {
        days += daysFromCivil(1904, 1, 1);
    } else {
        // The 1900 system counts a 29 February 1900 that never was: serials below 61 are a
        // day later than their count from 1899-12-30.
        days += daysFromCivil(1899, 12, days > 0 && days < 61 ? 31 : 30) - (days == 60 ? 1 : 0);
    }
    return dateTimeText(days, total % secondsPerDay);
}

std::optional<std::string> isoDateText(std::string_view text)
{
    text = trimmedXml(text);
    std::size_t at = 0;
    unsigned y = 0;
    unsigned m = 0;
    unsigned d = 0;
    // The order matters: each length test guards the character read after it, and each read moves
    // the position on.
    if (!digits(text, at, 4, y) || at >= text.size() || text[at++] != '-' || !digits(text, at, 2, m)
        || at >= text.size() || text[at++] != '-' || !digits(text, at, 2, d) || m < 1 || m > 12
        || d < 1 || d > 31) {
        return std::nullopt;
    }
    const std::int64_t days = daysFromCivil(y, m, d);
    if (at == text.size()) {
        return dateTimeText(days, 0);
    }
    unsigned h = 0;
    unsigned min = 0;
    double s = 0;
    // Text is left here, as a date alone has returned above. Hour 24 is let through and carried
    // into the next day.
    if (text[at++] != 'T' || !digits(text, at, 2, h) || at >= text.size() || text[at++] != ':'
        || !digits(text, at, 2, min) || h > 24 || min > 59) {
        return std::nullopt;
    }
    if (at < text.size() && text[at] == ':') {
        ++at;
        // Seconds below 61 allow a leap second. Fractions are rounded at the end, so 14:30:59.6
        // becomes 14:31:00.
        if (!decimal(text, at, s) || s >= 61) {
            return std::nullopt;
        }
    }
    if (at != text.size()) {
        return std::nullopt; // a zone or anything else is kept as it stands
    }
    return dateTimeText(days, std::int64_t(h) * 3600 + min * 60 + std::llround(s));
}

// Adds up number and unit pairs: "P1DT2H" is 86400 + 7200 seconds and gives "26:00:00". Years and
// months have no fixed length and give nullopt, as does a leading minus.
std::optional<std::string> isoDurationText(std::string_view text)
{
    text = trimmedXml(text);
    std::size_t at = 0;
    if (at >= text.size() || text[at++] != 'P') {
        return std::nullopt;
    }
    double total = 0;
    bool inTime = false;
    bool any = false;
    while (at < text.size()) {
        if (text[at] == 'T' && !inTime) {
            inTime = true;
            ++at;
            continue;
        }
        double value = 0;
        // A number at the very end lacks its unit and fails the whole text.
        if (!decimal(text, at, value) || at >= text.size()) {
            return std::nullopt;
        }
        const char unit = text[at++];
        if (!inTime && unit == 'D') {
            total += value * double(secondsPerDay);
        } else if (inTime && unit == 'H') {
            total += value * 3600;
        } else if (inTime && unit == 'M') {
            total += value * 60;
        } else if (inTime && unit == 'S') {
            total += value;
        } else {
            return std::nullopt;
        }
        any = true;
    }
    // Refuses "P" and "PT", which hold no value, and totals too large to round into 64 bits,
    // infinity included.
    if (!any || !(total < 1e15)) {
        return std::nullopt;
    }
    return timeText(std::llround(total));
}

// The views point at literals, so they stay valid after the input is gone. Matching is
// case-sensitive.
std::optional<std::string_view> booleanText(std::string_view text)
{
    text = trimmedXml(text);
    if (text == "1" || text == "true") {
        return std::string_view("TRUE");
    }
    if (text == "0" || text == "false") {
        return std::string_view("FALSE");
    }
    return std::nullopt;
}

} // namespace pelorix
