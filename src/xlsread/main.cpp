// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet helper: pelorix2-xlsread [--memory MIB] [--cpu SECONDS] -- FILE reads the
// workbook under limits and writes its cells on standard output as frames. It runs apart from
// the program because the workbook library can crash or run away on a crafted file.
#include "xlsread/xlschild.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

bool writeAll(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool number(const char* text, unsigned long& value)
{
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && ptr == end && value > 0;
}

int usage()
{
    std::fputs("usage: pelorix2-xlsread [--memory MIB] [--cpu SECONDS] -- FILE\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    pelorix::XlsChildLimits limits;
    int i = 1;
    for (; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--") == 0) {
            ++i;
            break;
        }
        if (i + 1 >= argc) {
            return usage();
        }
        if (std::strcmp(a, "--memory") == 0 && number(argv[i + 1], limits.memoryMiB)) {
            ++i;
        } else if (std::strcmp(a, "--cpu") == 0 && number(argv[i + 1], limits.cpuSeconds)) {
            ++i;
        } else {
            return usage();
        }
    }
    if (i + 1 != argc) {
        return usage();
    }
    if (!pelorix::applyLimits(limits)) {
        std::perror("pelorix2-xlsread: limits");
        return 3;
    }
    bool open = true;
    pelorix::streamXlsCells(QFile::decodeName(argv[i]), [&](const QByteArray& frames) {
        open = writeAll(frames.constData(), std::size_t(frames.size()));
        return open;
    });
    return open ? 0 : 1;
}
