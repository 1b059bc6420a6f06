// SPDX-License-Identifier: GPL-3.0-or-later
// pelorix-bench-start LOG [--runs N]
//   starts the main window as the program does with LOG on its command line (offscreen unless
//   QT_QPA_PLATFORM says otherwise, in a home folder of its own) and prints how long after
//   the start finished (the window shown, the event loop entered) the log's cells were in the
//   workbook and the grid had painted them, then the import alone in the same process.
#include "app/mainwindow.h"
#include "benchsupport.h"
#include "core/settings.h"
#include "workbook/logimport.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace pelorix;

// Notes the first paint of the grid after the cells arrived, then ends the event loop.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(const bool& armed)
        : m_armed(armed)
    {
    }
    qint64 paintedAt = -1;
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_armed && paintedAt < 0) {
            paintedAt = clock.nsecsElapsed();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const bool& m_armed;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: pelorix-bench-start LOG [--runs N]\n");
        return 2;
    }
    int runs = 5;
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) {
            runs = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    useOffscreen();
    // The window reads and writes its settings under the home folder: a fresh one of its own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QString log = QString::fromLocal8Bit(argv[1]);

    std::vector<double> created, inBook, painted, importOnly;
    int rows = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        InstallRec settings;
        BenchPrompts formPrompts(true);
        ProgramSession session(settings, formPrompts);
        TForm1 form(session, { log });
        bool armed = false;
        PaintWatch watch(armed);
        qint64 inBookAt = -1;
        QObject::connect(&form.book(), &Workbook::contentsChanged, &form, [&](int sheet) {
            if (inBookAt < 0 && form.book().sheetAt(sheet).LastRow() > 1) {
                inBookAt = watch.clock.nsecsElapsed();
                rows = form.book().sheetAt(sheet).LastRow();
                armed = true;
            }
        });
        QWidget* grid = form.findChild<QWidget*>(QStringLiteral("F1Book1"));
        if (!grid) {
            std::fprintf(stderr, "error: the main window has no grid\n");
            return 1;
        }
        grid->installEventFilter(&watch);
        for (auto* area : grid->findChildren<QAbstractScrollArea*>()) {
            area->viewport()->installEventFilter(&watch);
        }
        form.showMaximized();
        created.push_back(double(clock.nsecsElapsed()) / 1e9);
        // The start finishes here: the window is shown and the event loop takes over.
        watch.clock.start();
        QTimer::singleShot(60000, &app, &QCoreApplication::quit);
        app.exec();
        if (inBookAt < 0 || watch.paintedAt < 0) {
            std::fprintf(stderr, "error: the log did not reach the grid\n");
            return 1;
        }
        inBook.push_back(double(inBookAt) / 1e9);
        painted.push_back(double(watch.paintedAt) / 1e9);

        BenchPrompts prompts(true);
        Worksheet sheet;
        clock.restart();
        readLog(sheet, log, {});
        finishImport(sheet, settings, prompts);
        importOnly.push_back(double(clock.nsecsElapsed()) / 1e9);
    }
    std::printf("log         %d rows (medians of %d runs)\n", rows, runs);
    std::printf(
        "start       %s s to build and show the main window\n", fixed(median(created), 3).c_str());
    std::printf("in book     %s s after the start finished\n", fixed(median(inBook), 3).c_str());
    std::printf("painted     %s s after the start finished (goal: 0.25 s)\n",
        fixed(median(painted), 3).c_str());
    std::printf("import only %s s (read and finishImport, same process)\n",
        fixed(median(importOnly), 3).c_str());
    return 0;
}
