// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessiblecheck.h"
#include "app/computedcolumndialog.h"
#include "app/desktopintegration.h"
#include "app/filemenuhandler.h"
#include "app/mainwindow.h"
#include "app/sheetmodel.h"
#include "app/sortdialog.h"
#include "app/workbookview.h"
#include "core/fileerrors.h"
#include "core/programicon.h"
#include "core/screenscale.h"
#include "core/settings.h"
#include "ftp/ftpform.h"
#include "ftp/passwordvault.h"
#include "ftp/secretbox.h"
#include "playback/logplayback.h"
#include "report/trendreport.h"
#include "scriptedprompts.h"
#include "settingsstore.h"
#include "setup/setupform.h"
#include "setup/themestore.h"
#include "showncaption.h"
#include "testfiles.h"
#include "testhome.h"
#include "testsession.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QWebEngineView>
#include <new>

using namespace pelorix;

// Drives the main window through its actions, dialogs and settings, and compares the sheets,
// messages and files that result. Before each test a new temporary folder and a fresh installation
// record replace the last ones, so a test first writes the logs, themes and stored settings it
// needs, then builds the window over them. Messages and questions go to scripted prompts, which
// record the texts and give prepared answers, so they open no box of their own; the modal dialogs
// are answered by timers started before the command that opens them. A few tests need no window
// and check the sort dialog, the sheet model or the window placement arithmetic directly.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    // Shared with the session, which writes the values it loads back into this record; that is why
    // tests can both prepare it before makeForm and read it afterwards.
    InstallRec m_settings;
    TestHome m_home;
    // Not owned: it points into m_session and changes with each makeForm, so take nothing from it
    // across two windows.
    ScriptedPrompts* m_prompts = nullptr;
    // Declared after m_settings, so it is destroyed first, while the record it works on still
    // exists.
    std::unique_ptr<TestSession<ProgramSession>> m_session;

    // Builds a session and a main window over the current m_settings. Whatever the window reads at
    // start, such as the settings store or the save folder, must be in place before this call. The
    // window uses the session held by the fixture, so it must be gone before makeForm is called
    // again.
    std::unique_ptr<TForm1> makeForm(const QStringList& parameters = {})
    {
        // Ends the previous session before the next is built; assigning alone would construct the
        // new one while the old one still lived.
        m_session.reset();
        m_session = std::make_unique<TestSession<ProgramSession>>(m_settings);
        m_prompts = &m_session->prompts();
        m_prompts->defaultAnswer = false; // tiny logs would meet the LS1m question
        auto form = std::make_unique<TForm1>(m_session->session(), parameters);
        // Start-up work waits in the event loop; running it here lets messages raised at start
        // reach the prompts before the test looks at them.
        QCoreApplication::processEvents();
        return form;
    }

    // Puts the content into this test's folder and returns the path. The sheet later takes its
    // title from the name, so the name matters as much as the content.
    QString writeLog(const QString& name, const QByteArray& content)
    {
        return writeFileIn(*m_tmp, name, content);
    }

