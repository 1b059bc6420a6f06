// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>

namespace pelorix {

/// Whether a long job (an import, a report) runs, and what arrived meanwhile: files handed
/// over, a close of the window. What waits runs in arrival order once the job has ended, and a
/// close, once asked for, wins over everything still waiting.
class BusyState {
public:
    /// Drained actions run from context's event loop; they stop when context is gone.
    explicit BusyState(QObject* context);

    /// Marks the state busy for the lifetime of the scope; scopes may nest.
    class Scope {
    public:
        explicit Scope(BusyState& state);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        BusyState& m_state;
    };

    /// Whether a job runs now.
    bool isBusy() const { return m_depth > 0; }
    /// Runs action at once when no job runs; otherwise queues it for the end of the job. A
    /// queued action is dropped when receiver, whose work it is, is gone by then.
    void whenIdle(QObject* receiver, std::function<void()> action);
    /// Queues close for the end of the job; what waits besides it is dropped then. Dropped
    /// itself when receiver is gone by then.
    void closeWhenIdle(QObject* receiver, std::function<void()> close);
    /// Whether a close waits for the end of the job.
    bool closeRequested() const { return bool(m_close.action); }

private:
    struct Waiting {
        QPointer<QObject> receiver;
        std::function<void()> action;
    };
    void scheduleDrain();
    void drain();

    QPointer<QObject> m_context;
    int m_depth = 0;
    std::deque<Waiting> m_waiting;
    Waiting m_close;
};

} // namespace pelorix
