// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/filemenuhandler.h"
#include "core/inifile.h"
#include "scriptedprompts.h"
#include "workbook/recentlist.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pelorix;

namespace {

/// The File menu of the main window, with its own items, and the component set up as the main
/// window sets it up.
struct Fixture {
    // Sets the component up but does not start it, so that a test can still change a setting
    // before it calls Start, where the list file is read.
    explicit Fixture(const QString& folder)
    {
        open = menu.addAction(QStringLiteral("&Open"));
        setup = menu.addAction(QStringLiteral("&Setup"));
        exit = menu.addAction(QStringLiteral("&Exit"));
        // A hidden item at the end of the menu's own ones, to show that the component's separator
        // goes after it as well.
        hidden = menu.addAction(QStringLiteral("-"));
        hidden->setVisible(false);
        // Qt's own dialog is needed here, since the tests fill it in and accept it from code.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Lets the dialog accept a name that does not exist. With ExistingFile it would refuse
        // such a name itself, and openCommand could not reach the component's message for a
        // missing file.
        dialog.setFileMode(QFileDialog::AnyFile);
        fmh.setIniFolder(folder + u'/');
        fmh.setFileMenu(&menu);
        fmh.setOpenDialog(&dialog);
        fmh.setMaxList(8);
        // The %s gives way to the path in native separators, as the expected texts in openCommand
        // and reopenOfDeletedFileOffersToDropIt show.
        fmh.setNotFoundString(QStringLiteral("File %s not found."));
        // Stands in for the main window's handler: it records the path and returns whether the
        // file was taken. A false answer keeps a new file off the list and leaves a listed one
        // where it was.
        fmh.setOnOpen([this](const QString& path) {
            opened << path;
            return answer;
        });
        fmh.setAddShortcut(false);
        fmh.setNewItemImageIndex(-1);
        fmh.setEnableMenuList(true);
        fmh.setMoveToTop(true);
        fmh.setParamCountLook(1);
    }

    /// The actions after the component's separator, as the menu shows them.
    QList<QAction*> items() const
    {
        // Without a separator the search gives -1 and the result is empty, so a test that finds
        // captions here has also shown that the separator exists.
        const QList<QAction*> all = menu.actions();
        const qsizetype at = all.indexOf(fmh.separator());
        return at < 0 ? QList<QAction*>() : all.mid(at + 1);
    }
    QStringList captions() const
    {
        QStringList result;
        for (const QAction* a : items()) {
            // iconText is the text without its mnemonic marks: a doubled ampersand comes back as
            // one and a single one vanishes. The result can thus be compared with a plain path.
            result << a->iconText();
        }
        return result;
    }
    // Runs the Open command with path as the user's choice; an empty path means the dialog is
    // cancelled.
    void chooseInDialog(const QString& path)
    {
        // Chosen before the dialog shows: a visible dialog keeps the text its edit holds.
        if (!path.isEmpty()) {
            dialog.selectFile(path);
        }
        // Queued before Open is called, because Open does not return until the dialog has closed.
        // The timer fires within the dialog's own loop.
        QTimer::singleShot(0, &dialog, [this, path] {
            if (path.isEmpty()) {
                dialog.reject();
            } else {
                // QFileDialog's own accept, reached through QDialog's public slot.
                static_cast<QDialog&>(dialog).accept();
            }
        });
        fmh.Open();
    }

    QMenu menu;
    QAction* open;
    QAction* setup;
    QAction* exit;
    QAction* hidden;
    QFileDialog dialog;
    ScriptedPrompts prompts;
    // Declared after the menu, the dialog and the prompts it works with, so it is destroyed before
    // them and can still use them while it writes the list at its end.
    TFileMenuHandler fmh { prompts };
    QStringList opened;
    bool answer = true;
};

} // namespace

