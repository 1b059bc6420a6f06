// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/screenscale.h"

#include <QGuiApplication>

namespace pelorix {

QRect scaledWindowGeometry(const QRect& screen, QSize window, QSize design)
{
    QSize size = window;
    if (screen.width() != design.width() && design.width() > 0 && design.height() > 0) {
        size.setHeight(int(qint64(screen.height()) * window.height() / design.height()));
        size.setWidth(int(qint64(screen.width()) * window.width() / design.width()));
    }
    QRect r(QPoint(0, 0), size);
    r.moveCenter(screen.center());
    return r;
}

QFont designFont(const QString& family, qreal designPoints, bool bold)
{
    const QFont desktop = QGuiApplication::font();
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
