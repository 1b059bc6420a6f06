// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/progressrunner.h"

#include "core/version.h"

#include <QCloseEvent>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <memory>

namespace pelorix {

namespace {

// A job this short is over before a dialog would be worth showing: the window waits for it
// as it stands, and nothing flickers on screen.
constexpr int shortJobMs = 50;

// The wait for a job. Its modal loop holds back input to every window while the worker reads
// or fills a sheet, and it goes only when the job has ended: Cancel, Escape and the close
// button ask the job to stop.
class JobDialog : public QProgressDialog {
public:
    JobDialog(const QString& label, QWidget* parent)
        : QProgressDialog(label, QStringLiteral("Cancel"), 0, 1000, parent)
    {
        // A progress dialog hides itself on Cancel, which would end the wait too early.
        QObject::disconnect(this, &QProgressDialog::canceled, this, nullptr);
        setObjectName(QStringLiteral("progressDialog"));
        setWindowTitle(applicationTitle);
        setWindowModality(Qt::ApplicationModal);
        setAutoClose(false);
        setAutoReset(false);
        setValue(0);
    }

    /// The job has ended: the dialog goes, and its modal loop with it.
    void finish()
    {
        m_ended = true;
        hide();
    }

protected:
    void reject() override { emit canceled(); }
    void closeEvent(QCloseEvent* event) override
    {
        if (m_ended) {
            event->accept();
            return;
        }
        event->ignore();
        emit canceled();
    }

private:
    bool m_ended = false;
};

} // namespace

bool ProgressRunner::run(QWidget* parent, const QString& label, const Work& work)
{
    std::atomic<bool> cancel = false;
    std::atomic<std::int64_t> done = 0;
    std::atomic<std::int64_t> total = 0;
    std::exception_ptr failure;
    QSemaphore ended;
    const Progress progress = [&](std::int64_t d, std::int64_t t) {
        done = d;
        total = t;
    };

    std::unique_ptr<JobDialog> dialog;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, [&] {
        if (dialog) {
            dialog->finish();
        }
    });
    watcher.setFuture(QtConcurrent::run([&] {
        try {
            work(cancel, progress);
        } catch (...) {
            failure = std::current_exception();
        }
        ended.release();
    }));

    if (!ended.tryAcquire(1, shortJobMs)) {
        dialog = std::make_unique<JobDialog>(label, parent);
        QObject::connect(dialog.get(), &QProgressDialog::canceled, [&] {
            cancel = true;
            if (auto* button = dialog->findChild<QPushButton*>()) {
                button->setEnabled(false);
            }
        });
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const std::int64_t t = total;
            dialog->setValue(t > 0 ? int(done * 1000 / t) : 0);
        });
        tick.start(50);
        if (!watcher.isFinished()) {
            dialog->exec();
        }
    }
    watcher.waitForFinished();

    if (cancel) {
        return false;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return true;
}

} // namespace pelorix
