// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <utility>

namespace pelorix {

class Worksheet;

// What Copy and Paste put through the clipboard: a sheet's cells as tab-separated text, and
// such text back into a sheet.

/// The selected block as tab-separated text, CR LF between rows; fields holding a tab, a line
/// end or a quote are quoted as spreadsheet programs do.
QString selectionText(const Worksheet& sheet);
/// Puts tab-separated text into the sheet with its top-left at the active cell; fields that
/// are wholly numbers become number cells.
void pasteText(Worksheet& sheet, const QString& text);
/// pasteText with its top-left at row, col.
void pasteTextAt(Worksheet& sheet, int row, int col, const QString& text);
/// The rows and columns (in that order) that pasting text covers; 0, 0 for no text.
std::pair<int, int> pasteExtent(const QString& text);

} // namespace pelorix
