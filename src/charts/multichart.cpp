// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/multichart.h"

#include "charts/charteditor.h"
#include "charts/chartfiles.h"
#include "charts/rangestats.h"
#include "charts/rowseries.h"
#include "charts/windowparts.h"
#include "core/orderedpool.h"
#include "core/screenscale.h"
#include "core/wholefilewriter.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDockWidget>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QSvgGenerator>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <qcustomplot.h>

namespace pelorix {

namespace {

// Draws up to twenty sheet columns in five stacked charts of four series and keeps the charts on
// the same rows, cursor row and selected range. BuildCharts() fills arrays indexed by series,
// chart by chart: graph, column, sheet, value span, text marks and partner; scrolling, filtering,
// read-out and statistics work from these. Positions are point indexes from 0, one less than the
// row, and m_rowScale turns them into axis keys and back. ChartScrollBar1 and m_points hold the
// rows in view. An export draws the live charts with axes switched on for the time of the drawing.
const QColor panelColour(0x43, 0x49, 0x4E);
const std::array<QColor, seriesPerChart> seriesColours
    = { QColor(Qt::red), QColor(0xFF, 0x00, 0xFF), QColor(Qt::yellow), QColor(0x00, 0xFF, 0xFF) };
constexpr int leftColumn = 176;
constexpr int rightColumn = 175;
const QString cursorLayer = QStringLiteral("cursor");
const QString rangeLayer = QStringLiteral("range");

// The left margin of the charts while "Same scale" draws their value axes.
constexpr int sameScaleMargin = 64;

// Ticks only where a series' values lie, so that each stacked series reads on its own band.
class SpanTicker : public QCPAxisTicker {
public:
    explicit SpanTicker(ValueSpan span)
        : m_span(span)
    {
        setTickCount(2); // a quarter of a chart holds two or three numbers
    }
    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
        QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels) override
    {
        // A flat series lies in its band as bandRange puts it: one either side of its value.
        const QCPRange values = m_span.lo < m_span.hi ? QCPRange(m_span.lo, m_span.hi)
            : m_span.lo == m_span.hi                  ? QCPRange(m_span.lo - 1, m_span.hi + 1)
                                                      : range;
        // The axis range reaches beyond the values when the series fills just its band; ticks
        // taken from it would stand beside the other series' bands.
        QCPAxisTicker::generate(values, locale, formatChar, precision, ticks, subTicks, tickLabels);
    }

private:
    ValueSpan m_span;
};

// The bottom axis of a clock column: its seconds as clock times, to the millisecond once the
// ticks are closer than a second.
class ClockTicker : public QCPAxisTicker {
protected:
    double getTickStep(const QCPRange& range) override
    {
        // Remembered for getTickLabel(), which is not told the step; the base class works out the
        // step before it asks for labels.
        m_step = QCPAxisTicker::getTickStep(range);
        return m_step;
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        constexpr qint64 day = 86400000;
        // The second remainder brings times before midnight into the day: -1 s gives -1000 ms,
        // then 86399000, shown as 23:59:59. Times past midnight wrap too, so 90000 s reads
        // 01:00:00.
        const qint64 ms = ((std::llround(tick * 1000) % day) + day) % day;
        return QTime::fromMSecsSinceStartOfDay(int(ms)).toString(
            m_step < 1 ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
    }

private:
    double m_step = 1;
};

// The bottom axis in sheet rows: a point at x stands for row x + 1.
class RowTicker : public QCPAxisTicker {
public:
    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
        QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels) override
    {
        // Ticks are chosen and labelled in row numbers, then moved back to the points: points 0 to
        // 100 become rows 1 to 101, and the tick labelled 20 ends at 19, where row 20 is drawn.
        QCPAxisTicker::generate(
            range + 1, locale, formatChar, precision, ticks, subTicks, tickLabels);
        for (double& t : ticks) {
            t -= 1;
        }
        if (subTicks) {
            for (double& t : *subTicks) {
                t -= 1;
            }
        }
    }
};

void colourAxis(QCPAxis* axis, const QColor& colour)
{
    const QPen pen(colour, 1);
    axis->setBasePen(pen);
    axis->setTickPen(pen);
    axis->setSubTickPen(pen);
    axis->setTickLabelColor(colour);
    axis->setLabelColor(colour);
}

// Where the name and value labels of series j sit in their panel's side column.
QPoint namePlace(int j) { return QPoint(j < 2 ? 8 : 840 - leftColumn - 657, j % 2 == 0 ? 8 : 96); }

} // namespace

TMultiChart::TMultiChart(Session& session, QWidget* parent)
    : QMainWindow(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_session(session)
    , m_book(session.book())
    , m_prompts(session.prompts())
{
    setObjectName(QStringLiteral("MultiChart"));
    connect(&session, &Session::rowsPicked, this,
        guarded(m_prompts, [this](int firstRow, int lastRow, const QString& filter) {
            // A window that is not on screen does not report the rows as shown, yet it takes over
            // the filter and the rows all the same.
            if (isVisible()) {
                m_session.showingPickedRows();
            }
            showPicked(firstRow, lastRow, filter);
        }));
    setWindowTitle(QStringLiteral("Kestrel Forge : Multichart View "));
    resize(1024, 768);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int k = 1; k <= charts; ++k) {
        buildPanel(k);
    }
    // buildPanel() keeps the chart and not the panel, so the panels are fetched back as the
    // charts' parents.
    Panel1 = Chart1->parentWidget();
    Panel2 = Chart2->parentWidget();
    Panel3 = Chart3->parentWidget();
    Panel4 = Chart4->parentWidget();
    Panel5 = Chart5->parentWidget();
    for (QWidget* panel : { Panel1, Panel2, Panel3, Panel4, Panel5 }) {
        layout->addWidget(panel, 1);
    }
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->setSpacing(0);
    CursorLabel = new QLabel(central);
    CursorLabel->setObjectName(QStringLiteral("CursorLabel"));
    CursorLabel->setFixedWidth(leftColumn);
    CursorLabel->setContentsMargins(8, 0, 4, 0);
    barRow->addWidget(CursorLabel);
    for (int k = 1; k <= charts; ++k) {
        auto* bar = new QScrollBar(Qt::Horizontal, central);
        bar->setObjectName(QStringLiteral("ChartScrollBar%1").arg(k));
        bar->setAccessibleName(QStringLiteral("Rows in view"));
        bar->setRange(0, 0);
        m_bars[std::size_t(k - 1)] = bar;
        if (k == 1) {
            barRow->addWidget(bar);
        } else {
            // The other four bars stay hidden but still scroll their charts: each carries the
            // position of one chart and passes it to scrollChart().
            bar->hide();
        }
        connect(bar, &QScrollBar::valueChanged, this,
            guarded(m_prompts, [this, k](int v) { scrollChart(k, v); }));
    }
    XValueLabel = new QLabel(central);
    XValueLabel->setObjectName(QStringLiteral("XValueLabel"));
    XValueLabel->setFixedWidth(rightColumn);
    XValueLabel->setContentsMargins(8, 0, 4, 0);
    barRow->addWidget(XValueLabel);
    ChartScrollBar1 = m_bars[0];
    ChartScrollBar2 = m_bars[1];
    ChartScrollBar3 = m_bars[2];
    ChartScrollBar4 = m_bars[3];
    ChartScrollBar5 = m_bars[4];
    // The first bar leads. Its change is copied to the hidden bars, and their own valueChanged
    // then moves the other charts.
    connect(ChartScrollBar1, &QScrollBar::valueChanged, this,
        guarded(m_prompts, [this] { ChartScrollBar1Change(); }));
    layout->addLayout(barRow);
    setCentralWidget(central);

    // Above the charts: the filter and the scale, in the panels' colour.
    auto* tools = new QWidget(central);
    tools->setObjectName(QStringLiteral("FilterBar"));
    auto* toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(8, 4, 8, 4);
    auto* filterLabel = new QLabel(QStringLiteral("Fil&ter"), tools);
    FilterEdit = new QLineEdit(tools);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterEdit->setAccessibleName(QStringLiteral("Filter"));
    FilterEdit->setAccessibleDescription(
        QStringLiteral("Rows that fail it are left out of the charts and the read-out"));
    FilterEdit->setPlaceholderText(QStringLiteral("[TPS] > 90 and [RPM] > 2000"));
    FilterEdit->setMinimumWidth(320);
    filterLabel->setBuddy(FilterEdit);
    FilterButton = new QPushButton(QStringLiteral("A&pply"), tools);
    FilterButton->setObjectName(QStringLiteral("FilterButton"));
    SameScale = new QCheckBox(QStringLiteral("Same &scale"), tools);
    SameScale->setObjectName(QStringLiteral("SameScale"));
    SameScale->setToolTip(
        QStringLiteral("All series of a chart on one axis, drawn and titled with the unit"));
    FilterFault = faultLabel(tools, "FilterFault");
    FilterFault->setWordWrap(false);
    toolRow->addWidget(filterLabel);
    toolRow->addWidget(FilterEdit, 1);
    toolRow->addWidget(FilterButton);
    toolRow->addSpacing(16);
    toolRow->addWidget(SameScale);
    toolRow->addSpacing(16);
    toolRow->addWidget(FilterFault, 1);
    // Put in at the top, above Panel1; exportSize() measures from Panel1 down and so leaves this
    // bar out of the picture.
    layout->insertWidget(0, tools);
    connect(
        FilterEdit, &QLineEdit::returnPressed, this, guarded(m_prompts, [this] { applyFilter(); }));
    connect(
        FilterButton, &QPushButton::clicked, this, guarded(m_prompts, [this] { applyFilter(); }));
    connect(SameScale, &QCheckBox::toggled, this,
        guarded(m_prompts, [this](bool same) { setSameScale(same); }));

    auto* file = menuBar()->addMenu(QStringLiteral("&File"));
    ExporttoJPEG1 = file->addAction(QStringLiteral("Export to Bitmap"));
    ExporttoJPEG1->setObjectName(QStringLiteral("ExporttoJPEG1"));
    ExporttoJPEG1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    ExportPng = file->addAction(QStringLiteral("Export to PNG"));
    ExportPng->setObjectName(QStringLiteral("ExportPng"));
    ExportSvg = file->addAction(QStringLiteral("Export to SVG"));
    ExportSvg->setObjectName(QStringLiteral("ExportSvg"));
    ExportPdf = file->addAction(QStringLiteral("Export to PDF"));
    ExportPdf->setObjectName(QStringLiteral("ExportPdf"));
    connect(ExporttoJPEG1, &QAction::triggered, this,
        guarded(m_prompts, [this] { ExporttoJPEG1Click(); }));
    connect(ExportPng, &QAction::triggered, this,
        guarded(m_prompts, [this] { askExport(QStringLiteral("PNG")); }));
    connect(ExportSvg, &QAction::triggered, this,
        guarded(m_prompts, [this] { askExport(QStringLiteral("SVG")); }));
    connect(ExportPdf, &QAction::triggered, this,
        guarded(m_prompts, [this] { askExport(QStringLiteral("PDF")); }));
    auto* view = menuBar()->addMenu(QStringLiteral("&View"));
    FollowInGrid = view->addAction(QStringLiteral("Follow in &Grid"));
    FollowInGrid->setObjectName(QStringLiteral("FollowInGrid"));
    FollowInGrid->setCheckable(true);
    // Set before the toggled signal is connected, so taking over the session's state does not send
    // it back.
    FollowInGrid->setChecked(m_session.followsInGrid());
    FollowInGrid->setToolTip(QStringLiteral("The grid selects the row under the cursor"));
    connect(FollowInGrid, &QAction::toggled, this,
        guarded(m_prompts, [this](bool on) { m_session.setFollowInGrid(on); }));
    // The action and the session update one another; the round ends because a checkable action
    // emits toggled just when its state changes.
    connect(&m_session, &Session::followInGridChanged, FollowInGrid, &QAction::setChecked);
    connect(&m_session, &Session::currentRowChanged, this,
        guarded(m_prompts, [this](int row) { followRow(row); }));
    connect(
        &m_book, &Workbook::sheetsChanged, this, guarded(m_prompts, [this] { dropClosedRuns(); }));
    // A sheet emptied or read anew in place holds another run than the one charted.
    connect(&m_book, &Workbook::contentsReplaced, this, guarded(m_prompts, [this](int sheet) {
        const Worksheet* replaced = &m_book.sheetAt(sheet);
        for (const Worksheet*& run : m_sheets) {
            // A null sheet marks the run for dropClosedRuns(), which empties its series. The
            // pointer is still open in the workbook, so the test for open sheets alone would not
            // catch it.
            if (run == replaced && run != m_chartSheet) {
                run = nullptr;
            }
        }
        dropClosedRuns();
    }));

    // The wheel's zoom from the keyboard, about the middle of the rows in view.
    const std::pair<QKeySequence, double> zooms[] = {
        { QKeySequence(Qt::CTRL | Qt::Key_Plus), 0.5 },
        { QKeySequence(Qt::CTRL | Qt::Key_Equal), 0.5 },
        { QKeySequence(Qt::CTRL | Qt::Key_Minus), 2.0 },
        { QKeySequence(Qt::CTRL | Qt::Key_0), 1e12 },
    };
    for (const auto& [key, factor] : zooms) {
        auto* zoom = new QShortcut(key, this);
        // The factor is copied under its own name because a structured binding cannot be captured
        // directly before C++20.
        connect(zoom, &QShortcut::activated, this, guarded(m_prompts, [this, factor = factor] {
            // The anchor is a point index and may fall between rows: 25 points from point 100 on
            // are zoomed about 112.5.
            const RowWindow now = rowWindow();
            zoomAt(now.first + now.points / 2.0, factor);
        }));
    }

    // Escape takes a selected range away first, then closes the view.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, guarded(m_prompts, [this] {
        if (m_range.first > 0) {
            clearRange();
        } else {
            close();
        }
    }));
    // Comes before the first possible call of clearRange(), which hides this dock and empties its
    // table.
    buildStatsDock();

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    // The dialog is made once and used for the four formats; m_exportKind, set by askExport()
    // before the dialog opens, tells which one the chosen name is for.
    connect(SaveDialog1, &QFileDialog::fileSelected, this,
        guarded(m_prompts, [this](const QString& name) {
            reportErrors(m_prompts, [&] { exportView(name, m_exportKind); });
        }));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, guarded(m_prompts, [this] { Timer1Timer(); }));

    // Last, as it hands out the graphs, labels and boxes made by buildPanel() under their member
    // names and starts Timer1.
    FormCreate();
}

