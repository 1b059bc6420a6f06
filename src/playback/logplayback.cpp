// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/logplayback.h"

#include "core/logtime.h"
#include "core/numbers.h"
#include "core/objectname.h"
#include "core/screenscale.h"
#include "playback/conjoindockhost.h"
#include "playback/dockableform.h"
#include "playback/gaugedial.h"
#include "playback/gaugeplacement.h"
#include "playback/tabdockhost.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

namespace pelorix {

namespace {

constexpr int initialSlots = 26;
// The speeds of log-time play, in the order SpeedBox lists them after "Update Speed".
constexpr double speeds[] = { 0.5, 1, 2, 4 };
constexpr int oneTimesSpeed = 2;
// The shortest wait between two ticks in log time: faster logs skip rows rather than paint
// every one.
constexpr qint64 shortestTick = 10;

// A list row shows one line: a name or value with a line break in it would make its row
// taller than the row beside it in the other list.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

QStringList oneLine(QStringList texts)
{
    for (QString& t : texts) {
        t = oneLine(t);
    }
    return texts;
}

// The names and the values stand side by side, row for row: both lists scroll by pixels,
// rows of one height, no horizontal scroll bar to shorten one of them (long names are cut
// short and shown whole as a tip).
void lineUp(QListWidget* list)
{
    list->setUniformItemSizes(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideRight);
}

} // namespace

Tlogplayback::Tlogplayback(Session& session, QWidget* parent)
    // A dialog of its parent, the main window, kept above it like the gauges: always on top, it
    // covered the setup window and the main window's dialogs.
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_session(session)
    , m_book(session.book())
    , m_prompts(session.prompts())
    , m_engine(session.book())
{
    setObjectName(QStringLiteral("logplayback"));
    connect(&session, &Session::rowsPicked, this,
        guarded(m_prompts, [this](int firstRow) { showPicked(firstRow); }));
    setWindowTitle(QStringLiteral("Kestrel Forge : Pelorix Log Playback"));
    // Shown without taking the focus from the main window; closing the main window ends the
    // program even while this one is open.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    m_docks.setOwner(parent ? parent->window() : nullptr);
    buildWindow();
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, guarded(m_prompts, [this] { Timer1Timer(); }));
    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer2.setInterval(1000);
    Timer2.setSingleShot(true);
    connect(&Timer2, &QTimer::timeout, this, guarded(m_prompts, [this] { Timer2Timer(); }));
    Timer2.start();
    m_elapsed.start();
    m_now = [this] { return m_elapsed.elapsed(); };
    connect(&m_session, &Session::currentRowChanged, this,
        guarded(m_prompts, [this](int row) { followRow(row); }));
    FormCreate();
}

Tlogplayback::~Tlogplayback()
{
    // The program ends with playback open: its layout is kept as a close keeps it.
    if (isVisible()) {
        keepLayout();
    }
    for (const QPointer<TDockableForm>& w : m_slots) {
        delete w.data();
    }
}

