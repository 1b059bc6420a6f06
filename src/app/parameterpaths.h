// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace pelorix {

/// The command line's parameters with every file name made absolute against folder, so they
/// mean the same in an instance started elsewhere; "-PLAY" (in any case) and empty ones stay.
QStringList absoluteParameters(const QStringList& parameters, const QString& folder);

} // namespace pelorix
