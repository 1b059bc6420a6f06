// SPDX-License-Identifier: GPL-3.0-or-later
#include "scriptedprompts.h"

namespace pelorix {

bool ScriptedPrompts::confirm(const QString& text, Buttons buttons)
{
    questions << text;
    buttonsAsked << buttons;
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}

void ScriptedPrompts::inform(const QString& text) { notices << text; }

void ScriptedPrompts::error(const QString& text) { errors << text; }

Prompts::SaveAnswer ScriptedPrompts::askSave(const QString& text)
{
    saveQuestions << text;
    return saveAnswers.isEmpty() ? defaultSaveAnswer : saveAnswers.takeFirst();
}

} // namespace pelorix
