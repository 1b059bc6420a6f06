// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/prompts.h"

#include <QPointer>
#include <QWidget>

namespace pelorix {

/// Prompts shown as message boxes over the window the user works in (the active one), else
/// over parent.
class MessagePrompts : public Prompts {
public:
    explicit MessagePrompts(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }
    /// The window the boxes show over from now on; the prompts are made before any window.
    void setParentWindow(QWidget* parent) { m_parent = parent; }
    bool confirm(const QString& text, Buttons buttons = Buttons::OkCancel) override;
    void inform(const QString& text) override;
    void error(const QString& text) override;
    SaveAnswer askSave(const QString& text) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace pelorix
