// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messageprompts.h"

#include "core/version.h"

#include <QMessageBox>
#include <QPushButton>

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
    if (buttons == Buttons::TrustCancel) {
        // Trusting a server is never the answer a stray Enter gives.
        QMessageBox box(
            QMessageBox::Warning, applicationTitle, text, QMessageBox::NoButton, m_parent);
        box.setTextFormat(Qt::PlainText);
        QPushButton* trust = box.addButton(QStringLiteral("&Trust"), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == trust;
    }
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
