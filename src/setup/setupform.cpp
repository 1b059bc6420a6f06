// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/setupform.h"

#include "core/numbers.h"
#include "core/objectname.h"
#include "setup/csvassociation.h"
#include "setup/installfiles.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace pelorix {

namespace {

// The message names the file looked for, so the user knows what is missing and where.
QString themeFileError(const QString& path)
{
    return QStringLiteral("Error loading Pelorix Theme file \"%1\"")
        .arg(QDir::toNativeSeparators(path));
}

QPushButton* button(const QString& caption, const char* name)
{
    return named(new QPushButton(caption), name);
}

// Colours of the theme store are red + green * 256 + blue * 65536.
QColor fromStoreColor(quint32 color)
{
    // The low byte is red: 13132850 is hex C86432, which gives red 50, green 100 and blue 200.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// The reverse of fromStoreColor; any transparency is dropped. White gives 255 + 65280 + 16711680 =
// 16777215.
quint32 toStoreColor(const QColor& color)
{
    return quint32(color.red()) + quint32(color.green()) * 256 + quint32(color.blue()) * 65536;
}

// Lightness is the middle of the strongest and the weakest component. Red 200, green 100, blue 50
// gives 125 and so white text; a grey of 200 gives black text.
void paintBox(QLineEdit* box, quint32 color)
{
    const QColor base = fromStoreColor(color);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, base);
    // The caption stays readable on dark colours.
    palette.setColor(QPalette::Text, base.lightness() < 128 ? Qt::white : Qt::black);
    box->setPalette(palette);
}

// The FTP page's picture: a server with an arrow going up to it.
QPixmap uploadPicture()
{
    QPixmap pixmap(64, 64);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    for (int i = 0; i < 2; ++i) {
        const QRectF slot(26, 6 + i * 14, 34, 11);
        p.setBrush(QColor(190, 196, 204));
        p.drawRoundedRect(slot, 2, 2);
        p.setBrush(QColor(60, 200, 90));
        p.drawEllipse(QPointF(slot.right() - 6, slot.center().y()), 2, 2);
    }
    p.setBrush(QColor(30, 110, 210));
    QPainterPath arrow;
    arrow.moveTo(12, 28);
    arrow.lineTo(24, 42);
    arrow.lineTo(16, 42);
    arrow.lineTo(16, 58);
    arrow.lineTo(8, 58);
    arrow.lineTo(8, 42);
    arrow.lineTo(0, 42);
    arrow.closeSubpath();
    p.drawPath(arrow);
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(30, 40, 28, 20));
    p.drawLine(QPointF(34, 46), QPointF(54, 46));
    p.drawLine(QPointF(34, 51), QPointF(54, 51));
    p.drawLine(QPointF(34, 56), QPointF(48, 56));
    return pixmap;
}

} // namespace

