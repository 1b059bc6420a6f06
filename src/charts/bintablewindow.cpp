// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/bintablewindow.h"

#include "charts/windowparts.h"
#include "core/numbers.h"
#include "core/objectname.h"
#include "core/wholefilewriter.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace pelorix {

namespace {

// Enough decimals that numbers step apart read apart: three, or one past the step's first
// digit; a lambda near 1 read 0.986 - 0.986 at three.
int decimalsFor(double step)
{
    // Zero, negative, NaN and infinite steps have no usable logarithm. They arise from a
    // zero-width bin, a single value or a table with no values.
    if (!(step > 0) || !std::isfinite(step)) {
        return 3;
    }
    // A step of 0.002 gives ceil(2.7) + 1 = 4 decimals; a step of 50 gives 0, which is raised to
    // 3. The cap of 15 holds back very small steps.
    return std::clamp(int(std::ceil(-std::log10(step))) + 1, 3, 15);
}

} // namespace

QColor binColour(double t)
{
    // NaN and infinities take the middle colour; this comes before the clamp because NaN would
    // pass through it and then be converted to an int below.
    t = std::clamp(std::isfinite(t) ? t : 0.5, 0.0, 1.0);
    // Light enough that black text reads on every one of them.
    static const QColor stops[] = { QColor(0x6F, 0x9F, 0xFF), QColor(0x7F, 0xE0, 0x8F),
        QColor(0xFF, 0xF0, 0x70), QColor(0xFF, 0x70, 0x60) };
    const double at = t * 3;
    // Four stops make three spans. For t = 0.5, at is 1.5, so the colour lies halfway between
    // stops 1 and 2. For t = 1, at is 3, and the limit of 2 keeps i + 1 inside the array, with f =
    // 1 giving the last stop exactly.
    const int i = std::min(2, int(at));
    const double f = at - i;
    const QColor& a = stops[i];
    const QColor& b = stops[i + 1];
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * f),
        float(a.greenF() + (b.greenF() - a.greenF()) * f),
        float(a.blueF() + (b.blueF() - a.blueF()) * f));
}

ColourKey::ColourKey(QWidget* parent)
    : QWidget(parent)
{
    setMinimumWidth(60);
}

// An empty low label means there is no scale to show, and paintEvent then draws nothing. showTable
// passes empty strings when no cell has enough rows.
void ColourKey::setRange(const QString& low, const QString& high)
{
    m_low = low;
    m_high = high;
    update();
}

void ColourKey::paintEvent(QPaintEvent*)
{
    if (m_low.isEmpty()) {
        return;
    }
    QPainter p(this);
    const int text = fontMetrics().height();
    // Leaves a line of text and 4 pixels free above and below the bar. With a height of 200 and
    // text 16 high, the bar runs from 20 to 180, clear of the high label, which ends at 18, and
    // the low one, which starts at 182.
    const QRect bar(4, text + 4, 18, height() - 2 * text - 8);
    // The gradient runs upwards, so t = 0 sits beside the low label at the bottom and t = 1 beside
    // the high one.
    QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
    for (int i = 0; i <= 4; ++i) {
        gradient.setColorAt(i / 4.0, binColour(i / 4.0));
    }
    p.fillRect(bar, gradient);
    p.setPen(palette().color(QPalette::WindowText));
    // A one-pixel outline is drawn one pixel past the rectangle's right and bottom, so it is
    // shrunk to stay on the bar.
    p.drawRect(bar.adjusted(0, 0, -1, -1));
    p.drawText(QRect(0, 0, width(), text + 2), Qt::AlignLeft | Qt::AlignVCenter, m_high);
    p.drawText(
        QRect(0, height() - text - 2, width(), text + 2), Qt::AlignLeft | Qt::AlignVCenter, m_low);
}

