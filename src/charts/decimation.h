// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/chartdata.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace pelorix {

/// The lowest and highest value of any run of a series' points without reading every point of
/// it: the minimum and maximum of each block of 16 points, of each block of 16 blocks, and so
/// on. Reads the values where build() was told; the caller keeps them in place and builds
/// anew when they change.
class MinMaxIndex {
public:
    /// Indexes n values at values[0], values[stride], ... (NaN, a gap, counts for neither).
    void build(const double* values, std::size_t n, std::size_t stride);
    std::size_t size() const { return m_size; }
    double at(std::size_t i) const { return m_values[i * m_stride]; }
    /// The values at points begin..end - 1; lo > hi when none is a number.
    ValueSpan span(std::size_t begin, std::size_t end) const;

private:
    static constexpr std::size_t fan = 16;
    struct Level {
        std::vector<double> lo;
        std::vector<double> hi;
    };
    void scanPoints(std::size_t begin, std::size_t end, double& lo, double& hi) const;

    const double* m_values = nullptr;
    std::size_t m_stride = 1;
    std::size_t m_size = 0;
    std::vector<Level> m_levels; // m_levels[0] holds blocks of 16 points
};

/// One pixel column of a line drawn from more points than the plot has pixels: the first and
/// last of its points and the lowest and highest of them, enough to draw every pixel the full
/// line would. lo > hi when its points are all gaps.
struct PixelColumn {
    int column = 0; // from 0, the plot's left edge
    double first = 0;
    double lo = 0;
    double hi = 0;
    double last = 0;
};

/// The column a key falls in when column 0 starts at key0 and each is keysPerColumn wide.
inline long long columnOf(double key, double key0, double keysPerColumn)
{
    return static_cast<long long>(std::floor((key - key0) / keysPerColumn));
}

/// The columns 0..columns - 1 of a line whose sorted keys lie at keys[i * stride] and whose
/// values index describes, each with at least one point in it, in order.
std::vector<PixelColumn> decimate(const double* keys, std::size_t stride, const MinMaxIndex& values,
    double key0, double keysPerColumn, int columns);

} // namespace pelorix
