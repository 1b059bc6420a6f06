// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineView;

namespace pelorix {

class Session;
struct InstallRec;

/// The page the help viewer opens for an install folder: its help/index.html.
QUrl helpIndexUrl(const QString& installFolder);

/// The help viewer: the help pages in a browser filling the window. Created hidden; shows
/// maximised; closing it only hides it.
class TPelorixHelp : public QWidget {
    Q_OBJECT
public:
    /// Builds the window and loads the help index of the install folder in session's settings.
    /// With the main window as parent it stays a window of its own but ends with it.
    explicit TPelorixHelp(Session& session, QWidget* parent = nullptr);

    QWebEngineView* WebBrowser1;

private:
    void FormCreate(const InstallRec& settings);
};

} // namespace pelorix
