// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace pelorix {

/// The chosen file name with "." + suffix appended, unless it already ends in it (any case).
QString withSuffix(const QString& name, const QString& suffix);

} // namespace pelorix
