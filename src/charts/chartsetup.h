// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/chartdata.h"
#include "core/workbook.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace pelorix {

/// The charts the multi-chart view stacks.
inline constexpr int stackedCharts = 5;

/// One name in a graph box: a column heading, of the sheet active when the charts are built
/// (sheet null) or of another open sheet, whose run is drawn beside it.
struct SeriesPick {
    QString name;
    const Worksheet* sheet = nullptr;
    bool operator==(const SeriesPick&) const = default;
};

/// What the multi-chart view is asked to draw: the picks of each chart, the rows each chart's
/// series of other sheets are moved by, stacked or overlaid, the rows in view and the column the
/// x axis is taken from (empty: the rows).
struct ChartSetup {
    std::array<std::vector<SeriesPick>, stackedCharts> picks;
    std::array<int, stackedCharts> offsets {};
    bool overlaid = false;
    int points = 99;
    QString xColumn;
};

/// A charted series: its sheet and column, and whether it is the run of another sheet.
struct ChartedSeries {
    const Worksheet* sheet = nullptr;
    int col = 0;
    bool other = false;
};

/// Whether sheet is one of book's sheets still; never reads through it, so a closed sheet's
/// address may be asked.
bool sheetIsOpen(const Workbook& book, const Worksheet* sheet);

/// The series a chart draws for its picks: for each pick in order, every column of its sheet
/// (the active one for a pick without a sheet) headed exactly as the pick; picks of sheets no
/// longer in book give none; at most seriesPerChart.
std::vector<ChartedSeries> chartSeries(const Workbook& book, const std::vector<SeriesPick>& picks);

/// Writes setup to path as a small INI file, the sheets of other runs by their titles, whole
/// or not at all; throws Error with the system's text when it cannot.
void saveChartSetup(const QString& path, const ChartSetup& setup, const Workbook& book);

/// Reads a setup written by saveChartSetup. Picks of another run go to the open sheet of that
/// title (other than the active one); the titles that match none are added to missing and
/// their picks left out. Throws Error when the file cannot be read.
ChartSetup loadChartSetup(const QString& path, const Workbook& book, QStringList& missing);

} // namespace pelorix
