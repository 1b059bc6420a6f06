// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/guardedapplication.h"

#include <exception>

namespace pelorix {

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString text = failureText(std::current_exception());
        // Shown from the event loop, not from inside the event that failed: a message box
        // in the middle of a paint would paint again.
        QMetaObject::invokeMethod(
            this, [this, text] { showFailure(text); }, Qt::QueuedConnection);
        return false;
    }
}

void GuardedApplication::showFailure(const QString& text)
{
    // One box at a time: what fails again while it shows (every paint) goes to the log.
    if (!m_prompts || m_showing) {
        qWarning("%s", qUtf8Printable(text));
        return;
    }
    m_showing = true;
    m_prompts->error(text);
    m_showing = false;
}

} // namespace pelorix
