// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/screenscale.h"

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

} // namespace pelorix
