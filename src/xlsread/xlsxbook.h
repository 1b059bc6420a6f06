// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "xlsread/cellvalues.h"
#include "xlsread/zipbookreader.h"

#include <QByteArray>
#include <string>
#include <string_view>
#include <vector>

namespace pelorix {

class BookArchive;

/// What a worksheet part of an .xlsx is read against: the workbook's shared strings, the date
/// style of each cell format (by the cells' s index) and the date system.
struct XlsxSheetContext {
    std::vector<std::string> shared;
    std::vector<DateStyle> styles;
    bool system1904 = false;
};

/// The two readers of a worksheet part, which must read it alike (the tests compare them): the
/// byte scanner, false when it leaves the part to the XML reader, and the XML reader, which
/// throws Error with the reason when the part is not well-formed. Both add the cells to into;
/// they throw Error when a cell lies past what a sheet holds.
bool scanXlsxSheetPart(std::string_view xml, const XlsxSheetContext& context, ZipBookReader& into);
void readXlsxSheetPart(const QByteArray& xml, const XlsxSheetContext& context, ZipBookReader& into);

/// Reads the first worksheet of an .xlsx archive into book: its shared strings, the date
/// styles of its cell formats and the sheet part. Throws Error with the reason when it cannot.
void readXlsxBook(BookArchive& archive, ZipBookReader& book);

} // namespace pelorix