// Makes chart k (1 to 5) between two side columns, with four graphs, their labels, the offset box,
// the cursor line and the shade of the range. The parts are stored by index in the member arrays,
// and the chart's events are bound to k, so the handlers serve the five charts alike.
void TMultiChart::buildPanel(int k)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Panel%1").arg(k));
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, panelColour);
    panel->setPalette(palette);
    panel->setMinimumHeight(137);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* left = new QWidget(panel);
    left->setFixedWidth(leftColumn);
    auto* right = new QWidget(panel);
    right->setFixedWidth(rightColumn);

    auto* chart = new QCustomPlot(panel);
    chart->setObjectName(QStringLiteral("Chart%1").arg(k));
    chart->setBackground(Qt::black);
    chart->axisRect()->setBackground(Qt::black);
    // Fixed margins line the five plot rectangles up to the pixel whichever replots last.
    chart->axisRect()->setAutoMargins(QCP::msNone);
    chart->axisRect()->setMargins(QMargins(0, 0, 0, 0));
    chart->setNotAntialiasedElements(QCP::aeAll);
    for (QCPAxis* axis : chart->axisRect()->axes()) {
        axis->setVisible(false);
    }
    chart->xAxis->setRange(0, m_points);
    // A layer added with limAbove goes directly over "overlay". The range layer, added second,
    // therefore lands between that and the cursor layer; in the other order the shade would cover
    // the line.
    chart->addLayer(cursorLayer, chart->layer(QStringLiteral("overlay")), QCustomPlot::limAbove);
    // Its own buffer: moving the cursor repaints only the line, never the series.
    chart->layer(cursorLayer)->setMode(QCPLayer::lmBuffered);
    // The selected range under the line, as quick to draw anew.
    chart->addLayer(rangeLayer, chart->layer(QStringLiteral("overlay")), QCustomPlot::limAbove);
    chart->layer(rangeLayer)->setMode(QCPLayer::lmBuffered);
    row->addWidget(left);
    row->addWidget(chart, 1);
    row->addWidget(right);

    const std::size_t c = std::size_t(k - 1);
    m_charts[c] = chart;
    for (int j = 0; j < seriesPerChart; ++j) {
        // Each series on a value axis of its own, made once: removed axes leave graphs broken.
        // Series 0 and 1 are named on the left, 2 and 3 on the right; an export draws their
        // axes on those sides.
        QCPAxis* axis = j == 0 ? chart->yAxis
            : j == 2           ? chart->yAxis2
                     : chart->axisRect()->addAxis(j == 1 ? QCPAxis::atLeft : QCPAxis::atRight);
        axis->setVisible(false);
        // Made as a row series: a whole log in view is drawn per pixel column.
        QCPGraph* graph = new RowSeries(chart->xAxis, axis);
        // Series are numbered through the charts: chart 3 holds Series9 to Series12, at indexes 8
        // to 11.
        const int n = int(c) * seriesPerChart + j + 1;
        graph->setObjectName(QStringLiteral("Series%1").arg(n));
        graph->setName(graph->objectName());
        graph->setPen(QPen(seriesColours[std::size_t(j)], 1));
        graph->setLineStyle(QCPGraph::lsLine);
        m_series[std::size_t(n - 1)] = graph;

        QWidget* column = j < 2 ? left : right;
        for (int v = 0; v < 2; ++v) {
            auto* label = new QLabel(column);
            // Two labels per series, the name (v = 0) and the value under it (v = 1): chart 3 has
            // Label17 to Label24. Series index s finds them again at s * 2 and s * 2 + 1.
            const int number = 8 * k - 7 + 2 * j + v;
            label->setObjectName(QStringLiteral("Label%1").arg(number));
            // Bold 10 point at the design font, larger with a larger desktop font.
            label->setFont(designFont(label->font().family(), 10, true));
            QPalette lp = label->palette();
            lp.setColor(QPalette::WindowText, seriesColours[std::size_t(j)]);
            label->setPalette(lp);
            label->setGeometry(QRect(namePlace(j) + QPoint(0, 24 * v), QSize(leftColumn - 12, 22)));
            m_labels[std::size_t(number - 1)] = label;
        }
    }
    auto* offset = new QSpinBox(left);
    offset->setObjectName(QStringLiteral("OffsetBox%1").arg(k));
    offset->setRange(-100000000, 100000000);
    offset->setPrefix(QStringLiteral("Offset "));
    offset->setSuffix(QStringLiteral(" rows"));
    offset->setAccessibleName(QStringLiteral("Row offset of the other runs in chart %1").arg(k));
    offset->setToolTip(QStringLiteral("Moves the runs of other sheets; Alt+drag on the chart"));
    offset->setGeometry(QRect(8, 60, leftColumn - 16, 26));
    // Shown by BuildCharts() when the chart holds a run of another sheet; chartPress() takes its
    // visibility as leave to drag the offset.
    offset->hide();
    m_offsetBoxes[c] = offset;
    connect(offset, &QSpinBox::valueChanged, this,
        guarded(m_prompts, [this, k](int rows) { setRowOffset(k, rows); }));

    auto* cursor = new QCPItemLine(chart);
    cursor->setLayer(cursorLayer);
    cursor->setPen(QPen(Qt::yellow, 1, Qt::SolidLine));
    cursor->setSelectable(false);
    cursor->start->setType(QCPItemPosition::ptAbsolute);
    cursor->end->setType(QCPItemPosition::ptAbsolute);
    cursor->setVisible(false);
    m_cursor[c] = cursor;

    // The selected range, under the cursor line.
    auto* shade = new QCPItemRect(chart);
    shade->setLayer(rangeLayer);
    shade->setSelectable(false);
    shade->setPen(QPen(QColor(255, 255, 255, 110), 1));
    shade->setBrush(QColor(255, 255, 255, 45));
    // Across, the corners are tied to axis keys and so move with a scroll; down, they are shares
    // of the plot's height, so the shade fills it whatever the value axes show.
    for (QCPItemPosition* corner : { shade->topLeft, shade->bottomRight }) {
        corner->setTypeX(QCPItemPosition::ptPlotCoords);
        corner->setTypeY(QCPItemPosition::ptAxisRectRatio);
    }
    shade->setVisible(false);
    m_shades[c] = shade;

    connect(chart, &QCustomPlot::mouseMove, this,
        guarded(m_prompts, [this, k](QMouseEvent* event) { chartMove(k, event); }));
    connect(chart, &QCustomPlot::mousePress, this,
        guarded(m_prompts, [this, k](QMouseEvent* event) { chartPress(k, event); }));
    connect(chart, &QCustomPlot::mouseRelease, this,
        guarded(m_prompts, [this, k](QMouseEvent* event) { chartRelease(k, event); }));
    connect(chart, &QCustomPlot::mouseWheel, this,
        guarded(m_prompts, [this, k](QWheelEvent* event) { chartWheel(k, event); }));
    // The slots take no argument, so each chart's handler captures the one that belongs to it.
    void (TMultiChart::*const doubleClicks[charts])() = { &TMultiChart::Chart1DblClick,
        &TMultiChart::Chart2DblClick, &TMultiChart::Chart3DblClick, &TMultiChart::Chart4DblClick,
        &TMultiChart::Chart5DblClick };
    connect(chart, &QCustomPlot::mouseDoubleClick, this,
        guarded(m_prompts, [this, slot = doubleClicks[c]] {
            // The clicks of a double-click leave the hold as it was.
            if (QDateTime::currentMSecsSinceEpoch() - m_lastToggle
                <= QApplication::doubleClickInterval()) {
                // The first click has already gone through toggleHold(), which stored the state
                // from before it; that state is put back here.
                m_held = m_heldBeforeClicks;
                m_lineOnRow = m_held;
                showCursorLabel();
            }
            (this->*slot)();
        }));
    // Mouse places are read against chart 1, so its replot is the one that cancels the last place.
    if (k == 1) {
        connect(chart, &QCustomPlot::afterReplot, this,
            guarded(m_prompts, [this] { Chart1AfterDraw(); }));
    }

    switch (k) {
    case 1:
        Chart1 = chart;
        break;
    case 2:
        Chart2 = chart;
        break;
    case 3:
        Chart3 = chart;
        break;
    case 4:
        Chart4 = chart;
        break;
    default:
        Chart5 = chart;
        break;
    }
}

