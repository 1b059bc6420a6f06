// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"
#include "core/version.h"

#include <QApplication>
#include <unistd.h>

int main(int argc, char* argv[])
{
    // The browser's sandbox cannot start as root; only then it is turned off.
    if (geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelorix2"));
    QApplication::setApplicationVersion(pelorix::versionText);

    pelorix::TForm1 form(QApplication::arguments().mid(1));
    // Without its themes the program cannot write a report: it ends before its window shows.
    if (!form.loadThemesAtStart()) {
        return 1;
    }
    form.showMaximized();
    return app.exec();
}
