// SPDX-License-Identifier: GPL-3.0-or-later
// Any file through the spreadsheet helper, as the program reads it: the import ends in a sheet
// or in one of its messages naming the file, never in a crash or a hang of this process.
#include "fuzzsupport.h"
#include "workbook/logreader.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The helper is found beside the running program, as the application object tells.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = pelorix::fuzz::writeInput("input.xls", data, size);
    pelorix::Worksheet sheet;
    pelorix::XlsHelper helper;
    helper.memoryMiB = 512;
    helper.cpuSeconds = 5;
    helper.silenceSeconds = 10; // well inside the fuzzer's time-out for one input
    try {
        pelorix::readXlsLog(sheet, path, { size % 2 == 1 }, {}, helper);
    } catch (const pelorix::Error& e) {
        FUZZ_CHECK(e.text().startsWith(QDir::toNativeSeparators(path) + u' '));
        FUZZ_CHECK(
            sheet.LastRow() == 0 || e.text().contains(QLatin1String(" could not be read: ")));
    }
    return 0;
}
