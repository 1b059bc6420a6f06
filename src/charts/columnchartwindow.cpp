// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/columnchartwindow.h"

#include "charts/charteditor.h"
#include "charts/keyvaluegrid.h"
#include "charts/windowparts.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <qcustomplot.h>

namespace pelorix {

namespace {

// The window's controls, scrolled where the screen is too short for them; as wide as they are
// with room for the bar, so that nothing in them is cut.
class ControlsPane : public QScrollArea {
public:
    // The controls' layout goes to an inner widget, which the scroll area then owns; making it
    // resizable lets the controls fill the area when there is room.
    ControlsPane(QVBoxLayout* controls, QWidget* parent)
        : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("ControlsPane"));
        auto* pane = new QWidget;
        // The window's own layout keeps the margins, as when the controls stood in it.
        controls->setContentsMargins(0, 0, 0, 0);
        pane->setLayout(controls);
        setWidget(pane);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    // The bar's width is added even while the bar is hidden. Sideways scrolling is off, so without
    // it a bar that appears would cover part of the controls: 300 pixels of controls and a 15
    // pixel bar ask for 315.
    QSize sizeHint() const override { return widget()->sizeHint() + QSize(barWidth(), 0); }

    QSize minimumSizeHint() const override
    {
        const QSize least = widget()->minimumSizeHint();
        // The height asked for is capped at 120 so that the window can be made shorter than its
        // controls: 600 becomes 120, while 80 stays 80.
        return QSize(least.width() + barWidth(), std::min(least.height(), 120));
    }

private:
    int barWidth() const { return verticalScrollBar()->sizeHint().width(); }
};

} // namespace