void Tlogplayback::buildWindow()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window's size follows its content.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(body);

    QFont bold = font();
    bold.setBold(true);
    ListBox1 = named(new QListWidget(this), "ListBox1");
    ListBox1->setFont(bold);
    ListBox1->setToolTip(QStringLiteral("Right Click Selected item to add a Gauge"));
    ListBox1->setAccessibleName(QStringLiteral("Columns"));
    ListBox1->setAccessibleDescription(QStringLiteral(
        "Right Click Selected item to add a Gauge; Shift+F10 or the Menu key opens the menu"));
    ListBox1->setFixedSize(200, 380);
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    AddGauge1 = PopupMenu1->addAction(QStringLiteral("&Add Gauge"));
    AddGauge1->setObjectName(QStringLiteral("AddGauge1"));
    connect(AddGauge1, &QAction::triggered, this, guarded(m_prompts, [this] { AddGauge1Click(); }));
    connect(ListBox1, &QWidget::customContextMenuRequested, this,
        guarded(m_prompts, [this](const QPoint& at) {
            PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(at));
        }));
    connect(ListBox1, &QListWidget::currentRowChanged, this,
        guarded(m_prompts, [this] { ListBox1Click(); }));
    ListBox2 = named(new QListWidget(this), "ListBox2");
    ListBox2->setFont(bold);
    QPalette red = ListBox2->palette();
    red.setColor(QPalette::Text, Qt::red);
    ListBox2->setPalette(red);
    ListBox2->setAccessibleName(QStringLiteral("Current Row Values"));
    ListBox2->setFixedSize(150, 380);
    body->addWidget(ListBox1);
    body->addWidget(ListBox2);
    lineUp(ListBox1);
    lineUp(ListBox2);
    // One list scrolled, the other follows; both hold as many rows (showFrame).
    QScrollBar* names = ListBox1->verticalScrollBar();
    QScrollBar* values = ListBox2->verticalScrollBar();
    connect(names, &QScrollBar::valueChanged, values, &QScrollBar::setValue);
    connect(values, &QScrollBar::valueChanged, names, &QScrollBar::setValue);
    connect(names, &QScrollBar::rangeChanged, this,
        [names, values] { values->setValue(names->value()); });

    auto* buttons = new QVBoxLayout;
    // 130 pixels wide at the design font; the column widens to the longest caption.
    auto button = [&](const QString& caption, const char* name) {
        auto* b = named(new QPushButton(caption, this), name);
        b->setMinimumWidth(130);
        buttons->addWidget(b);
        return b;
    };
    Button1 = button(QStringLiteral("Play Back"), "Button1");
    Button2 = button(QStringLiteral("&Reset"), "Button2");
    Button3 = button(QStringLiteral("Next Record"), "Button3");
    Button4 = button(QStringLiteral("Previous Record"), "Button4");
    Button5 = button(QStringLiteral("&Bring Up Gauges"), "Button5");
    // The keys belong to the window, not to the buttons: a button's shortcut goes with its
    // caption, and "Play Back" becomes "Pause" at every press. They also work from the gauge
    // windows (makeGauge) and from the speed box, whose own use of Ctrl+arrows gives way.
    const std::pair<QPushButton*, QKeySequence> keys[] = {
        { Button1, QKeySequence(Qt::Key_F5) },
        { Button3, QKeySequence(Qt::CTRL | Qt::Key_Right) },
        { Button4, QKeySequence(Qt::CTRL | Qt::Key_Left) },
    };
    for (const auto& [target, key] : keys) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        connect(action, &QAction::triggered, target, &QPushButton::click);
        addAction(action);
        m_keys.push_back(action);
        target->setToolTip(key.toString(QKeySequence::PortableText));
    }
    connect(Button1, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button4Click(); }));
    connect(Button5, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button5Click(); }));
    buttons->addSpacing(12);
    Label1 = named(new QLabel(QStringLiteral("&Update Speed"), this), "Label1");
    SpinEdit1 = named(new QSpinBox(this), "SpinEdit1");
    SpinEdit1->setRange(100, 2000);
    SpinEdit1->setSingleStep(100);
    SpinEdit1->setValue(1000);
    SpinEdit1->setMinimumWidth(130);
    Label1->setBuddy(SpinEdit1);
    SpinEdit1->installEventFilter(this);
    connect(SpinEdit1, &QSpinBox::valueChanged, this,
        guarded(m_prompts, [this](int value) { SpinEdit1Change(value); }));
    buttons->addWidget(Label1);
    buttons->addWidget(SpinEdit1);

    // Play at the log's own time, by its time column.
    auto* timeLabel = new QLabel(QStringLiteral("&Time Column"), this);
    TimeColumn = named(new QComboBox(this), "TimeColumn");
    TimeColumn->setAccessibleName(QStringLiteral("Time Column"));
    TimeColumn->setAccessibleDescription(
        QStringLiteral("Play at the log's own time of this column, or by Update Speed"));
    TimeColumn->setMaximumWidth(200);
    timeLabel->setBuddy(TimeColumn);
    auto* speedLabel = new QLabel(QStringLiteral("Play &Speed"), this);
    SpeedBox = named(new QComboBox(this), "SpeedBox");
    SpeedBox->setAccessibleName(QStringLiteral("Play Speed"));
    SpeedBox->addItems({ QStringLiteral("Update Speed"), QStringLiteral("0.5x"),
        QStringLiteral("1x"), QStringLiteral("2x"), QStringLiteral("4x") });
    SpeedBox->setCurrentIndex(0);
    speedLabel->setBuddy(SpeedBox);
    RowBox = named(new QSpinBox(this), "RowBox");
    RowBox->setAccessibleName(QStringLiteral("Row to go to"));
    RowBox->setRange(1, 1);
    GoButton = named(new QPushButton(QStringLiteral("&Go to Row"), this), "GoButton");
    connect(GoButton, &QPushButton::clicked, this, guarded(m_prompts, [this] { GoButtonClick(); }));
    connect(RowBox, &QSpinBox::editingFinished, this, guarded(m_prompts, [this] {
        if (RowBox->hasFocus()) {
            GoButtonClick();
        }
    }));
    connect(TimeColumn, &QComboBox::currentIndexChanged, this,
        guarded(m_prompts, [this](int index) { TimeColumnChange(index); }));
    connect(SpeedBox, &QComboBox::currentIndexChanged, this,
        guarded(m_prompts, [this](int index) { SpeedBoxChange(index); }));
    buttons->addSpacing(12);
    buttons->addWidget(timeLabel);
    buttons->addWidget(TimeColumn);
    buttons->addWidget(speedLabel);
    buttons->addWidget(SpeedBox);
    buttons->addSpacing(12);
    buttons->addWidget(RowBox);
    buttons->addWidget(GoButton);
    buttons->addSpacing(12);
    FollowInGrid = named(new QCheckBox(QStringLiteral("Follow in &Grid"), this), "FollowInGrid");
    FollowInGrid->setToolTip(QStringLiteral("The grid selects the row shown"));
    FollowInGrid->setChecked(m_session.followsInGrid());
    connect(FollowInGrid, &QCheckBox::toggled, this,
        guarded(m_prompts, [this](bool on) { m_session.setFollowInGrid(on); }));
    connect(&m_session, &Session::followInGridChanged, FollowInGrid, &QCheckBox::setChecked);
    buttons->addWidget(FollowInGrid);
    buttons->addStretch(1);
    body->addLayout(buttons);

    // The scrub bar: where in the log the row shown lies; moved, it shows that row.
    auto* scrub = new QHBoxLayout;
    scrub->setContentsMargins(8, 0, 8, 4);
    ScrubBar = named(new QSlider(Qt::Horizontal, this), "ScrubBar");
    ScrubBar->setAccessibleName(QStringLiteral("Position in the log"));
    ScrubBar->setRange(1, 1);
    connect(ScrubBar, &QSlider::valueChanged, this,
        guarded(m_prompts, [this](int row) { seekTo(row); }));
    TimeLabel = named(new QLabel(this), "TimeLabel");
    TimeLabel->setMinimumWidth(
        TimeLabel->fontMetrics().horizontalAdvance(QStringLiteral("000000.00 s")));
    TimeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    scrub->addWidget(ScrubBar, 1);
    scrub->addWidget(TimeLabel);
    layout->addLayout(scrub);

    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel1 = named(new QLabel(this), "StatusPanel1");
    StatusPanel2 = named(new QLabel(this), "StatusPanel2");
    StatusPanel3 = named(new QLabel(this), "StatusPanel3");
    // 80 and 50 pixels at the design font, or what "Current Row" and a seven-digit row take.
    const QFontMetrics metrics = StatusPanel1->fontMetrics();
    const int pad = 2 * metrics.averageCharWidth();
    StatusPanel1->setFixedWidth(
        std::max(80, metrics.horizontalAdvance(QStringLiteral("Current Row")) + pad));
    StatusPanel2->setFixedWidth(
        std::max(50, metrics.horizontalAdvance(QStringLiteral("0000000")) + pad));
    // The sheet's title needs more than its 50 pixels; it takes what the bar has left.
    StatusPanel3->setMinimumWidth(50);
    StatusBar1->addWidget(StatusPanel1);
    StatusBar1->addWidget(StatusPanel2);
    StatusBar1->addWidget(StatusPanel3, 1);
    layout->addWidget(StatusBar1);
}