// Builds the widgets and connects them, but fills in no settings; FormCreate does that and has to
// run before the form is of use. From then on the fields hold the user's edits, m_rec the settings
// and m_themes the themes. Edits reach m_rec or the theme file through the Apply buttons, each of
// which covers its own page. Handlers run inside guarded, which is given the prompts.
TSetupForm::TSetupForm(
    Session& session, ThemeList& themes, const PasswordKeeper& passwords, QWidget* parent)
    : QDialog(parent)
    , m_themes(themes)
    , m_rec(session.settings())
    , m_prompts(session.prompts())
    , m_passwords(passwords)
{
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(QStringLiteral("Kestrel Forge : Pelorix Setup"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
        | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(false);

    ColorDialog1 = named(new QColorDialog(this), "ColorDialog1");
    // The program's own dialog always shows the custom colours, on every desktop.
    ColorDialog1->setOption(QColorDialog::DontUseNativeDialog);

    PageControl1 = named(new QTabWidget, "PageControl1");
    // The pages have to be built before the connections below, because the build methods create
    // the buttons and the list that are connected.
    TabSheet1 = buildSetupPage();
    TabSheet2 = buildThemesPage();
    TabSheet3 = buildFtpPage();
    TabSheet4 = buildOptionsPage();
    PageControl1->addTab(TabSheet1, QStringLiteral("&Setup"));
    PageControl1->addTab(TabSheet2, QStringLiteral("&Themes"));
    PageControl1->addTab(TabSheet3, QStringLiteral("&FTP"));
    PageControl1->addTab(TabSheet4, QStringLiteral("&Default Options"));
    PageControl1->setCurrentIndex(0);

    // The dialog sizes itself to its pages; a large desktop font on a small screen makes them
    // scroll inside it rather than push it off the screen.
    m_pages = new QScrollArea;
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->setWidgetResizable(true);
    m_pages->setFrameShape(QFrame::NoFrame);
    m_pages->setWidget(PageControl1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    connect(Button1, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button3Click(); }));
    connect(Button8, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button8Click(); }));
    connect(Button10, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button10Click(); }));
    connect(Button4, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button4Click(); }));
    connect(Button5, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button5Click(); }));
    connect(Button6, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button6Click(); }));
    connect(Button7, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button7Click(); }));
    connect(Button9, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button9Click(); }));

    // A new entry shows the theme; a click on the entry already shown shows it again, which
    // drops edits not yet applied. Entries changed by the program itself are not shown here.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this,
        guarded(m_prompts, [this] { ListBox1Click(); }));
    connect(ListBox1, &QListWidget::itemClicked, this,
        guarded(m_prompts, [this](QListWidgetItem* item) {
            // By the time of the click the selection has already moved, so the row is compared
            // with the one eventFilter noted at the press. With row 2 shown, a click on 2 loads it
            // again; a click on 3 is loaded by the selection change alone.
            if (ListBox1->row(item) == m_rowBeforePress) {
                ListBox1Click();
            }
        }));
    // Mouse presses in a list go to its viewport, not to the list widget itself.
    ListBox1->viewport()->installEventFilter(this);
    connect(&m_themes, &ThemeList::changed, this, guarded(m_prompts, [this] { fillListBox(); }));
}

QWidget* TSetupForm::buildSetupPage()
{
    auto* page = named(new QWidget, "TabSheet1");
    auto* grid = new QGridLayout(page);
    installpath = named(new QLineEdit, "installpath");
    loadpath = named(new QLineEdit, "loadpath");
    savepath = named(new QLineEdit, "savepath");
    Button1 = button(QStringLiteral("Set Path"), "Button1");
    Button2 = button(QStringLiteral("Set Path"), "Button2");
    Button3 = button(QStringLiteral("Set Path"), "Button3");
    const std::array rows { std::tuple(QStringLiteral("Install Path"), installpath, Button1),
        std::tuple(QStringLiteral("Load Path"), loadpath, Button2),
        std::tuple(QStringLiteral("Save Path"), savepath, Button3) };
    // r runs on past the loop: the paths take rows 0 to 2, the folder tree row 3 and the buttons
    // row 4.
    int r = 0;
    for (const auto& [caption, edit, setPath] : rows) {
        edit->setMinimumWidth(320);
        auto* label = new QLabel(caption);
        label->setBuddy(edit);
        // The three buttons read alike; each says which path it sets.
        setPath->setAccessibleDescription(
            QStringLiteral("Puts the folder selected below into %1").arg(caption));
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
        grid->addWidget(setPath, r, 2);
        ++r;
    }

    // The model gets the form as its parent because a view doesn't take ownership of the model it
    // is given.
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    // The model reads no folders until a root path is set; the empty path stands for the top,
    // above the drives.
    m_folders->setRootPath(QString());
    ShellTreeView1 = named(new QTreeView, "ShellTreeView1");
    ShellTreeView1->setAccessibleName(QStringLiteral("Folders"));
    ShellTreeView1->setAccessibleDescription(
        QStringLiteral("The folder that Set Path puts into a path"));
    ShellTreeView1->setModel(m_folders);
    ShellTreeView1->setHeaderHidden(true);
    // Column 0 is the name. Size, type and date would only take room from the folder names.
    for (int column = 1; column < m_folders->columnCount(); ++column) {
        ShellTreeView1->hideColumn(column);
    }
    ShellTreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ShellTreeView1->setMinimumSize(420, 240);
    ShellTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ShellTreeView1, &QWidget::customContextMenuRequested, this,
        guarded(m_prompts, [this](const QPoint& pos) {
            // A right click moves the selection to the folder under the mouse, which
            // selectedFolder then returns. On blank space the index is invalid and the selection
            // stays.
            const QModelIndex index = ShellTreeView1->indexAt(pos);
            if (index.isValid()) {
                ShellTreeView1->setCurrentIndex(index);
            }
        }));
    grid->addWidget(ShellTreeView1, r++, 0, 1, 3);

    Button8 = button(QStringLiteral("&Apply"), "Button8");
    Button10 = button(QStringLiteral("Set .&CSV File Type"), "Button10");
    Button8->setAccessibleDescription(QStringLiteral("Saves the three paths"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button10);
    buttons->addStretch();
    buttons->addWidget(Button8);
    grid->addLayout(buttons, r, 0, 1, 3);
    return page;
}

