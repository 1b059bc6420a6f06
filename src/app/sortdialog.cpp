// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sortdialog.h"

#include "workbook/sheetcommands.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace pelorix {

// Fixes the block to sort when the dialog is built: its bounds and the column headings are read
// from the active sheet here, once, and a later change of selection does not reach them. The key
// box holds one entry per column of the block, in column order, so apply() can turn its index back
// into a sheet column. runSort() calls apply() only after OK.
SortDialog::SortDialog(Workbook& workbook, QUndoStack& undo, QWidget* parent)
    : QDialog(parent)
    , m_workbook(workbook)
    , m_undo(undo)
    , m_key(new QComboBox)
    , m_ascending(new QRadioButton(QStringLiteral("&Ascending")))
    , m_descending(new QRadioButton(QStringLiteral("&Descending")))
{
    setWindowTitle(QStringLiteral("Sort"));
    setObjectName(QStringLiteral("SortDialog"));
    m_key->setObjectName(QStringLiteral("sortKey"));
    m_descending->setObjectName(QStringLiteral("sortDescending"));

    const Worksheet& sheet = workbook.active();
    const int lastRow = sheet.LastRow();
    if (sheet.SelStartRow() == sheet.SelEndRow() && sheet.SelStartCol() == sheet.SelEndCol()) {
        m_row1 = 1;
        m_row2 = std::max(1, lastRow);
        m_col1 = 1;
        // The active cell's column counts too, so it can be the key even when it lies right of the
        // used columns.
        m_col2 = std::max({ 1, sheet.LastCol(), sheet.Col() });
    } else {
        m_row1 = sheet.SelStartRow();
        // Cuts a selection that runs past the data: rows 1 to 5000 with data to row 40 become 1 to
        // 40. One that starts below the data, at row 50, keeps that single row, so the block is
        // never upside down.
        m_row2 = std::max(m_row1, std::min(sheet.SelEndRow(), lastRow));
        m_col1 = sheet.SelStartCol();
        m_col2 = sheet.SelEndCol();
    }
    for (int c = m_col1; c <= m_col2; ++c) {
        const QString heading = sheet.ColumnHeading(c);
        m_key->addItem(heading.isEmpty() ? QStringLiteral("Column %1").arg(c)
                                         : QStringLiteral("%1 (column %2)").arg(heading).arg(c));
    }
    // Index 0 stands for m_col1: with the active cell in column 5 of a block from 3 to 6, entry 2
    // is chosen.
    m_key->setCurrentIndex(std::clamp(sheet.Col() - m_col1, 0, m_col2 - m_col1));
    m_ascending->setChecked(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Sort rows %1 to %2 by").arg(m_row1).arg(m_row2), m_key);
    auto* order = new QHBoxLayout;
    order->addWidget(m_ascending);
    order->addWidget(m_descending);
    form->addRow(QStringLiteral("Order"), order);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void SortDialog::apply()
{
    const int key = m_col1 + m_key->currentIndex();
    sortBlock(m_workbook, m_undo, m_row1, m_col1, m_row2, m_col2, key, !m_descending->isChecked());
}

bool SortDialog::runSort()
{
    if (exec() != QDialog::Accepted) {
        return false;
    }
    apply();
    return true;
}

} // namespace pelorix
