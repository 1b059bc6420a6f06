// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/prompts.h"
#include "core/workbook.h"

namespace pelorix {

/// The LS1m check on a sheet just imported: offers to turn the name and unit rows of an LS1m
/// log into headings; answers false when the user refused an offered conversion (the sheet
/// then stays exactly as imported).
bool CheckLs1m(Worksheet& sheet, Prompts& prompts);

/// The rows 1 in columns 1..100 removed, the cells below moving up; later columns stay.
void RemoveTopRow(Worksheet& sheet);

} // namespace pelorix
