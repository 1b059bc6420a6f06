// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/conjoindockhost.h"

#include "core/screenscale.h"
#include "playback/dockableform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace pelorix {

// Arranges docked windows in a tree of splitters: each leaf is a pane with a grab bar and one
// window, each inner node a splitter running across its parent when place makes it. place grows
// the tree and unplace shrinks it, with tidy removing splitters that no longer divide anything.
// splitTree reads the tree into SplitNode values, and restoreSplit builds it again by docking
// windows one after another and then setting the sizes. m_root stays for the life of the host,
// even when empty.
TConjoinDockHost::TConjoinDockHost(DockManager& docks)
    : DockHost(docks)
{
    setObjectName(QStringLiteral("ConjoinDockHost"));
    setWindowTitle(QStringLiteral("ConjoinDockHost"));
    setFont(designPixelFont(font().family(), 10));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_root = new QSplitter(Qt::Horizontal, this);
    m_root->setChildrenCollapsible(false);
    layout->addWidget(m_root);
}

QWidget* TConjoinDockHost::makePane(TDockableForm* window)
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("DockPane"));
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    auto* bar = new QWidget(pane);
    bar->setObjectName(QStringLiteral("GrabBar"));
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Mid);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 1, 1, 1);
    auto* caption = new QLabel(window->windowTitle(), bar);
    caption->setObjectName(QStringLiteral("GrabCaption"));
    auto* closeButton = new QToolButton(bar);
    closeButton->setObjectName(QStringLiteral("GrabClose"));
    closeButton->setAutoRaise(true);
    closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton->setIconSize(QSize(8, 8));
    // Closes the docked window, not the pane; with window as the receiver, the connection ends
    // when the window is destroyed.
    connect(closeButton, &QToolButton::clicked, window, &QWidget::close);
    barLayout->addWidget(caption, 1);
    barLayout->addWidget(closeButton);
    layout->addWidget(bar);
    // The bar is the docked window's grip: dragged, it takes the window out.
    window->addDragHandle(bar);
    // The caption covers most of the bar and would take the mouse presses there, so it has to be a
    // handle too.
    window->addDragHandle(caption);
    // Straight into the pane: a detour through no parent leaves a stale native window behind.
    window->setParent(pane, Qt::Widget);
    layout->addWidget(window, 1);
    keepHolder(window, pane);
    return pane;
}

// Panes are put only into splitters, which is what makes the cast of the parent below valid.
// Without a docked neighbour the pane goes to the end of m_root and zone is not used.
void TConjoinDockHost::place(TDockableForm* window, DockZone zone, TDockableForm* relativeTo)
{
    window->setDockSite(false);
    QWidget* pane = makePane(window);
    QWidget* near = relativeTo ? holderOf(relativeTo) : nullptr;
    if (!near) {
        m_root->addWidget(pane);
        return;
    }
    auto* splitter = static_cast<QSplitter*>(near->parentWidget());
    const int at = splitter->indexOf(near);
    if (zone == DockZone::None || zone == DockZone::Centre) {
        splitter->insertWidget(at + 1, pane);
        return;
    }
    const Qt::Orientation wanted
        = zone == DockZone::Left || zone == DockZone::Right ? Qt::Horizontal : Qt::Vertical;
    const bool before = zone == DockZone::Left || zone == DockZone::Top;
    // With a single pane the orientation does not show yet, so the splitter can be turned instead
    // of nesting another one.
    if (splitter->count() == 1) {
        splitter->setOrientation(wanted);
    }
    if (splitter->orientation() == wanted) {
        splitter->insertWidget(before ? at : at + 1, pane);
        return;
    }
    // Splits near's own place across the current direction. With near at index 1 of a horizontal
    // row and zone Top, a vertical splitter goes in at 1, near moves into it, and pane lands above
    // near. The other panes keep their order.
    auto* inner = new QSplitter(wanted);
    inner->setChildrenCollapsible(false);
    splitter->insertWidget(at, inner);
    inner->addWidget(near);
    inner->insertWidget(before ? 0 : 1, pane);
    // Changing a widget's parent hides it in Qt, so near is shown again explicitly.
    near->show();
}

void TConjoinDockHost::unplace(TDockableForm* window)
{
    QWidget* pane = takeHolder(window);
    if (!pane) {
        return;
    }
    // Read before the pane is discarded, since tidy needs the splitter that held it.
    auto* splitter = static_cast<QSplitter*>(pane->parentWidget());
    discardLater(pane);
    tidy(splitter);
}

// Keeps inner splitters at two parts or more. An empty one is discarded and its parent checked in
// turn; one with a single part hands that part to the parent at its own index, which leaves the
// parent's count unchanged, so no further check is needed.
void TConjoinDockHost::tidy(QSplitter* splitter)
{
    if (!splitter || splitter == m_root) {
        return;
    }
    auto* outer = static_cast<QSplitter*>(splitter->parentWidget());
    if (splitter->count() == 0) {
        discardLater(splitter);
        tidy(outer);
    } else if (splitter->count() == 1) {
        QWidget* only = splitter->widget(0);
        const int at = outer->indexOf(splitter);
        outer->insertWidget(at, only);
        only->show();
        discardLater(splitter);
    }
}

