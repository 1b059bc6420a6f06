// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/session.h"
#include "ftp/ftpclient.h"

#include <QFuture>
#include <QModelIndex>
#include <QWidget>
#include <atomic>
#include <exception>
#include <optional>

class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace pelorix {

/// The upload window: pick a file, optionally name a server folder, send the file to the FTP
/// account of the settings. The upload runs on a worker thread; the window stays live and can
/// cancel it. Created once and hidden; closing it only hides it.
class TForm13 : public QWidget {
    Q_OBJECT
public:
    /// The window over session's FTP account.
    explicit TForm13(Session& session, QWidget* parent = nullptr);
    ~TForm13() override;

    /// The FTP client, kept for the window's life so a connection left open is used again.
    FtpClient& client() { return m_client; }
    /// Shows folder in the list and in the folder chooser.
    void setFolder(const QString& folder);
    /// The folder the list shows.
    QString folder() const;
    /// Shows the folder of the file at path, with the file chosen: the report just written is
    /// what the user most likely uploads next.
    void offerFile(const QString& path);

    // Components, named as the window's designer named them.
    QComboBox* ShellComboBox1;
    QListView* ShellListView1;
    QPushButton* Button1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QGroupBox* GroupBox1;
    QPlainTextEdit* Memo1;
    // Ours: the progress of the running upload and its Cancel.
    QProgressBar* progressBar;
    QPushButton* cancelButton;

public slots:
    void FormCreate();
    void Button1Click();
    /// Adds one status line of the FTP client to Memo1.
    void IdFTP1Status(const QString& line);
    void ShellComboBox1Change(int index);
    void cancelUpload();

signals:
    /// An upload ended, whatever its outcome.
    void uploadFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitToScreen();

    struct Result {
        bool done = false;
        std::exception_ptr failure; // shown on the window's thread
        std::optional<TrustRequest> trust; // the server the user may choose to trust
        QString refusal; // why that server is not trusted yet
        QString path;
        QString serverFolder;
    };
    void fillFolderChooser(const QString& folder);
    void startUpload(const QString& path, const QString& serverFolder);
    void finishUpload(const Result& result);
    bool askTrust(const TrustRequest& request);
    QModelIndex chosenIndex() const;
    QString selectedPath() const;

    InstallRec& m_rec;
    Prompts& m_prompts;
    FtpClient m_client;
    QFileSystemModel* m_files;
    std::atomic<bool> m_cancel { false };
    bool m_running = false;
    bool m_choiceGoing = false;
    QFuture<void> m_worker;
};

} // namespace pelorix
