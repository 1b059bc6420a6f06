// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workbook.h"

#include <QDialog>

class QComboBox;
class QUndoStack;
class QRadioButton;

namespace pelorix {

/// Sorts the selected block of the active sheet by one of its columns, ascending or
/// descending. A selection of one cell stands for the whole used range.
class SortDialog : public QDialog {
    Q_OBJECT
public:
    /// The sort goes onto undo, so it can be taken back.
    SortDialog(Workbook& workbook, QUndoStack& undo, QWidget* parent = nullptr);

    /// Shows the dialog; on OK sorts and answers true.
    bool runSort();

    int row1() const { return m_row1; }
    int row2() const { return m_row2; }
    int col1() const { return m_col1; }
    int col2() const { return m_col2; }
    QComboBox* keyBox() const { return m_key; }
    QRadioButton* descendingButton() const { return m_descending; }
    /// Sorts the block with the dialog's current choice.
    void apply();

private:
    Workbook& m_workbook;
    QUndoStack& m_undo;
    QComboBox* m_key;
    QRadioButton* m_ascending;
    QRadioButton* m_descending;
    int m_row1 = 1, m_row2 = 1, m_col1 = 1, m_col2 = 1;
};

} // namespace pelorix
