// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/scaletoscreen.h"

#include "core/screenscale.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace pelorix {

namespace {

// keepFrameOnScreen's watch over one window, from its first show until it is framed.
class FrameCheck : public QObject {
public:
    explicit FrameCheck(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("frameCheck"));
        window->installEventFilter(this);
        connect(&m_poll, &QTimer::timeout, this, &FrameCheck::check);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show && !m_poll.isActive()) {
            m_poll.start(50);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void check()
    {
        const QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
        const bool framed = handle && !handle->frameMargins().isNull();
        // A window manager that reports no frame within two seconds has none to report.
        if (!framed && ++m_checks < 40) {
            return;
        }
        if (framed && m_window->isVisible() && m_window->screen()) {
            const QRect placed = m_window->geometry();
            const QRect kept = keptWithin(
                m_window->screen()->availableGeometry(), placed, handle->frameMargins());
            if (kept != placed) {
                m_window->setGeometry(kept);
            }
        }
        deleteLater();
    }

    QPointer<QWidget> m_window;
    QTimer m_poll;
    int m_checks = 0;
};

} // namespace

void keepFrameOnScreen(QWidget* window)
{
    if (!window->isVisible()
        && !window->findChild<QObject*>(QStringLiteral("frameCheck"), Qt::FindDirectChildrenOnly)) {
        new FrameCheck(window);
    }
}

void ScaleToScreen(QWidget* window, int designWidth, int designHeight)
{
    QFont font = window->font();
    font.setFamily(QStringLiteral("Arial"));
    window->setFont(font);
    QScreen* screen = window->screen();
    if (!screen) {
        return;
    }
    const QRect available = screen->availableGeometry();
    // Without a window manager a "maximized" window keeps its size; only one that really
    // fills the screen is left alone.
    if (window->isMaximized() && window->width() >= available.width() - 16) {
        return;
    }
    // Sized by the screen less its panels, with room for the title bar: a window as large as
    // the screen had its title bar above it, where it could not be moved or closed.
    const QMargins frame = expectedFrameMargins(window->windowHandle(), window->windowType());
    const QRect target
        = scaledWindowGeometry(available, window->size(), QSize(designWidth, designHeight), frame);
    window->setGeometry(target);
    keepFrameOnScreen(window);
}

} // namespace pelorix