void Tlogplayback::FormCreate()
{
    m_slots.resize(initialSlots);
    for (int k = 0; k < initialSlots; ++k) {
        makeGauge(k);
    }
    hide();
}

void Tlogplayback::setScaleToScreen(std::function<void(QWidget*, int, int)> scale)
{
    m_scale = std::move(scale);
}

TDockableForm* Tlogplayback::gauge(int slot) const
{
    return slot >= 0 && slot < int(m_slots.size()) ? m_slots[std::size_t(slot)].data() : nullptr;
}

QString Tlogplayback::headingOf(int k) const
{
    // A column the lists do not know (a wider sheet made active after the load) is titled
    // from the sheet itself.
    if (k < ListBox1->count()) {
        return ListBox1->item(k)->text();
    }
    return m_book.ColumnHeading(k + 1);
}

TDockableForm* Tlogplayback::makeGauge(int k)
{
    if (k >= int(m_slots.size())) {
        m_slots.resize(std::size_t(k) + 1);
    }
    QPointer<TDockableForm>& slot = m_slots[std::size_t(k)];
    if (slot) {
        slot->close();
        delete slot.data();
    }
    auto* w = new TDockableForm(m_docks, m_prompts);
    w->setAttribute(Qt::WA_QuitOnClose, false);
    w->addActions(m_keys);
    // The caption names the unit too, when the sheet the heading came from gives one.
    const QString heading = headingOf(k);
    const QString caption
        = m_book.ColumnHeading(k + 1) == heading ? m_book.columnCaption(k + 1) : heading;
    w->setWindowTitle(caption);
    w->resize(100, 100);
    w->Label2->setText(caption);
    w->Label1->setAlignment(Qt::AlignCenter);
    w->Label1->setText(QStringLiteral("Empty"));
    w->fitToContent();
    // Beside this window, cascading: at the screen's top left, gauges covered the main window's
    // menu.
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const QMargins frame = expectedFrameMargins(w->windowHandle(), w->windowType());
    w->move(gaugePlace(frameGeometry(), area, w->size().grownBy(frame), k));
    slot = w;
    return w;
}

