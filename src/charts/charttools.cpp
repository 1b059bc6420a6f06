// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/charttools.h"

#include <cmath>

namespace pelorix {

void RowLabelTicker::generate(const QCPRange& range, const QLocale&, QChar, int,
    QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels)
{
    ticks.clear();
    if (subTicks) {
        subTicks->clear();
    }
    if (tickLabels) {
        tickLabels->clear();
    }
    const int count = m_labels ? int(m_labels->numbers.size()) : 0;
    if (count == 0) {
        return;
    }
    const double lo = std::max(0.0, std::ceil(range.lower / 10.0));
    const double hi = std::min(double(count - 1), std::floor(range.upper / 10.0));
    if (hi < lo) {
        return;
    }
    const qint64 first = qint64(lo);
    const qint64 last = qint64(hi);
    // Ticks at multiples of the step stay put while the chart scrolls.
    const qint64 step = std::max<qint64>(1, (last - first + maxTicks) / maxTicks);
    for (qint64 i = (first + step - 1) / step * step; i <= last; i += step) {
        ticks.append(double(i) * 10.0);
        if (tickLabels) {
            tickLabels->append(m_labels->at(int(i)));
        }
    }
}

AxisScrollTool::AxisScrollTool(QCustomPlot* chart, QCPAxis* axis)
    : QObject(chart)
    , m_chart(chart)
    , m_axis(axis)
{
    chart->setInteraction(QCP::iRangeDrag, true);
    chart->axisRect()->setRangeDrag(Qt::Orientations());
    chart->axisRect()->setRangeDragAxes(nullptr, axis);
    // The axis drags itself only while its orientation is on; it is turned on for a press on
    // the axis and off again on release, so a drag in the plot moves nothing.
    connect(chart, &QCustomPlot::mousePress, this, [this](QMouseEvent* event) {
        const bool onAxis = m_axis->selectTest(event->position(), false) >= 0;
        m_chart->axisRect()->setRangeDrag(onAxis ? Qt::Vertical : Qt::Orientations());
    });
    connect(chart, &QCustomPlot::mouseRelease, this,
        [this] { m_chart->axisRect()->setRangeDrag(Qt::Orientations()); });
}

NearestPointTool::NearestPointTool(QCustomPlot* chart, QCPGraph* series)
    : QObject(chart)
    , m_chart(chart)
    , m_series(series)
{
    const QString layer = QStringLiteral("tools");
    if (!chart->layer(layer)) {
        chart->addLayer(layer, chart->layer(QStringLiteral("overlay")), QCustomPlot::limAbove);
        chart->layer(layer)->setMode(QCPLayer::lmBuffered);
    }
    m_circle = new QCPItemEllipse(chart);
    m_circle->setLayer(layer);
    m_circle->setPen(QPen(Qt::white, 1, Qt::DotLine));
    m_circle->setBrush(Qt::NoBrush);
    m_circle->setSelectable(false);
    m_circle->topLeft->setType(QCPItemPosition::ptAbsolute);
    m_circle->bottomRight->setType(QCPItemPosition::ptAbsolute);
    m_circle->setVisible(false);
}

void NearestPointTool::setActive(bool active)
{
    m_active = active;
    if (!active && m_circle->visible()) {
        m_circle->setVisible(false);
        m_circle->layer()->replot();
    }
}

void NearestPointTool::track(const QPointF& pos)
{
    int index = -1;
    // Dots at the top and right ends of the ranges sit one pixel outside the plot's rectangle,
    // and every dot reaches over its edges by its radius: the mouse on any of them counts.
    const int reach = int(std::ceil(m_series->scatterStyle().size() / 2)) + 1;
    const QRect plot = m_chart->axisRect()->rect().adjusted(-reach, -reach, reach, reach);
    if (m_active && plot.contains(pos.toPoint())) {
        const auto& data = *m_series->data();
        index = hitTest(
            data.constBegin(), data.constEnd(), pixelMapOf(m_series), pos.x(), pos.y(), 40, false);
    }
    const bool was = m_circle->visible();
    if (index >= 0) {
        const auto p = m_series->data()->at(index);
        const QPointF c(m_series->keyAxis()->coordToPixel(p->key),
            m_series->valueAxis()->coordToPixel(p->value));
        m_circle->topLeft->setCoords(c - QPointF(8, 8));
        m_circle->bottomRight->setCoords(c + QPointF(8, 8));
        m_circle->setVisible(true);
    } else {
        m_circle->setVisible(false);
    }
    if (was || index >= 0) {
        m_circle->layer()->replot();
    }
}

SeriesOverlay::SeriesOverlay(
    QCustomPlot* chart, const QString& layer, QCPGraph* series, bool antialiased)
    : QCPLayerable(chart, layer)
    , m_series(series)
    , m_antialiased(antialiased)
{
    setVisible(false);
}

void SeriesOverlay::applyDefaultAntialiasingHint(QCPPainter* painter) const
{
    applyAntialiasingHint(painter, m_antialiased, QCP::aeOther);
}

QRect SeriesOverlay::clipRect() const { return m_series->keyAxis()->axisRect()->rect(); }

ValueMarks::ValueMarks(QCustomPlot* chart, QCPGraph* series)
    : SeriesOverlay(chart, QStringLiteral("main"), series, true)
{
}

std::vector<int> ValueMarks::markedPoints() const
{
    std::vector<int> marked;
    const auto& data = *m_series->data();
    const QCPRange keys = m_series->keyAxis()->range();
    const auto begin = data.constBegin();
    const int first = int(data.findBegin(keys.lower, false) - begin);
    const int end = int(data.findEnd(keys.upper, false) - begin);
    if (end <= first) {
        return marked;
    }
    const QCPRange values = m_series->valueAxis()->range();
    // Every Nth from the first point; thinned by a multiple of N when too many are in view.
    const qint64 inView = (end - first + m_every - 1) / m_every;
    const qint64 step = qint64(m_every) * std::max<qint64>(1, (inView + maxMarks - 1) / maxMarks);
    for (qint64 i = (first + step - 1) / step * step; i < end; i += step) {
        if (values.contains(begin[int(i)].value)) {
            marked.push_back(int(i));
        }
    }
    return marked;
}

void ValueMarks::draw(QCPPainter* painter)
{
    const auto& data = *m_series->data();
    const QFontMetricsF metrics(painter->font());
    const PixelMap map = pixelMapOf(m_series);
    const std::vector<int> marked = markedPoints();
    QVector<QRectF> boxes;
    QStringList texts;
    QVector<QPointF> baselines;
    boxes.reserve(qsizetype(marked.size()));
    texts.reserve(qsizetype(marked.size()));
    baselines.reserve(qsizetype(marked.size()));
    const double height = metrics.height() + 2;
    for (int i : marked) {
        const auto p = data.at(i);
        const QPointF at(map.px(p->key), map.py(p->value));
        texts.append(formatMarkValue(p->value));
        const double width = metrics.horizontalAdvance(texts.back()) + 6;
        const QRectF box(at.x() - width / 2, at.y() - 6 - height, width, height);
        boxes.append(box);
        baselines.append(QPointF(box.left() + 3, box.bottom() - 1 - metrics.descent()));
    }
    // The boxes in one call, then the texts: a call per mark is what costs.
    painter->setPen(QPen(Qt::black));
    painter->setBrush(QColor(255, 255, 225));
    painter->drawRects(boxes.constData(), int(boxes.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        painter->drawText(baselines[i], texts[i]);
    }
}

DepthRibbon::DepthRibbon(QCustomPlot* chart, QCPGraph* series)
    // Behind the series on the main layer.
    : SeriesOverlay(chart, QStringLiteral("grid"), series, false)
{
}

void DepthRibbon::draw(QCPPainter* painter)
{
    const auto& data = *m_series->data();
    const QCPRange keys = m_series->keyAxis()->range();
    auto it = data.findBegin(keys.lower, true);
    const auto end = data.findEnd(keys.upper, true);
    // One low and one high point per pixel column: the ribbon's outline, whatever the count.
    QPolygonF front;
    int column = INT_MIN;
    double low = 0;
    double high = 0;
    auto flush = [&] {
        if (column != INT_MIN) {
            front << QPointF(column, low);
            if (high != low) {
                front << QPointF(column, high);
            }
        }
    };
    const PixelMap map = pixelMapOf(m_series);
    for (; it != end; ++it) {
        if (std::isnan(it->value)) {
            continue; // a row the filter left out
        }
        const int px = int(std::lround(map.px(it->key)));
        const double py = map.py(it->value);
        if (px != column) {
            flush();
            column = px;
            low = high = py;
        } else {
            low = std::min(low, py);
            high = std::max(high, py);
        }
    }
    flush();
    if (front.size() < 2) {
        return;
    }
    // The line pushed back one pixel at a time fills the ribbon; a filled outline of a noisy
    // line would be a polygon of thousands of crossings, slow to fill.
    const QColor colour = m_series->pen().color();
    painter->setBrush(Qt::NoBrush);
    // Thin pens only: a wide pen on a noisy line of a million points is slow to stroke. The
    // second copy a pixel to the right fills what a diagonal step would leave open.
    painter->setPen(QPen(colour.darker(250), 1));
    for (int d = 1; d < depth; ++d) {
        painter->drawPolyline(front.translated(d, -d));
        painter->drawPolyline(front.translated(d + 1, -d));
    }
    painter->setPen(QPen(colour.darker(150), 1));
    painter->drawPolyline(front.translated(depth, -depth));
}

QCPScatterStyle stampedScatter(QCPScatterStyle::ScatterShape shape, const QColor& colour, int size)
{
    const int side = size + 3;
    QPixmap stamp(side, side);
    stamp.fill(Qt::transparent);
    QCPPainter painter(&stamp);
    painter.setRenderHint(QPainter::Antialiasing);
    QCPScatterStyle style(shape, colour, size);
    style.applyTo(&painter, QPen(colour));
    style.drawShape(&painter, side / 2.0, side / 2.0);
    painter.end();
    return QCPScatterStyle(stamp);
}

PixelMap pixelMapOf(const QCPGraph* graph)
{
    const QCPAxis* k = graph->keyAxis();
    const QCPAxis* v = graph->valueAxis();
    PixelMap map;
    map.keyOffset = k->coordToPixel(0);
    map.keyScale = k->coordToPixel(1) - map.keyOffset;
    map.valueOffset = v->coordToPixel(0);
    map.valueScale = v->coordToPixel(1) - map.valueOffset;
    return map;
}

} // namespace pelorix
