// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/prompts.h"
#include "scriptedprompts.h"

#include <QTest>
#include <stdexcept>

using namespace pelorix;

namespace {

// Emits what a window's button or timer would.
class Sender : public QObject {
    Q_OBJECT
signals:
    void clicked(bool checked);
    void moved(int row, int column);
};

} // namespace

class TestPrompts : public QObject {
    Q_OBJECT
private slots:
    // Once what was no standard exception went on into the event loop and ended the program.
    void whatIsNoStandardExceptionIsShownToo()
    {
        ScriptedPrompts prompts;
        QVERIFY(!reportErrors(prompts, [] { throw 42; }));
        QCOMPARE(prompts.errors, QStringList { "Unexpected failure" });
    }

    // A guarded handler that throws shows one message; the next signal reaches it again.
    void aGuardedHandlerThatThrowsShowsOneMessageAndStaysConnected()
    {
        ScriptedPrompts prompts;
        Sender button;
        QList<bool> handled;
        bool fail = true;
        connect(&button, &Sender::clicked, &button, guarded(prompts, [&](bool checked) {
            if (fail) {
                throw std::runtime_error("probe");
            }
            handled << checked;
        }));
        int bare = 0;
        connect(&button, &Sender::clicked, &button, guarded(prompts, [&] { ++bare; }));
        int row = 0;
        connect(&button, &Sender::moved, &button, guarded(prompts, [&](int r) { row = r; }));
        emit button.moved(7, 3);
        QCOMPARE(row, 7);
        emit button.clicked(false);
        QCOMPARE(prompts.errors, QStringList { "probe" });
        fail = false;
        emit button.clicked(true);
        QCOMPARE(handled, QList<bool> { true });
        QCOMPARE(bare, 2);
        QCOMPARE(prompts.errors.size(), 1);
    }
};

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