TDockableForm* Tlogplayback::slotWindow(int k)
{
    if (TDockableForm* w = gauge(k)) {
        return w;
    }
    return makeGauge(k);
}

void Tlogplayback::stop()
{
    Timer1.stop();
    Button1->setText(QStringLiteral("Play Back"));
}

void Tlogplayback::hideGauges()
{
    for (const QPointer<TDockableForm>& w : m_slots) {
        if (w) {
            w->hide();
        }
    }
}

void Tlogplayback::Open()
{
    Timer1.stop();
    // Opened again while open: the gauges about to be made anew are kept first.
    if (isVisible()) {
        keepLayout();
    }
    hideGauges();
    LoadPlayback();
    show();
    StatusPanel3->setText(m_book.SheetTitle(m_book.Sheet()));
    if (!m_layoutFile.isEmpty()) {
        if (const std::optional<GaugeLayout> layout
            = findGaugeLayout(m_layoutFile, m_loadedColumns)) {
            restoreLayout(*layout);
        }
    }
}

GaugeLayout Tlogplayback::currentLayout() const
{
    GaugeLayout layout;
    layout.columns = m_loadedColumns;
    auto slotOf = [this](TDockableForm* w) {
        for (std::size_t k = 0; k < m_slots.size(); ++k) {
            if (m_slots[k] == w) {
                return int(k);
            }
        }
        return -1;
    };
    for (int k = 0; k < int(m_loadedColumns.size()) && k < slotCount(); ++k) {
        const TDockableForm* w = gauge(k);
        if (!w) {
            continue;
        }
        GaugeState g;
        g.slot = k;
        // A docked window keeps the size it floats at, placed by its host when it leaves.
        g.geometry
            = w->isWindow() ? QRect(w->pos(), w->size()) : QRect(QPoint(), m_docks.undockedSize(w));
        g.shown = !w->isHidden();
        g.dial = !w->Chart1->isHidden();
        g.minimum = w->Chart1->Minimum();
        g.maximum = w->Chart1->Maximum();
        g.divisor = w->ScaleDivisor;
        g.needle = w->Chart1->needleColor().name();
        g.tickNumbers = w->Chart1->tickNumbers();
        g.font = w->Label1->font().toString();
        layout.gauges.push_back(g);
    }
    for (DockHost* host : const_cast<DockManager&>(m_docks).hosts()) {
        const std::vector<TDockableForm*> windows = host->windows();
        if (windows.size() < 2) {
            continue;
        }
        HostState h;
        h.geometry = QRect(host->pos(), host->size());
        h.shown = !host->isHidden();
        if (auto* tabs = qobject_cast<TTabDockHost*>(host)) {
            h.tabs = true;
            for (TDockableForm* w : windows) {
                h.tabSlots.push_back(slotOf(w));
            }
            h.current = tabs->PageControl1->currentIndex();
        } else if (auto* split = qobject_cast<TConjoinDockHost*>(host)) {
            h.split = split->splitTree(slotOf);
        }
        layout.hosts.push_back(h);
    }
    return layout;
}

