// SPDX-License-Identifier: GPL-3.0-or-later
// What a new user meets with their own logs in the main window: what the program opens, asks,
// keeps and takes back, step by step as the user takes it.
#include "allocationfailure.h"
#include "app/filemenuhandler.h"
#include "app/mainwindow.h"
#include "app/workbookview.h"
#include "core/settings.h"
#include "scriptedprompts.h"
#include "sheetfixtures.h"
#include "testfiles.h"
#include "testhome.h"
#include "testsession.h"
#include "useractions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace pelorix;

class TestUserData : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    InstallRec m_settings;
    TestHome m_home;
    ScriptedPrompts* m_prompts = nullptr;
    std::unique_ptr<TestSession<ProgramSession>> m_session;

    std::unique_ptr<TForm1> makeForm(const QStringList& parameters = {})
    {
        m_session.reset();
        m_session = std::make_unique<TestSession<ProgramSession>>(m_settings);
        m_prompts = &m_session->prompts();
        auto form = std::make_unique<TForm1>(m_session->session(), parameters);
        form->resize(1000, 700);
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get())) {
            qWarning("window not active");
        }
        return form;
    }

    QString writeLog(const QString& name, const QByteArray& content)
    {
        return writeFileIn(*m_tmp, name, content);
    }

    // The names the Open dialog lists in its folder once it has read it.
    static QStringList listedNames(QFileDialog* dialog)
    {
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        if (!list || !list->model()) {
            return {};
        }
        QStringList names;
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(root); ++row) {
            names << list->model()->index(row, 0, root).data().toString();
        }
        names.sort();
        return names;
    }

    // Opens path through File > Open as the user does: the name typed, the dialog accepted.
    void openThroughTheDialog(TForm1& form, const QString& path)
    {
        QTimer::singleShot(0, &form, [&form, path] {
            auto* name = form.OpenDialog1->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) {
                form.OpenDialog1->reject();
                return;
            }
            // Typed at once: a completion list shown while typing would take the Enter.
            name->setText(path);
            static_cast<QDialog*>(form.OpenDialog1)->accept();
            if (form.OpenDialog1->isVisible()) {
                form.OpenDialog1->reject();
            }
        });
        form.Open1->trigger();
        QCoreApplication::processEvents();
    }

    // A small workbook of numbers, made by Debian's python3-openpyxl.
    static bool writeWorkbook(const QString& path, int rows)
    {
        QProcess make;
        make.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                ? QStringLiteral("/usr/bin/python3")
                : QStringLiteral("python3"),
            { QStringLiteral("-c"),
                QStringLiteral("import openpyxl, sys\n"
                               "book = openpyxl.Workbook()\n"
                               "book.active.append(['Time', 'RPM'])\n"
                               "for i in range(int(sys.argv[2])):\n"
                               "    book.active.append([i / 10, 800 + i * 10])\n"
                               "book.save(sys.argv[1])\n"),
                path, QString::number(rows) });
        return make.waitForFinished(60000) && make.exitCode() == 0;
    }

    // Opens the File menu from the menu bar and clicks its item captioned caption.
    static void chooseFromFileMenu(TForm1& form, const QString& caption)
    {
        QMenuBar* bar = form.menuBar();
        QTest::mouseClick(
            bar, Qt::LeftButton, {}, bar->actionGeometry(form.File1->menuAction()).center());
        QTRY_VERIFY(form.File1->isVisible());
        QAction* item = nullptr;
        for (QAction* action : form.File1->actions()) {
            if (action->text() == caption) {
                item = action;
            }
        }
        QVERIFY2(item, qPrintable(caption));
        QTest::mouseClick(
            form.File1, Qt::LeftButton, {}, form.File1->actionGeometry(item).center());
        QTRY_VERIFY(!form.File1->isVisible());
        QCoreApplication::processEvents();
    }

    static QStringList recentCaptions(const TForm1& form)
    {
        QStringList captions;
        bool after = false;
        for (QAction* action : form.File1->actions()) {
            if (after) {
                captions << action->text();
            }
            after = after || action == form.fmh->separator();
        }
        return captions;
    }

