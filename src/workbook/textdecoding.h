// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstddef>
#include <vector>

namespace pelorix {

/// How the bytes of a text log are read as characters.
enum class Encoding { utf8, cp1252 };

/// A UTF-8 read met a byte sequence that is not UTF-8: the file is read again as
/// Windows-1252.
struct NotUtf8 { };

/// Decodes s[0, n) as UTF-8 into out; false at the first sequence that is not UTF-8
/// (overlong forms, surrogates and code points above U+10FFFF included).
bool decodeUtf8(const unsigned char* s, std::size_t n, std::vector<char16_t>& out);

/// Decodes s[0, n) as Windows-1252 into out, every byte one character.
void decodeCp1252(const unsigned char* s, std::size_t n, std::vector<char16_t>& out);

/// The text of s[0, n) in encoding; throws NotUtf8.
QString decodedText(const unsigned char* s, std::size_t n, Encoding encoding);

} // namespace pelorix
