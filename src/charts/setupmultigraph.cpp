// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/setupmultigraph.h"

#include "charts/multichart.h"

#include <QCheckBox>
#include <QDragEnterEvent>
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

namespace pelorix {

const QString HeadingList::mimeType = QStringLiteral("application/x-pelorix-heading");

QStringList HeadingList::mimeTypes() const { return { mimeType }; }

QMimeData* HeadingList::mimeData(const QList<QListWidgetItem*>& items) const
{
    if (items.isEmpty()) {
        return nullptr;
    }
    auto* data = new QMimeData;
    data->setData(mimeType, items.front()->text().toUtf8());
    return data;
}

// An enter is a move as well: the same headings are taken.
void GraphBox::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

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
    event->accept();
    emit headingDropped(QString::fromUtf8(event->mimeData()->data(HeadingList::mimeType)));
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
    ListBox1->installEventFilter(this);
    left->addWidget(Label1);
    left->addWidget(ListBox1, 1);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    left->addWidget(Label2);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* grid = new QGridLayout;
    QGroupBox** groups[] = { &GroupBox1, &GroupBox2, &GroupBox3, &GroupBox4, &GroupBox5 };
    GraphBox** lists[] = { &ListBox2, &ListBox3, &ListBox4, &ListBox5, &ListBox6 };
    QMenu** menus[] = { &PopupMenu1, &PopupMenu2, &PopupMenu3, &PopupMenu4, &PopupMenu5 };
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
        connect(list, &QWidget::customContextMenuRequested, menu,
            guarded(m_prompts, [menu, list](const QPoint& at) {
                menu->popup(list->viewport()->mapToGlobal(at));
            }));
        connect(list, &GraphBox::headingDropped, this,
            guarded(m_prompts, [this, k](const QString& name) { dropOnBox(k, name); }));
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
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(99, 300);
    SpinEdit1->setValue(99);
    Label3->setBuddy(SpinEdit1);
    options->addWidget(CheckBox1);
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
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    right->addLayout(buttons);
    layout->addLayout(right, 3);
    connect(Button1, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button3Click(); }));

    resize(820, 520);
    FormCreate(scale);
}

void TSetupMultigraph::FormCreate(const std::function<void(QWidget*, int, int)>& scale)
{
    Label2->setText(QStringLiteral("Drag And Drop Values"));
    ListBox1->clear();
    for (GraphBox* b : m_boxes) {
        b->clear();
    }
    m_view.clearAllSeries();
    const int cols = m_book.LastCol();
    for (int c = 1; c <= cols; ++c) {
        ListBox1->addItem(m_book.ColumnHeading(c));
    }
    if (scale) {
        scale(this, 1024, 768);
    }
    // A fixed border, at the size the screen gave it.
    setFixedSize(size());
}

void TSetupMultigraph::dropOnBox(int k, const QString& name)
{
    GraphBox* b = box(k);
    if (b->count() >= namesPerBox) {
        m_prompts.inform(QStringLiteral("To Many Items. 4 only!"));
        return;
    }
    if (!b->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) {
        m_prompts.inform(QStringLiteral("This item already is here!"));
        return;
    }
    b->addItem(name);
}

bool TSetupMultigraph::eventFilter(QObject* watched, QEvent* event)
{
    // What a drag does, from the keyboard: 1 to 5 put the current value into that box, Delete
    // takes the selected name out of a box.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == ListBox1 && key->key() >= Qt::Key_1 && key->key() < Qt::Key_1 + boxes
            && ListBox1->currentItem()) {
            dropOnBox(key->key() - Qt::Key_1 + 1, ListBox1->currentItem()->text());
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
        names.append(box(k)->item(i)->text());
    }
    return names;
}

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
    std::array<QStringList, boxes> names;
    for (int k = 1; k <= boxes; ++k) {
        names[std::size_t(k - 1)] = boxNames(k);
    }
    reportErrors(
        m_prompts, [&] { m_view.BuildCharts(names, CheckBox1->isChecked(), SpinEdit1->value()); });
}

void TSetupMultigraph::Button2Click()
{
    for (GraphBox* b : m_boxes) {
        b->clear();
    }
    m_view.clearAllSeries();
}

void TSetupMultigraph::Button3Click()
{
    for (GraphBox* b : m_boxes) {
        b->clear();
    }
    const int n = std::min(ListBox1->count(), boxes * namesPerBox);
    for (int i = 0; i < n; ++i) {
        m_boxes[std::size_t(i / namesPerBox)]->addItem(ListBox1->item(i)->text());
    }
}

} // namespace pelorix
