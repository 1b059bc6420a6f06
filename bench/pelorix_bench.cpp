// SPDX-License-Identifier: GPL-3.0-or-later
// pelorix-bench import LOG [--trim] [--threads N] [--block BYTES]
//   imports LOG as the program does and prints the input rate and the peak memory.
// pelorix-bench compare LOG
//   reads LOG serially and in parallel and tells whether every cell, heading, unit and width
//   agree, and whether the finder's reading is the plain rules' one.
// pelorix-bench dialect LOG [--runs N]
//   times the dialect finder on the first bytes of LOG.
// pelorix-bench report LOG [--out FILE] [--threads N] [--theme-file FILE]
//   imports LOG, writes its trend report and prints the HTML rate and the writer's memory
//   (reportbench.cpp).
// pelorix-bench commands LOG
//   imports LOG and times each workbook command, its undo and its redo (commandsbench.cpp).
// pelorix-bench upload FILE --port N [...]
//   uploads FILE by FTP as the upload window does and prints the rate (ftpbench.cpp).
// pelorix-bench save LOG [--out FILE] [--threads N]
//   imports LOG, saves the sheet as CSV and prints the CSV rate (savebench.cpp).
// pelorix-bench xls-direct BOOK.xls
//   reads the workbook in this process, straight from FreeXL, as the program did before the
//   helper; set against "import BOOK.xls", which reads it through the helper.
// pelorix-bench numbers [COUNT]
//   times each reading of numbers from text (numbersbench.cpp).
// pelorix-bench analysis LOG [--runs N]
//   imports LOG and times a computed column, a filter, binned tables and Find Pulls
//   (analysisbench.cpp).

#include "benchsupport.h"
#include "core/prompts.h"
#include "workbook/logdialect.h"
#include "workbook/logimport.h"
#include "workbook/logreader.h"
#include "xlsread/xlsreader.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace pelorix;

int reportMode(const QString& log, int argc, char** argv);
int commandsMode(const QString& log, int argc, char** argv);
int uploadMode(const QString& path, int argc, char** argv);
int numbersMode(int argc, char** argv);
int saveMode(const QString& log, int argc, char** argv);
int analysisMode(const QString& log, int argc, char** argv);

namespace {

int usage()
{
    std::fprintf(stderr,
        "usage: pelorix-bench import LOG [--trim] [--threads N] [--block BYTES] "
        "[--convert-ls1m]\n"
        "       pelorix-bench compare LOG\n"
        "       pelorix-bench dialect LOG [--runs N]\n"
        "       pelorix-bench report LOG [--out FILE] [--threads N] [--theme-file FILE]\n"
        "       pelorix-bench commands LOG\n"
        "       pelorix-bench upload FILE --port N [--host H] [--user U] [--folder F] "
        "[--passive]\n"
        "       pelorix-bench xls-direct BOOK.xls\n"
        "       pelorix-bench save LOG [--out FILE] [--threads N]\n"
        "       pelorix-bench numbers [COUNT]\n"
        "       pelorix-bench analysis LOG [--runs N]\n"
        "(the benchmarks of windows are in pelorix-bench-windows)\n");
    return 2;
}

int importMode(const QString& path, int argc, char** argv)
{
    ImportOptions options;
    TextReadTuning tuning;
    // As pelorix2-report: an offered LS1m conversion is refused unless asked for.
    bool convertLs1m = false;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        auto number = [&](auto& out) {
            if (i + 1 >= argc) {
                return false;
            }
            const char* s = argv[++i];
            return std::from_chars(s, s + std::strlen(s), out).ec == std::errc();
        };
        if (arg == "--trim") {
            options.trim = true;
        } else if (arg == "--convert-ls1m") {
            convertLs1m = true;
        } else if (arg == "--threads") {
            if (!number(tuning.threads)) {
                return usage();
            }
        } else if (arg == "--block") {
            if (!number(tuning.blockBytes)) {
                return usage();
            }
        } else {
            return usage();
        }
    }
    const double fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    const double baseMb = peakMegabytes();
    BenchPrompts prompts(convertLs1m);
    InstallRec settings;
    settings.trimLog = options.trim ? 1 : 0;
    Worksheet sheet;
    QElapsedTimer timer;
    timer.start();
    const bool ok = reportErrors(prompts, [&] {
        // As ImportLog does it, with the tuning given on the command line.
        if (path.contains(QLatin1String(".xls"))) {
            readLog(sheet, path, options);
        } else {
            readTextLog(sheet, path, options, {}, tuning);
        }
        finishImport(sheet, settings, prompts);
    });
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!ok) {
        return 1;
    }
    const double peakMb = peakMegabytes();
    std::printf("file        %s MB, %d rows, %d columns\n", fixed(fileMb, 1).c_str(),
        sheet.LastRow(), sheet.LastCol());
    std::printf("import      %s s, %s MB/s\n", fixed(seconds, 3).c_str(),
        fixed(fileMb / seconds, 1).c_str());
    std::printf("peak memory %s MB (%s x file size; %s MB before the import)\n",
        fixed(peakMb, 1).c_str(), fixed(peakMb / fileMb, 2).c_str(), fixed(baseMb, 1).c_str());
    // Out before the sheet goes, so that a caller timing the process sees when its exit began.
    std::fflush(stdout);
    timer.restart();
    sheet = Worksheet();
    std::printf("free        %s ms\n", fixed(double(timer.nsecsElapsed()) / 1e6, 1).c_str());
    return 0;
}

