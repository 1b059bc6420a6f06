// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/dockmanager.h"

#include "playback/conjoindockhost.h"
#include "playback/dockableform.h"
#include "playback/tabdockhost.h"

#include <QEvent>
#include <QRubberBand>
#include <algorithm>

namespace pelorix {

namespace {

// The zone of globalPos on window, and its preview in screen coordinates.
void zoneOn(const TDockableForm* window, QPoint globalPos, DropTarget& target)
{
    // zoneAt works on a point relative to the window and on the window's size, so a docked window
    // is measured in the same way as a floating one.
    const QPoint local = window->mapFromGlobal(globalPos);
    target.zone = zoneAt(local.x(), local.y(), window->width(), window->height());
    const QRect preview = previewRect(target.zone, window->width(), window->height());
    // An empty preview leaves the outline that targetAt set beforehand, the dragged window's own
    // rectangle at the pointer.
    if (!preview.isEmpty()) {
        target.preview = preview.translated(window->mapToGlobal(QPoint(0, 0)));
    }
}

} // namespace

DockManager::DockManager(QObject* parent)
    : QObject(parent)
{
}

DockManager::~DockManager()
{
    // The band has no parent, so nothing else deletes it. Deleting a host calls back into
    // undocked, which needs m_docking; that still exists here because members go only after this
    // body has run.
    delete m_band;
    for (const QPointer<DockHost>& h : m_hosts) {
        delete h.data();
    }
}

void DockManager::registerWindow(TDockableForm* window)
{
    // A new window joins at the back of the stacking order; its first show moves it to the front
    // through raised.
    m_order.emplace_back(window);
    window->installEventFilter(this);
    // The host is looked up when the signal arrives, not when it is connected, so a window can
    // change hosts without being connected again.
    connect(window, &TDockableForm::broughtUp, this, [this, window] {
        if (DockHost* host = hostOf(window)) {
            host->show();
            host->raise();
        }
    });
    connect(window, &TDockableForm::visibilityChanged, this, [this, window] {
        if (DockHost* host = hostOf(window)) {
            host->windowVisibilityChanged(window);
        }
    });
    // The host must hear first, since hostOf needs the entry. The entry then goes, so that a later
    // window at the same address does not inherit its host or size.
    connect(window, &TDockableForm::aboutToBeDestroyed, this, [this, window] {
        if (DockHost* host = hostOf(window)) {
            host->windowDestroyed(window);
        }
        m_docking.remove(window);
    });
}

DockHost* DockManager::hostOf(const TDockableForm* window) const
{
    const auto it = m_docking.constFind(window);
    return it == m_docking.constEnd() ? nullptr : it->host.data();
}

QSize DockManager::undockedSize(const TDockableForm* window) const
{
    return m_docking.value(window).undockedSize;
}

void DockManager::docked(TDockableForm* window, DockHost* host)
{
    // DockHost::dock calls this before it reparents the window, so isWindow still tells whether it
    // was floating. The entry is made on the first dock.
    Docking& d = m_docking[window];
    // Only a floating window has an undocked size; one coming from another host keeps its own.
    if (window->isWindow()) {
        d.undockedSize = window->size();
    }
    d.host = host;
}

void DockManager::undocked(TDockableForm* window)
{
    const auto it = m_docking.find(window);
    if (it != m_docking.end()) {
        // Only the host is cleared: FormClose asks for the undocked size after this call.
        it->host = nullptr;
    }
}

void DockManager::registerHost(DockHost* host)
{
    std::erase_if(m_hosts, [](const QPointer<DockHost>& h) { return !h; });
    m_hosts.emplace_back(host);
    m_order.insert(m_order.begin(), host);
    host->installEventFilter(this);
}

void DockManager::raised(QWidget* window)
{
    // Erasing before inserting keeps one entry per window, and drops those of destroyed widgets on
    // the way.
    std::erase_if(m_order, [&](const QPointer<QWidget>& w) { return !w || w == window; });
    m_order.insert(m_order.begin(), window);
}

bool DockManager::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        raised(static_cast<QWidget*>(watched));
    }
    return QObject::eventFilter(watched, event);
}

std::vector<DockHost*> DockManager::hosts() const
{
    std::vector<DockHost*> list;
    for (const QPointer<DockHost>& h : m_hosts) {
        if (h) {
            list.push_back(h);
        }
    }
    return list;
}

std::vector<QWidget*> DockManager::topLevels() const
{
    std::vector<QWidget*> list;
    for (const QPointer<QWidget>& w : m_order) {
        // Docked windows stay in m_order but are no top-levels; their host stands for them. The
        // result runs from front to back.
        if (w && w->isWindow() && w->isVisible()) {
            list.push_back(w);
        }
    }
    return list;
}