TBinTableWindow::TBinTableWindow(Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_book(session.book())
    , m_prompts(session.prompts())
{
    setObjectName(QStringLiteral("TableWindow"));
    setWindowTitle(QStringLiteral("Kestrel Forge : Pelorix Table"));
    // Qt deletes the window once it has closed, so it must be created with new, and pointers to it
    // must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 640);

    QStringList headings;
    const Worksheet& sheet = m_book.active();
    for (int c = 1; c <= sheet.LastCol(); ++c) {
        headings << sheet.ColumnHeading(c);
    }
    auto combo = [&](const char* name, const QString& accessible, int current) {
        auto* box = named(new QComboBox(this), name);
        box->addItems(headings);
        // On a sheet with fewer columns the choice falls back to the last one: with two columns, Z
        // starts on the second. With none the index is -1, which buildTable reports.
        box->setCurrentIndex(std::min(current, int(headings.size()) - 1));
        box->setAccessibleName(accessible);
        return box;
    };
    XColumn = combo("XColumn", QStringLiteral("X column"), 0);
    YColumn = combo("YColumn", QStringLiteral("Y column"), 1);
    ZColumn = combo("ZColumn", QStringLiteral("Z column"), 2);
    auto spin = [&](const char* name, const QString& accessible, int low, int high, int value) {
        auto* box = named(new QSpinBox(this), name);
        box->setRange(low, high);
        box->setValue(value);
        box->setAccessibleName(accessible);
        return box;
    };
    XBins = spin("XBins", QStringLiteral("X bins"), 1, 500, 16);
    YBins = spin("YBins", QStringLiteral("Y bins"), 1, 500, 16);
    MinimumCount = spin("MinimumCount", QStringLiteral("Fewest rows"), 1, 1000000, 3);
    MinimumCount->setToolTip(QStringLiteral("Cells counting fewer rows are greyed"));
    auto edit = [&](const char* name, const QString& accessible, const QString& hint) {
        auto* line = named(new QLineEdit(this), name);
        line->setAccessibleName(accessible);
        line->setPlaceholderText(hint);
        return line;
    };
    XEdges
        = edit("XEdges", QStringLiteral("X edges"), QStringLiteral("or edges: 1000, 2000, 3000"));
    YEdges = edit("YEdges", QStringLiteral("Y edges"), QStringLiteral("or edges: 20, 40, 60, 80"));
    FilterEdit = edit("FilterEdit", QStringLiteral("Filter"), QStringLiteral("[TPS] > 90"));
    Statistic = named(new QComboBox(this), "Statistic");
    // The order must match BinStatistic, because showTable and copyTable cast the combo's index
    // straight to the enum.
    Statistic->addItems({ QStringLiteral("Mean"), QStringLiteral("Count"),
        QStringLiteral("Minimum"), QStringLiteral("Maximum") });
    Statistic->setAccessibleName(QStringLiteral("Statistic"));
    BuildButton = named(new QPushButton(QStringLiteral("&Build Table"), this), "BuildButton");
    BuildButton->setDefault(true);
    CopyButton = named(new QPushButton(QStringLiteral("&Copy"), this), "CopyButton");
    CopyButton->setToolTip(QStringLiteral("The table as tab-separated text (Ctrl+C)"));
    SaveButton = named(new QPushButton(QStringLiteral("Sa&ve CSV..."), this), "SaveButton");
    FaultLabel = faultLabel(this, "FaultLabel");

    auto* form = new QFormLayout;
    auto row = [&](const QString& caption, QWidget* field) { addFieldRow(form, caption, field); };
    row(QStringLiteral("&X column"), XColumn);
    row(QStringLiteral("X b&ins"), XBins);
    row(QStringLiteral("X &edges"), XEdges);
    row(QStringLiteral("&Y column"), YColumn);
    row(QStringLiteral("Y bi&ns"), YBins);
    row(QStringLiteral("Y e&dges"), YEdges);
    row(QStringLiteral("&Z column"), ZColumn);
    row(QStringLiteral("&Statistic"), Statistic);
    row(QStringLiteral("&Filter"), FilterEdit);
    row(QStringLiteral("Fewest &rows"), MinimumCount);
    auto* controls = new QVBoxLayout;
    controls->addLayout(form);
    controls->addWidget(FaultLabel);
    controls->addWidget(BuildButton);
    controls->addWidget(CopyButton);
    controls->addWidget(SaveButton);
    controls->addStretch(1);

    TableGrid = named(new QTableWidget(this), "TableGrid");
    TableGrid->setAccessibleName(QStringLiteral("Table"));
    TableGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableGrid->setWordWrap(true);
    Key = named(new ColourKey(this), "ColourKey");
    TitleLabel = named(new QLabel(this), "TitleLabel");
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);

    auto* grid = new QGridLayout;
    grid->addWidget(TitleLabel, 0, 0, 1, 2);
    grid->addWidget(TableGrid, 1, 0);
    grid->addWidget(Key, 1, 1);
    grid->setColumnStretch(0, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(controls);
    layout->addLayout(grid, 1);

    // The signals are connected last. Filling Statistic and setting MinimumCount above emit change
    // signals, which would otherwise run showTable before the grid, key and title exist.
    connect(BuildButton, &QPushButton::clicked, this, guarded(m_prompts, [this] { buildTable(); }));
    connect(
        FilterEdit, &QLineEdit::returnPressed, this, guarded(m_prompts, [this] { buildTable(); }));
    connect(CopyButton, &QPushButton::clicked, this, guarded(m_prompts, [this] { copyTable(); }));
    connect(SaveButton, &QPushButton::clicked, this, guarded(m_prompts, [this] { saveTable(); }));
    // The statistic and the fewest rows affect display alone, so they redraw the table already
    // built. Changes to columns, bins, edges or filter wait for Build Table or for Return in the
    // filter.
    connect(Statistic, &QComboBox::currentIndexChanged, this,
        guarded(m_prompts, [this] { showTable(); }));
    connect(
        MinimumCount, &QSpinBox::valueChanged, this, guarded(m_prompts, [this] { showTable(); }));
    auto* copy = new QShortcut(QKeySequence::Copy, TableGrid);
    connect(copy, &QShortcut::activated, this, guarded(m_prompts, [this] { copyTable(); }));
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, guarded(m_prompts, [this] { close(); }));
    // showTable enables these two once a table holds counted rows.
    CopyButton->setEnabled(false);
    SaveButton->setEnabled(false);
}