int xlsDirectMode(const QString& path)
{
    const double fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    QElapsedTimer timer;
    timer.start();
    Worksheet sheet;
    const XlsReader xls(path);
    for (unsigned c = 0; c < xls.columns(); ++c) {
        for (unsigned r = 0; r < xls.rows(); ++r) {
            const QString t = xls.cellText(r, c);
            if (r == 0) {
                sheet.setColumnHeading(int(c + 1), t);
                HeadingWidth(sheet, int(c + 1), t);
            } else {
                sheet.setCellText(int(r), int(c + 1), t);
            }
        }
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("file        %s MB, %d rows, %d columns\n", fixed(fileMb, 1).c_str(),
        sheet.LastRow(), sheet.LastCol());
    std::printf("in process  %s s, %s MB/s\n", fixed(seconds, 3).c_str(),
        fixed(fileMb / seconds, 1).c_str());
    std::printf("peak memory %s MB\n", fixed(peakMegabytes(), 1).c_str());
    return 0;
}

// Where two sheets first differ, or nothing when every cell, heading, unit and width agree.
std::string firstDifference(const Worksheet& a, const Worksheet& b)
{
    if (a.LastRow() != b.LastRow() || a.usedCols() != b.usedCols()) {
        return "different size: " + std::to_string(a.LastRow()) + " x "
            + std::to_string(a.usedCols()) + " against " + std::to_string(b.LastRow()) + " x "
            + std::to_string(b.usedCols());
    }
    for (int c = 1; c <= a.usedCols(); ++c) {
        if (a.ColumnHeading(c) != b.ColumnHeading(c) || a.ColumnWidth(c) != b.ColumnWidth(c)
            || a.ColumnUnit(c) != b.ColumnUnit(c)) {
            return "heading of column " + std::to_string(c) + " differs";
        }
        for (int r = 1; r <= a.LastRow(); ++r) {
            if (!sameCell(a, r, c, b, r, c)) {
                return "cell " + std::to_string(r) + "," + std::to_string(c) + " differs";
            }
        }
    }
    return {};
}

int compareMode(const QString& path)
{
    Worksheet serial;
    Worksheet parallel;
    TextReadTuning one;
    one.threads = 1;
    const LogDialect dialect = readTextLog(serial, path, {}, {}, one);
    readTextLog(parallel, path, {}, {}, {});
    std::printf("read as     %s\n", qPrintable(describeDialect(dialect)));
    if (const std::string d = firstDifference(serial, parallel); !d.empty()) {
        std::printf("serial and parallel readings: %s\n", d.c_str());
        return 1;
    }
    std::printf("identical: %d rows, %d columns, serial and parallel\n", serial.LastRow(),
        serial.usedCols());
    // The finder against the plain rules: a log it reads plainly must come out the same.
    ImportOptions plain;
    plain.dialect = LogDialect {};
    Worksheet before;
    readTextLog(before, path, plain, {}, {});
    const std::string d = firstDifference(parallel, before);
    std::printf("%s the plain rules' reading%s%s\n", d.empty() ? "identical to" : "unlike",
        d.empty() ? "" : ": ", d.c_str());
    return d.empty() || !dialect.isPlain() ? 0 : 1;
}

// The dialect finder on the first bytes of LOG, as often as asked: the median time.
int dialectMode(const QString& path, int argc, char** argv)
{
    int runs = 1000;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            const char* n = argv[++i];
            if (std::from_chars(n, n + std::strlen(n), runs).ec != std::errc() || runs < 1) {
                return usage();
            }
        } else {
            return usage();
        }
    }
    BenchPrompts prompts(true);
    LogHead head;
    if (!reportErrors(prompts, [&] { head = readLogHead(path); })) {
        return 1;
    }
    std::vector<double> times;
    times.reserve(std::size_t(runs));
    LogDialect found;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        found = findDialect(head.bytes, head.whole);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("read as     %s\n", qPrintable(describeDialect(found)));
    std::printf("finder      %s ms median, %s ms slowest of %d, on %lld bytes\n",
        fixed(times[times.size() / 2], 3).c_str(), fixed(times.back(), 3).c_str(), runs,
        static_cast<long long>(head.bytes.size()));
    return 0;
}

// A mode that may throw: its error goes to stderr and it fails.
int reported(int (*mode)(const QString&), const QString& path)
{
    BenchPrompts prompts(true);
    int rc = 1;
    reportErrors(prompts, [&] { rc = mode(path); });
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "numbers") {
        return numbersMode(argc, argv);
    }
    return runMode(argc, argv,
        { { "import", importMode }, { "report", reportMode }, { "commands", commandsMode },
            { "upload", uploadMode }, { "save", saveMode }, { "dialect", dialectMode },
            { "analysis", analysisMode },
            { "xls-direct",
                [](const QString& path, int, char**) { return reported(xlsDirectMode, path); } },
            { "compare",
                [](const QString& path, int, char**) { return reported(compareMode, path); } } },
        usage);
}
