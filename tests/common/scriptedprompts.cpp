// SPDX-License-Identifier: GPL-3.0-or-later
#include "scriptedprompts.h"

#include <utility>

namespace pelorix {

namespace {

void throwIfArmed(std::exception_ptr& failure)
{
    // The pointer is cleared before the throw, so the following prompt works normally again.
    if (failure) {
        std::rethrow_exception(std::exchange(failure, nullptr));
    }
}

} // namespace

bool ScriptedPrompts::confirm(const QString& text, Buttons buttons)
{
    // Throwing first means a failed question is neither recorded nor uses up an answer.
    throwIfArmed(failNext);
    questions << text;
    buttonsAsked << buttons;
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}

void ScriptedPrompts::inform(const QString& text)
{
    throwIfArmed(failNext);
    notices << text;
}

// Neither this nor askSave looks at failNext, so a pending failure waits for the next confirm or
// inform.
void ScriptedPrompts::error(const QString& text) { errors << text; }

Prompts::SaveAnswer ScriptedPrompts::askSave(const QString& text)
{
    saveQuestions << text;
    return saveAnswers.isEmpty() ? defaultSaveAnswer : saveAnswers.takeFirst();
}

} // namespace pelorix
