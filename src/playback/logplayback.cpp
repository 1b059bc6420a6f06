// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/logplayback.h"

#include "core/objectname.h"
#include "core/screenscale.h"
#include "playback/dockableform.h"
#include "playback/gaugedial.h"
#include "playback/gaugeplacement.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

namespace pelorix {

namespace {

constexpr int initialSlots = 26;

} // namespace

Tlogplayback::Tlogplayback(Session& session, QWidget* parent)
    // A dialog of its parent, the main window, kept above it like the gauges: always on top, it
    // covered the setup window and the main window's dialogs.
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_book(session.book())
    , m_prompts(session.prompts())
    , m_engine(session.book())
{
    setObjectName(QStringLiteral("logplayback"));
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
    FormCreate();
}

Tlogplayback::~Tlogplayback()
{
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
    buttons->addStretch(1);
    body->addLayout(buttons);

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
    hideGauges();
    LoadPlayback();
    show();
    StatusPanel3->setText(m_book.SheetTitle(m_book.Sheet()));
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
    ListBox1->addItems(m_engine.load());
    ListBox2->addItems(m_engine.firstRowTexts());
    for (int k = 0; k < ListBox1->count(); ++k) {
        makeGauge(k);
    }
    if (ListBox1->count() == 0) {
        close();
    }
    ListBox1->setCurrentRow(0);
    ListBox2->setCurrentRow(ListBox1->currentRow());
}

void Tlogplayback::showFrame(const PlaybackFrame& frame)
{
    const int cols = int(frame.texts.size());
    // The same rows as last time: their texts change in place, which costs less than a refill.
    if (ListBox2->count() != cols) {
        ListBox2->clear();
        ListBox2->addItems(frame.texts);
    } else {
        for (int c = 0; c < cols; ++c) {
            QListWidgetItem* item = ListBox2->item(c);
            if (item->text() != frame.texts[c]) {
                item->setText(frame.texts[c]);
            }
        }
    }
    for (int c = 0; c < cols; ++c) {
        TDockableForm* w = slotWindow(c);
        w->showValue(frame.texts[c]);
        w->Chart1->setValue(frame.numbers[std::size_t(c)] / w->ScaleDivisor);
    }
    StatusPanel2->setText(QString::number(frame.row));
    if (frame.endOfData) {
        stop();
    }
    ListBox2->setCurrentRow(ListBox1->currentRow());
}

void Tlogplayback::PlaybackTick() { showFrame(m_engine.tick()); }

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
    }
}

void Tlogplayback::Timer1Timer() { PlaybackTick(); }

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

void Tlogplayback::SpinEdit1Change(int value) { Timer1.setInterval(value); }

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
    hideGauges();
    event->accept();
}

} // namespace pelorix
