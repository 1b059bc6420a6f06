// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace pelorix {

/// The first worksheet of an .xls workbook, read through FreeXL.
class XlsReader {
public:
    /// Opens the workbook; throws Error with the reason (what follows the file's name in the
    /// message, e.g. "is password protected") when it cannot be read.
    explicit XlsReader(const QString& path);
    ~XlsReader();
    XlsReader(const XlsReader&) = delete;
    XlsReader& operator=(const XlsReader&) = delete;

    /// Whether a file begins as the compound files .xls workbooks are kept in do.
    static bool isCompoundFile(const QString& path);

    /// Rows and columns of the first worksheet (0 and 0 when it holds nothing).
    unsigned rows() const { return m_rows; }
    unsigned columns() const { return m_columns; }

    /// The cell at row, column (both from 0) as text: a double in %.15g form, an integer in
    /// decimal, a boolean TRUE or FALSE, texts as the workbook holds them, dates and times as
    /// "YYYY-MM-DD hh:mm:ss" (the date alone at midnight, "hh:mm:ss" for a time), an empty
    /// cell empty.
    /// Throws Error with the reason when the cell cannot be read.
    QString cellText(unsigned row, unsigned column) const;
    /// Room for a number cell's text.
    using NumberBuffer = std::array<char, 32>;
    /// cellText in UTF-8, without a copy: the text lives in buffer (numbers) or in the
    /// workbook's own memory until the reader ends.
    std::string_view cellUtf8(unsigned row, unsigned column, NumberBuffer& buffer) const;

private:
    const void* m_handle = nullptr;
    unsigned m_rows = 0;
    unsigned m_columns = 0;
    std::vector<std::pair<unsigned, unsigned>> m_booleans; // cells holding TRUE or FALSE
};

} // namespace pelorix
