// SPDX-License-Identifier: GPL-3.0-or-later
#include "ftp/ftpform.h"

#include "core/objectname.h"
#include "core/screenscale.h"
#include "ftp/passwordvault.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace pelorix {

namespace {

constexpr int progressSteps = 1000;
// The height of the list of files when the screen has room for it.
constexpr int listHeight = 300;

} // namespace

TForm13::TForm13(Session& session, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_rec(session.settings())
    , m_prompts(session.prompts())
{
    setObjectName(QStringLiteral("Form13"));
    setWindowTitle(QStringLiteral("Kestrel Forge Pelorix : FTP"));

    ShellComboBox1 = named(new QComboBox(this), "ShellComboBox1");
    ShellListView1 = named(new QListView(this), "ShellListView1");
    ShellComboBox1->setAccessibleName(QStringLiteral("Folder"));
    ShellListView1->setAccessibleName(QStringLiteral("Files"));
    ShellListView1->setAccessibleDescription(QStringLiteral("The file to upload"));
    m_files = new QFileSystemModel(this);
    m_files->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    m_files->setReadOnly(false);
    m_files->sort(0, Qt::AscendingOrder);
    // When the chosen file is removed or renamed the list moves its selection to the next
    // file, which the user never chose: the choice is dropped instead. These connections come
    // before the view's own, so they still see the file the user chose.
    connect(m_files, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        guarded(m_prompts, [this](const QModelIndex& parent, int first, int last) {
            const QModelIndex chosen = chosenIndex();
            m_choiceGoing = chosen.isValid() && chosen.parent() == parent && chosen.row() >= first
                && chosen.row() <= last;
        }));
    connect(m_files, &QAbstractItemModel::rowsRemoved, this, guarded(m_prompts, [this] {
        if (m_choiceGoing) {
            m_choiceGoing = false;
            ShellListView1->selectionModel()->clear();
        }
    }));
    ShellListView1->setModel(m_files);
    ShellListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ShellListView1->setEditTriggers(
        QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // A slip of the mouse must not move or copy the user's files.
    ShellListView1->setDragEnabled(false);
    ShellListView1->setDragDropMode(QAbstractItemView::NoDragDrop);
    ShellListView1->setAcceptDrops(false);
    ShellListView1->setMovement(QListView::Static);
    ShellListView1->setMinimumSize(520, listHeight);
    // The chosen file stays marked while the user types the server folder.
    QPalette palette = ShellListView1->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
        palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
        palette.color(QPalette::Active, QPalette::HighlightedText));
    ShellListView1->setPalette(palette);

    Button1 = named(new QPushButton(QStringLiteral("&Upload Selected File"), this), "Button1");
    Button1->setDefault(true);
    cancelButton = named(new QPushButton(QStringLiteral("Cancel"), this), "cancelButton");
    cancelButton->setEnabled(false);
    Label1 = named(new QLabel(QStringLiteral("&Path"), this), "Label1");
    Edit1 = named(new QLineEdit(this), "Edit1");
    Label1->setBuddy(Edit1);
    progressBar = named(new QProgressBar(this), "progressBar");
    progressBar->setRange(0, progressSteps);
    progressBar->setValue(0);
    progressBar->setAccessibleName(QStringLiteral("Upload Progress"));
    GroupBox1 = named(new QGroupBox(QStringLiteral("FTP Status"), this), "GroupBox1");
    Memo1 = named(new QPlainTextEdit(GroupBox1), "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setMinimumHeight(160);
    auto* memoLayout = new QVBoxLayout(GroupBox1);
    memoLayout->addWidget(Memo1);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(ShellComboBox1);
    layout->addWidget(ShellListView1);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(Label1);
    pathRow->addWidget(Edit1, 1);
    layout->addLayout(pathRow);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(Button1);
    buttonRow->addWidget(progressBar, 1);
    buttonRow->addWidget(cancelButton);
    layout->addLayout(buttonRow);
    layout->addWidget(GroupBox1);

    connect(Button1, &QPushButton::clicked, this, guarded(m_prompts, [this] { Button1Click(); }));
    connect(
        cancelButton, &QPushButton::clicked, this, guarded(m_prompts, [this] { cancelUpload(); }));
    connect(Edit1, &QLineEdit::returnPressed, this, guarded(m_prompts, [this] { Button1Click(); }));
    // Escape stops a running upload first; with none running it closes the window.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, guarded(m_prompts, [this] {
        if (m_running) {
            cancelUpload();
        } else {
            close();
        }
    }));
    connect(ShellComboBox1, &QComboBox::activated, this,
        guarded(m_prompts, [this](int index) { ShellComboBox1Change(index); }));
    // Opening a folder in the list shows its content, as in the shell; opening a file
    // uploads it.
    connect(ShellListView1, &QListView::activated, this,
        guarded(m_prompts, [this](const QModelIndex& index) {
            if (m_files->isDir(index)) {
                setFolder(m_files->filePath(index));
            } else if (index == chosenIndex()) {
                Button1Click();
            }
        }));

    m_client.setStatusSink([this](const QString& line) {
        QMetaObject::invokeMethod(
            this, [this, line] { IdFTP1Status(line); }, Qt::QueuedConnection);
    });
    m_client.setProgressSink([this](std::int64_t sent, std::int64_t total) {
        const int value = total > 0 ? int(sent * progressSteps / total) : progressSteps;
        QMetaObject::invokeMethod(
            this, [this, value] { progressBar->setValue(value); }, Qt::QueuedConnection);
    });

    connect(&session, &Session::reportWritten, this,
        guarded(m_prompts, [this](const QString& path) { offerFile(path); }));

    setFolder(m_rec.loadFolder.isEmpty() || !QDir(m_rec.loadFolder).exists() ? QDir::homePath()
                                                                             : m_rec.loadFolder);
    FormCreate();
}

