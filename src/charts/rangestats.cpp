// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/rangestats.h"

#include "core/numbers.h"
#include "core/orderedpool.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace pelorix {

// Sums up column ranges as count, lowest, highest and mean, and formats such results as text for a
// table. The single-request form holds the rows within the sheet and reads them in one pass; an
// empty range gives the default result, with no numbers and blank end texts. The list form runs
// that same function once per request through a pool and returns the results in request order.
// tabSeparated and statsNumber only format and share no state with the counting.
RangeStats rangeStats(const StatsRequest& request)
{
    RangeStats stats;
    const Worksheet& sheet = *request.sheet;
    const int first = std::max(1, request.first);
    const int last = std::min(request.last, sheet.LastRow());
    if (last < first) {
        return stats;
    }
    stats.first = sheet.CellText(first, request.col);
    stats.last = sheet.CellText(last, request.col);
    const RowMask* mask = request.mask && !request.mask->empty() ? request.mask : nullptr;
    ColumnReader cells(sheet, request.col);
    double sum = 0;
    double lo = 0;
    double hi = 0;
    int count = 0;
    for (int row = first; row <= last; ++row) {
        const Cell cell = cells.at(row);
        if (!cell.isNumber()) {
            continue;
        }
        // Row 1 is mask entry 0. Rows past the mask's end are kept: with a mask of 10 entries, row
        // 11 still counts.
        if (mask && std::size_t(row) <= mask->size() && !(*mask)[std::size_t(row - 1)]) {
            continue;
        }
        const double v = cell.number();
        if (count == 0) {
            // The first number sets both ends, so the starting zeros never count as values: 5 and
            // 7 give a minimum of 5, not 0.
            lo = hi = v;
        } else {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        sum += v;
        ++count;
    }
    stats.numbers = count;
    if (count > 0) {
        stats.minimum = lo;
        stats.maximum = hi;
        stats.mean = sum / count;
    }
    return stats;
}

std::vector<RangeStats> rangeStats(const std::vector<StatsRequest>& requests)
{
    std::vector<RangeStats> out(requests.size());
    long long rows = 0;
    for (const StatsRequest& r : requests) {
        rows += std::max(0, r.last - r.first + 1);
    }
    // Below some hundred thousand cells starting threads costs more than it saves.
    struct Job : PoolJob {
        std::size_t index = 0;
    };
    std::vector<std::unique_ptr<Job>> jobs;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        jobs.push_back(std::make_unique<Job>());
        jobs.back()->index = i;
    }
    const int threads = rows < 200000 ? 0 : workerThreads(0, int(requests.size()), 8);
    // Each job writes only its own slot of out, which already has its full size, so no lock is
    // needed. The pool is declared after the jobs and is therefore destroyed before them.
    OrderedPool<Job> pool(threads,
        [&] { return [&](Job& job) { out[job.index] = rangeStats(requests[job.index]); }; });
    for (auto& job : jobs) {
        pool.submit(*job);
    }
    for (auto& job : jobs) {
        pool.wait(*job);
    }
    return out;
}

QString tabSeparated(const QStringList& headings, const std::vector<QStringList>& rows)
{
    auto line = [](QStringList fields) {
        for (QString& f : fields) {
            f.replace(u'\t', u' ');
            f.replace(u'\r', u' ');
            f.replace(u'\n', u' ');
        }
        return fields.join(u'\t') + QStringLiteral("\r\n");
    };
    QString text = line(headings);
    for (const QStringList& row : rows) {
        text += line(row);
    }
    return text;
}

QString statsNumber(double value, bool mean)
{
    // Beyond a trillion the four decimals are past a double's digits anyway.
    return numberText(mean && std::abs(value) < 1e12 ? std::round(value * 1e4) / 1e4 : value);
}

} // namespace pelorix
