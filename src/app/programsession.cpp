// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/programsession.h"

namespace pelorix {

// Builds the base Session before its own members, whose history starts from book().
ProgramSession::ProgramSession(InstallRec& settings, Prompts& prompts)
    : Session(settings, prompts)
{
}

ProgramSession::~ProgramSession() = default;

} // namespace pelorix
