// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/logclock.h"

#include <algorithm>
#include <cmath>

namespace pelorix {

void LogClock::load(const Worksheet& sheet, const TimeColumn& time)
{
    m_times.clear();
    if (time.col < 1) {
        return;
    }
    const std::vector<double> times = logTimes(sheet, time);
    // A column that gives no time at all plays nothing by it.
    if (std::none_of(times.begin(), times.end(), [](double t) { return std::isfinite(t); })) {
        return;
    }
    m_times.reserve(times.size());
    double play = 0;
    double last = std::nan("");
    for (const double t : times) {
        if (std::isfinite(t)) {
            if (std::isfinite(last)) {
                play += std::clamp(t - last, 0.0, longestGap);
            }
            last = t;
        }
        m_times.push_back(play);
    }
}

double LogClock::playTime(int row) const
{
    if (m_times.empty()) {
        return 0;
    }
    return m_times[std::size_t(std::clamp(row, 1, rows()) - 1)];
}

void LogClock::start(int row, qint64 now, double speed)
{
    m_startRow = std::clamp(row, 1, std::max(1, rows()));
    m_startAt = now;
    m_speed = speed > 0 ? speed : 1;
}

int LogClock::dueRow(qint64 now) const
{
    if (m_times.empty()) {
        return m_startRow;
    }
    const double at = playTime(m_startRow) + double(now - m_startAt) / 1000.0 * m_speed;
    // The last row whose play time has come; rows of one time come together.
    const auto begin = m_times.begin() + (m_startRow - 1);
    const auto due = std::upper_bound(begin, m_times.end(), at + 1e-9);
    return std::max(m_startRow, int(due - m_times.begin()));
}

qint64 LogClock::msUntil(int row, qint64 now) const
{
    const double wait
        = (playTime(row) - playTime(m_startRow)) / m_speed * 1000.0 - double(now - m_startAt);
    // Not a millisecond late for the rounding of the log's decimal times (0.05 is no double).
    return wait > 1e-6 ? qint64(std::ceil(wait - 1e-6)) : 0;
}

} // namespace pelorix
