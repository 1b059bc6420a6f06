// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbook/textdecoding.h"

#include <cstdint>

namespace pelorix {

namespace {

using Byte = unsigned char;

// Windows-1252 from 0x80 to 0x9F; the five bytes it leaves undefined keep their own code
// point, so no byte is lost.
constexpr char16_t cp1252High[32]
    = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
          0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
          0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

} // namespace

bool decodeUtf8(const Byte* s, std::size_t n, std::vector<char16_t>& out)
{
    out.clear();
    // No sequence gives more UTF-16 units than it has bytes (four bytes give two), so out does not
    // grow again.
    out.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        const Byte c = s[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        std::uint32_t cp = 0;
        std::size_t len = 0;
        std::uint32_t min = 0;
        // The lead bytes 0xC0 and 0xC1 could only begin overlong forms; they fall through to the
        // last branch, as does a stray continuation byte.
        if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1Fu;
            len = 2;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0Fu;
            len = 3;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07u;
            len = 4;
            min = 0x10000;
        } else {
            return false;
        }
        // Checked before the continuation bytes are read, so a sequence cut short by the end of
        // the input fails without reading past s + n.
        if (n - i < len) {
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            const Byte cc = s[i + k];
            if ((cc & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        // E0 80 80 passes the checks above but gives cp 0, below its min of 0x800, and is refused
        // here as overlong.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        // U+1F600 leaves 0xF600, which splits into the pair D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += len;
    }
    return true;
}

void decodeCp1252(const Byte* s, std::size_t n, std::vector<char16_t>& out)
{
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Byte c = s[i];
        // 0x80 becomes U+20AC through the table, while 0xE9 is its own code point.
        out[i] = c >= 0x80 && c < 0xA0 ? cp1252High[c - 0x80] : char16_t(c);
    }
}

QString decodedText(const Byte* b, std::size_t n, Encoding encoding)
{
    std::vector<char16_t> scratch;
    if (encoding == Encoding::utf8) {
        if (!decodeUtf8(b, n, scratch)) {
            throw NotUtf8 {};
        }
    } else {
        decodeCp1252(b, n, scratch);
    }
    // QString copies the units, so scratch may end here; the explicit length keeps embedded zero
    // characters.
    return QString(reinterpret_cast<const QChar*>(scratch.data()), qsizetype(scratch.size()));
}

} // namespace pelorix
