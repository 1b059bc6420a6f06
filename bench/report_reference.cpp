// SPDX-License-Identifier: GPL-3.0-or-later
// report-reference LOG OUT THEME_FILE
//   The plain loop the report writer is measured against: no Qt, one thread. Reads a UTF-8
//   (or ASCII) comma-separated log whole, then for every line parses its fields as the import
//   does, formats numbers with std::to_chars (%.15g) and writes the same table as
//   pelorix2-report LOG with its defaults (no title, plain text, the theme file's first theme).

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Turns a log into an HTML table whose cell backgrounds show whether a value fell, rose or stayed
// against the row above. Log and theme are read whole and cut into string_views, so both strings
// must live unchanged while their lines are in use. One pass over the lines finds the table's
// size; a second builds and writes one row at a time, keeping only the numbers of the row before.
bool readFile(const char* path, std::string& out)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        return false;
    }
    char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        out.append(buf, n);
    }
    std::fclose(f);
    return true;
}

// Ends a line at "\n", "\r\n" or a lone "\r" and returns views into text. Blank lines are kept, so
// an index stays a row number; a line end at the very end adds no empty line: "a\r\nb\n" gives "a"
// and "b".
std::vector<std::string_view> splitLines(std::string_view text)
{
    // Left in place, the UTF-8 byte order mark would become part of the first heading or the first
    // colour.
    if (text.substr(0, 3) == "\xef\xbb\xbf") {
        text.remove_prefix(3);
    }
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

// Strips spaces and control characters at both ends. Without the unsigned cast, the bytes of UTF-8
// letters could be negative where char is signed, and would be stripped too.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') {
        s.remove_suffix(1);
    }
    return s;
}

// Calls f(field, last) for the fields from left to right, trimmed. There is at least one call,
// even for an empty line, and a comma at the end gives a last empty field: "a,,b," makes four
// calls. Quotes have no special meaning.
template <class F> void forFields(std::string_view line, F&& f)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        const bool last = comma == std::string_view::npos;
        f(trimmed(line.substr(start, last ? std::string_view::npos : comma - start)), last);
        if (last) {
            return;
        }
        start = comma + 1;
    }
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// -?digits[.digits][(e|E)[+-]digits], finite, not -90000.
bool wholeNumber(std::string_view t, double& v)
{
    std::size_t i = 0;
    const std::size_t n = t.size();
    if (i < n && t[i] == '-') {
        ++i;
    }
    const std::size_t intStart = i;
    while (i < n && digit(t[i])) {
        ++i;
    }
    // A digit must come first, so "+5" and ".5" are refused and stay text.
    if (i == intStart) {
        return false;
    }
    if (i < n && t[i] == '.') {
        const std::size_t f = ++i;
        while (i < n && digit(t[i])) {
            ++i;
        }
        if (i == f) {
            return false;
        }
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) {
            ++i;
        }
        const std::size_t e = i;
        while (i < n && digit(t[i])) {
            ++i;
        }
        if (i == e) {
            return false;
        }
    }
    // Something left over makes it text: "12:30" stops at the colon.
    if (i != n) {
        return false;
    }
    // The scan above is needed because from_chars alone would take "inf" or ".5" and would accept
    // "12:30" as 12.
    const auto r = std::from_chars(t.data(), t.data() + n, v);
    return r.ec == std::errc() && std::isfinite(v) && v != -90000.0;
}