void TMultiChart::FormCreate()
{
    QCPGraph** named[] = { &Series1, &Series2, &Series3, &Series4, &Series5, &Series6, &Series7,
        &Series8, &Series9, &Series10, &Series11, &Series12, &Series13, &Series14, &Series15,
        &Series16, &Series17, &Series18, &Series19, &Series20 };
    for (std::size_t i = 0; i < m_series.size(); ++i) {
        *named[i] = m_series[i];
        // A lone point at 0, 0 stands for a series without a column; readOut() passes over it by
        // its size and its column number 0.
        m_series[i]->addData(0, 0);
    }
    QLabel** labels[] = { &Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7, &Label8,
        &Label9, &Label10, &Label11, &Label12, &Label13, &Label14, &Label15, &Label16, &Label17,
        &Label18, &Label19, &Label20, &Label21, &Label22, &Label23, &Label24, &Label25, &Label26,
        &Label27, &Label28, &Label29, &Label30, &Label31, &Label32, &Label33, &Label34, &Label35,
        &Label36, &Label37, &Label38, &Label39, &Label40 };
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        *labels[i] = m_labels[i];
    }
    OffsetBox1 = m_offsetBoxes[0];
    OffsetBox2 = m_offsetBoxes[1];
    OffsetBox3 = m_offsetBoxes[2];
    OffsetBox4 = m_offsetBoxes[3];
    OffsetBox5 = m_offsetBoxes[4];
    // -1 stands for no partner; other values are indexes into m_series.
    m_partner.fill(-1);
    CursorX = -1;
    Timer1->start();
}

void TMultiChart::setScaleToScreen(std::function<void(QWidget*, int, int)> scale)
{
    m_scale = std::move(scale);
}

void TMultiChart::Timer1Timer()
{
    // A QTimer repeats by default, and the fitting is to happen once.
    Timer1->stop();
    if (m_scale) {
        m_scale(this, 1024, 768);
    }
}

// Removes the points of one chart (1 to 5) and nothing else: columns, names, spans and offsets
// stay as the last build set them.
void TMultiChart::clearSeries(int chart)
{
    for (int j = 0; j < seriesPerChart; ++j) {
        m_series[std::size_t((chart - 1) * seriesPerChart + j)]->data()->clear();
    }
    // A queued replot waits for the event loop, so several requests in one go cost a single
    // drawing.
    m_charts[std::size_t(chart - 1)]->replot(QCustomPlot::rpQueuedReplot);
}

void TMultiChart::clearAllSeries()
{
    for (int k = 1; k <= charts; ++k) {
        clearSeries(k);
    }
}

// Turns plain names into a setup: the picks carry no sheet, and the offsets now in force are kept.
void TMultiChart::BuildCharts(
    const std::array<QStringList, charts>& names, bool overlaid, int points)
{
    ChartSetup setup;
    for (int k = 0; k < charts; ++k) {
        for (const QString& name : names[std::size_t(k)]) {
            setup.picks[std::size_t(k)].push_back({ name, nullptr });
        }
    }
    setup.offsets = m_offsets;
    setup.overlaid = overlaid;
    setup.points = points;
    BuildCharts(setup);
}

// Resets every series first, then settles the horizontal scale, reads the columns, pairs runs of
// other sheets with the active sheet's series and fits the value and scroll ranges. A filter
// already typed is applied to the new points at the end. The order matters: keys need the scale,
// and the ranges need the spans, partners and offsets.
void TMultiChart::BuildCharts(const ChartSetup& setup)
{
    for (QCPGraph* graph : m_series) {
        graph->data()->clear();
    }
    for (QLabel* label : m_labels) {
        label->clear();
    }
    for (TextMarks& marks : m_marks) {
        marks = TextMarks();
    }
    m_cols.fill(0);
    m_sheets.fill(nullptr);
    m_partner.fill(-1);
    // Gives series that showed another run their own colours back before they are filled anew.
    for (std::size_t s = 0; s < m_series.size(); ++s) {
        shadeSeries(s, false);
    }
    // The values a filter took out, and m_mask below, describe the old points. Left in place, the
    // next applyFilter() would put old values into the new series.
    for (std::vector<double>& hidden : m_hidden) {
        hidden.clear();
    }
    m_mask.clear();
    for (QSpinBox* box : m_offsetBoxes) {
        box->hide();
    }
    clearRange();
    // The charts are already cleared at this point, so a setup without a pick for the first chart
    // leaves them empty.
    if (setup.picks[0].empty()) {
        replotAll();
        m_prompts.inform(QStringLiteral("At least 1 Item needs to be in Box 1"));
        return;
    }
    const Worksheet& sheet = m_book.active();
    m_logName = m_book.SheetTitle(m_book.Sheet());
    // Kept to recognise the sheet: chartsActiveSheet() compares it with the active one, and
    // dropClosedRuns() resets it once the sheet is closed.
    m_chartSheet = &sheet;
    m_cursorRow = 0;
    m_held = false;
    m_lineOnRow = false;
    showCursorLabel();
    m_offsets = setup.offsets;
    // Points are placed by row unless the column named in the setup yields a scale below.
    m_rowScale = RowScale();
    m_xCol = 0;
    if (!setup.xColumn.isEmpty()) {
        // The first column with that heading is taken; the loop ends as soon as m_xCol is set.
        for (int c = 1; c <= sheet.LastCol() && m_xCol == 0; ++c) {
            if (sheet.ColumnHeading(c) == setup.xColumn) {
                m_xCol = c;
            }
        }
        // Stays empty both for a heading that is not found and for a column that gives no scale,
        // and both lead to the message and back to rows.
        std::optional<RowScale> scale
            = m_xCol > 0 ? RowScale::ofColumn(sheet, m_xCol) : std::optional<RowScale>();
        if (scale) {
            m_rowScale = std::move(*scale);
        } else {
            m_xCol = 0;
            m_prompts.inform(QStringLiteral("The column \"%1\" does not rise from row to row "
                                            "in numbers or clock times: the charts keep to the "
                                            "rows.")
                                 .arg(setup.xColumn));
        }
    }
    for (int k = 0; k < charts; ++k) {
        const std::vector<ChartedSeries> charted = chartSeries(m_book, setup.picks[std::size_t(k)]);
        bool runs = false;
        for (int j = 0; j < seriesPerChart; ++j) {
            const std::size_t s = std::size_t(k * seriesPerChart + j);
            QCPGraph* graph = m_series[s];
            ValueSpan span;
            if (j < int(charted.size())) {
                const ChartedSeries& from = charted[std::size_t(j)];
                QVector<QCPGraphData> data;
                data.reserve(from.sheet->LastRow());
                // Chart 4 reads out in "#,##0.###", so its texts are not kept.
                span = readSeries(
                    *from.sheet, from.col,
                    [&data](int i, double y) { data.append(QCPGraphData(i, y)); },
                    k == 3 ? nullptr : &m_marks[s]);
                if (!m_rowScale.byRows()) {
                    for (QCPGraphData& point : data) {
                        // readSeries() handed over the point index as key; it is replaced by the x
                        // column's value for that row.
                        point.key = m_rowScale.keyOf(point.key);
                    }
                }
                // true promises sorted keys and saves the container the sorting. That is why a
                // column that does not rise from row to row was turned down above.
                graph->data()->set(data, true);
                m_cols[s] = from.col;
                m_sheets[s] = from.sheet;
                shadeSeries(s, from.other);
                if (from.other) {
                    // Replaces the keys just set by ones moved by the chart's offset.
                    rekey(s);
                    runs = true;
                }
                const QString caption = from.sheet->columnCaption(m_cols[s]);
                graph->setName(caption);
                m_labels[s * 2]->setText(caption);
                // The sheet's title is set after shadeSeries(), which empties the tips when a
                // series changes sides. selectRange() reads it from here for its table.
                if (from.other) {
                    m_labels[s * 2]->setToolTip(m_book.SheetTitle(m_book.sheetNumber(*from.sheet)));
                }
            } else {
                // An unused series gets the lone point again and a span of just 0, so the range
                // code needs no special case for it.
                graph->addData(0, 0);
                graph->setName(graph->objectName());
                span.add(0.0);
            }
            m_spans[s] = span;
        }
        // A run is read against the series of the same name on the active sheet, else the
        // chart's first series of it.
        for (int j = 0; j < int(charted.size()); ++j) {
            const std::size_t s = std::size_t(k * seriesPerChart + j);
            if (!m_other[s]) {
                continue;
            }
            // Names are compared with their units, and the first match wins. If RPM is charted at
            // index 4 and another sheet's RPM at 6, then m_partner[6] becomes 4.
            for (int p = 0; p < int(charted.size()) && m_partner[s] < 0; ++p) {
                const std::size_t q = std::size_t(k * seriesPerChart + p);
                if (!m_other[q] && m_series[q]->name() == m_series[s]->name()) {
                    m_partner[s] = int(q);
                }
            }
            // Runs only while no partner was found. A chart with nothing from the active sheet
            // keeps -1 and shows no differences.
            for (int p = 0; p < int(charted.size()) && m_partner[s] < 0; ++p) {
                const std::size_t q = std::size_t(k * seriesPerChart + p);
                if (!m_other[q]) {
                    m_partner[s] = int(q);
                }
            }
        }
        QSpinBox* box = m_offsetBoxes[std::size_t(k)];
        {
            // The offset is already in m_offsets; the box just has to show it, without reporting a
            // change by the user.
            const QSignalBlocker block(box);
            box->setValue(m_offsets[std::size_t(k)]);
        }
        box->setVisible(runs);
    }
    // setValueRanges() reads this flag with the spans and partners, and fitScrollRange() the
    // offsets and m_points, so each value is stored before the call that needs it.
    m_overlaid = setup.overlaid;
    setValueRanges();
    m_points = setup.points;
    fitScrollRange();
    for (QScrollBar* bar : m_bars) {
        // The bars are moved silently because the axes are set directly below, for bars already at
        // 0 too, which would emit nothing.
        const QSignalBlocker block(bar);
        bar->setValue(0);
    }
    for (int k = 1; k <= charts; ++k) {
        // m_points counts steps and not rows: 100 points in view reach from point 0 to point 100,
        // which are rows 1 to 101.
        chart(k)->xAxis->setRange(m_rowScale.keyOf(0), m_rowScale.keyOf(m_points));
    }
    if (!FilterEdit->text().trimmed().isEmpty()) {
        applyFilter();
    }
    replotAll();
    // Not isHidden(): a window never shown nor hidden need not count as hidden once its
    // main window has shown, and the view then never appeared.
    if (!isVisible()) {
        showMaximized();
    }
    raise();
    activateWindow();
}