void TConjoinDockHost::showPlace(TDockableForm* window, bool shown)
{
    if (QWidget* pane = holderOf(window)) {
        pane->setVisible(shown);
    }
}

void TConjoinDockHost::rebuildCaption(TDockableForm* leaveOut)
{
    QString caption;
    for (TDockableForm* w : windows()) {
        // isHidden, unlike isVisible, stays false for a window whose host is merely not shown yet,
        // so its title still counts.
        if (w != leaveOut && !w->isHidden()) {
            caption += w->windowTitle() + QLatin1Char(' ');
        }
    }
    setWindowTitle(caption);
    // The bars got their text when the panes were made; this brings them up to date with the
    // window titles.
    for (auto it = holders().begin(); it != holders().end(); ++it) {
        if (auto* label = it.value()->findChild<QLabel*>(QStringLiteral("GrabCaption"))) {
            label->setText(it.key()->windowTitle());
        }
    }
}

QLabel* TConjoinDockHost::grabBarOf(TDockableForm* window) const
{
    QWidget* pane = holderOf(window);
    return pane ? pane->findChild<QLabel*>(QStringLiteral("GrabCaption")) : nullptr;
}

} // namespace pelorix

namespace pelorix {

SplitNode TConjoinDockHost::splitTree(const std::function<int(TDockableForm*)>& slotOf) const
{
    return treeOf(m_root, slotOf);
}

SplitNode TConjoinDockHost::treeOf(
    const QSplitter* splitter, const std::function<int(TDockableForm*)>& slotOf) const
{
    SplitNode node;
    node.vertical = splitter->orientation() == Qt::Vertical;
    node.sizes.clear();
    const QList<int> sizes = splitter->sizes();
    for (int i = 0; i < splitter->count(); ++i) {
        QWidget* part = splitter->widget(i);
        if (auto* inner = qobject_cast<QSplitter*>(part)) {
            node.parts.push_back(treeOf(inner, slotOf));
        } else {
            SplitNode leaf;
            for (auto it = holders().begin(); it != holders().end(); ++it) {
                if (it.value() == part) {
                    leaf.slot = slotOf(it.key());
                }
            }
            // A pane without a slot is left out together with its size, so parts and sizes keep
            // matching: 200, 300, 100 without the middle one becomes 200, 100.
            if (leaf.slot < 0) {
                continue;
            }
            node.parts.push_back(leaf);
        }
        node.sizes.push_back(sizes.value(i));
    }
    // A host of one window has a split of one part; a split of a split is that split.
    if (node.parts.size() == 1) {
        return node.parts.front();
    }
    return node;
}

// Expects a host without windows. Sizes come last, because each docking changes how many parts a
// splitter has.
void TConjoinDockHost::restoreSplit(
    const SplitNode& tree, const std::function<TDockableForm*(int)>& windowOf)
{
    dock(windowOf(firstSlot(tree)));
    expand(tree, windowOf);
    applySizes(m_root, tree);
}

void TConjoinDockHost::expand(
    const SplitNode& node, const std::function<TDockableForm*(int)>& windowOf)
{
    if (node.slot >= 0) {
        return;
    }
    // The first window of each part beside the one before, which makes this split (or a new
    // inner one, across the split it sits in); then each part its own split.
    const DockZone zone = node.vertical ? DockZone::Bottom : DockZone::Right;
    TDockableForm* before = windowOf(firstSlot(node.parts.front()));
    for (std::size_t i = 1; i < node.parts.size(); ++i) {
        TDockableForm* next = windowOf(firstSlot(node.parts[i]));
        dock(next, zone, before);
        before = next;
    }
    // Descends only after all parts stand side by side. For (0 above 1) beside 2, window 2 goes
    // right of 0 first, then 1 below 0 in an inner splitter. Descending first would stack 0 and 1
    // in the root and put 2 beside 0 alone.
    for (const SplitNode& part : node.parts) {
        expand(part, windowOf);
    }
}

void TConjoinDockHost::applySizes(QSplitter* splitter, const SplitNode& node)
{
    // A leaf has nothing to size, and when the counts differ the sizes would fall on the wrong
    // parts, so this branch keeps what it has.
    if (node.slot >= 0 || splitter->count() != int(node.parts.size())) {
        return;
    }
    // QSplitter treats these as shares of its real length: 300 and 100 in 800 pixels give about
    // 600 and 200.
    splitter->setSizes(QList<int>(node.sizes.begin(), node.sizes.end()));
    for (int i = 0; i < splitter->count(); ++i) {
        if (auto* inner = qobject_cast<QSplitter*>(splitter->widget(i))) {
            applySizes(inner, node.parts[std::size_t(i)]);
        }
    }
}

} // namespace pelorix
