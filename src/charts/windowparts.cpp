// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/windowparts.h"

#include "core/error.h"
#include "core/objectname.h"

#include <QBuffer>
#include <QFormLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>

namespace pelorix {

// Makes the small parts that windows share: a hidden red label, which showExpressionFault can fill
// and reveal, a captioned form row, and a picture encoded in memory.
QLabel* faultLabel(QWidget* parent, const char* name)
{
    auto* label = named(new QLabel(parent), name);
    label->setWordWrap(true);
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(red);
    // An explicit hide keeps the label hidden when its parent is shown later.
    label->hide();
    return label;
}

void addFieldRow(QFormLayout* form, const QString& caption, QWidget* field)
{
    auto* label = new QLabel(caption, field->parentWidget());
    // The buddy makes a mnemonic in the caption, such as the V of "&Value", move the focus to
    // field.
    label->setBuddy(field);
    form->addRow(label, field);
}

void showExpressionFault(
    QLabel* label, QLineEdit* edit, const ExpressionError& fault, const QString& prefix)
{
    label->setText(prefix + fault.text());
    label->show();
    edit->setFocus();
    // A negative position means the fault has no place in the text, so the cursor stays put.
    if (fault.position() >= 0) {
        edit->setCursorPosition(fault.position());
    }
}

QByteArray encodeImage(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {
        throw Error(writer.errorString());
    }
    return bytes;
}

} // namespace pelorix
