// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/progressrunner.h"
#include "core/error.h"
#include "scriptedprompts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <system_error>

using namespace pelorix;

namespace {

// Waits on the worker's side for flag, at most half a minute; false when it never came.
bool waitFor(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 3000 && !flag; ++i) {
        QThread::msleep(10);
    }
    // Reads the flag once more, so one set during the last sleep still counts as having come.
    return flag;
}

} // namespace

// Runs work through ProgressRunner::run and checks what the caller's thread sees meanwhile and
// afterwards. The work runs in another thread, while timers in the test's own thread act on the
// progress dialog from inside run. Atomic flags join the two sides: the work holds itself open
// until the timer has acted, or gives up so that a check fails. run returns true for finished work
// and false for cancelled work, and an exception from the work comes out of run in the caller's
// thread.
class TestProgressRunner : public QObject {
    Q_OBJECT

private slots:
    void theWindowKeepsRunningWhileTheWorkDoes()
    {
        QWidget window;
        window.show();
        std::atomic<bool> tickedMeanwhile = false;
        bool workedElsewhere = false;
        // Queued before run, and nothing handles events in between, so it can fire only if run
        // itself keeps the event loop going. With a blocked loop the flag would still be false at
        // the check below.
        QTimer::singleShot(0, &window, [&] { tickedMeanwhile = true; });
        const Qt::HANDLE ui = QThread::currentThreadId();
        const bool finished = ProgressRunner::run(&window, QStringLiteral("Opening a.csv"),
            [&](const std::atomic<bool>&, const ProgressRunner::Progress& progress) {
                workedElsewhere = QThread::currentThreadId() != ui;
                progress(1, 2);
                // Keeps the work from ending before the timer had its chance to fire.
                waitFor(tickedMeanwhile);
            });
        QVERIFY(finished);
        QVERIFY(tickedMeanwhile);
        QVERIFY(workedElsewhere);
    }

    void cancelInTheProgressDialogEndsTheWork()
    {
        QWidget window;
        window.show();
        std::atomic<bool> sawCancel = false;
        QString label;
        // The dialog shows after half a second of work; its Cancel is what the user presses.
        QTimer poll;
        connect(&poll, &QTimer::timeout, &window, [&] {
            // Found as a child of window, so the widget given to run has to be the dialog's
            // parent. It may exist before it is shown, hence the check for visibility.
            auto* dialog = window.findChild<QProgressDialog*>();
            if (dialog && dialog->isVisible()) {
                // Stopped before the click, so that Cancel is pressed only once.
                poll.stop();
                label = dialog->labelText();
                QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
            }
        });
        poll.start(20);
        const bool finished = ProgressRunner::run(&window, QStringLiteral("Writing r.html"),
            [&](const std::atomic<bool>& cancel, const ProgressRunner::Progress&) {
                // The work ends by itself on seeing the flag; run only passes the wish to cancel
                // on to it.
                sawCancel = waitFor(cancel);
            });
        QVERIFY(!finished);
        QVERIFY(sawCancel);
        QCOMPARE(label, QStringLiteral("Writing r.html"));
    }

    // The worker reads or fills a sheet meanwhile: no window but the dialog takes input.
    void otherWindowsTakeNoInputWhileTheWorkRuns()
    {
        QWidget window;
        window.show();
        QLineEdit other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.setFocus();
        std::atomic<bool> tried = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &window, [&] {
            auto* dialog = window.findChild<QProgressDialog*>();
            if (dialog && dialog->isVisible()) {
                poll.stop();
                // Sent to the window and not to the line edit: events given straight to a widget
                // would pass by the modal dialog's block and reach the field.
                QTest::keyClick(other.windowHandle(), Qt::Key_X);
                QTest::mouseClick(other.windowHandle(), Qt::LeftButton);
                // Set after both inputs, as it lets the work end, and with it the time in which
                // input is blocked.
                tried = true;
            }
        });
        poll.start(20);
        QVERIFY(ProgressRunner::run(&window, QStringLiteral("Opening a.csv"),
            [&](const std::atomic<bool>&, const ProgressRunner::Progress&) { waitFor(tried); }));
        QVERIFY(tried);
        QCOMPARE(other.text(), QString());
        // The same key by the same path now arrives, which shows that the field stayed empty
        // because of the dialog and not because keys never reach it.
        QTest::keyClick(other.windowHandle(), Qt::Key_Y);
        QCOMPARE(other.text(), QStringLiteral("y"));
    }

    void whatTheWorkThrowsReachesTheErrorReport_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("our own failure") << 0 << "Cannot read a.csv: gone";
        QTest::newRow("out of memory") << 1 << "Out of memory";
        // Once it ended the program: a thread the system refuses is no Error.
        QTest::newRow("a thread the system refuses")
            << 2
            << QString::fromLocal8Bit(std::system_error(
                   std::make_error_code(std::errc::resource_unavailable_try_again))
                                          .what());
        QTest::newRow("any other standard exception") << 3 << "vector::_M_range_check";
    }

    void whatTheWorkThrowsReachesTheErrorReport()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        ScriptedPrompts prompts;
        const bool ran = reportErrors(prompts, [&] {
            // No parent window here: the error has to come through without one.
            ProgressRunner::run(nullptr, QStringLiteral("Opening a.csv"),
                [&](const std::atomic<bool>&, const ProgressRunner::Progress&) {
                    // Thrown in the worker's thread, yet reportErrors can catch only what leaves
                    // run in its own thread.
                    switch (kind) {
                    case 0:
                        throw Error(QStringLiteral("Cannot read a.csv: gone"));
                    case 1:
                        throw std::bad_alloc();
                    case 2:
                        throw std::system_error(
                            std::make_error_code(std::errc::resource_unavailable_try_again));
                    default:
                        throw std::out_of_range("vector::_M_range_check");
                    }
                });
        });
        QVERIFY(!ran);
        // Comparing the whole list also rules out a second message for the same failure.
        QCOMPARE(prompts.errors, QStringList { shown });
    }
};

QTEST_MAIN(TestProgressRunner)
#include "tst_progressrunner.moc"
