// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/prompts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>

namespace pelorix {

/// Prompts for tests: records every text shown and answers questions from a queue
/// (an empty queue answers defaultAnswer).
class ScriptedPrompts : public Prompts {
public:
    bool confirm(const QString& text, Buttons buttons = Buttons::OkCancel) override;
    void inform(const QString& text) override;
    void error(const QString& text) override;
    SaveAnswer askSave(const QString& text) override;

    /// Thrown, once, by the next confirm or inform in place of showing it: a handler that
    /// fails halfway.
    std::exception_ptr failNext;
    QList<bool> answers; // next answers to confirm, front first
    bool defaultAnswer = true; // the answer once the queue is empty
    QStringList questions;
    QStringList notices;
    QStringList errors;
    QList<Buttons> buttonsAsked;
    QList<SaveAnswer> saveAnswers; // next answers to askSave, front first
    SaveAnswer defaultSaveAnswer = SaveAnswer::Cancel;
    QStringList saveQuestions;
};

} // namespace pelorix
