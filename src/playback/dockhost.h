// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/dockzones.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace pelorix {

class DockManager;
class TDockableForm;

/// The area of w on the screen.
QRect screenRect(const QWidget* w);

/// What both host windows share: the docked gauge windows in docking order, the widget each
/// sits in (a pane or a page), and the rules by which a host parts: one window left floats it
/// and the host goes, none left and it goes.
class DockHost : public QWidget {
    Q_OBJECT
public:
    explicit DockHost(DockManager& docks);
    ~DockHost() override;

    /// The docked windows in the order they docked.
    std::vector<TDockableForm*> windows() const;
    /// The docked windows that are not hidden.
    int visibleCount() const;

    /// Docks window, placed by zone next to relativeTo (the host's own choice when null).
    void dock(
        TDockableForm* window, DockZone zone = DockZone::None, TDockableForm* relativeTo = nullptr);
    /// Takes window out; the caller gives it its new parent at once. staysHere: it docks into
    /// this host again, so the host does not part.
    void release(TDockableForm* window, bool staysHere);
    /// A docked window is being destroyed.
    void windowDestroyed(TDockableForm* window);
    /// A docked window was shown or hidden.
    void windowVisibilityChanged(TDockableForm* window);
    /// The docked window whose area holds globalPos, if any (hidden ones skipped).
    TDockableForm* windowAt(QPoint globalPos) const;

public slots:
    /// Closing the host: with one window it floats that window and goes; with none it goes;
    /// otherwise it only hides, its windows kept in it.
    void FormClose();
    /// The close request a host posts itself when an undock leaves it with one window.
    void closeIfParted();

protected:
    void closeEvent(QCloseEvent* event) override;
    /// Puts window into the layout (it is already in the list).
    virtual void place(TDockableForm* window, DockZone zone, TDockableForm* relativeTo) = 0;
    /// Takes window's place out of the layout; the window itself is left to the caller.
    virtual void unplace(TDockableForm* window) = 0;
    /// The window's place shows or hides with it.
    virtual void showPlace(TDockableForm* window, bool shown) = 0;
    /// The caption after the list changed, leaving out leaveOut.
    virtual void rebuildCaption(TDockableForm* leaveOut) { (void)leaveOut; }

    /// Records holder as the widget window sits in.
    void keepHolder(TDockableForm* window, QWidget* holder) { m_holders.insert(window, holder); }
    /// The widget window sits in; null when it has none here.
    QWidget* holderOf(TDockableForm* window) const { return m_holders.value(window); }
    /// Each docked window with the widget it sits in.
    const QHash<TDockableForm*, QWidget*>& holders() const { return m_holders; }
    /// Forgets window's holder and returns it, still in the layout; null when it has none.
    QWidget* takeHolder(TDockableForm* window) { return m_holders.take(window); }
    /// Hides a holder (or an emptied splitter) taken out of the layout and deletes it once the
    /// events under way are over.
    static void discardLater(QWidget* holder);

private:
    void forget(TDockableForm* window);
    void notePartingCorner(TDockableForm* leaving);
    void part(int countBefore, bool staysHere);

    DockManager& m_docks;
    std::vector<QPointer<TDockableForm>> m_windows;
    QHash<TDockableForm*, QWidget*> m_holders;
    bool m_closing = false;
    QPoint m_partingCorner; // where the last window was when the second-to-last left
    bool m_parting = false;
    bool m_placing = false; // moving a window in or out: its hide and show are ours
};

} // namespace pelorix
