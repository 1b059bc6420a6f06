// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/prompts.h"

#include <charconv>
#include <cstdio>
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

} // namespace pelorix
