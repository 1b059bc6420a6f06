// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/dockhost.h"
#include "playback/dockzones.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <vector>

class QRubberBand;
class QWidget;

namespace pelorix {

class TDockableForm;

/// Where a dragged gauge window would go if released now.
struct DropTarget {
    enum class Kind {
        Float, // nowhere: the window floats at the drop point
        Unchanged, // over itself
        Window, // onto a gauge window: a new host with it
        TabBar, // onto a tab host's tabs: one more tab
        Host, // into a split host, next to one of its windows
    };
    Kind kind = Kind::Float;
    TDockableForm* window = nullptr; // the gauge window under the mouse
    DockHost* host = nullptr;
    DockZone zone = DockZone::None;
    QRect preview; // screen coordinates
};

/// Knows every gauge window and host, in the order they were raised, finds what lies under a
/// dragged gauge window, previews the drop and carries it out.
class DockManager : public QObject {
    Q_OBJECT
public:
    explicit DockManager(QObject* parent = nullptr);
    ~DockManager() override;

    /// The window that gauge windows and hosts stay above (the main window), and no other;
    /// none: they are windows of their own.
    void setOwner(QWidget* owner) { m_owner = owner; }
    QWidget* owner() const { return m_owner; }

    /// Takes window into the windows it knows: its drags, its raises, and its shows, hides
    /// and destruction passed on to the host it is docked in.
    void registerWindow(TDockableForm* window);
    void registerHost(DockHost* host);
    /// The host window is docked in; null while it floats.
    DockHost* hostOf(const TDockableForm* window) const;
    /// The size window had floating before it docked; invalid when it never docked.
    QSize undockedSize(const TDockableForm* window) const;
    /// host took window in; a floating window keeps its size for when it floats again.
    void docked(TDockableForm* window, DockHost* host);
    /// window left its host.
    void undocked(TDockableForm* window);
    /// window came to the front.
    void raised(QWidget* window);

    /// What a release of dragged at globalPos would do; pressOffset is where in the dragged
    /// window the drag began.
    DropTarget targetAt(TDockableForm* dragged, QPoint globalPos, QPoint pressOffset) const;
    /// Shows the drop's preview while dragging.
    void dragMove(TDockableForm* dragged, QPoint globalPos, QPoint pressOffset);
    /// Carries out the drop and ends the drag.
    void dragEnd(TDockableForm* dragged, QPoint globalPos, QPoint pressOffset);
    /// The host windows that exist now.
    std::vector<DockHost*> hosts() const;
    /// The preview shown while dragging (for looks and tests).
    QRubberBand* previewBand() const { return m_band; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drop(TDockableForm* dragged, const DropTarget& target, QPoint topLeft);
    std::vector<QWidget*> topLevels() const;

    QPointer<QWidget> m_owner;
    std::vector<QPointer<QWidget>> m_order; // front first
    std::vector<QPointer<DockHost>> m_hosts;
    struct Docking {
        QPointer<DockHost> host;
        QSize undockedSize;
    };
    QHash<const TDockableForm*, Docking> m_docking; // by gauge window
    QRubberBand* m_band = nullptr;
};

} // namespace pelorix
