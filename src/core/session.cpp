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

bool Session::pickRows(int firstRow, int lastRow, const QString& filter)
{
    // Cleared first, because a directly connected chart calls showingPickedRows() before emit
    // returns; a queued one would answer too late.
    m_pickShown = false;
    emit rowsPicked(firstRow, lastRow, filter);
    return m_pickShown;
}

int Session::currentRow() const { return &m_book.active() == m_currentSheet ? m_currentRow : 0; }

void Session::setCurrentRow(int row)
{
    // Compared through currentRow(), which is 0 after a sheet change, so row 5 is announced again
    // on another sheet.
    if (row == currentRow()) {
        return;
    }
    // Row and sheet are both set before the signal, so slots reading currentRow() get the new row.
    m_currentRow = row;
    m_currentSheet = &m_book.active();
    emit currentRowChanged(row);
}

void Session::setFollowInGrid(bool follow)
{
    if (follow != m_followInGrid) {
        m_followInGrid = follow;
        emit followInGridChanged(follow);
    }
}

} // namespace pelorix