// Switches series s between its own look and the paler one for a run of another sheet, on the line
// and on its two labels. A call without a change returns at once; otherwise the paler colour would
// be stored as the series' own and lightened again.
void TMultiChart::shadeSeries(std::size_t s, bool other)
{
    if (other == m_other[s]) {
        return;
    }
    QPen pen = m_series[s]->pen();
    if (other) {
        m_ownColours[s] = pen.color();
        // Halfway to white: the same hue, plainly a second run.
        const QColor own = pen.color();
        // Red, 255, 0, 0, becomes 255, 127, 127.
        pen.setColor(
            QColor((own.red() + 255) / 2, (own.green() + 255) / 2, (own.blue() + 255) / 2));
    } else {
        pen.setColor(m_ownColours[s]);
    }
    m_series[s]->setPen(pen);
    for (QLabel* label : { m_labels[s * 2], m_labels[s * 2 + 1] }) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, pen.color());
        label->setPalette(palette);
        label->setToolTip(QString());
    }
    m_other[s] = other;
}

// Keys are worked out from the point's index and not from its old key, so repeated moves do not
// add up. With an offset of 20 the run's first point stands at point 20, under row 21 of the
// active sheet. The keys still rise, as the container needs.
void TMultiChart::rekey(std::size_t s)
{
    const int offset = m_offsets[s / seriesPerChart];
    int i = 0;
    for (QCPGraphData& point : *m_series[s]->data()) {
        point.key = m_rowScale.keyOf(i + offset);
        ++i;
    }
}

// Sizes the bars to the furthest point reached by a series and stores that length in m_longest,
// which limits zooming, scrolling and the cursor. The bars are blocked, so a position clamped by
// the new range scrolls nothing; callers must place the charts themselves.
void TMultiChart::fitScrollRange()
{
    int longest = 1;
    for (std::size_t s = 0; s < m_series.size(); ++s) {
        // The active sheet's points from its row 1, another run's moved by its offset.
        const int points = m_series[s]->data()->size();
        const int shift = m_other[s] ? m_offsets[s / seriesPerChart] : 0;
        longest = std::max(longest, points + shift);
    }
    m_longest = longest;
    for (QScrollBar* bar : m_bars) {
        const QSignalBlocker block(bar);
        // The last position puts the last point at the right edge: 1200 points moved by 50 give a
        // length of 1250, and with 500 in view the bar ends at 749, showing points 749 to 1249.
        bar->setRange(0, std::max(0, longest - 1 - m_points));
        bar->setPageStep(m_points);
        bar->setSingleStep(1);
    }
}

// Serves both the spin box and the Alt drag. The box is brought into line silently, an unchanged
// offset ends the call, and then the runs of other sheets in chart k get new keys while the active
// sheet's series stay put.
void TMultiChart::setRowOffset(int k, int offset)
{
    const std::size_t c = std::size_t(k - 1);
    QSpinBox* box = m_offsetBoxes[c];
    if (box->value() != offset) {
        const QSignalBlocker block(box);
        box->setValue(offset);
    }
    if (offset == m_offsets[c]) {
        return;
    }
    m_offsets[c] = offset;
    for (int j = 0; j < seriesPerChart; ++j) {
        const std::size_t s = c * seriesPerChart + std::size_t(j);
        if (m_other[s]) {
            rekey(s);
        }
    }
    const int first = ChartScrollBar1->value();
    fitScrollRange();
    {
        const QSignalBlocker block(ChartScrollBar1);
        ChartScrollBar1->setValue(first);
    }
    m_cursor[c]->setVisible(m_lineOnRow);
    chart(k)->replot(QCustomPlot::rpQueuedReplot);
    // The run now has another row under the cursor, so its value and difference are read again;
    // the statistics below change for the same reason.
    if (m_cursorRow > 0) {
        readOut(m_cursorRow - 1);
    }
    refreshRange();
    emit rowOffsetChanged(k, offset);
}

void TMultiChart::buildStatsDock()
{
    StatsDock = new QDockWidget(QStringLiteral("Range Statistics"), this);
    StatsDock->setObjectName(QStringLiteral("StatsDock"));
    // Without the closable feature the dock has no close button: it goes by clearRange(), so a
    // hidden dock and a range still shaded cannot come apart that way.
    StatsDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    StatsDock->setAllowedAreas(Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    auto* body = new QWidget(StatsDock);
    auto* layout = new QVBoxLayout(body);
    StatsRange = new QLabel(body);
    StatsRange->setObjectName(QStringLiteral("StatsRange"));
    StatsTable = new QTableWidget(body);
    StatsTable->setObjectName(QStringLiteral("StatsTable"));
    StatsTable->setAccessibleName(QStringLiteral("Range Statistics"));
    StatsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StatsTable->verticalHeader()->hide();
    StatsTable->setWordWrap(false);
    auto* buttons = new QHBoxLayout;
    StatsCopy = new QPushButton(QStringLiteral("&Copy"), body);
    StatsCopy->setObjectName(QStringLiteral("StatsCopy"));
    StatsCopy->setToolTip(QStringLiteral("The table as tab-separated text (Ctrl+C)"));
    StatsClear = new QPushButton(QStringLiteral("C&lear"), body);
    StatsClear->setObjectName(QStringLiteral("StatsClear"));
    StatsClear->setToolTip(QStringLiteral("Escape"));
    buttons->addWidget(StatsCopy);
    buttons->addStretch(1);
    buttons->addWidget(StatsClear);
    layout->addWidget(StatsRange);
    layout->addWidget(StatsTable, 1);
    layout->addLayout(buttons);
    StatsDock->setWidget(body);
    // Beside the charts: the five panels already take a laptop screen's height.
    addDockWidget(Qt::RightDockWidgetArea, StatsDock);
    StatsDock->hide();
    connect(StatsCopy, &QPushButton::clicked, this,
        guarded(m_prompts, [this] { QGuiApplication::clipboard()->setText(statisticsText()); }));
    connect(StatsClear, &QPushButton::clicked, this, guarded(m_prompts, [this] { clearRange(); }));
    auto* copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this, guarded(m_prompts, [this] {
        // The shortcut belongs to the whole window and leaves the clipboard alone while no range
        // is selected.
        if (m_range.first > 0) {
            QGuiApplication::clipboard()->setText(statisticsText());
        }
    }));
}

// Goes from pixel to axis key to point index, rounds to the nearest point and keeps within 0 and
// the longest series. The result counts from 0; callers add 1 for the row.
int TMultiChart::indexAt(int k, int x) const
{
    // Past the plot's edges a drag keeps to the rows in view.
    const QRect plot = chart(k)->axisRect()->rect();
    x = std::clamp(x, plot.left(), plot.right());
    const double index = m_rowScale.indexOf(chart(k)->xAxis->pixelToCoord(x));
    return std::clamp(int(std::lround(index)), 0, std::max(0, m_longest - 1));
}

// Draws or hides the shade on the five charts to match m_range. Replotting just the range layer
// leaves the series untouched, which keeps a drag quick.
void TMultiChart::shadeRange()
{
    for (std::size_t k = 0; k < m_charts.size(); ++k) {
        QCPItemRect* shade = m_shades[k];
        shade->setVisible(m_range.first > 0);
        if (m_range.first > 0) {
            // Whole rows: from half a row before the first to half a row after the last.
            shade->topLeft->setCoords(m_rowScale.keyOf(m_range.first - 1.5), 0);
            // Rows 11 to 20 are points 10 to 19, so the shade runs from 9.5 to 19.5, turned into
            // keys.
            shade->bottomRight->setCoords(m_rowScale.keyOf(m_range.second - 0.5), 1);
        }
        m_charts[k]->layer(rangeLayer)->replot();
    }
}

