// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbook/loggerformats.h"

#include "workbook/dialectsample.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pelorix {

namespace {

using namespace std::string_view_literals;

// "Key : value" lines of a preamble: the key before the first colon, both trimmed.
std::string_view keyOf(std::string_view line)
{
    const std::size_t colon = line.find(':');
    return colon == std::string_view::npos ? std::string_view {}
                                           : trimmedBytes(line.substr(0, colon));
}

QString valueOf(const QString& line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : line.mid(colon + 1).trimmed();
}

// A header block of "Key : value" lines, one Channel block a column, then "Log : <start>" and
// the rows; the first field of a row is its time, which has no Channel line.
bool recogniseHaltechNsp(const DialectSample& sample, LogDialect& dialect)
{
    if (sample.size() == 0 || trimmedBytes(sample.line(0)) != "%DataLog%"sv) {
        return false;
    }
    for (std::size_t i = 1; i < sample.size(); ++i) {
        if (keyOf(sample.line(i)) == "Log"sv) {
            dialect.skipLines = int(i) + 1;
            dialect.headingLine = false;
            return true;
        }
    }
    return false;
}

QStringList haltechHeadings(const QStringList& preamble)
{
    QStringList headings { QStringLiteral("Time") };
    for (const QString& line : preamble) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0 && QStringView(line).left(colon).trimmed() == u"Channel") {
            headings << valueOf(line);
        }
    }
    return headings;
}

// A block of "#" lines and "key = value" lines, then the heading of variable names, a units
// row and a row of quoted alias names.
bool recogniseMe7Logger(const DialectSample& sample, LogDialect& dialect)
{
    const std::size_t top = std::min<std::size_t>(sample.size(), 8);
    const bool signed_ = std::any_of(sample.lines().begin(), sample.lines().begin() + long(top),
        [](std::string_view l) { return l.find("ME7-Logger"sv) != std::string_view::npos; });
    if (!signed_) {
        return false;
    }
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const std::string_view line = sample.line(i);
        if (trimmedBytes(line.substr(0, line.find(','))) == "TimeStamp"sv) {
            dialect.quoted = true;
            dialect.skipLines = int(i);
            dialect.unitsRows = sample.textRowsBelow(i, { ',', true }, '.', 2);
            dialect.unitsRow = dialect.unitsRows > 0 ? 1 : 0;
            return true;
        }
    }
    return false;
}

// Session lines ("Track name,..."), a blank line, then the heading, a units row and a row
// naming each channel's source.
bool recogniseRaceChrono(const DialectSample& sample, LogDialect& dialect)
{
    if (sample.size() == 0
        || !trimmedBytes(sample.line(0)).starts_with("This file is created using RaceChrono"sv)) {
        return false;
    }
    std::size_t i = 1;
    while (i < sample.size() && !trimmedBytes(sample.line(i)).empty()) {
        ++i;
    }
    while (i < sample.size() && trimmedBytes(sample.line(i)).empty()) {
        ++i;
    }
    if (i >= sample.size()) {
        return false;
    }
    dialect.quoted = true;
    dialect.skipLines = int(i);
    dialect.unitsRows = sample.textRowsBelow(i, { ',', true }, '.', 2);
    dialect.unitsRow = dialect.unitsRows > 0 ? 1 : 0;
    return true;
}

constexpr std::array rules {
    LoggerFormatRule {
        LoggerFormat::haltechNsp, "Haltech NSP log", recogniseHaltechNsp, haltechHeadings },
    LoggerFormatRule { LoggerFormat::me7Logger, "ME7-Logger log", recogniseMe7Logger, nullptr },
    LoggerFormatRule { LoggerFormat::raceChrono, "RaceChrono log", recogniseRaceChrono, nullptr },
};

} // namespace

std::span<const LoggerFormatRule> loggerFormats() { return rules; }

const LoggerFormatRule* loggerFormatRule(LoggerFormat format)
{
    for (const LoggerFormatRule& rule : rules) {
        if (rule.format == format) {
            return &rule;
        }
    }
    return nullptr;
}

} // namespace pelorix