// Reads the controls into a request, tabulates the active sheet and shows the result. On an error
// it returns before showTable, so the previous table stays in m_table and on the grid beneath the
// message.
void TBinTableWindow::buildTable()
{
    FaultLabel->hide();
    try {
        const Worksheet& sheet = m_book.active();
        BinTableRequest request;
        // Combo entries count from 0 and sheet columns from 1. An empty combo's -1 becomes 0,
        // which the check below catches.
        request.xCol = XColumn->currentIndex() + 1;
        request.yCol = YColumn->currentIndex() + 1;
        request.zCol = ZColumn->currentIndex() + 1;
        if (request.xCol < 1 || request.yCol < 1 || request.zCol < 1) {
            throw Error(QStringLiteral("The sheet has no columns to tabulate."));
        }
        request.xBins = XBins->value();
        request.yBins = YBins->value();
        // An empty edges field gives an empty list, which leaves the bin number in force for that
        // side.
        request.xEdges = parseEdges(XEdges->text());
        request.yEdges = parseEdges(YEdges->text());
        request.mask = RowFilter(FilterEdit->text(), sheet).passes(sheet, sheet.LastRow());
        m_table = buildBinTable(sheet, request);
    } catch (const ExpressionError& e) {
        showExpressionFault(FaultLabel, FilterEdit, e, QStringLiteral("Filter: "));
        return;
    } catch (const Error& e) {
        FaultLabel->setText(e.text());
        FaultLabel->show();
        return;
    }
    // An empty result is not an error: the message is set here, and showTable still runs to clear
    // the old grid and disable Copy and Save.
    if (m_table.counted() == 0) {
        FaultLabel->setText(QStringLiteral("No row has numbers in all three columns, passes "
                                           "the filter and lies within the edges."));
        FaultLabel->show();
    }
    showTable();
}

