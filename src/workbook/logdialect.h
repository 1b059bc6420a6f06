// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstddef>

namespace pelorix {

/// Loggers whose logs are read by their signature rather than by the general rules.
enum class LoggerFormat { none, haltechNsp, me7Logger, raceChrono };

/// Rows of one sample each (time, name, value, unit) turned into one column per name.
struct NameValueColumns {
    bool enabled = false;
    int timeCol = 1; // 0: none; a new row then starts where a name comes again
    int nameCol = 2;
    int valueCol = 3;
    int unitCol = 4; // 0: none

    bool operator==(const NameValueColumns&) const = default;
};

/// How a text log is written: what splits its fields, how its numbers are written and which
/// of its first lines are not data. The defaults are the plain rules: comma-separated, "."
/// before decimals, no quoting, headings on the first line.
struct LogDialect {
    char separator = ','; // ',' ';' '\t' or '|'
    char decimalMark = '.'; // ',' only with a separator that is not a comma
    bool quoted = false; // a field in "..." may hold the separator, "" stands for one "
    int skipLines = 0; // preamble lines above the heading line
    bool headingLine = true; // false: the format takes the headings from the preamble
    int unitsRows = 0; // rows of text right below the heading, not data
    int unitsRow = 0; // which of those rows (1..) names the units; 0: none
    LoggerFormat format = LoggerFormat::none;
    NameValueColumns nameValue;

    /// Whether this is the plain reading, which every comma log read before.
    bool isPlain() const;
    bool operator==(const LogDialect&) const = default;
};

/// The most bytes of a file the finder looks at.
inline constexpr std::size_t dialectSampleBytes = std::size_t(64) << 10;

/// Decides the dialect from the first bytes of a log (at most dialectSampleBytes of them);
/// whole tells that they are the whole file, so their last line is complete. A log the plain
/// rules read as they should (its first line holds a comma and its data lines keep that
/// line's fields) always gets the plain dialect, and so does one the finder cannot make sense
/// of.
LogDialect findDialect(QByteArrayView head, bool whole);

/// The first bytes of a log, as many as the finder looks at.
struct LogHead {
    QByteArray bytes;
    bool whole = false; // they are the whole file
};

/// Reads the first bytes of the file at path; throws Error when it cannot be read.
LogHead readLogHead(const QString& path);

/// findDialect on the first bytes of the file at path; throws Error when it cannot be read.
LogDialect findDialect(const QString& path);

/// How the log was read, for the user: "semicolon-separated, decimal comma, 3 preamble lines
/// skipped, units row".
QString describeDialect(const LogDialect& dialect);

/// The name of a logger format as the user knows it; empty for none.
QString loggerFormatName(LoggerFormat format);

/// Whether the format takes the headings from the preamble, having no heading line.
bool headingsFromPreamble(LoggerFormat format);

} // namespace pelorix
