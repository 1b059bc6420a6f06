// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/pullfinder.h"
#include "core/session.h"

#include <QWidget>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace pelorix {

/// "Find Pulls": lists the wide-open-throttle pulls of the active sheet by the user's rule
/// (the columns and numbers are kept for the next time); picking one hands its rows and the
/// rule as a filter to the charts and the playback through the session. Freed when closed.
class TFindPulls : public QWidget {
    Q_OBJECT
public:
    explicit TFindPulls(Session& session, QWidget* parent = nullptr);

    const std::vector<Pull>& pulls() const { return m_pulls; }

    QComboBox* ThrottleColumn;
    QComboBox* RpmColumn;
    QDoubleSpinBox* MinThrottle;
    QDoubleSpinBox* MinRpm;
    QDoubleSpinBox* RpmDip;
    QSpinBox* MinRows;
    QPushButton* FindButton;
    QListWidget* PullList;
    QPushButton* ShowButton;
    QLabel* StatusLabel;

public slots:
    /// Finds the pulls by the rule in the window and keeps the rule.
    void findPulls();
    /// Hands the selected pull to the charts and the playback.
    void showPull();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PullRule rule() const;

    Session& m_session;
    Workbook& m_book;
    Prompts& m_prompts;
    std::vector<Pull> m_pulls;
    PullRule m_found; // the rule the list was found by
};

} // namespace pelorix
