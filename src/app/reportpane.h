// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>

namespace pelorix {

/// The largest report the browser pane loads itself. Measured: a 5 MB report takes the pane
/// about 3 s, 10 MB 7.5 s, 25 MB 30 s and 50 MB 90 s, and far larger ones exhaust its
/// renderer's memory.
inline constexpr qint64 paneReportLimit = qint64(8) << 20;

/// Above this size (1 GB) a report is written only after the user's yes: it is never shown in
/// the pane, and it takes a while and much of the disk.
inline constexpr std::uint64_t askAboveBytes = 1'000'000'000;

/// The short page the pane shows in place of a report larger than paneReportLimit: its name,
/// size and folder, and how to open it in the web browser.
QString largeReportPage(const QString& path, qint64 bytes);

} // namespace pelorix
