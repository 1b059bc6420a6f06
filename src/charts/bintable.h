// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/rowexpression.h"
#include "core/workbook.h"

#include <QByteArray>
#include <QString>
#include <limits>
#include <vector>

namespace pelorix {

/// The bins along one side of a table: bin i holds edges[i] <= v < edges[i + 1], the last one
/// its upper edge too.
struct BinAxis {
    std::vector<double> edges;

    int count() const { return edges.size() < 2 ? 0 : int(edges.size()) - 1; }
    /// The bin of v; -1 outside the edges.
    int binOf(double v) const;
    /// n bins of equal width from lo to hi; one bin when lo equals hi.
    static BinAxis equalWidth(double lo, double hi, int n);
    /// The bins between edges typed by the user; throws Error unless there are at least two,
    /// rising.
    static BinAxis typed(const std::vector<double>& edges);
};

/// The values of Z that fell into one cell of the table.
struct BinCell {
    int count = 0;
    double sum = 0;
    double minimum = std::numeric_limits<double>::infinity();
    double maximum = -std::numeric_limits<double>::infinity();
    double mean() const { return count ? sum / count : std::numeric_limits<double>::quiet_NaN(); }
};

/// What a table cell shows.
enum class BinStatistic { Mean, Count, Minimum, Maximum };

/// The statistic of a cell; NaN for an empty cell, whose count is 0.
double statisticOf(const BinCell& cell, BinStatistic statistic);

/// What to tabulate: the X, Y and Z columns; per side either a number of equal bins over the
/// range of the values counted, or typed edges; rows left out by the filter's mask.
struct BinTableRequest {
    int xCol = 0;
    int yCol = 0;
    int zCol = 0;
    int xBins = 16;
    int yBins = 16;
    std::vector<double> xEdges; // typed edges in place of xBins when not empty
    std::vector<double> yEdges;
    RowMask mask; // empty: every row
};

/// A table of Z by bins of X and Y.
struct BinTable {
    QString xName;
    QString yName;
    QString zName;
    BinAxis x;
    BinAxis y;
    std::vector<BinCell> cells; // [xi * y.count() + yi]

    const BinCell& at(int xi, int yi) const { return cells[std::size_t(xi * y.count() + yi)]; }
    /// The number of rows counted into the table.
    int counted() const;
};

/// Tabulates rows 1..LastRow of sheet: rows the mask leaves out, or with no number in X, Y
/// or Z, are not counted; equal bins run from the lowest to the highest X (and Y) of the rows
/// that are.
BinTable buildBinTable(const Worksheet& sheet, const BinTableRequest& request);

/// The table as the batch tool and Save as CSV write it: the header
/// "X_low,X_high,Y_low,Y_high,count,mean,min,max" with the X and Y column names, then one row
/// per cell that holds values, X bins outer, numbers in %.15g; UTF-8, CR LF.
QByteArray binTableCsv(const BinTable& table);

/// The table as tab-separated text for the clipboard: a row of X bins, then a row per Y bin
/// from the highest, each cell's statistic; empty cells stay empty.
QString binTableText(const BinTable& table, BinStatistic statistic);

/// Bin edges typed by the user: numbers between commas, semicolons or blanks; throws Error
/// naming the first that is not a number.
std::vector<double> parseEdges(const QString& text);

} // namespace pelorix
