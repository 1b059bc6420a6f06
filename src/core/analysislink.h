// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

namespace pelorix {

/// What the analysis windows hand to the open charts and the playback: a range of rows to look
/// at and a filter for them (a pull picked from Find Pulls). One of them is made at start-up.
class AnalysisLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Asks every window that follows the link to show rows firstRow..lastRow, the charts with
    /// filter.
    void pickRows(int firstRow, int lastRow, const QString& filter)
    {
        emit rowsPicked(firstRow, lastRow, filter);
    }

signals:
    void rowsPicked(int firstRow, int lastRow, const QString& filter);
};

} // namespace pelorix
