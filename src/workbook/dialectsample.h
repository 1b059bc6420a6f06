// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workbook/fieldsyntax.h"

#include <QByteArrayView>
#include <cstddef>
#include <string_view>
#include <vector>

namespace pelorix {

/// The first lines of a log as the dialect finder and the logger formats look at them: bytes,
/// not yet decoded, split at LF, CR LF or a lone CR; a last line the sample cuts is left out.
class DialectSample {
public:
    DialectSample(QByteArrayView head, bool whole);

    const std::vector<std::string_view>& lines() const { return m_lines; }
    std::size_t size() const { return m_lines.size(); }
    std::string_view line(std::size_t i) const { return m_lines[i]; }

    /// Whether the field is a number by the import's test with that decimal mark.
    static bool isNumber(std::string_view field, char decimalMark);
    /// Whether line i reads as headings: more texts than numbers (written with either mark).
    bool looksLikeHeadings(std::size_t i, const FieldSyntax& syntax) const;
    /// Whether line i holds text and no number: a units or names row.
    bool isTextRow(std::size_t i, const FieldSyntax& syntax, char decimalMark) const;
    /// The text rows right below line heading, at most max of them, when a line with a number
    /// follows them; 0 otherwise (a log of texts has no units rows).
    int textRowsBelow(
        std::size_t heading, const FieldSyntax& syntax, char decimalMark, int max) const;

private:
    std::vector<std::string_view> m_lines;
};

} // namespace pelorix
