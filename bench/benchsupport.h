// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/prompts.h"

#include <QString>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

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
