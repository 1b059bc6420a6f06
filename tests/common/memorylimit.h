// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sys/resource.h>

namespace pelorix {

/// Holds the process's address space to megabytes (a number's text), for a child that shows
/// whether its work fits; only the soft limit, since the spreadsheet helper sets its own above
/// it. False when the limit cannot be set.
inline bool holdAddressSpace(const char* megabytes)
{
    rlimit limit {};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = rlim_t(std::atol(megabytes)) << 20;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

/// Prints the process's peak memory so far, its VmPeak and VmHWM lines, to standard output.
inline void printPeakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM") || line.startsWith("VmPeak")) {
                std::printf("%s\n", line.simplified().constData());
            }
        }
    }
}

/// The body of a child that shows whether work fits in megabytes of address space: runs work
/// under that limit and then prints the peak memory. Exit code 0 when work ran to its end, 1 on
/// the program's own message (printed), 2 when the limit cannot be set, 3 out of memory.
template <class Work> int runUnderLimit(const char* megabytes, Work&& work)
{
    if (!holdAddressSpace(megabytes)) {
        return 2;
    }
    try {
        work();
    } catch (const Error& e) {
        std::printf("error %s\n", qPrintable(e.text()));
        return 1;
    } catch (const std::bad_alloc&) {
        std::printf("out of memory\n");
        return 3;
    }
    printPeakMemory();
    return 0;
}

} // namespace pelorix
