// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/setupmultigraph.h"

#include "charts/chartfiles.h"
#include "charts/multichart.h"
#include "core/logtime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

namespace pelorix {

// Lets the user sort column headings into graph boxes and has the multi-chart view draw them. A
// heading travels from the logged values by drag, key press or mass move into dropOnBox, which
// checks it and stores its name and sheet address in the new item. boxPicks reads these back, and
// setup joins them with the options and row offsets, either for BuildCharts or for a file. Loaded
// offsets wait in m_loadedOffsets until a build has taken them. When the workbook's sheets change,
// followSheets drops entries of closed sheets before the logged values are listed again.
const QString HeadingList::mimeType = QStringLiteral("application/x-pelorix-heading");
const QString HeadingList::sheetMimeType = QStringLiteral("application/x-pelorix-sheet");

namespace {

// The heading an item stands for, without the sheet's title a box shows beside it.
QString nameOf(const QListWidgetItem* item)
{
    const QVariant name = item->data(HeadingList::nameRole);
    // Items without a stored name fall back to their shown text.
    return name.isValid() ? name.toString() : item->text();
}

// An item without sheet data yields null, which stands for the sheet the dialog was opened on. The
// address may belong to a sheet closed since, so check it with sheetIsOpen before following it.
const Worksheet* sheetOf(const QListWidgetItem* item)
{
    return reinterpret_cast<const Worksheet*>(
        quintptr(item->data(HeadingList::sheetRole).toULongLong()));
}

// A pick from another sheet shows both names, such as "Speed [Run 2]"; a pick without a sheet
// shows the bare heading. This text is for display, and the plain name is kept apart under
// nameRole.
QString pickText(const SeriesPick& pick, const Workbook& book)
{
    if (!pick.sheet) {
        return pick.name;
    }
    return QStringLiteral("%1 [%2]").arg(pick.name, book.SheetTitle(book.sheetNumber(*pick.sheet)));
}

} // namespace

QStringList HeadingList::mimeTypes() const { return { mimeType, sheetMimeType }; }

// Only the first item is carried, as two formats: the heading in UTF-8 and the sheet's address as
// decimal digits. An item of the dialog's own sheet has no address and writes 0, which the drop
// turns back into null.
QMimeData* HeadingList::mimeData(const QList<QListWidgetItem*>& items) const
{
    if (items.isEmpty()) {
        return nullptr;
    }
    auto* data = new QMimeData;
    data->setData(mimeType, nameOf(items.front()).toUtf8());
    data->setData(sheetMimeType, QByteArray::number(items.front()->data(sheetRole).toULongLong()));
    return data;
}

// The range is wider than what may be typed, because the view's zoom and a loaded setup also set
// the value. The typing limits are held by validate, fixup and stepBy instead.
PointsBox::PointsBox(QWidget* parent)
    : QSpinBox(parent)
{
    setRange(fewestPoints, std::numeric_limits<int>::max());
    setValue(typedLeast);
}

// A number outside the typing limits is Intermediate rather than Invalid, so typing can go on.
// With limits of 99 and 300, the "1" and "15" on the way to "150" must pass, though neither could
// stand as a final value.
QValidator::State PointsBox::validate(QString& input, int& pos) const
{
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Acceptable || input == textFromValue(value())) {
        return state; // what a zoom put there stands until the user types another
    }
    const int typed = valueFromText(input);
    return typed >= typedLeast && typed <= typedMost ? state : QValidator::Intermediate;
}

// Called when editing ends on text that validate did not accept; it moves the number to the nearer
// limit, so 400 becomes 300 where the upper limit is 300.
void PointsBox::fixup(QString& input) const
{
    input = textFromValue(std::clamp(valueFromText(input), typedLeast, typedMost));
}

// A step from a value the zoom set lands back inside the typing limits: with an upper limit of
// 300, one step down from 5000 gives 300.
void PointsBox::stepBy(int steps)
{
    setValue(std::clamp(value() + steps * singleStep(), typedLeast, typedMost));
    selectAll();
}

// Compares with the typing limits, not the range. Above the upper one only down is offered, and
// below the lower one only up, so the arrows lead back to values a user may type.
QAbstractSpinBox::StepEnabled PointsBox::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (value() < typedMost) {
        enabled |= StepUpEnabled;
    }
    if (value() > typedLeast) {
        enabled |= StepDownEnabled;
    }
    return enabled;
}

// An enter is a move as well: the same headings are taken.
void GraphBox::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

