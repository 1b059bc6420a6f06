// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/decimation.h"

#include <qcustomplot.h>

namespace pelorix {

/// A line series of the multi-chart view that stays quick with a million points in view: where
/// more than two points fall on each pixel column it draws each column's first, lowest,
/// highest and last value (every pixel the full line would), read from an index of its values.
class RowSeries : public QCPGraph {
    Q_OBJECT
public:
    using QCPGraph::QCPGraph;

    /// The values changed in place (a filter's gaps): the index is made anew at the next drawing.
    /// Replacing or clearing the data needs no call.
    void valuesChanged() { m_indexed = nullptr; }
    /// How many pixel columns the last drawing decimated; 0 when it drew every point.
    int decimatedColumns() const { return m_decimated; }

protected:
    void draw(QCPPainter* painter) override;

private:
    MinMaxIndex m_index;
    const QCPGraphData* m_indexed = nullptr;
    int m_indexedSize = 0;
    int m_decimated = 0;
};

} // namespace pelorix
