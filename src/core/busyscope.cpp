// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/busyscope.h"

#include <QTimer>
#include <utility>

namespace pelorix {

BusyState::BusyState(QObject* context)
    : m_context(context)
{
}

BusyState::Scope::Scope(BusyState& state)
    : m_state(state)
{
    ++m_state.m_depth;
}

BusyState::Scope::~Scope()
{
    if (--m_state.m_depth == 0) {
        m_state.scheduleDrain();
    }
}

void BusyState::whenIdle(QObject* receiver, std::function<void()> action)
{
    if (!isBusy() && m_waiting.empty()) {
        action();
        return;
    }
    m_waiting.push_back({ receiver, std::move(action) });
}

void BusyState::closeWhenIdle(QObject* receiver, std::function<void()> close)
{
    m_close = { receiver, std::move(close) };
    if (!isBusy()) {
        scheduleDrain();
    }
}

void BusyState::scheduleDrain()
{
    // The job's own caller finishes its work (filling the sheet, showing the report) before
    // anything that waited runs.
    if (m_context && (m_close.action || !m_waiting.empty())) {
        QTimer::singleShot(0, m_context.data(), [this] { drain(); });
    }
}

void BusyState::drain()
{
    while (!isBusy()) {
        if (m_close.action) {
            m_waiting.clear();
            Waiting close = std::exchange(m_close, {});
            if (close.receiver) {
                close.action();
            }
            return;
        }
        if (m_waiting.empty()) {
            return;
        }
        // An action that starts a job of its own runs it to its end here; whatever arrives
        // during that job queues behind the actions still waiting.
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (next.receiver) {
            next.action();
        }
    }
}

} // namespace pelorix
