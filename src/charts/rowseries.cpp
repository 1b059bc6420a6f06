// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/rowseries.h"

#include <cmath>

namespace pelorix {

// Draws a line series, thinned to four points per pixel column when the view is crowded. Short
// data, other line styles, vertical or reversed key axes and sparse views go to the base class,
// which leaves m_decimated at 0. Otherwise the index is rebuilt if the data moved or changed size,
// decimate sums up each column from it, and the columns are joined into polylines that break at
// gaps.
void RowSeries::draw(QCPPainter* painter)
{
    m_decimated = 0;
    const QCPGraphDataContainer& data = *mDataContainer;
    QCPAxis* keys = mKeyAxis.data();
    QCPAxis* values = mValueAxis.data();
    if (!keys || !values || data.size() < 2 || mLineStyle != lsLine
        || keys->orientation() != Qt::Horizontal || keys->rangeReversed()) {
        QCPGraph::draw(painter);
        return;
    }
    const QRect plot = keys->axisRect()->rect();
    const int width = plot.width();
    const auto first = data.findBegin(keys->range().lower);
    const auto last = data.findEnd(keys->range().upper);
    if (width <= 0 || last - first <= 2 * width) {
        QCPGraph::draw(painter);
        return;
    }
    const QCPGraphData* base = &*data.constBegin();
    if (base != m_indexed || data.size() != m_indexedSize) {
        // The stride of 2 steps over the keys: a point is a key and a value, two doubles side by
        // side.
        m_index.build(&base->value, std::size_t(data.size()), 2);
        m_indexed = base;
        m_indexedSize = data.size();
    }
    const double key0 = keys->pixelToCoord(plot.left());
    // Keys 0 to 1,000,000 over 800 pixels give 1250 keys per column.
    const double perColumn = (keys->pixelToCoord(plot.left() + width) - key0) / width;
    const std::vector<PixelColumn> columns
        = decimate(&base->key, 2, m_index, key0, perColumn, width);
    m_decimated = int(columns.size());

    applyDefaultAntialiasingHint(painter);
    painter->setPen(pen());
    painter->setBrush(Qt::NoBrush);
    QVector<QPointF> line;
    line.reserve(int(columns.size()) * 4);
    auto flush = [&] {
        if (line.size() > 1) {
            painter->drawPolyline(line.constData(), int(line.size()));
        }
        line.clear();
    };
    bool open = false; // the last column ended on a number the next one may join
    for (const PixelColumn& c : columns) {
        if (c.lo > c.hi) {
            flush(); // only gaps: the line breaks, as the full line would
            open = false;
            continue;
        }
        // A gap at the end of the last column or the start of this one means the two must not be
        // joined.
        if (!open || std::isnan(c.first)) {
            flush();
        }
        const double x = plot.left() + c.column + 0.5;
        const double from = std::isnan(c.first) ? c.lo : c.first;
        const double to = std::isnan(c.last) ? c.hi : c.last;
        // All four points share one x, so they form an upright stroke over the column's whole
        // span, entered at its first value and left at its last.
        for (double v : { from, c.lo, c.hi, to }) {
            line.append(QPointF(x, values->coordToPixel(v)));
        }
        open = !std::isnan(c.last);
    }
    flush();
}

} // namespace pelorix