DropTarget DockManager::targetAt(TDockableForm* dragged, QPoint globalPos, QPoint pressOffset) const
{
    DropTarget target;
    const QSize size = dragged->isWindow() || !undockedSize(dragged).isValid()
        ? dragged->size()
        : undockedSize(dragged);
    // Pressed at offset (20, 10) with the pointer now at (500, 300), the outline starts at (480,
    // 290). A docked window is outlined at the size it will float with, not at that of its pane.
    target.preview = QRect(globalPos - pressOffset, size);
    for (QWidget* top : topLevels()) {
        if (!top->frameGeometry().contains(globalPos)) {
            continue;
        }
        // Only the outline moves during a drag, so the window is still at its old place, and a
        // release over it changes nothing, whatever lies beneath.
        if (top == dragged) {
            target.kind = DropTarget::Kind::Unchanged;
            return target;
        }
        if (auto* form = qobject_cast<TDockableForm*>(top)) {
            // A window that is no dock site is passed over, and the search goes on to those below
            // it.
            if (!form->isDockSite()) {
                continue;
            }
            target.kind = DropTarget::Kind::Window;
            target.window = form;
            zoneOn(form, globalPos, target);
            return target;
        }
        if (auto* tabs = qobject_cast<TTabDockHost*>(top)) {
            target.host = tabs;
            TDockableForm* under = tabs->windowAt(globalPos);
            if (under == dragged) {
                target.kind = DropTarget::Kind::Unchanged;
            } else if (under && !tabs->onTabBar(globalPos)) {
                target.kind = DropTarget::Kind::Window;
                target.window = under;
                zoneOn(under, globalPos, target);
            } else {
                target.kind = DropTarget::Kind::TabBar;
                target.preview = screenRect(tabs);
            }
            return target;
        }
        if (auto* split = qobject_cast<TConjoinDockHost*>(top)) {
            target.host = split;
            TDockableForm* under = split->windowAt(globalPos);
            if (under == dragged) {
                target.kind = DropTarget::Kind::Unchanged;
                return target;
            }
            // Between panes no window is found: the target window stays null, and the host itself
            // chooses the place.
            target.kind = DropTarget::Kind::Host;
            target.window = under;
            if (under) {
                zoneOn(under, globalPos, target);
            }
            return target;
        }
    }
    return target;
}

void DockManager::dragMove(TDockableForm* dragged, QPoint globalPos, QPoint pressOffset)
{
    const DropTarget target = targetAt(dragged, globalPos, pressOffset);
    if (!m_band) {
        // Without a parent the band is a top-level, so its geometry takes the preview's screen
        // coordinates as they are. It is kept hidden between drags.
        m_band = new QRubberBand(QRubberBand::Rectangle);
        m_band->setObjectName(QStringLiteral("DockPreview"));
        m_band->setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    m_band->setGeometry(target.preview);
    m_band->show();
    m_band->raise();
}

void DockManager::dragEnd(TDockableForm* dragged, QPoint globalPos, QPoint pressOffset)
{
    if (m_band) {
        m_band->hide();
    }
    // The target is worked out afresh from the release point, not taken from the last move.
    drop(dragged, targetAt(dragged, globalPos, pressOffset), globalPos - pressOffset);
}

void DockManager::drop(TDockableForm* dragged, const DropTarget& target, QPoint topLeft)
{
    DockHost* from = hostOf(dragged);
    switch (target.kind) {
    case DropTarget::Kind::Unchanged:
        return;
    case DropTarget::Kind::Float: {
        if (from) {
            // release leaves the window without a place, so makeFloating follows at once; the
            // reparenting hides it, hence the show.
            const QSize size = undockedSize(dragged);
            from->release(dragged, false);
            dragged->makeFloating(topLeft, size);
            dragged->show();
        } else {
            dragged->move(topLeft);
        }
        dragged->raise();
        raised(dragged);
        return;
    }
    case DropTarget::Kind::Window: {
        TDockableForm* onto = target.window;
        // Taken before any release, because a release lets the old layout close up and would move
        // onto.
        const QRect bounds = screenRect(onto);
        if (from) {
            from->release(dragged, false);
        }
        // A window on a tab leaves that tab for the new host.
        if (DockHost* old = hostOf(onto)) {
            // If both windows come from one tab host of three, the two releases take it from 3 to
            // 2 to 1, and the second makes it post its own closing, which floats the third window.
            old->release(onto, false);
        }
        DockHost* host = target.zone == DockZone::Centre
            ? static_cast<DockHost*>(new TTabDockHost(*this))
            : static_cast<DockHost*>(new TConjoinDockHost(*this));
        host->setGeometry(bounds);
        // onto goes in first, so that dragged has a neighbour for its zone to refer to.
        host->dock(onto);
        host->dock(dragged, target.zone, onto);
        host->show();
        host->raise();
        raised(host);
        return;
    }
    case DropTarget::Kind::TabBar:
    case DropTarget::Kind::Host: {
        DockHost* host = target.host;
        if (from) {
            // A move within one host passes true, or a host emptied by the release would hide and
            // delete itself just before the window docks into it again.
            from->release(dragged, from == host);
        }
        host->dock(dragged, target.zone, target.window);
        host->raise();
        raised(host);
        return;
    }
    }
}

} // namespace pelorix
