// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messageprompts.h"

#include "core/version.h"

#include <QMessageBox>
#include <QPushButton>

namespace pelorix {

bool MessagePrompts::confirm(const QString& text, Buttons buttons)
{
    if (buttons == Buttons::YesNo) {
        return QMessageBox::question(m_parent, applicationTitle, text,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::Yes;
    }
    return QMessageBox::question(m_parent, applicationTitle, text,
               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        == QMessageBox::Ok;
}

void MessagePrompts::inform(const QString& text)
{
    QMessageBox::information(m_parent, applicationTitle, text);
}

void MessagePrompts::error(const QString& text)
{
    QMessageBox::critical(m_parent, applicationTitle, text);
}

Prompts::SaveAnswer MessagePrompts::askSave(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, applicationTitle, text, QMessageBox::NoButton, m_parent);
    QPushButton* save = box.addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) {
        return SaveAnswer::Save;
    }
    return box.clickedButton() == discard ? SaveAnswer::Discard : SaveAnswer::Cancel;
}

} // namespace pelorix
