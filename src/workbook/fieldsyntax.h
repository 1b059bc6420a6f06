// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a line of a text log splits into fields, shared by the dialect finder, the heading and
// units rows and the block parser, so that all three split a line the same way.

#include <cstddef>
#include <string_view>
#include <vector>

namespace pelorix {

struct FieldSyntax {
    unsigned char separator = ',';
    bool quoted = false;
};

inline bool isLineEndByte(unsigned char c) { return c == '\n' || c == '\r'; }

/// For a field that opens with a quote at p: where its closing quote is (a quote not
/// doubled), or null when the line (or the bytes up to end) ends first. An unclosed quote is
/// an ordinary character of an unquoted field.
inline const unsigned char* closingQuote(const unsigned char* p, const unsigned char* end)
{
    for (++p; p < end && !isLineEndByte(*p); ++p) {
        if (*p == '"') {
            if (p + 1 < end && p[1] == '"') {
                ++p;
                continue;
            }
            return p;
        }
    }
    return nullptr;
}

/// Appends what a quoted field holds: the bytes between the quotes at open and close with
/// each doubled quote made one.
inline void appendUnquoted(
    const unsigned char* open, const unsigned char* close, std::vector<unsigned char>& out)
{
    for (const unsigned char* p = open + 1; p < close; ++p) {
        out.push_back(*p);
        if (*p == '"') {
            ++p; // the second of a doubled quote
        }
    }
}

/// Where the field that begins at p ends (at its separator or the line's end), taking a
/// quoted field whole; sets quote to its opening quote, or null when it is not quoted.
inline const unsigned char* fieldEnd(const unsigned char* p, const unsigned char* end,
    const FieldSyntax& syntax, const unsigned char*& quote, const unsigned char*& close)
{
    quote = nullptr;
    close = nullptr;
    if (syntax.quoted) {
        const unsigned char* q = p;
        while (q < end && (*q == ' ' || *q == '\t')) {
            ++q;
        }
        if (q < end && *q == '"') {
            if (const unsigned char* c = closingQuote(q, end)) {
                quote = q;
                close = c;
                p = c + 1;
            }
        }
    }
    while (p < end && *p != syntax.separator && !isLineEndByte(*p)) {
        ++p;
    }
    return p;
}

/// Narrows the field [from, to) that fieldEnd found to what its quotes hold, the bytes after
/// the closing quote kept, when it is quoted (quote set): they are then in unquoted.
inline void unquoteField(const unsigned char* quote, const unsigned char* close,
    const unsigned char*& from, const unsigned char*& to, std::vector<unsigned char>& unquoted)
{
    if (!quote) {
        return;
    }
    unquoted.clear();
    appendUnquoted(quote, close, unquoted);
    unquoted.insert(unquoted.end(), close + 1, to);
    from = unquoted.data();
    to = from + unquoted.size();
}

/// A field without its leading and trailing blanks and control characters.
inline void trimBlanks(const unsigned char*& begin, const unsigned char*& end)
{
    while (begin < end && *begin <= ' ') {
        ++begin;
    }
    while (end > begin && end[-1] <= ' ') {
        --end;
    }
}

/// A field's bytes without leading and trailing blanks and control characters.
inline std::string_view trimmedBytes(std::string_view s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') {
        ++b;
    }
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') {
        --e;
    }
    return s.substr(b, e - b);
}

/// Calls fn with each field of one line (without its line end), trimmed; a quoted field
/// without its quotes, its doubled quotes left as they are (what the finder judges of a field
/// does not depend on them).
template <class Fn> void forEachField(std::string_view line, const FieldSyntax& syntax, Fn&& fn)
{
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const auto* const end = p + line.size();
    for (;;) {
        const unsigned char* quote = nullptr;
        const unsigned char* close = nullptr;
        const unsigned char* f = p;
        p = fieldEnd(p, end, syntax, quote, close);
        const unsigned char* b = quote ? quote + 1 : f;
        const unsigned char* e = quote ? close : p;
        fn(trimmedBytes(std::string_view(reinterpret_cast<const char*>(b), std::size_t(e - b))));
        if (p >= end || *p != syntax.separator) {
            break;
        }
        ++p;
    }
}

} // namespace pelorix
