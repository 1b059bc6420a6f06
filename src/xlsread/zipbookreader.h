// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "xlsread/cellvalues.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelorix {

/// The first worksheet of an .xlsx or .ods workbook (a zip of XML parts), read whole: the
/// cells that hold something, each as its text in UTF-8.
class ZipBookReader {
public:
    /// A part unpacks to at most this many times its packed size once past 64 MB (sheet XML
    /// packs about tenfold), and a workbook to at most maxUnpackedBytes: a zip bomb ends here.
    static constexpr std::int64_t maxRatio = 200;
    static constexpr std::int64_t maxUnpackedBytes = std::int64_t(4) << 30;

    /// Reads the workbook; throws Error with the reason (what follows the file's name in the
    /// message) when it cannot be read.
    explicit ZipBookReader(const QString& path);
    /// An empty book, for the sheet part readers below.
    ZipBookReader() = default;

    /// What a worksheet part of an .xlsx is read against: the workbook's shared strings, the
    /// date style of each cell format (by the cells' s index) and the date system.
    struct SheetContext {
        std::vector<std::string> shared;
        std::vector<DateStyle> styles;
        bool system1904 = false;
    };
    /// The two readers of a worksheet part, which must read it alike (the tests compare them):
    /// the byte scanner, false when it leaves the part to the XML reader, and the XML reader,
    /// which throws Error with the reason when the part is not well-formed. Both add the
    /// cells to into; they throw Error when a cell lies past what a sheet holds.
    static bool scanSheetPart(
        std::string_view xml, const SheetContext& context, ZipBookReader& into);
    static void readSheetPart(
        const QByteArray& xml, const SheetContext& context, ZipBookReader& into);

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

    /// Whether a file begins as a zip archive does.
    static bool looksLikeZip(const QString& path);
    /// Whether a file is a workbook saved with a password: an encrypted .xlsx is an OLE
    /// container with an "EncryptedPackage" stream in place of the zip.
    static bool isEncryptedPackage(const QString& path);

private:
    friend class BookParts;
    void add(std::uint32_t row, std::uint32_t column, std::string_view utf8);

    std::vector<CellRef> m_cells;
    std::string m_pool;
    std::uint32_t m_rows = 0;
    std::uint32_t m_columns = 0;
};

} // namespace pelorix
