// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workbook/logdialect.h"

#include <QStringList>
#include <span>

namespace pelorix {

class DialectSample;

/// What the program knows of one logger's logs.
struct LoggerFormatRule {
    LoggerFormat format;
    const char* name; // as its users call the log
    /// Sets the dialect of a log that carries the format's signature; answers whether it does.
    bool (*recognise)(const DialectSample& sample, LogDialect& dialect);
    /// The headings from the decoded preamble lines, for a format without a heading line.
    QStringList (*headings)(const QStringList& preamble);
};

/// Every known format, in the order they are tried.
std::span<const LoggerFormatRule> loggerFormats();

/// The rule of a format; null for none.
const LoggerFormatRule* loggerFormatRule(LoggerFormat format);

} // namespace pelorix
