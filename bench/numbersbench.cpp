// SPDX-License-Identifier: GPL-3.0-or-later
// pelorix-bench numbers COUNT: times each reading of numbers from text on COUNT texts of a
// log's kinds (short decimals, times, long numbers, words), best of five runs.

#include "benchsupport.h"
#include "core/numbers.h"
#include "report/trendreport.h"

#include <QElapsedTimer>
#include <QString>
#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace pelorix;

namespace {

// Times five readings of numbers over one set of log-like texts. The texts are made once as bytes
// and copied to QString, so the byte readers and the UTF-16 readers get the same values in the
// same order. Each measured body returns the sum of what it read, and timed() prints the total
// over its runs, so the compiler cannot drop the reading as unused work.
std::vector<std::string> logTexts(std::size_t count)
{
    // The fixed seed gives the same sequence on each run, so the figures of two runs can be
    // compared.
    std::mt19937 rng(5);
    std::vector<std::string> texts;
    texts.reserve(count);
    char buf[64];
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned kind = rng() % 6;
        char* end = buf;
        if (kind < 3) {
            // Hundredths between -10000.00 and 9999.99: a draw of 1234567 gives 2345.67, written
            // with 0 to 4 places, so "2346" with none and "2345.7" with one.
            const double v = (double(rng() % 2000000) - 1e6) / 100;
            end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, int(rng() % 5))
                      .ptr;
        } else if (kind == 3) {
            end = buf
                + std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", unsigned(rng() % 24),
                    unsigned(rng() % 60), unsigned(rng() % 60));
        } else if (kind == 4) {
            // 17 significant digits bring out the binary rounding of the product, which makes
            // these the long numbers of the set.
            end = std::to_chars(
                buf, buf + sizeof buf, double(rng()) * 1e-5, std::chars_format::general, 17)
                      .ptr;
        } else {
            end = buf + std::snprintf(buf, sizeof buf, "idle%u", unsigned(rng() % 10));
        }
        texts.emplace_back(buf, end);
    }
    return texts;
}

template <class Body> void timed(const char* name, std::size_t count, Body&& body)
{
    double best = 1e30;
    double sink = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The sink grows over all five runs, so the printed sum is about five times that of one
        // pass.
        sink += body();
        best = std::min(best, double(timer.nsecsElapsed()));
    }
    std::printf(
        "%-26s %s ns a text (sum %g)\n", name, fixed(best / double(count), 1).c_str(), sink);
}

} // namespace

int numbersMode(int argc, char** argv)
{
    std::size_t count = 2'000'000;
    if (argc > 2) {
        // from_chars leaves count alone when the argument starts with no number, so "abc" runs the
        // default two million texts.
        std::from_chars(argv[2], argv[2] + std::char_traits<char>::length(argv[2]), count);
    }
    const std::vector<std::string> bytes = logTexts(count);
    std::vector<QString> texts;
    texts.reserve(count);
    for (const std::string& s : bytes) {
        // The texts are plain ASCII, so each byte becomes one UTF-16 unit.
        texts.push_back(QString::fromLatin1(s.data(), qsizetype(s.size())));
    }
    timed("ValueOfText (bytes)", count, [&] {
        double sum = 0;
        for (const std::string& s : bytes) {
            sum += ValueOfText(std::string_view(s));
        }
        return sum;
    });
    timed("ValueOfText (UTF-16)", count, [&] {
        double sum = 0;
        for (const QString& s : texts) {
            sum += ValueOfText(QStringView(s));
        }
        return sum;
    });
    timed("TrendValue", count, [&] {
        double sum = 0;
        for (const QString& s : texts) {
            sum += TrendValue(s);
        }
        return sum;
    });
    timed("wholeNumber (bytes)", count, [&] {
        double sum = 0;
        for (const std::string& s : bytes) {
            double v = 0;
            // A refused text adds 0, as value_or(0) does in the UTF-16 run below.
            sum += wholeNumber(std::string_view(s), v) ? v : 0;
        }
        return sum;
    });
    timed("wholeNumber (UTF-16)", count, [&] {
        double sum = 0;
        for (const QString& s : texts) {
            sum += wholeNumber(QStringView(s)).value_or(0);
        }
        return sum;
    });
    return 0;
}
