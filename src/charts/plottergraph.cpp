// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/plottergraph.h"

#include "charts/charttools.h"
#include "charts/keyvaluegrid.h"
#include "charts/plotdata.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>
#include <qcustomplot.h>

namespace pelorix {

// Builds the scatter window and drives it. The constructor creates the widgets, connects them and
// ends in FormCreate, which needs them all to fill the column lists and start the timer.
// Button1Click turns the chosen columns and filters into points through buildPlotter, then stores
// them in Series1 and their sheet rows in m_rows, in the same order. Chart1MouseMove depends on
// that shared order to get from a hit point to a row, so the two must change together.
TPlotterGraph::TPlotterGraph(
    Session& session, std::function<void(QWidget*, int, int)> scale, QWidget* parent)
    : ColumnChartWindow(session, std::move(scale), QStringLiteral("PlotterGraph"),
        QStringLiteral("Kestrel Forge : Pelorix Plotter Graph"), parent)
{
    auto* layout = new QHBoxLayout(this);
    auto* controls = new QVBoxLayout;
    ListBox1 = columnList("ListBox1");
    ListBox2 = columnList("ListBox2");
    GroupBox1 = listGroup(QStringLiteral("Graph &X Value"), "GroupBox1", ListBox1, -1);
    GroupBox2 = listGroup(QStringLiteral("Graph &Y Value"), "GroupBox2", ListBox2, -1);
    SpinEdit1 = spinBox("SpinEdit1", INT_MIN, INT_MAX, -20000);
    SpinEdit2 = spinBox("SpinEdit2", INT_MIN, INT_MAX, 20000);
    Button1 = button(QStringLiteral("&Graph Data"), "Button1");
    controls->addWidget(GroupBox1, 1);
    controls->addWidget(GroupBox2, 1);
    auto* start = new QLabel(QStringLiteral("&Start Filter"), this);
    start->setBuddy(SpinEdit1);
    auto* end = new QLabel(QStringLiteral("&End Filter"), this);
    end->setBuddy(SpinEdit2);
    controls->addWidget(start);
    controls->addWidget(SpinEdit1);
    controls->addWidget(end);
    controls->addWidget(SpinEdit2);
    makeFilter(controls);
    controls->addWidget(Button1);
    layout->addWidget(controlsPane(controls));

    makeChart();
    Series1 = Chart1->addGraph();
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setLineStyle(QCPGraph::lsNone);
    Series2 = Chart1->addGraph();
    Series2->setObjectName(QStringLiteral("Series2"));
    Series2->setLineStyle(QCPGraph::lsNone);
    Series2->setScatterStyle(stampedScatter(QCPScatterStyle::ssSquare, Qt::darkGreen, 6));
    layout->addWidget(Chart1, 1);

    ValueListEditor1 = readOutGrid();
    ValueListEditor1->setHorizontalHeaderLabels(
        { QStringLiteral("Scan Item"), QStringLiteral("Value") });
    layout->addWidget(ValueListEditor1);

    connect(Button1, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button1Click(); }));
    // Connected after the spin boxes have their starting values, so setting those up does not run
    // the handlers.
    connect(SpinEdit1, &QSpinBox::valueChanged, this,
        guarded(m_prompts, [this] { SpinEdit1Change(); }));
    connect(SpinEdit2, &QSpinBox::valueChanged, this,
        guarded(m_prompts, [this] { SpinEdit2Change(); }));
    FormCreate();
}

void TPlotterGraph::FormCreate()
{
    const QColor blue(Qt::blue);
    Series1->setPen(QPen(blue));
    Series1->setScatterStyle(stampedScatter(QCPScatterStyle::ssDiamond, blue, 7));
    ListBox1->clear();
    ListBox2->clear();
    const QStringList columns = headings();
    // Both lists are filled in the order of headings(), so list row n stands for column n + 1,
    // which Button1Click relies on when it reads the names back.
    ListBox1->addItems(columns);
    ListBox2->addItems(columns);
    ValueListEditor1->fillKeys(captions());
    Timer1->start();
}

void TPlotterGraph::SpinEdit1Change()
{
    // A changed value here fires SpinEdit2Change in turn; with start 50 and end 20 the end becomes
    // 51, which differs from 50 and so stays.
    SpinEdit2->setValue(endAfterStartChange(SpinEdit1->value(), SpinEdit2->value()));
}

void TPlotterGraph::SpinEdit2Change()
{
    // setValue fires this slot again when it alters the value. With both at 5 the end becomes 6,
    // and the second pass finds them unequal and settles; at INT_MAX the value is unchanged and no
    // signal follows.
    SpinEdit2->setValue(endAfterEndChange(SpinEdit1->value(), SpinEdit2->value()));
}

void TPlotterGraph::Button1Click()
{
    // The old points go first, so a refused column choice or filter leaves an empty chart, not one
    // that disagrees with the controls.
    Series1->data()->clear();
    Series2->data()->clear();
    m_rows.clear();
    const int xCol = selectedColumn(ListBox1);
    const int yCol = selectedColumn(ListBox2);
    RowMask mask;
    if (!columnsChosen({ { xCol, GroupBox1 }, { yCol, GroupBox2 } }) || !filterMask(mask)) {
        Chart1->replot();
        return;
    }
    const std::vector<PlotPoint> points
        = buildPlotter(m_book.active(), xCol, yCol, SpinEdit1->value(), SpinEdit2->value(), mask);
    QVector<QCPGraphData> data(qsizetype(points.size()));
    m_rows.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        data[qsizetype(i)] = QCPGraphData(points[i].x, points[i].y);
        m_rows.push_back(points[i].row);
    }
    // Sorted by us, keeping rows of equal x in order; the chart's own sort is not stable.
    Series1->data()->set(data, true);
    if (!points.empty()) {
        const QString xName = ListBox1->item(xCol - 1)->text();
        const QString yName = ListBox2->item(yCol - 1)->text();
        Series1->setName(yName);
        Series2->setName(xName);
        nameAxes(xCol, yCol);
        Chart1->rescaleAxes();
        // A single point or one value of x or y still gets a range around it.
        for (QCPAxis* axis : { Chart1->xAxis, Chart1->yAxis }) {
            if (axis->range().size() == 0) {
                axis->setRange(axis->range().lower - 1, axis->range().upper + 1);
            }
        }
    }
    Chart1->replot();
}

// Rows 120 to 180 with no further filter give "row >= 120 and row <= 180". The column choice and
// the start and end filters still apply, as charting goes through Button1Click.
void TPlotterGraph::showPicked(int firstRow, int lastRow, const QString& filter)
{
    // No axis of rows here: the rows go into the filter.
    FilterEdit->setText(QStringLiteral("row >= %1 and row <= %2").arg(firstRow).arg(lastRow)
        + (filter.isEmpty() ? QString() : QStringLiteral(" and ") + filter));
    Button1Click();
}

void TPlotterGraph::Chart1MouseMove(int X, int Y)
{
    const auto& data = *Series1->data();
    // No segments, since the points are drawn without a connecting line. A miss leaves the
    // read-out on the row it last showed.
    const int index = hitTest(data.constBegin(), data.constEnd(), pixelMapOf(Series1), X, Y,
        Chart1->selectionTolerance(), false);
    if (index < 0 || index >= int(m_rows.size())) {
        return;
    }
    // The row the point came from, not its rank by x.
    ValueListEditor1->showRow(m_book.active(), m_rows[std::size_t(index)]);
}

} // namespace pelorix
