// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/filemenuhandler.h"
#include "app/mainwindow.h"
#include "core/settings.h"
#include "scriptedprompts.h"
#include "sheetfixtures.h"
#include "testfiles.h"
#include "testhome.h"
#include "testsession.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <unistd.h>

using namespace pelorix;

using Answer = Prompts::SaveAnswer;

// Drives the main window's save, close and exit commands on small logs in a temporary folder, then
// compares the files, sheet titles and recorded messages. Each test builds a form with makeForm,
// opens logs, queues its answers and triggers an action by name. Questions are answered from the
// lists in m_prompts, while the real save dialog is answered by a timer that answerSaveDialogs
// starts. Both kinds of answer must be in place before the action is triggered, since the dialog
// runs inside that call.
class TestSheetSave : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    InstallRec m_settings;
    TestHome m_home;
    // Points into m_session, so it changes with each makeForm and is valid only as long as that
    // session.
    ScriptedPrompts* m_prompts = nullptr;
    std::unique_ptr<TestSession<ProgramSession>> m_session;
    QStringList m_proposed; // what each save dialog proposed, as folder/name
    QTimer m_dialogs;
    bool m_answered = false; // the save dialog in view has its answer queued

    std::unique_ptr<TForm1> makeForm(bool shown = true)
    {
        // Ends the old session before the new one is built; the assignment alone would have both
        // alive for a moment. The form is built on the session, so a form from an earlier call
        // must be gone by now.
        m_session.reset();
        m_session = std::make_unique<TestSession<ProgramSession>>(m_settings);
        m_prompts = &m_session->prompts();
        m_prompts->defaultAnswer = false; // tiny logs would meet the LS1m question
        auto form = std::make_unique<TForm1>(m_session->session(), QStringList {});
        if (shown) {
            form->show();
        }
        QCoreApplication::processEvents();
        return form;
    }

    QString writeLog(const QString& name, const QByteArray& content)
    {
        return writeFileIn(*m_tmp, name, content);
    }

    // Answers every save dialog that comes up: accepted with the next of paths, rejected
    // once they are used up.
    void answerSaveDialogs(TForm1& form, QStringList paths)
    {
        m_proposed.clear();
        m_answered = false;
        // A test may call this several times. Without the disconnect the earlier handler would go
        // on answering with its own list of paths.
        m_dialogs.disconnect();
        m_dialogs.setInterval(20);
        // The next dialog is a new one to answer as soon as this one has finished, however
        // few timer ticks fall between the two.
        QObject::disconnect(form.SaveSheetDialog, &QDialog::finished, &m_dialogs, nullptr);
        connect(
            form.SaveSheetDialog, &QDialog::finished, &m_dialogs, [this] { m_answered = false; });
        // The handler owns its copy of paths and takes one from it for each dialog, which is why
        // the lambda is mutable. With form as the context the connection ends when the form does.
        connect(&m_dialogs, &QTimer::timeout, &form, [this, &form, paths]() mutable {
            // The dialog's own question before it replaces a file is answered Yes.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // Looked for before the save dialog, which is still visible behind the box and
                // would otherwise end the tick at the check of m_answered.
                box->button(QMessageBox::Yes)->click();
                return;
            }
            QFileDialog* dialog = form.SaveSheetDialog;
            if (!dialog->isVisible()) {
                m_answered = false;
                return;
            }
            if (m_answered) {
                return; // this dialog's answer is queued already
            }
            m_answered = true;
            // Read before the answer is typed over it; an empty string if the dialog proposes
            // nothing.
            m_proposed << dialog->selectedFiles().value(0);
            if (paths.isEmpty()) {
                QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
                return;
            }
            // Typed into the name box, as a user gives a name in another folder, right before
            // the accept: the dialog fills in its proposal once its folder is read. Queued, so
            // that the dialog's own question can come up while this timer runs on.
            QTimer::singleShot(0, dialog, [dialog, path = paths.takeFirst()] {
                // fileNameEdit is the name box of Qt's own file dialog, so this needs that dialog
                // and not the desktop's.
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
                // accept is protected in QFileDialog but public in QDialog. The call is virtual,
                // so the file dialog's own checks still run, including the question before
                // replacing a file.
                static_cast<QDialog*>(dialog)->accept();
            });
        });
        m_dialogs.start();
    }

    void trigger(TForm1& form, const char* name)
    {
        // Looked up by object name, so a renamed action fails here with that name in the message.
        QAction* action = form.findChild<QAction*>(QString::fromLatin1(name));
        QVERIFY2(action, name);
        action->trigger();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { QVERIFY(m_home.enter()); }

    void init()
    {
        // Replacing the pointer also deletes the folder of the test before.
        m_tmp = std::make_unique<QTemporaryDir>();
        m_settings = freshInstall(m_tmp->path());
    }

    // Runs after a failed test too, so the timer never ticks on into the next one.
    void cleanup() { m_dialogs.stop(); }

    void saveSheetAsIsNotWrittenThroughAnotherUsersLink()
    {
        if (geteuid() != 0) {
            QSKIP("a link of another user can only be planted by root");
        }
        // A link another user planted in a shared folder made Save Sheet As replace the file it
        // points to.
        const QString shared = m_tmp->filePath("shared");
        // Open to all users for writing, with the sticky bit, as a shared temporary folder usually
        // is.
        QVERIFY(makeFolder(shared, 01777));
        const QString notes = writeLog("notes.txt", "my notes");
        const QString link = shared + "/run.csv";
        QVERIFY(plantLink(notes, link));
        auto form = makeForm();
        QVERIFY(form->OpenLogFile(writeLog("logs/run.log", "RPM\n900\n950\n")));
        answerSaveDialogs(*form, { link });
        trigger(*form, "SaveSheetAs1");
        QCOMPARE(m_prompts->errors,
            QStringList { "\"" + QDir::toNativeSeparators(link)
                + "\" is a link of another user in a folder others can write; nothing was "
                  "written through it." });
        QCOMPARE(readBytes(notes), QByteArray("my notes"));
    }

    void saveSheetAsKeepsTheTidiedSheet()
    {
        auto form = makeForm();
        QCOMPARE(form->SaveSheetAs1->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
        const QList<QAction*> items = form->File1->actions();
        QCOMPARE(items.indexOf(form->SaveSheetAs1), items.indexOf(form->OpenAs1) + 1);

        QVERIFY(form->OpenLogFile(writeLog("logs/run 1.log", "RPM,ECT\n900,20\n950,100\n")));
        // Row 1, column 2: the conversion is to work on ECT and leave RPM alone. Row 1 is the
        // first line below the headings.
        form->book().ActivateCell(1, 2);
        trigger(*form, "ConvertTemp1");
        // Column 3 lies beyond the two columns of the log, so the saved first row ends in an empty
        // field while the heading line stays at two.
        form->book().setCellText(2, 3, u"cold, then warm");

        const QString path = m_tmp->filePath("kept/tidy.csv");
        QDir().mkpath(QFileInfo(path).absolutePath());
        answerSaveDialogs(*form, { path });
        trigger(*form, "SaveSheetAs1");

        QCOMPARE(m_prompts->errors, QStringList {});
        // The log's own folder and base name, with .log turned into .csv.
        QCOMPARE(m_proposed, QStringList { m_tmp->filePath("logs/run 1.csv") });
        // 20 becomes 20 * 9 / 5 + 32 = 68 and 100 becomes 212. Only the field with a comma is
        // quoted, and lines end in CR LF although the log had LF.
        QCOMPARE(
            readBytes(path), QByteArray("RPM,ECT\r\n900,68,\r\n950,212,\"cold, then warm\"\r\n"));
        QCOMPARE(m_prompts->notices,
            QStringList { "1 field holds a comma, a double quote or a line break and was saved "
                          "in double quotes, so that other programs read it whole. Opening the "
                          "file here again splits it." });
        QCOMPARE(form->book().SheetTitle(form->book().Sheet()), QStringLiteral("tidy.csv"));
        QCOMPARE(form->fmh->entries().value(0), path);
        QVERIFY(m_prompts->errors.isEmpty());

        // A cancelled dialog writes nothing and keeps the title.
        answerSaveDialogs(*form, {});
        trigger(*form, "SaveSheetAs1");
        // The list was cleared for this round, so one entry shows that the dialog did come up and
        // was rejected.
        QCOMPARE(m_proposed.size(), 1);
        QCOMPARE(form->book().SheetTitle(form->book().Sheet()), QStringLiteral("tidy.csv"));
    }

    void aFailedSaveIsOneMessageAndKeepsTheOldFile()
    {
        auto form = makeForm();
        QVERIFY(form->OpenLogFile(writeLog("a.csv", "RPM\n900\n")));
        // Serves only to make the sheet count as changed, for the close at the end.
        trigger(*form, "ConvertTemp1");
        const QString path = m_tmp->filePath("old.csv");
        writeBytes(path, "old\r\n");
        m_prompts->saveAnswers = { Answer::Save };
        answerSaveDialogs(*form, { path });
        {
            // The inner block ends the limit object before the checks and the close that follow.
            FileSizeLimit limit(3);
            QVERIFY(limit.active());
            trigger(*form, "SaveSheetAs1");
        }
        QCOMPARE(m_prompts->errors.size(), 1);
        // Only the start is compared, as the reason after the colon is left open.
        QVERIFY(m_prompts->errors[0].startsWith(
            "Cannot write file \"" + QDir::toNativeSeparators(path) + "\": "));
        QCOMPARE(readBytes(path), QByteArray("old\r\n"));
        // Not saved: the sheet keeps its title and still counts as changed.
        QCOMPARE(form->book().SheetTitle(form->book().Sheet()), QStringLiteral("a.csv"));
        m_prompts->saveAnswers = { Answer::Cancel };
        QVERIFY(!form->close());
        // One question in all: it came from the close, so the failed save asked none.
        QCOMPARE(m_prompts->saveQuestions.size(), 1);
    }

    void closingAChangedSheetAsksFirst_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("change");
        // Holds an Answer as int, turned back with Answer(answer) in the test.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        const int save = int(Answer::Save);
        const int discard = int(Answer::Discard);
        const int cancel = int(Answer::Cancel);
        // Cancel is the telling answer here: should the question come after all, the sheet would
        // stay open and the row fail.
        QTest::newRow("close, only opened") << "C1" << false << cancel << true << false;
        QTest::newRow("close, changed, cancel") << "C1" << true << cancel << false << false;
        QTest::newRow("close, changed, discard") << "C1" << true << discard << true << false;
        QTest::newRow("close, changed, save") << "C1" << true << save << true << true;
        QTest::newRow("delete, only opened") << "DeleteSheet1" << false << cancel << true << false;
        QTest::newRow("delete, changed, cancel")
            << "DeleteSheet1" << true << cancel << false << false;
        QTest::newRow("delete, changed, save") << "DeleteSheet1" << true << save << true << true;
    }

    void closingAChangedSheetAsksFirst()
    {
        QFETCH(QString, command);
        QFETCH(bool, change);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        auto form = makeForm();
        QVERIFY(form->OpenLogFile(writeLog("warm.csv", "ECT\n20\n")));
        if (change) {
            trigger(*form, "ConvertTemp1");
        }
        m_prompts->saveAnswers = { Answer(answer) };
        m_prompts->answers = { true }; // "Close Sheet?"
        const QString savedPath = m_tmp->filePath("warm-saved.csv");
        answerSaveDialogs(*form, { savedPath });
        const int sheets = form->book().NumSheets();
        trigger(*form, qPrintable(command));

        QCOMPARE(m_prompts->saveQuestions,
            change ? QStringList { "The sheet \"warm.csv\" was changed since it was opened or "
                                   "last saved.\n\nSave the changes?" }
                   : QStringList {});
        QCOMPARE(form->book().NumSheets(), closed ? sheets - 1 : sheets);
        // readBytes gives "<missing>" when there is no such file, so the rows without a save also
        // check that nothing was written.
        QCOMPARE(readBytes(savedPath), saved ? QByteArray("ECT\r\n68\r\n") : "<missing>");
    }

    void undoingBackToTheOpenedSheetAsksNothing()
    {
        auto form = makeForm();
        QVERIFY(form->OpenLogFile(writeLog("warm.csv", "ECT\n20\n")));
        trigger(*form, "ConvertTemp1");
        trigger(*form, "Undo1");
        m_prompts->answers = { true };
        trigger(*form, "C1");
        // Converting 20 to 68 and undoing it leaves the sheet as opened, so having been edited
        // once is not enough to be asked.
        QVERIFY(m_prompts->saveQuestions.isEmpty());
        QCOMPARE(form->book().NumSheets(), 1);
    }

    void exitAsksOnceForAllChangedSheets()
    {
        auto form = makeForm(true);
        QVERIFY(form->OpenLogFile(writeLog("one.csv", "ECT\n0\n")));
        trigger(*form, "ConvertTemp1");
        QVERIFY(form->OpenLogFile(writeLog("two.csv", "ECT\n10\n")));
        // two.csv stays unconverted between two changed sheets, so the question below must leave
        // it out.
        QVERIFY(form->OpenLogFile(writeLog("three.csv", "ECT\n100\n")));
        trigger(*form, "ConvertTemp1");

        m_prompts->saveAnswers = { Answer::Cancel };
        trigger(*form, "Exit1");
        QVERIFY(form->isVisible());
        QCOMPARE(m_prompts->saveQuestions,
            QStringList { "These sheets were changed since they were opened or last saved:\n\n"
                          "one.csv\nthree.csv\n\nSave the changes?" });

        // Save, but the second dialog is cancelled: nothing is lost and the window stays.
        m_prompts->saveAnswers = { Answer::Save };
        // One path for two changed sheets: the dialog for one.csv is accepted, the next finds the
        // list used up and is rejected.
        answerSaveDialogs(*form, { m_tmp->filePath("one-kept.csv") });
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        // Sheets are saved one after the other, so the first file stays written (0 became 32)
        // although the close was called off.
        QCOMPARE(readBytes(m_tmp->filePath("one-kept.csv")), QByteArray("ECT\r\n32\r\n"));

        // one.csv is saved now; only three.csv is left to ask about.
        m_prompts->saveAnswers = { Answer::Save };
        answerSaveDialogs(*form, { m_tmp->filePath("three-kept.csv") });
        QVERIFY(form->close());
        // saveQuestions keeps growing over the closes of this test, so only the last entry belongs
        // to this one.
        QCOMPARE(m_prompts->saveQuestions.last(),
            QStringLiteral(
                "The sheet \"three.csv\" was changed since it was opened or last saved.\n\n"
                "Save the changes?"));
        QCOMPARE(readBytes(m_tmp->filePath("three-kept.csv")), QByteArray("ECT\r\n212\r\n"));
    }

    void exitWithoutChangesAsksNothing()
    {
        auto form = makeForm();
        QVERIFY(form->OpenLogFile(writeLog("one.csv", "ECT\n0\n")));
        QVERIFY(form->close());
        QVERIFY(m_prompts->saveQuestions.isEmpty());
    }
};

QTEST_MAIN(TestSheetSave)
#include "tst_sheetsave.moc"
