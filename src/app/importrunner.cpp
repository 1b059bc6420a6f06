// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/importrunner.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

namespace pelorix {

// The worker stores its counts and this thread polls them from a timer, so the worker touches no
// widget.
bool ImportRunner::run(
    QWidget* parent, Worksheet& sheet, const QString& path, const ImportOptions& options)
{
    std::atomic<bool> cancel = false;
    std::atomic<std::int64_t> done = 0;
    std::atomic<std::int64_t> total = 0;
    std::exception_ptr failure;

    ImportControl control;
    control.cancel = &cancel;
    control.progress = [&](std::int64_t d, std::int64_t t) {
        done = d;
        total = t;
    };

    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&] {
        try {
            readLog(sheet, path, options, control);
        } catch (...) {
            // Left to the future, an exception not derived from QException would come back as
            // QUnhandledException and lose its type.
            failure = std::current_exception();
        }
    }));

    QProgressDialog dialog(QStringLiteral("Opening %1").arg(QFileInfo(path).fileName()),
        QStringLiteral("Cancel"), 0, 1000, parent);
    dialog.setWindowTitle(QStringLiteral("Opening log"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(500);
    // Reaching 1000 would otherwise reset and hide the dialog while the worker may still run.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    QObject::connect(&dialog, &QProgressDialog::canceled, [&] { cancel = true; });

    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Read once, so the zero test and the division use the same total; 30 of 120 gives 250.
        const std::int64_t t = total;
        dialog.setValue(t > 0 ? int(done * 1000 / t) : 0);
    });
    tick.start(50);

    // A finished signal handled before exec would quit nothing, and the loop would wait for ever.
    if (!watcher.isFinished()) {
        loop.exec();
    }
    // The worker holds references to these locals, so it must end before failure is read.
    watcher.waitForFinished();
    tick.stop();
    dialog.close();

    if (failure) {
        try {
            // Anything but ImportCancelled passes on to the caller, now on its own thread.
            std::rethrow_exception(failure);
        } catch (const ImportCancelled&) {
            return false;
        }
    }
    return !cancel;
}

} // namespace pelorix
