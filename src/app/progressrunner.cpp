// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/progressrunner.h"

#include "core/version.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

namespace pelorix {

namespace {

// While the worker reads or fills a sheet, the user must not edit it: input is held back
// from every window but the progress dialog, which may not be showing yet.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(const QWidget* allowed)
        : m_allowed(allowed)
    {
        qApp->installEventFilter(this);
    }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
        case QEvent::Drop: {
            auto* widget = qobject_cast<QWidget*>(watched);
            return widget && widget->window() != m_allowed;
        }
        default:
            return false;
        }
    }

private:
    const QWidget* m_allowed;
};

} // namespace

bool ProgressRunner::run(QWidget* parent, const QString& label, const Work& work)
{
    std::atomic<bool> cancel = false;
    std::atomic<std::int64_t> done = 0;
    std::atomic<std::int64_t> total = 0;
    std::exception_ptr failure;
    const Progress progress = [&](std::int64_t d, std::int64_t t) {
        done = d;
        total = t;
    };

    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&] {
        try {
            work(cancel, progress);
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    QProgressDialog dialog(label, QStringLiteral("Cancel"), 0, 1000, parent);
    dialog.setObjectName(QStringLiteral("progressDialog"));
    dialog.setWindowTitle(applicationTitle);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(500);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    QObject::connect(&dialog, &QProgressDialog::canceled, [&] { cancel = true; });

    const InputBlocker blocker(&dialog);

    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const std::int64_t t = total;
        dialog.setValue(t > 0 ? int(done * 1000 / t) : 0);
    });
    tick.start(50);

    if (!watcher.isFinished()) {
        loop.exec();
    }
    watcher.waitForFinished();
    tick.stop();
    // Closing a progress dialog reports a cancel of its own; the work has ended by now.
    QObject::disconnect(&dialog, &QProgressDialog::canceled, nullptr, nullptr);
    dialog.close();

    if (cancel) {
        return false;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return true;
}

} // namespace pelorix