QWidget* TSetupForm::buildThemesPage()
{
    auto* page = named(new QWidget, "TabSheet2");
    auto* outer = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);

    // The list has to exist before the example boxes get their event filter below, because
    // eventFilter reads ListBox1 for every event it sees.
    ListBox1 = named(new QListWidget, "ListBox1");
    ListBox1->setAccessibleName(QStringLiteral("Themes"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setMinimumWidth(180);
    top->addWidget(ListBox1);

    auto* grid = new QGridLayout;
    top->addLayout(grid);
    title = named(new QLineEdit, "title");
    same = named(new QLineEdit, "same");
    down = named(new QLineEdit, "down");
    up = named(new QLineEdit, "up");
    textcolor1 = named(new QLineEdit, "textcolor1");
    textcolor2 = named(new QLineEdit, "textcolor2");
    textcolor3 = named(new QLineEdit, "textcolor3");
    textcolor4 = named(new QLineEdit, "textcolor4");
    toprow = named(new QLineEdit, "toprow");
    // The order is that of a Theme's entries, which ListBox1Click and editedTheme copy by index.
    // Entry 0 is the title and has no example box, so box i belongs to edit i + 1 throughout the
    // form.
    m_themeEdits
        = { title, same, down, up, textcolor1, textcolor2, textcolor3, textcolor4, toprow };

    const char* boxNames[]
        = { "Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8" };
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        auto* box = named(new QLineEdit(QStringLiteral("Example Color")), boxNames[i]);
        box->setReadOnly(true);
        box->setCursor(Qt::PointingHandCursor);
        // Reached with Tab like the edits; Space or Enter opens the colour dialog.
        box->setFocusPolicy(Qt::StrongFocus);
        box->installEventFilter(this);
        m_boxes[i] = box;
        // The example follows a colour as it is typed, once it is a whole one; half typed or
        // mistyped it keeps the last colour it showed, without an error box in between.
        connect(m_themeEdits[i + 1], &QLineEdit::textEdited, box,
            guarded(m_prompts, [box](const QString& text) {
                // "#1A2B3C" is painted; "#1A2B3" and "1A2B3C" are not.
                static const QRegularExpression colour(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
                if (colour.match(text).hasMatch()) {
                    paintBox(box, HexToColor(text));
                }
            }));
    }
    // These are second names for the same boxes. Edit1 shows the colour of same, not of title.
    Edit1 = m_boxes[0];
    Edit2 = m_boxes[1];
    Edit3 = m_boxes[2];
    Edit4 = m_boxes[3];
    Edit5 = m_boxes[4];
    Edit6 = m_boxes[5];
    Edit7 = m_boxes[6];
    Edit8 = m_boxes[7];

    const QString captions[] = { QStringLiteral("Theme Title"), QStringLiteral("Same Color"),
        QStringLiteral("Down Value"), QStringLiteral("Up Value"), QStringLiteral("Text Color 1"),
        QStringLiteral("Text Color 2"), QStringLiteral("Text Color 3"),
        QStringLiteral("Text Color 4"), QStringLiteral("Top Row Color") };
    // The captions follow the order of m_themeEdits. Row 0 gets no box; row 1, "Same Color", gets
    // m_boxes[0].
    for (int i = 0; i < 9; ++i) {
        auto* label = new QLabel(captions[i]);
        label->setBuddy(m_themeEdits[size_t(i)]);
        grid->addWidget(label, i, 0);
        grid->addWidget(m_themeEdits[size_t(i)], i, 1);
        if (i > 0) {
            QLineEdit* box = m_boxes[size_t(i - 1)];
            box->setAccessibleName(captions[i] + QStringLiteral(" Example"));
            box->setAccessibleDescription(
                QStringLiteral("Space opens the colour dialog for %1").arg(captions[i]));
            grid->addWidget(box, i, 2);
        }
    }

    Button4 = button(QStringLiteral("&Add Theme"), "Button4");
    Button5 = button(QStringLiteral("De&lete Theme"), "Button5");
    Button6 = button(QStringLiteral("Apply &Changes"), "Button6");
    Button6->setAccessibleDescription(QStringLiteral("Writes the themes to the theme file"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button4);
    buttons->addWidget(Button5);
    buttons->addStretch();
    buttons->addWidget(Button6);
    outer->addLayout(buttons);
    return page;
}

QWidget* TSetupForm::buildFtpPage()
{
    auto* page = named(new QWidget, "TabSheet3");
    auto* outer = new QHBoxLayout(page);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    ftpsite = named(new QLineEdit, "ftpsite");
    ftpuser = named(new QLineEdit, "ftpuser");
    ftppassword = named(new QLineEdit, "ftppassword");
    ftppassword->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk shown for each letter of the password.
    ftppassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    ftpport = named(new QLineEdit, "ftpport");
    ftpprotocol = named(new QComboBox, "ftpprotocol");
    // Each item carries its protocol text as data. FormCreate finds the item by that text and
    // Button7Click stores it, so captions can be reworded without touching saved settings.
    ftpprotocol->addItem(QStringLiteral("FTP"), ftpProtocolText(FtpProtocol::Ftp));
    ftpprotocol->addItem(QStringLiteral("FTP with TLS (explicit, data protected)"),
        ftpProtocolText(FtpProtocol::FtpTls));
    ftpprotocol->addItem(QStringLiteral("SFTP (SSH)"), ftpProtocolText(FtpProtocol::Sftp));
    const std::array rows { std::pair(
                                QStringLiteral("&Protocol"), static_cast<QWidget*>(ftpprotocol)),
        std::pair(QStringLiteral("FTP Site"), static_cast<QWidget*>(ftpsite)),
        std::pair(QStringLiteral("FTP Username"), static_cast<QWidget*>(ftpuser)),
        std::pair(QStringLiteral("FTP Password"), static_cast<QWidget*>(ftppassword)),
        std::pair(QStringLiteral("FTP Port"), static_cast<QWidget*>(ftpport)) };
    // The five fields take rows 0 to 4, the check box row 5 and the button row 6; row 7 takes the
    // spare height.
    int r = 0;
    for (const auto& [caption, field] : rows) {
        field->setMinimumWidth(260);
        auto* label = new QLabel(caption);
        label->setBuddy(field);
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r, 1);
        ++r;
    }
    ftptempname = named(
        new QCheckBox(QStringLiteral("Upload under a temporary &name, renamed when complete")),
        "ftptempname");
    ftptempname->setToolTip(QStringLiteral("A broken upload then never leaves part of a file "
                                           "under the real name. Turn it off for servers that "
                                           "do not allow renaming."));
    grid->addWidget(ftptempname, r++, 1);
    // The port follows the protocol while it shows a standard port the user did not type.
    connect(
        ftpport, &QLineEdit::textEdited, this, guarded(m_prompts, [this] { m_portTyped = true; }));
    connect(ftpprotocol, &QComboBox::currentIndexChanged, this, guarded(m_prompts, [this] {
        const QString port = ftpport->text().trimmed();
        FtpProtocol protocol = FtpProtocol::Ftp;
        ftpProtocolOf(ftpprotocol->currentData().toString(), protocol);
        // Both conditions are needed. An account loaded with port 2121 keeps it although nothing
        // was typed, and a 21 typed by the user stays when the protocol changes. An untouched 21
        // or 22 gives way to the new protocol's standard port.
        if (!m_portTyped
            && (port.isEmpty() || port == QLatin1String("21") || port == QLatin1String("22"))) {
            ftpport->setText(QString::number(defaultFtpPort(protocol)));
        }
    }));
    Button7 = button(QStringLiteral("Apply &Changes"), "Button7");
    Button7->setAccessibleDescription(QStringLiteral("Saves the FTP account"));
    grid->addWidget(Button7, r, 1, Qt::AlignRight);
    grid->setRowStretch(r + 1, 1);

    Image1 = named(new QLabel, "Image1");
    Image1->setPixmap(uploadPicture());
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    outer->addWidget(Image1);
    return page;
}

QWidget* TSetupForm::buildOptionsPage()
{
    auto* page = named(new QWidget, "TabSheet4");
    auto* layout = new QVBoxLayout(page);
    CheckBox1 = named(new QCheckBox(QStringLiteral("T&rim Log Items")), "CheckBox1");
    Button9 = button(QStringLiteral("&Apply"), "Button9");
    Button9->setAccessibleDescription(QStringLiteral("Saves the default options"));
    layout->addWidget(CheckBox1);
    layout->addStretch();
    layout->addWidget(Button9, 0, Qt::AlignRight);
    return page;
}

// Has to be called before FormCreate, the one place that uses the function; without it no scaling
// is done.
void TSetupForm::setScaleToScreen(std::function<void(QWidget*, int, int)> scale)
{
    m_scale = std::move(scale);
}

// The themes are loaded first: when that fails the user gets a message, the result is false and
// the fields are left unfilled. Otherwise the first theme is shown, the settings are put into the
// fields and the form is fitted to the screen.
bool TSetupForm::FormCreate()
{
    const QString path = themeFilePath(m_rec.installFolder);
    try {
        m_themes.load(path);
    } catch (const Error&) {
        m_prompts.error(themeFileError(path));
        return false;
    }
    // selectTheme sends no signal, so ListBox1Click is called below to put the theme into the
    // edits.
    selectTheme(0);
    emit quickThemesChanged();
    hide();
    ListBox1Click();

    installpath->setText(m_rec.installFolder);
    loadpath->setText(m_rec.loadFolder);
    savepath->setText(m_rec.saveFolder);
    ftpsite->setText(m_rec.ftpHost);
    ftpuser->setText(m_rec.ftpUser);
    // A password that can't be opened is reported, but the result is ignored on purpose here: the
    // remaining fields are still filled.
    reportErrors(
        m_prompts, [this] { ftppassword->setText(m_passwords.open(m_rec.ftpPasswordToken)); });
    FtpProtocol protocol = FtpProtocol::Ftp;
    ftpProtocolOf(m_rec.ftpProtocol, protocol);
    {
        // Without the blocker the handler for a changed protocol would run while the form is still
        // being filled and judge the port text from before.
        const QSignalBlocker quiet(ftpprotocol);
        ftpprotocol->setCurrentIndex(ftpprotocol->findData(ftpProtocolText(protocol)));
    }
    // A first run has no port yet (0, which the FTP page refuses): the standard one is shown.
    ftpport->setText(
        QString::number(m_rec.ftpPort == 0 ? defaultFtpPort(protocol) : m_rec.ftpPort));
    // A port typed before this load no longer counts. setText doesn't set the flag again, because
    // it sends no textEdited.
    m_portTyped = false;
    ftptempname->setChecked(m_rec.ftpTemporaryName);
    CheckBox1->setChecked(m_rec.trimLog != 0);

    // Scaling comes before the fitting, which measures the pages at the size they have by then.
    if (m_scale) {
        m_scale(this, 1024, 768);
    }
    // Centred at the size it has now, as fitting it to the screen does.
    fitToScreen(true);
    return true;
}

// Gives the dialog the size its pages ask for, cut to the screen's free area. The size is fixed,
// so the user can't change it, and what doesn't fit is reached by the scroll area.
void TSetupForm::fitToScreen(bool centre)
{
    const QMargins margins = layout()->contentsMargins();
    QSize wanted = PageControl1->sizeHint().grownBy(margins);
    const QScreen* shown = screen();
    // Without a screen there is nothing to fit to, so the pages get their full size.
    if (!shown) {
        setFixedSize(wanted);
        return;
    }
    // Room for the window manager's frame and title bar.
    const QRect free = shown->availableGeometry();
    const QSize room = free.size() - QSize(16, 48);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // A vertical scroll bar takes width from the pages, so it is added. With room for 1008 by 680
    // and a bar of 16, pages of 700 by 720 give a dialog of 716 by 680.
    if (wanted.height() > room.height()) {
        wanted.rwidth() += bar;
    }
    // Tested after the vertical bar was added, because that bar alone can make the dialog too
    // wide.
    if (wanted.width() > room.width()) {
        wanted.rheight() += bar;
    }
    setFixedSize(wanted.boundedTo(room));
    QRect frame = frameGeometry();
    // When merely shown again, a dialog that lies wholly on the screen stays where the user put
    // it; one that sticks out is centred.
    if (centre || !free.contains(frame)) {
        frame.moveCenter(free.center());
        move(frame.topLeft());
    }
}

void TSetupForm::showEvent(QShowEvent* event)
{
    // Fitted again at each show, since the screen or the size of the pages may have changed since
    // FormCreate.
    fitToScreen(false);
    QDialog::showEvent(event);
}

// Rebuilds the list and selects the same row number again, without signals, so unsaved edits in
// the fields aren't overwritten. The row is kept by number, not by title: if row 4 of five was
// selected and one entry goes, 4 is out of range and nothing is selected.
void TSetupForm::fillListBox()
{
    const QSignalBlocker block(ListBox1);
    const int row = ListBox1->currentRow();
    ListBox1->clear();
    ListBox1->addItems(m_themes.titles());
    if (row >= 0 && row < ListBox1->count()) {
        ListBox1->setCurrentRow(row);
    }
}

// Moves the selection without loading the theme into the edits; a caller that wants it shown calls
// ListBox1Click afterwards. A row of -1 selects nothing.
void TSetupForm::selectTheme(int row)
{
    const QSignalBlocker block(ListBox1);
    ListBox1->setCurrentRow(row);
    if (row < 0) {
        ListBox1->clearSelection();
    }
}

// Goes by the selection rather than the current row, as a list can have a current row that isn't
// selected. The result is -1 or a valid index into m_themes, even if the list box holds more rows
// than there are themes.
int TSetupForm::selectedTheme() const
{
    const QList<QListWidgetItem*> items = ListBox1->selectedItems();
    if (items.isEmpty()) {
        return -1;
    }
    const int row = ListBox1->row(items.first());
    return row < m_themes.count() ? row : -1;
}

// Takes the texts as they stand, without checking that the colours can be read.
Theme TSetupForm::editedTheme() const
{
    Theme theme;
    for (size_t i = 0; i < theme.size(); ++i) {
        theme[i] = m_themeEdits[i]->text();
    }
    return theme;
}

// Returns an empty text when no folder is selected.
QString TSetupForm::selectedFolder() const
{
    const QModelIndexList rows = ShellTreeView1->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return QString();
    }
    return QDir::toNativeSeparators(m_folders->filePath(rows.first()));
}

