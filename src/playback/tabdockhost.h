// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/dockhost.h"

class QTabWidget;

namespace pelorix {

/// A tabbed host: one tab per docked gauge window, titled "TabDockHost" whatever it holds.
class TTabDockHost : public DockHost {
    Q_OBJECT
public:
    explicit TTabDockHost(DockManager& docks);

    /// Whether globalPos lies on the tab bar (a drop there adds a tab).
    bool onTabBar(QPoint globalPos) const;

    QTabWidget* PageControl1;

protected:
    void place(TDockableForm* window, DockZone zone, TDockableForm* relativeTo) override;
    void unplace(TDockableForm* window) override;
    void showPlace(TDockableForm* window, bool shown) override;
};

} // namespace pelorix
