// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/columnchartwindow.h"
#include "charts/plotdata.h"

#include <QSharedPointer>
#include <memory>

class QCPGraph;

namespace pelorix {

class AxisScrollTool;
class DepthRibbon;
class KeyValueGrid;
class NearestPointTool;
class RowLabelTicker;
class ValueMarks;

/// The quick chart: one column as a line in row order, another column's texts under the
/// points, a dot where a third column meets a threshold, and the sheet row under the mouse.
/// Made hidden, shown by its timer a second later; freed when closed.
class TQuickChart : public ColumnChartWindow {
    Q_OBJECT
public:
    /// A quick chart over session's active sheet; scale fits it to the screen when it shows.
    TQuickChart(Session& session, std::function<void(QWidget*, int, int)> scale = {},
        QWidget* parent = nullptr);
    ~TQuickChart() override;

    /// The read-out for a mouse at X, Y in chart coordinates.
    void Chart1MouseMove(int X, int Y) override;
    ValueMarks* marks() const { return m_marks; }
    DepthRibbon* ribbon() const { return m_ribbon; }

    // Components, named as the window's designer named them.
    QCPGraph* Series1;
    QCPGraph* Series2;
    AxisScrollTool* ChartTool1;
    NearestPointTool* ChartTool2;
    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3;
    QListWidget *ListBox1, *ListBox2, *ListBox3, *ListBox4;
    QSpinBox* SpinEdit1;
    QSpinBox* SpinEdit2;
    KeyValueGrid* ValueListEditor1;
    QPushButton *Button1, *Button2, *Button3, *Button4;

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void SpinEdit1Change();

protected:
    void showPicked(int firstRow, int lastRow, const QString& filter) override;
    void chartAgain() override { Button1Click(); }

private:
    void FormCreate();

    QSharedPointer<RowLabelTicker> m_ticker;
    ValueMarks* m_marks;
    DepthRibbon* m_ribbon;
};

} // namespace pelorix
