// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "xlsread/zipbookreader.h"

namespace pelorix {

class BookArchive;

/// Reads the first table of an .ods archive into book, repeated rows and cells written out as
/// often as they repeat. Throws Error with the reason when it cannot: a workbook saved with a
/// password, one that repeats past what a sheet holds.
void readOdsBook(BookArchive& archive, ZipBookReader& book);

} // namespace pelorix
