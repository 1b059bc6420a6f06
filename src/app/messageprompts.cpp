// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messageprompts.h"

#include "core/version.h"

#include <QMessageBox>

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

} // namespace pelorix
