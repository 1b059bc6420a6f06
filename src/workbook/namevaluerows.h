// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workbook.h"
#include "workbook/logdialect.h"

namespace pelorix {

/// The rows of a log that writes one sample a row (time, name, value, unit) as one column per
/// name: the time first, then the names in the order they first come, each with the unit its
/// rows give. A row of the result holds a time's values; a name keeps its last value until
/// it is logged again, and a name logged twice at one time starts a new row, so no value is
/// lost. Rows without a name are left out. Columns that do not fit rows give rows unchanged.
Worksheet spreadNameValueRows(const Worksheet& rows, const NameValueColumns& columns);

/// The columns of time, name, value and unit as headings of such a log name them ("SECONDS",
/// "PID", "VALUE", "UNITS"); where none does, the first four columns in that order. Not enabled.
NameValueColumns guessNameValueColumns(const QStringList& headings);

} // namespace pelorix
