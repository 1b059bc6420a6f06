// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/chartdata.h"
#include "core/workbook.h"
#include "report/trendreport.h"
