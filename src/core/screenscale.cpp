// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/screenscale.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>

namespace pelorix {

QRect framedGeometry(const QRect& area, QSize window, QMargins frame)
{
    const QSize room = area.size().shrunkBy(frame);
    // At least 1 x 1 even when the frame alone fills the area, since room can then be zero or
    // negative.
    const QSize size = window.boundedTo(room.expandedTo(QSize(1, 1)));
    QRect outer(QPoint(0, 0), size.grownBy(frame));
    outer.moveCenter(area.center());
    // Centring was done on the frame's outer edge; the answer is the window without its frame, so
    // unequal margins, such as a tall title bar, leave the window itself off centre.
    return outer.marginsRemoved(frame);
}

QRect keptWithin(const QRect& area, const QRect& window, QMargins frame)
{
    const QSize room = area.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    QRect outer = QRect(window.topLeft(), window.size().boundedTo(room)).marginsAdded(frame);
    // QRect's right() is left + width - 1, hence the + 1: in an area 1920 wide from 0, an outer
    // width of 800 can start at 1120 at most.
    outer.moveLeft(std::clamp(outer.left(), area.left(), area.right() + 1 - outer.width()));
    outer.moveTop(std::clamp(outer.top(), area.top(), area.bottom() + 1 - outer.height()));
    return outer.marginsRemoved(frame);
}

QRect scaledWindowGeometry(const QRect& available, QSize window, QSize design, QMargins frame)
{
    QSize size = window;
    if (available.width() != design.width() && design.width() > 0 && design.height() > 0) {
        // Both sides are scaled from window, multiplying in 64 bits before the division truncates:
        // 800 wide in a design of 1024 becomes 1500 on an area of 1920.
        size.setHeight(int(qint64(available.height()) * window.height() / design.height()));
        size.setWidth(int(qint64(available.width()) * window.width() / design.width()));
    }
    return framedGeometry(available, size, frame);
}

QMargins expectedFrameMargins(const QWindow* window, Qt::WindowType type)
{
    // Null margins are all zero and tell nothing about a frame, so such a window is judged by the
    // others.
    if (window && window->isVisible() && !window->frameMargins().isNull()) {
        return window->frameMargins();
    }
    // A maximized window often has no borders; it is taken only when nothing else is shown.
    QMargins other;
    QMargins maximized;
    for (const QWindow* shown : QGuiApplication::topLevelWindows()) {
        if (shown == window || !shown->isVisible() || shown->frameMargins().isNull()) {
            continue;
        }
        if (shown->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
            if (maximized.isNull()) {
                maximized = shown->frameMargins();
            }
        } else if (shown->type() == type) {
            // The first normal window of the asked type ends the search; a plain Qt::Window is
            // only remembered, as a later one may match better.
            return shown->frameMargins();
        } else if (other.isNull() && shown->type() == Qt::Window) {
            other = shown->frameMargins();
        }
    }
    return other.isNull() ? maximized : other;
}

QFont designFont(const QString& family, qreal designPoints, bool bold)
{
    const QFont desktop = QGuiApplication::font();
    // pointSizeF() is -1 for a font set in pixels; 0.75 is 72 / 96, points per pixel at 96 dots
    // per inch.
    const qreal desktopPoints
        = desktop.pointSizeF() > 0 ? desktop.pointSizeF() : desktop.pixelSize() * 0.75;
    QFont font(family);
    font.setPointSizeF(designPoints * desktopPoints / 8.0);
    font.setBold(bold);
    return font;
}

QFont designPixelFont(const QString& family, int designPixels, bool bold)
{
    return designFont(family, designPixels * 0.75, bold);
}

} // namespace pelorix
