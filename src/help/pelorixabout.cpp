// SPDX-License-Identifier: GPL-3.0-or-later
#include "help/pelorixabout.h"

#include "core/objectname.h"
#include "core/version.h"
#include "help/titlewithoutbuttons.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelorix {

// Lays a fixed 320 by 200 picture with texts, see-through click areas and an OK button over it,
// and opens a link when an area is clicked. ClickLabel turns mouse events into signals, the
// constructor ties these to the slots, and the link slots pass an address from m_links to
// m_openUrl. FormCreate runs last in the constructor because it changes labels made before it. The
// box is hidden and shown again rather than rebuilt, so what a click changed in it stays.
ClickLabel::ClickLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
}

// Qt sends the release to the label that was pressed even when the pointer has left it, so the
// rect test lets the user drag off to cancel. A double-click brings two releases, so clicked is
// emitted twice around doubleClicked.
void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
    }
    QLabel::mouseDoubleClickEvent(event);
}

namespace {

// Sized in pixels, not points, so the texts keep fitting the picture and the fixed geometries at
// any font resolution.
QFont pixelFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

} // namespace

TPelorixAbout::TPelorixAbout(Session& session, QWidget* parent, AboutLinks links, UrlOpener openUrl)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_prompts(session.prompts())
    , m_links(std::move(links))
    , m_openUrl(openUrl ? std::move(openUrl)
                        : UrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); }))
{
    setObjectName(QStringLiteral("PelorixAbout"));
    setWindowTitle(QStringLiteral("Kestrel Forge : About"));
    setModal(false);

    // The texts, click areas and button are children of Image1, so their coordinates count from
    // the picture's top left corner.
    Image1 = named(new QLabel, "Image1");
    Image1->setPixmap(QPixmap(QStringLiteral(":/pelorix/about.png")));
    Image1->setFixedSize(320, 200);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image1);
    // The box is as big as its picture, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const QColor light(0xE8, 0xEE, 0xF4);
    Label4 = named(new QLabel(QStringLiteral("Kestrel Forge :  Pelorix"), Image1), "Label4");
    Label4->setFont(pixelFont(16, true));
    setTextColor(Label4, Qt::white);
    Label4->setGeometry(14, 18, 236, 22);

    Label7 = named(new QLabel(Image1), "Label7");
    Label7->setFont(pixelFont(11, true));
    setTextColor(Label7, QColor(0xF5, 0xA2, 0x5D));
    Label7->setAlignment(Qt::AlignCenter);
    Label7->setGeometry(245, 99, 35, 15);

    Label5 = named(
        new QLabel(QStringLiteral("Written by Dana Whitlock for Kestrel Forge"), Image1), "Label5");
    Label5->setFont(pixelFont(11));
    setTextColor(Label5, light);
    Label5->setGeometry(14, 152, 230, 15);

    Label6 = named(new QLabel(QStringLiteral("www.kestrelforge.example"), Image1), "Label6");
    Label6->setFont(pixelFont(11, true));
    setTextColor(Label6, QColor(0x7F, 0xB3, 0xE0));
    Label6->setGeometry(14, 168, 230, 15);

    // Clickable areas lie over the texts; they are made after them, so they are on top.
    Label8 = named(new ClickLabel(QString(64, QLatin1Char(' ')), Image1), "Label8");
    Label8->setCursor(Qt::PointingHandCursor);
    // Covers rows 166 to 183, which takes in Label6's rows 168 to 182.
    Label8->setGeometry(0, 166, 236, 18);

    Label1 = named(new ClickLabel(QString(), Image1), "Label1");
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setGeometry(0, 0, 320, 14);

    Label2 = named(new ClickLabel(QString(), Image1), "Label2");
    Label2->setCursor(Qt::PointingHandCursor);
    // Starts at row 14, where Label1's strip ends, so the two areas do not compete for a click;
    // Label4's text lies beneath.
    Label2->setGeometry(0, 14, 236, 32);

    Label3 = named(new ClickLabel(QString(), Image1), "Label3");
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->setGeometry(130, 184, 80, 16);

    Label9 = named(new ClickLabel(QStringLiteral(" Tune by the log!"), Image1), "Label9");
    Label9->setFont(pixelFont(10, true));
    // A label does not paint its Window colour by itself; without this the white patch would not
    // show.
    Label9->setAutoFillBackground(true);
    QPalette pal = Label9->palette();
    pal.setColor(QPalette::Window, Qt::white);
    // White on white hides the text until Label9Click turns it black.
    pal.setColor(QPalette::WindowText, Qt::white);
    Label9->setPalette(pal);
    Label9->setCursor(Qt::WhatsThisCursor);
    Label9->setGeometry(14, 186, 105, 12);

    Button1 = named(new QPushButton(QStringLiteral("OK"), Image1), "Button1");
    Button1->setDefault(true);
    Button1->setGeometry(250, 166, 60, 24);

    connect(Label1, &ClickLabel::clicked, this, guarded(m_prompts, [this] { Label1Click(); }));
    connect(Label2, &ClickLabel::clicked, this, guarded(m_prompts, [this] { Label2Click(); }));
    connect(Label8, &ClickLabel::clicked, this, guarded(m_prompts, [this] { Label8Click(); }));
    // This area answers a double-click only; a single click on it does nothing.
    connect(
        Label3, &ClickLabel::doubleClicked, this, guarded(m_prompts, [this] { Label3DblClick(); }));
    connect(Label9, &ClickLabel::clicked, this, guarded(m_prompts, [this] { Label9Click(); }));
    connect(Button1, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button1Click(); }));

    FormCreate();
}

// Must run once only: it appends the version to Label4's present text, so a second run would add
// it twice. Label9 shrinks from 105 pixels to a 5-pixel sliver, which Label9Click widens again.
void TPelorixAbout::FormCreate()
{
    Label4->setText(Label4->text() + QLatin1Char(' ') + versionText);
    Label7->setText(versionText);
    Label9->resize(5, Label9->height());
}

void TPelorixAbout::Label1Click() { m_openUrl(QUrl(m_links.otherProductPage)); }

void TPelorixAbout::Label2Click() { m_openUrl(QUrl(m_links.makerHomePage)); }

void TPelorixAbout::Label8Click() { m_openUrl(QUrl(m_links.productPage)); }

void TPelorixAbout::Label3DblClick() { m_openUrl(QUrl(m_links.authorMail)); }

void TPelorixAbout::Label9Click()
{
    setTextColor(Label9, Qt::black);
    Label9->resize(105, Label9->height());
}

void TPelorixAbout::setVisible(bool visible)
{
    // The title bar's hint needs the box's native window, made here and not when the box is
    // built: made before the main window showed, it gave the main window's menu bar and client
    // area native windows of their own, which stayed black once the report pane joined.
    if (visible && !isVisible()) {
        // create makes the native window without showing it, so the hint is in place before the
        // window manager first sees the box. This runs again at each change from hidden to shown.
        create();
        titleWithoutButtons(this);
    }
    QDialog::setVisible(visible);
}

void TPelorixAbout::Button1Click() { hide(); }

} // namespace pelorix
