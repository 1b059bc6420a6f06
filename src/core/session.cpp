// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session.h"

namespace pelorix {

Session::Session(InstallRec& settings, Prompts& prompts)
    : m_settings(settings)
    , m_prompts(prompts)
{
}

Session::~Session() = default;

void Session::announceReport(const QString& path) { emit reportWritten(path); }

void Session::pickRows(int firstRow, int lastRow, const QString& filter)
{
    emit rowsPicked(firstRow, lastRow, filter);
}

} // namespace pelorix
