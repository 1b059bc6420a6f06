// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/tabdockhost.h"

#include "playback/dockableform.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pelorix {

TTabDockHost::TTabDockHost(DockManager& docks)
    : DockHost(docks)
{
    setObjectName(QStringLiteral("TabDockHost"));
    setWindowTitle(QStringLiteral("TabDockHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
}

void TTabDockHost::place(TDockableForm* window, DockZone, TDockableForm*)
{
    // The page, not the window, is what the tab widget hides and shows as tabs change, so
    // the window's own hidden state stays the user's.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    window->setParent(page, Qt::Widget);
    layout->addWidget(window);
    keepHolder(window, page);
    PageControl1->setCurrentIndex(PageControl1->addTab(page, window->windowTitle()));
}

void TTabDockHost::unplace(TDockableForm* window)
{
    QWidget* page = takeHolder(window);
    if (!page) {
        return;
    }
    PageControl1->removeTab(PageControl1->indexOf(page));
    discardLater(page);
}

void TTabDockHost::showPlace(TDockableForm* window, bool shown)
{
    if (QWidget* page = holderOf(window)) {
        const int index = PageControl1->indexOf(page);
        PageControl1->setTabVisible(index, shown);
        if (shown) {
            PageControl1->setCurrentIndex(index);
        }
    }
}

bool TTabDockHost::onTabBar(QPoint globalPos) const
{
    const QTabBar* bar = PageControl1->tabBar();
    // The whole strip the tabs sit in, not only the tabs themselves.
    const QRect strip(
        PageControl1->mapToGlobal(QPoint(0, 0)), QSize(PageControl1->width(), bar->height()));
    return bar->isVisible() && strip.contains(globalPos);
}

} // namespace pelorix
