// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/prompts.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace pelorix {

/// Prompts of the benchmarks: every question gets the same answer, errors go to stderr.
class BenchPrompts : public Prompts {
public:
    explicit BenchPrompts(bool answer)
        : m_answer(answer)
    {
    }
    bool confirm(const QString&, Buttons) override { return m_answer; }
    void inform(const QString&) override { }
    void error(const QString& text) override
    {
        std::fprintf(stderr, "error: %s\n", text.toUtf8().constData());
    }

private:
    bool m_answer;
};

/// A figure with a fixed number of places, "." whatever the locale.
inline std::string fixed(double v, int places)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, places);
    (void)ec;
    return std::string(buf, end);
}

/// A line "Name:   1234 kB" of /proc/self/status (VmRSS, VmHWM, ...) in MB; -1 when unread.
inline double statusMegabytes(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            const QByteArray digits = line.mid(key.size()).trimmed().split(' ').value(0);
            long kb = 0;
            std::from_chars(digits.constData(), digits.constData() + digits.size(), kb);
            return double(kb) / 1024.0;
        }
    }
    return -1;
}

/// The middle of some figures; 0 when there are none.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

/// The process's peak resident memory so far, in MB.
inline double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

/// Windows are drawn offscreen unless QT_QPA_PLATFORM names another platform.
inline void useOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

/// One mode of a benchmark program: its name and what it runs on the file named after it.
struct BenchMode {
    const char* name;
    int (*run)(const QString& path, int argc, char** argv);
};

/// Runs the mode argv[1] names on the file argv[2] names; usage() when none fits.
inline int runMode(int argc, char** argv, std::initializer_list<BenchMode> modes, int (*usage)())
{
    if (argc >= 3) {
        for (const BenchMode& mode : modes) {
            if (std::strcmp(argv[1], mode.name) == 0) {
                return mode.run(QString::fromLocal8Bit(argv[2]), argc, argv);
            }
        }
    }
    return usage();
}

} // namespace pelorix