// The leading number of a text, 0 when there is none.
double trendValue(std::string_view t)
{
    std::size_t i = 0;
    const std::size_t n = t.size();
    while (i < n && (t[i] == ' ' || t[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    // The number starts after the sign because from_chars takes no '+'; the sign is put back at
    // the end.
    const std::size_t start = i;
    while (i < n && digit(t[i])) {
        ++i;
    }
    bool any = i > start;
    if (i < n && t[i] == '.') {
        std::size_t j = i + 1;
        while (j < n && digit(t[j])) {
            ++j;
        }
        // "5." and ".5" both count as numbers here, a lone "." does not.
        if (any || j > i + 1) {
            any = true;
            i = j;
        }
    }
    if (!any) {
        return 0.0;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (t[j] == '+' || t[j] == '-')) {
            ++j;
        }
        const std::size_t e = j;
        while (j < n && digit(t[j])) {
            ++j;
        }
        // An exponent counts only with a digit in it, so "2ex" reads as 2.
        if (j > e) {
            i = j;
        }
    }
    double v = 0;
    const auto r = std::from_chars(t.data() + start, t.data() + i, v);
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: infinity for a large exponent, 0 for a small one.
        const std::string_view number = t.substr(start, i - start);
        const std::size_t e = number.find_first_of("eE");
        v = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-' ? 0.0
                                                                                         : HUGE_VAL;
    }
    return negative ? -v : v;
}

// Quotes stay as they are, so the result suits text between tags, not an attribute's value.
void appendEscaped(std::string& out, std::string_view t)
{
    for (const char c : t) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
}

// Changes ASCII letters only; the bytes of other UTF-8 letters pass through unchanged.
std::string upper(std::string_view s)
{
    std::string u(s);
    for (char& c : u) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        }
    }
    return u;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: report-reference LOG OUT THEME_FILE\n");
        return 2;
    }
    std::string log;
    std::string themeText;
    if (!readFile(argv[1], log) || !readFile(argv[3], themeText)) {
        std::fprintf(stderr, "cannot read the log or the theme file\n");
        return 1;
    }
    // Used by index: 1 is the background of an unchanged value, 2 of a lower and 3 of a higher
    // one, 4 to 7 are the font colours that take turns over the columns, 8 is the heading
    // background. A short theme file leaves empty strings, so the indexes stay valid.
    std::vector<std::string> colors(9);
    const std::vector<std::string_view> themeLines = splitLines(themeText);
    for (std::size_t i = 0; i < 9 && i < themeLines.size(); ++i) {
        colors[i] = std::string(themeLines[i]);
    }
    const std::vector<std::string_view> lines = splitLines(log);

    std::vector<std::string> headings;
    int repeat = 1;
    if (!lines.empty()) {
        forFields(lines[0], [&](std::string_view t, bool last) {
            std::string h(t);
            // Compared with the first heading only, ignoring ASCII case, and not for the line's
            // last field. After "Engine Speed", a "speed" becomes "speed(repeat)1" and the next
            // match gets 2.
            if (!last && !t.empty() && !headings.empty()
                && upper(headings[0]).find(upper(t)) != std::string::npos) {
                h += "(repeat)" + std::to_string(repeat++);
            } else if (t.empty() && last) {
                // A heading line ending in a comma has an empty last field, so "RPM,Load," gets
                // "No Title" as its third heading.
                h = "No Title";
            }
            headings.push_back(h);
        });
    }
    // The table's size: the last row and column holding a field.
    std::size_t lastRow = 0;
    std::size_t lastCol = 0;
    for (std::size_t r = 1; r < lines.size(); ++r) {
        std::size_t c = 0;
        forFields(lines[r], [&](std::string_view t, bool) {
            ++c;
            if (!t.empty()) {
                lastRow = r;
                lastCol = std::max(lastCol, c);
            }
        });
    }
    // With no data in any row, the last heading that has text sets the width, and the table is the
    // heading row alone.
    if (lastCol == 0) {
        for (std::size_t c = headings.size(); c > 0; --c) {
            if (!headings[c - 1].empty()) {
                lastCol = c;
                break;
            }
        }
    }

    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::fprintf(stderr, "cannot create %s\n", argv[2]);
        return 1;
    }
    // Static because a megabyte is much for the stack and the buffer must last until fclose.
    // setvbuf has to come before the first write to the stream.
    static char outBuffer[1 << 20];
    std::setvbuf(out, outBuffer, _IOFBF, sizeof outBuffer);
    std::string row
        = "<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" style=\"border-collapse: "
          "collapse\" bordercolor=\"#111111\" width=\"100%\" id=\"AutoNumber1\">\r\n";
    row += "<tr>\r\n";
    for (std::size_t c = 1; c <= lastCol; ++c) {
        // Columns 1, 2, 3 and 4 take font colours 5, 6, 7 and 4. The rows below count from 0 and
        // use k + 1, so a cell has its heading's colour.
        row += "<td bgcolor=\"" + colors[8] + "\"><b><font color=\"" + colors[4 + c % 4] + "\">";
        appendEscaped(row, c <= headings.size() ? headings[c - 1] : std::string());
        row += "</font></b></td>\r\n";
    }
    row += "</tr>\r\n";
    std::fwrite(row.data(), 1, row.size(), out);

    std::vector<std::string> texts(lastCol);
    std::vector<double> above(lastCol);
    std::vector<double> values(lastCol);
    for (std::size_t r = 1; r <= lastRow; ++r) {
        // A row with fewer fields than lastCol would otherwise keep texts of the row before.
        for (std::string& t : texts) {
            t.clear();
        }
        std::size_t c = 0;
        forFields(lines[r], [&](std::string_view t, bool) {
            // Empty fields can lie beyond lastCol, which counts only columns holding text.
            if (c < lastCol) {
                double v = 0;
                if (wholeNumber(t, v)) {
                    char buf[32];
                    // Writes numbers in their shortest form within 15 digits: "12.50" becomes
                    // "12.5" and "1e3" becomes "1000".
                    const auto end
                        = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15)
                              .ptr;
                    texts[c].assign(buf, end);
                } else {
                    texts[c].assign(t);
                }
            }
            ++c;
        });
        row.clear();
        row += "<tr>\r\n";
        for (std::size_t k = 0; k < lastCol; ++k) {
            // Read from the shown text, not from v, so values equal in their 15 digits count as
            // unchanged. A time such as "12:30" counts as 12.
            values[k] = trendValue(texts[k]);
            const std::string* background = &colors[1];
            // The first data row has nothing above it; compared with the zeros that above starts
            // with, its positive values would show as rises.
            if (r >= 2) {
                // 12 under 10 takes colour 3, 9 under 12 takes colour 2.
                background = values[k] < above[k] ? &colors[2]
                    : values[k] > above[k]        ? &colors[3]
                                                  : &colors[1];
            }
            row += "<td bgcolor=\"";
            row += *background;
            row += "\"><font color=\"";
            row += colors[4 + (k + 1) % 4];
            row += "\">";
            appendEscaped(row, texts[k]);
            row += "</font></td>\r\n";
        }
        row += "</tr>\r\n";
        std::fwrite(row.data(), 1, row.size(), out);
        // This row becomes the one above; the old buffer is wholly overwritten in the next turn,
        // so nothing is allocated.
        std::swap(above, values);
    }
    std::fputs("</table>\r\n", out);
    // fclose writes out what is still buffered, so a failure of that last write shows in its
    // result.
    return std::fclose(out) == 0 ? 0 : 1;
}
