// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
    DialEditor(GaugeDial* dial, QWidget* parent);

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
    QColor m_needle;
};

} // namespace pelorix
