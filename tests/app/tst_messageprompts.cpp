// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messageprompts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace pelorix;

// Raises real message boxes through MessagePrompts and inspects them while they are open. Each
// test queues a zero-delay timer before the prompt call, which blocks in the box's own event loop;
// the timer's lambda runs in that loop, copies what it finds into locals and closes the box. The
// comparisons follow once the call has returned. The kind column of the data functions selects the
// prompt to raise.
class TestMessagePrompts : public QObject {
    Q_OBJECT
private slots:
    void boxesShowMarkupAsText_data();
    void boxesShowMarkupAsText();
    void aBoxBelongsToTheWindowThatRaisedIt_data();
    void aBoxBelongsToTheWindowThatRaisedIt();
};

void TestMessagePrompts::boxesShowMarkupAsText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("error") << "error";
    QTest::newRow("notice") << "inform";
    QTest::newRow("question") << "confirm";
}

// A server reply or a file name with tags was rendered as rich text: the tags vanished.
void TestMessagePrompts::boxesShowMarkupAsText()
{
    QFETCH(QString, kind);
    const QString text = QStringLiteral("Login denied: 530 <b>Go away</b> <img src=x>");
    QString shown;
    // Starts at a value other than the expected one, so the last comparison fails if no box was
    // inspected.
    Qt::TextFormat format = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        format = box->textFormat();
        for (QLabel* label : box->findChildren<QLabel*>()) {
            // The label's format replaces the box's, since the label is what draws the text.
            if (label->objectName() == QLatin1String("qt_msgbox_label")) {
                shown = label->text();
                format = label->textFormat();
            }
        }
        // Ends the modal loop; without it the prompt call below would not return.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    MessagePrompts prompts;
    if (kind == "error") {
        prompts.error(text);
    } else if (kind == "inform") {
        prompts.inform(text);
    } else {
        prompts.confirm(text);
    }
    QCOMPARE(shown, text);
    QCOMPARE(format, Qt::PlainText);
}

void TestMessagePrompts::aBoxBelongsToTheWindowThatRaisedIt_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("error") << "error";
    QTest::newRow("notice") << "inform";
    QTest::newRow("question") << "confirm";
    QTest::newRow("save question") << "askSave";
    QTest::newRow("trust question") << "trust";
}

// After OK on a box raised by another window (the upload window's error, the multi-chart
// setup's "This item already is here!") the main window came to the front and buried it.
void TestMessagePrompts::aBoxBelongsToTheWindowThatRaisedIt()
{
    QFETCH(QString, kind);
    QWidget main;
    main.setObjectName("main");
    main.resize(400, 300);
    main.show();
    // Qt::Window makes this a top-level window although it has a parent, so it can be the active
    // one.
    QWidget other(&main, Qt::Window);
    other.setObjectName("other");
    other.resize(300, 200);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    QWidget* owner = nullptr;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        owner = box->parentWidget();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // Given main while other is active: a box parented to main would fail the owner check.
    MessagePrompts prompts(&main);
    if (kind == "error") {
        prompts.error("Upload failed");
    } else if (kind == "inform") {
        prompts.inform("This item already is here!");
    } else if (kind == "confirm") {
        prompts.confirm("Delete selected Pelorix Theme?");
    } else if (kind == "trust") {
        prompts.confirm(
            "The server's certificate is not trusted yet.", Prompts::Buttons::TrustCancel);
    } else {
        prompts.askSave("Save the changes?");
    }
    QCOMPARE(owner, &other);
    // Activation reaches the application through events after the box closes, so this polls
    // instead of comparing once.
    QTRY_COMPARE(QApplication::activeWindow(), &other);
}

QTEST_MAIN(TestMessagePrompts)
#include "tst_messageprompts.moc"
