// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/dialeditor.h"

#include "playback/gaugedial.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>

namespace pelorix {

namespace {

QDoubleSpinBox* rangeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QDoubleSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setRange(-1e9, 1e9);
    edit->setDecimals(3);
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
    minimumEdit = rangeEdit(this, "minimumEdit");
    maximumEdit = rangeEdit(this, "maximumEdit");
    needleButton = new QPushButton(QStringLiteral("&Colour..."), this);
    needleButton->setObjectName(QStringLiteral("needleButton"));
    form->addRow(QStringLiteral("&Minimum"), minimumEdit);
    form->addRow(QStringLiteral("M&aximum"), maximumEdit);
    form->addRow(QStringLiteral("Needle"), needleButton);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::accepted, this, guarded(m_prompts, [this] { apply(); }));
    connect(needleButton, &QPushButton::clicked, this, guarded(m_prompts, [this] {
        const QColor c = QColorDialog::getColor(m_needle, this, QStringLiteral("Needle"));
        if (c.isValid()) {
            m_needle = c;
            showColor();
        }
    }));
}

void DialEditor::load()
{
    minimumEdit->setValue(m_dial->Minimum());
    maximumEdit->setValue(m_dial->Maximum());
    m_needle = m_dial->needleColor();
    showColor();
}

void DialEditor::apply()
{
    m_dial->setMinimum(minimumEdit->value());
    m_dial->setMaximum(maximumEdit->value());
    m_dial->setNeedleColor(m_needle);
}

void DialEditor::showColor()
{
    needleButton->setStyleSheet(QStringLiteral("background-color: %1").arg(m_needle.name()));
}

} // namespace pelorix