TForm13::~TForm13()
{
    // The worker uses the client and this window's sinks: it must end first.
    m_cancel = true;
    m_worker.waitForFinished();
}

void TForm13::FormCreate() { Memo1->clear(); }

void TForm13::showEvent(QShowEvent* event)
{
    fitToScreen();
    QWidget::showEvent(event);
}

void TForm13::fitToScreen()
{
    const QScreen* shown = screen();
    if (!shown) {
        return;
    }
    ShellListView1->setMinimumHeight(listHeight);
    ShellListView1->setMaximumHeight(QWIDGETSIZE_MAX);
    layout()->activate();
    // The window keeps the size of its parts; on a small screen the list of files gives way
    // (it scrolls), so that the path, the buttons and the status lines stay in reach.
    const QRect free = shown->availableGeometry();
    const QMargins frame = expectedFrameMargins(windowHandle(), Qt::Window);
    const int over = height() + frame.top() + frame.bottom() - free.height();
    if (over > 0) {
        ShellListView1->setFixedHeight(std::max(listHeight - over, listHeight / 3));
        layout()->activate();
    }
}

void TForm13::setFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    ShellListView1->setRootIndex(m_files->setRootPath(clean));
    // Nothing of the folder left stays chosen or current: typing a letter would search it
    // and Upload would send its file.
    ShellListView1->selectionModel()->clear();
    fillFolderChooser(clean);
}

QString TForm13::folder() const { return m_files->filePath(ShellListView1->rootIndex()); }

void TForm13::offerFile(const QString& path)
{
    const QFileInfo file(path);
    setFolder(file.absolutePath());
    const QModelIndex index = m_files->index(file.absoluteFilePath());
    ShellListView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    ShellListView1->scrollTo(index);
}

void TForm13::fillFolderChooser(const QString& folder)
{
    // The chosen folder and the folders above it, then home and the root, as a shell combo box
    // lists the way back up.
    QStringList entries;
    QDir dir(folder);
    entries << dir.absolutePath();
    while (dir.cdUp()) {
        entries << dir.absolutePath();
    }
    for (const QString& extra : { QDir::homePath(), QDir::rootPath() }) {
        if (!entries.contains(extra)) {
            entries << extra;
        }
    }
    ShellComboBox1->clear();
    for (const QString& entry : entries) {
        ShellComboBox1->addItem(QDir::toNativeSeparators(entry), entry);
    }
    ShellComboBox1->setCurrentIndex(0);
}

