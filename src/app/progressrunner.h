// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

class QWidget;

namespace pelorix {

/// Runs long work (an import, a report) on a worker thread. Unless the work ends at once, a
/// modal progress dialog with Cancel waits for it: the windows keep painting and take no
/// input meanwhile.
class ProgressRunner {
public:
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;
    /// The work gets the cancel flag to watch and a progress callback to call; it must touch
    /// nothing another thread uses meanwhile, and ends by returning or throwing.
    using Work = std::function<void(const std::atomic<bool>& cancel, const Progress& progress)>;

    /// Answers false when the user cancelled; rethrows what the work threw.
    static bool run(QWidget* parent, const QString& label, const Work& work);
};

} // namespace pelorix
