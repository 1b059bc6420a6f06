// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workbook.h"
#include "workbook/fieldsyntax.h"
#include "workbook/textdecoding.h"

#include <cstddef>

namespace pelorix {

/// How the parser splits fields and reads their numbers.
struct ParseRules {
    FieldSyntax syntax;
    char decimalMark = '.';
    bool trim = false;
};

/// The cells of whole lines of the file, kept per column as the sheet wants them; rows are
/// counted from the block's first line.
struct ParsedBlock : ParsedCells {
    std::size_t rows = 0; // lines in the block, empty ones included
};

/// Where a block's lines go and the room its columns take.
struct BlockPlace {
    std::size_t headingCols = 0; // the columns of the heading, the ones rows are reserved in
    std::size_t reserveRows = 0; // rows to make room for in each of them
    std::size_t directCols = 0; // columns filled straight into the sheet's blocks
    std::size_t blockNumber = 0; // the block row the lines begin
};

/// Turns the whole lines in [begin, end) into cells; *end must be readable and hold a line
/// end, so the scan needs no bound check. With place.directCols, the lines are the rows of
/// block row place.blockNumber that no other parse fills: the cells of their first directCols
/// columns go straight into blocks that the sheet takes as they are. Throws NotUtf8 when a
/// UTF-8 field is not UTF-8.
void parseBlock(const unsigned char* begin, const unsigned char* end, Encoding encoding,
    const ParseRules& rules, const BlockPlace& place, ParsedBlock& out);

} // namespace pelorix
