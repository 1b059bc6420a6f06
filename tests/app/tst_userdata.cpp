// SPDX-License-Identifier: GPL-3.0-or-later
// What a new user meets with their own logs in the main window: what the program opens, asks,
// keeps and takes back, step by step as the user takes it.
#include "app/filemenuhandler.h"
#include "app/mainwindow.h"
#include "app/workbookview.h"
#include "core/settings.h"
#include "scriptedprompts.h"
#include "testfiles.h"
#include "testhome.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pelorix;

class TestUserData : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    InstallRec m_settings;
    TestHome m_home;
    ScriptedPrompts* m_prompts = nullptr;

    std::unique_ptr<TForm1> makeForm()
    {
        auto prompts = std::make_unique<ScriptedPrompts>();
        m_prompts = prompts.get();
        auto form = std::make_unique<TForm1>(m_settings, QStringList {}, std::move(prompts));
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
};

QTEST_MAIN(TestUserData)
#include "tst_userdata.moc"
