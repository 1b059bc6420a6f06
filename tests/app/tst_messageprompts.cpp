// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messageprompts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace pelorix;

class TestMessagePrompts : public QObject {
    Q_OBJECT
private slots:
    void boxesShowMarkupAsText_data();
    void boxesShowMarkupAsText();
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
    Qt::TextFormat format = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        format = box->textFormat();
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (label->objectName() == QLatin1String("qt_msgbox_label")) {
                shown = label->text();
                format = label->textFormat();
            }
        }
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

QTEST_MAIN(TestMessagePrompts)
#include "tst_messageprompts.moc"
