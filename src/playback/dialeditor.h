// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/prompts.h"

#include <QColor>
#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace pelorix {

class GaugeDial;

/// The dial's editor: its range in the column's own units, with the divisor the dial reads
/// them by beside it ("x100"), its needle's colour and the numbers on its ticks. A minimum above
/// the maximum is refused.
class DialEditor : public QDialog {
    Q_OBJECT
public:
    /// An editor of dial; prompts show what its handlers fail with.
    DialEditor(GaugeDial* dial, Prompts& prompts, QWidget* parent);

    /// Fills the editor from the dial, whose values are the column's divided by divisor.
    void load(int divisor = 1);
    /// Puts the editor's settings on the dial.
    void apply();

    QDoubleSpinBox* minimumEdit;
    QDoubleSpinBox* maximumEdit;
    QLabel* divisorLabel;
    QCheckBox* numbersBox;
    QPushButton* needleButton;
    QLabel* faultLabel;

public slots:
    /// OK: applies and closes, or shows why the range cannot be.
    void tryAccept();

private:
    void showColor();

    GaugeDial* m_dial;
    Prompts& m_prompts;
    QColor m_needle;
    int m_divisor = 1;
};

} // namespace pelorix
