// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workbook/logimport.h"

#include <cstddef>

namespace pelorix {

/// How the text reader splits its work. readLog uses the defaults; tests and benchmarks pick
/// other values to compare a serial reading with a parallel one.
struct TextReadTuning {
    // Bytes read at a time, cut at a line end; small enough that the blocks in flight cost
    // little memory beside the sheet, large enough that handing them over costs little time.
    std::size_t blockBytes = std::size_t(256) << 10;
    int threads = 0; // parsing threads; 0: from the machine's cores; 1: parse on the caller
};

/// Reads a comma-separated text log into sheet exactly as readLog does for a text path.
void readTextLog(Worksheet& sheet, const QString& path, const ImportOptions& options,
    const ImportControl& control, const TextReadTuning& tuning = {});

/// Reads the first worksheet of an .xls workbook into sheet exactly as readLog does for a
/// spreadsheet path.
void readXlsLog(Worksheet& sheet, const QString& path, const ImportOptions& options,
    const ImportControl& control);

/// The trim cut on a text: everything from the fourth character after the first "." removed.
QString trimCut(const QString& text);

} // namespace pelorix