void TSetupForm::Button1Click() { installpath->setText(selectedFolder()); }

void TSetupForm::Button2Click() { loadpath->setText(selectedFolder()); }

void TSetupForm::Button3Click() { savepath->setText(selectedFolder()); }

void TSetupForm::Button8Click()
{
    // Without its theme file the program cannot start, so an install folder that has none
    // is taken only once the current theme file (and help pages) are copied there.
    const QString folder = QDir::fromNativeSeparators(installpath->text());
    // No question is asked for an empty path, for the present folder or for a folder that has a
    // theme file. QFileInfo compares the files meant rather than the texts, so another spelling of
    // the present folder counts as the same.
    if (!folder.isEmpty() && QFileInfo(folder) != QFileInfo(m_rec.installFolder)
        && !QFileInfo::exists(themeFilePath(folder))) {
        const QString question
            = QStringLiteral("The folder \"%1\" holds no theme file (pelorix.thm), without which "
                             "Pelorix cannot start. Copy the current theme file and help pages "
                             "there?\n\nNo keeps the install folder \"%2\".")
                  .arg(QDir::toNativeSeparators(folder),
                      QDir::toNativeSeparators(m_rec.installFolder));
        // The copy runs only after a yes. A no and a failed copy end alike: the old folder goes
        // back into the field, which is read below, so the load and save paths are still saved.
        if (!m_prompts.confirm(question, Prompts::Buttons::YesNo)
            || !reportErrors(m_prompts, [&] { copyInstallFiles(m_rec.installFolder, folder); })) {
            installpath->setText(m_rec.installFolder);
        }
    }
    m_rec.installFolder = installpath->text();
    m_rec.loadFolder = loadpath->text();
    m_rec.saveFolder = savepath->text();
    saveSettings();
}

