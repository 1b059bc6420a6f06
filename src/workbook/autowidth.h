// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/prompts.h"
#include "core/workbook.h"

#include <QString>

namespace pelorix {

/// The auto-width list file of an install folder: folder + "/autowidth.dat".
QString autoWidthPath(const QString& installFolder);

/// Applies the list to columns 1, 2, ... of sheet when the file exists; an empty line ends it.
/// A line that is not a whole number throws the invalid-integer Error (the columns before it
/// keep the widths already set); a value beyond the 16-bit width range is clamped to it.
void ApplyAutoWidths(Worksheet& sheet, const QString& installFolder);

/// The grid command "&Update Auto Widths": asks whether to remove the list, else whether to
/// update it, then deletes it or writes ColumnWidth(1..LastCol) whole. Throws Error with the
/// system's text when the file cannot be written or removed.
void UpdateAutoWidths(const Worksheet& sheet, const QString& installFolder, Prompts& prompts);

} // namespace pelorix