void Tlogplayback::restoreLayout(const GaugeLayout& layout)
{
    const int count = std::min(int(m_loadedColumns.size()), slotCount());
    auto windowOf
        = [this, count](int slot) { return slot >= 0 && slot < count ? gauge(slot) : nullptr; };
    for (const GaugeState& g : layout.gauges) {
        TDockableForm* w = windowOf(g.slot);
        if (!w) {
            continue;
        }
        w->Chart1->setMinimum(g.minimum);
        w->Chart1->setMaximum(g.maximum);
        w->ScaleDivisor = g.divisor;
        w->Chart1->setCaption(g.divisor > 1 ? QStringLiteral("x%1").arg(g.divisor) : QString());
        if (QColor(g.needle).isValid()) {
            w->Chart1->setNeedleColor(QColor(g.needle));
        }
        w->Chart1->setTickNumbers(g.tickNumbers);
        QFont font;
        if (!g.font.isEmpty() && font.fromString(g.font)) {
            w->Label1->setFont(font);
        }
        w->setDialVisible(g.dial);
        if (g.geometry.isValid()) {
            w->move(g.geometry.topLeft());
            w->resize(g.geometry.size());
        }
    }
    std::vector<std::pair<DockHost*, bool>> hosts;
    for (const HostState& h : layout.hosts) {
        DockHost* host = nullptr;
        if (h.tabs) {
            std::vector<TDockableForm*> windows;
            for (int slot : h.tabSlots) {
                if (TDockableForm* w = windowOf(slot)) {
                    windows.push_back(w);
                }
            }
            if (windows.size() < 2) {
                continue;
            }
            auto* tabs = new TTabDockHost(m_docks);
            for (TDockableForm* w : windows) {
                tabs->dock(w);
            }
            tabs->PageControl1->setCurrentIndex(std::clamp(h.current, 0, int(windows.size()) - 1));
            host = tabs;
        } else {
            const std::optional<SplitNode> tree
                = prunedSplit(h.split, [&](int slot) { return windowOf(slot) != nullptr; });
            if (!tree || tree->slot >= 0) {
                continue; // a host holds two windows at least
            }
            auto* split = new TConjoinDockHost(m_docks);
            split->restoreSplit(*tree, windowOf);
            host = split;
        }
        host->move(h.geometry.topLeft());
        host->resize(h.geometry.size());
        hosts.emplace_back(host, h.shown);
    }
    for (const GaugeState& g : layout.gauges) {
        if (TDockableForm* w = windowOf(g.slot); w && g.shown) {
            w->show();
        }
    }
    // A host the user closed with its windows in it stays closed.
    for (const auto& [host, shown] : hosts) {
        if (!shown) {
            host->hide();
        }
    }
}

