// SPDX-License-Identifier: GPL-3.0-or-later
// Imports a log as the program does, with the process's address space held to a limit, so a
// test can tell whether a file's import fits in it: importunderlimit MIB PATH [ROW COL]...
// prints the sheet's last row and column, the text of each cell asked for (row 0: the column's
// heading) and the peak memory.
// Exit 0 when the import ran to its end, 1 on the import's own message, 3 out of memory.
#include "memorylimit.h"
#include "workbook/logimport.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

using namespace pelorix;

int main(int argc, char** argv)
{
    if (argc < 3) {
        return 2;
    }
    return runUnderLimit(argv[1], [&] {
        QCoreApplication app(argc, argv);
        Worksheet sheet;
        readLog(sheet, QString::fromLocal8Bit(argv[2]), {});
        std::printf("rows %d cols %d\n", sheet.LastRow(), sheet.LastCol());
        for (int i = 3; i + 1 < argc; i += 2) {
            const int row = std::atoi(argv[i]);
            const int col = std::atoi(argv[i + 1]);
            const QString text = row == 0 ? sheet.ColumnHeading(col) : sheet.CellText(row, col);
            std::printf("cell %d:%s\n", int(text.size()), qPrintable(text.left(16)));
        }
    });
}