// Takes the two rows in either order, shades them and fills the statistics table with one line per
// charted series. refreshRange() calls it again with the same rows when offsets, filter or runs
// have changed.
void TMultiChart::selectRange(int firstRow, int lastRow)
{
    if (firstRow > lastRow) {
        std::swap(firstRow, lastRow);
    }
    // A range wholly above row 1 turns out empty here: -3 to 0 becomes 1 to 0 and is cleared.
    firstRow = std::max(1, firstRow);
    if (!m_chartSheet || lastRow < firstRow) {
        clearRange();
        return;
    }
    m_range = { firstRow, lastRow };
    shadeRange();
    // The active sheet's series by its rows, another run by its own, moved by its offset.
    std::vector<StatsRequest> requests;
    // Unused series are left out of the requests, so this list tells which series each result
    // belongs to.
    std::vector<std::size_t> charted;
    for (std::size_t s = 0; s < m_series.size(); ++s) {
        if (m_cols[s] == 0 || !m_sheets[s]) {
            continue;
        }
        // Rows 101 to 200 under an offset of 20 are the other run's own rows 81 to 180. Such a run
        // gets no mask, because the filter is worked out on the active sheet's rows.
        const int shift = m_other[s] ? m_offsets[s / seriesPerChart] : 0;
        requests.push_back({ m_sheets[s], m_cols[s], firstRow - shift, lastRow - shift,
            m_other[s] ? nullptr : &m_mask });
        charted.push_back(s);
    }
    const std::vector<RangeStats> stats = rangeStats(requests);
    const QStringList headings { QStringLiteral("Series"), QStringLiteral("Minimum"),
        QStringLiteral("Maximum"), QStringLiteral("Mean"),
        QStringLiteral("At row %1").arg(firstRow), QStringLiteral("At row %1").arg(lastRow) };
    StatsTable->setColumnCount(int(headings.size()));
    StatsTable->setHorizontalHeaderLabels(headings);
    StatsTable->setRowCount(int(stats.size()));
    for (std::size_t i = 0; i < stats.size(); ++i) {
        const std::size_t s = charted[i];
        const RangeStats& st = stats[i];
        QString name = m_series[s]->name();
        if (m_other[s]) {
            name += QStringLiteral(" [%1]").arg(m_labels[s * 2]->toolTip());
        }
        // A range without a number has no extremes or mean, so those cells stay blank instead of
        // showing the defaults.
        const bool any = st.numbers > 0;
        const QStringList cells { name, any ? statsNumber(st.minimum, false) : QString(),
            any ? statsNumber(st.maximum, false) : QString(),
            any ? statsNumber(st.mean, true) : QString(), st.first, st.last };
        for (int c = 0; c < int(cells.size()); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 0) {
                item->setForeground(m_series[s]->pen().color().darker(150));
                item->setToolTip(cells[c]);
            } else {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            StatsTable->setItem(int(i), c, item);
        }
    }
    StatsTable->resizeColumnsToContents();
    // Another run's name carries its sheet's title: cut short, whole in its tip.
    StatsTable->setColumnWidth(0, std::min(StatsTable->columnWidth(0), 160));
    // Every column in sight, up to half the window.
    int wide = 2 * StatsTable->frameWidth() + StatsTable->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < StatsTable->columnCount(); ++c) {
        wide += StatsTable->columnWidth(c);
    }
    StatsTable->setMinimumWidth(std::min(wide, width() / 2));
    // Both ends count, so rows 5 to 5 are one row.
    const int rows = lastRow - firstRow + 1;
    StatsRange->setText(rows == 1
            ? QStringLiteral("Row %1").arg(firstRow)
            : QStringLiteral("Rows %1 to %2, %3 rows").arg(firstRow).arg(lastRow).arg(rows));
    StatsDock->show();
}

// Works the statistics out again for the rows already selected; without a range it does nothing.
void TMultiChart::refreshRange()
{
    if (m_range.first > 0) {
        selectRange(m_range.first, m_range.second);
    }
}

// A first row of 0 means no range, which the rest of the class tests for. A drag under way ends
// too, so releasing the button does not bring the range back.
void TMultiChart::clearRange()
{
    m_range = { 0, 0 };
    m_rangeDrag = false;
    StatsDock->hide();
    StatsTable->setRowCount(0);
    shadeRange();
}

// Reads the table as shown, so the copy has the same rounding and blanks. It relies on
// selectRange() having put an item into each cell, blank ones included.
QString TMultiChart::statisticsText() const
{
    QStringList headings;
    for (int c = 0; c < StatsTable->columnCount(); ++c) {
        headings << StatsTable->horizontalHeaderItem(c)->text();
    }
    std::vector<QStringList> rows;
    for (int r = 0; r < StatsTable->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < StatsTable->columnCount(); ++c) {
            row << StatsTable->item(r, c)->text();
        }
        rows.push_back(row);
    }
    return tabSeparated(headings, rows);
}

// The view is not stored separately: the first point is the leading bar's position and the width
// is m_points.
RowWindow TMultiChart::rowWindow() const { return { ChartScrollBar1->value(), m_points }; }

// The width goes first, as fitScrollRange() works the bars' limits out from it; the start is then
// clamped to these new limits by the bar.
void TMultiChart::setRowWindow(RowWindow window)
{
    const bool zoomed = window.points != m_points;
    m_points = window.points;
    fitScrollRange();
    {
        const QSignalBlocker block(ChartScrollBar1);
        ChartScrollBar1->setValue(window.first);
    }
    for (int k = 1; k <= charts; ++k) {
        const QSignalBlocker block(m_bars[std::size_t(k - 1)]);
        m_bars[std::size_t(k - 1)]->setValue(ChartScrollBar1->value());
        // Called directly because the bars are blocked, and because a zoom may leave the position
        // as it was while the width changes.
        scrollChart(k, ChartScrollBar1->value());
    }
    // A mere scroll is not announced, since the number of points stays the same.
    if (zoomed) {
        emit pointsInViewChanged(m_points);
    }
}

void TMultiChart::zoomAt(double anchor, double factor)
{
    setRowWindow(zoomedWindow(rowWindow(), anchor, factor, m_longest));
}

// Ctrl with the wheel zooms, the wheel alone scrolls. A usual wheel turns 120 units a notch; finer
// devices send less and give fractions, which both ways accept.
void TMultiChart::chartWheel(int k, QWheelEvent* event)
{
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) {
        return;
    }
    event->accept();
    const QPointF at = event->position();
    // The factor is 0.8 to the power of the notches: two notches up give 0.64, two down about
    // 1.56.
    if (event->modifiers() & Qt::ControlModifier) {
        // About the row under the mouse, which stays under it.
        zoomAt(m_rowScale.indexOf(chart(k)->xAxis->pixelToCoord(at.x())), std::pow(0.8, notches));
    } else {
        const RowWindow now = rowWindow();
        // A notch moves a tenth of the view and at least one row: with 500 points in view, one
        // notch up goes back 50.
        const int step = std::max(1, now.points / 10);
        setRowWindow(scrolledWindow(now, -int(std::lround(notches * step)), m_longest));
    }
    // The read-out follows the row now under the mouse.
    Chart1MouseMove(int(at.x()), int(at.y()));
}

// Puts series s into the state BuildCharts() gives an unused one. Beyond its own entries it must
// undo links from other series, or a run would be compared with the lone point left here.
void TMultiChart::emptySeries(std::size_t s)
{
    m_series[s]->data()->clear();
    m_series[s]->addData(0, 0);
    m_series[s]->setName(m_series[s]->objectName());
    m_labels[s * 2]->clear();
    m_labels[s * 2 + 1]->clear();
    m_marks[s] = TextMarks();
    m_cols[s] = 0;
    m_sheets[s] = nullptr;
    shadeSeries(s, false);
    m_spans[s] = ValueSpan();
    m_spans[s].add(0.0);
    for (int& partner : m_partner) {
        if (partner == int(s)) {
            partner = -1;
        }
    }
    m_partner[s] = -1;
}

// Parts with sheets that are gone. When the charted sheet itself is closed, its lines stay but the
// range goes, as the statistics read the sheet's cells; closed or replaced runs of other sheets
// are emptied one by one.
void TMultiChart::dropClosedRuns()
{
    if (m_chartSheet && !sheetIsOpen(m_book, m_chartSheet)) {
        m_chartSheet = nullptr; // its series stay drawn; no row of it is the session's
        clearRange();
    }
    bool dropped = false;
    for (std::size_t s = 0; s < m_series.size(); ++s) {
        // Null comes from the contentsReplaced handler: that sheet is open but holds something
        // else now.
        if (m_other[s] && (!m_sheets[s] || !sheetIsOpen(m_book, m_sheets[s]))) {
            emptySeries(s);
            dropped = true;
        }
    }
    // The steps below just make up for emptied series: offset boxes, scales, scroll length and
    // statistics.
    if (!dropped) {
        return;
    }
    for (int k = 0; k < charts; ++k) {
        bool runs = false;
        for (int j = 0; j < seriesPerChart; ++j) {
            runs = runs || m_other[std::size_t(k * seriesPerChart + j)];
        }
        m_offsetBoxes[std::size_t(k)]->setVisible(runs);
    }
    setValueRanges();
    fitScrollRange();
    replotAll();
    refreshRange();
}