void Tlogplayback::keepLayout()
{
    if (m_layoutFile.isEmpty() || m_loadedColumns.isEmpty()) {
        return;
    }
    reportErrors(m_prompts, [this] { keepGaugeLayout(m_layoutFile, currentLayout()); });
}

void Tlogplayback::LoadPlayback()
{
    move(150, 10);
    StatusPanel1->setText(QStringLiteral("Current Row"));
    // Row 1 is on view again and no row has been played yet.
    StatusPanel2->clear();
    ListBox1->clear();
    ListBox2->clear();
    Button1->setText(QStringLiteral("Play Back"));
    const QStringList headings = m_engine.load();
    m_loadedColumns = headings;
    ListBox1->addItems(oneLine(headings));
    for (int k = 0; k < ListBox1->count(); ++k) {
        ListBox1->item(k)->setToolTip(headings[k]);
    }
    ListBox2->addItems(oneLine(m_engine.firstRowTexts()));
    for (int k = 0; k < ListBox1->count(); ++k) {
        makeGauge(k);
    }
    if (ListBox1->count() == 0) {
        close();
    }
    ListBox1->setCurrentRow(0);
    ListBox2->setCurrentRow(ListBox1->currentRow());

    const Worksheet& sheet = m_book.active();
    const int lastRow = std::max(1, sheet.LastRow());
    m_shown = 1;
    {
        const QSignalBlocker block(ScrubBar);
        ScrubBar->setRange(1, lastRow);
        ScrubBar->setValue(1);
        ScrubBar->setPageStep(std::max(1, lastRow / 20));
    }
    RowBox->setRange(1, lastRow);
    {
        const QSignalBlocker block(TimeColumn);
        TimeColumn->clear();
        TimeColumn->addItem(QStringLiteral("(none: Update Speed)"));
        TimeColumn->addItems(oneLine(headings));
        // Update Speed stays the clock until the user picks a speed; the column found by its
        // name is the one a speed then plays by.
        TimeColumn->setCurrentIndex(0);
        m_foundTimeColumn = findTimeColumn(sheet).col;
    }
    TimeColumnChange(TimeColumn->currentIndex());
}

