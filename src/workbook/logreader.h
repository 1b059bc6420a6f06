// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workbook/logimport.h"

#include <cstddef>

namespace pelorix {

/// How the text reader splits its work. readLog uses the defaults; tests and benchmarks pick
/// other values to compare a serial reading with a parallel one.
struct TextReadTuning {
    // A block holds the lines of one block row of the sheet (4096 rows), or fewer when they
    // take more bytes than this: then it is cut at a line end and its cells are copied into
    // the sheet. Large enough for rows of a thousand bytes, small enough that the blocks in
    // flight cost little memory beside the sheet.
    std::size_t blockBytes = std::size_t(4) << 20;
    int threads = 0; // parsing threads; 0: from the machine's cores; 1: parse on the caller
};

/// Reads a text log into sheet exactly as readLog does for a text path; answers the dialect.
LogDialect readTextLog(Worksheet& sheet, const QString& path, const ImportOptions& options,
    const ImportControl& control, const TextReadTuning& tuning = {});

/// The spreadsheet helper program and the limits it runs under.
struct XlsHelper {
    QString program; // empty: pelorix2-xlsread beside the running program
    int memoryMiB = 1024; // address space of the helper
    int cpuSeconds = 60; // processor time of the helper
    int silenceSeconds = 120; // the longest wait for the helper's next bytes
};

/// The spreadsheet helper beside the running program.
QString xlsHelperProgram();

/// Reads the first worksheet of an .xls workbook into sheet exactly as readLog does for a
/// spreadsheet path: the helper reads the file in a process of its own and streams its cells.
/// Throws Error naming the file when the helper is missing, fails, crashes, hits a limit, goes
/// silent or sends what is not a stream; ImportCancelled (after ending the helper) on cancel.
void readXlsLog(Worksheet& sheet, const QString& path, const ImportOptions& options,
    const ImportControl& control, const XlsHelper& helper = {});

/// The trim cut on a text: everything from the fourth character after the first "." removed.
QString trimCut(const QString& text);

} // namespace pelorix
