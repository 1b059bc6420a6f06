// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/decimation.h"

#include <algorithm>
#include <array>
#include <limits>

namespace pelorix {

namespace {

// Finds the lowest and highest value of a run of points from a stack of block extremes, and uses
// that to thin a line with sorted keys to one entry per pixel column. build() makes the levels
// from the bottom up, span() climbs them while whole blocks remain and picks up the ragged ends,
// and decimate() steps from column to column by searching for the next column's first point and
// asking span() about the run between. Infinity marks a minimum not yet found and its negative a
// maximum, so an empty run ends with lo above hi.
constexpr double none = std::numeric_limits<double>::infinity();

} // namespace

// Levels are added until the topmost has at most 16 entries: 1000 points give 63 blocks, then 4,
// while 16 points or fewer give no level. The values are read through the pointer later too, so
// they must outlive the index.
void MinMaxIndex::build(const double* values, std::size_t n, std::size_t stride)
{
    m_values = values;
    m_stride = stride;
    m_size = n;
    m_levels.clear();
    std::size_t below = n; // entries of the level under the one being made
    while (below > fan) {
        Level level;
        const std::size_t count = (below + fan - 1) / fan;
        level.lo.assign(count, none);
        level.hi.assign(count, -none);
        for (std::size_t j = 0; j < count; ++j) {
            const std::size_t begin = j * fan;
            const std::size_t end = std::min(below, begin + fan);
            double lo = none;
            double hi = -none;
            // The level being made is pushed after its loop, so back() is the level under it and
            // an empty list means the points themselves are read.
            if (m_levels.empty()) {
                scanPoints(begin, end, lo, hi);
            } else {
                const Level& under = m_levels.back();
                for (std::size_t i = begin; i < end; ++i) {
                    lo = std::min(lo, under.lo[i]);
                    hi = std::max(hi, under.hi[i]);
                }
            }
            level.lo[j] = lo;
            level.hi[j] = hi;
        }
        below = count;
        m_levels.push_back(std::move(level));
    }
}

void MinMaxIndex::scanPoints(std::size_t begin, std::size_t end, double& lo, double& hi) const
{
    for (std::size_t i = begin; i < end; ++i) {
        const double v = m_values[i * m_stride];
        // A NaN fails both tests, so a gap changes neither.
        if (v < lo) {
            lo = v;
        }
        if (v > hi) {
            hi = v;
        }
    }
}

ValueSpan MinMaxIndex::span(std::size_t begin, std::size_t end) const
{
    end = std::min(end, m_size);
    double lo = none;
    double hi = -none;
    // Whole blocks from the highest level that has some, the ragged ends from the levels below.
    std::size_t b = begin;
    std::size_t e = end;
    std::size_t level = 0; // 0: points; L: m_levels[L - 1]
    // Per level: the right-hand rest. 16 levels of 16 reach beyond any series' length.
    std::array<std::pair<std::size_t, std::size_t>, 16> ends {};
    while (level < m_levels.size() + 1) {
        const std::size_t up = (b + fan - 1) / fan;
        const std::size_t upEnd = e / fan;
        // With 1000 points, span(5, 100) scans points 5 to 15, notes 96 to 99 as the right-hand
        // rest and climbs with blocks 1 to 5. These hold no whole group of 16, so the climb stops
        // there.
        if (level == m_levels.size() || up >= upEnd) {
            break;
        }
        ends[level] = { upEnd * fan, e };
        // The left-hand rest at this level.
        if (level == 0) {
            scanPoints(b, up * fan, lo, hi);
        } else {
            const Level& l = m_levels[level - 1];
            for (std::size_t i = b; i < up * fan; ++i) {
                lo = std::min(lo, l.lo[i]);
                hi = std::max(hi, l.hi[i]);
            }
        }
        b = up;
        e = upEnd;
        ++level;
    }
    auto scanLevel = [&](std::size_t at, std::size_t from, std::size_t to) {
        if (at == 0) {
            scanPoints(from, to, lo, hi);
            return;
        }
        const Level& l = m_levels[at - 1];
        for (std::size_t i = from; i < to; ++i) {
            lo = std::min(lo, l.lo[i]);
            hi = std::max(hi, l.hi[i]);
        }
    };
    scanLevel(level, b, e);
    for (std::size_t at = level; at-- > 0;) {
        scanLevel(at, ends[at].first, ends[at].second);
    }
    ValueSpan span;
    // False when the run is empty or holds gaps alone; the span then keeps its default.
    if (lo <= hi) {
        span.lo = lo;
        span.hi = hi;
    }
    return span;
}

std::vector<PixelColumn> decimate(const double* keys, std::size_t stride, const MinMaxIndex& values,
    double key0, double keysPerColumn, int columns)
{
    std::vector<PixelColumn> out;
    const std::size_t n = values.size();
    auto keyAt = [&](std::size_t i) { return keys[i * stride]; };
    auto before
        = [&](std::size_t i, long long c) { return columnOf(keyAt(i), key0, keysPerColumn) < c; };
    // The first point at or after column c, by the same arithmetic that places a point: a guess
    // from the keys' spread (right at once for evenly spaced rows), then steps that double to
    // bracket it, then halving.
    auto firstOf = [&](long long c, std::size_t from) {
        // The halving needs the points below lo to lie before column c and the point at hi, if
        // there is one, at or after it; both branches below keep to that.
        std::size_t lo = from;
        std::size_t hi = n;
        if (from + 1 < n) {
            const double spread = keyAt(n - 1) - keyAt(from);
            const double want = key0 + double(c) * keysPerColumn;
            // Equal keys have no spread, so the division is left out and the guess is from itself.
            const double share = spread > 0 ? (want - keyAt(from)) / spread : 0.0;
            const std::size_t guess
                = from + std::size_t(std::clamp(share, 0.0, 1.0) * double(n - 1 - from));
            std::size_t step = 1;
            if (before(guess, c)) {
                lo = guess + 1;
                for (;;) {
                    // The probes go to guess + 1, + 3, + 7 and so on, each one step beyond what is
                    // known to lie before c.
                    const std::size_t probe = lo + step - 1;
                    if (probe >= n) {
                        hi = n;
                        break;
                    }
                    if (!before(probe, c)) {
                        hi = probe;
                        break;
                    }
                    lo = probe + 1;
                    step *= 2;
                }
            } else {
                hi = guess;
                for (;;) {
                    if (hi - from <= step) {
                        lo = from;
                        break;
                    }
                    const std::size_t probe = hi - step;
                    if (before(probe, c)) {
                        lo = probe + 1;
                        break;
                    }
                    hi = probe;
                    step *= 2;
                }
            }
        }
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (columnOf(keyAt(mid), key0, keysPerColumn) < c) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return lo;
    };
    // Points left of the plot's edge are passed over.
    std::size_t begin = firstOf(0, 0);
    out.reserve(std::size_t(std::max(columns, 0)));
    while (begin < n) {
        const long long c = columnOf(keyAt(begin), key0, keysPerColumn);
        if (c >= columns) {
            break;
        }
        // The search starts one past begin, which itself lies in column c, so end is beyond begin:
        // the loop advances and end - 1 is a point of this column. Columns without points are
        // skipped, since the next round takes its column from the point at end.
        const std::size_t end = firstOf(c + 1, begin + 1);
        const ValueSpan span = values.span(begin, end);
        PixelColumn column;
        column.column = int(c);
        column.first = values.at(begin);
        column.last = values.at(end - 1);
        column.lo = span.lo;
        column.hi = span.hi;
        out.push_back(column);
        begin = end;
    }
    return out;
}

} // namespace pelorix
