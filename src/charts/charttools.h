// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/plotdata.h"

#include <QObject>
#include <QPointF>
#include <memory>
#include <qcustomplot.h>

namespace pelorix {

/// The bottom-axis ticker of the quick chart: ticks only at points in view (x = 10 * index),
/// thinned to about maxTicks, each labelled with its point's label.
class RowLabelTicker : public QCPAxisTicker {
public:
    static constexpr int maxTicks = 40;
    void setLabels(std::shared_ptr<const PointLabels> labels) { m_labels = std::move(labels); }
    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
        QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels) override;

private:
    std::shared_ptr<const PointLabels> m_labels;
};

/// Dragging the left axis scrolls it; a drag inside the plot does not.
class AxisScrollTool : public QObject {
    Q_OBJECT
public:
    AxisScrollTool(QCustomPlot* chart, QCPAxis* axis);

private:
    QCustomPlot* m_chart;
    QCPAxis* m_axis;
};

/// A white dotted circle on the point of a series nearest the mouse, on a layer of its own.
class NearestPointTool : public QObject {
    Q_OBJECT
public:
    NearestPointTool(QCustomPlot* chart, QCPGraph* series);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    /// Moves the circle to the point nearest pos (pixels), or hides it when none is near.
    void track(const QPointF& pos);
    QCPItemEllipse* circle() const { return m_circle; }

private:
    QCustomPlot* m_chart;
    QCPGraph* m_series;
    QCPItemEllipse* m_circle;
    bool m_active = true;
};

/// A drawing over a series, clipped to its axis rect and hidden until turned on.
class SeriesOverlay : public QCPLayerable {
    Q_OBJECT
public:
    /// An overlay of series on layer of chart, drawn smoothed when antialiased.
    SeriesOverlay(QCustomPlot* chart, const QString& layer, QCPGraph* series, bool antialiased);

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    QRect clipRect() const override;

    QCPGraph* m_series;

private:
    bool m_antialiased;
};

/// The value of every Nth point of a series in view, written above it; at most maxMarks,
/// drawn in one pass (no object per mark).
class ValueMarks : public SeriesOverlay {
    Q_OBJECT
public:
    static constexpr int maxMarks = 2000;
    ValueMarks(QCustomPlot* chart, QCPGraph* series);
    void setEvery(int n) { m_every = std::max(1, n); }
    int every() const { return m_every; }
    /// The indices of the points that get a mark with the axes as they stand.
    std::vector<int> markedPoints() const;

protected:
    void draw(QCPPainter* painter) override;

private:
    int m_every = 1;
};

/// The depth look of a line: a ribbon from the line back to a copy of it offset by depth
/// pixels, drawn behind the series.
class DepthRibbon : public SeriesOverlay {
    Q_OBJECT
public:
    static constexpr int depth = 12;
    DepthRibbon(QCustomPlot* chart, QCPGraph* series);

protected:
    void draw(QCPPainter* painter) override;
};

/// A scatter style that stamps one pre-drawn picture of shape per point: a million dots in
/// view cost a quarter of drawing each shape.
QCPScatterStyle stampedScatter(QCPScatterStyle::ScatterShape shape, const QColor& colour, int size);

/// A linear pixel mapping of a graph's axes, for hitTest.
PixelMap pixelMapOf(const QCPGraph* graph);

} // namespace pelorix
