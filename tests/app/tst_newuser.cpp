// SPDX-License-Identifier: GPL-3.0-or-later
// What a new user meets in the main window, step by step as the user takes it.
#include "app/filemenuhandler.h"
#include "app/instanceguard.h"
#include "app/mainwindow.h"
#include "app/messageprompts.h"
#include "app/openasdialog.h"
#include "app/progressrunner.h"
#include "app/reportpane.h"
#include "app/sheetmodel.h"
#include "app/workbookview.h"
#include "core/settings.h"
#include "core/version.h"
#include "scriptedprompts.h"
#include "testfiles.h"
#include "testhome.h"
#include "testsession.h"
#include "useractions.h"
#include "writereport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace pelorix;

class TestNewUser : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    InstallRec m_settings;
    TestHome m_home;
    ScriptedPrompts* m_prompts = nullptr;
    std::unique_ptr<TestSession<ProgramSession>> m_session;

    std::unique_ptr<TForm1> makeForm()
    {
        m_session.reset();
        m_session = std::make_unique<TestSession<ProgramSession>>(m_settings);
        m_prompts = &m_session->prompts();
        m_prompts->defaultAnswer = false;
        auto form = std::make_unique<TForm1>(m_session->session(), QStringList {});
        form->resize(1000, 700);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) {
            qWarning("window not exposed");
        }
        return form;
    }

    QString writeLog(const QString& name, const QByteArray& content)
    {
        return writeFileIn(*m_tmp, name, content);
    }

    // Picks an item of the open pop-up menu by its caption's accelerator key.
    static void chooseFromMenu(QMenu* menu, Qt::Key key)
    {
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, key);
        QTRY_VERIFY(!menu->isVisible());
    }

