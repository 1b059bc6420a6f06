// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/session.h"
#include "setup/themestore.h"
#include "workbook/sheetundo.h"

namespace pelorix {

/// The session of the whole program, made first in main(): what every window shares, with
/// the sheets' undo history and the theme list, which only the main window and the setup
/// dialog use. The history ends before the workbook it follows.
class ProgramSession : public Session {
public:
    /// settings and prompts must outlive the session.
    ProgramSession(InstallRec& settings, Prompts& prompts);
    ~ProgramSession() override;

    SheetUndo& history() { return m_history; }
    /// The themes of the setup dialog's list and of "Quick Themes".
    ThemeList& themes() { return m_themes; }

private:
    SheetUndo m_history { book() };
    ThemeList m_themes;
};

} // namespace pelorix
