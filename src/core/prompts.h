// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/error.h"

#include <QString>
#include <exception>
#include <new>

namespace pelorix {

/// The questions, notices and error boxes the program shows; tests pass a scripted one.
class Prompts {
public:
    /// TrustCancel asks whether to trust a server's certificate or host key; Cancel is the
    /// default answer.
    enum class Buttons { OkCancel, YesNo, TrustCancel };
    enum class SaveAnswer { Save, Discard, Cancel };

    virtual ~Prompts() = default;
    /// Asks a question; true for OK, Yes or Trust.
    virtual bool confirm(const QString& text, Buttons buttons = Buttons::OkCancel) = 0;
    /// An information box with OK.
    virtual void inform(const QString& text) = 0;
    /// An error box with OK.
    virtual void error(const QString& text) = 0;
    /// Asks whether changed work is saved first: "Save", "Discard" or "Cancel". Prompts that
    /// cannot ask answer Cancel, which loses nothing.
    virtual SaveAnswer askSave(const QString& text)
    {
        (void)text;
        return SaveAnswer::Cancel;
    }
};

/// Runs body and shows any Error, or other standard exception with its text, that it throws
/// through prompts; answers whether body ran to its end. This is the one place where failures
/// meet the user, so nothing thrown by a handler or a worker reaches the event loop.
template <class Body> bool reportErrors(Prompts& prompts, Body&& body)
{
    try {
        body();
        return true;
    } catch (const Error& e) {
        prompts.error(e.text());
    } catch (const std::bad_alloc&) {
        prompts.error(QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        // A thread the system refuses, a length beyond a container's reach: the library's
        // own text is all there is to say.
        prompts.error(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace pelorix