// Works out the value axis range of each series from its span, its partner, the stacked or
// overlaid layout and the scale box. It changes axes but draws nothing, so callers replot
// afterwards.
void TMultiChart::setValueRanges()
{
    const bool same = SameScale->isChecked();
    const Worksheet& sheet = m_book.active();
    for (int k = 0; k < charts; ++k) {
        std::vector<ValueSpan> charted;
        std::vector<int> cols;
        // A run and the series it is read against share one scale and the band of the latter.
        std::array<ValueSpan, seriesPerChart> spans;
        std::array<int, seriesPerChart> bands {};
        for (int j = 0; j < seriesPerChart; ++j) {
            const std::size_t s = std::size_t(k * seriesPerChart + j);
            spans[std::size_t(j)] = m_spans[s];
            bands[std::size_t(j)] = j;
            if (m_cols[s] > 0) {
                charted.push_back(m_spans[s]);
                // The axis title is looked up in the active sheet, so column numbers of other
                // sheets are kept out of this list.
                if (!m_other[s]) {
                    cols.push_back(m_cols[s]);
                }
            }
        }
        // First each partner's span is widened by the runs read against it; the next loop hands
        // the finished span back. In a single loop the first of two runs would miss what the
        // second one adds.
        for (int j = 0; j < seriesPerChart; ++j) {
            const std::size_t s = std::size_t(k * seriesPerChart + j);
            if (m_other[s] && m_partner[s] >= 0) {
                // m_partner counts over the twenty series while spans and bands count within the
                // chart: index 6 is place 2 of chart 2.
                const int p = m_partner[s] % seriesPerChart;
                spans[std::size_t(p)] = commonSpan({ spans[std::size_t(p)], m_spans[s] });
            }
        }
        for (int j = 0; j < seriesPerChart; ++j) {
            const std::size_t s = std::size_t(k * seriesPerChart + j);
            if (m_other[s] && m_partner[s] >= 0) {
                const int p = m_partner[s] % seriesPerChart;
                spans[std::size_t(j)] = spans[std::size_t(p)];
                bands[std::size_t(j)] = p;
            }
        }
        const ValueSpan common = commonSpan(charted);
        for (int j = 0; j < seriesPerChart; ++j) {
            const std::size_t s = std::size_t(k * seriesPerChart + j);
            // One scale needs one band as well, or equal values of two series would stand at
            // different heights.
            const auto band = bandOf(bands[std::size_t(j)], m_overlaid || same);
            const auto range = bandRange(
                same && !charted.empty() ? common : spans[std::size_t(j)], band.first, band.second);
            m_series[s]->valueAxis()->setRange(range.first, range.second);
        }
        // With one scale the chart's first axis is drawn, titled with the unit.
        QCPAxis* axis = m_charts[std::size_t(k)]->yAxis;
        axis->setVisible(same && !charted.empty());
        colourAxis(axis, Qt::white);
        axis->setLabel(same ? sameScaleTitle(sheet, cols) : QString());
        // The five charts get the same margin, even one without a series, so their plots stay
        // aligned and one x fits them all.
        m_charts[std::size_t(k)]->axisRect()->setMargins(
            QMargins(same ? sameScaleMargin : 0, 0, 0, 0));
    }
}

// setValueRanges() reads the check box itself, so the argument is not needed.
void TMultiChart::setSameScale(bool same)
{
    (void)same;
    setValueRanges();
    replotAll();
}

// Turns the filter text into a mask and blanks or brings back points to match. The text is
// evaluated before anything is touched, so a faulty one shows its message and leaves the charts
// with the filter they had.
void TMultiChart::applyFilter()
{
    FilterFault->clear();
    FilterFault->hide();
    const Worksheet& sheet = m_book.active();
    RowMask mask;
    try {
        mask = RowFilter(FilterEdit->text(), sheet).passes(sheet, sheet.LastRow());
    } catch (const ExpressionError& e) {
        showExpressionFault(FilterFault, FilterEdit, e);
        return;
    }
    // Each series on a worker of its own: twenty series of a million rows each.
    struct RemaskJob : PoolJob {
        std::size_t series = 0;
    };
    std::vector<std::unique_ptr<RemaskJob>> jobs;
    // The filter reads the active sheet's rows; other runs are drawn whole.
    for (std::size_t s = 0; s < m_series.size(); ++s) {
        if (m_cols[s] > 0 && !m_other[s]) {
            jobs.push_back(std::make_unique<RemaskJob>());
            jobs.back()->series = s;
        }
    }
    {
        // A worker changes the points and hidden values of its own series and otherwise reads the
        // two masks, so the jobs do not meet. The block ends after the last wait, before m_mask,
        // which the workers read as the old mask, is replaced.
        OrderedPool<RemaskJob> pool(workerThreads(0, int(jobs.size()), 8), [&] {
            return [&](RemaskJob& job) {
                QCPGraphDataContainer& data = *m_series[job.series]->data();
                remaskValues(data.begin(), data.end(), m_mask, mask, m_hidden[job.series]);
            };
        });
        for (auto& job : jobs) {
            pool.submit(*job);
        }
        for (auto& job : jobs) {
            pool.wait(*job);
        }
    }
    m_mask = std::move(mask);
    for (auto& job : jobs) {
        // The cast holds because buildPanel() makes the graphs as RowSeries. The points were
        // changed behind the graph's back, and this tells it so before the replot.
        static_cast<RowSeries*>(m_series[job->series])->valuesChanged();
    }
    replotAll();
    refreshRange();
    // The replot is just queued, so CursorX has not been reset yet and the values under the mouse
    // can be read again with the new filter.
    if (CursorX >= 0) {
        Chart1MouseMove(CursorX, CursorY);
    }
}

// Brings the given rows into view and fits the scales to them. The spans found here replace the
// stored ones, so later calls of setValueRanges() keep to them until the next build.
void TMultiChart::showRows(int firstRow, int lastRow)
{
    if (lastRow < firstRow || firstRow < 1) {
        return;
    }
    // Rows 101 to 300 are points 100 to 299, which is 199 steps; a single row still gets a width
    // of 1, as an axis cannot be 0 wide.
    m_points = std::max(1, lastRow - firstRow);
    // The scales fit the rows shown, which a whole log's range would leave flat.
    for (std::size_t s = 0; s < m_series.size(); ++s) {
        if (m_cols[s] == 0) {
            continue;
        }
        const QCPGraphDataContainer& data = *m_series[s]->data();
        // A run of another sheet has its rows there moved by its offset.
        const int shift = m_other[s] ? m_offsets[s / seriesPerChart] : 0;
        ValueSpan span;
        // With an offset of 20 the same rows are the run's points 80 to 279. The bounds keep to
        // points that exist, so a run that lies elsewhere is not read at all.
        for (int i = std::max(0, firstRow - 1 - shift); i < std::min(lastRow - shift, data.size());
             ++i) {
            span.add(data.at(i)->value); // gaps (NaN) are not counted
        }
        // A series without a number in these rows keeps the span it had.
        if (span.lo <= span.hi) {
            m_spans[s] = span;
        }
    }
    setValueRanges();
    for (QScrollBar* bar : m_bars) {
        const QSignalBlocker block(bar);
        // The limit is raised to the wanted start if need be, because a bar would clamp a start
        // close to the end and show other rows than those picked.
        bar->setRange(0, std::max(firstRow - 1, m_longest - 1 - m_points));
        bar->setPageStep(m_points);
        bar->setValue(firstRow - 1);
    }
    for (int k = 1; k <= charts; ++k) {
        scrollChart(k, firstRow - 1);
    }
    emit pointsInViewChanged(m_points);
}

// Takes over a range picked in another window. With no column charted, just the filter text is
// stored, and BuildCharts() applies it later.
void TMultiChart::showPicked(int firstRow, int lastRow, const QString& filter)
{
    FilterEdit->setText(filter);
    if (std::find_if(m_cols.begin(), m_cols.end(), [](int c) { return c > 0; }) == m_cols.end()) {
        return; // nothing charted yet: the filter waits for the next build
    }
    // Filtering first means the scales in showRows() are fitted to the values that remain.
    applyFilter();
    showRows(firstRow, lastRow);
}

void TMultiChart::ChartScrollBar1Change()
{
    for (int k = 2; k <= charts; ++k) {
        m_bars[std::size_t(k - 1)]->setValue(ChartScrollBar1->value());
    }
}

// Moves chart k to the points from position (counted from 0) to position + m_points. Both ends go
// through the scale, since equal steps in rows need not be equal steps in the x column.
void TMultiChart::scrollChart(int k, int position)
{
    QCustomPlot* c = chart(k);
    c->xAxis->setRange(m_rowScale.keyOf(position), m_rowScale.keyOf(position + m_points));
    // A line tied to a row moves along with it; one drawn at the mouse's pixel would mark a wrong
    // row after the move and is hidden.
    m_cursor[std::size_t(k - 1)]->setVisible(m_lineOnRow);
    c->replot(QCustomPlot::rpQueuedReplot);
}

void TMultiChart::replotAll()
{
    for (std::size_t k = 0; k < m_charts.size(); ++k) {
        m_cursor[k]->setVisible(m_lineOnRow);
        m_charts[k]->replot(QCustomPlot::rpQueuedReplot);
    }
}

void TMultiChart::Chart1AfterDraw()
{
    // A full drawing wipes the line, as a repaint wiped the drawn-over pixels.
    CursorX = -1;
}

// Draws the line at one pixel x in the five charts, which works because their plots have the same
// width and margins. Just the buffered cursor layer is redrawn.
void TMultiChart::drawCursorLine(int x)
{
    for (std::size_t k = 0; k < m_charts.size(); ++k) {
        const QRect plot = m_charts[k]->axisRect()->rect();
        for (QCPItemPosition* end : { m_cursor[k]->start, m_cursor[k]->end }) {
            // placeRowLine() may have left the ends in axis coordinates; pixel values would then
            // be taken for keys.
            end->setType(QCPItemPosition::ptAbsolute);
        }
        m_cursor[k]->start->setCoords(x, plot.top());
        m_cursor[k]->end->setCoords(x, plot.bottom());
        m_cursor[k]->setVisible(true);
        m_charts[k]->layer(cursorLayer)->replot();
    }
}

// Ties the line to a row (from 1) instead of a pixel, for a held row and for one that comes from
// the session.
void TMultiChart::placeRowLine(int row)
{
    for (std::size_t k = 0; k < m_charts.size(); ++k) {
        // In the rows' own coordinates, so a scroll or a replot draws it where its row went.
        for (QCPItemPosition* end : { m_cursor[k]->start, m_cursor[k]->end }) {
            // The types go first, because setCoords() reads its numbers in the types then in
            // force: a key across, a share of the height down.
            end->setTypeX(QCPItemPosition::ptPlotCoords);
            end->setTypeY(QCPItemPosition::ptAxisRectRatio);
        }
        m_cursor[k]->start->setCoords(m_rowScale.keyOf(row - 1), 0);
        m_cursor[k]->end->setCoords(m_rowScale.keyOf(row - 1), 1);
        m_cursor[k]->setVisible(true);
        m_charts[k]->layer(cursorLayer)->replot();
    }
    // Kept as a pixel, as after a mouse move, so applyFilter() can read the same place again.
    CursorX = int(Chart1->xAxis->coordToPixel(m_rowScale.keyOf(row - 1)));
}

// Takes the longest active-sheet series in chart 1. Runs of other sheets do not count, as their
// rows are not rows the session knows.
int TMultiChart::cursorRows() const
{
    int count = 0;
    for (int j = 0; j < seriesPerChart; ++j) {
        if (!m_other[std::size_t(j)]) {
            count = std::max(count, m_series[std::size_t(j)]->data()->size());
        }
    }
    return count;
}

