// SPDX-License-Identifier: GPL-3.0-or-later
// The .xlsx/.ods reader in this process. A workbook (an input that begins as a zip does) is
// read whole: it ends in cells inside the size the reader answers, or in one Error. Any other
// input is a worksheet part, read by both of the reader's sheet readers: where the XML reader
// takes it as well-formed and the byte scanner takes it at all, the two read the same cells.
#include "core/error.h"
#include "fuzzsupport.h"
#include "xlsread/xlsxbook.h"
#include "xlsread/zipbookreader.h"

#include <QStringList>

using namespace pelorix;

namespace {

// The cells read, or the text of the Error that ended the reading.
struct Reading {
    QStringList cells;
    QString error;
    bool operator==(const Reading&) const = default;
};

QStringList cellsOf(const ZipBookReader& book)
{
    QStringList cells;
    for (const ZipBookReader::CellRef& c : book.cells()) {
        FUZZ_CHECK(c.row < book.rows() && c.column < book.columns() && c.size > 0);
        const std::string_view text = book.text(c);
        cells << QString::number(c.row) + u',' + QString::number(c.column) + u' '
                + QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    return cells;
}

template <class Read> Reading reading(Read&& read)
{
    ZipBookReader book;
    Reading r;
    try {
        read(book);
        r.cells = cellsOf(book);
    } catch (const Error& e) {
        r.error = e.text();
    }
    return r;
}

const XlsxSheetContext& context()
{
    static const XlsxSheetContext c {
        { "one", "two", "" },
        { DateStyle::None, DateStyle::DateTime, DateStyle::Time, DateStyle::Date },
        false,
    };
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.starts_with("PK")) {
        const QString path = fuzz::writeInput("input.xlsx", data, size);
        try {
            const ZipBookReader book(path);
            cellsOf(book);
        } catch (const Error& e) {
            FUZZ_CHECK(!e.text().isEmpty());
        }
        return 0;
    }
    const QByteArray part(bytes.data(), qsizetype(bytes.size()));
    const Reading read
        = reading([&](ZipBookReader& book) { readXlsxSheetPart(part, context(), book); });
    const Reading scan = reading([&](ZipBookReader& book) {
        if (!scanXlsxSheetPart(bytes, context(), book)) {
            throw Error(QStringLiteral("declined"));
        }
    });
    if (scan.error == u"declined" || read.error == u"is damaged and cannot be read") {
        return 0;
    }
    if (!(scan == read)) {
        std::fprintf(stderr, "scanner: %s\nXML reader: %s\n",
            qPrintable(scan.cells.join(u'|') + u' ' + scan.error),
            qPrintable(read.cells.join(u'|') + u' ' + read.error));
    }
    FUZZ_CHECK(scan == read);
    return 0;
}
