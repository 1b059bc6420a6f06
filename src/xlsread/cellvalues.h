// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelorix {

/// What a cell's number format shows of a date: nothing, or a date, a time of day, or both.
enum class DateStyle { None, Date, Time, DateTime };

/// The style a number format code (e.g. "yyyy-mm-dd hh:mm", "0.00", "[Red]0") gives a number.
DateStyle dateStyleOfFormat(std::string_view formatCode);
/// The style of a built-in number format of a .xlsx workbook (14 is a date, 18 a time, ...).
DateStyle dateStyleOfBuiltInFormat(int id);

/// The one text of a date or time, whichever workbook held it: "YYYY-MM-DD hh:mm:ss", the date
/// alone when it has no time of day, and "hh:mm:ss" for a time without a date. Seconds are
/// rounded to the nearest one.
std::string dateTimeText(std::int64_t days, std::int64_t seconds);
std::string timeText(std::int64_t seconds);

/// A spreadsheet's serial date (days since 1899-12-30, or since 1904-01-01 in the 1904
/// system) in the style of its format; nothing for a value no date stands for.
std::optional<std::string> serialDateText(double serial, bool system1904, DateStyle style);
/// An ISO 8601 date or date and time ("2024-05-01", "2024-05-01T12:00:00.5") as dateTimeText;
/// nothing for another text.
std::optional<std::string> isoDateText(std::string_view text);
/// An ISO 8601 duration ("PT12H30M05S", "P1DT2H") as timeText; nothing for another text.
std::optional<std::string> isoDurationText(std::string_view text);

/// An XML boolean ("1", "true", "0", "false", blanks around allowed) as TRUE or FALSE;
/// nothing for another text.
std::optional<std::string_view> booleanText(std::string_view text);

/// Text without the XML blanks (space, tab, CR, LF) at its ends.
std::string_view trimmedXml(std::string_view text);

} // namespace pelorix
