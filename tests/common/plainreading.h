// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workbook.h"

#include <QString>

namespace pelorix {

/// The import rules of a text log in their plainest form, to hold the block reader against: the
/// whole decoded text split into lines and fields, each field judged alone.
Worksheet plainReading(const QString& decoded, bool trim);

} // namespace pelorix