void TSetupForm::Button7Click()
{
    int port = 0;
    try {
        port = textToInt(ftpport->text());
    } catch (const Error&) {
        // Text that isn't a number becomes 0, which the range test below refuses with the same
        // message as 0 or 70000.
        port = 0;
    }
    if (port < 1 || port > 65535) {
        m_prompts.error(QStringLiteral("FTP Port must be a whole number from 1 to 65535."));
        return;
    }
    QString token;
    // The password is protected before the first change to m_rec, so a failure here leaves the
    // whole account as it was.
    if (!reportErrors(m_prompts, [&] { token = m_passwords.protect(ftppassword->text()); })) {
        return;
    }
    m_rec.ftpUser = ftpuser->text();
    m_rec.ftpPasswordToken = token;
    m_rec.ftpHost = ftpsite->text();
    m_rec.ftpPort = port;
    m_rec.ftpProtocol = ftpprotocol->currentData().toString();
    m_rec.ftpTemporaryName = ftptempname->isChecked();
    saveSettings();
}

void TSetupForm::saveSettings()
{
    // Both steps share one error report: if the password can't be sealed, the settings aren't
    // saved at all.
    reportErrors(m_prompts, [this] {
        // A password read in the clear or kept an older way goes back protected.
        m_rec.ftpPasswordToken = m_passwords.sealAnew(m_rec.ftpPasswordToken);
        SaveSettings(m_rec);
    });
}

