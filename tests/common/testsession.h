// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/session.h"
#include "core/settings.h"
#include "scriptedprompts.h"

#include <memory>

namespace pelorix {

/// Scripted prompts and a session over a settings record, made together and ended together,
/// the session first. SessionKind is Session, or ProgramSession for the main window.
template <class SessionKind> class TestSession {
public:
    /// Over a settings record of its own.
    TestSession()
        : TestSession(m_ownSettings)
    {
    }
    explicit TestSession(InstallRec& settings,
        std::unique_ptr<ScriptedPrompts> prompts = std::make_unique<ScriptedPrompts>())
        : m_prompts(std::move(prompts))
        , m_session(settings, *m_prompts)
    {
    }

    ScriptedPrompts& prompts() { return *m_prompts; }
    SessionKind& session() { return m_session; }

private:
    InstallRec m_ownSettings;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    SessionKind m_session;
};

} // namespace pelorix
