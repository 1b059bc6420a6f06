// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/multichart.h"

#include "charts/charteditor.h"
#include "charts/chartfiles.h"
#include "core/screenscale.h"
#include "core/wholefilewriter.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPdfWriter>
#include <QScrollBar>
#include <QShortcut>
#include <QSvgGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace pelorix {

namespace {

const QColor panelColour(0x43, 0x49, 0x4E);
const std::array<QColor, seriesPerChart> seriesColours
    = { QColor(Qt::red), QColor(0xFF, 0x00, 0xFF), QColor(Qt::yellow), QColor(0x00, 0xFF, 0xFF) };
constexpr int leftColumn = 176;
constexpr int rightColumn = 175;
const QString cursorLayer = QStringLiteral("cursor");

// Where the name and value labels of series j sit in their panel's side column.
QPoint namePlace(int j) { return QPoint(j < 2 ? 8 : 840 - leftColumn - 657, j % 2 == 0 ? 8 : 96); }

} // namespace

TMultiChart::TMultiChart(Session& session, QWidget* parent)
    : QMainWindow(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_book(session.book())
    , m_prompts(session.prompts())
{
    setObjectName(QStringLiteral("MultiChart"));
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
    Panel1 = Chart1->parentWidget();
    Panel2 = Chart2->parentWidget();
    Panel3 = Chart3->parentWidget();
    Panel4 = Chart4->parentWidget();
    Panel5 = Chart5->parentWidget();
    for (QWidget* panel : { Panel1, Panel2, Panel3, Panel4, Panel5 }) {
        layout->addWidget(panel, 1);
    }
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(leftColumn, 0, rightColumn, 0);
    for (int k = 1; k <= charts; ++k) {
        auto* bar = new QScrollBar(Qt::Horizontal, central);
        bar->setObjectName(QStringLiteral("ChartScrollBar%1").arg(k));
        bar->setAccessibleName(QStringLiteral("Rows in view"));
        bar->setRange(0, 0);
        m_bars[std::size_t(k - 1)] = bar;
        if (k == 1) {
            barRow->addWidget(bar);
        } else {
            bar->hide();
        }
        connect(bar, &QScrollBar::valueChanged, this,
            guarded(m_prompts, [this, k](int v) { scrollChart(k, v); }));
    }
    ChartScrollBar1 = m_bars[0];
    ChartScrollBar2 = m_bars[1];
    ChartScrollBar3 = m_bars[2];
    ChartScrollBar4 = m_bars[3];
    ChartScrollBar5 = m_bars[4];
    connect(ChartScrollBar1, &QScrollBar::valueChanged, this,
        guarded(m_prompts, [this] { ChartScrollBar1Change(); }));
    layout->addLayout(barRow);
    setCentralWidget(central);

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
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, guarded(m_prompts, [this] { close(); }));

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    connect(SaveDialog1, &QFileDialog::fileSelected, this,
        guarded(m_prompts, [this](const QString& name) {
            reportErrors(m_prompts, [&] { exportView(name, m_exportKind); });
        }));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, guarded(m_prompts, [this] { Timer1Timer(); }));

    FormCreate();
}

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
    chart->addLayer(cursorLayer, chart->layer(QStringLiteral("overlay")), QCustomPlot::limAbove);
    // Its own buffer: moving the cursor repaints only the line, never the series.
    chart->layer(cursorLayer)->setMode(QCPLayer::lmBuffered);
    row->addWidget(left);
    row->addWidget(chart, 1);
    row->addWidget(right);

    const std::size_t c = std::size_t(k - 1);
    m_charts[c] = chart;
    for (int j = 0; j < seriesPerChart; ++j) {
        // Each series on a value axis of its own, made once: removed axes leave graphs broken.
        QCPAxis* axis = j == 0 ? chart->yAxis : chart->axisRect()->addAxis(QCPAxis::atLeft);
        axis->setVisible(false);
        QCPGraph* graph = chart->addGraph(chart->xAxis, axis);
        const int n = int(c) * seriesPerChart + j + 1;
        graph->setObjectName(QStringLiteral("Series%1").arg(n));
        graph->setName(graph->objectName());
        graph->setPen(QPen(seriesColours[std::size_t(j)], 1));
        graph->setLineStyle(QCPGraph::lsLine);
        m_series[std::size_t(n - 1)] = graph;

        QWidget* column = j < 2 ? left : right;
        for (int v = 0; v < 2; ++v) {
            auto* label = new QLabel(column);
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
    auto* cursor = new QCPItemLine(chart);
    cursor->setLayer(cursorLayer);
    cursor->setPen(QPen(Qt::yellow, 1, Qt::SolidLine));
    cursor->setSelectable(false);
    cursor->start->setType(QCPItemPosition::ptAbsolute);
    cursor->end->setType(QCPItemPosition::ptAbsolute);
    cursor->setVisible(false);
    m_cursor[c] = cursor;

    connect(chart, &QCustomPlot::mouseMove, this, guarded(m_prompts, [this](QMouseEvent* event) {
        const QPoint p = event->position().toPoint();
        Chart1MouseMove(p.x(), p.y());
    }));
    void (TMultiChart::*const doubleClicks[charts])() = { &TMultiChart::Chart1DblClick,
        &TMultiChart::Chart2DblClick, &TMultiChart::Chart3DblClick, &TMultiChart::Chart4DblClick,
        &TMultiChart::Chart5DblClick };
    connect(chart, &QCustomPlot::mouseDoubleClick, this,
        guarded(m_prompts, [this, slot = doubleClicks[c]] { (this->*slot)(); }));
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
    CursorX = -1;
    Timer1->start();
}

void TMultiChart::setScaleToScreen(std::function<void(QWidget*, int, int)> scale)
{
    m_scale = std::move(scale);
}

void TMultiChart::Timer1Timer()
{
    Timer1->stop();
    if (m_scale) {
        m_scale(this, 1024, 768);
    }
}

void TMultiChart::clearSeries(int chart)
{
    for (int j = 0; j < seriesPerChart; ++j) {
        m_series[std::size_t((chart - 1) * seriesPerChart + j)]->data()->clear();
    }
    m_charts[std::size_t(chart - 1)]->replot(QCustomPlot::rpQueuedReplot);
}

void TMultiChart::clearAllSeries()
{
    for (int k = 1; k <= charts; ++k) {
        clearSeries(k);
    }
}

void TMultiChart::BuildCharts(
    const std::array<QStringList, charts>& names, bool overlaid, int points)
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
    if (names[0].isEmpty()) {
        replotAll();
        m_prompts.inform(QStringLiteral("At least 1 Item needs to be in Box 1"));
        return;
    }
    const Worksheet& sheet = m_book.active();
    const int rows = sheet.LastRow();
    int longest = 1;
    for (int k = 0; k < charts; ++k) {
        const std::vector<int> cols = chartColumns(sheet, names[std::size_t(k)]);
        for (int j = 0; j < seriesPerChart; ++j) {
            const std::size_t s = std::size_t(k * seriesPerChart + j);
            QCPGraph* graph = m_series[s];
            ValueSpan span;
            if (j < int(cols.size())) {
                QVector<QCPGraphData> data;
                data.reserve(rows);
                // Chart 4 reads out in "#,##0.###", so its texts are not kept.
                span = readSeries(
                    sheet, cols[std::size_t(j)],
                    [&data](int i, double y) { data.append(QCPGraphData(i, y)); },
                    k == 3 ? nullptr : &m_marks[s]);
                longest = std::max(longest, int(data.size()));
                graph->data()->set(data, true);
                const QString heading = sheet.columnCaption(cols[std::size_t(j)]);
                graph->setName(heading);
                m_labels[s * 2]->setText(heading);
            } else {
                graph->addData(0, 0);
                graph->setName(graph->objectName());
                span.add(0.0);
            }
            const auto band = bandOf(j, overlaid);
            const auto range = bandRange(span, band.first, band.second);
            graph->valueAxis()->setRange(range.first, range.second);
        }
    }
    m_points = points;
    for (QScrollBar* bar : m_bars) {
        const QSignalBlocker block(bar);
        bar->setRange(0, std::max(0, longest - 1 - points));
        bar->setPageStep(points);
        bar->setSingleStep(1);
        bar->setValue(0);
    }
    for (int k = 1; k <= charts; ++k) {
        chart(k)->xAxis->setRange(0, points);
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

void TMultiChart::ChartScrollBar1Change()
{
    for (int k = 2; k <= charts; ++k) {
        m_bars[std::size_t(k - 1)]->setValue(ChartScrollBar1->value());
    }
}

void TMultiChart::scrollChart(int k, int position)
{
    QCustomPlot* c = chart(k);
    c->xAxis->setRange(position, position + m_points);
    m_cursor[std::size_t(k - 1)]->setVisible(false);
    c->replot(QCustomPlot::rpQueuedReplot);
}

void TMultiChart::replotAll()
{
    for (std::size_t k = 0; k < m_charts.size(); ++k) {
        m_cursor[k]->setVisible(false);
        m_charts[k]->replot(QCustomPlot::rpQueuedReplot);
    }
}

void TMultiChart::Chart1AfterDraw()
{
    // A full drawing wipes the line, as a repaint wiped the drawn-over pixels.
    CursorX = -1;
}

void TMultiChart::drawCursorLine(int x)
{
    for (std::size_t k = 0; k < m_charts.size(); ++k) {
        const QRect plot = m_charts[k]->axisRect()->rect();
        m_cursor[k]->start->setCoords(x, plot.top());
        m_cursor[k]->end->setCoords(x, plot.bottom());
        m_cursor[k]->setVisible(true);
        m_charts[k]->layer(cursorLayer)->replot();
    }
}

void TMultiChart::Chart1MouseMove(int X, int Y)
{
    if (!Chart1->axisRect()->rect().contains(X, Y)) {
        return;
    }
    drawCursorLine(X);
    CursorX = X;
    CursorY = Y;
    // The row comes from x: one index is one sheet row in every charted series.
    int count = 0;
    for (int j = 0; j < seriesPerChart; ++j) {
        count = std::max(count, m_series[std::size_t(j)]->data()->size());
    }
    const int index = pointIndexAt(Chart1->xAxis->pixelToCoord(X), count);
    if (index < 0) {
        return;
    }
    for (std::size_t s = 0; s < m_series.size(); ++s) {
        const auto& data = *m_series[s]->data();
        if (data.size() > 1 && index < data.size()) {
            const bool labelled = s / seriesPerChart != 3;
            m_labels[s * 2 + 1]->setText(
                markText(m_marks[s], index, data.at(index)->value, labelled));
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

QImage TMultiChart::grabView()
{
    // Rendering the widgets needs no wait for the screen to settle.
    return centralWidget()->grab().toImage();
}

void TMultiChart::paintVector(QCPPainter& painter)
{
    QWidget* client = centralWidget();
    for (QCustomPlot* c : m_charts) {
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

void TMultiChart::exportView(const QString& fileName, const QString& kind)
{
    const QString path = withSuffix(fileName, kind.toLower());
    if (kind == QLatin1String("BMP") || kind == QLatin1String("PNG")) {
        const QImage picture = grabView();
        const QByteArray bytes = encodeImage(picture, kind.toLatin1().constData());
        if (kind == QLatin1String("BMP")) {
            QGuiApplication::clipboard()->setImage(picture);
        }
        writeWholeFile(path, bytes, Durability::Regenerated);
        return;
    }
    const QSize size = centralWidget()->size();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (kind == QLatin1String("SVG")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(windowTitle().trimmed());
        QCPPainter painter(&svg);
        paintVector(painter);
        painter.end();
    } else {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(96);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setPageSize(QPageSize(QSizeF(size) * 72.0 / 96.0, QPageSize::Point));
        pdf.setTitle(windowTitle().trimmed());
        QCPPainter painter(&pdf);
        paintVector(painter);
        painter.end();
    }
    writeWholeFile(path, bytes, Durability::Regenerated);
}

} // namespace pelorix
