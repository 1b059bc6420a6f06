// SPDX-License-Identifier: GPL-3.0-or-later
// A start of the program reduced to its guard: asks AlreadyRunning with the identifier from
// PELORIX_HANDOFF_ID and its own command line, and prints "later", or "first" followed by its
// own parameters one a line. With PELORIX_HANDOFF_HOLD set, a first instance stays running;
// PELORIX_HANDOFF_ANSWER_MS sets how long a later start waits for the first one's answer.
#include "app/instanceguard.h"
#include "core/error.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    pelorix::InstanceGuard guard;
    if (qEnvironmentVariableIsSet("PELORIX_HANDOFF_ANSWER_MS")) {
        guard.setAnswerTimeout(qEnvironmentVariableIntValue("PELORIX_HANDOFF_ANSWER_MS"));
    }
    try {
        if (guard.AlreadyRunning(
                qEnvironmentVariable("PELORIX_HANDOFF_ID"), QStringLiteral("TForm1"), true)) {
            std::fputs("later\n", stdout);
            return 0;
        }
        std::fputs("first\n", stdout);
        guard.HandleOwnParameters([](const QString& parameter) {
            std::fputs(parameter.toUtf8().append('\n').constData(), stdout);
        });
    } catch (const pelorix::Error& error) {
        std::fputs(error.what(), stderr);
        return 2;
    }
    std::fflush(stdout);
    return qEnvironmentVariableIsSet("PELORIX_HANDOFF_HOLD") ? app.exec() : 0;
}
