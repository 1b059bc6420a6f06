// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/dockhost.h"

#include "playback/dockableform.h"
#include "playback/dockmanager.h"

#include <QCloseEvent>
#include <algorithm>

namespace pelorix {

QRect screenRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

DockHost::DockHost(DockManager& docks)
    // Gauge windows stay above the main window, and so does a host that holds them; never
    // above its dialogs or other programs' windows.
    : QWidget(docks.owner(), Qt::Tool)
    , m_docks(docks)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_docks.registerHost(this);
}

DockHost::~DockHost()
{
    // The windows still inside go with the host; they must not call back into it.
    for (const QPointer<TDockableForm>& w : m_windows) {
        if (w) {
            m_docks.undocked(w);
        }
    }
}

std::vector<TDockableForm*> DockHost::windows() const
{
    std::vector<TDockableForm*> list;
    for (const QPointer<TDockableForm>& w : m_windows) {
        if (w) {
            list.push_back(w);
        }
    }
    return list;
}

TDockableForm* DockHost::windowAt(QPoint globalPos) const
{
    // Only the current page of a tab host is visible; the panes of a split host do not overlap.
    for (auto it = m_holders.begin(); it != m_holders.end(); ++it) {
        if (it.value()->isVisible() && screenRect(it.value()).contains(globalPos)) {
            return it.key();
        }
    }
    return nullptr;
}

void DockHost::discardLater(QWidget* holder)
{
    holder->hide();
    // The window may be in the middle of its destructor, or about to get a new parent; the
    // holder goes once that is over.
    holder->setParent(nullptr);
    holder->deleteLater();
}

int DockHost::visibleCount() const
{
    return int(std::count_if(m_windows.begin(), m_windows.end(),
        [](const QPointer<TDockableForm>& w) { return w && !w->isHidden(); }));
}

void DockHost::dock(TDockableForm* window, DockZone zone, TDockableForm* relativeTo)
{
    m_docks.docked(window, this);
    const bool shown = !window->isHidden();
    m_windows.emplace_back(window);
    m_placing = true;
    place(window, zone, relativeTo);
    // Reparenting hides a widget.
    window->setVisible(shown);
    m_placing = false;
    showPlace(window, shown);
    rebuildCaption(nullptr);
}

void DockHost::notePartingCorner(TDockableForm* leaving)
{
    // The layout closes the gap as soon as a window leaves; the last one floats where the user
    // saw it.
    for (TDockableForm* w : windows()) {
        if (w != leaving) {
            m_partingCorner = w->mapToGlobal(QPoint(0, 0));
        }
    }
}

void DockHost::release(TDockableForm* window, bool staysHere)
{
    const int before = int(windows().size());
    notePartingCorner(window);
    unplace(window);
    forget(window);
    m_docks.undocked(window);
    window->setDockSite(true);
    rebuildCaption(nullptr);
    part(before, staysHere);
}

void DockHost::windowDestroyed(TDockableForm* window)
{
    const int before = int(windows().size());
    notePartingCorner(window);
    unplace(window);
    forget(window);
    rebuildCaption(nullptr);
    part(before, false);
}

void DockHost::forget(TDockableForm* window)
{
    std::erase_if(m_windows, [&](const QPointer<TDockableForm>& w) { return !w || w == window; });
}

void DockHost::part(int countBefore, bool staysHere)
{
    const int left = int(windows().size());
    if (left == 0 && !staysHere) {
        // Nothing left to show or float: a host kept now would stay hidden for ever.
        hide();
        deleteLater();
    } else if (countBefore == 2 && left == 1 && !staysHere) {
        m_parting = true;
        QMetaObject::invokeMethod(this, &DockHost::closeIfParted, Qt::QueuedConnection);
    }
}

void DockHost::windowVisibilityChanged(TDockableForm* window)
{
    if (m_placing) {
        return;
    }
    const bool shown = !window->isHidden();
    showPlace(window, shown);
    rebuildCaption(nullptr);
    if (shown) {
        show();
        raise();
        m_docks.raised(this);
    } else if (visibleCount() == 0) {
        hide();
    }
}

void DockHost::closeIfParted()
{
    // A window may have docked again before the request arrived; then the host stays.
    if (m_parting && windows().size() <= 1) {
        FormClose();
    }
    m_parting = false;
}

void DockHost::FormClose()
{
    if (m_closing) {
        return;
    }
    const std::vector<TDockableForm*> list = windows();
    if (list.size() >= 2) {
        hide();
        return;
    }
    m_closing = true;
    if (list.size() == 1) {
        TDockableForm* last = list.front();
        // The window floats where its client area was, at the size it had before it docked.
        const QPoint corner = m_parting ? m_partingCorner : last->mapToGlobal(QPoint(0, 0));
        const bool shown = !last->isHidden();
        unplace(last);
        forget(last);
        m_docks.undocked(last);
        last->setDockSite(true);
        last->makeFloating(corner, m_docks.undockedSize(last));
        last->setVisible(shown);
    }
    hide();
    deleteLater();
}

void DockHost::closeEvent(QCloseEvent* event)
{
    event->ignore();
    FormClose();
}

} // namespace pelorix
