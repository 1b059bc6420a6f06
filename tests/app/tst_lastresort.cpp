// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/guardedapplication.h"
#include "scriptedprompts.h"

#include <QTest>
#include <QTimer>
#include <stdexcept>

using namespace pelorix;

namespace {

// An object whose own event handler fails, past any guard.
class Failing : public QObject {
protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User) {
            throw std::runtime_error("probe");
        }
        return QObject::event(event);
    }
};

} // namespace

class TestLastResort : public QObject {
    Q_OBJECT
private slots:
    // Once what a handler let through went on into Qt's event loop and ended the program.
    void whatGetsPastEveryGuardIsShownOnceAndTheProgramGoesOn()
    {
        auto* app = static_cast<GuardedApplication*>(QCoreApplication::instance());
        ScriptedPrompts prompts;
        app->setPrompts(&prompts);
        Failing failing;
        QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
        QTRY_COMPARE(prompts.errors, QStringList { "probe" });
        bool later = false;
        QTimer::singleShot(0, this, [&] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(prompts.errors.size(), 1);
        app->setPrompts(nullptr);
    }
};

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    TestLastResort test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lastresort.moc"
