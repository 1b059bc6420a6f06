// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/quickchart.h"

#include "charts/charttools.h"
#include "charts/keyvaluegrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace pelorix {

// Builds the quick chart window and redraws it on request. Button1Click gathers the list choices
// into a rule, has buildQuickChart make the points, and hands the line to Series1, the dots to
// Series2, the bottom texts to m_ticker and the source rows to m_rows. Series1 and m_rows share
// one index, which both the mouse read-out and showPicked rely on. The marks, ribbon and
// nearest-point tool are attached to these series once in the constructor, and the other buttons
// only switch them.
TQuickChart::TQuickChart(
    Session& session, std::function<void(QWidget*, int, int)> scale, QWidget* parent)
    : ColumnChartWindow(session, std::move(scale), QStringLiteral("QuickChart"),
        QStringLiteral("Kestrel Forge : Pelorix Quick Chart"), parent)
{
    auto* layout = new QHBoxLayout(this);
    auto* controls = new QVBoxLayout;
    ListBox1 = columnList("ListBox1");
    ListBox2 = columnList("ListBox2");
    ListBox3 = columnList("ListBox3");
    ListBox3->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GroupBox1 = listGroup(QStringLiteral("&Left Axis"), "GroupBox1", ListBox1, 4);
    GroupBox2 = listGroup(QStringLiteral("&Bottom Axis"), "GroupBox2", ListBox2, 4);
    GroupBox3 = listGroup(QStringLiteral("&Item To Track"), "GroupBox3", ListBox3, 4);
    ListBox4 = columnList("ListBox4");
    // The order must follow Comparison, because Button1Click casts the row number to it: row 1 is
    // Greater.
    ListBox4->addItems({ QStringLiteral("Less Then"), QStringLiteral("Greater Then"),
        QStringLiteral("Equal To"), QStringLiteral("Less/Greater/Equal") });
    ListBox4->setMaximumHeight(80);
    ListBox4->setAccessibleName(QStringLiteral("Comparison"));
    ListBox4->setAccessibleDescription(
        QStringLiteral("How the tracked item is compared with Value To Go By"));
    SpinEdit2 = spinBox("SpinEdit2", -99999, 99999, 0);
    SpinEdit1 = spinBox("SpinEdit1", 1, 10, 1);
    Button1 = button(QStringLiteral("&Graph It"), "Button1");
    Button2 = button(QStringLiteral("Show &Marks"), "Button2");
    Button3 = button(QStringLiteral("&3D"), "Button3");
    Button4 = button(QStringLiteral("&Nearest Point ON"), "Button4");
    controls->addWidget(GroupBox1, 1);
    controls->addWidget(GroupBox2, 1);
    controls->addWidget(GroupBox3, 1);
    controls->addWidget(ListBox4);
    auto* goBy = new QLabel(QStringLiteral("&Value To Go By"), this);
    goBy->setBuddy(SpinEdit2);
    auto* skip = new QLabel(QStringLiteral("Value &Flag Skip"), this);
    skip->setBuddy(SpinEdit1);
    controls->addWidget(goBy);
    controls->addWidget(SpinEdit2);
    controls->addWidget(skip);
    controls->addWidget(SpinEdit1);
    makeFilter(controls);
    for (QPushButton* b : { Button1, Button2, Button3, Button4 }) {
        controls->addWidget(b);
    }
    layout->addWidget(controlsPane(controls));

    makeChart();
    // Smoothing a million points costs more than it shows on one-pixel lines and dots.
    Chart1->setNotAntialiasedElements(QCP::aePlottables | QCP::aeScatters);
    Series1 = Chart1->addGraph();
    Series1->setName(QStringLiteral("Data"));
    Series1->setPen(QPen(Qt::red, 1));
    Series2 = Chart1->addGraph();
    Series2->setName(QStringLiteral("Point_1"));
    Series2->setLineStyle(QCPGraph::lsNone);
    Series2->setPen(QPen(Qt::green));
    Series2->setScatterStyle(stampedScatter(QCPScatterStyle::ssCircle, Qt::green, 6));
    m_ticker.reset(new RowLabelTicker);
    Chart1->xAxis->setTicker(m_ticker);
    ChartTool1 = new AxisScrollTool(Chart1, Chart1->yAxis);
    ChartTool1->setObjectName(QStringLiteral("ChartTool1"));
    ChartTool2 = new NearestPointTool(Chart1, Series2);
    ChartTool2->setObjectName(QStringLiteral("ChartTool2"));
    m_ribbon = new DepthRibbon(Chart1, Series1);
    m_marks = new ValueMarks(Chart1, Series2);
    layout->addWidget(Chart1, 1);

    ValueListEditor1 = readOutGrid();
    layout->addWidget(ValueListEditor1);

    connect(Button1, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button4Click(); }));
    // The box already holds its starting value here, so SpinEdit1Change first runs when the value
    // changes.
    connect(SpinEdit1, &QSpinBox::valueChanged, this,
        guarded(m_prompts, [this] { SpinEdit1Change(); }));
    FormCreate();
}

TQuickChart::~TQuickChart() = default;

void TQuickChart::FormCreate()
{
    hide();
    ListBox4->setCurrentRow(0);
    Series1->data()->clear();
    Series2->data()->clear();
    const QStringList columns = headings();
    ListBox1->addItems(columns);
    ListBox2->addItems(columns);
    ListBox3->addItems(columns);
    ValueListEditor1->fillKeys(captions());
    Timer1->start();
}

