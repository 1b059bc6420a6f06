// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/bintable.h"

#include "core/numbers.h"
#include "workbook/sheetcsv.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace pelorix {

// Turns three worksheet columns into a table of Z statistics by bins of X and Y, and writes that
// table out as CSV or tab-separated text. buildBinTable makes the two axes first, from typed edges
// or from the range of the rows counted, then uses binOf to drop each row into a BinCell that
// gathers count, sum, minimum and maximum. Cells lie in one vector, X outer and Y inner, an order
// shared with BinTable::at. The text writers read the finished table, and parseEdges supplies the
// typed edges that go into a request.
int BinAxis::binOf(double v) const
{
    const int n = count();
    // The count is tested first because front() and back() need a filled vector. The range test is
    // negated so that NaN, which fails both comparisons, also gives -1.
    if (n == 0 || !(v >= edges.front() && v <= edges.back())) {
        return -1;
    }
    // With edges 0, 10, 20 a value of 20 would come out below as bin 2, one past the last. This
    // also puts the value of a zero-width axis such as 5, 5 into bin 0.
    if (v == edges.back()) {
        return n - 1;
    }
    // The edges as they are written decide, so a value on an edge falls where the edge says.
    const auto above = std::upper_bound(edges.begin(), edges.end(), v);
    // With edges 0, 10, 20 and v = 10, the first edge above is 20 at index 2, so the bin is 1.
    return int(above - edges.begin()) - 1;
}

BinAxis BinAxis::equalWidth(double lo, double hi, int n)
{
    BinAxis axis;
    if (!(hi > lo) || n < 1) {
        axis.edges = { lo, lo };
        return axis;
    }
    const double width = (hi - lo) / n;
    axis.edges.reserve(std::size_t(n) + 1);
    for (int i = 0; i < n; ++i) {
        // Working each edge out from lo keeps rounding errors from adding up along the axis.
        axis.edges.push_back(lo + i * width);
    }
    // The top edge is hi itself, since lo + n * width can round to just below it and binOf would
    // then turn the highest value away.
    axis.edges.push_back(hi);
    return axis;
}

BinAxis BinAxis::typed(const std::vector<double>& edges)
{
    if (edges.size() < 2) {
        throw Error(QStringLiteral("Type at least two bin edges."));
    }
    for (std::size_t i = 1; i < edges.size(); ++i) {
        // Equal edges and NaN are refused too; binOf searches by halves and needs rising order.
        if (!(edges[i] > edges[i - 1])) {
            throw Error(QStringLiteral("Bin edges must rise: %1 follows %2.")
                            .arg(numberText(edges[i]), numberText(edges[i - 1])));
        }
    }
    BinAxis axis;
    axis.edges = edges;
    return axis;
}

