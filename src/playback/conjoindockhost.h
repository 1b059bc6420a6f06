// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/dockhost.h"
#include "playback/gaugelayout.h"

#include <functional>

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
    /// How the docked windows are split, each named by slotOf.
    SplitNode splitTree(const std::function<int(TDockableForm*)>& slotOf) const;
    /// Docks the windows of tree, windowOf giving each slot's, split as tree splits them and
    /// at its sizes. tree holds no slot windowOf has no window for.
    void restoreSplit(const SplitNode& tree, const std::function<TDockableForm*(int)>& windowOf);

protected:
    void place(TDockableForm* window, DockZone zone, TDockableForm* relativeTo) override;
    void unplace(TDockableForm* window) override;
    void showPlace(TDockableForm* window, bool shown) override;
    void rebuildCaption(TDockableForm* leaveOut) override;

private:
    QWidget* makePane(TDockableForm* window);
    void tidy(QSplitter* splitter);
    SplitNode treeOf(
        const QSplitter* splitter, const std::function<int(TDockableForm*)>& slotOf) const;
    void expand(const SplitNode& node, const std::function<TDockableForm*(int)>& windowOf);
    static void applySizes(QSplitter* splitter, const SplitNode& node);

    QSplitter* m_root;
};

} // namespace pelorix
