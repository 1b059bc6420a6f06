// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session.h"
#include "scriptedprompts.h"

#include <QTest>
#include <memory>

using namespace pelorix;

class TestSession : public QObject {
    Q_OBJECT
private slots:
    void whatArrivesDuringAJobRunsAfterItUnlessItsWindowHasGone_data()
    {
        QTest::addColumn<QString>("arrival");
        QTest::addColumn<bool>("windowGone");
        QTest::newRow("a file to open") << "open" << false;
        QTest::newRow("a close") << "close" << false;
        // What waited called into the main window even when it had gone meanwhile.
        QTest::newRow("a file to open, window gone") << "open" << true;
        QTest::newRow("a close, window gone") << "close" << true;
    }

    // The session stands without any window: its busy state queues what arrives during a job.
    void whatArrivesDuringAJobRunsAfterItUnlessItsWindowHasGone()
    {
        QFETCH(QString, arrival);
        QFETCH(bool, windowGone);
        InstallRec settings;
        ScriptedPrompts prompts;
        Session session(settings, prompts);
        QCOMPARE(session.book().NumSheets(), 1);
        QCOMPARE(&session.prompts(), &prompts);

        auto window = std::make_unique<QObject>();
        QStringList ran;
        {
            const BusyState::Scope job(session.busy());
            if (arrival == QLatin1String("open")) {
                session.busy().whenIdle(window.get(), [&] { ran << arrival; });
            } else {
                session.busy().closeWhenIdle(window.get(), [&] { ran << arrival; });
            }
            QVERIFY(session.busy().isBusy());
            if (windowGone) {
                window.reset();
            }
        }
        QVERIFY(ran.isEmpty()); // the job's own caller finishes first
        QCoreApplication::processEvents();
        QCOMPARE(ran, windowGone ? QStringList {} : QStringList { arrival });
        QVERIFY(!session.busy().closeRequested());
    }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"
