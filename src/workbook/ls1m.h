// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/prompts.h"
#include "core/workbook.h"

namespace pelorix {

/// The LS1m check on a sheet just imported: where the sheet has an LS1m log's shape (rows of
/// text above rows of numbers, a workbook's number texts counting as numbers), offers to turn
/// its name and unit rows into headings; answers false when the user refused an offered
/// conversion (the sheet then stays exactly as imported).
bool CheckLs1m(Worksheet& sheet, Prompts& prompts);

/// The rows 1 in columns 1..100 removed, the cells below moving up; later columns stay.
void RemoveTopRow(Worksheet& sheet);

} // namespace pelorix
