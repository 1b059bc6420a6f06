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

// Paints a half-circle dial in two layers, so that moving the needle stays cheap. paintFace draws
// the fixed part into the pixmap m_face, and paintEvent copies that and puts the needle and hub on
// top. Setters that change the fixed part must call dropFace before update, or the old face stays
// on screen; the value and the needle colour need only the repaint. tickStep spaces the ticks, and
// its 0 for an empty range keeps both layers from dividing by the span.
constexpr int majorTickLength = 14;
constexpr int minorTickLength = 6;
constexpr int minorPerMajor = 4;
constexpr int maxMajorTicks = 40;

// A tick's value as short as its step allows: 20, 2.5, 0.05.
QString numberLabel(double v, double step)
{
    // Counts the decimals at which the step becomes whole, within 1e-9: 2.5 becomes 25 after one,
    // so its labels get one decimal. Six is the limit for a step that never gets there.
    int places = 0;
    while (places < 6
        && std::abs(step * std::pow(10.0, places) - std::round(step * std::pow(10.0, places)))
            > 1e-9) {
        ++places;
    }
    if (std::abs(v) < step * 1e-9) {
        v = 0; // no "-0"
    }
    return QString::number(v, 'f', places);
}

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
        dropFace();
        update();
    }
}

void GaugeDial::setMaximum(double v)
{
    if (v != m_maximum) {
        m_maximum = v;
        dropFace();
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

void GaugeDial::setTickNumbers(bool on)
{
    // Signals a real change only, so a two-way connection to a check box or action cannot loop.
    if (on != m_tickNumbers) {
        m_tickNumbers = on;
        dropFace();
        update();
        emit tickNumbersChanged(on);
    }
}

void GaugeDial::setCaption(const QString& text)
{
    m_caption = text;
    dropFace();
    update();
}

double GaugeDial::tickStep(double minimum, double maximum)
{
    const double span = maximum - minimum;
    // Negated so that a NaN span ends here too, along with an empty or reversed range.
    if (!(span > 0) || !std::isfinite(span)) {
        return 0;
    }
    // A range of -90000..25 at a step of 10 would be 9003 ticks, far too many to paint on every
    // tick of the clock.
    double step = 10;
    static constexpr double factors[] = { 2, 5, 10 };
    // The inner break leaves a step that also ends the outer loop. For a span of 90025 the steps
    // tried are 20, 50, 100, 200, 500, 1000, 2000 (45 steps, too many) and 5000 (18), which is
    // returned; spans up to 400 keep 10.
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

namespace {

// Shared by paintFace and paintEvent, so the needle always turns about the centre of the drawn
// face. At 169 x 169 the radius is 80.5 and the centre lies at (84.5, 101.4).
double radiusOf(const QWidget* w) { return std::min(w->width() / 2.0, w->height() * 0.75) - 4; }
QPointF centreOf(const QWidget* w) { return QPointF(w->width() / 2.0, w->height() * 0.6); }

} // namespace

// A null pixmap is what tells paintEvent to draw the face again.
void GaugeDial::dropFace() { m_face = QPixmap(); }

void GaugeDial::resizeEvent(QResizeEvent* event)
{
    dropFace();
    QWidget::resizeEvent(event);
}

void GaugeDial::changeEvent(QEvent* event)
{
    // The tick numbers and the caption are drawn in the widget's font, so the kept face is out of
    // date.
    if (event->type() == QEvent::FontChange) {
        dropFace();
    }
    QWidget::changeEvent(event);
}

void GaugeDial::paintFace(QPainter& p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = radiusOf(this);
    const QPointF centre = centreOf(this);

    // Face: the upper half circle, silver at the rim going to white.
    QLinearGradient face(centre.x(), centre.y() - radius, centre.x(), centre.y());
    face.setColorAt(0, QColor(192, 192, 192));
    face.setColorAt(1, Qt::white);
    p.setPen(QPen(Qt::gray, 1));
    p.setBrush(face);
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock, so this is
    // the upper half.
    p.drawChord(circle, 0, 180 * 16);

    const double span = m_maximum - m_minimum;
    const double step = tickStep(m_minimum, m_maximum);
    // An angle of 180 degrees at the minimum to 0 at the maximum, in radians.
    auto angleOf = [&](double v) { return std::numbers::pi * (1.0 - (v - m_minimum) / span); };
    auto tick = [&](double v, int length) {
        const double a = angleOf(v);
        // The sine is negated because y grows downwards: the middle of the range, at 90 degrees,
        // must point up.
        const QPointF dir(std::cos(a), -std::sin(a));
        p.drawLine(centre + dir * (radius - 2), centre + dir * (radius - 2 - length));
    };
    if (step > 0) {
        p.setPen(QPen(Qt::black, 1));
        const double minorStep = step / (minorPerMajor + 1);
        // Ticks fall on multiples of the step, not on the minimum: from 3 with a minor step of 2
        // they start at 4, and 10 is the first major one.
        const double first = std::ceil(m_minimum / minorStep) * minorStep;
        const int count = int(std::floor((m_maximum - first) / minorStep + 1e-9));
        for (int i = 0; i <= count; ++i) {
            // Multiplied out from the first tick rather than added up, so rounding errors do not
            // grow along the scale.
            const double v = first + i * minorStep;
            const double inMajors = v / step;
            const bool major = std::abs(inMajors - std::round(inMajors)) < 1e-6;
            tick(v, major ? majorTickLength : minorTickLength);
        }

        if (m_tickNumbers) {
            // The values of the major ticks inside them, as few as fit: one in two, three ...
            // when the labels would touch.
            QFont small = font();
            small.setPixelSize(std::max(8, int(radius / 8)));
            p.setFont(small);
            const QFontMetrics metrics(small);
            const int majors
                = int(std::floor((m_maximum - std::ceil(m_minimum / step) * step) / step + 1e-9))
                + 1;
            const double room = std::numbers::pi * (radius - majorTickLength - 4);
            const int widest = metrics.horizontalAdvance(numberLabel(m_maximum, step))
                + metrics.horizontalAdvance(QStringLiteral("0"));
            // Compares the width of all labels, each with a zero's width of space, to the half
            // circle they stand on. At radius 80.5 that arc is about 196 pixels; 11 labels of 30
            // need 330, so every second one is drawn.
            const int every = std::max(1, int(std::ceil(double(majors * widest) / room)));
            const double firstMajor = std::ceil(m_minimum / step - 1e-9) * step;
            for (int i = 0; firstMajor + i * step <= m_maximum + step * 1e-9; i += every) {
                const double v = firstMajor + i * step;
                const double a = angleOf(v);
                const QPointF at = centre
                    + QPointF(std::cos(a), -std::sin(a))
                        * (radius - majorTickLength - 4 - metrics.height() / 2.0);
                const QString text = numberLabel(v, step);
                const QRectF box(at.x() - metrics.horizontalAdvance(text) / 2.0 - 1,
                    at.y() - metrics.height() / 2.0, metrics.horizontalAdvance(text) + 2,
                    metrics.height());
                p.drawText(box, Qt::AlignCenter, text);
            }
        }
    }

    if (!m_caption.isEmpty()) {
        QFont small = font();
        small.setPixelSize(std::max(8, int(radius / 8)));
        p.setFont(small);
        p.setPen(Qt::black);
        p.drawText(QRectF(centre.x() - radius, centre.y() - radius / 2.5, 2 * radius, radius / 3),
            Qt::AlignCenter, m_caption);
    }
}

void GaugeDial::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    if (m_face.isNull() || m_face.devicePixelRatio() != ratio) {
        // The pixmap is sized in device pixels, and the ratio set on it lets paintFace keep
        // drawing in widget coordinates. It must be filled first, as a new pixmap holds undefined
        // pixels.
        m_face = QPixmap(size() * ratio);
        m_face.setDevicePixelRatio(ratio);
        m_face.fill(Qt::transparent);
        QPainter face(&m_face);
        paintFace(face);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_face);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = radiusOf(this);
    const QPointF centre = centreOf(this);
    const double span = m_maximum - m_minimum;
    if (tickStep(m_minimum, m_maximum) > 0) {
        // A value outside the range rests the needle at the nearer end, while m_value keeps what
        // was set.
        const double shown = std::clamp(m_value, m_minimum, m_maximum);
        const double a = std::numbers::pi * (1.0 - (shown - m_minimum) / span);
        const QPointF tip = centre + QPointF(std::cos(a), -std::sin(a)) * (radius - 8);
        p.setPen(QPen(m_needle, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centre, tip);
    }

    // Drawn after the needle to cover its root, and also when the range is empty and there is no
    // needle.
    QRadialGradient hub(centre, 4, centre - QPointF(1.5, 1.5));
    hub.setColorAt(0, QColor(90, 90, 90));
    hub.setColorAt(1, Qt::black);
    p.setPen(Qt::NoPen);
    p.setBrush(hub);
    p.drawEllipse(centre, 4, 4);
}

void GaugeDial::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the dial is no click, so a press can be called off by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace pelorix
