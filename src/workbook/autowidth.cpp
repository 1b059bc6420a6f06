// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbook/autowidth.h"

#include "core/error.h"
#include "core/fileerrors.h"
#include "core/numbers.h"
#include "core/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace pelorix {

// Keeps column widths in a text file of the install folder, one number a line, where the first
// line belongs to column 1. UpdateAutoWidths writes that file from a sheet or deletes it, and
// ApplyAutoWidths sets the widths of a sheet from it. Both build the path here, so they work on
// the same file.
QString autoWidthPath(const QString& installFolder)
{
    return installFolder + QStringLiteral("/autowidth.dat");
}

void ApplyAutoWidths(Worksheet& sheet, const QString& installFolder)
{
    const QString path = autoWidthPath(installFolder);
    if (!QFileInfo::exists(path)) {
        return;
    }
    const QStringList lines = readTextLines(path);
    int col = 1;
    for (const QString& line : lines) {
        // Lines "10", "", "20" set column 1 only, as reading stops at the gap.
        if (line.isEmpty()) {
            break;
        }
        // Only an edited file holds such a value; wrapping it round would give a column a
        // width nobody wrote.
        const int width = std::clamp(textToInt(line), int(std::numeric_limits<std::int16_t>::min()),
            int(std::numeric_limits<std::int16_t>::max()));
        // The clamp makes this cast lossless: 40000 arrives here as 32767.
        sheet.setColumnWidth(col, std::int16_t(width));
        ++col;
    }
}

void UpdateAutoWidths(const Worksheet& sheet, const QString& installFolder, Prompts& prompts)
{
    const QString path = autoWidthPath(installFolder);
    if (prompts.confirm(
            QStringLiteral("Do you wish to remove AutoWidth List?"), Prompts::Buttons::YesNo)) {
        // remove() also fails when there is no file, so an error is raised only if the file still
        // exists afterwards.
        QFile file(path);
        // A list that stayed would still be applied to every import.
        if (!file.remove() && QFileInfo::exists(path)) {
            throw fileError(FileStep::Delete, path, file.errorString());
        }
        return;
    }
    if (!prompts.confirm(
            QStringLiteral("Do you wish to update AutoWidth List?"), Prompts::Buttons::YesNo)) {
        return;
    }
    QStringList lines;
    const int lastCol = sheet.LastCol();
    lines.reserve(lastCol);
    // Goes through the columns in order without gaps, because a line's position is its column
    // number.
    for (int c = 1; c <= lastCol; ++c) {
        lines << QString::number(sheet.ColumnWidth(c));
    }
    writeTextFile(path, lines);
}

} // namespace pelorix