// False as well once the charted sheet is closed, since m_chartSheet is then null.
bool TMultiChart::chartsActiveSheet() const
{
    return m_chartSheet && m_chartSheet == &m_book.active();
}

// Handles the mouse for the five charts, not just the first: x is read against chart 1, whose plot
// lines up with the others. It moves the line, finds the row and passes it to the read-out and the
// session.
void TMultiChart::Chart1MouseMove(int X, int Y)
{
    if (!Chart1->axisRect()->rect().contains(X, Y)) {
        return;
    }
    // A held cursor stays on its row until the next click.
    if (m_held) {
        return;
    }
    drawCursorLine(X);
    // The line now stands at a pixel and not on a row, so the next scroll or replot hides it.
    m_lineOnRow = false;
    CursorX = X;
    CursorY = Y;
    // The row comes from x: one index is one sheet row in every charted series. A longer run of
    // another sheet is read on past the active sheet's last row.
    const int index = pointIndexAt(m_rowScale.indexOf(Chart1->xAxis->pixelToCoord(X)), m_longest);
    // No point lies there; the line has moved, but the read-out and the row stay as they were.
    if (index < 0) {
        return;
    }
    readOut(index);
    setCursorRow(index + 1);
}

void TMultiChart::setCursorRow(int row)
{
    // Stored before the session is told: its currentRowChanged comes back to followRow(), which
    // stops when the row is the one already held here.
    m_cursorRow = row;
    showCursorLabel();
    // The session's row is a row of the active sheet; charts of another say nothing of it.
    if (chartsActiveSheet() && row <= cursorRows()) {
        m_session.setCurrentRow(row);
    }
}

// Follows a row chosen elsewhere. Its own echo, charts of another sheet, a hidden window and rows
// beyond the charted ones are passed over. It does not report the row back to the session.
void TMultiChart::followRow(int row)
{
    if (row == m_cursorRow || !chartsActiveSheet() || !isVisible()) {
        return;
    }
    const int index = row - 1;
    if (index < 0 || index >= cursorRows()) {
        return;
    }
    m_cursorRow = row;
    // A row out of view brings the charts to it, standing near their middle.
    const int first = ChartScrollBar1->value();
    if (index < first || index > first + m_points) {
        // With 1000 points in view, row 5000 is index 4999 and the bar goes to 4499. This comes
        // before placeRowLine(), which needs the moved axis to find the line's pixel.
        ChartScrollBar1->setValue(std::clamp(index - m_points / 2, 0, ChartScrollBar1->maximum()));
    }
    m_lineOnRow = true;
    placeRowLine(row);
    readOut(index);
    showCursorLabel();
}

// Writes the cursor row and, if the charts run over an x column, that column's cell; row 0 means
// no cursor yet and clears both. The cell is read from the active sheet, so it is left out when
// another sheet is charted.
void TMultiChart::showCursorLabel()
{
    if (m_cursorRow <= 0) {
        CursorLabel->clear();
        XValueLabel->clear();
        return;
    }
    // The x column's own value of the row, as its cell reads in the grid.
    if (m_xCol > 0 && chartsActiveSheet()) {
        const Worksheet& sheet = m_book.active();
        XValueLabel->setText(
            sheet.columnCaption(m_xCol) + QLatin1Char(' ') + sheet.CellText(m_cursorRow, m_xCol));
    } else {
        XValueLabel->clear();
    }
    CursorLabel->setText(m_held ? QStringLiteral("Row %1, held").arg(m_cursorRow)
                                : QStringLiteral("Row %1").arg(m_cursorRow));
}

// Decides by the modifier what the left button starts: none may become a click, Shift marks a
// range, and Alt moves the other runs if the chart has any. chartMove() and chartRelease() go by
// the flags set here.
void TMultiChart::chartPress(int k, QMouseEvent* event)
{
    const bool left = event->button() == Qt::LeftButton;
    m_clicking = left && event->modifiers() == Qt::NoModifier;
    m_pressAt = event->position().toPoint();
    if (left && event->modifiers() == Qt::ShiftModifier && m_chartSheet) {
        m_rangeDrag = true;
        m_rangeStart = indexAt(k, m_pressAt.x());
        // The range starts as the one row under the mouse, so Shift and a click without a move
        // select a single row.
        m_range = { m_rangeStart + 1, m_rangeStart + 1 };
        shadeRange();
    }
    if (left && event->modifiers() == Qt::AltModifier
        && m_offsetBoxes[std::size_t(k - 1)]->isVisible()) {
        m_offsetDrag = k;
        m_dragStartX = m_pressAt.x();
        m_dragStartOffset = rowOffset(k);
    }
}

void TMultiChart::chartMove(int k, QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A hand's slight tremble still counts as a click; further than the desktop's drag distance it
    // does not.
    if (m_clicking && (p - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_clicking = false;
    }
    if (m_rangeDrag) {
        // Only the shade follows the mouse; the table is worked out when the button goes up.
        const int end = indexAt(k, p.x());
        // The drag may go either way: from index 30 back to index 10 gives rows 11 to 31.
        m_range = { std::min(m_rangeStart, end) + 1, std::max(m_rangeStart, end) + 1 };
        shadeRange();
        return;
    }
    if (m_offsetDrag > 0) {
        // The run follows the mouse row for row.
        const QCPAxis* rows = chart(k)->xAxis;
        // The move is measured from where the drag began, so rounding does not build up, and in
        // indexes, since keys of an x column may be unevenly spaced. From index 40.0 to 52.6 with
        // a starting offset of 5 the new offset is 18.
        const double moved = m_rowScale.indexOf(rows->pixelToCoord(p.x()))
            - m_rowScale.indexOf(rows->pixelToCoord(m_dragStartX));
        setRowOffset(m_offsetDrag, m_dragStartOffset + int(std::lround(moved)));
        return;
    }
    Chart1MouseMove(p.x(), p.y());
}

// Ends whichever gesture was under way. A press that stayed put toggles the hold, and a range drag
// now gets its statistics.
void TMultiChart::chartRelease(int k, QMouseEvent* event)
{
    (void)k;
    if (m_clicking && event->button() == Qt::LeftButton) {
        toggleHold(event->position().toPoint());
    }
    m_clicking = false;
    m_offsetDrag = 0;
    if (m_rangeDrag) {
        m_rangeDrag = false;
        selectRange(m_range.first, m_range.second);
    }
}

// Holds the row under the click or lets a held one go. The state from before the first click is
// kept, so that the double-click handler can undo what the clicks did.
void TMultiChart::toggleHold(QPoint at)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A click soon after the last one belongs to the same double click, so the stored state is
    // left alone.
    if (now - m_lastToggle > QApplication::doubleClickInterval()) {
        m_heldBeforeClicks = m_held;
    }
    m_lastToggle = now;
    if (m_held) {
        // Must be cleared before the call below, since Chart1MouseMove() returns at once while a
        // row is held.
        m_held = false;
        m_lineOnRow = false;
        Chart1MouseMove(at.x(), at.y());
        // Chart1MouseMove() may return without reaching the label, which would then still say
        // "held".
        showCursorLabel();
        return;
    }
    // Moves the cursor to the click first, so the row held is the one clicked and not the one last
    // passed over.
    Chart1MouseMove(at.x(), at.y());
    if (m_cursorRow > 0) {
        m_held = true;
        m_lineOnRow = true;
        placeRowLine(m_cursorRow);
        showCursorLabel();
    }
}

// Fills the value labels for the point at index, counted from 0 in the active sheet's rows. A run
// of another sheet is read at its own moved row and shows its difference from its partner.
void TMultiChart::readOut(int index)
{
    for (std::size_t s = 0; s < m_series.size(); ++s) {
        const auto& data = *m_series[s]->data();
        // Series 12 to 15 are chart 4, whose texts BuildCharts() did not keep; its values are
        // written as numbers.
        const bool labelled = s / seriesPerChart != 3;
        if (m_other[s]) {
            // The run's own row at the cursor, beside the series it is read against.
            const int own = index - m_offsets[s / seriesPerChart];
            // Index 100 under an offset of 20 is the run's point 80. Before its first or after its
            // last point the label is blank.
            if (own < 0 || own >= data.size()) {
                m_labels[s * 2 + 1]->clear();
                continue;
            }
            const double value = data.at(own)->value;
            QString text = markText(m_marks[s], own, value, labelled);
            const int p = m_partner[s];
            const auto& partner = p >= 0 ? *m_series[std::size_t(p)]->data() : data;
            // A cell marked as text has no meaningful difference, on either side.
            const bool numbers
                = !markAt(m_marks[s], own) && (p < 0 || !markAt(m_marks[std::size_t(p)], index));
            // The partner may be shorter than the run, or its row may be a gap or filtered out;
            // then the value stands alone.
            if (p >= 0 && numbers && index < partner.size()
                && !std::isnan(partner.at(index)->value)) {
                // The run minus the active sheet: 3100 against 3000 shows +100, while a negative
                // number brings its own sign.
                const double difference = value - partner.at(index)->value;
                text += QStringLiteral("  \u0394 ")
                    + (difference > 0 ? QStringLiteral("+") : QString())
                    + formatMarkValue(difference);
            }
            m_labels[s * 2 + 1]->setText(text);
            continue;
        }
        if (m_cols[s] > 0 && index >= data.size()) {
            m_labels[s * 2 + 1]->clear(); // past its last row, beside a longer run
        } else if (data.size() > 1 && index < data.size()) {
            const double value = data.at(index)->value;
            // A row the filter left out reads nothing.
            m_labels[s * 2 + 1]->setText(std::isnan(value) && m_cols[s] > 0
                    ? QString()
                    : markText(m_marks[s], index, value, labelled));
        }
    }
}

void TMultiChart::openEditor(int k)
{
    auto* editor = new TChartEditor(chart(k), false, m_prompts, this);
    editor->setObjectName(QStringLiteral("ChartEditor%1").arg(k));
    // The labels beside a chart keep the colours of its series.
    connect(editor, &TChartEditor::applied, this, guarded(m_prompts, [this, k] {
        for (int j = 0; j < seriesPerChart; ++j) {
            const std::size_t s = std::size_t((k - 1) * seriesPerChart + j);
            for (QLabel* label : { m_labels[s * 2], m_labels[s * 2 + 1] }) {
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText, m_series[s]->pen().color());
                label->setPalette(palette);
            }
        }
    }));
    editor->show();
}