// Sets up what does not depend on the chart or the controls; makeChart and makeFilter create
// those. Timer1 gets its interval here but is not started.
ColumnChartWindow::ColumnChartWindow(Session& session,
    std::function<void(QWidget*, int, int)> scale, const QString& name, const QString& title,
    QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_book(session.book())
    , m_prompts(session.prompts())
    , m_scale(std::move(scale))
{
    setObjectName(name);
    // A pull picked in Find Pulls is charted here too.
    connect(&session, &Session::rowsPicked, this,
        guarded(m_prompts, [this, &session](int firstRow, int lastRow, const QString& filter) {
            // A hidden window still takes the picked rows but does not tell the session that it is
            // showing them.
            if (isVisible()) {
                session.showingPickedRows();
            }
            showPicked(firstRow, lastRow, filter);
        }));
    setWindowTitle(title);
    // Each press makes another window; a closed one goes with its points.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1024, 768);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, guarded(m_prompts, [this] { Timer1Timer(); }));
    // A shortcut works in its whole window by default, so Escape closes it whichever control has
    // the focus, and closing deletes it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, guarded(m_prompts, [this] { close(); }));
}

void ColumnChartWindow::makeChart()
{
    // Chart1 has to exist before nameAxes or Chart1DblClick is called, as both use it unchecked.
    Chart1 = new QCustomPlot(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setAccessibleName(QStringLiteral("Chart"));
    Chart1->setAccessibleDescription(QStringLiteral("Double click to edit the chart"));
    connect(Chart1, &QCustomPlot::mouseMove, this, guarded(m_prompts, [this](QMouseEvent* event) {
        const QPoint p = event->position().toPoint();
        Chart1MouseMove(p.x(), p.y());
    }));
    connect(Chart1, &QCustomPlot::mouseDoubleClick, this,
        guarded(m_prompts, [this] { Chart1DblClick(); }));
}

void ColumnChartWindow::Timer1Timer()
{
    // Stopped first: a fit that fails is shown once, not every second.
    Timer1->stop();
    // The function may be empty, and calling an empty std::function throws.
    if (m_scale) {
        m_scale(this, 1024, 768);
    }
    show();
    // The user pressed a button for this window: it takes the keys.
    raise();
    activateWindow();
}

void ColumnChartWindow::Chart1DblClick()
{
    auto* editor = new TChartEditor(Chart1, true, m_prompts, this);
    editor->setObjectName(QStringLiteral("ChartEditor1"));
    // show returns at once, so the editor outlives this call; as a child it is deleted with the
    // window at the latest.
    editor->show();
}

// Entries follow the column order, so entry 0 is column 1; selectedColumn counts list rows the
// same way.
QStringList ColumnChartWindow::headings() const
{
    QStringList list;
    for (int c = 1; c <= m_book.LastCol(); ++c) {
        list << m_book.ColumnHeading(c);
    }
    return list;
}

QStringList ColumnChartWindow::captions() const
{
    QStringList list;
    for (int c = 1; c <= m_book.LastCol(); ++c) {
        list << m_book.columnCaption(c);
    }
    return list;
}

QListWidget* ColumnChartWindow::columnList(const char* name)
{
    auto* list = new QListWidget(this);
    list->setObjectName(QLatin1String(name));
    return list;
}

QWidget* ColumnChartWindow::controlsPane(QVBoxLayout* controls)
{
    return new ControlsPane(controls, this);
}

QGroupBox* ColumnChartWindow::listGroup(
    const QString& title, const char* name, QListWidget* list, int margin)
{
    auto* group = new QGroupBox(title, this);
    group->setObjectName(QLatin1String(name));
    // The group's key (its "&") goes to the list; a screen reader names the list after it.
    list->setAccessibleName(QString(title).remove(u'&'));
    auto* layout = new QVBoxLayout(group);
    // A negative margin leaves the style's own margins in place, while 0 really removes them.
    if (margin >= 0) {
        layout->setContentsMargins(margin, margin, margin, margin);
    }
    // Adding the list to the group's layout also makes the group its parent in place of the
    // window.
    layout->addWidget(list);
    return group;
}

QPushButton* ColumnChartWindow::button(const QString& text, const char* name)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    return b;
}

QSpinBox* ColumnChartWindow::spinBox(const char* name, int low, int high, int value)
{
    auto* spin = new QSpinBox(this);
    spin->setObjectName(QLatin1String(name));
    // The range comes before the value, because setValue clamps to the range in force: with a spin
    // box's default 0 to 99, a value of 500 would end as 99.
    spin->setRange(low, high);
    spin->setValue(value);
    return spin;
}

KeyValueGrid* ColumnChartWindow::readOutGrid()
{
    auto* grid = new KeyValueGrid(this);
    grid->setObjectName(QStringLiteral("ValueListEditor1"));
    grid->setAccessibleName(QStringLiteral("Row Values"));
    grid->setAccessibleDescription(QStringLiteral("The sheet row of the point under the mouse"));
    grid->setMinimumWidth(400);
    return grid;
}

void ColumnChartWindow::nameAxes(int bottomCol, int leftCol)
{
    Chart1->xAxis->setLabel(m_book.columnCaption(bottomCol));
    Chart1->yAxis->setLabel(m_book.columnCaption(leftCol));
    Chart1->xAxis->setLabelColor(Qt::blue);
    Chart1->yAxis->setLabelColor(Qt::blue);
    // Upright tick labels take little width, so long ones can stand close together.
    Chart1->xAxis->setTickLabelRotation(90);
}

// Also creates the two fault labels, so it must run before columnsChosen or filterMask, which hide
// them first thing.
void ColumnChartWindow::makeFilter(QVBoxLayout* controls)
{
    FilterEdit = new QLineEdit(this);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterEdit->setAccessibleName(QStringLiteral("Filter"));
    FilterEdit->setAccessibleDescription(
        QStringLiteral("Rows that fail it are neither charted nor read out"));
    FilterEdit->setPlaceholderText(QStringLiteral("[TPS] > 90"));
    FilterFault = faultLabel(this, "FilterFault");
    // The chart is redone on Enter and not at each key, so a half-typed expression raises no
    // fault.
    connect(
        FilterEdit, &QLineEdit::returnPressed, this, guarded(m_prompts, [this] { chartAgain(); }));
    auto* caption = new QLabel(QStringLiteral("&Row Filter"), this);
    // The buddy makes the caption's "&" key move the focus to the edit.
    caption->setBuddy(FilterEdit);
    controls->addWidget(caption);
    controls->addWidget(FilterEdit);
    controls->addWidget(FilterFault);
    ChoiceFault = faultLabel(this, "ChoiceFault");
    controls->addWidget(ChoiceFault);
}

// Checks the columns in the order given and reports the first that is 0, the value selectedColumn
// returns when nothing is selected. A message from an earlier try is hidden first, so it does not
// outlast a good choice.
bool ColumnChartWindow::columnsChosen(
    std::initializer_list<std::pair<int, const QGroupBox*>> columns)
{
    ChoiceFault->hide();
    for (const auto& [column, group] : columns) {
        if (column == 0) {
            // The title's key mark is dropped for the message: "&X Axis" reads "X Axis".
            ChoiceFault->setText(
                QStringLiteral("Choose a column in %1.").arg(QString(group->title()).remove(u'&')));
            ChoiceFault->show();
            return false;
        }
    }
    return true;
}

bool ColumnChartWindow::filterMask(RowMask& mask)
{
    FilterFault->hide();
    const Worksheet& sheet = m_book.active();
    try {
        // The mask is assigned only once the filter has been parsed and run, so after an
        // expression fault it keeps its former content and the caller must go by the false result.
        // Other exceptions pass on to the caller.
        mask = RowFilter(FilterEdit->text(), sheet).passes(sheet, sheet.MaxRow());
        return true;
    } catch (const ExpressionError& e) {
        showExpressionFault(FilterFault, FilterEdit, e, QStringLiteral("Filter: "));
        return false;
    }
}

int ColumnChartWindow::selectedColumn(const QListWidget* list)
{
    const QList<QListWidgetItem*> items = list->selectedItems();
    // List rows count from 0 and sheet columns from 1, so the third row gives column 3 and 0 is
    // free to mean no selection.
    return items.isEmpty() ? 0 : list->row(items.front()) + 1;
}

} // namespace pelorix