void Tlogplayback::showFrame(const PlaybackFrame& frame)
{
    const int cols = int(frame.texts.size());
    // A wider sheet made active after the load: its further columns are named from it, so
    // each value keeps a name beside it.
    for (int k = ListBox1->count(); k < cols; ++k) {
        ListBox1->addItem(oneLine(headingOf(k)));
    }
    const int rows = ListBox1->count();
    // The same rows as last time: their texts change in place, which costs less than a refill.
    // Columns the active sheet lacks show no value.
    if (ListBox2->count() != rows) {
        ListBox2->clear();
        QStringList texts = oneLine(frame.texts);
        while (texts.size() < rows) {
            texts << QString();
        }
        ListBox2->addItems(texts);
    } else {
        for (int c = 0; c < rows; ++c) {
            const QString text = c < cols ? oneLine(frame.texts[c]) : QString();
            QListWidgetItem* item = ListBox2->item(c);
            if (item->text() != text) {
                item->setText(text);
            }
        }
    }
    for (int c = 0; c < cols; ++c) {
        TDockableForm* w = slotWindow(c);
        w->showValue(frame.texts[c]);
        w->Chart1->setValue(frame.numbers[std::size_t(c)] / w->ScaleDivisor);
    }
    StatusPanel2->setText(QString::number(frame.row));
    m_shown = frame.row;
    {
        const QSignalBlocker block(ScrubBar);
        ScrubBar->setValue(frame.row);
    }
    // The row's own time: a clock as the log wrote it, else in seconds whatever the unit.
    TimeLabel->setText(
        playsInLogTime() ? logTimeText(m_book.active(), m_time, frame.row) : QString());
    if (frame.endOfData) {
        stop();
    }
    ListBox2->setCurrentRow(ListBox1->currentRow());
    // The charts' cursor and the grid follow the row shown.
    m_session.setCurrentRow(frame.row);
}

void Tlogplayback::PlaybackTick() { showFrame(m_engine.tick()); }

void Tlogplayback::followRow(int row)
{
    // A closed playback hides its gauges; it shows the row when it is opened again.
    if (row == m_shown || row < 1 || ListBox1->count() == 0 || !isVisible()) {
        return;
    }
    seekTo(row);
}

void Tlogplayback::AddGauge()
{
    if (ListBox1->count() == 0) {
        return;
    }
    const int k = ListBox1->currentRow();
    if (k < 0) {
        return;
    }
    makeGauge(k)->show();
    const std::vector<GaugeRange> ranges = m_engine.gaugeRanges();
    for (int c = 0; c < int(ranges.size()); ++c) {
        TDockableForm* w = slotWindow(c);
        w->setDialVisible(false);
        w->Chart1->setMinimum(ranges[std::size_t(c)].minimum);
        w->Chart1->setMaximum(ranges[std::size_t(c)].maximum);
        w->ScaleDivisor = ranges[std::size_t(c)].divisor;
        // What the dial's numbers are to be multiplied by, as a tachometer's "x1000".
        w->Chart1->setCaption(
            w->ScaleDivisor > 1 ? QStringLiteral("x%1").arg(w->ScaleDivisor) : QString());
    }
}

void Tlogplayback::Timer1Timer()
{
    if (!playsInLogTime()) {
        PlaybackTick();
        return;
    }
    const qint64 now = m_now();
    const int next = m_engine.PlaybackRow();
    const int due = m_clock.dueRow(now);
    if (next == 1 || due >= next) {
        // Rows whose time passed while the last one showed are not shown one by one.
        m_engine.seek(next == 1 ? 1 : due);
        PlaybackTick();
    }
    if (Timer1.isActive()) {
        scheduleNext(now);
    }
}

int Tlogplayback::shownRow() const { return m_shown; }

void Tlogplayback::restartClock()
{
    const qint64 now = m_now();
    const int next = m_engine.PlaybackRow();
    // After the end the next play starts at row 1, due at once.
    m_clock.start(next == 1 ? 1 : std::max(1, next - 1), now,
        speeds[std::clamp(SpeedBox->currentIndex() - 1, 0, 3)]);
    scheduleNext(now);
}

void Tlogplayback::scheduleNext(qint64 now)
{
    const int next = m_engine.PlaybackRow();
    Timer1.setInterval(int(std::clamp<qint64>(m_clock.msUntil(next, now), shortestTick, 60000)));
}

