// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace pelorix {

/// The visual gauge of a gauge window: a half-circle dial with a silver-to-white face, ticks,
/// a red needle and a black centre. Range 0 to 100 until set.
class GaugeDial : public QWidget {
    Q_OBJECT
public:
    explicit GaugeDial(QWidget* parent = nullptr);

    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }
    double Value() const { return m_value; }
    void setMinimum(double v);
    void setMaximum(double v);
    void setValue(double v);
    QColor needleColor() const { return m_needle; }
    void setNeedleColor(const QColor& color);
    /// Whether the major ticks carry their values.
    bool tickNumbers() const { return m_tickNumbers; }
    void setTickNumbers(bool on);
    /// A short text under the centre: the divisor the dial reads the column by ("x100").
    QString caption() const { return m_caption; }
    void setCaption(const QString& text);

    /// The distance between major ticks: 10, widened (x2, x5, x10 ...) so that a range holds
    /// at most 40 of them; 0 when the range is empty.
    static double tickStep(double minimum, double maximum);

    QSize sizeHint() const override { return { 169, 169 }; }

signals:
    /// A left click on the dial.
    void clicked();
    void tickNumbersChanged(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// Draws what stays while the needle moves: face, ticks, their numbers, the caption.
    void paintFace(QPainter& p) const;
    void dropFace();

    double m_minimum = 0;
    double m_maximum = 100;
    double m_value = 0;
    QColor m_needle = Qt::red;
    bool m_tickNumbers = false;
    QString m_caption;
    // The face drawn once for the needle to move over: 26 dials repaint on every tick.
    QPixmap m_face;
};

} // namespace pelorix
