// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workbook.h"
// A header-only use links nothing, so only the include line shows it.
#include "charts/chartdata.h"
