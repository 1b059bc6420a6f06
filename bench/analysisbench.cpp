// SPDX-License-Identifier: GPL-3.0-or-later
// pelorix-bench analysis LOG [--runs N]
//   imports LOG and times a computed column (with its undo and redo), a filter, 32 x 32 binned
//   tables and Find Pulls on it, each the median of N runs (5 by default).

#include "benchsupport.h"
#include "charts/bintable.h"
#include "charts/pullfinder.h"
#include "core/rowexpression.h"
#include "core/settings.h"
#include "workbook/logimport.h"
#include "workbook/sheetcommands.h"

#include <QElapsedTimer>
#include <QUndoStack>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace pelorix;

namespace {

// The clock is read before after runs, so after can put the state back for the next run without
// adding to the figure. runs must be at least 1, as the sorted list is indexed without a check. An
// even count takes the upper of the two middle times: with 4 runs that is index 2, the third
// fastest.
double medianMs(
    int runs, const std::function<void()>& body, const std::function<void()>& after = {})
{
    std::vector<double> ms;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        body();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (after) {
            after();
        }
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void line(const char* what, double ms, const char* goal)
{
    std::printf("%-46s %8s ms%s\n", what, fixed(ms, 1).c_str(), goal);
}

// Columns count from 1, so 0 can mean that the heading was not found; the caller must test for it
// before using the number.
int column(const Worksheet& sheet, const char* name)
{
    const int c = columnNamed(sheet, QString::fromLatin1(name));
    if (c == 0) {
        std::fprintf(stderr, "the log has no column %s\n", name);
    }
    return c;
}

} // namespace

int analysisMode(const QString& log, int argc, char** argv)
{
    int runs = 5;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            const char* s = argv[++i];
            // from_chars leaves runs as it was when the text does not start with a number: "abc"
            // keeps 5, while "12x" gives 12.
            std::from_chars(s, s + std::strlen(s), runs);
        } else {
            std::fprintf(stderr, "usage: pelorix-bench analysis LOG [--runs N]\n");
            return 2;
        }
    }
    // A count of 0 or less would leave medianMs without a time to pick.
    runs = std::max(1, runs);
    BenchPrompts prompts(true);
    Workbook book;
    // The log is read into a sheet of its own, which moves into the book only once both import
    // steps have passed.
    if (!reportErrors(prompts, [&] {
            Worksheet sheet;
            readLog(sheet, log, {});
            finishImport(sheet, InstallRec {}, prompts);
            book.replaceContents(1, std::move(sheet));
        })) {
        return 1;
    }
    const Worksheet& sheet = book.active();
    const int rows = sheet.LastRow();
    std::printf("sheet %d rows x %d columns, %d runs each\n", rows, sheet.LastCol(), runs);
    const int rpm = column(sheet, "RPM");
    const int map = column(sheet, "MAP");
    const int afr = column(sheet, "AFR");
    const int tps = column(sheet, "TPS");
    // Tested after all four look-ups, so a single start names each of these columns that is
    // missing.
    if (!rpm || !map || !afr || !tps) {
        return 1;
    }

    QUndoStack undo;
    const bool ok = reportErrors(prompts, [&] {
        for (const char* expression : { "[AFR] / 14.7", "[STFT] + [LTFT]" }) {
            const QString text = QString::fromLatin1(expression);
            // The untimed undo takes the new column out again, so each run adds it to the same
            // sheet.
            const double add = medianMs(
                runs, [&] { addComputedColumn(book, undo, QStringLiteral("Computed"), text); },
                [&] { undo.undo(); });
            line(qPrintable(QStringLiteral("computed column %1").arg(text)), add,
                " (goal: under 100 ms)");
        }
        addComputedColumn(book, undo, QStringLiteral("Computed"), QStringLiteral("[AFR] / 14.7"));
        // The column added just above gives the first undo something to take back; the untimed
        // redo then restores it for the next run.
        line("  its undo",
            medianMs(
                runs, [&] { undo.undo(); }, [&] { undo.redo(); }),
            "");
        line("  its redo",
            medianMs(
                runs, [&] { undo.redo(); }, [&] { undo.undo(); }),
            "");
        undo.undo();

        const QString filter = QStringLiteral("[TPS] > 90 and [RPM] > 2000");
        RowMask mask;
        // The filter is built anew in each run, so the time covers that as well as the pass over
        // the rows. The mask of the last run is kept for the count below.
        line("filter [TPS] > 90 and [RPM] > 2000",
            medianMs(runs, [&] { mask = RowFilter(filter, sheet).passes(sheet, rows); }), "");
        const auto passing = std::count(mask.begin(), mask.end(), 1);
        std::printf("%-46s %8lld rows\n", "  passing", static_cast<long long>(passing));

        BinTableRequest request;
        request.xCol = rpm;
        request.yCol = map;
        request.zCol = afr;
        request.xBins = 32;
        request.yBins = 32;
        BinTable table;
        line("binned table 32 x 32, RPM x MAP -> AFR",
            medianMs(runs, [&] { table = buildBinTable(sheet, request); }), " (goal: under 50 ms)");
        std::printf("%-46s %8d rows counted\n", "", table.counted());
        line("  with the filter, filter included",
            medianMs(runs,
                [&] {
                    // Making the mask inside the timed body charges the filter to this figure. It
                    // also leaves the filtered table in place, and that is the one the CSV step
                    // writes.
                    request.mask = RowFilter(filter, sheet).passes(sheet, rows);
                    table = buildBinTable(sheet, request);
                }),
            "");
        line("  its CSV", medianMs(runs, [&] { (void)binTableCsv(table); }), "");

        PullRule rule;
        rule.throttleCol = tps;
        rule.rpmCol = rpm;
        std::vector<Pull> pulls;
        line("Find Pulls", medianMs(runs, [&] { pulls = findPulls(sheet, rule); }), "");
        std::printf("%-46s %8zu pulls\n", "", pulls.size());
    });
    // An error in one step ends the whole lambda, so the steps after it print nothing and the mode
    // returns 1.
    return ok ? 0 : 1;
}
