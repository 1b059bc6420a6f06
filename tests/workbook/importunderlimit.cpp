// SPDX-License-Identifier: GPL-3.0-or-later
// Imports a log as the program does, with the process's address space held to a limit, so a
// test can tell whether a file's import fits in it: importunderlimit MIB PATH [ROW COL]...
// prints the sheet's last row and column, the text of each cell asked for (row 0: the column's
// heading) and the peak memory.
// Exit 0 when the import ran to its end, 1 on the import's own message, 3 out of memory.
#include "core/error.h"
#include "workbook/logimport.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sys/resource.h>

using namespace pelorix;

int main(int argc, char** argv)
{
    if (argc < 3) {
        return 2;
    }
    // Only the soft limit: the spreadsheet helper sets its own above it.
    rlimit limit {};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = rlim_t(std::atol(argv[1])) << 20;
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        return 2;
    }
    QCoreApplication app(argc, argv);
    try {
        Worksheet sheet;
        readLog(sheet, QString::fromLocal8Bit(argv[2]), {});
        std::printf("rows %d cols %d\n", sheet.LastRow(), sheet.LastCol());
        for (int i = 3; i + 1 < argc; i += 2) {
            const int row = std::atoi(argv[i]);
            const int col = std::atoi(argv[i + 1]);
            const QString text = row == 0 ? sheet.ColumnHeading(col) : sheet.CellText(row, col);
            std::printf("cell %d:%s\n", int(text.size()), qPrintable(text.left(16)));
        }
    } catch (const Error& e) {
        std::printf("error %s\n", qPrintable(e.text()));
        return 1;
    } catch (const std::bad_alloc&) {
        std::printf("out of memory\n");
        return 3;
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM") || line.startsWith("VmPeak")) {
                std::printf("%s\n", line.simplified().constData());
            }
        }
    }
    return 0;
}
