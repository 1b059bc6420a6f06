// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"
#include "core/handoffrecord.h"
#include "core/settings.h"
#include "ftp/passwordvault.h"
#include "pipedlog.h"
#include "scriptedprompts.h"
#include "setup/setupform.h"
#include "setup/themestore.h"
#include "testfiles.h"
#include "testhome.h"
#include "testsession.h"

#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pelorix;

// Checks that whatever reaches the main window while it is importing a log or writing a report is
// held back and served once that job ends. Each test queues a zero timer before it starts the job.
// The job runs its own event loop, so the timer fires in the middle of it, delivers the arrival,
// notes the window's state and then lets the job finish. The notes are compared after the job has
// returned, since a failed QVERIFY inside the lambda would leave just the lambda.
class TestBusyScope : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    TestHome m_home;
    InstallRec m_settings;
    // Points into m_session, so it is valid from one makeForm to the next.
    ScriptedPrompts* m_prompts = nullptr;
    std::unique_ptr<TestSession<ProgramSession>> m_session;

    // Gives the test a shown window on a fresh session. The old session is destroyed first, so a
    // form from an earlier call must be gone by then; the tests keep theirs in a local variable
    // for that reason.
    std::unique_ptr<TForm1> makeForm()
    {
        m_session.reset();
        m_session = std::make_unique<TestSession<ProgramSession>>(m_settings);
        m_prompts = &m_session->prompts();
        m_prompts->defaultAnswer = false; // tiny logs would meet the LS1m question
        auto form = std::make_unique<TForm1>(m_session->session(), QStringList {});
        form->show();
        QCoreApplication::processEvents();
        return form;
    }

    QString writeLog(const QString& name, const QByteArray& content)
    {
        return writeFileIn(*m_tmp, name, content);
    }

    // What arrives while the window is busy: a file to open, a second start's file, a close.
    static void arrive(TForm1& form, const QString& arrival, const QString& later)
    {
        // The strings are those of arrivals_data; whatever is neither "open" nor "handover" counts
        // as the close.
        if (arrival == QLatin1String("open")) {
            form.OpenLogFile(later);
        } else if (arrival == QLatin1String("handover")) {
            form.WMCopyData(encodeHandOffRecord({ later }));
        } else {
            form.close();
        }
    }

    // After the job: the file that arrived is the sheet after the job's log, or the window
    // has closed.
    static void checkAfterwards(TForm1& form, const QString& arrival)
    {
        if (arrival == QLatin1String("close")) {
            QTRY_VERIFY(!form.isVisible());
            // Two sheets are the one the window starts with and the job's log, so a window that
            // closes has not opened anything further.
            QCOMPARE(form.book().NumSheets(), 2);
        } else {
            // Polled, because the arrival is served from the event loop at some point after the
            // job has returned.
            QTRY_COMPARE(form.book().NumSheets(), 3);
            QCOMPARE(form.book().SheetTitle(2), QStringLiteral("later.csv"));
            // The header line is not counted as a row: in "B\n2\n" the cell at row 1, column 1 is
            // the 2.
            QCOMPARE(form.book().sheetAt(2).CellNumber(1, 1), 2.0);
            QVERIFY(form.isVisible());
        }
    }