void TSetupForm::Button9Click()
{
    m_rec.trimLog = CheckBox1->isChecked() ? 1 : 0;
    saveSettings();
}

void TSetupForm::ListBox1Click()
{
    const int row = selectedTheme();
    // With nothing selected the edits and boxes keep what they show.
    if (row < 0) {
        return;
    }
    const Theme& theme = m_themes.at(row);
    for (size_t i = 0; i < theme.size(); ++i) {
        m_themeEdits[i]->setText(theme[i]);
    }
    // The first colour that cannot be read ends the painting; later boxes keep their colour.
    reportErrors(m_prompts, [this] {
        // Reads the colours back from the edits just filled; setText doesn't trigger the painting
        // connected to textEdited.
        for (size_t i = 0; i < m_boxes.size(); ++i) {
            paintBox(m_boxes[i], HexToColor(m_themeEdits[i + 1]->text()));
        }
    });
}

void TSetupForm::pickColor(int box)
{
    // m_lastColor is shared by the eight boxes, so the dialog opens with the colour picked last,
    // whichever box that was for.
    ColorDialog1->setCurrentColor(m_lastColor);
    // A cancelled dialog leaves the edit, the box and m_lastColor unchanged.
    if (ColorDialog1->exec() != QDialog::Accepted) {
        return;
    }
    m_lastColor = ColorDialog1->selectedColor();
    const quint32 color = toStoreColor(m_lastColor);
    // The edit gets the text and the box is painted from the same number. The theme itself changes
    // when Button6Click collects the edits.
    m_themeEdits[size_t(box) + 1]->setText(QLatin1Char('#') + ColorToHex(color));
    paintBox(m_boxes[size_t(box)], color);
}

