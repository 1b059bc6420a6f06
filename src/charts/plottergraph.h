// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/columnchartwindow.h"

class QCPGraph;

namespace pelorix {

class KeyValueGrid;

/// The plotter graph: one column against another as points, rows kept within a start and end
/// filter on x, and the sheet row of the hovered point. Made hidden, shown by its timer a
/// second later; freed when closed.
class TPlotterGraph : public ColumnChartWindow {
    Q_OBJECT
public:
    /// A plotter over session's active sheet; scale fits it to the screen when it shows.
    TPlotterGraph(Session& session, std::function<void(QWidget*, int, int)> scale = {},
        QWidget* parent = nullptr);

    /// The read-out for a mouse at X, Y in chart coordinates.
    void Chart1MouseMove(int X, int Y) override;

    // Components, named as the window's designer named them.
    QCPGraph* Series1;
    QCPGraph* Series2;
    QGroupBox *GroupBox1, *GroupBox2;
    QListWidget *ListBox1, *ListBox2;
    QSpinBox* SpinEdit1;
    QSpinBox* SpinEdit2;
    KeyValueGrid* ValueListEditor1;
    QPushButton* Button1;

public slots:
    void Button1Click();
    void SpinEdit1Change();
    void SpinEdit2Change();

protected:
    void showPicked(int firstRow, int lastRow, const QString& filter) override;
    void chartAgain() override { Button1Click(); }

private:
    void FormCreate();
};

} // namespace pelorix
