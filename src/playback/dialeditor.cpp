// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/dialeditor.h"

#include "playback/gaugedial.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace pelorix {

namespace {

// Edits a dial's range, tick numbers and needle colour in a dialog that works on copies until OK.
// load fills the fields from the dial and has to run before the user edits; tryAccept checks the
// range, then apply writes the fields back to the dial and the dialog closes. The range is shown
// in the column's units, the dial's values times m_divisor, so load multiplies and apply divides
// by the same number. Cancel leaves the dial as it was.
QDoubleSpinBox* rangeEdit(QWidget* parent, const char* name, const QString& accessible)
{
    auto* edit = new QDoubleSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(accessible);
    edit->setRange(-1e12, 1e12);
    edit->setDecimals(3);
    edit->setMinimumWidth(140);
    return edit;
}

} // namespace

DialEditor::DialEditor(GaugeDial* dial, Prompts& prompts, QWidget* parent)
    : QDialog(parent)
    , m_dial(dial)
    , m_prompts(prompts)
{
    setWindowTitle(QStringLiteral("Edit Gauge"));
    auto* form = new QFormLayout(this);
    minimumEdit = rangeEdit(this, "minimumEdit", QStringLiteral("Minimum"));
    maximumEdit = rangeEdit(this, "maximumEdit", QStringLiteral("Maximum"));
    divisorLabel = new QLabel(this);
    divisorLabel->setObjectName(QStringLiteral("divisorLabel"));
    divisorLabel->setToolTip(QStringLiteral("The dial shows the column's values divided by this"));
    numbersBox = new QCheckBox(QStringLiteral("&Numbers on the ticks"), this);
    numbersBox->setObjectName(QStringLiteral("numbersBox"));
    needleButton = new QPushButton(QStringLiteral("&Colour..."), this);
    needleButton->setObjectName(QStringLiteral("needleButton"));
    needleButton->setAccessibleName(QStringLiteral("Needle colour"));
    faultLabel = new QLabel(this);
    faultLabel->setObjectName(QStringLiteral("faultLabel"));
    QPalette red = faultLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    faultLabel->setPalette(red);
    faultLabel->hide();
    auto* maximumRow = new QHBoxLayout;
    maximumRow->addWidget(maximumEdit, 1);
    maximumRow->addWidget(divisorLabel);
    form->addRow(QStringLiteral("&Minimum"), minimumEdit);
    form->addRow(QStringLiteral("M&aximum"), maximumRow);
    form->addRow(QString(), numbersBox);
    form->addRow(QStringLiteral("Needle"), needleButton);
    form->addRow(faultLabel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    form->addRow(buttons);
    connect(
        buttons, &QDialogButtonBox::accepted, this, guarded(m_prompts, [this] { tryAccept(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(needleButton, &QPushButton::clicked, this, guarded(m_prompts, [this] {
        const QColor c = QColorDialog::getColor(m_needle, this, QStringLiteral("Needle"));
        // The colour dialog returns an invalid colour when cancelled, and the needle colour chosen
        // so far then stays. A valid one is kept in m_needle and reaches the dial in apply.
        if (c.isValid()) {
            m_needle = c;
            showColor();
        }
    }));
}

void DialEditor::load(int divisor)
{
    // At least 1, so that apply can't divide by zero. With divisor 1000, a dial from 0 to 8 is
    // shown as 0 to 8000 beside "x1000", and an edited maximum of 7000 goes back as 7.
    m_divisor = std::max(1, divisor);
    minimumEdit->setValue(m_dial->Minimum() * m_divisor);
    maximumEdit->setValue(m_dial->Maximum() * m_divisor);
    divisorLabel->setText(QStringLiteral("x%1").arg(m_divisor));
    numbersBox->setChecked(m_dial->tickNumbers());
    m_needle = m_dial->needleColor();
    // Clears a message left from an earlier refused OK, as the dialog may be loaded again.
    faultLabel->hide();
    showColor();
}

void DialEditor::tryAccept()
{
    // Equal limits pass. A refused range keeps the dialog open, with the dial untouched and the
    // focus on the minimum.
    if (minimumEdit->value() > maximumEdit->value()) {
        faultLabel->setText(QStringLiteral("The minimum is above the maximum."));
        faultLabel->show();
        minimumEdit->setFocus();
        return;
    }
    apply();
    accept();
}

void DialEditor::apply()
{
    m_dial->setMinimum(minimumEdit->value() / m_divisor);
    m_dial->setMaximum(maximumEdit->value() / m_divisor);
    m_dial->setNeedleColor(m_needle);
    m_dial->setTickNumbers(numbersBox->isChecked());
}

void DialEditor::showColor()
{
    // The name has the form #rrggbb, which style sheets accept; it carries no transparency.
    needleButton->setStyleSheet(QStringLiteral("background-color: %1").arg(m_needle.name()));
}

} // namespace pelorix
