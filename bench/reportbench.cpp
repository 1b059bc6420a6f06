// SPDX-License-Identifier: GPL-3.0-or-later
// pelorix-bench report LOG [--out FILE] [--threads N] [--theme-file FILE]
//   imports LOG as the program does, writes its trend report (the theme file's first theme,
//   no title, plain text) and prints the HTML rate and the memory the writing took.

#include "benchsupport.h"
#include "core/prompts.h"
#include "core/settings.h"
#include "report/trendreport.h"
#include "setup/themestore.h"
#include "workbook/logimport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

using namespace pelorix;

namespace {

// Linux lets a process reset its peak resident size, so the writer's own peak can be told
// apart from the import's.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

double sheetMegabytes(const Worksheet& sheet)
{
    return double(sheet.storedBytes()) / (1024.0 * 1024.0);
}

// Seconds to write bytes to a new file at path in 1 MiB writes, the least any writer of them
// can take; the file is removed afterwards. Negative when it cannot be written.
double plainWriteSeconds(const QByteArray& bytes, const QString& path)
{
    QFile::remove(path);
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return -1;
    }
    constexpr qsizetype chunk = 1 << 20;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        const qsizetype n = std::min(chunk, bytes.size() - at);
        if (file.write(bytes.constData() + at, n) != n) {
            return -1;
        }
    }
    file.close();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    file.remove();
    return seconds;
}

int usage()
{
    std::fprintf(
        stderr, "usage: pelorix-bench report LOG [--out FILE] [--threads N] [--theme-file FILE]\n");
    return 2;
}

} // namespace

int reportMode(const QString& log, int argc, char** argv)
{
    // As in the program: the data folder is found beside the executable, and the user's locale
    // is in force while the report is written.
    QCoreApplication app(argc, argv);
    QString out = QDir::currentPath() + QLatin1Char('/') + reportBaseName(QFileInfo(log).fileName())
        + QStringLiteral(".html");
    QString themeFile = programDataFolder() + QStringLiteral("/pelorix.thm");
    ReportControl control;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return usage();
        }
        const char* value = argv[++i];
        if (arg == "--out") {
            out = QString::fromLocal8Bit(value);
        } else if (arg == "--theme-file") {
            themeFile = QString::fromLocal8Bit(value);
        } else if (arg == "--threads") {
            if (std::from_chars(value, value + std::strlen(value), control.threads).ec
                != std::errc()) {
                return usage();
            }
        } else {
            return usage();
        }
    }

    BenchPrompts prompts(false);
    InstallRec settings;
    Worksheet sheet;
    ReportColors colors;
    QElapsedTimer timer;
    timer.start();
    if (!reportErrors(prompts, [&] {
            colors = LoadThemes(themeFile).front();
            readLog(sheet, log, {});
            finishImport(sheet, settings, prompts);
        })) {
        return 1;
    }
    sheet.title = QFileInfo(log).fileName();
    const double importSeconds = double(timer.nsecsElapsed()) / 1e9;
    const double sheetMb = sheetMegabytes(sheet);
    const double before = statusMegabytes("VmRSS");
    const bool peakReset = resetPeak();

    timer.restart();
    if (!reportErrors(prompts, [&] { writeTrendReport(sheet, colors, {}, out, control); })) {
        return 1;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double peak = peakReset ? statusMegabytes("VmHWM") : -1;
    const double htmlMb = double(QFileInfo(out).size()) / (1024.0 * 1024.0);

    std::printf("sheet       %d rows, %d columns, %s MB of cells (import %s s)\n", sheet.LastRow(),
        sheet.LastCol(), fixed(sheetMb, 1).c_str(), fixed(importSeconds, 3).c_str());
    std::printf("report      %s MB of HTML in %s s, %s MB/s\n", fixed(htmlMb, 1).c_str(),
        fixed(seconds, 3).c_str(), fixed(htmlMb / seconds, 1).c_str());
    if (peak >= 0) {
        std::printf("memory      %s MB resident before writing, peak %s MB while writing "
                    "(+%s MB; goal: below the sheet + 64 MB = %s MB)\n",
            fixed(before, 1).c_str(), fixed(peak, 1).c_str(), fixed(peak - before, 1).c_str(),
            fixed(sheetMb + 64, 1).c_str());
    }
    QFile written(out);
    const double plain = written.open(QIODevice::ReadOnly)
        ? plainWriteSeconds(written.readAll(), out + QStringLiteral(".plain"))
        : -1;
    if (plain > 0) {
        std::printf("plain       the same bytes in 1 MiB writes in %s s (the report takes %s times "
                    "as long; goal: at most 1.5)\n",
            fixed(plain, 3).c_str(), fixed(seconds / plain, 2).c_str());
    }
    std::printf("written     %s\n", QDir::toNativeSeparators(out).toLocal8Bit().constData());
    return 0;
}