void Tlogplayback::TimeColumnChange(int index)
{
    const Worksheet& sheet = m_book.active();
    m_clock = LogClock();
    m_time = {};
    if (index >= 1 && index <= sheet.LastCol()) {
        m_time = timeColumnOf(sheet, index);
        m_clock.load(sheet, m_time);
    }
    StatusBar1->clearMessage();
    if (givesNoTime()) {
        // The choice stands, so the user sees what was picked; nothing plays by it.
        stop();
        sayNoTime();
        return;
    }
    {
        const QSignalBlocker block(SpeedBox);
        if (!playsInLogTime()) {
            SpeedBox->setCurrentIndex(0);
        } else if (SpeedBox->currentIndex() == 0) {
            SpeedBox->setCurrentIndex(oneTimesSpeed);
        }
    }
    SpinEdit1->setEnabled(!playsInLogTime());
    if (playsInLogTime()) {
        if (Timer1.isActive()) {
            restartClock();
        }
    } else {
        Timer1.setInterval(SpinEdit1->value());
    }
}

void Tlogplayback::SpeedBoxChange(int index)
{
    if (index == 0) {
        TimeColumn->setCurrentIndex(0);
        return;
    }
    if (givesNoTime()) {
        sayNoTime();
        return;
    }
    if (!playsInLogTime()) {
        if (m_foundTimeColumn < 1) {
            // No column to take the log's time from: the rows keep to Update Speed.
            const QSignalBlocker block(SpeedBox);
            SpeedBox->setCurrentIndex(0);
            StatusBar1->showMessage(
                QStringLiteral("No time column found: pick one under Time Column."));
            return;
        }
        TimeColumn->setCurrentIndex(m_foundTimeColumn);
        return;
    }
    if (Timer1.isActive()) {
        restartClock();
    }
}

void Tlogplayback::seekTo(int row)
{
    if (ListBox1->count() == 0) {
        return;
    }
    m_engine.seek(row);
    PlaybackTick();
    if (playsInLogTime() && Timer1.isActive()) {
        restartClock();
    }
}

bool Tlogplayback::givesNoTime() const { return m_time.col > 0 && m_clock.isEmpty(); }

void Tlogplayback::sayNoTime()
{
    // Short enough for the status bar of the window's fixed width.
    StatusBar1->showMessage(
        QStringLiteral("The column \"%1\" holds no times: pick another Time Column.")
            .arg(TimeColumn->currentText()));
}

void Tlogplayback::GoButtonClick() { seekTo(RowBox->value()); }

void Tlogplayback::showPicked(int firstRow)
{
    if (isVisible()) {
        seekTo(firstRow);
    }
}

void Tlogplayback::Timer2Timer()
{
    Timer2.stop();
    if (m_scale) {
        m_scale(this, 1024, 768);
    }
}

void Tlogplayback::Button1Click()
{
    if (Timer1.isActive()) {
        stop();
    } else {
        if (givesNoTime()) {
            sayNoTime();
            return;
        }
        StatusBar1->clearMessage();
        if (playsInLogTime()) {
            restartClock();
        }
        Timer1.start();
        Button1->setText(QStringLiteral("Pause"));
    }
}

void Tlogplayback::Button2Click()
{
    Timer1.stop();
    LoadPlayback();
}

void Tlogplayback::Button3Click() { PlaybackTick(); }

void Tlogplayback::Button4Click() { showFrame(m_engine.previous()); }

void Tlogplayback::Button5Click()
{
    for (const QPointer<TDockableForm>& w : m_slots) {
        if (w && !w->isHidden()) {
            w->bringUp();
        }
    }
}

void Tlogplayback::SpinEdit1Change(int value)
{
    if (!playsInLogTime()) {
        Timer1.setInterval(value);
    }
}

void Tlogplayback::ListBox1Click() { ListBox2->setCurrentRow(ListBox1->currentRow()); }

void Tlogplayback::AddGauge1Click() { AddGauge(); }

bool Tlogplayback::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* press = static_cast<QKeyEvent*>(event);
        const QKeySequence key(press->keyCombination());
        for (const QAction* action : std::as_const(m_keys)) {
            if (action->shortcut() == key) {
                event->ignore();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Tlogplayback::closeEvent(QCloseEvent* event)
{
    Timer1.stop();
    keepLayout();
    hideGauges();
    event->accept();
}

} // namespace pelorix
