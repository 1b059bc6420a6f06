// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "benchimport.h"
#include "benchsupport.h"
#include "charts/multichart.h"
#include "core/session.h"
#include "core/workbook.h"

#include <QStringList>
#include <array>

namespace pelorix {

/// The first columns after the first, four to a chart, as the benchmarks chart them.
inline std::array<QStringList, TMultiChart::charts> chartedColumns(
    const Workbook& book, int columns)
{
    std::array<QStringList, TMultiChart::charts> names;
    for (int i = 0; i < columns; ++i) {
        names[std::size_t(i / 4)].append(book.ColumnHeading(i + 2));
    }
    return names;
}

/// A session without windows holding one imported log, as the window benchmarks start.
struct BenchSession {
    BenchPrompts prompts { true };
    InstallRec settings;
    Session session { settings, prompts };

    /// False (the error told) when log cannot be read.
    bool load(const QString& log) { return importInto(session.book(), log, prompts); }
};

} // namespace pelorix
