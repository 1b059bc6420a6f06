// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/computedcolumndialog.h"

#include "core/objectname.h"
#include "core/rowexpression.h"
#include "workbook/sheetcommands.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelorix {

// Builds the form, lists the active sheet's headings once and routes the user's actions to two
// methods. A double click in the list, or Enter caught by the event filter, goes to insertColumn,
// which edits the expression. OK goes to tryAdd, which has addComputedColumn do the work and
// closes the dialog only when that succeeds. A fault comes back as an exception, whose text goes
// to the label and whose type decides which field gets the focus.
ComputedColumnDialog::ComputedColumnDialog(
    Workbook& book, QUndoStack& undo, Prompts& prompts, QWidget* parent)
    : QDialog(parent)
    , m_book(book)
    , m_undo(undo)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("ComputedColumnDialog"));
    setWindowTitle(QStringLiteral("Add Computed Column"));
    NameEdit = named(new QLineEdit(this), "NameEdit");
    NameEdit->setAccessibleName(QStringLiteral("Name"));
    NameEdit->setPlaceholderText(QStringLiteral("Lambda from AFR"));
    ExpressionEdit = named(new QLineEdit(this), "ExpressionEdit");
    ExpressionEdit->setAccessibleName(QStringLiteral("Expression"));
    ExpressionEdit->setPlaceholderText(QStringLiteral("[AFR] / 14.7"));
    ExpressionEdit->setToolTip(QStringLiteral(
        "Columns in brackets, + - * / ^, comparisons, and, or, not, a ? b : c, abs, min, max, "
        "sqrt ...; row is the row's number; a row with text or nothing in a column it reads stays "
        "empty"));
    ColumnList = named(new QListWidget(this), "ColumnList");
    ColumnList->setAccessibleName(QStringLiteral("Columns"));
    ColumnList->setAccessibleDescription(
        QStringLiteral("Enter or a double click puts the column into the expression"));
    const Worksheet& sheet = book.active();
    // Sheet columns count from 1 and list rows from 0, so column 1 is list row 0.
    for (int c = 1; c <= sheet.usedCols(); ++c) {
        ColumnList->addItem(sheet.ColumnHeading(c));
    }
    FaultLabel = named(new QLabel(this), "FaultLabel");
    FaultLabel->setWordWrap(true);
    QPalette red = FaultLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    FaultLabel->setPalette(red);
    // Takes no room in the layout until showFault first has something to say.
    FaultLabel->hide();
    Buttons = named(
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "Buttons");

    auto* form = new QFormLayout;
    auto* nameLabel = new QLabel(QStringLiteral("&Name"), this);
    nameLabel->setBuddy(NameEdit);
    auto* expressionLabel = new QLabel(QStringLiteral("&Expression"), this);
    expressionLabel->setBuddy(ExpressionEdit);
    auto* columnsLabel = new QLabel(QStringLiteral("&Columns"), this);
    columnsLabel->setBuddy(ColumnList);
    form->addRow(nameLabel, NameEdit);
    form->addRow(expressionLabel, ExpressionEdit);
    form->addRow(columnsLabel, ColumnList);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(FaultLabel);
    layout->addWidget(Buttons);
    resize(520, 420);

    // OK is tied to tryAdd and not to accept, because a fault has to leave the dialog open with
    // its fields as typed.
    connect(Buttons, &QDialogButtonBox::accepted, this, guarded(m_prompts, [this] { tryAdd(); }));
    connect(Buttons, &QDialogButtonBox::rejected, this, guarded(m_prompts, [this] { reject(); }));
    connect(ColumnList, &QListWidget::itemDoubleClicked, this,
        guarded(m_prompts, [this](QListWidgetItem* item) { insertColumn(ColumnList->row(item)); }));
    ColumnList->installEventFilter(this);
}

bool ComputedColumnDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the list picks the column; it must not reach the dialog's OK.
    if (watched == ColumnList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            insertColumn(ColumnList->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ComputedColumnDialog::insertColumn(int row)
{
    // The list's currentRow is -1 when no item is current, as when Enter is pressed in an empty
    // list.
    if (row < 0 || row >= ColumnList->count()) {
        return;
    }
    // The heading is trimmed before it is bracketed, so " AFR " goes in as [AFR].
    // QLineEdit::insert replaces selected text, if there is some, and leaves the cursor after the
    // closing bracket, where typing can go on once the focus is back.
    ExpressionEdit->insert(u'[' + ColumnList->item(row)->text().trimmed() + u']');
    ExpressionEdit->setFocus();
}

void ComputedColumnDialog::showFault(const QString& text)
{
    FaultLabel->setText(text);
    FaultLabel->show();
}

void ComputedColumnDialog::tryAdd()
{
    try {
        // When this throws, m_added keeps its earlier value, so addedColumn still gives 0 if no
        // column was added before.
        m_added = addComputedColumn(m_book, m_undo, NameEdit->text(), ExpressionEdit->text());
        // The grid goes to the new column, so the user sees what was made.
        m_book.ActivateCell(1, m_added);
        accept();
    } catch (const ExpressionError& e) {
        showFault(e.text());
        ExpressionEdit->setFocus();
        // A negative position means the fault has no single place in the text; the cursor then
        // stays where it was.
        if (e.position() >= 0) {
            ExpressionEdit->setCursorPosition(e.position());
        }
    } catch (const Error& e) {
        // The name's faults: the expression was not read yet.
        showFault(e.text());
        NameEdit->setFocus();
    }
}

} // namespace pelorix