void TMultiChart::Chart1DblClick() { openEditor(1); }
void TMultiChart::Chart2DblClick() { openEditor(2); }
void TMultiChart::Chart3DblClick() { openEditor(3); }
void TMultiChart::Chart4DblClick() { openEditor(4); }
void TMultiChart::Chart5DblClick() { openEditor(5); }

void TMultiChart::ExporttoJPEG1Click() { askExport(QStringLiteral("BMP")); }

void TMultiChart::askExport(const QString& kind)
{
    // open() returns at once and the name arrives later through fileSelected, so the format has to
    // be remembered until then.
    m_exportKind = kind;
    if (kind == QLatin1String("BMP")) {
        SaveDialog1->setWindowTitle(QStringLiteral("Export to BITMAP"));
        SaveDialog1->setNameFilter(QStringLiteral("Bitmap (*.BMP)"));
    } else {
        SaveDialog1->setWindowTitle(QStringLiteral("Export to %1").arg(kind));
        SaveDialog1->setNameFilter(QStringLiteral("%1 (*.%2)").arg(kind, kind.toLower()));
    }
    SaveDialog1->open();
}

// Used for the picture's size and again for the placing of its parts; both must come to the same
// height or the charts would be cut off.
int TMultiChart::titleHeight() const
{
    return QFontMetrics(designFont(font().family(), 10, true)).height() + 12;
}

// The width of the window's contents by the height from the first panel to the last, plus the
// title line. The filter bar above and the scroll bar below are left out.
QSize TMultiChart::exportSize() const
{
    const QWidget* client = centralWidget();
    const int top = Panel1->mapTo(client, QPoint(0, 0)).y();
    const int bottom = Panel5->mapTo(client, QPoint(0, Panel5->height())).y();
    return QSize(client->width(), titleHeight() + bottom - top);
}

// Turns the live charts into the exported ones and back. Switched on, it shows the axes, measures
// the margins they need and gives the five charts the widest; switched off, it restores plain
// tickers and lets setValueRanges() set the view's own margins.
void TMultiChart::setExportAxes(bool on)
{
    const bool same = SameScale->isChecked();
    const Worksheet& sheet = m_book.active();
    for (int k = 0; k < charts; ++k) {
        QCustomPlot* c = m_charts[std::size_t(k)];
        QCPAxisRect* rect = c->axisRect();
        std::vector<int> cols;
        for (int j = 0; j < seriesPerChart; ++j) {
            const int col = m_cols[std::size_t(k * seriesPerChart + j)];
            if (col > 0) {
                cols.push_back(col);
            }
        }
        for (int j = 0; j < seriesPerChart; ++j) {
            const std::size_t s = std::size_t(k * seriesPerChart + j);
            QCPAxis* axis = m_series[s]->valueAxis();
            // With one scale the first axis speaks for the whole chart; otherwise each charted
            // series shows its own.
            const bool shown = on && (same ? j == 0 && !cols.empty() : m_cols[s] > 0);
            axis->setVisible(shown);
            if (!on) {
                // Takes the SpanTicker away again; its span belongs to this export and would
                // otherwise put wrong ticks on the axis after the next build.
                axis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
                axis->setLabel(QString());
                continue;
            }
            if (shown && same) {
                colourAxis(axis, Qt::white);
                axis->setLabel(sameScaleTitle(sheet, cols));
            } else if (shown) {
                colourAxis(axis, m_series[s]->pen().color());
                axis->setTicker(QSharedPointer<QCPAxisTicker>(new SpanTicker(m_spans[s])));
                axis->setLabel(m_series[s]->name());
            }
        }
        QCPAxis* rows = c->xAxis;
        rows->setVisible(on);
        if (on) {
            // Row numbers (or the x column's values) under every chart, written under the last.
            const bool byRows = m_rowScale.byRows();
            rows->setTicker(byRows         ? QSharedPointer<QCPAxisTicker>(new RowTicker)
                    : m_rowScale.byClock() ? QSharedPointer<QCPAxisTicker>(new ClockTicker)
                                           : QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
            colourAxis(rows, Qt::white);
            // The charts share their rows, so the numbers are written once, under the lowest.
            rows->setTickLabels(k == charts - 1);
            const QString title = byRows ? QStringLiteral("Row") : sheet.columnCaption(m_xCol);
            rows->setLabel(k == charts - 1 ? title : QString());
            // Automatic for the moment, so that the replot below works out the room the labels
            // take.
            rect->setAutoMargins(QCP::msAll);
            rect->setMinimumMargins(QMargins(0, 6, 0, 0));
        } else {
            rows->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
            rect->setAutoMargins(QCP::msNone);
        }
    }
    if (!on) {
        setValueRanges(); // the live view's own axis and margins
        replotAll();
        return;
    }
    // The margins each chart's axes need, then the widest of them on all five, so the plots
    // line up as in the view.
    int left = 0;
    int right = 0;
    for (QCustomPlot* c : m_charts) {
        // Margins are set during the layout of a replot, so it has to happen now; a queued one
        // would leave the old margins to be read.
        c->replot(QCustomPlot::rpImmediateRefresh);
        left = std::max(left, c->axisRect()->margins().left());
        right = std::max(right, c->axisRect()->margins().right());
    }
    for (QCustomPlot* c : m_charts) {
        QCPAxisRect* rect = c->axisRect();
        const QMargins own = rect->margins();
        // Switched off before the margins are set, or the next replot would work out its own
        // again. Top and bottom stay each chart's own, as just the sides have to line up.
        rect->setAutoMargins(QCP::msNone);
        rect->setMargins(QMargins(left, own.top(), right, own.bottom()));
    }
}

// Paints from back to front: the ground, the title, the charts, the side columns over what spills
// from the charts, then the labels on those columns. It expects setExportAxes(true) to have run.
void TMultiChart::paintExport(QCPPainter& painter)
{
    QWidget* client = centralWidget();
    const QSize size = exportSize();
    painter.fillRect(QRect(QPoint(0, 0), size), panelColour);
    // Above the charts: the log, the rows in view and the filter.
    const int first = ChartScrollBar1->value() + 1;
    QString title
        = m_logName + QStringLiteral("    rows %1 to %2").arg(first).arg(first + m_points);
    if (!FilterEdit->text().trimmed().isEmpty()) {
        title += QStringLiteral("    filter: ") + FilterEdit->text().trimmed();
    }
    painter.setFont(designFont(font().family(), 10, true));
    painter.setPen(Qt::white);
    painter.drawText(
        QRect(8, 0, size.width() - 16, titleHeight()), Qt::AlignLeft | Qt::AlignVCenter, title);
    // Moves the origin so that the first panel starts right under the title. With a title 30 high
    // and the panel 40 down, that is 10 up, and window positions can be used unchanged from here
    // on.
    painter.translate(0, titleHeight() - Panel1->mapTo(client, QPoint(0, 0)).y());

    for (QCustomPlot* c : m_charts) {
        // Saved and restored around each chart, so that the shift and clip of one do not carry
        // over to the next.
        painter.save();
        painter.translate(c->mapTo(client, QPoint(0, 0)));
        painter.setClipRect(QRect(QPoint(0, 0), c->size()));
        c->toPainter(&painter, c->width(), c->height());
        painter.restore();
    }
    // The side columns after the charts: the SVG writer keeps no clip, so lines reaching past
    // a plot's edge are covered here.
    for (QCustomPlot* c : m_charts) {
        const QRect panel(
            c->parentWidget()->mapTo(client, QPoint(0, 0)), c->parentWidget()->size());
        const QRect chart(c->mapTo(client, QPoint(0, 0)), c->size());
        painter.fillRect(
            QRect(panel.topLeft(), QPoint(chart.left() - 1, panel.bottom())), panelColour);
        painter.fillRect(
            QRect(QPoint(chart.right() + 1, panel.top()), panel.bottomRight()), panelColour);
    }
    for (QLabel* label : m_labels) {
        if (label->text().isEmpty()) {
            continue;
        }
        painter.setFont(label->font());
        painter.setPen(label->palette().color(QPalette::WindowText));
        painter.drawText(QRect(label->mapTo(client, QPoint(0, 0)), label->size()),
            int(label->alignment()), label->text());
    }
}

// Draws the view in the format named by kind into memory and writes the file in one go at the end,
// so a failure while drawing happens before the file is touched. The bitmap also goes to the
// clipboard.
void TMultiChart::exportView(const QString& fileName, const QString& kind)
{
    const QString path = withSuffix(fileName, kind.toLower());
    const QSize size = exportSize();
    // The axes are drawn for the picture only; the view goes back as it was whatever happens.
    setExportAxes(true);
    struct Restore {
        TMultiChart* view;
        ~Restore() { view->setExportAxes(false); }
    } restore { this };
    QByteArray bytes;
    if (kind == QLatin1String("BMP") || kind == QLatin1String("PNG")) {
        QImage picture(size, QImage::Format_RGB32);
        {
            // The inner block ends the painter before the picture is encoded.
            QCPPainter painter(&picture);
            painter.setRenderHint(QPainter::TextAntialiasing);
            paintExport(painter);
        }
        bytes = encodeImage(picture, kind.toLatin1().constData());
        if (kind == QLatin1String("BMP")) {
            QGuiApplication::clipboard()->setImage(picture);
        }
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const QString title = (m_logName + QStringLiteral(" ") + windowTitle()).trimmed();
        if (kind == QLatin1String("SVG")) {
            QSvgGenerator svg;
            svg.setOutputDevice(&buffer);
            svg.setSize(size);
            svg.setViewBox(QRect(QPoint(0, 0), size));
            svg.setTitle(title);
            QCPPainter painter(&svg);
            paintExport(painter);
            // Ending the painter finishes the document in the buffer; bytes is not complete before
            // that.
            painter.end();
        } else {
            QPdfWriter pdf(&buffer);
            // At 96 dots per inch a unit of the PDF matches a pixel of the layout. The page is
            // given in points, 72 to the inch, so 1024 pixels make 768 points.
            pdf.setResolution(96);
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            pdf.setPageSize(QPageSize(QSizeF(size) * 72.0 / 96.0, QPageSize::Point));
            pdf.setTitle(title);
            QCPPainter painter(&pdf);
            paintExport(painter);
            painter.end();
        }
    }
    writeWholeFile(path, bytes, Durability::Regenerated);
}

} // namespace pelorix
