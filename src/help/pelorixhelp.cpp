// SPDX-License-Identifier: GPL-3.0-or-later
#include "help/pelorixhelp.h"

#include "core/screenscale.h"
#include "core/session.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace pelorix {

QUrl helpIndexUrl(const QString& installFolder)
{
    return QUrl::fromLocalFile(installFolder + QStringLiteral("/help/index.html"));
}

TPelorixHelp::TPelorixHelp(Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , WebBrowser1(new QWebEngineView(this))
{
    setObjectName(QStringLiteral("PelorixHelp"));
    setWindowTitle(QStringLiteral("Kestrel Forge : Pelorix Help"));
    // A window manager that maps the window before it takes the maximised state shows it at
    // its normal size, so that size is the screen's too, with the title bar on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(framedGeometry(area, area.size(), expectedFrameMargins(nullptr, Qt::Window)));
    } else {
        resize(900, 650);
    }
    // Takes effect when the window is first shown.
    setWindowState(Qt::WindowMaximized);

    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // The help pages are static: nothing in them may run or reach out.
    QWebEngineSettings* s = WebBrowser1->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser1);
    WebBrowser1->setAccessibleName(QStringLiteral("Pelorix Help"));
    // Escape closes (hides) the viewer, as it does the program's other windows.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    FormCreate(session.settings());
}

void TPelorixHelp::FormCreate(const InstallRec& settings)
{
    WebBrowser1->load(helpIndexUrl(settings.installFolder));
}

} // namespace pelorix