double statisticOf(const BinCell& cell, BinStatistic statistic)
{
    // An empty cell gives NaN even for Count, and its starting infinities never pass for a minimum
    // or maximum.
    if (cell.count == 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    switch (statistic) {
    case BinStatistic::Mean:
        return cell.mean();
    case BinStatistic::Count:
        return cell.count;
    case BinStatistic::Minimum:
        return cell.minimum;
    case BinStatistic::Maximum:
        return cell.maximum;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

int BinTable::counted() const
{
    int n = 0;
    for (const BinCell& c : cells) {
        n += c.count;
    }
    return n;
}

BinTable buildBinTable(const Worksheet& sheet, const BinTableRequest& request)
{
    BinTable table;
    table.xName = sheet.ColumnHeading(request.xCol);
    table.yName = sheet.ColumnHeading(request.yCol);
    table.zName = sheet.ColumnHeading(request.zCol);
    const int rows = sheet.LastRow();
    const std::vector<double> xs = numberColumn(sheet, request.xCol, rows);
    const std::vector<double> ys = numberColumn(sheet, request.yCol, rows);
    const std::vector<double> zs = numberColumn(sheet, request.zCol, rows);
    // Both passes below share this test, so the ranges come from the same rows that are tallied.
    // Index i is sheet row i + 1.
    auto counts = [&](std::size_t i) {
        return std::isfinite(xs[i]) && std::isfinite(ys[i]) && std::isfinite(zs[i])
            && passesRow(request.mask, int(i) + 1);
    };
    double xLo = std::numeric_limits<double>::infinity();
    double xHi = -xLo;
    double yLo = xLo;
    double yHi = xHi;
    bool any = false;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (counts(i)) {
            any = true;
            xLo = std::min(xLo, xs[i]);
            xHi = std::max(xHi, xs[i]);
            yLo = std::min(yLo, ys[i]);
            yHi = std::max(yHi, ys[i]);
        }
    }
    // Typed edges win over the bin number, even when no row counts. With neither edges nor rows
    // the axis stays empty and the table has no cells.
    if (!request.xEdges.empty()) {
        table.x = BinAxis::typed(request.xEdges);
    } else if (any) {
        table.x = BinAxis::equalWidth(xLo, xHi, request.xBins);
    }
    if (!request.yEdges.empty()) {
        table.y = BinAxis::typed(request.yEdges);
    } else if (any) {
        table.y = BinAxis::equalWidth(yLo, yHi, request.yBins);
    }
    const int ny = table.y.count();
    table.cells.assign(std::size_t(table.x.count() * ny), BinCell {});
    if (table.cells.empty()) {
        return table;
    }
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (!counts(i)) {
            continue;
        }
        const int xi = table.x.binOf(xs[i]);
        const int yi = table.y.binOf(ys[i]);
        if (xi < 0 || yi < 0) {
            continue; // outside typed edges
        }
        // With 4 Y bins, xi = 2 and yi = 1 give cell 2 * 4 + 1 = 9.
        BinCell& c = table.cells[std::size_t(xi * ny + yi)];
        const double z = zs[i];
        ++c.count;
        c.sum += z;
        c.minimum = std::min(c.minimum, z);
        c.maximum = std::max(c.maximum, z);
    }
    return table;
}

QByteArray binTableCsv(const BinTable& table)
{
    QByteArray out;
    const QByteArray x = csvField(table.xName + QStringLiteral("_low")) + ','
        + csvField(table.xName + QStringLiteral("_high"));
    const QByteArray y = csvField(table.yName + QStringLiteral("_low")) + ','
        + csvField(table.yName + QStringLiteral("_high"));
    out += x + ',' + y + ",count,mean,min,max\r\n";
    auto number = [&](double v) { out += numberText(v).toLatin1(); };
    for (int xi = 0; xi < table.x.count(); ++xi) {
        for (int yi = 0; yi < table.y.count(); ++yi) {
            const BinCell& c = table.at(xi, yi);
            // Empty cells are left out, so each row must carry its own bin edges.
            if (c.count == 0) {
                continue;
            }
            number(table.x.edges[std::size_t(xi)]);
            out += ',';
            number(table.x.edges[std::size_t(xi) + 1]);
            out += ',';
            number(table.y.edges[std::size_t(yi)]);
            out += ',';
            number(table.y.edges[std::size_t(yi) + 1]);
            out += ',' + QByteArray::number(c.count) + ',';
            number(c.mean());
            out += ',';
            number(c.minimum);
            out += ',';
            number(c.maximum);
            out += "\r\n";
        }
    }
    return out;
}

QString binTableText(const BinTable& table, BinStatistic statistic)
{
    auto range = [](const BinAxis& axis, int i) {
        return numberText(axis.edges[std::size_t(i)]) + QStringLiteral(" - ")
            + numberText(axis.edges[std::size_t(i) + 1]);
    };
    QStringList lines;
    QStringList heading { table.yName + QStringLiteral(" \\ ") + table.xName };
    for (int xi = 0; xi < table.x.count(); ++xi) {
        heading << range(table.x, xi);
    }
    lines << heading.join(u'\t');
    // The highest Y bin comes first, so Y rises up the page as on a chart.
    for (int yi = table.y.count() - 1; yi >= 0; --yi) {
        QStringList fields { range(table.y, yi) };
        for (int xi = 0; xi < table.x.count(); ++xi) {
            const double v = statisticOf(table.at(xi, yi), statistic);
            // The field is added even when blank, to keep later columns under their headings.
            fields << (std::isnan(v) ? QString() : numberText(v));
        }
        lines << fields.join(u'\t');
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

std::vector<double> parseEdges(const QString& text)
{
    std::vector<double> edges;
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    // Runs of separators count as one, so "20, 40" gives two fields. Blank text gives an empty
    // list, which buildBinTable takes as no typed edges; the order of the edges is checked later,
    // by typed().
    for (const QString& field : text.split(separators, Qt::SkipEmptyParts)) {
        const std::optional<double> v = wholeNumber(QStringView(field));
        if (!v) {
            throw Error(QStringLiteral("\"%1\" is not a number.").arg(field));
        }
        edges.push_back(*v);
    }
    return edges;
}

} // namespace pelorix
