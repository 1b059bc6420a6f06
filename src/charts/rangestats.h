// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/rowexpression.h"
#include "core/workbook.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace pelorix {

/// One series over a range of rows: the lowest, highest and mean of its number cells (a text
/// or an empty cell is no value), how many those are, and its cells at both ends as the grid
/// shows them.
struct RangeStats {
    int numbers = 0;
    double minimum = 0;
    double maximum = 0;
    double mean = 0;
    QString first;
    QString last;
};

/// One series asked of the statistics: a column of a sheet over rows first..last of it (held
/// within the sheet's rows), leaving out the rows mask leaves out (an empty mask none).
struct StatsRequest {
    const Worksheet* sheet = nullptr;
    int col = 0;
    int first = 1;
    int last = 1;
    const RowMask* mask = nullptr;
};

/// The statistics of one request.
RangeStats rangeStats(const StatsRequest& request);

/// The statistics of every request, worked on several processors for long ranges.
std::vector<RangeStats> rangeStats(const std::vector<StatsRequest>& requests);

/// The table as text: a line of headings, then one line a row; fields between tabs, lines
/// ended by CR LF as spreadsheets paste them; a tab or line end inside a field becomes a blank.
QString tabSeparated(const QStringList& headings, const std::vector<QStringList>& rows);

/// A number of the statistics as the table shows it: the grid's text, means to four decimals.
QString statsNumber(double value, bool mean);

} // namespace pelorix
