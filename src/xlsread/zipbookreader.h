// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelorix {

/// The first worksheet of an .xlsx or .ods workbook (a zip of XML parts), read whole: the
/// cells that hold something, each as its text in UTF-8. The archive is bookarchive.h's, the
/// readers of the two formats are xlsxbook.h's and odsbook.h's.
class ZipBookReader {
public:
    /// Rows and columns a sheet holds.
    static constexpr std::uint64_t maxRows = 0x7ffffffe;
    static constexpr std::uint64_t maxColumns = 65536;

    /// Reads the workbook; throws Error with the reason (what follows the file's name in the
    /// message) when it cannot be read.
    explicit ZipBookReader(const QString& path);
    /// An empty book, for the sheet part readers.
    ZipBookReader() = default;

    struct CellRef {
        std::uint32_t row; // from 0
        std::uint32_t column; // from 0
        std::uint32_t offset; // of the text in the reader's pool
        std::uint32_t size;
    };
    /// Rows and columns up to the last cell that holds something.
    std::uint32_t rows() const { return m_rows; }
    std::uint32_t columns() const { return m_columns; }
    /// The cells in the order the sheet holds them (row by row).
    const std::vector<CellRef>& cells() const { return m_cells; }
    std::string_view text(const CellRef& cell) const
    {
        return std::string_view(m_pool).substr(cell.offset, cell.size);
    }

    /// Adds a cell that holds utf8 (an empty text adds nothing); throws Error when it lies past
    /// what a sheet holds or the texts grow past what the book holds.
    void add(std::uint32_t row, std::uint32_t column, std::string_view utf8);
    /// Drops every cell, for a reader that starts the sheet again.
    void clear();

    /// Whether a file begins as a zip archive does.
    static bool looksLikeZip(const QString& path);
    /// Whether a file is a workbook saved with a password: an encrypted .xlsx is an OLE
    /// container with an "EncryptedPackage" stream in place of the zip.
    static bool isEncryptedPackage(const QString& path);

private:
    std::vector<CellRef> m_cells;
    std::string m_pool;
    std::uint32_t m_rows = 0;
    std::uint32_t m_columns = 0;
};

} // namespace pelorix