// Redraws everything from m_table without reading the sheet again, so it is cheap enough to run on
// each change of statistic or fewest rows. It has to cope with a table that has no cells, as
// before the first build.
void TBinTableWindow::showTable()
{
    const BinTable& t = m_table;
    const auto statistic = BinStatistic(std::max(0, Statistic->currentIndex()));
    const int fewest = MinimumCount->value();
    const int nx = t.x.count();
    const int ny = t.y.count();
    // Removes the old items and headers as well as their text. Empty cells get no item below, so
    // anything left over would show as a value.
    TableGrid->clear();
    TableGrid->setColumnCount(nx);
    TableGrid->setRowCount(ny);
    auto range = [](const BinAxis& axis, int i) {
        // The narrowest bin sets the decimals for the whole axis. Edges 0, 0.002 and 1 have a
        // smallest step of 0.002, so the headers are written with 4 decimals.
        double step = INFINITY;
        for (std::size_t e = 1; e < axis.edges.size(); ++e) {
            step = std::min(step, axis.edges[e] - axis.edges[e - 1]);
        }
        const int decimals = decimalsFor(step);
        return formatMarkValue(axis.edges[std::size_t(i)], decimals) + QStringLiteral(" -\n")
            + formatMarkValue(axis.edges[std::size_t(i) + 1], decimals);
    };
    QStringList columns;
    for (int xi = 0; xi < nx; ++xi) {
        columns << range(t.x, xi);
    }
    QStringList rows;
    // Labels run from the highest Y bin down and must agree with the row ny - 1 - yi used when the
    // items are placed.
    for (int yi = ny - 1; yi >= 0; --yi) {
        rows << range(t.y, yi);
    }
    TableGrid->setHorizontalHeaderLabels(columns);
    TableGrid->setVerticalHeaderLabels(rows);
    // The colours span what the cells with enough rows hold; the numbers tell every cell apart.
    double lo = INFINITY;
    double hi = -INFINITY;
    // These two take in thinly filled cells as well, because greyed numbers are still printed and
    // need enough decimals. lo and hi leave them out, so one stray row cannot stretch the colours.
    double least = INFINITY;
    double most = -INFINITY;
    for (const BinCell& c : t.cells) {
        if (c.count == 0) {
            continue;
        }
        const double v = statisticOf(c, statistic);
        least = std::min(least, v);
        most = std::max(most, v);
        if (c.count >= fewest) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    // Values from 12.1000 to 12.1004 spread over 0.0004 and get 5 decimals. With no filled cell
    // the difference is minus infinity, and decimalsFor answers 3.
    const int decimals = decimalsFor(most - least);
    for (int xi = 0; xi < nx; ++xi) {
        for (int yi = 0; yi < ny; ++yi) {
            const BinCell& c = t.at(xi, yi);
            if (c.count == 0) {
                continue;
            }
            const double v = statisticOf(c, statistic);
            auto* item = new QTableWidgetItem(
                formatMarkValue(v, decimals) + QStringLiteral("\n(%1)").arg(c.count));
            item->setTextAlignment(Qt::AlignCenter);
            // A greyed value may lie outside lo to hi, so it is given no place on the colour
            // scale.
            if (c.count < fewest) {
                item->setBackground(QColor(0xD0, 0xD0, 0xD0));
                item->setForeground(QColor(0x70, 0x70, 0x70));
                item->setToolTip(QStringLiteral("%1 rows, fewer than %2").arg(c.count).arg(fewest));
            } else {
                // With lo = 10 and hi = 30 a value of 15 gives t = 0.25. When the coloured cells
                // share one value the division would be by zero, so they take the middle colour.
                item->setBackground(binColour(hi > lo ? (v - lo) / (hi - lo) : 0.5));
                // The backgrounds are light whatever the desktop theme, so the text colour is
                // fixed instead of coming from the palette.
                item->setForeground(Qt::black);
            }
            // The grid takes ownership of the item. Row 0 is at the top, so with 4 Y bins the
            // lowest, yi = 0, goes to row 3.
            TableGrid->setItem(ny - 1 - yi, xi, item);
        }
    }
    if (nx > 0 && ny > 0) {
        TitleLabel->setText(QStringLiteral("%1 (%2) of %3 rows: %4 across, %5 down")
                                .arg(t.zName, Statistic->currentText().toLower())
                                .arg(t.counted())
                                .arg(t.xName, t.yName));
    } else {
        TitleLabel->clear();
    }
    TableGrid->horizontalHeader()->setToolTip(t.xName);
    TableGrid->verticalHeader()->setToolTip(t.yName);
    TableGrid->resizeColumnsToContents();
    TableGrid->resizeRowsToContents();
    // Fails when no cell reached the fewest rows, as lo is then still plus infinity and hi minus
    // infinity; the key is blanked.
    if (lo <= hi) {
        Key->setRange(formatMarkValue(lo, decimals), formatMarkValue(hi, decimals));
    } else {
        Key->setRange(QString(), QString());
    }
    // Rows in greyed cells count too, so a table shown wholly in grey can still be copied and
    // saved.
    const bool any = t.counted() > 0;
    CopyButton->setEnabled(any);
    SaveButton->setEnabled(any);
    if (!any && nx >= 0 && !FaultLabel->isVisible() && !t.zName.isNull()) {
        FaultLabel->setText(
            QStringLiteral("No row has numbers in all three columns and passes the filter."));
        FaultLabel->show();
    }
}

void TBinTableWindow::copyTable()
{
    // The Ctrl+C shortcut also leads here and is not disabled along with the button.
    if (m_table.counted() == 0) {
        return;
    }
    // Takes the statistic now chosen and includes the greyed cells, since binTableText knows
    // nothing of the fewest rows.
    QApplication::clipboard()->setText(
        binTableText(m_table, BinStatistic(std::max(0, Statistic->currentIndex()))));
}

// Writes the table as last built, with count, mean, minimum and maximum for each filled cell,
// whichever statistic is on display. It asks nothing, so it can be called with a path directly.
void TBinTableWindow::saveCsv(const QString& path) const
{
    writeWholeFile(path, binTableCsv(m_table), Durability::Regenerated);
}

void TBinTableWindow::saveTable()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Table"), QString(),
        QStringLiteral("CSV File (*.csv)"), nullptr, QFileDialog::DontUseNativeDialog);
    // The dialog returns an empty path when it is cancelled.
    if (path.isEmpty()) {
        return;
    }
    saveCsv(path);
}

} // namespace pelorix
