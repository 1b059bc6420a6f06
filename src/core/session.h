// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/busyscope.h"
#include "core/prompts.h"
#include "core/settings.h"
#include "core/workbook.h"

#include <QObject>
#include <QString>

namespace pelorix {

/// One run of the program as every window sees it: the settings record, the workbook, the
/// prompts and whether a long job runs. It is made before the first window and ends after the
/// last, so no window outlives what it reads. What one window tells the others goes through
/// the session's signals, never from window to window.
class Session : public QObject {
    Q_OBJECT
public:
    /// settings and prompts must outlive the session: the program's installrec and message
    /// boxes, or a test's own record and scripted prompts.
    Session(InstallRec& settings, Prompts& prompts);
    ~Session() override;

    /// The settings record the windows read and the setup dialog changes.
    InstallRec& settings() { return m_settings; }
    Workbook& book() { return m_book; }
    Prompts& prompts() { return m_prompts; }
    /// Whether an import or a report runs, and what waits for its end.
    BusyState& busy() { return m_busy; }

    /// Tells the windows that listen that a report was just written to path.
    void announceReport(const QString& path);
    /// Asks the charts and the playback to show rows firstRow..lastRow, the charts with filter
    /// (a pull picked in Find Pulls); answers whether a chart window on view showed them.
    bool pickRows(int firstRow, int lastRow, const QString& filter);
    /// Said by a chart window on view while it takes the rows picked.
    void showingPickedRows() { m_pickShown = true; }

    /// The row of the active sheet that the views follow (the charts' cursor, the gauges and,
    /// when asked, the grid); 0 while none is, or after another sheet became active.
    int currentRow() const;
    /// Makes row (from 1) of the active sheet the current row and tells the views, the one
    /// that set it included, unless it is the current row already.
    void setCurrentRow(int row);
    /// Whether the grid selects the current row whenever it moves.
    bool followsInGrid() const { return m_followInGrid; }
    void setFollowInGrid(bool follow);

signals:
    /// A trend report was written to path.
    void reportWritten(const QString& path);
    /// Rows firstRow..lastRow were picked to be looked at, through filter.
    void rowsPicked(int firstRow, int lastRow, const QString& filter);
    /// Another row of the active sheet became the current row.
    void currentRowChanged(int row);
    /// "Follow in Grid" was turned on or off.
    void followInGridChanged(bool follow);

private:
    InstallRec& m_settings;
    Prompts& m_prompts;
    Workbook m_book;
    BusyState m_busy { this };
    int m_currentRow = 0;
    // The sheet the current row belongs to: only compared, never read through.
    const Worksheet* m_currentSheet = nullptr;
    bool m_followInGrid = false;
    bool m_pickShown = false;
};

} // namespace pelorix