// The number is the index of the box, one less than in the method's name. pickColor(0) paints
// Edit1 and fills m_themeEdits[1], which is same.
void TSetupForm::Edit1Click() { pickColor(0); }

void TSetupForm::Edit2Click() { pickColor(1); }

void TSetupForm::Edit3Click() { pickColor(2); }

void TSetupForm::Edit4Click() { pickColor(3); }

void TSetupForm::Edit5Click() { pickColor(4); }

void TSetupForm::Edit6Click() { pickColor(5); }

void TSetupForm::Edit7Click() { pickColor(6); }

void TSetupForm::Edit8Click() { pickColor(7); }

void TSetupForm::Button4Click()
{
    if (!m_prompts.confirm(QStringLiteral("Create a new Pelorix Theme?"))) {
        return;
    }
    Theme theme = newTheme();
    // Only the title is set here; the colours are those newTheme gives.
    theme[0] = QStringLiteral("- New Theme -");
    m_themes.append(theme);
}

void TSetupForm::Button5Click()
{
    if (!m_prompts.confirm(QStringLiteral("Delete selected Pelorix Theme?"))) {
        return;
    }
    m_themes.removeAt(selectedTheme());
    // With nothing selected, Button6Click puts no edits into the list, so the deleted theme's
    // texts still in the fields aren't written over another theme.
    selectTheme(-1);
}