// Only the heading format is required. Accepting here is what lets a drop follow; without it Qt
// would not deliver dropEvent.
void GraphBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(HeadingList::mimeType)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void GraphBox::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(HeadingList::mimeType)) {
        event->ignore();
        return;
    }
    // A copy, never a move: the logged values keep every name.
    event->setDropAction(Qt::CopyAction);
    // Plain accept keeps the copy action set above, whereas acceptProposedAction would put the
    // proposed action back.
    event->accept();
    // A missing or unreadable sheet format converts to 0, so the heading then counts as one
    // without a sheet.
    emit headingDropped(QString::fromUtf8(event->mimeData()->data(HeadingList::mimeType)),
        quintptr(event->mimeData()->data(HeadingList::sheetMimeType).toULongLong()));
}

TSetupMultigraph::TSetupMultigraph(Session& session, TMultiChart& view,
    std::function<void(QWidget*, int, int)> scale, QWidget* parent)
    : QDialog(parent,
        Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
            | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_book(session.book())
    , m_view(view)
    , m_prompts(session.prompts())
{
    setObjectName(QStringLiteral("SetupMultigraph"));
    setWindowTitle(QStringLiteral("Kestrel Forge : Multigraph Setup"));
    // Every press of "Multi Chart" makes another window; a closed one goes with its lists,
    // also when Escape closes it.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QDialog::rejected, this, &QWidget::close);

    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    Label1 = new QLabel(QStringLiteral("&Logged Values"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ListBox1 = new HeadingList(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setDragEnabled(true);
    ListBox1->setDragDropMode(QAbstractItemView::DragOnly);
    ListBox1->setDefaultDropAction(Qt::CopyAction);
    Label1->setBuddy(ListBox1);
    ListBox1->setAccessibleName(QStringLiteral("Logged Values"));
    ListBox1->setAccessibleDescription(
        QStringLiteral("Drag a value onto a graph box, or press 1 to 5 to put it into that box"));
    // The filter sees key presses before the list does, which is how the digit keys reach
    // eventFilter.
    ListBox1->installEventFilter(this);
    left->addWidget(Label1);
    left->addWidget(ListBox1, 1);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    left->addWidget(Label2);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* grid = new QGridLayout;
    // These tables are read in step: entry k - 1 of each belongs to graph box k. A change of order
    // in one must be made in all of them.
    QGroupBox** groups[] = { &GroupBox1, &GroupBox2, &GroupBox3, &GroupBox4, &GroupBox5 };
    GraphBox** lists[] = { &ListBox2, &ListBox3, &ListBox4, &ListBox5, &ListBox6 };
    QMenu** menus[] = { &PopupMenu1, &PopupMenu2, &PopupMenu3, &PopupMenu4, &PopupMenu5 };
    // The names do not follow the box numbers: RemoveIetm1 serves box 3, so RemoveItem3 serves box
    // 4 and RemoveItem4 box 5. The handler table below has the same order.
    const char* removeNames[]
        = { "RemoveItem1", "RemoveItem2", "RemoveIetm1", "RemoveItem3", "RemoveItem4" };
    void (TSetupMultigraph::*const removeHandlers[])() = { &TSetupMultigraph::RemoveItem1Click,
        &TSetupMultigraph::RemoveItem2Click, &TSetupMultigraph::RemoveIetm1Click,
        &TSetupMultigraph::RemoveItem3Click, &TSetupMultigraph::RemoveItem4Click };
    void (TSetupMultigraph::*const clearHandlers[])() = { &TSetupMultigraph::ClearBox1Click,
        &TSetupMultigraph::ClearBox2Click, &TSetupMultigraph::ClearBox3Click,
        &TSetupMultigraph::ClearBox4Click, &TSetupMultigraph::ClearBox5Click };
    for (int k = 1; k <= boxes; ++k) {
        const std::size_t i = std::size_t(k - 1);
        auto* group = new QGroupBox(QStringLiteral("Graph Box &%1").arg(k), this);
        group->setObjectName(QStringLiteral("GroupBox%1").arg(k));
        auto* inner = new QVBoxLayout(group);
        auto* list = new GraphBox(group);
        // The numbers are shifted by one, as ListBox1 is the list of logged values: graph box 1 is
        // ListBox2.
        list->setObjectName(QStringLiteral("ListBox%1").arg(k + 1));
        list->setToolTip(QStringLiteral("Right Click for Options"));
        list->setAccessibleName(QStringLiteral("Graph Box %1").arg(k));
        list->setAccessibleDescription(
            QStringLiteral("Right Click for Options; Delete removes the selected item"));
        list->installEventFilter(this);
        list->setAcceptDrops(true);
        list->setDragDropMode(QAbstractItemView::DropOnly);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        inner->addWidget(list);
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("PopupMenu%1").arg(k));
        QAction* remove = menu->addAction(QStringLiteral("Remove Item"));
        remove->setObjectName(QLatin1String(removeNames[i]));
        QAction* clear = menu->addAction(QStringLiteral("Clear Box"));
        clear->setObjectName(QStringLiteral("ClearBox%1").arg(k));
        connect(remove, &QAction::triggered, this,
            guarded(m_prompts, [this, slot = removeHandlers[i]] { (this->*slot)(); }));
        connect(clear, &QAction::triggered, this,
            guarded(m_prompts, [this, slot = clearHandlers[i]] { (this->*slot)(); }));
        // The position arrives in viewport coordinates, hence the mapping through the viewport and
        // not the list itself.
        connect(list, &QWidget::customContextMenuRequested, menu,
            guarded(m_prompts, [menu, list](const QPoint& at) {
                menu->popup(list->viewport()->mapToGlobal(at));
            }));
        // k is captured by value, so each box's handler keeps its own number after the loop has
        // moved on.
        connect(list, &GraphBox::headingDropped, this,
            guarded(m_prompts, [this, k](const QString& name, quintptr sheet) {
                const auto* from = reinterpret_cast<const Worksheet*>(sheet);
                // A sheet closed while its heading was dragged gives nothing.
                if (!from || sheetIsOpen(m_book, from)) {
                    dropOnBox(k, SeriesPick { name, from });
                }
            }));
        // Three boxes to a row: box 3 (i = 2) ends the first row and box 4 (i = 3) starts the
        // second at column 0.
        grid->addWidget(group, int(i) / 3, int(i) % 3);
        *groups[i] = group;
        *lists[i] = list;
        *menus[i] = menu;
        m_boxes[i] = list;
    }
    right->addLayout(grid, 1);

    auto* options = new QHBoxLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("&Toggle View"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Label3 = new QLabel(QStringLiteral("Total &Plotted Points"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    SpinEdit1 = new PointsBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setToolTip(QStringLiteral("99 to 300; Ctrl+wheel on the view shows from 20 rows to "
                                         "the whole log"));
    connect(&m_view, &TMultiChart::pointsInViewChanged, SpinEdit1,
        guarded(m_prompts, [this](int points) {
            // The number comes from the view, so it is shown without valueChanged announcing it as
            // a user's edit.
            const QSignalBlocker block(SpinEdit1);
            SpinEdit1->setValue(points);
        }));
    Label3->setBuddy(SpinEdit1);
    auto* xLabel = new QLabel(QStringLiteral("&X Axis"), this);
    XAxisBox = new QComboBox(this);
    XAxisBox->setObjectName(QStringLiteral("XAxisBox"));
    XAxisBox->setAccessibleName(QStringLiteral("X Axis"));
    XAxisBox->setToolTip(
        QStringLiteral("The rows, or a column that never falls: time or distance"));
    xLabel->setBuddy(XAxisBox);
    options->addWidget(CheckBox1);
    options->addSpacing(16);
    options->addWidget(xLabel);
    options->addWidget(XAxisBox);
    options->addStretch(1);
    options->addWidget(Label3);
    options->addWidget(SpinEdit1);
    right->addLayout(options);

    auto* buttons = new QHBoxLayout;
    Button3 = new QPushButton(QStringLiteral("Mass Mo&ve"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button2 = new QPushButton(QStringLiteral("&Clear ALL"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("&Open Chart"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    SaveSetup = new QPushButton(QStringLiteral("&Save Setup..."), this);
    SaveSetup->setObjectName(QStringLiteral("SaveSetup"));
    SaveSetup->setToolTip(
        QStringLiteral("Write the boxes, the options and the view's row offsets to a file"));
    LoadSetup = new QPushButton(QStringLiteral("Loa&d Setup..."), this);
    LoadSetup->setObjectName(QStringLiteral("LoadSetup"));
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(SaveSetup);
    buttons->addWidget(LoadSetup);
    buttons->addWidget(Button1);
    right->addLayout(buttons);
    layout->addLayout(right, 3);
    connect(Button1, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button3Click(); }));
    connect(SaveSetup, &QPushButton::clicked, this, guarded(m_prompts, [this] { askFile(true); }));
    connect(LoadSetup, &QPushButton::clicked, this, guarded(m_prompts, [this] { askFile(false); }));
    connect(
        &m_book, &Workbook::sheetsChanged, this, guarded(m_prompts, [this] { followSheets(); }));

    resize(820, 520);
    // Comes last because it fills the lists and the axis box made above and then fixes the
    // window's size.
    FormCreate(scale);
}

// Fills the dialog from the sheet active at this moment, which stays its own sheet even if another
// becomes active later. It also empties the view's series, so opening the setup starts from blank
// charts. It appends to m_ownHeadings without clearing them and is therefore meant to run once.
void TSetupMultigraph::FormCreate(const std::function<void(QWidget*, int, int)>& scale)
{
    Label2->setText(QStringLiteral("Drag And Drop Values"));
    ListBox1->clear();
    for (GraphBox* b : m_boxes) {
        b->clear();
    }
    m_view.clearAllSeries();
    m_ownSheet = &m_book.active();
    const int cols = m_book.LastCol();
    for (int c = 1; c <= cols; ++c) {
        m_ownHeadings.append(m_book.ColumnHeading(c));
    }
    fillLoggedValues();
    XAxisBox->addItem(QStringLiteral("(rows)"), QString());
    // The log's own time column, found by its name, says so.
    const int timeCol = findTimeColumn(m_book.active()).col;
    for (int c = 1; c <= cols; ++c) {
        const QString& heading = m_ownHeadings[c - 1];
        // The label may carry the time note, but the item's data is the bare heading. setup and
        // loadSetup go by the data, so the note never gets into a saved column name.
        XAxisBox->addItem(
            c == timeCol ? heading + QStringLiteral(" (log time)") : heading, heading);
    }
    if (scale) {
        scale(this, 1024, 768);
    }
    // A fixed border, at the size the screen gave it.
    setFixedSize(size());
}

// Rebuilds the list of logged values: the own sheet's headings first, then those of each other
// sheet that has columns. Own headings come from m_ownHeadings, so they can be listed even after
// that sheet is closed. Only items of other sheets store a sheet address.
void TSetupMultigraph::fillLoggedValues()
{
    ListBox1->clear();
    std::vector<int> others;
    for (int s = 1; s <= m_book.NumSheets(); ++s) {
        const Worksheet& sheet = m_book.sheetAt(s);
        if (&sheet != m_ownSheet && sheet.LastCol() > 0) {
            others.push_back(s);
        }
    }
    // Each group under its sheet's title, once there are two; one sheet's list is as ever.
    auto title = [this](const QString& text) {
        auto* item = new QListWidgetItem(text, ListBox1);
        // Enabled but not selectable or draggable: a title is no heading. The digit keys and the
        // mass move test the selectable flag to pass over titles.
        item->setFlags(Qt::ItemIsEnabled);
        QFont bold = ListBox1->font();
        bold.setBold(true);
        item->setFont(bold);
        item->setBackground(ListBox1->palette().alternateBase());
    };
    if (!others.empty()) {
        // With the own sheet gone there is no number to ask a title for, and the fixed text takes
        // its place.
        const int own = m_ownSheet ? m_book.sheetNumber(*m_ownSheet) : 0;
        title(own > 0 ? m_book.SheetTitle(own) : QStringLiteral("Active sheet"));
    }
    for (const QString& heading : std::as_const(m_ownHeadings)) {
        auto* item = new QListWidgetItem(heading, ListBox1);
        item->setData(HeadingList::nameRole, heading);
    }
    for (int s : others) {
        const Worksheet& sheet = m_book.sheetAt(s);
        title(m_book.SheetTitle(s));
        for (int c = 1; c <= sheet.LastCol(); ++c) {
            auto* item = new QListWidgetItem(sheet.ColumnHeading(c), ListBox1);
            item->setData(HeadingList::nameRole, sheet.ColumnHeading(c));
            item->setData(HeadingList::sheetRole, qulonglong(quintptr(&sheet)));
            item->setToolTip(m_book.SheetTitle(s));
        }
    }
}

// Runs whenever the workbook reports a change of sheets. m_ownSheet must be cleared before
// fillLoggedValues, which follows that pointer to find the sheet's title.
void TSetupMultigraph::followSheets()
{
    if (!sheetIsOpen(m_book, m_ownSheet)) {
        m_ownSheet = nullptr; // gone: its headings stay, matched by name at the next build
    }
    for (GraphBox* b : m_boxes) {
        // Goes backwards because taking an item out moves the later ones up; going forwards would
        // skip the one after each removal.
        for (int i = b->count() - 1; i >= 0; --i) {
            const Worksheet* sheet = sheetOf(b->item(i));
            if (sheet && !sheetIsOpen(m_book, sheet)) {
                // takeItem hands the item over to the caller, so it has to be deleted here.
                delete b->takeItem(i);
            }
        }
    }
    fillLoggedValues();
}

void TSetupMultigraph::dropOnBox(int k, const QString& name) { dropOnBox(k, SeriesPick { name }); }

// Adds a pick at the end of box k, counted from 1, or tells the user why not and leaves the box as
// it was: the box is full, or it already holds the pick. Whole picks are compared, not the shown
// texts.
void TSetupMultigraph::dropOnBox(int k, const SeriesPick& pick)
{
    GraphBox* b = box(k);
    if (b->count() >= namesPerBox) {
        m_prompts.inform(QStringLiteral("To Many Items. 4 only!"));
        return;
    }
    const std::vector<SeriesPick> held = boxPicks(k);
    if (std::find(held.begin(), held.end(), pick) != held.end()) {
        m_prompts.inform(QStringLiteral("This item already is here!"));
        return;
    }
    auto* item = new QListWidgetItem(pickText(pick, m_book), b);
    item->setData(HeadingList::nameRole, pick.name);
    item->setData(HeadingList::sheetRole, qulonglong(quintptr(pick.sheet)));
}

bool TSetupMultigraph::eventFilter(QObject* watched, QEvent* event)
{
    // What a drag does, from the keyboard: 1 to 5 put the current value into that box, Delete
    // takes the selected name out of a box.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QListWidgetItem* current = ListBox1->currentItem();
        // The key codes of the digits are consecutive, so Key_3 - Key_1 + 1 gives box 3. The upper
        // bound keeps digits beyond the last box out.
        if (watched == ListBox1 && key->key() >= Qt::Key_1 && key->key() < Qt::Key_1 + boxes
            && current && (current->flags() & Qt::ItemIsSelectable)) {
            dropOnBox(key->key() - Qt::Key_1 + 1, SeriesPick { nameOf(current), sheetOf(current) });
            // Reports the key as handled; otherwise the list would also use the digit for its own
            // search by typing.
            return true;
        }
        for (int k = 1; k <= boxes; ++k) {
            if (watched == box(k) && key->key() == Qt::Key_Delete) {
                removeSelected(k);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

QStringList TSetupMultigraph::boxNames(int k) const
{
    QStringList names;
    for (int i = 0; i < box(k)->count(); ++i) {
        names.append(nameOf(box(k)->item(i)));
    }
    return names;
}

// Reads the picks back from the items' data in list order. The sheet stays null for headings of
// the dialog's own sheet.
std::vector<SeriesPick> TSetupMultigraph::boxPicks(int k) const
{
    std::vector<SeriesPick> picks;
    for (int i = 0; i < box(k)->count(); ++i) {
        picks.push_back({ nameOf(box(k)->item(i)), sheetOf(box(k)->item(i)) });
    }
    return picks;
}

// Gathers the present state of the dialog for a build or a file. Row offsets come from the loaded
// setup while one is waiting to be built, otherwise from the view, so shifts made there are saved
// too. Box k is entry k - 1 in both arrays.
ChartSetup TSetupMultigraph::setup() const
{
    ChartSetup setup;
    for (int k = 1; k <= boxes; ++k) {
        setup.picks[std::size_t(k - 1)] = boxPicks(k);
        setup.offsets[std::size_t(k - 1)]
            = m_loadedOffsets ? (*m_loadedOffsets)[std::size_t(k - 1)] : m_view.rowOffset(k);
    }
    setup.overlaid = CheckBox1->isChecked();
    setup.points = SpinEdit1->value();
    setup.xColumn = XAxisBox->currentData().toString();
    return setup;
}

void TSetupMultigraph::saveSetup(const QString& path) const
{
    saveChartSetup(path, setup(), m_book);
}

// Replaces the boxes and options with those of a file. The file is read in full before a box is
// cleared, so if reading throws, the dialog keeps its contents. The view is not touched until the
// next build.
void TSetupMultigraph::loadSetup(const QString& path)
{
    QStringList missing;
    const ChartSetup loaded = loadChartSetup(path, m_book, missing);
    for (int k = 1; k <= boxes; ++k) {
        box(k)->clear();
        for (const SeriesPick& pick : loaded.picks[std::size_t(k - 1)]) {
            // Surplus names are dropped quietly here; passing them on would bring up the "full"
            // message once for each.
            if (box(k)->count() < namesPerBox) {
                dropOnBox(k, pick);
            }
        }
    }
    CheckBox1->setChecked(loaded.overlaid);
    // May lie outside the typing limits, for instance when saved after a zoom; setValue checks
    // only the wider range.
    SpinEdit1->setValue(loaded.points);
    // A column not in the list gives -1, which max turns into 0, the entry for the rows.
    XAxisBox->setCurrentIndex(std::max(0, XAxisBox->findData(loaded.xColumn)));
    m_loadedOffsets = loaded.offsets;
    for (const QString& title : std::as_const(missing)) {
        m_prompts.inform(
            QStringLiteral("The sheet \"%1\" is not open: its series are left out.").arg(title));
    }
}

void TSetupMultigraph::askFile(bool save)
{
    auto* dialog
        = new QFileDialog(this, save ? QStringLiteral("Save Setup") : QStringLiteral("Load Setup"));
    dialog->setObjectName(QStringLiteral("SetupFileDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Multigraph Setup (*.mgs)"));
    // open returns at once, so the work is done here, after the user has picked a file. save is
    // captured by value because askFile has ended by then, and a cancelled dialog does nothing.
    connect(dialog, &QFileDialog::fileSelected, this,
        guarded(m_prompts, [this, save](const QString& name) {
            if (save) {
                saveSetup(withSuffix(name, QStringLiteral("mgs")));
            } else {
                loadSetup(name);
            }
        }));
    dialog->open();
}

// Takes out the first selected name, or does nothing without a selection. Only the list changes;
// the view is left as it is, unlike in clearBox, which also clears the box's drawn series.
void TSetupMultigraph::removeSelected(int k)
{
    const QList<QListWidgetItem*> selected = box(k)->selectedItems();
    if (!selected.isEmpty()) {
        delete box(k)->takeItem(box(k)->row(selected.front()));
    }
}

void TSetupMultigraph::clearBox(int k)
{
    box(k)->clear();
    m_view.clearSeries(k);
}

void TSetupMultigraph::RemoveItem1Click() { removeSelected(1); }
void TSetupMultigraph::RemoveItem2Click() { removeSelected(2); }
void TSetupMultigraph::RemoveIetm1Click() { removeSelected(3); }
void TSetupMultigraph::RemoveItem3Click() { removeSelected(4); }
void TSetupMultigraph::RemoveItem4Click() { removeSelected(5); }
void TSetupMultigraph::ClearBox1Click() { clearBox(1); }
void TSetupMultigraph::ClearBox2Click() { clearBox(2); }
void TSetupMultigraph::ClearBox3Click() { clearBox(3); }
void TSetupMultigraph::ClearBox4Click() { clearBox(4); }
void TSetupMultigraph::ClearBox5Click() { clearBox(5); }

void TSetupMultigraph::Button1Click()
{
    reportErrors(m_prompts, [&] {
        m_view.BuildCharts(setup());
        // Reached only when BuildCharts returns. If it throws, the loaded offsets stay and the
        // next press uses them again; after a good build, setup reads the offsets from the view.
        m_loadedOffsets.reset();
    });
}

// Empties the boxes and the view together, while the mass move below clears only the boxes.
void TSetupMultigraph::Button2Click()
{
    for (GraphBox* b : m_boxes) {
        b->clear();
    }
    m_view.clearAllSeries();
}

// Fills the boxes afresh from the top of the logged values, going on to the next box when one has
// had its share, and stops when the list ends or all places are dealt out.
void TSetupMultigraph::Button3Click()
{
    for (GraphBox* b : m_boxes) {
        b->clear();
    }
    int placed = 0;
    for (int i = 0; i < ListBox1->count() && placed < boxes * namesPerBox; ++i) {
        const QListWidgetItem* item = ListBox1->item(i);
        if (item->flags() & Qt::ItemIsSelectable) {
            // With four names to a box, placed 0 to 3 give box 1 and placed 4 gives 4 / 4 + 1 = 2.
            // Titles do not raise placed, so they use up no place.
            dropOnBox(placed / namesPerBox + 1, SeriesPick { nameOf(item), sheetOf(item) });
            ++placed;
        }
    }
}

} // namespace pelorix
