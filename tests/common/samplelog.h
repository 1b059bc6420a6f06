// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

namespace pelorix {

/// The sample log shipped with the program (a 20 Hz engine log with two wide-open-throttle
/// pulls), as the tests find it in the build's data folder.
inline QString sampleLogPath()
{
    return qEnvironmentVariable("PELORIX_DATA_DIR") + QStringLiteral("/samples/engine_sample.csv");
}

} // namespace pelorix
