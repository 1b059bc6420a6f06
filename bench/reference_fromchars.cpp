// SPDX-License-Identifier: GPL-3.0-or-later
// reference-fromchars LOG: the straightforward import the real one is measured against. It
// reads the whole file, skips the heading line and parses every field with std::from_chars
// into one std::vector<double> per column, on one thread; then prints rate and peak memory.

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Reads the log into one string and walks a single pointer through it, adding each field's value
// to the vector of its column. A field's value is the number at its start; whatever follows, up to
// the comma or line end, is skipped. The clock starts before the file is opened and stops after
// the last field, so the rate covers both reading and parsing.
std::string fixed(double v, int places)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, places);
    (void)ec;
    return std::string(buf, end);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: reference-fromchars LOG\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::FILE* f = std::fopen(argv[1], "rb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    std::string text;
    char buf[1 << 16];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
        text.append(buf, n);
    }
    std::fclose(f);

    std::vector<std::vector<double>> columns;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && *p != '\n') {
        ++p;
    }
    std::size_t rows = 0;
    while (p < end) {
        // p stands on the '\n' that ended the heading or the row before. When that was the last
        // byte, no further row is counted.
        ++p; // the line end
        if (p >= end) {
            break;
        }
        std::size_t col = 0;
        while (p < end && *p != '\n') {
            double v = 0;
            auto [next, ec] = std::from_chars(p, end, v);
            // A field with no number at its start is stored as 0, while "12:30:05" is stored as
            // 12.
            if (ec != std::errc()) {
                next = p;
            }
            // Columns grow when a wider row appears and short rows add nothing, so an index in a
            // column need not be the row number.
            if (col >= columns.size()) {
                columns.resize(col + 1);
            }
            columns[col].push_back(v);
            p = next;
            while (p < end && *p != ',' && *p != '\n') {
                ++p;
            }
            // A comma right before the line end opens no further field: "1,2," gives two.
            if (p < end && *p == ',') {
                ++p;
            }
            ++col;
        }
        ++rows;
    }
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double mb = double(text.size()) / (1024.0 * 1024.0);
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes.
    const double peak = double(usage.ru_maxrss) / 1024.0;
    std::printf(
        "file        %s MB, %zu rows, %zu columns\n", fixed(mb, 1).c_str(), rows, columns.size());
    std::printf(
        "import      %s s, %s MB/s\n", fixed(seconds, 3).c_str(), fixed(mb / seconds, 1).c_str());
    std::printf("peak memory %s MB (%s x file size)\n", fixed(peak, 1).c_str(),
        fixed(peak / mb, 2).c_str());
    return 0;
}
