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
    m_pages.insert(window, page);
    PageControl1->setCurrentIndex(PageControl1->addTab(page, window->windowTitle()));
}

void TTabDockHost::unplace(TDockableForm* window)
{
    QWidget* page = m_pages.take(window);
    if (!page) {
        return;
    }
    PageControl1->removeTab(PageControl1->indexOf(page));
    page->hide();
    page->setParent(nullptr);
    page->deleteLater();
}

void TTabDockHost::showPlace(TDockableForm* window, bool shown)
{
    if (QWidget* page = m_pages.value(window)) {
        const int index = PageControl1->indexOf(page);
        PageControl1->setTabVisible(index, shown);
        if (shown) {
            PageControl1->setCurrentIndex(index);
        }
    }
}

TDockableForm* TTabDockHost::windowAt(QPoint globalPos) const
{
    QWidget* page = PageControl1->currentWidget();
    if (!page || !page->isVisible()
        || !QRect(page->mapToGlobal(QPoint(0, 0)), page->size()).contains(globalPos)) {
        return nullptr;
    }
    return m_pages.key(page, nullptr);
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
