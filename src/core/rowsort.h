// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace pelorix {

class CellColumn;
class TextPool;

/// How a sort reordered the rows of a block, counted from firstRow: row to[i] of columns
/// col1..col2 took the cells that were in row from[order[i]], and the other rows of the span
/// (rows 0 to span - 1) were left empty. Only rows that held something are listed, so a sort
/// of far-apart cells keeps no entry for the rows between them; when every row of the span
/// is one of them, from and to stay empty and stand for 0, 1, 2, ... An empty order moved
/// nothing.
struct RowOrder {
    int firstRow = 1;
    int col1 = 1;
    int col2 = 0;
    std::uint32_t span = 0;
    std::vector<std::uint32_t> order;
    std::vector<std::uint32_t> from; // rising
    std::vector<std::uint32_t> to; // rising
};

/// The sort of a sheet's rows, on the columns that hold its cells (cols[0] is column 1) and the
/// pool their texts are in.
namespace rowsort {

/// Reorders rows row1..row2 of columns col1..col2 (row1 <= row2, col1 <= col2) by ascending or
/// descending value of the column keyCol, which must lie in the block: stable, numbers before
/// texts, texts without regard to case, empty cells last either way. Answers the order it
/// applied, empty when nothing moved.
RowOrder sortBlock(std::vector<CellColumn>& cols, const TextPool& pool, int row1, int col1,
    int row2, int col2, int keyCol, bool ascending);
/// Applies an order sortBlock answered (one that moved rows) again, or takes it back when
/// inverse.
void applyOrder(std::vector<CellColumn>& cols, const RowOrder& order, bool inverse);

} // namespace rowsort

} // namespace pelorix
