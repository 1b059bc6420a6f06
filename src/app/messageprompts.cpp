// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messageprompts.h"

#include "core/version.h"

#include <QMessageBox>

namespace pelorix {

namespace {

QMessageBox::StandardButton showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, applicationTitle, text, buttons, parent);
    // Texts carry file names and server replies: shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

bool MessagePrompts::confirm(const QString& text, Buttons buttons)
{
    if (buttons == Buttons::YesNo) {
        return showBox(m_parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::Yes)
            == QMessageBox::Yes;
    }
    return showBox(m_parent, QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel,
               QMessageBox::Ok)
        == QMessageBox::Ok;
}

void MessagePrompts::inform(const QString& text)
{
    showBox(m_parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessagePrompts::error(const QString& text)
{
    showBox(m_parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace pelorix