private slots:
    void initTestCase() { QVERIFY(m_home.enter()); }

    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        m_settings = freshInstall(m_tmp->path());
    }

    void removingASheetFromItsCellsMenuKeepsTheProgramRunning_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Delete Sheet") << int(Qt::Key_L);
        QTest::newRow("Close Sheet") << int(Qt::Key_S);
    }

    // Delete Sheet from a cell's menu crashed: the removed sheet's table, which had the focus,
    // went on answering events over a sheet that no longer existed.
    void removingASheetFromItsCellsMenuKeepsTheProgramRunning()
    {
        QFETCH(int, key);
        auto form = makeForm();
        QVERIFY(form->OpenLogFile(writeLog("a.csv", "Time,RPM\n1,900\n2,950\n")));
        QVERIFY(form->OpenLogFile(writeLog("b.csv", "Time,Load\n1,20\n2,30\n")));
        m_prompts->answers = { true };
        for (int round = 0; round < 3; ++round) {
            QTableView* table = form->F1Book1->activeTable();
            table->setFocus();
            rightClickCell(table, 1, 1);
            chooseFromMenu(form->PopupMenu1, Qt::Key(key));
            m_prompts->answers = { true };
            QTest::qWait(50);
            // The window goes on: the grid in view shows the sheet that is active now.
            QTableView* shown = form->F1Book1->activeTable();
            QVERIFY(shown);
            QTRY_VERIFY(shown->isVisible());
            QCOMPARE(shown->model()->index(0, 1).data().toString(), form->book().CellText(1, 2));
            QTest::keyClick(shown, Qt::Key_Down);
            QTest::qWait(20);
        }
        QCOMPARE(form->book().NumSheets(), 1);
    }

    // Each long job shows its progress under the program's title, and Cancel there ends the
    // job and gives the window back; the next job shows its dialog again.
    void cancelOnTheProgressDialogEndsTheJob()
    {
        auto form = makeForm();
        for (int round = 0; round < 2; ++round) {
            QString title;
            QTimer clicker;
            connect(&clicker, &QTimer::timeout, this, [&] {
                auto* dialog = form->findChild<QProgressDialog*>("progressDialog");
                if (dialog && dialog->isVisible()) {
                    clicker.stop();
                    title = dialog->windowTitle();
                    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
                }
            });
            clicker.start(20);
            bool sawCancel = false;
            const bool finished
                = ProgressRunner::run(form.get(), QStringLiteral("Opening long.csv"),
                    [&](const std::atomic<bool>& cancel, const ProgressRunner::Progress& progress) {
                        const QDeadlineTimer limit(60000);
                        while (!cancel && !limit.hasExpired()) {
                            progress(1, 10);
                            QThread::msleep(5);
                        }
                        sawCancel = cancel;
                    });
            QVERIFY(!finished);
            QVERIFY(sawCancel);
            QCOMPARE(title, applicationTitle);
            QCoreApplication::processEvents();
            QVERIFY(!form->findChild<QProgressDialog*>("progressDialog"));
        }
        // Input reaches the window again.
        QVERIFY(form->OpenLogFile(writeLog("after.csv", "A\n1\n2\n")));
        QTableView* table = form->F1Book1->activeTable();
        table->setFocus();
        form->book().ActivateCell(1, 1);
        QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(form->book().Row(), 2);
    }

    // The pane loaded every report, and a report of some hundred MB took its renderer's
    // memory and left it blank; a large one is now named on a short page of our own.
    void aLargeReportIsNamedInThePaneInsteadOfShown()
    {
        m_settings.saveFolder = m_tmp->path();
        QByteArray log = "Time";
        for (int c = 2; c <= 30; ++c) {
            log += ",C" + QByteArray::number(c);
        }
        log += '\n';
        for (int r = 0; r < 7000; ++r) {
            log += QByteArray::number(r);
            for (int c = 2; c <= 30; ++c) {
                log += ',' + QByteArray::number((r * c) % 997);
            }
            log += '\n';
        }
        auto form = makeForm();
        QVERIFY(form->OpenLogFile(writeLog("big.csv", log)));
        const QString path = m_tmp->filePath("big.html");
        const QString shown = writeReportAndShow(*form, path, QStringLiteral("big.html"), 60000);
        QVERIFY(QFileInfo(path).size() > paneReportLimit);
        QCOMPARE(form->HtmlPath, path);
        QVERIFY(!shown.isEmpty());
        QVERIFY(shown.contains(QDir::toNativeSeparators(m_tmp->path())));
        QVERIFY(shown.contains("\"Show HTML in Browser\" opens it"));
        QVERIFY(shown.contains(" MB"));
        QVERIFY(form->WebBrowser1->url() != QUrl::fromLocalFile(path));
    }

    void fileOpenStartsInAUsefulFolderWithAnEmptyName_data()
    {
        QTest::addColumn<bool>("loadPath");
        QTest::addColumn<bool>("recent");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the Load Path") << true << true << "load";
        QTest::newRow("else the folder of the last log") << false << true << "logs";
        QTest::newRow("else home") << false << false << "<home>";
    }

    // File > Open started at the root until a Load Path was set, and kept the last name in
    // its box, so a typed path was appended to it.
    void fileOpenStartsInAUsefulFolderWithAnEmptyName()
    {
        QFETCH(bool, loadPath);
        QFETCH(bool, recent);
        QFETCH(QString, expected);
        QDir(m_tmp->path()).mkpath("load");
        QDir(m_tmp->path()).mkpath("logs");
        if (loadPath) {
            m_settings.loadFolder = m_tmp->filePath("load");
        }
        auto form = makeForm();
        if (recent) {
            form->fmh->add(writeLog("logs/last.csv", "A\n1\n"));
        }
        form->OpenDialog1->selectFile(QStringLiteral("previous.csv"));
        QString folder;
        QString name;
        QTimer::singleShot(0, form.get(), [&] {
            folder = form->OpenDialog1->directory().absolutePath();
            name = form->OpenDialog1->findChild<QLineEdit*>("fileNameEdit")->text();
            form->OpenDialog1->reject();
        });
        form->Open1->trigger();
        QCOMPARE(folder, expected == "<home>" ? QDir::homePath() : m_tmp->filePath(expected));
        QCOMPARE(name, QString());
    }

    // File > Open As...: a semicolon log shows in its columns, the preview follows a change of
    // separator at once, and OK opens the log as the dialog shows it and says so. It fits the
    // screen: at 900 x 600 its buttons lay below a netbook's screen.
    void openAsShowsTheLogAsItWillBeRead()
    {
        auto form = makeForm();
        const QString log = writeLog("run.csv",
            "Zeit;Drehzahl;Druck\ns;1/min;bar\n0,1;850;1,01\n0,2;900;1,02\n0,3;950;1,03\n"
            "0,4;1000;1,04\n0,5;1100;1,05\n");
        QStringList found;
        QStringList withCommas;
        QStringList again;
        QRect placed;
        QRect screenArea;
        auto previewOf = [](const OpenAsDialog* d) {
            QStringList seen { d->ReadAsLabel->text() };
            for (int c = 0; c < d->Preview->columnCount(); ++c) {
                seen << d->Preview->horizontalHeaderItem(c)->text();
            }
            seen << (d->Preview->item(0, 0) ? d->Preview->item(0, 0)->text() : QString());
            return seen;
        };
        QTimer user;
        connect(&user, &QTimer::timeout, form.get(), [&] {
            if (form->OpenDialog1->isVisible()) {
                auto* name = form->OpenDialog1->findChild<QLineEdit*>("fileNameEdit");
                name->setText(log);
                QTest::keyClick(name, Qt::Key_Return);
                return;
            }
            auto* dialog = form->findChild<OpenAsDialog*>("OpenAsDialog");
            if (!dialog || !dialog->isVisible()) {
                return;
            }
            user.stop();
            placed = dialog->frameGeometry();
            screenArea = dialog->screen()->availableGeometry();
            found = previewOf(dialog);
            dialog->SeparatorBox->setFocus();
            QTest::keyClick(dialog->SeparatorBox, Qt::Key_Up); // to Comma
            QCoreApplication::processEvents();
            withCommas = previewOf(dialog);
            QTest::keyClick(dialog->SeparatorBox, Qt::Key_Down); // back to Semicolon
            again = previewOf(dialog);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        user.start(20);
        form->OpenAs1->trigger();
        QVERIFY2(screenArea.contains(placed),
            qPrintable(QStringLiteral("%1x%2 on %3x%4")
                           .arg(placed.width())
                           .arg(placed.height())
                           .arg(screenArea.width())
                           .arg(screenArea.height())));
        QCOMPARE(found,
            (QStringList { "Read as: semicolon-separated, decimal comma, units row", "Zeit (s)",
                "Drehzahl (1/min)", "Druck (bar)", "0.1" }));
        QCOMPARE(withCommas,
            (QStringList { "Read as: comma-separated, units row",
                "Zeit;Drehzahl;Druck (s;1/min;bar)", "2", "3", "0" }));
        QCOMPARE(again, found);

        QTRY_COMPARE(form->book().SheetTitle(1), QStringLiteral("run.csv"));
        QCOMPARE(form->book().ColumnHeading(2), QStringLiteral("Drehzahl"));
        QCOMPARE(form->book().CellNumber(1, 3), 1.01);
        auto* readAs = form->statusBar()->findChild<QLabel*>(QStringLiteral("ReadAsPanel"));
        QVERIFY(readAs);
        QCOMPARE(readAs->text(),
            QStringLiteral("run.csv: semicolon-separated, decimal comma, units row"));
        QTableView* table = form->F1Book1->tableOf(1);
        QCOMPARE(
            table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Drehzahl"));
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
            QStringLiteral("Drehzahl (1/min)"));
        QCOMPARE(form->fmh->entries().value(0), log);
        QVERIFY(m_prompts->errors.isEmpty());
    }

    // How the log was read was a passing message of the status bar: the first item a menu
    // highlighted wiped it, with nothing to bring it back. It goes with the sheet in front.
    void howTheLogWasReadStaysWhenAMenuIsUsed()
    {
        auto form = makeForm();
        QVERIFY(form->OpenLogFile(writeLog("plain.csv", "Time,RPM\n1,800\n")));
        QVERIFY(form->OpenLogFile(writeLog("run.csv", "Zeit;Druck\n0,1;1,5\n0,2;1,6\n")));
        const QString said = QStringLiteral("run.csv: semicolon-separated, decimal comma");
        auto* readAs = form->statusBar()->findChild<QLabel*>(QStringLiteral("ReadAsPanel"));
        QVERIFY(readAs);
        QCOMPARE(readAs->text(), said);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(form->File1->isVisible());
        QTest::keyClick(form->File1, Qt::Key_Down);
        QTest::keyClick(form->File1, Qt::Key_Down);
        QTest::keyClick(form->File1, Qt::Key_Escape);
        QTRY_VERIFY(!form->File1->isVisible());
        QApplication::processEvents();
        QCOMPARE(readAs->text(), said);
        QVERIFY(readAs->isVisible());

        auto* tabs = form->F1Book1->findChild<QTabBar*>();
        QVERIFY(tabs);
        const auto clickTab = [&](int sheet) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(sheet - 1).center());
            QCoreApplication::processEvents();
        };
        clickTab(1);
        QCOMPARE(readAs->text(), QStringLiteral("plain.csv: comma-separated"));
        clickTab(3); // the blank sheet
        QCOMPARE(readAs->text(), QString());
        clickTab(2);
        QCOMPARE(readAs->text(), said);
        m_prompts->answers = { true };
        form->PopupMenu1->findChild<QAction*>(QStringLiteral("C1"))->trigger(); // Close Sheet
        QCoreApplication::processEvents();
        QCOMPARE(form->book().NumSheets(), 2);
        QCOMPARE(readAs->text(), QString()); // the blank sheet came to the front
        clickTab(1);
        QCOMPARE(readAs->text(), QStringLiteral("plain.csv: comma-separated"));
    }

    // The name box's completion list stayed on screen after the dialog closed.
    void fileOpenTakesItsCompletionListAlong()
    {
        m_settings.loadFolder = m_tmp->path();
        writeLog("run1.csv", "A\n1\n");
        writeLog("run2.csv", "A\n1\n");
        auto form = makeForm();
        QAbstractItemView* popup = nullptr;
        int tries = 0;
        QTimer typist;
        connect(&typist, &QTimer::timeout, form.get(), [&] {
            auto* name = form->OpenDialog1->findChild<QLineEdit*>("fileNameEdit");
            if (!form->OpenDialog1->isVisible() || !name) {
                return;
            }
            if (tries++ % 25 == 0) {
                // The folder's names arrive a moment after the dialog opens: type again.
                name->setFocus();
                name->clear();
                QTest::keyClicks(name, "ru");
            }
            if ((name->completer() && name->completer()->popup()->isVisible()) || tries > 1500) {
                typist.stop();
                popup = name->completer() ? name->completer()->popup() : nullptr;
                form->OpenDialog1->reject();
            }
        });
        typist.start(20);
        form->Open1->trigger();
        QVERIFY(popup);
        QVERIFY(tries <= 1500);
        QCoreApplication::processEvents();
        QVERIFY(!popup->isVisible());
    }

    // Enter after typing stayed on the cell, and Ctrl+End went to the spare rows and columns
    // below and right of the data.
    void theGridMovesAsASpreadsheetDoes()
    {
        auto form = makeForm();
        QVERIFY(form->OpenLogFile(writeLog("grid.csv", "A,B,C\n1,2,3\n4,5\n6\n")));
        QTableView* table = form->F1Book1->activeTable();
        table->setFocus();
        Workbook& book = form->book();
        book.ActivateCell(2, 2);
        QTest::keyClick(table, Qt::Key_F2);
        QTRY_VERIFY(table->indexWidget(table->currentIndex()) || table->focusWidget() != table);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != table);
        QTest::keyClicks(editor, "42");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(book.CellNumber(2, 2), 42.0);
        QCOMPARE(book.Row(), 3);
        QCOMPARE(book.Col(), 2);

        QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(book.Row(), 3);
        QCOMPARE(book.Col(), 3);
        QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(book.Row(), 1);
        QCOMPARE(book.Col(), 1);
    }

    // The grid kept every row of a sheet in its header, so a tall sheet cost the window
    // gigabytes; it now holds some of them at a time. A sheet taller than that is walked as
    // any other: keys, typing, the menu and the row bar act on the sheet's own rows.
    void aSheetTallerThanTheGridHoldsMovesAsAnyOther()
    {
        constexpr int rows = 70000;
        QByteArray log = "Row,Twice\n";
        for (int r = 1; r <= rows; ++r) {
            log += QByteArray::number(r) + ',' + QByteArray::number(2 * r) + '\n';
        }
        auto form = makeForm();
        QVERIFY(form->OpenLogFile(writeLog("tall.csv", log)));
        Workbook& book = form->book();
        QTableView* table = form->F1Book1->activeTable();
        QScrollBar* rowBar = form->F1Book1->rowBarOf(table);
        QVERIFY(!rowBar->isHidden());
        QVERIFY(table->model()->rowCount() < rows);
        table->setFocus();
        // What the grid shows at the active cell: its row's label and its text.
        const auto shown = [&] {
            const QModelIndex current = table->currentIndex();
            return table->model()->headerData(current.row(), Qt::Vertical).toString() + u':'
                + current.data().toString();
        };

        QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(book.Row(), rows);
        QCOMPARE(book.Col(), 2);
        QCOMPARE(shown(), QStringLiteral("70000:140000"));
        QTest::keyClick(table, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != table);
        QTest::keyClicks(editor, "7");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(book.CellNumber(rows, 2), 7.0);
        QCOMPARE(book.Row(), rows + 1);

        QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(shown(), QStringLiteral("1:1"));
        // The row bar most of the way down the rows held first, a click on a row in view,
        // then page by page past them.
        rowBar->setValue(table->model()->rowCount() - 10000);
        QCoreApplication::processEvents();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(book.Row() > table->model()->rowCount() - 10000);
        for (int press = 0; press < 5000 && book.Row() <= table->model()->rowCount(); ++press) {
            QTest::keyClick(table, Qt::Key_PageDown);
            QCoreApplication::processEvents();
        }
        const int row = book.Row();
        QVERIFY(row > table->model()->rowCount());
        QCOMPARE(shown(), QString::number(row) + u':' + QString::number(row));

        m_prompts->answers = { true };
        rightClickCell(table, table->currentIndex().row(), 0);
        pelorix::chooseFromMenu(form->PopupMenu1, "DeleteRow1");
        QCoreApplication::processEvents();
        QCOMPARE(m_prompts->questions.last(), QStringLiteral("Delete Row ?"));
        QCOMPARE(book.CellNumber(row, 1), double(row + 1));
        QCOMPARE(book.LastRow(), rows - 1);
        QCOMPARE(shown(), QString::number(row) + u':' + QString::number(row + 1));

        // A value being typed when the row bar takes the view far away goes into its cell.
        QTest::keyClick(table, Qt::Key_Right);
        QTest::keyClick(table, Qt::Key_Right);
        QTest::keyClick(table, Qt::Key_F2);
        QWidget* typing = table->indexWidget(table->currentIndex());
        QVERIFY(typing);
        QTest::keyClicks(typing, "9");
        rowBar->triggerAction(QAbstractSlider::SliderToMinimum);
        QCoreApplication::processEvents();
        QCOMPARE(book.CellNumber(row, 3), 9.0);
        rowBar->triggerAction(QAbstractSlider::SliderToMaximum);
        QCoreApplication::processEvents();
        const int bottom = table->rowAt(table->viewport()->height() - 1);
        QCOMPARE(table->model()->headerData(bottom, Qt::Vertical).toString(),
            QString::number(rows - 1 + SheetModel::spareRows));
        // A column picked by its heading is the whole column of the sheet.
        auto* headings = table->horizontalHeader();
        QTest::mouseClick(headings->viewport(), Qt::LeftButton, {},
            QPoint(headings->sectionViewportPosition(1) + 5, headings->height() / 2));
        QCOMPARE(book.active().SelStartRow(), 1);
        QVERIFY(book.active().SelEndRow() >= book.LastRow());
        QCOMPARE(book.SelStartCol(), 2);
    }

    // A second start while the window showed a question waited 30 s for its answer, and a file
    // handed over then opened under the question, whose answer acted on the sheet in view.
    void aSecondStartDuringAQuestionEndsAtOnceAndTheFileOpensAfterIt()
    {
        const QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const QString id = QStringLiteral("{pelorix-newuser-%1}")
                               .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        InstanceGuard guard;
        QVERIFY(!guard.AlreadyRunning(id, QStringLiteral("TForm1"), true, {}));
        // The window's own message boxes, as the program shows them.
        MessagePrompts boxes;
        ProgramSession session(m_settings, boxes);
        TForm1 form(session, {});
        boxes.setParentWindow(&form);
        form.resize(1000, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        connect(&guard, &InstanceGuard::handOffReceived, &form, &TForm1::WMCopyData);
        const QString log = writeLog("second.csv", "A,B\n1,2\n3,4\n5,6\n7,8\n9,10\n11,12\n");

        auto secondStart = [&](const QString& parameter) {
            auto process = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("PELORIX_HANDOFF_ID"), id);
            environment.insert(QStringLiteral("PELORIX_HANDOFF_ANSWER_MS"), QStringLiteral("4000"));
            process->setProcessEnvironment(environment);
            process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/handoffchild"),
                { parameter });
            return process;
        };
        auto question
            = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };

        // A name that opens nothing: the window says so in a box that waits for OK. While
        // that box is open, a start with the right name. The steps run from the box's loop.
        QElapsedTimer clock;
        std::unique_ptr<QProcess> mistyped;
        std::unique_ptr<QProcess> right;
        qint64 mistypedEnded = -1;
        qint64 rightEnded = -1;
        int sheetsWhileAsked = -1;
        QTimer steps;
        connect(&steps, &QTimer::timeout, this, [&] {
            QMessageBox* box = question();
            if (!box) {
                return;
            }
            if (mistypedEnded < 0) {
                if (mistyped->state() == QProcess::NotRunning) {
                    mistypedEnded = clock.elapsed();
                    clock.restart();
                    right = secondStart(log);
                }
                return;
            }
            if (rightEnded < 0) {
                if (right->state() == QProcess::NotRunning) {
                    rightEnded = clock.elapsed();
                }
                return;
            }
            if (clock.elapsed() > rightEnded + 300) {
                sheetsWhileAsked = form.book().NumSheets();
                steps.stop();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        steps.start(20);
        clock.start();
        mistyped = secondStart(m_tmp->filePath("secnd.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(!steps.isActive(), 20000);

        // Each start ended at once, without waiting for the answer.
        QVERIFY2(mistypedEnded < 3000, qPrintable(QString::number(mistypedEnded)));
        QVERIFY2(rightEnded < 3000, qPrintable(QString::number(rightEnded)));
        QCOMPARE(mistyped->readAllStandardError(), QByteArray());
        QCOMPARE(right->readAllStandardError(), QByteArray());
        // The file waited for the answer, then opened.
        QCOMPARE(sheetsWhileAsked, 1);
        QTRY_COMPARE(form.book().NumSheets(), 2);
        QCOMPARE(form.book().SheetTitle(1), QStringLiteral("second.csv"));
        QCOMPARE(form.book().Sheet(), 1);
        QVERIFY(!question());
    }

    // "Show HTML in Browser" showed a folder.
    void showHtmlInBrowserShowsNoFolder()
    {
        auto form = makeForm();
        const QImage shown = form->SpeedButton1->icon().pixmap(32).toImage();
        const QImage folder
            = form->style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(32).toImage();
        QVERIFY(!shown.isNull());
        QVERIFY(shown != folder);
    }

    void aFileSizeLimitDoesNotEndTheProgram()
    {
        // Under ulimit -f the program was ended by the kernel's signal at its first large
        // write, with every open sheet: here the first run's copy of the help pages. It now
        // goes on and says "File too large".
        QDir().mkpath(m_tmp->filePath("run"));
        QFile::setPermissions(
            m_tmp->filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_tmp->path());
        env.insert("XDG_CONFIG_HOME", m_tmp->filePath("config"));
        env.insert("XDG_DATA_HOME", m_tmp->filePath("data"));
        env.insert("XDG_CACHE_HOME", m_tmp->filePath("cache"));
        env.insert("XDG_RUNTIME_DIR", m_tmp->filePath("run"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start("/bin/sh",
            { "-c", "ulimit -f 4 && exec \"$0\"",
                QCoreApplication::applicationDirPath() + "/pelorix2" });
        QVERIFY(program.waitForStarted());
        const QString help = m_tmp->filePath("data/pelorix2/help");
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo(help).isDir() || program.state() == QProcess::NotRunning, 30000);
        // The copy that meets the limit comes right after its folder is made.
        QTest::qWait(2000);
        const bool running = program.state() == QProcess::Running;
        program.kill();
        program.waitForFinished();
        QVERIFY2(running,
            qPrintable(
                QStringLiteral("ended, %1 %2")
                    .arg(program.exitStatus() == QProcess::CrashExit ? "by signal" : "with status")
                    .arg(program.exitCode())));
        QVERIFY(QFileInfo::exists(m_tmp->filePath("data/pelorix2/pelorix.thm")));
    }
};

QTEST_MAIN(TestNewUser)
#include "tst_newuser.moc"
