// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/prompts.h"
#include "core/workbook.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QUndoStack;

namespace pelorix {

/// "Add Computed Column...": a name and an expression over the active sheet's columns; OK adds
/// the column as one step of undo. A fault in either is shown in the dialog, which stays open
/// with what was typed.
class ComputedColumnDialog : public QDialog {
    Q_OBJECT
public:
    ComputedColumnDialog(
        Workbook& book, QUndoStack& undo, Prompts& prompts, QWidget* parent = nullptr);

    /// The column added by the last OK; 0 before one.
    int addedColumn() const { return m_added; }

    QLineEdit* NameEdit;
    QLineEdit* ExpressionEdit;
    QListWidget* ColumnList;
    QLabel* FaultLabel;
    QDialogButtonBox* Buttons;

public slots:
    /// Adds the column, or shows why it cannot be.
    void tryAdd();
    /// Puts the column of the list's row into the expression, in brackets, at the cursor.
    void insertColumn(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFault(const QString& text);

    Workbook& m_book;
    QUndoStack& m_undo;
    Prompts& m_prompts;
    int m_added = 0;
};

} // namespace pelorix
