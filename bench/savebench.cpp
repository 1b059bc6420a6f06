// SPDX-License-Identifier: GPL-3.0-or-later
// pelorix-bench save LOG [--out FILE] [--threads N]: imports LOG, saves the sheet as CSV and
// prints the CSV rate.

#include "benchsupport.h"
#include "workbook/logimport.h"
#include "workbook/sheetcsv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

using namespace pelorix;

// Times saveSheetCsv alone on a sheet that readLog has filled. The options are parsed first, then
// the log is read before the clock starts, so the printed rate leaves out the import. A failure in
// either step, caught by reportErrors, ends the run with 1, and a bad option ends it with 2. The
// output serves only to be measured and is deleted at the end, even one named with --out.
int saveMode(const QString& log, int argc, char** argv)
{
    QString out = QDir::temp().filePath(QStringLiteral("pelorix-bench-save.csv"));
    SaveControl control;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            out = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--threads" && i + 1 < argc) {
            const char* s = argv[++i];
            std::from_chars(s, s + std::strlen(s), control.threads);
        } else {
            std::fprintf(stderr, "usage: pelorix-bench save LOG [--out FILE] [--threads N]\n");
            return 2;
        }
    }
    BenchPrompts prompts(true);
    Worksheet sheet;
    if (!reportErrors(prompts, [&] { readLog(sheet, log, {}); })) {
        return 1;
    }
    // Called for its side effect: it fills the sheet's cached extent now, so that finding it is
    // not timed as part of the save.
    sheet.LastRow();
    QElapsedTimer timer;
    timer.start();
    int quoted = 0;
    if (!reportErrors(prompts, [&] { quoted = saveSheetCsv(sheet, out, control); })) {
        return 1;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double mb = double(QFileInfo(out).size()) / (1024.0 * 1024.0);
    std::printf("sheet       %d rows, %d columns\n", sheet.LastRow(), savedColumnCount(sheet));
    std::printf("save        %s MB in %s s, %s MB/s, %d quoted fields\n", fixed(mb, 1).c_str(),
        fixed(seconds, 3).c_str(), fixed(mb / seconds, 1).c_str(), quoted);
    QFile::remove(out);
    return 0;
}
