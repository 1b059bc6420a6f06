// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/charteditor.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>
#include <qcustomplot.h>

namespace pelorix {

namespace {

// Lets the user change a chart's axis titles, the colour, width and visibility of its graphs, and
// its axis ranges. The constructor copies the chart's present state into controls and keeps one
// row per graph in m_series and one per distinct axis in m_axes. Edits stay in these controls, and
// a picked colour in the row's chosen, until apply writes them all to the chart, replots and emits
// applied. Ok applies and closes, Apply leaves the dialog open, and Cancel closes without
// applying. The rows refer to the chart's own graphs and axes, so these must still exist when
// apply runs.
void showColour(QPushButton* button, const QColor& colour)
{
    QPixmap swatch(32, 14);
    swatch.fill(colour);
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
}

// The range and decimals are set before the value, because the spin box clamps and rounds a value
// to the limits in force when it is set. The axis bound is therefore shown to six decimals.
QDoubleSpinBox* rangeBox(double value)
{
    auto* box = new QDoubleSpinBox;
    box->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    box->setDecimals(6);
    box->setValue(value);
    return box;
}

} // namespace

// Builds the groups from top to bottom. The axes group is filled from m_series, so the series rows
// must be complete before it.
TChartEditor::TChartEditor(QCustomPlot* chart, bool showTitles, Prompts& prompts, QWidget* parent)
    : QDialog(parent)
    , m_chart(chart)
    , m_prompts(prompts)
{
    setWindowTitle(QStringLiteral("Editing %1").arg(chart->objectName()));
    // The dialog deletes itself on closing, so it must be created with new and not used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);

    TitlesGroup = new QGroupBox(QStringLiteral("Titles"), this);
    TitlesGroup->setObjectName(QStringLiteral("TitlesGroup"));
    auto* titles = new QFormLayout(TitlesGroup);
    BottomTitle = new QLineEdit(chart->xAxis->label(), TitlesGroup);
    BottomTitle->setObjectName(QStringLiteral("BottomTitle"));
    LeftTitle = new QLineEdit(chart->yAxis->label(), TitlesGroup);
    LeftTitle->setObjectName(QStringLiteral("LeftTitle"));
    titles->addRow(QStringLiteral("Bottom axis"), BottomTitle);
    titles->addRow(QStringLiteral("Left axis"), LeftTitle);
    TitlesGroup->setVisible(showTitles);
    layout->addWidget(TitlesGroup);

    SeriesGroup = new QGroupBox(QStringLiteral("Series"), this);
    SeriesGroup->setObjectName(QStringLiteral("SeriesGroup"));
    auto* series = new QGridLayout(SeriesGroup);
    series->addWidget(new QLabel(QStringLiteral("Colour")), 0, 1);
    series->addWidget(new QLabel(QStringLiteral("Width")), 0, 2);
    series->addWidget(new QLabel(QStringLiteral("Visible")), 0, 3);
    m_series.reserve(std::size_t(chart->graphCount()));
    for (int i = 0; i < chart->graphCount(); ++i) {
        QCPGraph* graph = chart->graph(i);
        SeriesRow row { graph, new QPushButton, graph->pen().color(), new QSpinBox, new QCheckBox };
        row.colour->setObjectName(QStringLiteral("Colour%1").arg(i + 1));
        showColour(row.colour, row.chosen);
        row.width->setObjectName(QStringLiteral("Width%1").arg(i + 1));
        row.width->setRange(1, 10);
        // A pen of width 0 shows as 1 and one above 10 shows as 10; apply writes back the number
        // shown.
        row.width->setValue(std::max(1, graph->pen().width()));
        row.visible->setObjectName(QStringLiteral("Visible%1").arg(i + 1));
        row.visible->setChecked(graph->visible());
        // The row's heading labels the three; each control says which series it is for.
        row.colour->setAccessibleName(graph->name() + QStringLiteral(" Colour"));
        row.width->setAccessibleName(graph->name() + QStringLiteral(" Width"));
        row.visible->setAccessibleName(graph->name() + QStringLiteral(" Visible"));
        series->addWidget(new QLabel(graph->name()), i + 1, 0);
        series->addWidget(row.colour, i + 1, 1);
        series->addWidget(row.width, i + 1, 2);
        series->addWidget(row.visible, i + 1, 3);
        m_series.push_back(row);
    }
    // The slot keeps the row's position rather than a reference into the vector, and chooseColour
    // looks the row up again by it.
    for (std::size_t i = 0; i < m_series.size(); ++i) {
        connect(m_series[i].colour, &QPushButton::clicked, this,
            guarded(m_prompts, [this, i] { chooseColour(i); }));
    }
    layout->addWidget(SeriesGroup);

    AxesGroup = new QGroupBox(QStringLiteral("Axes"), this);
    AxesGroup->setObjectName(QStringLiteral("AxesGroup"));
    auto* axes = new QGridLayout(AxesGroup);
    axes->addWidget(new QLabel(QStringLiteral("Automatic")), 0, 1);
    axes->addWidget(new QLabel(QStringLiteral("Minimum")), 0, 2);
    axes->addWidget(new QLabel(QStringLiteral("Maximum")), 0, 3);
    // Adds one row per axis however many graphs share it; the first name given for an axis stays.
    // Grid row 0 holds the headings, so the first axis goes into row 1 and its controls are
    // numbered from 1.
    auto addAxis = [&](QCPAxis* axis, const QString& name) {
        for (const AxisRow& r : m_axes) {
            if (r.axis == axis) {
                return;
            }
        }
        const int n = int(m_axes.size());
        AxisRow row { axis, new QCheckBox, rangeBox(axis->range().lower),
            rangeBox(axis->range().upper) };
        row.automatic->setObjectName(QStringLiteral("Automatic%1").arg(n + 1));
        row.minimum->setObjectName(QStringLiteral("Minimum%1").arg(n + 1));
        row.maximum->setObjectName(QStringLiteral("Maximum%1").arg(n + 1));
        row.automatic->setAccessibleName(name + QStringLiteral(" Automatic"));
        row.minimum->setAccessibleName(name + QStringLiteral(" Minimum"));
        row.maximum->setAccessibleName(name + QStringLiteral(" Maximum"));
        // Ticking Automatic only disables the two boxes. They keep their numbers, which count
        // again once it is unticked.
        connect(row.automatic, &QCheckBox::toggled, row.minimum, &QWidget::setDisabled);
        connect(row.automatic, &QCheckBox::toggled, row.maximum, &QWidget::setDisabled);
        axes->addWidget(new QLabel(name), n + 1, 0);
        axes->addWidget(row.automatic, n + 1, 1);
        axes->addWidget(row.minimum, n + 1, 2);
        axes->addWidget(row.maximum, n + 1, 3);
        m_axes.push_back(row);
    };
    // Key axes are added in a pass of their own, so that their rows stand above those of the value
    // axes.
    for (const SeriesRow& row : m_series) {
        if (row.graph->keyAxis()) {
            addAxis(row.graph->keyAxis(), QStringLiteral("Bottom axis"));
        }
    }
    // The graph count is tested first, so front is not called on an empty m_series. When all
    // graphs share one value axis it is named Left axis; otherwise each takes the name of the
    // first graph that uses it.
    const bool oneValueAxis = chart->graphCount() > 0 && [&] {
        for (const SeriesRow& row : m_series) {
            if (row.graph->valueAxis() != m_series.front().graph->valueAxis()) {
                return false;
            }
        }
        return true;
    }();
    for (const SeriesRow& row : m_series) {
        if (row.graph->valueAxis()) {
            addAxis(row.graph->valueAxis(),
                oneValueAxis ? QStringLiteral("Left axis")
                             : QStringLiteral("%1 axis").arg(row.graph->name()));
        }
    }
    layout->addWidget(AxesGroup);

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("EditorButtons"));
    // The changes are applied before accept closes the dialog; if apply throws, accept is not
    // reached.
    connect(buttons, &QDialogButtonBox::accepted, this, guarded(m_prompts, [this] {
        apply();
        accept();
    }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
        guarded(m_prompts, [this] { apply(); }));
    layout->addWidget(buttons);
}

// Starts from the colour chosen last in this dialog, which may not be on the chart yet. open
// returns at once, so the choice arrives later through colorSelected; a cancelled dialog leaves
// the row as it was.
void TChartEditor::chooseColour(std::size_t i)
{
    auto* dialog = new QColorDialog(m_series[i].chosen, this);
    dialog->setObjectName(QStringLiteral("ColourDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::colorSelected, this,
        guarded(m_prompts, [this, i](const QColor& colour) {
            m_series[i].chosen = colour;
            showColour(m_series[i].colour, colour);
        }));
    dialog->open();
}

void TChartEditor::apply()
{
    // isHidden tells whether the group itself was hidden by showTitles, while isVisible would also
    // depend on the dialog being on screen. Hidden titles leave the chart's labels untouched.
    if (!TitlesGroup->isHidden()) {
        m_chart->xAxis->setLabel(BottomTitle->text());
        m_chart->yAxis->setLabel(LeftTitle->text());
    }
    for (const SeriesRow& row : m_series) {
        // Changing a copy of the graph's pen keeps its other properties, such as the line style.
        QPen pen = row.graph->pen();
        pen.setColor(row.chosen);
        pen.setWidth(row.width->value());
        row.graph->setPen(pen);
        row.graph->setVisible(row.visible->isChecked());
    }
    // The ranges follow the series loop because rescale(true) takes in only visible graphs and
    // must see the new visibility. Typed bounds count only when the minimum is below the maximum:
    // 5 and 5, or 8 and 2, leave the axis as it is.
    for (const AxisRow& row : m_axes) {
        if (row.automatic->isChecked()) {
            row.axis->rescale(true);
        } else if (row.minimum->value() < row.maximum->value()) {
            row.axis->setRange(row.minimum->value(), row.maximum->value());
        }
    }
    // One replot shows all the changes together, and applied is emitted after it, so its receivers
    // find the chart up to date.
    m_chart->replot();
    emit applied();
}

} // namespace pelorix
