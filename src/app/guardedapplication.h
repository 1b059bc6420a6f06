// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/prompts.h"

#include <QApplication>

namespace pelorix {

/// The program's application object. Every handler runs through its window's guard; what
/// still gets past one (a paint, an edit in the grid) is shown here as the last resort, and
/// the program goes on instead of ending in Qt's event loop.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);

    /// Where failures are shown from now on; without prompts they go to the log only.
    void setPrompts(Prompts* prompts) { m_prompts = prompts; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void showFailure(const QString& text);

    Prompts* m_prompts = nullptr;
    bool m_showing = false;
};

} // namespace pelorix