void TQuickChart::Button1Click()
{
    // Cleared before the checks, so that a refused choice or filter leaves no old points on
    // screen; both early exits replot for this reason.
    Series1->data()->clear();
    Series2->data()->clear();
    m_rows.clear();
    QuickChartRule rule;
    rule.valueCol = selectedColumn(ListBox1);
    rule.labelCol = selectedColumn(ListBox2);
    // Only the focused item of the tracked list counts, however many are selected.
    rule.trackedCol = ListBox3->currentRow() + 1;
    // Without a current row, -1 is raised to 0 and the comparison is Less.
    rule.comparison = Comparison(std::max(0, ListBox4->currentRow()));
    rule.threshold = double(SpinEdit2->value());
    if (!columnsChosen({ { rule.valueCol, GroupBox1 }, { rule.labelCol, GroupBox2 },
            { rule.trackedCol, GroupBox3 } })) {
        m_ticker->setLabels(nullptr);
        Chart1->replot();
        return;
    }
    RowMask mask;
    if (!filterMask(mask)) {
        Chart1->replot();
        return;
    }
    QuickChartData data = buildQuickChart(m_book.active(), rule, mask);
    QVector<QCPGraphData> line(qsizetype(data.x.size()));
    for (std::size_t i = 0; i < data.x.size(); ++i) {
        line[qsizetype(i)] = QCPGraphData(data.x[i], data.y[i]);
    }
    QVector<QCPGraphData> dots(qsizetype(data.dots.size()));
    for (std::size_t i = 0; i < data.dots.size(); ++i) {
        // A dot is an index into the charted points, not a sheet row: index 2 takes its x, 20, and
        // its y from the third point, so it sits on the line.
        const auto p = std::size_t(data.dots[i]);
        dots[qsizetype(i)] = QCPGraphData(data.x[p], data.y[p]);
    }
    // true promises data already sorted by key, which holds as x grows by 10 from point to point
    // and the dots follow the same order.
    Series1->data()->set(line, true);
    Series2->data()->set(dots, true);
    m_rows = std::move(data.rows);
    m_ticker->setLabels(std::make_shared<const PointLabels>(std::move(data.labels)));

    const QString valueName = ListBox1->item(rule.valueCol - 1)->text();
    Series1->setName(valueName);
    Series2->setName(ListBox3->item(rule.trackedCol - 1)->text());
    nameAxes(rule.labelCol, rule.valueCol);
    Chart1->rescaleAxes();
    // A lone point has x 0, and this range puts it in the middle.
    if (line.size() == 1) {
        Chart1->xAxis->setRange(-10, 10);
    }
    Chart1->replot();
}

void TQuickChart::showPicked(int firstRow, int lastRow, const QString& filter)
{
    FilterEdit->setText(filter);
    Button1Click();
    // The points of the picked rows fill the bottom axis.
    const auto first = std::lower_bound(m_rows.begin(), m_rows.end(), firstRow);
    // m_rows ascends, as rows are charted in sheet order, so binary search works. For charted rows
    // 1, 3, 4 and 7 and a pick of 3 to 5, first is index 1 and last is index 3, giving keys 10 and
    // 20 and a range of 5 to 25.
    const auto last = std::upper_bound(m_rows.begin(), m_rows.end(), lastRow);
    // No charted row lies in the pick, so there is no first or last key to read, and the view
    // stays as Button1Click left it.
    if (first == last) {
        return;
    }
    const auto& data = *Series1->data();
    const double from = data.at(int(first - m_rows.begin()))->key;
    const double to = data.at(int(last - m_rows.begin()) - 1)->key;
    Chart1->xAxis->setRange(from - 5, to + 5);
    bool found = false;
    // found stays false when no value lies in the key range, and the y axis then keeps the range
    // it had.
    const QCPRange values = Series1->getValueRange(found, QCP::sdBoth, Chart1->xAxis->range());
    if (found) {
        Chart1->yAxis->setRange(
            values.size() > 0 ? values : QCPRange(values.lower - 1, values.upper + 1));
    }
    Chart1->replot();
}

void TQuickChart::Chart1MouseMove(int X, int Y)
{
    // Runs before the hit test, so the tool is told of the mouse even where no point is near.
    ChartTool2->track(QPointF(X, Y));
    const auto& data = *Series1->data();
    // Segments count too, and a hit on one yields the point at its left end. Points in gaps have a
    // NaN y, whose distance passes no comparison, so they are not hit.
    const int index = hitTest(data.constBegin(), data.constEnd(), pixelMapOf(Series1), X, Y,
        Chart1->selectionTolerance(), true);
    if (index < 0 || index >= int(m_rows.size())) {
        return;
    }
    // The row the point came from, which skipped rows above it do not shift.
    ValueListEditor1->showRow(m_book.active(), m_rows[std::size_t(index)]);
}

void TQuickChart::Button2Click()
{
    m_marks->setVisible(!m_marks->visible());
    Chart1->replot();
}

void TQuickChart::SpinEdit1Change()
{
    m_marks->setEvery(SpinEdit1->value());
    Chart1->replot();
}

void TQuickChart::Button3Click()
{
    m_ribbon->setVisible(!m_ribbon->visible());
    Chart1->replot();
}

void TQuickChart::Button4Click()
{
    ChartTool2->setActive(!ChartTool2->isActive());
    // The caption names the present state, read back from the tool after the switch, not what a
    // click would do.
    Button4->setText(ChartTool2->isActive() ? QStringLiteral("&Nearest Point ON")
                                            : QStringLiteral("&Nearest Point OFF"));
}

} // namespace pelorix
