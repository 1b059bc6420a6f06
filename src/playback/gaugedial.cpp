// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/gaugedial.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace pelorix {

namespace {

constexpr int majorTickLength = 14;
constexpr int minorTickLength = 6;
constexpr int minorPerMajor = 4;
constexpr int maxMajorTicks = 40;

} // namespace

GaugeDial::GaugeDial(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(169, 169);
}

void GaugeDial::setMinimum(double v)
{
    if (v != m_minimum) {
        m_minimum = v;
        update();
    }
}

void GaugeDial::setMaximum(double v)
{
    if (v != m_maximum) {
        m_maximum = v;
        update();
    }
}

void GaugeDial::setValue(double v)
{
    if (v != m_value) {
        m_value = v;
        // A hidden dial repaints when shown; playback updates every dial on every tick.
        if (isVisible()) {
            update();
        }
    }
}

void GaugeDial::setNeedleColor(const QColor& color)
{
    m_needle = color;
    update();
}

double GaugeDial::tickStep(double minimum, double maximum)
{
    const double span = maximum - minimum;
    if (!(span > 0) || !std::isfinite(span)) {
        return 0;
    }
    // A range of -90000..25 at a step of 10 would be 9003 ticks, far too many to paint on every
    // tick of the clock.
    double step = 10;
    static constexpr double factors[] = { 2, 5, 10 };
    for (double base = 10; span / step > maxMajorTicks; base *= 10) {
        for (double f : factors) {
            step = base * f;
            if (span / step <= maxMajorTicks) {
                break;
            }
        }
    }
    return step;
}

void GaugeDial::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = std::min(width() / 2.0, height() * 0.75) - 4;
    const QPointF centre(width() / 2.0, height() * 0.6);

    // Face: the upper half circle, silver at the rim going to white.
    QLinearGradient face(centre.x(), centre.y() - radius, centre.x(), centre.y());
    face.setColorAt(0, QColor(192, 192, 192));
    face.setColorAt(1, Qt::white);
    p.setPen(QPen(Qt::gray, 1));
    p.setBrush(face);
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    p.drawChord(circle, 0, 180 * 16);

    const double span = m_maximum - m_minimum;
    const double step = tickStep(m_minimum, m_maximum);
    // An angle of 180 degrees at the minimum to 0 at the maximum, in radians.
    auto angleOf = [&](double v) { return std::numbers::pi * (1.0 - (v - m_minimum) / span); };
    auto tick = [&](double v, int length) {
        const double a = angleOf(v);
        const QPointF dir(std::cos(a), -std::sin(a));
        p.drawLine(centre + dir * (radius - 2), centre + dir * (radius - 2 - length));
    };
    if (step > 0) {
        p.setPen(QPen(Qt::black, 1));
        const double minorStep = step / (minorPerMajor + 1);
        const double first = std::ceil(m_minimum / minorStep) * minorStep;
        const int count = int(std::floor((m_maximum - first) / minorStep + 1e-9));
        for (int i = 0; i <= count; ++i) {
            const double v = first + i * minorStep;
            const double inMajors = v / step;
            const bool major = std::abs(inMajors - std::round(inMajors)) < 1e-6;
            tick(v, major ? majorTickLength : minorTickLength);
        }

        const double shown = std::clamp(m_value, m_minimum, m_maximum);
        const double a = angleOf(shown);
        const QPointF tip = centre + QPointF(std::cos(a), -std::sin(a)) * (radius - 8);
        p.setPen(QPen(m_needle, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centre, tip);
    }

    QRadialGradient hub(centre, 4, centre - QPointF(1.5, 1.5));
    hub.setColorAt(0, QColor(90, 90, 90));
    hub.setColorAt(1, Qt::black);
    p.setPen(Qt::NoPen);
    p.setBrush(hub);
    p.drawEllipse(centre, 4, 4);
}

void GaugeDial::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace pelorix
