// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/rowexpression.h"
#include "core/session.h"

#include <QWidget>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QCustomPlot;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimer;
class QVBoxLayout;

namespace pelorix {

class KeyValueGrid;

/// What the quick chart and the plotter share: a window of its own over the active sheet that
/// goes when closed, shows itself fitted to the screen a second after it is made, lists the
/// sheet's columns to choose from, and opens the chart editor on a double click.
class ColumnChartWindow : public QWidget {
    Q_OBJECT
public:
    /// A window over session's active sheet named name with caption title; scale fits it to
    /// the screen when it shows.
    ColumnChartWindow(Session& session, std::function<void(QWidget*, int, int)> scale,
        const QString& name, const QString& title, QWidget* parent);

    /// The read-out for a mouse at X, Y in chart coordinates.
    virtual void Chart1MouseMove(int X, int Y) = 0;
    /// The sheet row each point of Series1 came from.
    const std::vector<int>& sourceRows() const { return m_rows; }

    // Components, named as the window's designer named them.
    QCustomPlot* Chart1 = nullptr;
    QTimer* Timer1;
    QLineEdit* FilterEdit = nullptr;
    QLabel* FilterFault = nullptr;
    QLabel* ChoiceFault = nullptr;

public slots:
    /// Opens the chart editor on Chart1.
    void Chart1DblClick();
    /// Fits the window to the screen and shows it, once.
    void Timer1Timer();

protected:
    /// Makes Chart1 and passes its mouse moves and double clicks on.
    void makeChart();
    /// The sheet's column headings in column order.
    QStringList headings() const;
    /// The same with each column's unit, as "name (unit)".
    QStringList captions() const;
    /// An empty list of columns, named name.
    QListWidget* columnList(const char* name);
    /// The column of controls beside the chart, scrolled on a screen too short for it.
    QWidget* controlsPane(QVBoxLayout* controls);
    /// A group box named name around list; margin < 0 keeps the style's margins.
    QGroupBox* listGroup(const QString& title, const char* name, QListWidget* list, int margin);
    /// A button named name.
    QPushButton* button(const QString& text, const char* name);
    /// A spin box named name from low to high, at value.
    QSpinBox* spinBox(const char* name, int low, int high, int value);
    /// The read-out beside the chart, named ValueListEditor1.
    KeyValueGrid* readOutGrid();
    /// Titles the bottom and left axes in blue with the captions of those columns, the bottom
    /// axis' tick labels turned upright.
    void nameAxes(int bottomCol, int leftCol);
    /// The column a list's selection stands for; 0 without one.
    static int selectedColumn(const QListWidget* list);
    /// The filter's edit under its caption and the line under it that tells its faults, named
    /// FilterEdit and FilterFault, then the line that names a list left without a choice,
    /// ChoiceFault, at the end of controls; Enter in the edit charts again.
    void makeFilter(QVBoxLayout* controls);
    /// True when each column is chosen (not 0); otherwise ChoiceFault names the group of the
    /// first list without a choice.
    bool columnsChosen(std::initializer_list<std::pair<int, const QGroupBox*>> columns);
    /// The rows of the sheet that pass the filter typed (an empty mask for none); false, with
    /// the fault shown, when it cannot be read.
    bool filterMask(RowMask& mask);
    /// Charts a picked pull: rows firstRow..lastRow passing filter.
    virtual void showPicked(int firstRow, int lastRow, const QString& filter) = 0;
    /// Charts again with the window's choices (Graph It, Graph Data).
    virtual void chartAgain() = 0;

    Workbook& m_book;
    Prompts& m_prompts;
    std::vector<int> m_rows;

private:
    std::function<void(QWidget*, int, int)> m_scale;
};

} // namespace pelorix
