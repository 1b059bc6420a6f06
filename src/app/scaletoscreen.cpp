// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/scaletoscreen.h"

#include "core/screenscale.h"

#include <QScreen>
#include <QWidget>

namespace pelorix {

void ScaleToScreen(QWidget* window, int designWidth, int designHeight)
{
    QFont font = window->font();
    font.setFamily(QStringLiteral("Arial"));
    window->setFont(font);
    QScreen* screen = window->screen();
    if (!screen) {
        return;
    }
    const QRect screenRect = screen->geometry();
    // Without a window manager a "maximized" window keeps its size; only one that really
    // fills the screen is left alone.
    if (window->isMaximized() && window->width() >= screen->availableGeometry().width() - 16) {
        return;
    }
    const QRect target
        = scaledWindowGeometry(screenRect, window->size(), QSize(designWidth, designHeight));
    window->setGeometry(target);
}

} // namespace pelorix
