// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/prompts.h"

#include <QPoint>
#include <QSize>
#include <QWidget>

class QAction;
class QFontDialog;
class QLabel;
class QMenu;
class QVBoxLayout;

namespace pelorix {

class DialEditor;
class DockHost;
class DockManager;
class GaugeDial;

/// A gauge window: the column's heading, the current cell text in large type and, on demand,
/// a dial. Dragged by its body onto another gauge window it docks with it (DockManager).
class TDockableForm : public QWidget {
    Q_OBJECT
public:
    /// A gauge window that docks through docks; prompts show what its handlers fail with.
    TDockableForm(DockManager& docks, Prompts& prompts);
    ~TDockableForm() override;

    /// Shows the value text; the window grows to fit it but never shrinks while it plays.
    void showValue(const QString& text);
    /// Shows or hides the dial and fits the window to what it shows.
    void setDialVisible(bool visible);
    /// Fits a floating window to its content.
    void fitToContent();
    /// Shows the window, and its host with it when it is docked.
    void bringUp();
    void setVisible(bool visible) override;

    /// Whether other gauge windows may dock onto this one (not while in a split host).
    bool isDockSite() const { return m_dockSite; }
    void setDockSite(bool site) { m_dockSite = site; }
    /// The host this window is docked in, if any.
    DockHost* host() const;
    /// Makes the window a floating top-level again with its top-left at globalPos.
    void makeFloating(QPoint globalPos, QSize size);
    /// Lets a press and drag on handle (a host's grab bar) move this window as one on its
    /// body does.
    void addDragHandle(QWidget* handle) { watch(handle); }

    int ScaleDivisor = 1;

    // Components, named as the window's designer named them.
    QLabel* Label2;
    QLabel* Label1;
    GaugeDial* Chart1;
    QMenu* PopupMenu1;
    QAction* OpenVisualGauge1;
    QAction* Font1; // the value label's font dialog
    QAction* EditGauge1; // the dial's editor
    QAction* TickNumbers1; // the values on the dial's ticks
    QFontDialog* FontDialog1 = nullptr; // made when first opened
    DialEditor* ChartEditor1 = nullptr; // made when first opened

signals:
    /// bringUp showed the window: a host it is docked in comes up with it.
    void broughtUp();
    /// The window was shown or hidden.
    void visibilityChanged();
    /// The window is being destroyed.
    void aboutToBeDestroyed();

public slots:
    void Label1Click();
    void OpenVisualGauge1Click();
    void Chart1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    /// The width the window manager needs to show the window's title in full.
    int titleRoom() const;
    void FormCreate();
    void watch(QWidget* widget);

    DockManager& m_docks;
    Prompts& m_prompts;
    QVBoxLayout* m_layout;
    bool m_dockSite = true;
    // The press that may become a drag.
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressGlobal;
    QPoint m_pressOffset;
};

} // namespace pelorix
