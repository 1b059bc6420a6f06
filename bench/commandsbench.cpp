// SPDX-License-Identifier: GPL-3.0-or-later
// pelorix-bench commands LOG
//   imports LOG, then runs each workbook command of the grid's pop-up menu on it and prints
//   the times of the command, its undo and its redo, the heap memory its undo keeps, and
//   whether undo gave back the very sheet it started from.

#include "benchsupport.h"
#include "core/blockmemory.h"
#include "core/prompts.h"
#include "workbook/logimport.h"
#include "workbook/sheetcommands.h"

#include <QElapsedTimer>
#include <QUndoStack>
#include <charconv>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <string>

using namespace pelorix;

namespace {

// The memory in use now, the heap's and the sheets' blocks', in MB.
double heapMegabytes()
{
    // uordblks leaves out the large blocks that malloc maps on their own; hblkhd counts those, so
    // both are summed. The fields of mallinfo2 are size_t and do not wrap past 2 GiB as the int
    // fields of mallinfo do.
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd + blockmemory::bytesInUse()) / (1024.0 * 1024.0);
}

// A fingerprint of everything a user sees of a sheet: cells with their kinds, headings, widths.
std::uint64_t fingerprint(const Worksheet& sheet)
{
    // Each value is xored in and the state then multiplied, so the order of the values counts as
    // well as the values. Different fingerprints prove that two sheets differ; equal ones mean the
    // same content, barring a chance collision.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](std::uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    auto mixText = [&](QStringView text) {
        // The length goes in first to keep neighbouring texts apart: "ab", "c" mixes 2 a b 1 c,
        // while "a", "bc" mixes 1 a 2 b c.
        mix(std::uint64_t(text.size()));
        for (const QChar c : text) {
            mix(c.unicode());
        }
    };
    mix(std::uint64_t(sheet.LastRow()));
    for (int c = 1; c <= sheet.usedCols(); ++c) {
        mixText(sheet.ColumnHeading(c));
        mix(std::uint64_t(std::uint16_t(sheet.ColumnWidth(c))));
        const int end = sheet.columnEnd(c);
        mix(std::uint64_t(end));
        ColumnReader column(sheet, c);
        for (int r = 1; r <= end; ++r) {
            const Cell cell = column.at(r);
            // Text goes in by its characters and other cells by their bits, so a number that comes
            // back with even one bit changed is noticed.
            if (cell.isText()) {
                mixText(sheet.textView(r, c));
            } else {
                mix(cell.bits());
            }
        }
    }
    return h;
}

struct Case {
    const char* name;
    std::function<void(Worksheet&)> place; // cursor and selection for the command
    std::function<bool(Workbook&, Prompts&, QUndoStack&)> run;
};

double seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

} // namespace

int commandsMode(const QString& log, int argc, char** argv)
{
    (void)argv;
    if (argc != 3) {
        std::fprintf(stderr, "usage: pelorix-bench commands LOG\n");
        return 2;
    }
    BenchPrompts prompts(true);
    Workbook book;
    const bool ok = reportErrors(prompts, [&] {
        Worksheet sheet;
        readLog(sheet, log, {});
        finishImport(sheet, InstallRec {}, prompts);
        book.replaceContents(1, std::move(sheet));
    });
    if (!ok) {
        return 1;
    }
    std::printf("sheet %d rows x %d columns\n", book.LastRow(), book.LastCol());
    std::printf(
        "%-36s %9s %9s %9s %9s  %s\n", "command", "command", "undo", "redo", "kept MB", "restored");

    auto at = [](int row, int col) {
        // row and col are copied into the returned function, which runs after at itself has
        // returned. The one-cell selection replaces the block an earlier case may have left.
        return [=](Worksheet& s) {
            s.ActivateCell(row, col);
            s.setSelection(row, col, row, col);
        };
    };
    // The cases address columns by number; the names in the labels fit only a log with RPM in
    // column 2 and ECT in column 5.
    const std::vector<Case> cases {
        { "Sort This Column Only (RPM)", at(1, 2), sortThisColumnOnly },
        { "Sort all Form Values", at(1, 1), sortAllFormValues },
        { "Delete Row (row 1)", at(1, 1), deleteRow },
        { "Delete Column (column 1)", at(1, 1), deleteColumn },
        { "Delete Column (columns 1 to 5)",
            [](Worksheet& s) {
                s.ActivateCell(1, 1);
                s.setSelection(1, 1, 1, 5);
            },
            deleteColumn },
        { "Convert Temp (ECT)", at(1, 5),
            [](Workbook& b, Prompts&, QUndoStack& u) { return convertTemp(b, u); } },
        { "Clear Sheet", at(1, 1), clearSheet },
        { "Delete Selected (2 whole columns)",
            [](Worksheet& s) {
                // The last row is read when the case is placed, so the block covers columns 2 and
                // 3 over the sheet's full height.
                s.ActivateCell(1, 2);
                s.setSelection(1, 2, s.LastRow(), 3);
            },
            deleteSelected },
        { "Sort dialog (all rows by RPM, desc)", at(1, 2),
            [](Workbook& b, Prompts&, QUndoStack& u) {
                return sortBlock(b, u, 1, 1, b.LastRow(), b.LastCol(), 2, false);
            } },
    };

    bool allRestored = true;
    for (const Case& c : cases) {
        Worksheet& sheet = book.active();
        c.place(sheet);
        // A fresh stack holds this case's command alone. One undo is expected to bring the sheet
        // back, so a command has to put its whole change into a single stack entry.
        QUndoStack undo;
        const std::uint64_t before = fingerprint(sheet);
        QElapsedTimer timer;
        timer.start();
        c.run(book, prompts, undo);
        const double runTime = seconds(timer);
        const std::uint64_t after = fingerprint(sheet);

        // Each time is read before the next fingerprint is taken and the timer restarts after it,
        // so hashing the sheet is in none of the three times.
        timer.restart();
        undo.undo();
        const double undoTime = seconds(timer);
        const bool undone = fingerprint(sheet) == before;
        timer.restart();
        undo.redo();
        const double redoTime = seconds(timer);
        const bool redone = fingerprint(sheet) == after;
        // This second undo checks that a redone command can be taken back too, and it hands the
        // next case the sheet this one started from, even after Clear Sheet.
        undo.undo();
        const bool restored = undone && redone && fingerprint(sheet) == before;
        const double withHistory = heapMegabytes();
        undo.clear();
        // clear() deletes the command, so the drop in memory is what it held while undone: 120.0
        // MB before and 95.5 MB after print as 24.5.
        const double kept = withHistory - heapMegabytes();
        allRestored = allRestored && restored;
        std::printf("%-36s %8ss %8ss %8ss %9s  %s\n", c.name, fixed(runTime, 3).c_str(),
            fixed(undoTime, 3).c_str(), fixed(redoTime, 3).c_str(), fixed(kept, 1).c_str(),
            restored ? "yes" : "NO");
    }
    return allRestored ? 0 : 1;
}