private slots:
    void initTestCase() { QVERIFY(m_home.enter()); }

    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        m_settings = freshInstall(m_tmp->path());
    }

    // The Open dialog had no filter for every kind of log, and kept the last one chosen: after
    // opening a workbook, a folder of text logs looked empty.
    void theOpenDialogListsEveryLogEachTime()
    {
        QDir(m_tmp->path()).mkpath("logs");
        for (const char* name : { "logs/run1.csv", "logs/run2.LOG", "logs/book.xlsx",
                 "logs/book.ods", "logs/old.xls", "logs/notes.txt" }) {
            writeLog(QString::fromLatin1(name), "A\n1\n");
        }
        m_settings.loadFolder = m_tmp->filePath("logs");
        auto form = makeForm();
        QFileDialog* dialog = form->OpenDialog1;
        const QStringList logs { "book.ods", "book.xlsx", "old.xls", "run1.csv", "run2.LOG" };
        for (int round = 0; round < 2; ++round) {
            QString filter;
            QStringList names;
            bool narrowed = false;
            QTimer::singleShot(0, form.get(), [&] {
                filter = dialog->selectedNameFilter();
                (void)QTest::qWaitFor([&] { return listedNames(dialog) == logs; }, 10000);
                names = listedNames(dialog);
                // The user picks the workbooks' filter before leaving the dialog.
                if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
                    types->setCurrentIndex(types->count() - 1);
                    emit types->activated(types->count() - 1);
                    narrowed = QTest::qWaitFor([&] { return listedNames(dialog) != logs; }, 10000);
                }
                dialog->reject();
            });
            form->Open1->trigger();
            QCOMPARE(filter, dialog->nameFilters().first());
            QVERIFY2(filter.startsWith(QStringLiteral("All logs (")), qPrintable(filter));
            QCOMPARE(names, logs);
            QVERIFY(narrowed);
        }
    }

    void theLs1mQuestionComesOnlyWithItsShape_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // of a text log; none for the workbook
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("rows");
        QByteArray binary;
        for (int i = 0; i < 2048; ++i) {
            binary += char((i * 7919) >> 3);
        }
        QTest::newRow("a workbook of numbers") << "book.xlsx" << QByteArray() << false << 8;
        QTest::newRow("an empty file") << "empty.csv" << QByteArray("") << false << 0;
        QTest::newRow("a binary file") << "firmware.log" << binary << false << -1;
        QTest::newRow("an LS1m log")
            << "ls1m.csv"
            << QByteArray("Time,RPM\nLS1m log,2024\nTime,Engine Speed\ns,rpm\n1,2\nmin,0\n"
                          "0.1,800\n0.2,900\n")
            << true << 7;
    }

    // Every workbook, empty and binary files and most real logs were offered the LS1m
    // conversion, and OK deleted five rows of data.
    void theLs1mQuestionComesOnlyWithItsShape()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, asked);
        QFETCH(int, rows);
        const QString path = m_tmp->filePath(name);
        if (name.endsWith(QLatin1String(".xlsx"))) {
            QVERIFY(writeWorkbook(path, rows));
        } else {
            writeBytes(path, bytes);
        }
        auto form = makeForm();
        m_prompts->defaultAnswer = false; // Cancel, should the question come
        openThroughTheDialog(*form, path);
        QVERIFY2(m_prompts->errors.isEmpty(), qPrintable(m_prompts->errors.join('\n')));
        QCOMPARE(form->book().SheetTitle(1), name);
        QCOMPARE(m_prompts->questions.size(), asked ? 1 : 0);
        if (rows >= 0) {
            QCOMPARE(form->book().sheetAt(1).LastRow(), rows);
        }
    }

    // After Delete Column the columns that moved left kept the widths of the columns that had
    // stood there, so their headings were cut ("imingAd").
    void deleteColumnMovesTheWidthsWithTheHeadings()
    {
        m_settings.loadFolder = m_tmp->path();
        auto form = makeForm();
        openThroughTheDialog(*form,
            writeLog("adv.csv", "Time,RPM,TimingAdvance,MAP\n0.1,800,12,35\n0.2,900,14,40\n"));
        const Worksheet& sheet = form->book().sheetAt(1);
        QTableView* table = form->F1Book1->activeTable();
        // The sheet's widths, and whether the grid shows each of them.
        const auto widths = [&] {
            QList<int> out;
            for (int c = 1; c <= 4; ++c) {
                const int shown = table->horizontalHeader()->sectionSize(c - 1);
                out << (shown == form->F1Book1->widthToPixels(sheet.ColumnWidth(c))
                        ? sheet.ColumnWidth(c)
                        : -1);
            }
            return out;
        };
        const QList<int> before = widths();
        m_prompts->answers = { true };
        rightClickCell(table, 0, 1);
        chooseFromMenu(form->PopupMenu1, "DeleteColumn1");
        QCOMPARE(m_prompts->questions, QStringList { "Delete Column 800?" });
        QCOMPARE(sheet.ColumnHeading(2), QStringLiteral("TimingAdvance"));
        QCOMPARE(
            widths(), (QList<int> { before[0], before[2], before[3], Worksheet::defaultWidth }));
        rightClickCell(table, 0, 1);
        chooseFromMenu(form->PopupMenu1, "Undo1");
        QCOMPARE(sheet.ColumnHeading(2), QStringLiteral("RPM"));
        QCOMPARE(widths(), before);
    }

    // Hiding the report pane left a strip a few pixels high, where the right-click that
    // shows it again was hard to place.
    void theHiddenReportPaneIsEasyToShowAgain()
    {
        auto form = makeForm();
        QGroupBox* pane = form->GroupBox2;
        const auto rightClick = [&] {
            const QPoint pos = pane->contentsRect().center();
            QWidget* under = pane->childAt(pos) ? pane->childAt(pos) : pane;
            QContextMenuEvent mapped(
                QContextMenuEvent::Mouse, under->mapFrom(pane, pos), pane->mapToGlobal(pos));
            QCoreApplication::sendEvent(under, &mapped);
        };
        rightClick();
        chooseFromMenu(form->PopupMenu2, "Hide1");
        QCoreApplication::processEvents();
        QVERIFY2(pane->contentsRect().height() >= 2 * pane->fontMetrics().height(),
            qPrintable(QString::number(pane->contentsRect().height())));
        rightClick();
        chooseFromMenu(form->PopupMenu2, "Show1");
        QTRY_VERIFY(form->findChild<QWidget*>("browserPlaceholder")->isVisible());
    }

    void cancelStopsAnImportFromAPipeAtOnce_data()
    {
        QTest::addColumn<bool>("written"); // else no program opens the pipe to write
        QTest::newRow("a pipe written slowly") << true;
        QTest::newRow("a pipe nobody writes to yet") << false;
    }

    // A log read from a pipe or a slow share heard Cancel only once a whole block had come,
    // seconds later; a pipe without a writer was waited on for good.
    void cancelStopsAnImportFromAPipeAtOnce()
    {
        QFETCH(bool, written);
        const QString path = m_tmp->filePath(QStringLiteral("live.csv"));
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        // The reader leaves while the writer still writes.
        const auto oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
        std::atomic<bool> stop = false;
        std::thread writer([&] {
            if (!written) {
                return;
            }
            int fd = -1;
            const QDeadlineTimer limit(15000);
            while (fd < 0 && !stop && !limit.hasExpired()) {
                fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
                QThread::msleep(5);
            }
            if (fd < 0) {
                return;
            }
            const QByteArray heading = "Time,RPM\n";
            bool ok = ::write(fd, heading.constData(), size_t(heading.size())) > 0;
            // A line each 50 ms for ten seconds at most, and then the end of the log.
            for (int i = 0; ok && !stop && !limit.hasExpired() && i < 200; ++i) {
                const QByteArray line = QByteArray::number(i) + ",900\n";
                ok = ::write(fd, line.constData(), size_t(line.size())) > 0;
                QThread::msleep(50);
            }
            ::close(fd);
        });

        // From the click on Cancel to the end of the import, when its dialog goes.
        QElapsedTimer sinceCancel;
        qint64 stopped = -1;
        QTimer clicker;
        connect(&clicker, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QProgressDialog*>(w);
                if (dialog && dialog->isVisible() && !sinceCancel.isValid()) {
                    clicker.stop();
                    connect(dialog, &QObject::destroyed, this,
                        [&] { stopped = sinceCancel.elapsed(); });
                    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
                    sinceCancel.start();
                }
            }
        });
        clicker.start(20);
        auto form = makeForm({ path });
        QTRY_VERIFY_WITH_TIMEOUT(stopped >= 0, 20000);
        stop = true;
        writer.join();
        std::signal(SIGPIPE, oldPipeHandler);
        QVERIFY2(stopped < 1000, qPrintable(QStringLiteral("%1 ms").arg(stopped)));
        QCOMPARE(form->book().NumSheets(), 1);
        QCOMPARE(form->book().SheetTitle(1), QStringLiteral("BLANK Sheet 1"));
        QVERIFY(m_prompts->errors.isEmpty());
    }

    // Memory running out part-way through "Sort all Form Values" left the columns sorted so
    // far with no undo step, and Undo took back the command before instead.
    void runningOutOfMemoryInSortAllLeavesOneStepToUndo()
    {
        QByteArray log = "A,B,C,D\n";
        for (int r = 0; r < 40000; ++r) {
            log += QByteArray::number(40000 - r) + ',' + QByteArray::number((r * 7) % 1000) + ','
                + QByteArray::number(-r) + ',' + QByteArray::number((r * 13) % 977) + '\n';
        }
        m_settings.loadFolder = m_tmp->path();
        auto form = makeForm();
        openThroughTheDialog(*form, writeLog("big.csv", log));
        const Worksheet& sheet = form->book().sheetAt(1);
        const QStringList original = dump(sheet);
        QTableView* table = form->F1Book1->activeTable();
        const auto sortAll = [&] {
            m_prompts->answers = { true };
            rightClickCell(table, 0, 0);
            chooseFromSubmenu(form->PopupMenu1, "SortByThisColumn1", "SortallFormValues1");
        };
        const auto undo = [&] {
            rightClickCell(table, 0, 0);
            chooseFromMenu(form->PopupMenu1, "Undo1");
        };
        // A whole sort first, counting the large allocations it makes.
        constexpr std::size_t large = 64 * 1024;
        int allocations = 0;
        {
            const AllocationFailure counting(large, 0);
            sortAll();
            allocations = counting.seen();
        }
        QCOMPARE(sheet.CellNumber(1, 1), 1.0);
        QVERIFY(allocations >= 4);
        undo();
        QCOMPARE(dump(sheet), original);

        // Then the same sort, memory running out half-way.
        {
            const AllocationFailure failing(large, allocations / 2 + 1);
            sortAll();
        }
        QCOMPARE(m_prompts->errors.size(), 1);
        QVERIFY2(m_prompts->errors.first().startsWith(QStringLiteral("Out of memory")),
            qPrintable(m_prompts->errors.first()));
        if (dump(sheet) != original) {
            QVERIFY(form->Undo1->isEnabled());
            undo();
            QCOMPARE(dump(sheet), original);
        }
        QVERIFY(!form->Undo1->isEnabled());
    }

    void aFailedOpenLeavesNoRecentEntry_data()
    {
        QTest::addColumn<bool>("byDialog"); // else named on the command line
        QTest::newRow("File > Open") << true;
        QTest::newRow("the command line") << false;
    }

    // A log that could not be opened went on the recent list all the same.
    void aFailedOpenLeavesNoRecentEntry()
    {
        QFETCH(bool, byDialog);
        const QString good = writeLog("good.csv", "Time,RPM\n0.1,800\n0.2,900\n0.3,950\n");
        // Not a workbook at all: the helper cannot read it.
        const QString bad = writeLog("broken.xlsx", QByteArray(4096, 'x'));
        m_settings.loadFolder = m_tmp->path();
        auto form = makeForm(byDialog ? QStringList {} : QStringList { bad });
        QTRY_COMPARE(m_prompts->errors.size(), byDialog ? 0 : 1);
        openThroughTheDialog(*form, good);
        if (byDialog) {
            openThroughTheDialog(*form, bad);
        }
        QCOMPARE(m_prompts->errors.size(), 1);
        QCOMPARE(form->fmh->entries(), QStringList { good });
        QCOMPARE(recentCaptions(*form), QStringList { QDir::toNativeSeparators(good) });
    }

    // Picking a recent log that is gone, the user is asked whether it leaves the list.
    void aGoneRecentLogIsOfferedForRemoval()
    {
        const QString log = writeLog("run1.csv", "Time,RPM\n0.1,800\n0.2,900\n0.3,950\n");
        m_settings.loadFolder = m_tmp->path();
        auto form = makeForm();
        openThroughTheDialog(*form, log);
        QVERIFY(QFile::remove(log));
        const QString caption = QDir::toNativeSeparators(log);
        const QString question = QStringLiteral("File %1 not found.\n\nRemove it from the "
                                                "list of recent files?")
                                     .arg(caption);
        m_prompts->answers = { false };
        chooseFromFileMenu(*form, caption);
        QCOMPARE(m_prompts->questions, QStringList { question });
        QCOMPARE(m_prompts->buttonsAsked, QList { Prompts::Buttons::YesNo });
        QCOMPARE(recentCaptions(*form), QStringList { caption });
        m_prompts->answers = { true };
        chooseFromFileMenu(*form, caption);
        QCOMPARE(m_prompts->questions, (QStringList { question, question }));
        QCOMPARE(recentCaptions(*form), QStringList {});
        QCOMPARE(form->book().NumSheets(), 2);
        QVERIFY(m_prompts->errors.isEmpty());
    }
};

QTEST_MAIN(TestUserData)
#include "tst_userdata.moc"
