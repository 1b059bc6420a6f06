// SPDX-License-Identifier: GPL-3.0-or-later
#include "xlsread/zipbookreader.h"

#include "core/error.h"
#include "xlsread/bookarchive.h"
#include "xlsread/odsbook.h"
#include "xlsread/xlsxbook.h"

#include <QFile>
#include <algorithm>

namespace pelorix {

// Gathers a sheet's cells, their texts packed end to end in one pool that each cell points into by
// offset and size. The constructor picks the format by which part the archive holds and passes
// itself to that format's reader to be filled. The static checks look only at a file's leading
// bytes and need no book.
ZipBookReader::ZipBookReader(const QString& path)
{
    BookArchive archive(path);
    if (archive.has(QStringLiteral("xl/workbook.xml"))) {
        readXlsxBook(archive, *this);
    } else if (archive.has(QStringLiteral("content.xml"))) {
        readOdsBook(archive, *this);
    } else {
        throw Error(notABookReason());
    }
}

bool ZipBookReader::looksLikeZip(const QString& path)
{
    QFile file(path);
    // A file shorter than four bytes yields a shorter array, which compares unequal.
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("PK\x03\x04", 4);
}

bool ZipBookReader::isEncryptedPackage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)
        || file.read(8) != QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        return false;
    }
    // The stream's name stands in the container's directory, which such small files keep near
    // the start; a look at the first megabytes is enough.
    const QByteArray head = file.read(qint64(8) << 20);
    QByteArray name; // UTF-16LE, as the directory holds it
    for (char ch : std::string_view("EncryptedPackage")) {
        name.append(ch).append('\0');
    }
    return head.contains(name);
}

void ZipBookReader::clear()
{
    m_cells.clear();
    m_pool.clear();
    m_rows = 0;
    m_columns = 0;
}

void ZipBookReader::add(std::uint32_t row, std::uint32_t column, std::string_view utf8)
{
    // Comes before the limits, so an empty cell far out neither throws nor widens the sheet.
    if (utf8.empty()) {
        return;
    }
    if (column >= maxColumns || row >= maxRows) {
        throw Error(oversizedSheetReason());
    }
    if (m_pool.size() + utf8.size() > 0xffffffffu) {
        throw Error(oversizedBookReason());
    }
    // The offset is the pool's size before the append: "ab" then "cde" get offsets 0 and 2.
    m_cells.push_back({ row, column, std::uint32_t(m_pool.size()), std::uint32_t(utf8.size()) });
    m_pool.append(utf8);
    m_rows = std::max(m_rows, row + 1);
    m_columns = std::max(m_columns, column + 1);
}

} // namespace pelorix
