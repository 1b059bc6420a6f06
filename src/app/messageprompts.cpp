// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messageprompts.h"

#include "core/version.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace pelorix {

namespace {

// A box belongs to the window the user works in when it is raised (a dialog asking, the upload
// window, the multi-chart setup), so it shows over that window and focus returns there after
// OK; over the main window, closing it brought the main window to the front.
QWidget* ownerWindow(QWidget* fallback)
{
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    return fallback;
}

// Runs the box and gives the focus back to the window it belongs to, also where the window
// system leaves that to the program.
int runOwned(QMessageBox& box)
{
    const QPointer<QWidget> owner = box.parentWidget();
    const int answer = box.exec();
    if (owner && owner->isVisible()) {
        owner->activateWindow();
    }
    return answer;
}

QMessageBox::StandardButton showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, applicationTitle, text, buttons, ownerWindow(parent));
    // Texts carry file names and server replies: shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(runOwned(box));
}

} // namespace

bool MessagePrompts::confirm(const QString& text, Buttons buttons)
{
    if (buttons == Buttons::TrustCancel) {
        // Trusting a server is never the answer a stray Enter gives.
        QMessageBox box(QMessageBox::Warning, applicationTitle, text, QMessageBox::NoButton,
            ownerWindow(m_parent));
        box.setTextFormat(Qt::PlainText);
        QPushButton* trust = box.addButton(QStringLiteral("&Trust"), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        runOwned(box);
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
    QMessageBox box(
        QMessageBox::Warning, applicationTitle, text, QMessageBox::NoButton, ownerWindow(m_parent));
    QPushButton* save = box.addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    runOwned(box);
    if (box.clickedButton() == save) {
        return SaveAnswer::Save;
    }
    return box.clickedButton() == discard ? SaveAnswer::Discard : SaveAnswer::Cancel;
}

} // namespace pelorix