private slots:
    void initTestCase() { QVERIFY(m_home.enter()); }

    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        m_settings = freshInstall(m_tmp->path());
        m_settings.saveFolder = m_tmp->path();
    }

    void arrivals_data()
    {
        QTest::addColumn<QString>("arrival");
        QTest::newRow("a file opened") << "open";
        QTest::newRow("a file handed over") << "handover";
        QTest::newRow("a close of the window") << "close";
    }

    void whatArrivesDuringAnImportWaitsForItsEnd_data() { arrivals_data(); }

    void whatArrivesDuringAnImportWaitsForItsEnd()
    {
        QFETCH(QString, arrival);
        auto form = makeForm();
        const QString later = writeLog("later.csv", "B\n2\n");
        PipedLog held(m_tmp->filePath("held.csv"), "A\n1\n");
        QVERIFY(held.isValid());

        bool busyMeanwhile = false;
        int sheetsMeanwhile = 0;
        bool visibleMeanwhile = false;
        QTimer::singleShot(0, form.get(), [&] {
            busyMeanwhile = form->isBusy();
            arrive(*form, arrival, later);
            sheetsMeanwhile = form->book().NumSheets();
            visibleMeanwhile = form->isVisible();
            // Ends the import, so it has to come after the readings above.
            held.end();
        });
        QVERIFY(form->OpenLogFile(held.path()));
        QVERIFY(busyMeanwhile);
        // The starting sheet alone: neither held.csv nor later.csv has been added yet.
        QCOMPARE(sheetsMeanwhile, 1);
        QVERIFY(visibleMeanwhile);
        QCOMPARE(form->book().SheetTitle(1), QStringLiteral("held.csv"));
        QCOMPARE(form->book().sheetAt(1).CellNumber(1, 1), 1.0);
        checkAfterwards(*form, arrival);
        QVERIFY(m_prompts->errors.isEmpty());
    }

    void whatArrivesDuringAReportWaitsForItsEnd_data() { arrivals_data(); }

    void whatArrivesDuringAReportWaitsForItsEnd()
    {
        // Once lost: a file handed over while a report was written was never opened, and a
        // close came only after the next, unrelated import.
        QFETCH(QString, arrival);
        writeBytes(themeFilePath(m_settings.installFolder),
            "T\r\n#s\r\n#d\r\n#u\r\n#1\r\n#2\r\n#3\r\n#4\r\n#t\r\n");
        auto form = makeForm();
        {
            const PasswordVault passwords;
            TSetupForm setup(form->session(), form->themeList(), passwords);
            QVERIFY(setup.FormCreate());
        }
        form->selectFirstQuickTheme();
        QVERIFY(form->OpenLogFile(writeLog("first.csv", "RPM\n900\n950\n")));
        const QString later = writeLog("later.csv", "B\n2\n");
        const QString report = m_tmp->filePath("first.html");

        bool visibleMeanwhile = false;
        int sheetsMeanwhile = 0;
        // Fires in the loop of the save dialog that the click below opens, so the arrival comes
        // while the report is still waiting for its file name.
        QTimer::singleShot(0, form.get(), [&] {
            arrive(*form, arrival, later);
            sheetsMeanwhile = form->book().NumSheets();
            visibleMeanwhile = form->isVisible();
            form->SaveDialog1->selectFile(report);
            // QFileDialog's accept is protected; through QDialog the public slot is called and
            // still runs the override.
            static_cast<QDialog*>(form->SaveDialog1)->accept();
        });
        form->BitBtn2->click();
        QCOMPARE(sheetsMeanwhile, 2);
        QVERIFY(visibleMeanwhile);
        // The report is of the sheet that was active when it was asked for.
        const QByteArray html = readBytes(report);
        QVERIFY2(html.contains(">950</font>"), html.constData());
        QCOMPARE(form->HtmlPath, report);
        checkAfterwards(*form, arrival);
        QVERIFY(m_prompts->errors.isEmpty());
    }

    void aPlayRequestDuringAnImportIsServedAfterIt()
    {
        auto form = makeForm();
        PipedLog held(m_tmp->filePath("held.csv"), "A\n1\n");
        QVERIFY(held.isValid());
        bool keptMeanwhile = false;
        // The timer's handler is called by hand, once during the import and once after it. The
        // first call must leave the request standing, the second must use it up.
        QTimer::singleShot(0, form.get(), [&] {
            form->WMCopyData(encodeHandOffRecord({ QStringLiteral("-PLAY") }));
            form->Timer1Timer();
            keptMeanwhile = form->playRequest();
            held.end();
        });
        QVERIFY(form->OpenLogFile(held.path()));
        QVERIFY(keptMeanwhile);
        form->Timer1Timer();
        QVERIFY(!form->playRequest());
    }
};

QTEST_MAIN(TestBusyScope)
#include "tst_busyscope.moc"
