// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/dockhost.h"

class QLabel;
class QSplitter;

namespace pelorix {

/// A split host: docked gauge windows side by side or one above the other, each in a pane
/// with its own grab bar, the panes resizable.
class TConjoinDockHost : public DockHost {
    Q_OBJECT
public:
    explicit TConjoinDockHost(DockManager& docks);

    /// The grab bar's caption label of a docked window (for tests and looks).
    QLabel* grabBarOf(TDockableForm* window) const;

protected:
    void place(TDockableForm* window, DockZone zone, TDockableForm* relativeTo) override;
    void unplace(TDockableForm* window) override;
    void showPlace(TDockableForm* window, bool shown) override;
    void rebuildCaption(TDockableForm* leaveOut) override;

private:
    QWidget* makePane(TDockableForm* window);
    void tidy(QSplitter* splitter);

    QSplitter* m_root;
};

} // namespace pelorix