private slots:
    // Enters the test home once, ahead of all the tests; if that fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(m_home.enter()); }

    // Runs before each test and before each data row, so no file or changed setting carries over.
    // Replacing the pointer also deletes the previous temporary folder.
    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        m_settings = freshInstall(m_tmp->path());
    }

    void startsWithTheBlankSheetAndTheVersionInTheCaption()
    {
        auto form = makeForm();
        QCOMPARE(form->windowTitle(), QStringLiteral("Kestrel Forge : Pelorix 1.26"));
        QCOMPARE(form->book().NumSheets(), 1);
        QCOMPARE(form->book().SheetTitle(1), QStringLiteral("BLANK Sheet 1"));
        QVERIFY(form->WebBrowser1 == nullptr); // made only when a report needs it
        QVERIFY(m_prompts->errors.isEmpty());
    }

    void programIconComesInEverySize()
    {
        // Made from the drawing at build time and laid out as the desktop looks them up.
        const QString folder = programIconFolder();
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/scalable/apps/pelorix2.svg")));
        const QIcon icon = programIcon();
        // The icon must offer each size and the file of that size must exist, so a size that is
        // merely scaled from another does not pass.
        for (int size : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
            // Both places marked %1 take the same number: 16 gives 16x16.
            const QString png = folder + QStringLiteral("/%1x%1/apps/pelorix2.png").arg(size);
            // A missing or unreadable file loads as a null image of size 0 x 0, so this comparison
            // catches that too.
            QCOMPARE(QImage(png).size(), QSize(size, size));
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(png));
        }
    }

    // Each row pairs an object name with its caption. Other code and these tests find components
    // by that name, so renaming one is a visible change.
    void componentsCarryTheirNamesAndCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("GroupBox2") << "GroupBox2"
                                   << "HTML Conversion";
        QTest::newRow("GroupBox3") << "GroupBox3"
                                   << "Opened Log Files";
        QTest::newRow("GroupBox4") << "GroupBox4"
                                   << "Settings";
        QTest::newRow("GroupBox1") << "GroupBox1"
                                   << "Quick Themes";
        QTest::newRow("BitBtn6") << "BitBtn6"
                                 << "Log Playback";
        QTest::newRow("BitBtn2") << "BitBtn2"
                                 << "Convert to HTML";
        QTest::newRow("BitBtn5") << "BitBtn5"
                                 << "Plotter Graph";
        QTest::newRow("BitBtn3") << "BitBtn3"
                                 << "Quick Chart";
        QTest::newRow("BitBtn4") << "BitBtn4"
                                 << "Multi Chart";
        QTest::newRow("CheckBox1") << "CheckBox1"
                                   << "Bold Text";
        QTest::newRow("CheckBox2") << "CheckBox2"
                                   << "Disable Colors";
        QTest::newRow("Open1") << "Open1"
                               << "&Open";
        QTest::newRow("Setup1") << "Setup1"
                                << "&Setup";
        QTest::newRow("Exit1") << "Exit1"
                               << "&Exit";
        QTest::newRow("UploadFiles1") << "UploadFiles1"
                                      << "Upload Files";
        QTest::newRow("Help2") << "Help2"
                               << "Pelorix &Help";
        QTest::newRow("AboutPelorix1") << "AboutPelorix1"
                                       << "&About Pelorix";
        QTest::newRow("DeleteColumn1") << "DeleteColumn1"
                                       << "&Delete Column";
        QTest::newRow("ConvertTemp1") << "ConvertTemp1"
                                      << "Convert Temp";
    }

    void componentsCarryTheirNamesAndCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        auto form = makeForm();
        QObject* o = form->findChild<QObject*>(name);
        QVERIFY2(o, qPrintable(name));
        // Stays empty when the object is neither a group, a button nor an action, so a component
        // of an unexpected type fails the comparison.
        QString text;
        // Buttons and groups show their key underlined; menu items keep the "&" as written.
        if (auto* g = qobject_cast<QGroupBox*>(o)) {
            text = shownCaption(g->title());
        } else if (auto* b = qobject_cast<QAbstractButton*>(o)) {
            text = shownCaption(b->text());
        } else if (auto* a = qobject_cast<QAction*>(o)) {
            text = a->text();
        }
        QCOMPARE(text, caption);
    }

    // Compares the whole list, so an item that is added, dropped or moved fails here. N1 has to be
    // in the menu but invisible, which is why visibility is written into the compared text.
    void menusHoldTheirItemsInOrder()
    {
        auto form = makeForm();
        QStringList file;
        for (QAction* a : form->File1->actions()) {
            file << a->objectName() + (a->isVisible() ? "" : "(hidden)");
        }
        QCOMPARE(file,
            QStringList({ "Open1", "OpenAs1", "SaveSheetAs1", "Setup1", "Exit1", "N1(hidden)" }));
        // With only the blank sheet open, these three commands must be disabled.
        QVERIFY(!form->findChild<QAction*>("Graph1")->isEnabled());
        QVERIFY(!form->findChild<QAction*>("GraphColumn1")->isEnabled());
        QVERIFY(!form->findChild<QAction*>("Stripit1")->isEnabled());
        QCOMPARE(form->SpeedButton1->toolTip(), QStringLiteral("Show HTML in Browser"));
    }

    // "Log Playback" loaded the playback unguarded: out of memory there ended the program.
    void aWindowThatFailsToOpenSaysItOnceAndItsButtonWorksAgain()
    {
        auto form = makeForm();
        bool fail = true;
        int opened = 0;
        WindowOpeners windows;
        windows.playback = [&] {
            if (fail) {
                throw std::bad_alloc();
            }
            ++opened;
        };
        form->setWindows(windows);
        QTest::mouseClick(form->BitBtn6, Qt::LeftButton);
        QCOMPARE(m_prompts->errors, QStringList { "Out of memory" });
        // The opener holds this flag by reference, so the same button and the same opener succeed
        // on the second click. The error count staying at one shows that the first failure left
        // nothing behind.
        fail = false;
        QTest::mouseClick(form->BitBtn6, Qt::LeftButton);
        QCOMPARE(opened, 1);
        QCOMPARE(m_prompts->errors.size(), 1);
    }

    void uploadFilesShowsTheFtpWindowWithoutModality()
    {
        auto form = makeForm();
        // The window flag makes this child a top-level window, so it can be visible although the
        // main window is never shown. It is declared after the form and so destroyed first, which
        // removes it from its parent before the parent deletes its children.
        QWidget ftp(form.get(), Qt::Window);
        WindowOpeners windows;
        windows.ftp = [&ftp] {
            ftp.show();
            ftp.raise();
            ftp.activateWindow();
        };
        form->setWindows(windows);
        form->UploadFiles1->trigger();
        QCoreApplication::processEvents();
        QVERIFY(ftp.isVisible());
        QVERIFY(!ftp.isModal());
    }

    // A log goes into the blank sheet, and a new blank sheet is appended behind it. One blank
    // sheet therefore becomes two sheets after the first log and three after the second.
    void openingLogsFillsTheBlankSheetAndAppendsANewOne()
    {
        auto form = makeForm();
        const QString a = writeLog("first.csv", "Time,RPM\n0.5,900\n1,950\n");
        const QString b = writeLog("second.LOG", "Speed\n12\n");
        QVERIFY(form->OpenLogFile(a));
        Workbook& book = form->book();
        QCOMPARE(book.NumSheets(), 2);
        QCOMPARE(book.SheetTitle(1), QStringLiteral("first.csv"));
        QCOMPARE(book.SheetTitle(2), QStringLiteral("BLANK Sheet 2"));
        QCOMPARE(book.Sheet(), 1);
        // The first line of the log becomes the headings, so data rows count from 1: row 2, column
        // 2 is the 950 of the line "1,950". The book reads its active sheet here.
        QCOMPARE(book.CellNumber(2, 2), 950.0);
        QCOMPARE(book.sheetAt(2).usedCols(), 0);

        // The first log's sheet is active: the next log still goes into the blank one.
        QVERIFY(form->OpenLogFile(b));
        QCOMPARE(book.NumSheets(), 3);
        QCOMPARE(book.SheetTitle(2), QStringLiteral("second.LOG"));
        QCOMPARE(book.SheetTitle(3), QStringLiteral("BLANK Sheet 3"));
        // Read through sheetAt, because the second log's sheet is the active one by now.
        QCOMPARE(book.sheetAt(1).CellNumber(1, 2), 900.0);
        QCOMPARE(book.Sheet(), 2);

        // What the user sees: tabs titled like the sheets, headings as column labels.
        QTableView* table = form->F1Book1->tableOf(1);
        // The table model counts from 0 and the sheet from 1, so section 1 is the sheet's column
        // 2.
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("RPM"));
        QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("0.5"));
        QVERIFY(m_prompts->errors.isEmpty());
    }

    // A failed open returns false, records one error and uses up no blank sheet. A good log is
    // opened first so that there is something that could be damaged.
    void aFileThatCannotBeReadChangesNoSheet()
    {
        auto form = makeForm();
        QVERIFY(form->OpenLogFile(writeLog("ok.csv", "A\n1\n")));
        QVERIFY(!form->OpenLogFile(m_tmp->filePath("missing.csv")));
        QVERIFY(!form->OpenLogFile(m_tmp->path())); // a folder
        QCOMPARE(m_prompts->errors.size(), 2);
        QVERIFY(m_prompts->errors[0].contains("missing.csv"));
        QCOMPARE(form->book().NumSheets(), 2);
        QCOMPARE(form->book().SheetTitle(2), QStringLiteral("BLANK Sheet 2"));
        QCOMPARE(form->book().sheetAt(2).usedCols(), 0);
        QCOMPARE(form->book().sheetAt(1).CellNumber(1, 1), 1.0);
    }

    void craftedWorkbooksLeaveTheOpenSheetsAlone()
    {
        // The helper reads workbooks apart from the window: one that crashes it, or that it
        // cannot read, is one message, and the logs already open stay as they were.
        auto form = makeForm();
        QVERIFY(form->OpenLogFile(writeLog("ok.csv", "A\n1\n")));
        // The sample workbooks come from the source tree, so the environment variable must name it
        // when the tests run.
        const QString data
            = qEnvironmentVariable("PELORIX_SOURCE_DIR") + QStringLiteral("/tests/workbook/data/");
        // Copied into the temporary folder, so the path expected in the message is the one this
        // test made.
        const QString crash = writeLog("crash.xls", readBytes(data + "crash.xls"));
        const QString loop = writeLog("loop.xls", readBytes(data + "fatloop.xls"));
        QVERIFY(!form->OpenLogFile(crash));
        QVERIFY(!form->OpenLogFile(loop));
        QCOMPARE(m_prompts->errors,
            (QStringList { QDir::toNativeSeparators(crash)
                    + " could not be read: the file is damaged or not a workbook",
                QDir::toNativeSeparators(loop) + " holds no worksheet" }));
        // Opening a workbook still works after the two failures, and this one takes the blank
        // sheet that they left unused.
        QVERIFY(form->OpenLogFile(writeLog("huge.xls", readBytes(data + "huge.xls"))));
        Workbook& book = form->book();
        QCOMPARE(book.NumSheets(), 3);
        QCOMPARE(book.SheetTitle(1), QStringLiteral("ok.csv"));
        QCOMPARE(book.sheetAt(1).CellNumber(1, 1), 1.0);
        QCOMPARE(book.SheetTitle(2), QStringLiteral("huge.xls"));
        QCOMPARE(book.sheetAt(2).CellText(1, 2), QStringLiteral("850"));
        QCOMPARE(book.SheetTitle(3), QStringLiteral("BLANK Sheet 3"));
    }

    void aLogNeverLandsOnAnotherLog()
    {
        // With the trailing blank sheet gone, the next log gets a new sheet of its own.
        auto form = makeForm();
        QVERIFY(form->OpenLogFile(writeLog("one.csv", "A\n1\n")));
        // The delete command works on the active sheet, so the blank one has to be made active
        // first; otherwise the log itself would go.
        form->book().setSheet(2);
        form->book().DeleteActiveSheet();
        QCOMPARE(form->book().NumSheets(), 1);
        QVERIFY(form->OpenLogFile(writeLog("two.csv", "B\n2\n")));
        QCOMPARE(form->book().SheetTitle(1), QStringLiteral("one.csv"));
        QCOMPARE(form->book().sheetAt(1).CellNumber(1, 1), 1.0);
        QCOMPARE(form->book().SheetTitle(2), QStringLiteral("two.csv"));
        QCOMPARE(form->book().SheetTitle(3), QStringLiteral("BLANK Sheet 3"));
    }

    // Parameters may mix files and the play switch in either order and letter case. A file is
    // opened, while the switch only raises a request that stays until the timer's handler takes
    // it.
    void parametersOpenFilesOrRequestPlayback()
    {
        const QString log = writeLog("param.csv", "X\n7\n");
        auto form = makeForm({ "-play", log });
        // The files are opened from the event loop and not in the constructor, so the test waits
        // for the sheet count.
        QTRY_COMPARE(form->book().NumSheets(), 2);
        QCOMPARE(form->book().SheetTitle(1), QStringLiteral("param.csv"));
        QVERIFY(form->playRequest());
        // Called directly instead of waiting a second. The handler clears the request even though
        // this test has set no openers.
        form->Timer1Timer();
        QVERIFY(!form->playRequest());
        form->OnParameter("-PLAY");
        QVERIFY(form->playRequest());
    }

    // A play request is served by the one-second timer; "Log Playback" opens the same window.
    void playRequestAndButtonOpenThePlayback()
    {
        const QString log = writeLog("play.csv", "RPM,AFR\n900,14.7\n950,14.5\n");
        auto form = makeForm({ log, "-PLAY" });
        QTRY_COMPARE(form->book().NumSheets(), 2);
        // Shares the form's session, which is how it sees the log opened there. Being declared
        // later, it is destroyed before the form.
        Tlogplayback playback(form->session());
        WindowOpeners windows;
        windows.playback = [&playback] { playback.Open(); };
        windows.playRequest = windows.playback;
        form->setWindows(windows);
        // The timer fires once a second; five seconds leave room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(playback.isVisible(), 5000);
        QVERIFY(!form->playRequest());
        QCOMPARE(playback.ListBox1->count(), 2);
        QCOMPARE(playback.ListBox1->item(0)->text(), QStringLiteral("RPM"));
        QCOMPARE(playback.StatusPanel3->text(), QStringLiteral("play.csv"));
        playback.close();
        QTest::mouseClick(form->BitBtn6, Qt::LeftButton);
        QVERIFY(playback.isVisible());
        // The second list holds the values beside the names in the first: item 1 is AFR, and 14.7
        // is its value in the first row of the log.
        QCOMPARE(playback.ListBox2->item(1)->text(), QStringLiteral("14.7"));
    }

    void theFirstParameterEndsAtTheTopOfTheRecentList()
    {
        // Once "pelorix2 a.csv b.csv" left b above a.
        const QString a = writeLog("a.csv", "A\n1\n");
        const QString b = writeLog("b.csv", "B\n2\n");
        // Declared ahead of the session and the form, which refer to it; destruction runs the
        // other way round, so the prompts outlive both.
        auto prompts = std::make_unique<ScriptedPrompts>();
        prompts->defaultAnswer = false;
        // Shown before the event loop runs, as at start-up.
        ProgramSession session(m_settings, *prompts);
        TForm1 form(session, { a, b });
        form.show();
        // Two logs and the trailing blank sheet make three.
        QTRY_COMPARE(form.book().NumSheets(), 3);
        QCoreApplication::processEvents();
        QCOMPARE(form.fmh->entries(), (QStringList { a, b }));
    }

    // An empty second value means that nothing is opened.
    void droppedFiles_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("opened");
        QTest::newRow("lower-case .log") << QStringList { "a.log" } << "a.log";
        QTest::newRow("upper-case .CSV") << QStringList { "b.CSV" } << "b.CSV";
        QTest::newRow(".txt is ignored") << QStringList { "c.txt" } << "";
        // The first name alone decides: with a .txt in front, the .csv behind it is not opened.
        QTest::newRow("only the first file") << QStringList { "d.txt", "e.csv" } << "";
        QTest::newRow("first of several") << QStringList { "f.csv", "g.csv" } << "f.csv";
    }

    void droppedFiles()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, opened);
        auto form = makeForm();
        QStringList paths;
        for (const QString& n : names) {
            paths << writeLog(n, "H\n1\n");
        }
        // The files do exist, so a drop that opens nothing was turned down by its name or place in
        // the list and not by a failed read.
        form->dropFiles(paths);
        if (opened.isEmpty()) {
            QCOMPARE(form->book().NumSheets(), 1);
        } else {
            QCOMPARE(form->book().NumSheets(), 2);
            QCOMPARE(form->book().SheetTitle(1), opened);
        }
    }

    // The integer "21x" ends the loading of settings with one error. The window still exists, but
    // its caption lacks the version and its parameters are not handled, whereas the save folder
    // has already reached the record.
    void aBadIntegerSettingStopsTheWindowsCreation()
    {
        {
            // The block ends the life of this object before the window is made: QSettings writes
            // its values to the file at the latest in its destructor, and the window has to find
            // them there.
            QSettings store(settingsStorePath(), QSettings::IniFormat);
            store.setValue("SAVEPATH", "C:\\Reports\\");
            store.setValue("FTP_PORT", "21x");
        }
        const QString log = writeLog("never.csv", "A\n1\n");
        auto form = makeForm({ log });
        QCoreApplication::processEvents();
        QCOMPARE(m_prompts->errors, QStringList { "'21x' is not a valid integer value" });
        QCOMPARE(form->windowTitle(), QStringLiteral("Kestrel Forge : Pelorix"));
        QCOMPARE(form->book().NumSheets(), 1); // the parameter was not handled
        // A value loaded before the fault is kept; loading does not roll the record back.
        QCOMPARE(m_settings.saveFolder, QStringLiteral("C:\\Reports\\"));
    }

    // One unreadable line costs that line alone: it is named by its number, and the settings
    // before and after it are still loaded.
    void aSettingsLineThatCannotBeReadIsNamedOnce()
    {
        writeBytes(settingsStorePath(),
            "[General]\nSAVEPATH=/reports, 2024\nnot a setting\nFTP_PORT=21\nTRIM_LOG=1\n");
        auto form = makeForm();
        QCoreApplication::processEvents();
        QCOMPARE(m_prompts->notices,
            QStringList { "The settings file \"" + QDir::toNativeSeparators(settingsStorePath())
                + "\" has lines that cannot be read; they are left out: 3" });
        QVERIFY(m_prompts->errors.isEmpty());
        // QSettings reads an unquoted comma as a list separator; the folder has to arrive as one
        // text with its comma and space.
        QCOMPARE(m_settings.saveFolder, QStringLiteral("/reports, 2024"));
        QCOMPARE(m_settings.trimLog, 1);
    }

    // A value of the first version (sealed with a key anyone on the machine can derive) stayed
    // in the file until the next save; the window opens the password, so it seals it anew at
    // start.
    void aFirstVersionPasswordIsSealedAnewAtStart()
    {
        const QString old = SecretBox::seal(
            QLatin1StringView("pxp1:"), SecretBox::firstVersionKey(), QStringLiteral("old-secret"));
        // The other two settings have valid values, so a message in the prompts could only come
        // from the password.
        writeStore({ { "FTP_PORT", "21" }, { "FTP_PASSWORD", old }, { "TRIM_LOG", "0" } });
        auto form = makeForm();
        QVERIFY2(m_prompts->errors.isEmpty(), qPrintable(m_prompts->errors.join(u'\n')));
        const QString stored = storedValue(QStringLiteral("FTP_PASSWORD"));
        QVERIFY2(stored.startsWith(QStringLiteral("pxp2:")), qPrintable(stored));
        // The record must hold the new token as well; with the old one left in memory, the next
        // save would put it back into the file.
        QCOMPARE(m_settings.ftpPasswordToken, stored);
        // A vault made just now opens the stored value, so the new seal does not depend on
        // anything the window keeps.
        QCOMPARE(PasswordVault().open(stored), QStringLiteral("old-secret"));
    }

    // A cell becomes a number only if the whole text reads as one. "12:30" starts with digits but
    // stays text, and "1e3" is stored as a number and shown as 1000. Model rows count from 0, so
    // index (1, 0) is the sheet's cell (2, 1).
    void typedValuesBecomeNumbersOnlyWhenWhollyNumbers()
    {
        Worksheet sheet;
        SheetModel model(sheet);
        model.setData(model.index(0, 0), "12.5", Qt::EditRole);
        model.setData(model.index(1, 0), "12:30", Qt::EditRole);
        model.setData(model.index(2, 0), "1e3", Qt::EditRole);
        QVERIFY(sheet.isNumber(1, 1));
        QCOMPARE(sheet.CellNumber(1, 1), 12.5);
        QVERIFY(!sheet.isNumber(2, 1));
        QCOMPARE(sheet.CellText(2, 1), QStringLiteral("12:30"));
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("1000"));
        QCOMPARE(model.index(0, 0).data(Qt::TextAlignmentRole).toInt(),
            int(Qt::AlignRight | Qt::AlignVCenter));
    }

    // The heading is wider than its values. The table has to show the sheet's width, converted
    // from the sheet's unit to pixels, and not a width of its own.
    void columnWidthsFollowTheSheet()
    {
        auto form = makeForm();
        QVERIFY(form->OpenLogFile(writeLog("w.csv", "Engine Speed,X\n1,2\n")));
        QTableView* table = form->F1Book1->tableOf(1);
        const int width = form->book().sheetAt(1).ColumnWidth(1);
        QCOMPARE(table->horizontalHeader()->sectionSize(0), form->F1Book1->widthToPixels(width));
    }

    // Sorting moves whole rows of the block, so the text in column 2 must follow its number.
    // Descending, 3, 1, 2 becomes 3, 2, 1 and the labels become row1, row3, row2; the last row
    // therefore holds 1 with row2.
    void sortDialogSortsTheSelectedBlock()
    {
        Workbook book;
        Worksheet& s = book.active();
        const double values[] = { 3, 1, 2 };
        for (int r = 1; r <= 3; ++r) {
            s.setCellNumber(r, 1, values[r - 1]);
            s.setCellText(r, 2, QStringLiteral("row%1").arg(r));
        }
        s.setSelection(1, 1, 3, 2);
        s.ActivateCell(1, 1);
        QUndoStack undo;
        SortDialog dialog(book, undo);
        dialog.descendingButton()->setChecked(true);
        dialog.apply();
        QCOMPARE(s.CellNumber(1, 1), 3.0);
        QCOMPARE(s.CellText(1, 2), QStringLiteral("row1"));
        QCOMPARE(s.CellNumber(3, 1), 1.0);
        QCOMPARE(s.CellText(3, 2), QStringLiteral("row2"));
    }

    // Loads the themes as start-up does: through the setup dialog, into "Quick Themes".
    static bool loadThemes(TForm1& form)
    {
        // Declared before the setup dialog, which is handed a reference to it, so that it outlives
        // the dialog.
        const PasswordVault passwords;
        TSetupForm setup(form.session(), form.themeList(), passwords);
        // Connected before FormCreate, which announces the loaded themes through this signal.
        // Connected later, the list in the main window would stay empty and there would be no
        // first theme to select.
        QObject::connect(&setup, &TSetupForm::quickThemesChanged, &form, &TForm1::fillQuickThemes);
        if (!setup.FormCreate()) {
            return false;
        }
        form.selectFirstQuickTheme();
        return true;
    }

    // Sets the themes that loadThemes will read, so call it first. Qt Test runs only slots without
    // arguments that return void, so this helper and the others like it may stand among the tests.
    void themeFile(const QByteArray& content)
    {
        writeBytes(themeFilePath(m_settings.installFolder), content);
    }

    // Accepts the report's save dialog with path once it is shown.
    void answerSaveDialog(TForm1& form, const QString& path)
    {
        // Call this before the command that opens the dialog, with no event processing in between:
        // the zero timer fires in the next event loop that runs, which is then the dialog's own.
        // The path is captured by value because this function has returned by that time.
        QTimer::singleShot(0, &form, [&form, path] {
            form.SaveDialog1->selectFile(path);
            // accept is protected in QFileDialog but public in QDialog. The cast only gets access;
            // the call is virtual and still runs the file dialog's own accept.
            static_cast<QDialog*>(form.SaveDialog1)->accept();
        });
    }

    // A theme is nine lines, its name and eight colours, and CurrentTheme holds them in that order
    // from index 0 to 8.
    void quickThemesPickTheCurrentTheme()
    {
        // Blank lines count as colours. "Two" has its first colour, six blank lines and its last
        // colour, so #bbbbbb must land at index 8; skipping blanks would move it to index 2.
        themeFile("One\r\n#111111\r\n#222222\r\n#333333\r\n#444444\r\n#555555\r\n#666666\r\n#"
                  "777777\r\n#888888\r\nTwo\r\n#aaaaaa\r\n\r\n\r\n\r\n\r\n\r\n\r\n#bbbbbb\r\n");
        auto form = makeForm();
        QVERIFY(loadThemes(*form));
        QCOMPARE(form->listbox1->count(), 2);
        QCOMPARE(form->listbox1->item(1)->text(), QStringLiteral("Two"));
        QCOMPARE(form->listbox1->currentRow(), 0);
        QCOMPARE(form->CurrentTheme[1], QStringLiteral("#111111"));

        form->listbox1->setCurrentRow(1);
        QCOMPARE(form->CurrentTheme[0], QStringLiteral("Two"));
        QCOMPARE(form->CurrentTheme[8], QStringLiteral("#bbbbbb"));
        // Changing the list leaves the current theme as it was picked.
        form->themeList().removeAt(1);
        form->fillQuickThemes();
        // Refilling the list selects nothing, so it does not pick another theme by itself.
        QCOMPARE(form->listbox1->currentRow(), -1);
        QCOMPARE(form->CurrentTheme[0], QStringLiteral("Two"));
    }

    // The temporary folder holds no theme file, so FormCreate returns false after one error that
    // names the missing file.
    void withoutAThemeFileTheProgramCannotStart()
    {
        auto form = makeForm();
        QVERIFY(!loadThemes(*form));
        QCOMPARE(m_prompts->errors,
            QStringList { "Error loading Pelorix Theme file \""
                + QDir::toNativeSeparators(m_tmp->filePath("pelorix.thm")) + "\"" });
    }

    // Runs the whole path from log to report: the dialog proposes, the file is written, a notice
    // names it, HtmlPath remembers it and the browser is made. The bytes are compared, so markup
    // and line ends count as well.
    void convertToHtmlWritesTheReportAndShowsIt()
    {
        // The colour lines are short marks and not real colours, so the report shows which theme
        // line went where.
        themeFile(QByteArray("T\r\n#s\r\n#d\r\n#u\r\n#1\r\n#2\r\n#3\r\n#4\r\n#t\r\n"));
        // The folder must exist, or the report would fall back to the home folder with an
        // additional notice.
        QDir(m_tmp->path()).mkdir("reports");
        m_settings.saveFolder = m_tmp->filePath("reports");
        auto form = makeForm();
        QVERIFY(loadThemes(*form));
        QVERIFY(form->OpenLogFile(writeLog("run.1.csv", "RPM\n900\n950\n")));
        // Moves the cursor off the first cell, so that the check at the end can tell that the
        // report sets it back to row 1, column 1.
        form->book().ActivateCell(2, 1);
        form->Edit1->setText("Pull <1>");

        const QString path = m_tmp->filePath("reports/run.html");
        QCOMPARE(form->SaveDialog1->acceptMode(), QFileDialog::AcceptSave);
        // Has to come before the button click, which does not return until the dialog is closed.
        answerSaveDialog(*form, path);
        form->BitBtn2Click();
        QCOMPARE(form->SaveDialog1->selectedFiles().value(0), path);

        QFile report(path);
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QByteArray html = report.readAll();
        QVERIFY(html.startsWith("<title>Pull <1></title>\r\n<h1>Pull <1></h1>\r\n<table border="));
        QVERIFY(html.contains("<td bgcolor=\"#u\"><font color=\"#2\">950</font></td>\r\n"));
        QCOMPARE(m_prompts->notices.last(), QDir::toNativeSeparators(path) + " has been created!");
        QCOMPARE(form->HtmlPath, path);
        QVERIFY(form->WebBrowser1);
        QCOMPARE(form->book().Row(), 1);
        QCOMPARE(form->book().Col(), 1);
    }

    // The upload window hears of the report just written and has it chosen in its list.
    void theReportJustWrittenIsOfferedForUpload()
    {
        themeFile(QByteArray("T\r\n#s\r\n#d\r\n#u\r\n#1\r\n#2\r\n#3\r\n#4\r\n#t\r\n"));
        QDir(m_tmp->path()).mkdir("reports");
        m_settings.saveFolder = m_tmp->filePath("reports");
        auto form = makeForm();
        QVERIFY(loadThemes(*form));
        TForm13 ftp(form->session(), form.get());
        // Without a report the upload window starts in the home folder; the later checks therefore
        // show a real change.
        QCOMPARE(ftp.folder(), QDir::homePath());
        QVERIFY(form->OpenLogFile(writeLog("run.csv", "RPM\n900\n950\n")));

        const QString path = m_tmp->filePath("reports/run.html");
        answerSaveDialog(*form, path);
        form->BitBtn2Click();
        QCOMPARE(ftp.folder(), m_tmp->filePath("reports"));
        QCOMPARE(ftp.ShellComboBox1->currentData().toString(), m_tmp->filePath("reports"));
        // Exactly one file may be chosen, so that an upload started now would send the new report
        // and nothing else.
        const QModelIndexList chosen = ftp.ShellListView1->selectionModel()->selectedIndexes();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0].data(QFileSystemModel::FilePathRole).toString(), path);
    }

    // The fallback to the home folder is announced before the dialog opens, so the notice is there
    // even when the user cancels. Cancelling leaves no path and makes no browser.
    void aMissingSaveFolderFallsBackToHomeAndCancelChangesNothing()
    {
        themeFile(QByteArray("T\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
        // Only named and not created, which is what brings the fallback about.
        m_settings.saveFolder = m_tmp->filePath("gone");
        auto form = makeForm();
        QVERIFY(loadThemes(*form));
        QTimer::singleShot(0, form.get(), [&form] { form->SaveDialog1->reject(); });
        form->ConverttoHTML1Click();
        QCOMPARE(m_prompts->notices,
            QStringList {
                "Save path error! Saving to " + QDir::toNativeSeparators(QDir::homePath()) });
        QVERIFY(form->HtmlPath.isEmpty());
        QVERIFY(!form->WebBrowser1);
    }

    // The save folder is good and the chosen path is not, so the failure comes from creating the
    // file. It is reported as a notice and not as an error, and leaves no report path behind.
    void aReportThatCannotBeCreatedIsANotice()
    {
        themeFile(QByteArray("T\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
        m_settings.saveFolder = m_tmp->path();
        auto form = makeForm();
        QVERIFY(loadThemes(*form));
        const QString path = m_tmp->filePath("no/such/folder/r.html");
        answerSaveDialog(*form, path);
        form->ConverttoHTML1Click();
        QCOMPARE(
            m_prompts->notices, QStringList { "Error Creating " + QDir::toNativeSeparators(path) });
        QVERIFY(m_prompts->errors.isEmpty());
        QVERIFY(form->HtmlPath.isEmpty());
        QVERIFY(!form->WebBrowser1);
    }

    // A window with its themes whose sheet holds two cells, at A1 and at (row, col): a report
    // of the rectangle between them, and nothing more in memory. Null when it cannot be made.
    std::unique_ptr<TForm1> formWithFarCell(int row, int col)
    {
        themeFile(QByteArray("T\r\n#s\r\n#d\r\n#u\r\n#1\r\n#2\r\n#3\r\n#4\r\n#t\r\n"));
        m_settings.saveFolder = m_tmp->path();
        auto form = makeForm();
        if (!loadThemes(*form)) {
            return nullptr;
        }
        // Written straight to the sheet: a log file with this many rows would take far too long to
        // write and read.
        form->book().active().setCellNumber(1, 1, 1);
        form->book().active().setCellNumber(row, col, 2);
        return form;
    }

    void theReportAsksBeforeReplacingAFile_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("No keeps the file") << false;
        QTest::newRow("Yes replaces it") << true;
    }

    // Two modal dialogs can be open at once: the save dialog and, above it, the question about
    // replacing. One repeating timer answers whichever is in front, since a single shot could not
    // know when the second one appears.
    void theReportAsksBeforeReplacingAFile()
    {
        // The report's save dialog replaced a file of the chosen name without a question.
        QFETCH(bool, replace);
        themeFile(QByteArray("T\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
        m_settings.saveFolder = m_tmp->path();
        auto form = makeForm();
        QVERIFY(loadThemes(*form));
        QVERIFY(form->OpenLogFile(writeLog("run.csv", "RPM\n900\n950\n")));
        const QString path = writeLog("notes.html", "my notes");
        QString question;
        QTimer answers;
        connect(&answers, &QTimer::timeout, form.get(), [&] {
            // Looked for first, because the save dialog stays visible beneath the question.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                question = box->text();
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            } else if (form->SaveDialog1->isVisible()) {
                // A question already seen while the save dialog is in front again means that No
                // was clicked; without this reject the dialog would wait forever.
                if (!question.isEmpty()) {
                    form->SaveDialog1->reject(); // the user gives up after No
                } else if (!form->SaveDialog1->property("answered").toBool()) {
                    // The timer ticks again every 20 ms, so the dialog is marked to have its name
                    // typed and accepted only once.
                    form->SaveDialog1->setProperty("answered", true);
                    // Typed into the name box right before the accept: the dialog fills in its
                    // proposal once its folder is read.
                    QTimer::singleShot(0, form->SaveDialog1, [&] {
                        form->SaveDialog1->findChild<QLineEdit*>("fileNameEdit")->setText(path);
                        static_cast<QDialog*>(form->SaveDialog1)->accept();
                    });
                }
            }
        });
        answers.start(20);
        form->ConverttoHTML1Click();
        answers.stop();
        // Were the file replaced without a question, this text would still be empty and the test
        // would fail here.
        QVERIFY2(question.contains("notes.html"), qPrintable(question));
        if (replace) {
            QVERIFY(readBytes(path).contains("<td bgcolor="));
            QCOMPARE(form->HtmlPath, path);
        } else {
            QCOMPARE(readBytes(path), QByteArray("my notes"));
            QVERIFY(form->HtmlPath.isEmpty());
        }
    }

    void theReportIsNotWrittenThroughAnotherUsersLink()
    {
        // Giving a link to another owner takes root rights, so the case is skipped for ordinary
        // users.
        if (geteuid() != 0) {
            QSKIP("a link of another user can only be planted by root");
        }
        // In a shared folder another user planted the report's name as a link to the user's
        // notes: the report replaced them.
        themeFile(QByteArray("T\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
        const QString shared = m_tmp->filePath("shared");
        // Mode 01777 lets everyone write and sets the sticky bit, as in the usual shared temporary
        // folder.
        QVERIFY(makeFolder(shared, 01777));
        m_settings.saveFolder = shared;
        const QString notes = writeLog("notes.txt", "my notes");
        // The link must carry the name that the dialog proposes, which is the log's name with
        // .html in place of .csv, because the test accepts the proposal unchanged.
        const QString link = shared + "/engine_sample.html";
        QVERIFY(plantLink(notes, link));
        auto form = makeForm();
        QVERIFY(loadThemes(*form));
        QVERIFY(form->OpenLogFile(writeLog("engine_sample.csv", "RPM\n900\n950\n")));
        QTimer answers;
        connect(&answers, &QTimer::timeout, form.get(), [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->button(QMessageBox::Yes)->click(); // the dialog's question: replace it
            } else if (form->SaveDialog1->isVisible()) {
                // Deferred, so that the timer's slot returns before accept waits in the question's
                // own event loop; a later tick then answers the question.
                QTimer::singleShot(0, form->SaveDialog1, &QDialog::accept); // the name proposed
            }
        });
        answers.start(20);
        form->ConverttoHTML1Click();
        answers.stop();
        QCOMPARE(m_prompts->errors,
            QStringList { "\"" + QDir::toNativeSeparators(link)
                + "\" is a link of another user in a folder others can write; nothing was "
                  "written through it." });
        // The error alone would not prove it: the file behind the link must still hold its bytes.
        QCOMPARE(readBytes(notes), QByteArray("my notes"));
        QVERIFY(form->HtmlPath.isEmpty());
    }

    void aReportOverAGigabyteIsWrittenOnlyWhenWanted()
    {
        // Such a report is never shown in the pane and takes much of the disk: asked first.
        auto form = formWithFarCell(20000, 2000);
        QVERIFY(form);
        const Worksheet& sheet = form->book().active();
        // Works out the length of the report without writing it. The sheet spans 20,000 x 2,000 =
        // 40 million cells, so 25 bytes a cell already make a billion, although only two cells are
        // stored.
        const std::uint64_t size = trendReportSize(sheet, form->CurrentTheme, {});
        QVERIFY(size > 1'000'000'000);
        // With less space than that the report is refused with an error and the question is not
        // reached.
        if (std::uint64_t(QStorageInfo(m_tmp->path()).bytesAvailable()) < size) {
            QSKIP("the disk has no room for the report this case would be asked about");
        }
        const QString path = m_tmp->filePath("big.html");
        answerSaveDialog(*form, path);
        // The answer is No. The file and the report path must both be absent afterwards, although
        // the save dialog was accepted.
        m_prompts->answers = { false };
        form->ConverttoHTML1Click();
        QCOMPARE(m_prompts->questions,
            QStringList { "The report needs " + byteSizeText(size)
                + "; it is too large to show here. Write it?" });
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(form->HtmlPath.isEmpty());
    }

    // The sheet spans 100,000,000 x 16,384 cells, about 1.6 trillion. At 25 bytes a cell that is
    // some 40 TB, so the size alone decides and the refusal comes before the file is created.
    void aReportThatWouldNotFitIsRefusedBeforeItIsWritten()
    {
        // A 300 KB log whose rectangle is 100,001 x 50,000 cells wrote until the disk was full.
        auto form = formWithFarCell(100'000'000, 16384);
        QVERIFY(form);
        const Worksheet& sheet = form->book().active();
        const QString path = m_tmp->filePath("far.html");
        answerSaveDialog(*form, path);
        form->ConverttoHTML1Click();
        // The free space moves while other programs write: only its form is compared.
        const QString needs = byteSizeText(trendReportSize(sheet, form->CurrentTheme, {}));
        QCOMPARE(m_prompts->errors.size(), 1);
        // The pattern is anchored at both ends, so nothing may precede or follow the message. The
        // needed size and the folder are escaped because their dots would otherwise match any
        // character; the free space may be any number with at most one decimal and a unit.
        QVERIFY2(QRegularExpression("^The report needs " + QRegularExpression::escape(needs)
                     + "; only \\d+(\\.\\d)? ([KMGTP]B|bytes) are free on "
                     + QRegularExpression::escape(
                         QDir::toNativeSeparators(QStorageInfo(m_tmp->path()).rootPath()))
                     + "\\.$")
                     .match(m_prompts->errors.first())
                     .hasMatch(),
            qPrintable(m_prompts->errors.first()));
        // A report that cannot fit is refused outright; the user is not first asked whether to
        // write it.
        QVERIFY(m_prompts->questions.isEmpty());
        QVERIFY(!QFileInfo::exists(path));
    }

    void aReportWrittenWhileThePaneIsHiddenLeavesItHidden()
    {
        // Once the report showed the pane again; it only navigates the browser.
        themeFile(QByteArray("T\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
        m_settings.saveFolder = m_tmp->path();
        auto form = makeForm();
        QVERIFY(loadThemes(*form));
        QVERIFY(form->OpenLogFile(writeLog("pane.csv", "RPM\n900\n")));
        // Hidden before a browser exists, so the browser made by the report has to take over the
        // hidden state.
        form->Hide1Click();
        const QString path = m_tmp->filePath("pane.html");
        answerSaveDialog(*form, path);
        form->ConverttoHTML1Click();
        QCOMPARE(form->HtmlPath, path);
        QVERIFY(form->WebBrowser1);
        // The form itself is never shown, so isVisible would be false in either case; isVisibleTo
        // tells whether the widget would show once its group does.
        QVERIFY(!form->WebBrowser1->isVisibleTo(form->GroupBox2));
        form->Show1Click();
        QVERIFY(form->WebBrowser1->isVisibleTo(form->GroupBox2));
    }

    void hideAndShowTheBrowserPane()
    {
        auto form = makeForm();
        // Stands in the pane until the first report makes the browser, so hiding and showing must
        // work on it as well.
        QWidget* placeholder = form->findChild<QWidget*>("browserPlaceholder");
        form->Hide1Click();
        QVERIFY(!placeholder->isVisibleTo(form->GroupBox2));
        form->Show1Click();
        QVERIFY(placeholder->isVisibleTo(form->GroupBox2));
        form->SpeedButton1Click(); // no report yet: nothing happens
    }

    // Commands from the menu and entries typed into the table share one undo stack and come back
    // in reverse order, the newest first.
    void gridCommandsAndTypedEditsCanBeTakenBack()
    {
        auto form = makeForm();
        QVERIFY(form->OpenLogFile(writeLog("temps.csv", "RPM,ECT\n900,100\n950,0\n")));
        Workbook& book = form->book();
        // The command works on the column of the active cell, so this picks ECT; RPM is checked
        // afterwards to have stayed as it was.
        book.ActivateCell(1, 2);
        form->PopupMenu1->findChild<QAction*>("ConvertTemp1")->trigger();
        // Celsius to Fahrenheit: 100 x 9 / 5 + 32 = 212, and the 0 in the next row gives 32.
        QCOMPARE(book.CellNumber(1, 2), 212.0);
        QCOMPARE(book.CellNumber(2, 2), 32.0);
        QCOMPARE(book.CellNumber(1, 1), 900.0);

        QTableView* table = form->F1Book1->tableOf(1);
        // Goes through the table's model, the way an edit in the grid does; writing to the book
        // directly would leave out the undo step under test.
        table->model()->setData(table->model()->index(0, 0), "12:30", Qt::EditRole);
        QCOMPARE(book.CellText(1, 1), QStringLiteral("12:30"));

        QVERIFY(form->Undo1->isEnabled());
        form->Undo1->trigger(); // the typed entry
        QCOMPARE(book.CellNumber(1, 1), 900.0);
        form->Undo1->trigger(); // Convert Temp
        QCOMPARE(book.CellNumber(1, 2), 100.0);
        // The table must show the restored value too, not only the sheet behind it.
        QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("100"));
        form->Redo1->trigger();
        QCOMPARE(book.CellNumber(2, 2), 32.0);

        // A question answered with Cancel changes nothing and leaves nothing to undo.
        m_prompts->answers = { false };
        form->PopupMenu1->findChild<QAction*>("DeleteRow1")->trigger();
        QCOMPARE(m_prompts->questions.last(), QStringLiteral("Delete Row ?"));
        QCOMPARE(book.CellNumber(1, 2), 212.0);
    }

    // Walks through a faulty expression, its correction and the undo of the result. A fault keeps
    // the dialog open with its text and cursor in place, so the second OK works on the same
    // dialog.
    void computedColumnFromTheGridsMenu()
    {
        auto form = makeForm();
        QVERIFY(
            form->OpenLogFile(writeLog("afr.csv", "RPM,AFR\n900,14.7\n950,OPEN\n3000,11.76\n")));
        Workbook& book = form->book();
        QStringList faults;
        bool ok = false;
        // The dialog is modal: it is filled in as the user would, once it shows.
        QTimer::singleShot(0, form.get(), [&] {
            auto* dialog = qobject_cast<ComputedColumnDialog*>(QApplication::activeModalWidget());
            // Leaves ok false, so a dialog that did not come up fails the test after the trigger
            // returns.
            if (!dialog) {
                return;
            }
            // Requires that no control of the dialog lacks a name for assistive tools.
            ok = unnamedControls(dialog).isEmpty();
            QTest::keyClicks(dialog->NameEdit, "Lambda");
            QTest::keyClicks(dialog->ExpressionEdit, "[AFR] / 14.7 * [Boost]");
            dialog->Buttons->button(QDialogButtonBox::Ok)->click();
            faults << dialog->FaultLabel->text();
            // The cursor counts from 0 and the message from 1. In "[AFR] / 14.7 * [Boost]" fifteen
            // characters stand before the second bracket, so the cursor is at 15 and the message
            // says position 16.
            QCOMPARE(dialog->ExpressionEdit->cursorPosition(), 15);
            // Mended by picking the column from the list.
            dialog->ExpressionEdit->setText(QStringLiteral("[RPM] * 0 + "));
            // Puts the cursor at the end without selecting anything, since the column picked next
            // is inserted at the cursor.
            dialog->ExpressionEdit->end(false);
            dialog->ColumnList->setCurrentRow(1);
            // Row 1 of the list is AFR, and Return inserts it as a column name. With the text
            // added below, the expression reads [RPM] * 0 + [AFR] / 14.7.
            QTest::keyClick(dialog->ColumnList, Qt::Key_Return);
            dialog->ExpressionEdit->insert(QStringLiteral(" / 14.7"));
            dialog->Buttons->button(QDialogButtonBox::Ok)->click();
        });
        form->PopupMenu1->findChild<QAction*>("AddComputedColumn1")->trigger();
        QVERIFY(ok);
        QCOMPARE(faults, QStringList { "Unknown column \"[Boost]\" at position 16" });
        QCOMPARE(book.ColumnHeading(3), QStringLiteral("Lambda"));
        // 14.7 / 14.7 = 1 and 11.76 / 14.7 = 0.8. The row whose AFR is the text OPEN has no number
        // to work with and stays empty instead of becoming 0.
        QCOMPARE(dumpColumn(book, 3), QStringList({ "1", "", "0.8" }));
        QCOMPARE(book.Col(), 3);
        QTableView* table = form->F1Book1->tableOf(1);
        QCOMPARE(
            table->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Lambda"));
        form->Undo1->trigger();
        QVERIFY(book.ColumnHeading(3).isEmpty());
        // Undo takes away the whole column, heading included, so the used width is back to the two
        // columns of the log.
        QCOMPARE(book.LastCol(), 2);
        form->Redo1->trigger();
        QCOMPARE(dumpColumn(book, 3), QStringList({ "1", "", "0.8" }));
    }

    // Lists the column from row 1 to the last used row as shown text, so an empty cell appears as
    // an empty string and keeps its place.
    static QStringList dumpColumn(const Workbook& book, int col)
    {
        QStringList out;
        for (int r = 1; r <= book.LastRow(); ++r) {
            out << book.CellText(r, col);
        }
        return out;
    }

    // Each command listed asks a question before it changes the sheet; the memory failure is
    // raised in that question, so a command that does not ask cannot be tested this way.
    void gridCommandsThatRunOutOfMemorySayItAndChangeNothing_data()
    {
        QTest::addColumn<QString>("command");
        for (const char* name : { "DeleteColumn1", "DeleteRow1", "DeleteSelected1",
                 "Sortthiscolumnonly1", "SortallFormValues1", "C1", "ClearSheet1" }) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }

    void gridCommandsThatRunOutOfMemorySayItAndChangeNothing()
    {
        // Once it ended the program: "Sort all Form Values" ran out of memory on a big log and
        // nothing caught it on its way into the event loop.
        struct OutOfMemory : ScriptedPrompts {
            bool armed = false;
            // Throws from inside the running command, so the exception takes the same way out
            // through the menu action as a failed allocation of the command's own would.
            bool confirm(const QString& text, Buttons buttons) override
            {
                if (armed) {
                    throw std::bad_alloc();
                }
                return ScriptedPrompts::confirm(text, buttons);
            }
        };
        // Must outlive the session and the form, which are declared after it and so destroyed
        // before it.
        auto prompts = std::make_unique<OutOfMemory>();
        prompts->defaultAnswer = false;
        OutOfMemory* shown = prompts.get();
        ProgramSession session(m_settings, *prompts);
        TForm1 form(session, {});
        QVERIFY(form.OpenLogFile(writeLog("big.csv", "RPM,ECT\n950,90\n900,80\n")));
        QFETCH(QString, command);
        // Armed only now, because opening the small log may itself ask a question, and that one
        // has to be answered normally.
        shown->armed = true;
        form.PopupMenu1->findChild<QAction*>(command)->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(shown->errors, QStringList { "Out of memory" });
        QCOMPARE(form.book().NumSheets(), 2);
        // The log is in descending order, 950 before 900, so a sort that had already moved rows
        // would show here, as would a deleted row or column.
        QCOMPARE(form.book().CellNumber(1, 1), 950.0);
        QCOMPARE(form.book().CellNumber(2, 2), 80.0);
    }

    // Columns are the free screen area, the window's design size, its frame and the expected place
    // of the window without its frame. The design screen is 1024 x 768.
    void scaledGeometry_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("expected");
        // The scale is 1, so only centring remains: (1024 - 1019) / 2 gives 2 and (768 - 689) / 2
        // gives 39, both rounded down.
        QTest::newRow("design screen: size kept, centred")
            << QRect(0, 0, 1024, 768) << QSize(1019, 689) << QMargins() << QRect(2, 39, 1019, 689);
        // Width and height scale separately and round down: 1019 x 1920 / 1024 gives 1910 and 689
        // x 1080 / 768 gives 968. Centring then leaves 5 at the left and 56 above.
        QTest::newRow("full HD") << QRect(0, 0, 1920, 1080) << QSize(1019, 689) << QMargins()
                                 << QRect(5, 56, 1910, 968);
        // A chart window as large as the screen had its title bar above the screen.
        QTest::newRow("title bar kept on the screen")
            << QRect(0, 0, 1366, 768) << QSize(1024, 768) << QMargins(1, 20, 1, 1)
            << QRect(1, 20, 1364, 747);
        // The height is 689 x 1050 / 768, rounded down to 941, and with 28 of frame it takes 969
        // of the 1050 available. Half of the remaining 81 is 40, so the top is 30 + 40 + 24 = 94.
        QTest::newRow("beside a panel: the available area, scaled and framed") << QRect(0, 30, 1920,
            1050) << QSize(1019, 689) << QMargins(4, 24, 4, 4) << QRect(5, 94, 1910, 941);
        // Nothing is scaled up here, but the frame must fit: 1024 - 4 leaves 1020 in width and 744
        // - 24 leaves 720 in height.
        QTest::newRow("design width: only framed")
            << QRect(0, 24, 1024, 744) << QSize(1024, 768) << QMargins(2, 22, 2, 2)
            << QRect(2, 46, 1020, 720);
    }

    // The window's own area and, around it, its frame: all of it within the available area.
    void scaledGeometry()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, window);
        QFETCH(QMargins, frame);
        QFETCH(QRect, expected);
        const QRect placed = scaledWindowGeometry(available, window, QSize(1024, 768), frame);
        QCOMPARE(placed, expected);
        // Holds for each row whatever its expected numbers are, so a wrongly computed row cannot
        // let the frame leave the screen.
        QVERIFY(available.contains(placed.marginsAdded(frame)));
    }

    // The expected values belong to the area and frame fixed in the test below: without its frame
    // a window may use x from 1 up to 1365 and y from 50 up to 767.
    void keptWithinTheArea_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("inside: left as it is")
            << QRect(100, 100, 400, 300) << QRect(100, 100, 400, 300);
        // Only the top moves: the area begins at 30 and the title bar needs 20, so 10 becomes 50.
        // The size and the left edge stay as they are.
        QTest::newRow("title bar above the area: moved down the least way")
            << QRect(150, 10, 500, 400) << QRect(150, 50, 500, 400);
        // The right edge would be at 1600 but may reach 1365 at most, so the left edge becomes
        // 1365 - 400 = 965.
        QTest::newRow("past the right edge")
            << QRect(1200, 300, 400, 300) << QRect(965, 300, 400, 300);
        // The largest size is the area less the frame: 1366 - 2 = 1364 wide and 738 - 21 = 717
        // high.
        QTest::newRow("larger than the area: shrunk")
            << QRect(0, 0, 1366, 768) << QRect(1, 50, 1364, 717);
    }

    // A window shown before its frame was known comes back within the area, its title bar on it.
    void keptWithinTheArea()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, expected);
        // Starts at y 30, as below a panel, so code that assumed an area beginning at 0 would
        // fail.
        const QRect area(0, 30, 1366, 738);
        const QMargins frame(1, 20, 1, 1);
        QCOMPARE(keptWithin(area, window, frame), expected);
    }
};

// Supplies main with the application object that the widgets need. The generated file is included
// after it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
