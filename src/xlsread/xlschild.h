// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace pelorix {

/// Reads the first worksheet of the workbook at path and hands its frames to out in order, a
/// few at a time: the size, every cell that holds something, then the end, or a failure frame
/// with the reason when the workbook cannot be read. out answers false when the reader went
/// away; writing stops then.
void streamXlsCells(const QString& path, const std::function<bool(const QByteArray&)>& out);

/// Limits the helper puts on itself before it touches a file.
struct XlsChildLimits {
    unsigned long memoryMiB = 1024; // address space
    unsigned long cpuSeconds = 60;
};

/// Applies the limits to this process; answers false when the system refused one.
bool applyLimits(const XlsChildLimits& limits);

} // namespace pelorix
