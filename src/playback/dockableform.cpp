// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/dockableform.h"

#include "core/screenscale.h"
#include "playback/dialeditor.h"
#include "playback/dockmanager.h"
#include "playback/gaugedial.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace pelorix {

TDockableForm::TDockableForm(DockManager& docks, Prompts& prompts)
    // A tool window of the main window (the dock manager's owner): above it, not above
    // everything, and not in the task bar.
    : QWidget(docks.owner(), Qt::Tool)
    , m_docks(docks)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("DockableForm"));
    setFont(designPixelFont(QStringLiteral("MS Sans Serif"), 10, false));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(2);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(designPixelFont(QStringLiteral("MS Sans Serif"), 13, true));
    Label2->setAlignment(Qt::AlignCenter);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(designPixelFont(QStringLiteral("MS Sans Serif"), 32, true));
    Label1->setAlignment(Qt::AlignCenter);
    Chart1 = new GaugeDial(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    m_layout->addWidget(Label2);
    m_layout->addWidget(Label1);
    m_layout->addWidget(Chart1, 0, Qt::AlignHCenter);
    // Docked in a taller pane, the gauge keeps to the top.
    m_layout->addStretch(1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    OpenVisualGauge1 = PopupMenu1->addAction(QStringLiteral("&Toggle Visual Gauge"));
    OpenVisualGauge1->setObjectName(QStringLiteral("OpenVisualGauge1"));
    connect(OpenVisualGauge1, &QAction::triggered, this,
        guarded(m_prompts, [this] { OpenVisualGauge1Click(); }));
    // What a click on the value or on the dial opens, reached from the menu by keyboard.
    Font1 = PopupMenu1->addAction(QStringLiteral("&Font..."));
    Font1->setObjectName(QStringLiteral("Font1"));
    connect(Font1, &QAction::triggered, this, guarded(m_prompts, [this] { Label1Click(); }));
    EditGauge1 = PopupMenu1->addAction(QStringLiteral("&Edit Gauge..."));
    EditGauge1->setObjectName(QStringLiteral("EditGauge1"));
    connect(EditGauge1, &QAction::triggered, this, guarded(m_prompts, [this] { Chart1Click(); }));
    TickNumbers1 = PopupMenu1->addAction(QStringLiteral("&Numbers on the Ticks"));
    TickNumbers1->setObjectName(QStringLiteral("TickNumbers1"));
    TickNumbers1->setCheckable(true);
    connect(TickNumbers1, &QAction::toggled, Chart1, &GaugeDial::setTickNumbers);
    connect(Chart1, &GaugeDial::tickNumbersChanged, TickNumbers1, &QAction::setChecked);

    connect(Chart1, &GaugeDial::clicked, this, guarded(m_prompts, [this] { Chart1Click(); }));

    watch(this);
    watch(Label1);
    watch(Label2);
    watch(Chart1);
    m_docks.registerWindow(this);
    FormCreate();
}

TDockableForm::~TDockableForm() { emit aboutToBeDestroyed(); }

DockHost* TDockableForm::host() const { return m_docks.hostOf(this); }

void TDockableForm::FormCreate()
{
    Chart1->hide();
    Chart1->setValue(0);
}

void TDockableForm::watch(QWidget* widget) { widget->installEventFilter(this); }

void TDockableForm::showValue(const QString& text)
{
    if (Label1->text() == text) {
        return;
    }
    Label1->setText(text);
    // Only grow while playing: a window that fits every new text would resize, repaint and
    // jitter on every tick.
    if (isWindow()) {
        const QSize hint = sizeHint();
        if (hint.width() > width() || hint.height() > height()) {
            resize(hint.expandedTo(size()));
        }
    }
}

void TDockableForm::fitToContent()
{
    if (isWindow()) {
        m_layout->activate();
        resize(sizeHint().expandedTo(QSize(titleRoom(), 0)));
    }
}

int TDockableForm::titleRoom() const
{
    // A window that fits only its labels leaves the window manager no room for the heading in
    // its title bar, which then reads "...": the title's text and about four title-bar
    // buttons' worth beside it.
    const QFontMetrics title(QApplication::font());
    return title.horizontalAdvance(windowTitle()) + 4 * title.height();
}

void TDockableForm::setDialVisible(bool visible)
{
    Chart1->setVisible(visible);
    fitToContent();
}

void TDockableForm::bringUp()
{
    show();
    raise();
    emit broughtUp();
}

void TDockableForm::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    emit visibilityChanged();
}

void TDockableForm::makeFloating(QPoint globalPos, QSize size)
{
    setParent(m_docks.owner(), Qt::Tool);
    m_dockSite = true;
    move(globalPos);
    resize(size.isValid() ? size : sizeHint());
}

void TDockableForm::Label1Click()
{
    // Made on first use: a font dialog takes milliseconds to build, and playback makes its
    // gauge windows anew on every Open and Reset.
    if (!FontDialog1) {
        FontDialog1 = new QFontDialog(this);
        FontDialog1->setObjectName(QStringLiteral("FontDialog1"));
        FontDialog1->setOption(QFontDialog::DontUseNativeDialog);
        FontDialog1->setCurrentFont(designPixelFont(QStringLiteral("MS Sans Serif"), 11, false));
        connect(FontDialog1, &QFontDialog::fontSelected, this,
            guarded(m_prompts, [this](const QFont& f) {
                Label1->setFont(f);
                fitToContent();
            }));
    }
    FontDialog1->open();
}

void TDockableForm::OpenVisualGauge1Click() { setDialVisible(Chart1->isHidden()); }

void TDockableForm::Chart1Click()
{
    if (!ChartEditor1) {
        ChartEditor1 = new DialEditor(Chart1, m_prompts, this);
        ChartEditor1->setObjectName(QStringLiteral("ChartEditor1"));
    }
    ChartEditor1->load(ScaleDivisor);
    ChartEditor1->open();
}

bool TDockableForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            m_pressed = true;
            m_dragging = false;
            m_pressGlobal = e->globalPosition().toPoint();
            m_pressOffset = m_pressGlobal - (isWindow() ? pos() : mapToGlobal(QPoint(0, 0)));
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!m_pressed) {
            break;
        }
        const QPoint global = e->globalPosition().toPoint();
        if (!m_dragging
            && (global - m_pressGlobal).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            grabMouse();
        }
        if (m_dragging) {
            m_docks.dragMove(this, global, m_pressOffset);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) {
            break;
        }
        const bool dragged = m_dragging;
        m_pressed = false;
        m_dragging = false;
        if (dragged) {
            releaseMouse();
            m_docks.dragEnd(this, e->globalPosition().toPoint(), m_pressOffset);
            return true;
        }
        if (watched == Label1 && Label1->rect().contains(e->position().toPoint())) {
            Label1Click();
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TDockableForm::showEvent(QShowEvent* event)
{
    m_docks.raised(this);
    QWidget::showEvent(event);
}

void TDockableForm::closeEvent(QCloseEvent* event)
{
    // The host hears of it through setVisible when the close hides the window.
    event->accept();
}

void TDockableForm::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu1->popup(event->globalPos());
}

} // namespace pelorix