void TForm13::ShellComboBox1Change(int index)
{
    const QString chosen = ShellComboBox1->itemData(index).toString();
    if (!chosen.isEmpty()) {
        setFolder(chosen);
    }
}

QModelIndex TForm13::chosenIndex() const
{
    const QModelIndexList selected = ShellListView1->selectionModel()->selectedIndexes();
    // Only an item of the folder shown is the user's choice.
    if (selected.isEmpty() || selected.first().parent() != ShellListView1->rootIndex()) {
        return {};
    }
    return selected.first();
}

QString TForm13::selectedPath() const
{
    const QModelIndex chosen = chosenIndex();
    return chosen.isValid() ? m_files->filePath(chosen) : QString();
}

void TForm13::IdFTP1Status(const QString& line) { Memo1->appendPlainText(line); }

void TForm13::Button1Click()
{
    if (!m_running) {
        startUpload(selectedPath(), Edit1->text());
    }
}

void TForm13::startUpload(const QString& path, const QString& serverFolder)
{
    // The account as the settings hold it now, so a change in Setup applies to this upload.
    FtpAccount account;
    if (!reportErrors(m_prompts, [&] { account = FtpClient::accountOf(m_rec, PasswordVault()); })) {
        return;
    }
    m_client.setTemporaryName(m_rec.ftpTemporaryName);

    m_running = true;
    m_cancel = false;
    Button1->setEnabled(false);
    cancelButton->setEnabled(true);
    progressBar->setValue(0);
    m_worker = QtConcurrent::run([this, account, serverFolder, path] {
        Result result;
        result.path = path;
        result.serverFolder = serverFolder;
        // Whatever else the upload throws goes back to the window: anything left here would
        // keep the button disabled and come out of the window's destructor.
        try {
            result.done = m_client.upload(account, serverFolder, path, m_cancel)
                == FtpClient::Outcome::Done;
        } catch (const UntrustedServer& e) {
            result.trust = e.request();
            result.refusal = e.text();
        } catch (...) {
            result.failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this, [this, result] { finishUpload(result); }, Qt::QueuedConnection);
    });
}

void TForm13::cancelUpload()
{
    if (m_running) {
        m_cancel = true;
        cancelButton->setEnabled(false);
    }
}

void TForm13::finishUpload(const Result& result)
{
    m_worker.waitForFinished();
    m_running = false;
    Button1->setEnabled(true);
    cancelButton->setEnabled(false);
    if (!result.done) {
        progressBar->setValue(0);
    }
    if (result.failure) {
        reportErrors(m_prompts, [&] { std::rethrow_exception(result.failure); });
    }
    // Asked once: a trusted server is remembered and the same upload starts again.
    if (result.trust) {
        IdFTP1Status(result.refusal);
    }
    if (result.trust && askTrust(*result.trust)) {
        startUpload(result.path, result.serverFolder);
        return;
    }
    emit uploadFinished();
}

bool TForm13::askTrust(const TrustRequest& request)
{
    const bool certificate = request.kind == TrustRequest::Kind::Certificate;
    if (!m_prompts.confirm(request.question, Prompts::Buttons::TrustCancel)) {
        IdFTP1Status(certificate
                ? QStringLiteral("The certificate of %1 was not trusted; nothing was sent.")
                      .arg(request.host)
                : QStringLiteral("The host key of %1 was not trusted; nothing was sent.")
                      .arg(request.host));
        return false;
    }
    if (!reportErrors(m_prompts, [&] { FtpClient::trust(request); })) {
        return false;
    }
    IdFTP1Status(certificate
            ? QStringLiteral("The certificate of %1 (%2) is trusted from now on; connecting again.")
                  .arg(request.host, request.fingerprint)
            : QStringLiteral("The host key of %1 (%2) is added to known_hosts; connecting again.")
                  .arg(request.host, request.fingerprint));
    return true;
}

} // namespace pelorix