// Saves the list together with the edits of the selected theme, then loads the file again, so that
// the program goes on with what was really written. Afterwards the first theme is selected and
// shown, whichever was edited.
void TSetupForm::Button6Click()
{
    // The edited theme goes into a copy, so a file that cannot be written leaves the list as
    // it was.
    std::vector<Theme> themes = m_themes.themes();
    const int row = selectedTheme();
    // Edits belong to the selected row; without one the themes are written as they are.
    if (row >= 0) {
        themes[size_t(row)] = editedTheme();
    }
    const QString path = themeFilePath(m_rec.installFolder);
    if (!reportErrors(m_prompts, [&] { SaveThemes(path, themes); })) {
        return;
    }
    // Unlike a failed save, which leaves the loaded themes in use, a failed load is passed on as
    // fatalThemeError after the message.
    try {
        m_themes.load(path);
    } catch (const Error&) {
        m_prompts.error(themeFileError(path));
        emit fatalThemeError();
        return;
    }
    selectTheme(0);
    ListBox1Click();
    emit quickThemesChanged();
}

void TSetupForm::Button10Click()
{
    // Registers the program that is running now, by its full path; after a move to another folder
    // the button has to be used again.
    reportErrors(
        m_prompts, [] { registerCsvAssociation(QCoreApplication::applicationFilePath()); });
}

// Serves two kinds of widget: it notes the selected theme when the mouse goes down in the list,
// and it makes the read-only example boxes act as buttons for the mouse and the keyboard.
bool TSetupForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonPress) {
        // The filter runs before the list handles the press, so this is still the old selection.
        // The event isn't swallowed, and the list goes on to select the new row.
        m_rowBeforePress = selectedTheme();
    }
    // The pointer is used only behind the test for KeyPress in the next statement; for other
    // events the cast means nothing.
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool pressed = event->type() == QEvent::KeyPress && key->modifiers() == Qt::NoModifier
        && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return
            || key->key() == Qt::Key_Enter);
    if (pressed
        || (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)) {
        // The table follows the order of m_boxes, so clicks[i] has to be the handler that passes i
        // to pickColor.
        static constexpr void (TSetupForm::*clicks[])()
            = { &TSetupForm::Edit1Click, &TSetupForm::Edit2Click, &TSetupForm::Edit3Click,
                  &TSetupForm::Edit4Click, &TSetupForm::Edit5Click, &TSetupForm::Edit6Click,
                  &TSetupForm::Edit7Click, &TSetupForm::Edit8Click };
        for (size_t i = 0; i < m_boxes.size(); ++i) {
            if (watched == m_boxes[i]) {
                (this->*clicks[i])();
                // The event ends here. An Enter passed on could also press the dialog's default
                // button.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace pelorix