// Exercises the recent files list of the File menu, from the reading of Options.ini at Start,
// through add, the Open command and the menu items, to the writing at the end. A test makes real
// log files in a fresh temporary folder, drives a Fixture and compares the stored entries with the
// captions in the menu, newest first. Where the written file matters, the Fixture sits in an inner
// block, since its destruction also saves the list, and Options.ini is read after that block.
class TestFileMenuHandler : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;

    // The file has to exist, since entries whose file is missing are passed over when the list is
    // read. A failure ends the run through qFatal, because QVERIFY cannot be used in a function
    // that returns a value.
    QString makeFile(const QString& name)
    {
        const QString path = m_tmp->filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            qFatal("cannot create %s", qPrintable(path));
        }
        f.write("a,b\r\n");
        return path;
    }
    // Makes log0.csv, log1.csv and so on. Tests add them in this order, so a higher index means a
    // newer entry.
    QStringList makeFiles(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths << makeFile(QStringLiteral("log%1.csv").arg(i));
        }
        return paths;
    }
    // The Fixture gives the component a folder and no file name, so Options.ini is the component's
    // own default.
    QString iniPath() const { return m_tmp->filePath(QStringLiteral("Options.ini")); }
    void writeIni(const QByteArray& text)
    {
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    IniFile readIni() const
    {
        IniFile ini;
        ini.load(iniPath());
        return ini;
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { m_tmp = std::make_unique<QTemporaryDir>(); }

    void startsEmptyWithoutListFileAndSavesAtEnd()
    {
        const QString log = makeFile(QStringLiteral("a.csv"));
        {
            Fixture f(m_tmp->path());
            f.fmh.Start({ QStringLiteral("pelorix2") });
            QVERIFY(f.fmh.entries().isEmpty());
            QVERIFY(f.fmh.separator());
            QVERIFY(f.fmh.separator()->isSeparator());
            // The separator is there from Start on, but stays hidden as long as nothing follows
            // it.
            QVERIFY(!f.fmh.separator()->isVisible());
            QVERIFY(f.items().isEmpty());

            f.fmh.add(log);
            QVERIFY(f.fmh.separator()->isVisible());
            QCOMPARE(f.captions(), QStringList { log });
            QVERIFY(f.prompts.errors.isEmpty());
        }
        // The component ends with its owner and writes the list then.
        const IniFile ini = readIni();
        QCOMPARE(ini.keys(QStringLiteral("RecentFiles")), QStringList { QStringLiteral("File0") });
        QCOMPARE(ini.value(QStringLiteral("RecentFiles"), QStringLiteral("File0")), log);
    }

    void menuOwnItemsStayBeforeTheSeparator()
    {
        Fixture f(m_tmp->path());
        f.fmh.Start({ QStringLiteral("pelorix2") });
        for (const QString& path : makeFiles(3)) {
            f.fmh.add(path);
        }
        // log0 is on the list already, so this moves it to the top and does not add a fourth
        // entry: log2, log1, log0 becomes log0, log2, log1.
        f.fmh.add(m_tmp->filePath(QStringLiteral("log0.csv")));
        const QList<QAction*> all = f.menu.actions();
        // The four own items, the separator and three files.
        QCOMPARE(all.size(), 4 + 1 + 3);
        QCOMPARE(all.mid(0, 5),
            (QList<QAction*> { f.open, f.setup, f.exit, f.hidden, f.fmh.separator() }));
        QCOMPARE(f.captions(),
            (QStringList { m_tmp->filePath(QStringLiteral("log0.csv")),
                m_tmp->filePath(QStringLiteral("log2.csv")),
                m_tmp->filePath(QStringLiteral("log1.csv")) }));
    }

    void ninthFileDropsTheOldest()
    {
        Fixture f(m_tmp->path());
        f.fmh.Start({ QStringLiteral("pelorix2") });
        const QStringList logs = makeFiles(9);
        for (const QString& path : logs) {
            // Goes through the dialog and not through add, so that OnOpen is seen to be called for
            // the ninth file too.
            f.chooseInDialog(path);
        }
        QCOMPARE(f.opened, logs);
        QStringList expected;
        // With room for eight, log0 has dropped out and log8 down to log1 remain.
        for (int i = 8; i >= 1; --i) {
            expected << logs[i];
        }
        QCOMPARE(f.fmh.entries(), expected);
        QCOMPARE(f.captions(), expected);
    }

    void maxListStoresAtMost35()
    {
        Fixture f(m_tmp->path());
        f.fmh.setMaxList(50);
        // A larger number is cut to 35 without complaint, and reading the setting back shows the
        // cut value.
        QCOMPARE(f.fmh.MaxList(), 35);
        f.fmh.Start({ QStringLiteral("pelorix2") });
        const QStringList logs = makeFiles(40);
        for (const QString& path : logs) {
            f.fmh.add(path);
        }
        QCOMPARE(f.items().size(), 35);
        QCOMPARE(f.fmh.entries().first(), logs.last());
        // Of 40 files the first five, log0 to log4, have dropped out, which leaves log5 as the
        // oldest.
        QCOMPARE(f.fmh.entries().last(), logs[5]);
    }

    void samePathFollowsThePlatform_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
#ifdef Q_OS_WIN
        const bool foldsCase = true;
#else
        const bool foldsCase = false;
#endif
        QTest::newRow("same spelling") << "/logs/Run1.csv"
                                       << "/logs/Run1.csv" << true;
        QTest::newRow("other case") << "/logs/Run1.csv"
                                    << "/LOGS/run1.CSV" << foldsCase;
        QTest::newRow("other file") << "/logs/Run1.csv"
                                    << "/logs/Run2.csv" << false;
        // One path is the start of the other, so a comparison that stopped at the end of the
        // shorter one would fail here.
        QTest::newRow("prefix") << "/logs/Run1.csv"
                                << "/logs/Run1.csv.bak" << false;
#ifdef Q_OS_WIN
        QTest::newRow("either separator") << "C:\\Logs\\run1.csv"
                                          << "c:/logs/RUN1.csv" << true;
#else
        // A backslash is an ordinary character of a file name here.
        QTest::newRow("backslash is no separator") << "/logs\\run1.csv"
                                                   << "/logs/run1.csv" << false;
#endif
    }
    void samePathFollowsThePlatform()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(samePath(a, b), same);
        // The order of the two paths must not matter.
        QCOMPARE(samePath(b, a), same);
    }

    void sameFileInOtherCase()
    {
        const QString upper = makeFile(QStringLiteral("Run.csv"));
        const QString other = makeFile(QStringLiteral("other.csv"));
        QString lower = upper;
        lower.replace(QStringLiteral("Run.csv"), QStringLiteral("run.csv"));
#ifndef Q_OS_WIN
        // Where case counts, run.csv is a second file and has to be made; on Windows the name
        // already leads to Run.csv.
        makeFile(QStringLiteral("run.csv"));
#endif
        Fixture f(m_tmp->path());
        f.fmh.Start({ QStringLiteral("pelorix2") });
        f.fmh.add(upper);
        f.fmh.add(other);
        f.fmh.add(lower);
#ifdef Q_OS_WIN
        // The entry moves back to the top but keeps the spelling under which it was first added.
        QCOMPARE(f.fmh.entries(), (QStringList { upper, other }));
#else
        QCOMPARE(f.fmh.entries(), (QStringList { lower, other, upper }));
#endif
        QCOMPARE(f.captions(), f.fmh.entries());
    }

    void reopenCallsOnOpen_data()
    {
        QTest::addColumn<bool>("moveToTop");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("moved");
        QTest::newRow("taken") << true << true << true;
        QTest::newRow("not taken") << true << false << false;
        QTest::newRow("MoveToTop off") << false << true << false;
    }
    void reopenCallsOnOpen()
    {
        QFETCH(bool, moveToTop);
        QFETCH(bool, answer);
        QFETCH(bool, moved);
        const QStringList logs = makeFiles(3);
        Fixture f(m_tmp->path());
        f.fmh.setMoveToTop(moveToTop);
        f.answer = answer;
        f.fmh.Start({ QStringLiteral("pelorix2") });
        for (const QString& path : logs) {
            f.fmh.add(path);
        }
        QCOMPARE(f.captions(), (QStringList { logs[2], logs[1], logs[0] }));

        // The third item is the oldest entry, logs[0], so a move to the top shows in the order of
        // all three.
        f.items().at(2)->trigger();
        // Carries out pending deleteLater calls, so that actions discarded while the item was
        // being triggered are gone before the menu is looked at again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.opened, QStringList { logs[0] });
        QVERIFY(f.prompts.errors.isEmpty());
        const QStringList expected = moved ? QStringList { logs[0], logs[2], logs[1] }
                                           : QStringList { logs[2], logs[1], logs[0] };
        QCOMPARE(f.fmh.entries(), expected);
        QCOMPARE(f.captions(), expected);

        // The rebuilt items open their own entries.
        f.items().at(1)->trigger();
        // If the entry moved, the second item is now logs[2]. An item still tied to its old entry
        // would open logs[1].
        QCOMPARE(f.opened.last(), expected[1]);
    }

    void reopenOfDeletedFileOffersToDropIt_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::newRow("Yes drops it") << true;
        QTest::newRow("No keeps it") << false;
    }

    void reopenOfDeletedFileOffersToDropIt()
    {
        QFETCH(bool, drop);
        const QStringList logs = makeFiles(3);
        Fixture f(m_tmp->path());
        f.fmh.Start({ QStringLiteral("pelorix2") });
        for (const QString& path : logs) {
            f.fmh.add(path);
        }
        // Removed after it was listed, so the loss is first met when the item is chosen.
        QVERIFY(QFile::remove(logs[1]));
        f.prompts.answers = { drop };
        f.items().at(1)->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.prompts.questions,
            QStringList { QStringLiteral("File %1 not found.\n\nRemove it from the list of "
                                         "recent files?")
                              .arg(QDir::toNativeSeparators(logs[1])) });
        // A Yes/No question, unlike the plain error that the Open command gives for a missing
        // file: here there is an entry to drop.
        QCOMPARE(f.prompts.buttonsAsked, QList { Prompts::Buttons::YesNo });
        QVERIFY(f.prompts.errors.isEmpty());
        // OnOpen is not called for a missing file, whichever answer is given.
        QVERIFY(f.opened.isEmpty());
        const QStringList left
            = drop ? QStringList { logs[2], logs[0] } : QStringList { logs[2], logs[1], logs[0] };
        QCOMPARE(f.fmh.entries(), left);
        QCOMPARE(f.captions(), left);
    }

    void openCommand()
    {
        const QString log = makeFile(QStringLiteral("a.csv"));
        const QString missing = m_tmp->filePath(QStringLiteral("gone.csv"));
        Fixture f(m_tmp->path());
        f.fmh.Start({ QStringLiteral("pelorix2") });

        // A cancelled dialog leaves no trace: no call of OnOpen and no message.
        f.chooseInDialog(QString());
        QVERIFY(f.opened.isEmpty());
        QVERIFY(f.prompts.errors.isEmpty());

        // A missing file is reported before OnOpen is reached, and it does not get on the list.
        f.chooseInDialog(missing);
        QCOMPARE(f.prompts.errors,
            QStringList {
                QStringLiteral("File %1 not found.").arg(QDir::toNativeSeparators(missing)) });
        QVERIFY(f.opened.isEmpty());
        QVERIFY(f.fmh.entries().isEmpty());
        QVERIFY(!f.fmh.separator()->isVisible());

        // The handler is asked but turns the file down, so the path is recorded in opened while
        // the list stays empty.
        f.answer = false;
        f.chooseInDialog(log);
        QCOMPARE(f.opened, QStringList { log });
        QVERIFY(f.fmh.entries().isEmpty());

        f.answer = true;
        f.chooseInDialog(log);
        QCOMPARE(f.fmh.entries(), QStringList { log });
        QCOMPARE(f.captions(), QStringList { log });
    }

    void startParameterGoesToTop_data()
    {
        QTest::addColumn<int>("paramCountLook");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QStringList>("expected");
        // The list file holds b, a; c exists but is not on it.
        QTest::newRow("new file") << 1 << "c.csv" << QStringList { "c.csv", "b.csv", "a.csv" };
        // The entry moves and is not doubled: b, a becomes a, b.
        QTest::newRow("file on the list") << 1 << "a.csv" << QStringList { "a.csv", "b.csv" };
        QTest::newRow("missing file") << 1 << "gone.csv" << QStringList { "b.csv", "a.csv" };
        // Begins with a dash, so the test hands it over as it is and does not put the temporary
        // folder in front.
        QTest::newRow("play request") << 1 << "-PLAY" << QStringList { "b.csv", "a.csv" };
        QTest::newRow("ParamCountLook 0") << 0 << "c.csv" << QStringList { "b.csv", "a.csv" };
        // One parameter is given in each row. A setting of 1 takes it up, while 0 and 2 leave the
        // list as it was read.
        QTest::newRow("ParamCountLook 2") << 2 << "c.csv" << QStringList { "b.csv", "a.csv" };
    }
    void startParameterGoesToTop()
    {
        QFETCH(int, paramCountLook);
        QFETCH(QString, parameter);
        QFETCH(QStringList, expected);
        const QString a = makeFile(QStringLiteral("a.csv"));
        const QString b = makeFile(QStringLiteral("b.csv"));
        makeFile(QStringLiteral("c.csv"));
        // File0 is the top of the list, so b stands above a before the parameter is looked at.
        writeIni("[RecentFiles]\r\nFile0=" + b.toUtf8() + "\r\nFile1=" + a.toUtf8() + "\r\n");
        const QString argument
            = parameter.startsWith(u'-') ? parameter : m_tmp->filePath(parameter);
        for (QString& name : expected) {
            name = m_tmp->filePath(name);
        }

        Fixture f(m_tmp->path());
        f.fmh.setParamCountLook(paramCountLook);
        // The first string is the program's own name, as in argv; the parameter follows it.
        f.fmh.Start({ QStringLiteral("pelorix2"), argument });
        QCOMPARE(f.fmh.entries(), expected);
        QCOMPARE(f.captions(), expected);
        // Start puts the parameter on the list but does not open it; OnOpen is not called.
        QVERIFY(f.opened.isEmpty());
        QVERIFY(f.prompts.errors.isEmpty());
    }

    void pathWithALineBreakStaysOffTheList()
    {
        // Linux allows a line break in a file name; Options.ini would give it back cut, and
        // its rest as an entry of its own.
        const QString odd = makeFile(QStringLiteral("a\nFile1=b.csv"));
        const QString plain = makeFile(QStringLiteral("plain.csv"));
        {
            Fixture f(m_tmp->path());
            // The odd path is tried by both ways in, as the start parameter here and through add
            // below.
            f.fmh.Start({ QStringLiteral("pelorix2"), odd });
            f.fmh.add(plain);
            f.fmh.add(odd);
            QCOMPARE(f.fmh.entries(), QStringList { plain });
        }
        const IniFile ini = readIni();
        QCOMPARE(ini.keys(QStringLiteral("RecentFiles")), QStringList { QStringLiteral("File0") });
        QCOMPARE(ini.value(QStringLiteral("RecentFiles"), QStringLiteral("File0")), plain);
    }

    void relativeParameterIsKeptAsFullPath()
    {
        const QString log = makeFile(QStringLiteral("rel.csv"));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_tmp->path()));
        Fixture f(m_tmp->path());
        f.fmh.Start({ QStringLiteral("pelorix2"), QStringLiteral("rel.csv") });
        // The second mention of the same file must find the entry made by Start and not add
        // another.
        f.fmh.add(QStringLiteral("rel.csv"));
        // Restored before the comparison, so that a failure does not leave later tests in a folder
        // that is about to be deleted. It also means the full path must have been formed when the
        // file was added.
        QDir::setCurrent(before);
        QCOMPARE(f.fmh.entries(), QStringList { QFileInfo(log).absoluteFilePath() });
    }

    void listFileYieldsFirstEightExistingAndEndWritesThem()
    {
        QStringList logs = makeFiles(10);
        // A gap in the middle of the ten files, which the reading has to step over.
        QVERIFY(QFile::remove(logs[3]));
        QByteArray text = "; settings of the user\r\n[Window]\r\nLeft=10\r\n\r\n[RecentFiles]\r\n";
        for (int i = 0; i < 10; ++i) {
            text += "File" + QByteArray::number(i) + '=' + logs[i].toUtf8() + "\r\n";
        }
        text += "\r\n[Printer]\r\nName=Office\r\n";
        writeIni(text);

        QStringList expected = logs;
        expected.removeAt(3);
        // The missing file takes up no place: log0, log1, log2 and log4 to log8 make eight, and
        // log9 no longer fits.
        expected = expected.mid(0, 8);
        {
            Fixture f(m_tmp->path());
            f.fmh.Start({ QStringLiteral("pelorix2") });
            QCOMPARE(f.fmh.entries(), expected);
            QCOMPARE(f.captions(), expected);
            QVERIFY(f.prompts.errors.isEmpty());
            // Ends the component by hand; the Fixture's destruction follows at once and must leave
            // the same result in the file.
            f.fmh.End();
        }
        const IniFile ini = readIni();
        QStringList keys;
        for (int i = 0; i < 8; ++i) {
            keys << QStringLiteral("File%1").arg(i);
            // The keys are numbered anew without the gap, so File3 now holds log4 and File7 holds
            // log8.
            QCOMPARE(ini.value(QStringLiteral("RecentFiles"), keys.last()), expected[i]);
        }
        // Also shows that the old File8 and File9 are gone and not merely left unused.
        QCOMPARE(ini.keys(QStringLiteral("RecentFiles")), keys);
        QCOMPARE(ini.value(QStringLiteral("Window"), QStringLiteral("Left")), QStringLiteral("10"));
        QCOMPARE(
            ini.value(QStringLiteral("Printer"), QStringLiteral("Name")), QStringLiteral("Office"));
        QFile raw(iniPath());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // Looked at as raw bytes, because the values read through IniFile show neither the comment
        // line nor the line ends.
        QVERIFY(raw.readAll().startsWith("; settings of the user\r\n[Window]\r\nLeft=10\r\n"));
    }

    void keysAreCountedNotNamed()
    {
        // Three keys: File0, File1 and File2 are read, whatever the keys are called.
        const QStringList logs = makeFiles(6);
        writeIni("[recentfiles]\r\nfile0=" + logs[0].toUtf8() + "\r\nFile5=" + logs[5].toUtf8()
            + "\r\nFILE2=" + logs[2].toUtf8() + "\r\n");
        Fixture f(m_tmp->path());
        f.fmh.Start({ QStringLiteral("pelorix2") });
        // With three keys the numbers 0 to 2 are tried. File1 is absent and is skipped, and File5
        // lies beyond the count although its file exists. Section and key names match in either
        // case.
        QCOMPARE(f.fmh.entries(), (QStringList { logs[0], logs[2] }));
    }

    void failuresOfTheListFileAreSilent()
    {
        const QString log = makeFile(QStringLiteral("a.csv"));
        {
            // A list file that cannot be read: empty list, no menu, and it is not replaced.
            QVERIFY(QDir(m_tmp->path()).mkdir(QStringLiteral("Options.ini")));
            Fixture f(m_tmp->path());
            f.fmh.Start({ QStringLiteral("pelorix2") });
            QVERIFY(f.fmh.entries().isEmpty());
            // No separator at all, which differs from the empty list of a first start, where it
            // exists but is hidden.
            QVERIFY(!f.fmh.separator());
            f.fmh.add(log);
            // The first add makes up for the missing separator, as captions finds nothing without
            // one.
            QCOMPARE(f.captions(), QStringList { log });
            f.fmh.End();
            QVERIFY(f.prompts.errors.isEmpty());
            // The folder in the list file's place has survived End, so nothing was written over
            // it.
            QVERIFY(QFileInfo(iniPath()).isDir());
        }
        {
            // A list folder that does not exist: the list works, the write at the end fails.
            Fixture f(m_tmp->filePath(QStringLiteral("no/such/folder")));
            f.fmh.Start({ QStringLiteral("pelorix2") });
            // A list file that is merely absent counts as an empty list, so the menu is set up as
            // usual, unlike in the block above.
            QVERIFY(f.fmh.separator());
            f.fmh.add(log);
            f.fmh.End();
            QVERIFY(f.prompts.errors.isEmpty());
            // The write does not create the missing folders.
            QVERIFY(!QFileInfo::exists(m_tmp->filePath(QStringLiteral("no"))));
        }
    }

    void withoutListFileNameNothingIsReadOrWritten()
    {
        const QString log = makeFile(QStringLiteral("a.csv"));
        writeIni("[RecentFiles]\r\nFile0=" + log.toUtf8() + "\r\n");
        {
            // Braces, because Fixture f(QString()) would declare a function. The folder this
            // yields is replaced on the next line, before Start.
            Fixture f { QString() };
            f.fmh.setIniFolder(QString());
            f.fmh.setIniFileName(QString());
            f.fmh.Start({ QStringLiteral("pelorix2") });
            // An unset folder falls back to that of the program, with the closing slash that a
            // folder set by hand also carries.
            QCOMPARE(f.fmh.IniFolder(), QCoreApplication::applicationDirPath() + u'/');
            QVERIFY(f.fmh.entries().isEmpty());
            f.fmh.add(log);
            f.fmh.add(makeFile(QStringLiteral("b.csv")));
        }
        QCOMPARE(
            readIni().keys(QStringLiteral("RecentFiles")), QStringList { QStringLiteral("File0") });
    }

    void captionsShowThePathAsItIs()
    {
        const QString log = makeFile(QStringLiteral("R&D run.csv"));
        Fixture f(m_tmp->path());
        f.fmh.Start({ QStringLiteral("pelorix2") });
        f.fmh.add(log);
        // Holds only if the component doubles the ampersand in the item's text; left single, it
        // would be taken as a mnemonic and the caption would read "RD run.csv".
        QCOMPARE(f.captions(), QStringList { log });
        QVERIFY(f.items().first()->shortcut().isEmpty());

        // Switched on after Start, and seen in the items once the next add has rebuilt them, the
        // older one included.
        f.fmh.setAddShortcut(true);
        f.fmh.add(makeFile(QStringLiteral("b.csv")));
        // Compared through text, since iconText would hide the mnemonic mark in front of the 1.
        QCOMPARE(f.items().at(0)->text(),
            QStringLiteral("&1 ") + m_tmp->filePath(QStringLiteral("b.csv")));
        // The number follows the place in the list, so R&D run.csv, pushed down to second, now has
        // Ctrl+2.
        QCOMPARE(f.items().at(1)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_2));
    }
};

QTEST_MAIN(TestFileMenuHandler)
#include "tst_filemenuhandler.moc"
