// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/prompts.h"

#include <QColor>
#include <QDialog>
#include <vector>

class QCheckBox;
class QCPAxis;
class QCPGraph;
class QCustomPlot;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace pelorix {

/// The chart editor of every chart window: axis titles, each series' colour, width and
/// visibility, each axis' range or automatic. Changes apply on OK or Apply.
class TChartEditor : public QDialog {
    Q_OBJECT
public:
    /// An editor of chart; showTitles false hides the titles page (the multi-chart's charts
    /// have none). prompts show what its handlers fail with.
    TChartEditor(QCustomPlot* chart, bool showTitles, Prompts& prompts, QWidget* parent = nullptr);

    /// Writes the edited settings into the chart and replots it.
    void apply();

    QGroupBox* TitlesGroup;
    QLineEdit* BottomTitle;
    QLineEdit* LeftTitle;
    QGroupBox* SeriesGroup;
    QGroupBox* AxesGroup;

signals:
    /// The chart took the edited settings.
    void applied();

private:
    struct SeriesRow {
        QCPGraph* graph;
        QPushButton* colour;
        QColor chosen;
        QSpinBox* width;
        QCheckBox* visible;
    };
    struct AxisRow {
        QCPAxis* axis;
        QCheckBox* automatic;
        QDoubleSpinBox* minimum;
        QDoubleSpinBox* maximum;
    };
    void chooseColour(std::size_t i);

    QCustomPlot* m_chart;
    Prompts& m_prompts;
    std::vector<SeriesRow> m_series;
    std::vector<AxisRow> m_axes;
};

} // namespace pelorix
