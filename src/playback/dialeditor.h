// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/prompts.h"

#include <QColor>
#include <QDialog>

class QDoubleSpinBox;
class QPushButton;

namespace pelorix {

class GaugeDial;

/// The dial's editor: its range and its needle's colour.
class DialEditor : public QDialog {
    Q_OBJECT
public:
    /// An editor of dial; prompts show what its handlers fail with.
    DialEditor(GaugeDial* dial, Prompts& prompts, QWidget* parent);

    /// Fills the editor from the dial.
    void load();
    /// Puts the editor's settings on the dial.
    void apply();

    QDoubleSpinBox* minimumEdit;
    QDoubleSpinBox* maximumEdit;
    QPushButton* needleButton;

private:
    void showColor();

    GaugeDial* m_dial;
    Prompts& m_prompts;
    QColor m_needle;
};

} // namespace pelorix
