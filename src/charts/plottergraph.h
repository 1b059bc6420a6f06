// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workbook.h"

#include <QWidget>
#include <functional>
#include <vector>

class QCPGraph;
class QCustomPlot;
class QGroupBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimer;

namespace pelorix {

class KeyValueGrid;

/// The plotter graph: one column against another as points, rows kept within a start and end
/// filter on x, and the sheet row of the hovered point. Made hidden, shown by its timer a
/// second later; freed when closed.
class TPlotterGraph : public QWidget {
    Q_OBJECT
public:
    /// A plotter over book's active sheet; scale fits it to the screen when it shows.
    TPlotterGraph(Workbook& book, std::function<void(QWidget*, int, int)> scale = {},
        QWidget* parent = nullptr);

    /// The read-out for a mouse at X, Y in chart coordinates.
    void Chart1MouseMove(int X, int Y);
    /// The sheet row each point of Series1 came from.
    const std::vector<int>& sourceRows() const { return m_rows; }

    // Components, named as the window's designer named them.
    QCustomPlot* Chart1;
    QCPGraph* Series1;
    QCPGraph* Series2;
    QGroupBox *GroupBox1, *GroupBox2;
    QListWidget *ListBox1, *ListBox2;
    QSpinBox* SpinEdit1;
    QSpinBox* SpinEdit2;
    KeyValueGrid* ValueListEditor1;
    QPushButton* Button1;
    QTimer* Timer1;

public slots:
    void Button1Click();
    void SpinEdit1Change();
    void SpinEdit2Change();
    void Chart1DblClick();
    void Timer1Timer();

private:
    void FormCreate();

    Workbook& m_book;
    std::function<void(QWidget*, int, int)> m_scale;
    std::vector<int> m_rows;
};

} // namespace pelorix
