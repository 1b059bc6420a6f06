// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings.h"
#include "ftp/passwordvault.h"
#include "scriptedprompts.h"
#include "settingsstore.h"
#include "setup/setupform.h"
#include "showncaption.h"
#include "testfiles.h"
#include "testhome.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <memory>
#include <stdexcept>

using namespace pelorix;

namespace {

// Builds the nine lines of a theme: the title, then eight colours made of the digit k followed by
// five times p. For k = 1 and p = 3 that is "#133333". No two colours of these themes are equal,
// so a swapped line or theme shows up. k must be a single digit, or the colour has more than six
// hex digits.
QStringList themeLines(int k)
{
    QStringList lines { QStringLiteral("Theme %1").arg(k) };
    for (int p = 1; p < 9; ++p) {
        lines.append(QStringLiteral("#%1%2%2%2%2%2").arg(k).arg(p));
    }
    return lines;
}

// The exact bytes expected in a theme file: the lines of the themes one after another, each ended
// by CR LF, the last one too, with nothing between two themes.
QByteArray fileOf(const QList<QStringList>& themes)
{
    QByteArray bytes;
    for (const QStringList& theme : themes) {
        for (const QString& line : theme) {
            bytes += line.toUtf8() + "\r\n";
        }
    }
    return bytes;
}

// Base is the palette role a line edit paints its background with.
QColor boxColor(const QLineEdit* box) { return box->palette().color(QPalette::Base); }

// Red in the low byte, as the theme store counts.
QColor colorOf(const QString& hex)
{
    // For "#FF8000" the low byte is FF, the next 80 and the third 00, giving red 255, green 128
    // and blue 0. Reading the value as QRgb would swap red and blue.
    const quint32 c = HexToColor(hex);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Shared by the fixtures, the dialogs and describe(), so that a token protected by one of them can
// be opened by the others.
const PasswordVault passwords(PasswordVault::Backend::KeyFile);

// Reads the store anew, so a test sees what was really saved and not the record the dialog holds
// in memory.
InstallRec storedSettings()
{
    InstallRec rec;
    LoadSettings(rec);
    return rec;
}

// Compares the eight fields named here, the password by its token. The protocol and the temporary
// name setting are not among them.
bool sameRecord(const InstallRec& a, const InstallRec& b)
{
    return a.installFolder == b.installFolder && a.loadFolder == b.loadFolder
        && a.saveFolder == b.saveFolder && a.ftpUser == b.ftpUser
        && a.ftpPasswordToken == b.ftpPasswordToken && a.ftpHost == b.ftpHost
        && a.ftpPort == b.ftpPort && a.trimLog == b.trimLog;
}

// Puts the record in one line, in the field order of the rows in applyChangesOnlyItsPage_data().
// The password is opened, so expected values can be written in plain text. The six strings go in
// with one arg() call, so a percent sign in one of them is not taken for a place marker.
QString describe(const InstallRec& r)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(r.installFolder, r.loadFolder, r.saveFolder, r.ftpUser,
            passwords.open(r.ftpPasswordToken), r.ftpHost)
        .arg(r.ftpPort)
        .arg(r.trimLog);
}

// An install folder with a theme file, the settings record pointing at it, and the dialog.
struct Fixture {
    // Fills the record, writes the theme file and builds the dialog, but leaves FormCreate() to
    // the test. In between, a test can change the record, remove the theme file or attach a signal
    // spy.
    explicit Fixture(const QList<QStringList>& themes = { themeLines(0), themeLines(1) })
    {
        rec.installFolder = dir.path();
        rec.loadFolder = QStringLiteral("/old/load");
        rec.saveFolder = QStringLiteral("/old/save");
        rec.ftpUser = QStringLiteral("olduser");
        // Stored as a token, as the record holds it; the dialog has to open it to show
        // "oldsecret".
        rec.ftpPasswordToken = passwords.protect(QStringLiteral("oldsecret"));
        rec.ftpHost = QStringLiteral("old.example.net");
        rec.ftpPort = 21;
        rec.trimLog = 1;
        // Written before FormCreate() can run, since that reads the themes from the install
        // folder.
        writeBytes(themeFile(), fileOf(themes));
        form = std::make_unique<TSetupForm>(session, list, passwords);
    }
    QString themeFile() const { return themeFilePath(dir.path()); }
    // The titles as the list box shows them, which tests compare with the theme list and the file.
    QStringList titles() const
    {
        QStringList t;
        for (int i = 0; i < form->ListBox1->count(); ++i) {
            t.append(form->ListBox1->item(i)->text());
        }
        return t;
    }
    void select(int row) const
    {
        // The way a click reaches the dialog: the entry becomes current, then it is shown.
        form->ListBox1->setCurrentRow(row);
    }
    // The texts in the order of a theme's lines: title, same, down, up, the four text colours and
    // toprow. The result can therefore be compared directly with themeLines().
    QStringList edits() const
    {
        QStringList t;
        for (const QLineEdit* e : { form->title, form->same, form->down, form->up, form->textcolor1,
                 form->textcolor2, form->textcolor3, form->textcolor4, form->toprow }) {
            t.append(e->text());
        }
        return t;
    }
    // Takes at least nine lines in the order edits() returns them. setText() does not count as
    // typing: it emits no textEdited signal, so tests of typed input send key clicks instead.
    void setEdits(const QStringList& lines) const
    {
        QLineEdit* e[] = { form->title, form->same, form->down, form->up, form->textcolor1,
            form->textcolor2, form->textcolor3, form->textcolor4, form->toprow };
        for (int i = 0; i < 9; ++i) {
            e[i]->setText(lines[i]);
        }
    }
    QList<QLineEdit*> boxes() const
    {
        return { form->Edit1, form->Edit2, form->Edit3, form->Edit4, form->Edit5, form->Edit6,
            form->Edit7, form->Edit8 };
    }

    // The order of the members matters. The session is built from rec and prompts and therefore
    // follows them; the dialog comes last, so it is destroyed first, while the session and the
    // list it works on still exist. Tests change rec and prompts later and the dialog sees it.
    QTemporaryDir dir;
    InstallRec rec;
    ThemeList list;
    ScriptedPrompts prompts;
    Session session { rec, prompts };
    std::unique_ptr<TSetupForm> form;
};

// What Button4 adds to the list: the placeholder title and eight times black.
const QStringList newThemeLines { QStringLiteral("- New Theme -"), QStringLiteral("#000000"),
    QStringLiteral("#000000"), QStringLiteral("#000000"), QStringLiteral("#000000"),
    QStringLiteral("#000000"), QStringLiteral("#000000"), QStringLiteral("#000000"),
    QStringLiteral("#000000") };

// The texts the "edit" step types. They match no line of themeLines(), so it is plain in the file
// which theme they ended up in.
const QStringList editedLines { QStringLiteral("Edited"), QStringLiteral("#111111"),
    QStringLiteral("#222222"), QStringLiteral("#333333"), QStringLiteral("#444444"),
    QStringLiteral("#555555"), QStringLiteral("#666666"), QStringLiteral("#777777"),
    QStringLiteral("#888888") };

} // namespace

// Most tests build a Fixture, call FormCreate(), act on the dialog and then compare up to four
// places: the controls, the record in memory, the settings store and the theme file. Questions and
// errors go to ScriptedPrompts, so no message box waits for a user.
class TestSetupForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void formCreate();
    void formCreateWithoutThemeFile();
    void controlsByName();

    void applyChangesOnlyItsPage_data();
    void applyChangesOnlyItsPage();
    void installFolderWithoutThemeFile_data();
    void installFolderWithoutThemeFile();
    void trimLogItems();
    void ftpPortRefused_data();
    void ftpPortRefused();
    void firstRunShowsTheStandardFtpPort();
    void ftpProtocolChoosesThePortUnlessTyped();
    void setPath();

    void listBox1ClickInvalidColour();
    void colourDialog();
    void samplesFollowTheTypedColour();

    void themeSequences_data();
    void themeSequences();
    void cancelledQuestionsChangeNothing();
    void failedThemeSaveLeavesFileAndList();
    void aHandlerThatFailsSaysItOnceAndTheDialogGoesOn();

private:
    TestHome m_home;
};

void TestSetupForm::initTestCase()
{
    // The settings store and the association files land in the test home, never the user's.
    QVERIFY(m_home.enter());
}

void TestSetupForm::init()
{
    // Settings saved by one test must not reach the next. Several tests also take the absence of
    // this file as proof that nothing was saved.
    QFile::remove(settingsStorePath());
    // Makes the folder of the store; mkpath() also succeeds when it is already there.
    QDir().mkpath(QFileInfo(settingsStorePath()).path());
}

void TestSetupForm::formCreate()
{
    Fixture f;
    // Attached before FormCreate(), which emits the signal itself.
    QSignalSpy quick(f.form.get(), &TSetupForm::quickThemesChanged);
    // The function records the requested size as a property instead of resizing, so the check does
    // not depend on the screen the test runs on.
    f.form->setScaleToScreen([](QWidget* w, int width, int height) {
        w->setProperty("scaledTo", QSize(width, height));
    });
    QVERIFY(f.form->FormCreate());

    QCOMPARE(f.form->windowTitle(), QStringLiteral("Kestrel Forge : Pelorix Setup"));
    // FormCreate() prepares the dialog and does not show it; that is left to the caller.
    QVERIFY(!f.form->isVisible());
    QVERIFY(!f.form->isModal());
    QCOMPARE(f.form->property("scaledTo").toSize(), QSize(1024, 768));
    QCOMPARE(quick.count(), 1);
    QCOMPARE(f.titles(), (QStringList { "Theme 0", "Theme 1" }));
    QCOMPARE(f.form->ListBox1->currentRow(), 0);
    QCOMPARE(f.edits(), themeLines(0));
    const QList<QLineEdit*> boxes = f.boxes();
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(boxes[i]->text(), QStringLiteral("Example Color"));
        QVERIFY(boxes[i]->isReadOnly());
        // The offset of one skips the title line.
        QCOMPARE(boxColor(boxes[i]), colorOf(themeLines(0)[i + 1]));
    }
    QCOMPARE(f.form->installpath->text(), f.dir.path());
    QCOMPARE(f.form->loadpath->text(), QStringLiteral("/old/load"));
    QCOMPARE(f.form->savepath->text(), QStringLiteral("/old/save"));
    QCOMPARE(f.form->ftpsite->text(), QStringLiteral("old.example.net"));
    QCOMPARE(f.form->ftpuser->text(), QStringLiteral("olduser"));
    // The edit holds the opened password and not the token; the echo mode hides it on the screen.
    QCOMPARE(f.form->ftppassword->text(), QStringLiteral("oldsecret"));
    QCOMPARE(f.form->ftppassword->echoMode(), QLineEdit::Password);
    QCOMPARE(f.form->ftpport->text(), QStringLiteral("21"));
    QVERIFY(f.form->CheckBox1->isChecked());
    QCOMPARE(f.form->PageControl1->currentWidget(), f.form->TabSheet1);
    QVERIFY(f.prompts.errors.isEmpty());

    // A theme that cannot be painted is reported but does not stop the start.
    Fixture bad({ { "Bad", "#ZZ0000", "", "", "", "", "", "", "" } });
    QVERIFY(bad.form->FormCreate());
    // Painting stops at the first colour it cannot read, so the empty lines after it add no
    // further messages. The text names the pair of digits that failed, not the whole colour.
    QCOMPARE(bad.prompts.errors, QStringList { "'ZZ' is not a valid hexadecimal number" });
}

void TestSetupForm::formCreateWithoutThemeFile()
{
    Fixture f;
    // The Fixture has written the file, so it is taken away again before the dialog looks for it.
    QVERIFY(QFile::remove(f.themeFile()));
    QSignalSpy quick(f.form.get(), &TSetupForm::quickThemesChanged);
    // A missing theme file makes FormCreate() return false, while the unpaintable theme in
    // formCreate() is reported and still gives true.
    QVERIFY(!f.form->FormCreate());
    QCOMPARE(f.prompts.errors,
        QStringList { "Error loading Pelorix Theme file \""
            + QDir::toNativeSeparators(f.themeFile()) + "\"" });
    // The signal would tell its receivers to use themes that were not loaded.
    QCOMPARE(quick.count(), 0);
    QCOMPARE(f.list.count(), 0);
}

void TestSetupForm::controlsByName()
{
    Fixture f;
    QVERIFY(f.form->FormCreate());
    // Object names, which findChild() looks for at any depth. A renamed or missing control fails
    // with its name as the message.
    const char* names[] = { "PageControl1", "TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4",
        "installpath", "loadpath", "savepath", "Button1", "Button2", "Button3", "Button4",
        "Button5", "Button6", "Button7", "Button8", "Button9", "Button10", "ShellTreeView1",
        "ListBox1", "title", "same", "down", "up", "textcolor1", "textcolor2", "textcolor3",
        "textcolor4", "toprow", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7",
        "Edit8", "ColorDialog1", "ftpsite", "ftpuser", "ftppassword", "ftpport", "Image1",
        "CheckBox1" };
    for (const char* name : names) {
        QVERIFY2(f.form->findChild<QObject*>(QLatin1StringView(name)), name);
    }
    QCOMPARE(f.form->PageControl1->count(), 4);
    const QStringList pages { "Setup", "Themes", "FTP", "Default Options" };
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(shownCaption(f.form->PageControl1->tabText(i)), pages[i]);
    }
    QCOMPARE(shownCaption(f.form->Button10->text()), QStringLiteral("Set .CSV File Type"));
    QCOMPARE(shownCaption(f.form->CheckBox1->text()), QStringLiteral("Trim Log Items"));
    QVERIFY(!f.form->Image1->pixmap().isNull());
    // Folders only, from the roots of the file system.
    QVERIFY(!(f.form->folderModel()->filter() & QDir::Files));
    QVERIFY(!f.form->ShellTreeView1->rootIndex().isValid());
}

void TestSetupForm::applyChangesOnlyItsPage_data()
{
    // The object name of the button to press, then the settings expected afterwards in the form
    // describe() gives. <install> and <new> stand for temporary folders, whose paths are known
    // only when the test runs.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("stored");

    // Fields: install|load|save|user|password|host|port|trim.
    QTest::newRow("Setup page") << "Button8"
                                << "<new>|/new/load|/new/save|olduser|"
                                   "oldsecret|old.example.net|21|1";
    QTest::newRow("FTP page") << "Button7"
                              << "<install>|/old/load|/old/save|newuser|new secret|"
                                 "new.example.org|2121|1";
    QTest::newRow("Default Options page") << "Button9"
                                          << "<install>|/old/load|/old/save|"
                                             "olduser|oldsecret|old.example.net|21|0";
}

void TestSetupForm::applyChangesOnlyItsPage()
{
    QFETCH(QString, button);
    QFETCH(QString, stored);
    Fixture f;
    // As a store written before passwords were protected holds it.
    f.rec.ftpPasswordToken = QStringLiteral("oldsecret");
    // FormCreate() fills the edits from the record, so the unprotected password has to be in place
    // before it.
    QVERIFY(f.form->FormCreate());
    stored.replace(QStringLiteral("<install>"), f.dir.path());
    const QTemporaryDir newInstall;
    // With a theme file in the new folder the Setup page accepts it without a question;
    // installFolderWithoutThemeFile() covers the folder that has none.
    writeBytes(themeFilePath(newInstall.path()), fileOf({ themeLines(1) }));
    stored.replace(QStringLiteral("<new>"), newInstall.path());

    // Every page has edits typed; only the pressed page's reach the settings.
    f.form->installpath->setText(newInstall.path());
    f.form->loadpath->setText(QStringLiteral("/new/load"));
    f.form->savepath->setText(QStringLiteral("/new/save"));
    f.form->ftpuser->setText(QStringLiteral("newuser"));
    f.form->ftppassword->setText(QStringLiteral("new secret"));
    f.form->ftpsite->setText(QStringLiteral("new.example.org"));
    f.form->ftpport->setText(QStringLiteral("2121"));
    f.form->CheckBox1->setChecked(false);

    // Pressed as a button and not by calling its handler, so the connection between the two is
    // tested as well.
    f.form->findChild<QPushButton*>(button)->click();
    QVERIFY2(f.prompts.errors.isEmpty(), qPrintable(f.prompts.errors.join(u'\n')));
    // The store and the record in memory must agree. If only the store changed, the running
    // program would go on with the old settings; if only the record did, they would be lost at the
    // next start.
    QCOMPARE(describe(storedSettings()), stored);
    QCOMPARE(describe(f.rec), stored);
    // Whichever page saves, the password goes into the store protected.
    QVERIFY(!storeBytes().contains("secret"));
}

void TestSetupForm::installFolderWithoutThemeFile_data()
{
    QTest::addColumn<bool>("copy");
    QTest::newRow("Yes: the files are copied and the folder taken") << true;
    QTest::newRow("No: the old install folder stays") << false;
}

// An install folder without pelorix.thm was stored as it was, and every later start ended
// with "Error loading Pelorix Theme file" until the settings were edited by hand.
void TestSetupForm::installFolderWithoutThemeFile()
{
    // True stands for the answer Yes to the question whether to copy the files.
    QFETCH(bool, copy);
    Fixture f;
    // A file in a subfolder, to show that copying takes in the folders below and not just the
    // theme file.
    writeBytes(f.dir.filePath("help/index.html"), "<h1>Help</h1>");
    QVERIFY(f.form->FormCreate());
    const QTemporaryDir empty;
    // The target does not exist yet, so the answer Yes also has to create it.
    const QString target = empty.filePath("pelorix");
    f.form->installpath->setText(QDir::toNativeSeparators(target));
    f.form->savepath->setText(QStringLiteral("/new/save"));
    // Set before the press, because the question is asked inside the handler.
    f.prompts.answers = { copy };
    f.form->Button8Click();

    QCOMPARE(f.prompts.questions.size(), 1);
    QVERIFY(f.prompts.questions[0].contains(QDir::toNativeSeparators(target)));
    // Yes and No rather than OK and Cancel: No refuses only the new install folder, and the rest
    // of the page is still saved.
    QCOMPARE(f.prompts.buttonsAsked, QList { Prompts::Buttons::YesNo });
    QVERIFY(f.prompts.errors.isEmpty());
    const InstallRec stored = storedSettings();
    // Stored after either answer.
    QCOMPARE(stored.saveFolder, QStringLiteral("/new/save"));
    QCOMPARE(QDir::fromNativeSeparators(stored.installFolder), copy ? target : f.dir.path());
    // After No the edit goes back to the old folder, so the dialog does not show a path that was
    // not taken.
    QCOMPARE(QDir::fromNativeSeparators(f.form->installpath->text()), stored.installFolder);
    // "<missing>" is what readBytes() gives for a file that is not there.
    QCOMPARE(readBytes(target + "/help/index.html"),
        copy ? QByteArray("<h1>Help</h1>") : QByteArray("<missing>"));

    // The next start finds its themes.
    InstallRec next = stored;
    // The second dialog has its own record, list, prompts and session, so nothing but the stored
    // settings and the files on the disk can supply its themes.
    ThemeList themes;
    ScriptedPrompts prompts;
    Session session(next, prompts);
    TSetupForm restarted(session, themes, passwords);
    QVERIFY(restarted.FormCreate());
    // The two themes of the Fixture are found in the copy after Yes and in the old folder after
    // No.
    QCOMPARE(themes.count(), 2);
}

void TestSetupForm::trimLogItems()
{
    Fixture f;
    QVERIFY(f.form->FormCreate());
    // The Fixture starts with trimLog at 1, so clearing the box comes first; that way both steps
    // change the stored value.
    f.form->CheckBox1->setChecked(false);
    f.form->Button9Click();
    QCOMPARE(storedSettings().trimLog, 0);
    f.form->CheckBox1->setChecked(true);
    f.form->Button9Click();
    QCOMPARE(storedSettings().trimLog, 1);
    QCOMPARE(f.rec.trimLog, 1);
}

// The rows lie outside 1 to 65535 or are no whole number. 65536 would become 0 if cut to 16 bits,
// 99999999999 does not fit in 32 bits, and "21.5" must be refused, not shortened to 21.
void TestSetupForm::ftpPortRefused_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("empty") << "";
    QTest::newRow("zero") << "0";
    QTest::newRow("above 65535") << "65536";
    QTest::newRow("negative") << "-21";
    QTest::newRow("fraction") << "21.5";
    QTest::newRow("not a number") << "ftp";
    QTest::newRow("beyond 32 bits") << "99999999999";
}

void TestSetupForm::ftpPortRefused()
{
    QFETCH(QString, port);
    Fixture f;
    QVERIFY(f.form->FormCreate());
    // A copy of the record, to show later that the refused page changed none of the compared
    // fields.
    const InstallRec before = f.rec;
    // A valid change on the same page as the bad port. It must not be taken either: the page is
    // stored as a whole or not at all.
    f.form->ftpuser->setText(QStringLiteral("newuser"));
    f.form->ftpport->setText(port);
    f.form->Button7Click();
    QCOMPARE(f.prompts.errors,
        QStringList { QStringLiteral("FTP Port must be a whole number from 1 to 65535.") });
    // init() removed the store, so a file here would mean that something was saved despite the
    // error.
    QVERIFY(!QFile::exists(settingsStorePath()));
    QVERIFY(sameRecord(f.rec, before));

    // The edge values are taken.
    for (const char* good : { "1", "65535" }) {
        f.form->ftpport->setText(QLatin1StringView(good));
        f.form->Button7Click();
        QCOMPARE(QString::number(storedSettings().ftpPort), QLatin1StringView(good));
    }
    // Still the one error from the refused port; the two good values added none.
    QCOMPARE(f.prompts.errors.size(), 1);
}

void TestSetupForm::firstRunShowsTheStandardFtpPort()
{
    // Once it showed 0 and refused the FTP page until a port was typed.
    Fixture f;
    // Port 0 means that no port has been set yet.
    f.rec.ftpPort = 0;
    // Replaces the Fixture's dialog with one built after the record was changed. The first had not
    // run FormCreate() yet.
    f.form = std::make_unique<TSetupForm>(f.session, f.list, passwords);
    QVERIFY(f.form->FormCreate());
    QCOMPARE(f.form->ftpport->text(), QStringLiteral("21"));
    f.form->findChild<QPushButton*>("Button7")->click();
    QVERIFY(f.prompts.errors.isEmpty());
    // The port shown is also the port saved, so the 0 does not return at the next start.
    QCOMPARE(storedSettings().ftpPort, 21);
}

void TestSetupForm::ftpProtocolChoosesThePortUnlessTyped()
{
    Fixture f;
    f.rec.ftpPort = 0; // a first run: the standard port is shown
    f.form = std::make_unique<TSetupForm>(f.session, f.list, passwords);
    QVERIFY(f.form->FormCreate());
    // A store of the version before: FTP, with temporary names.
    QCOMPARE(f.form->ftpprotocol->currentText(), QStringLiteral("FTP"));
    // The standard ports below show the order: entry 0 is FTP, entry 1 uses port 21 as well, and
    // entry 2, SFTP, uses port 22.
    QCOMPARE(f.form->ftpprotocol->count(), 3);
    QVERIFY(f.form->ftptempname->isChecked());
    QComboBox* protocol = f.form->ftpprotocol;
    protocol->setFocus();
    // Moves through the entries with the arrow keys, as a user would, because setCurrentIndex()
    // does not emit the signals that stand for a user's choice. index must be from 0 to 2; for any
    // other value the loop would not end.
    const auto choose = [&](int index) {
        while (protocol->currentIndex() < index) {
            QTest::keyClick(protocol, Qt::Key_Down);
        }
        while (protocol->currentIndex() > index) {
            QTest::keyClick(protocol, Qt::Key_Up);
        }
    };
    choose(2);
    // The port in the edit was filled in by the dialog, so choosing SFTP may replace it.
    QCOMPARE(f.form->ftpport->text(), QStringLiteral("22"));
    choose(1);
    QCOMPARE(f.form->ftpport->text(), QStringLiteral("21"));
    // A port the user typed stays.
    f.form->ftpport->selectAll();
    // Typed with key clicks, so that the dialog can tell the port from one it filled in itself.
    QTest::keyClicks(f.form->ftpport, QStringLiteral("2222"));
    choose(2);
    QCOMPARE(f.form->ftpport->text(), QStringLiteral("2222"));
    // Aims at the check mark near the left edge. The widget can be wider than its label, and a
    // click in the middle could then hit a part that does not react.
    QTest::mouseClick(
        f.form->ftptempname, Qt::LeftButton, {}, QPoint(4, f.form->ftptempname->height() / 2));
    QVERIFY(!f.form->ftptempname->isChecked());

    // The port check holds for every protocol.
    f.form->ftpport->setText(QStringLiteral("70000"));
    // SFTP is selected at this point, and 70000 is refused with the same message as for FTP.
    f.form->Button7Click();
    QCOMPARE(f.prompts.errors,
        QStringList { QStringLiteral("FTP Port must be a whole number from 1 to 65535.") });
    f.form->ftpport->setText(QStringLiteral("2222"));
    f.form->findChild<QPushButton*>("Button7")->click();
    // The error count stays at 1, so the corrected port went through.
    QCOMPARE(f.prompts.errors.size(), 1);
    InstallRec stored = storedSettings();
    QCOMPARE(stored.ftpProtocol, QStringLiteral("SFTP"));
    QCOMPARE(stored.ftpPort, 2222);
    QVERIFY(!stored.ftpTemporaryName);
    // Another page's Apply writes them back unchanged.
    f.form->findChild<QPushButton*>("Button9")->click();
    // Each Apply writes the whole record, so a page that did not carry these fields along would
    // reset them.
    stored = storedSettings();
    QCOMPARE(stored.ftpProtocol, QStringLiteral("SFTP"));
    QVERIFY(!stored.ftpTemporaryName);
}

void TestSetupForm::setPath()
{
    Fixture f;
    QVERIFY(f.form->FormCreate());
    QTemporaryDir folder;
    // The model gives the index for the path directly, without the tree having to be opened down
    // to it.
    const QModelIndex index = f.form->folderModel()->index(folder.path());
    QVERIFY(index.isValid());

    // Nothing selected: each edit is emptied.
    for (auto [click, edit] : { std::pair(&TSetupForm::Button1Click, f.form->installpath),
             std::pair(&TSetupForm::Button2Click, f.form->loadpath),
             std::pair(&TSetupForm::Button3Click, f.form->savepath) }) {
        // The edits must hold text first, or finding them empty afterwards would prove nothing.
        QVERIFY(!edit->text().isEmpty());
        (f.form.get()->*click)();
        QCOMPARE(edit->text(), QString());
    }

    // select() changes the selection and not the current index, so the buttons are tested on what
    // is selected in the tree.
    f.form->ShellTreeView1->selectionModel()->select(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    for (auto [click, edit] : { std::pair(&TSetupForm::Button1Click, f.form->installpath),
             std::pair(&TSetupForm::Button2Click, f.form->loadpath),
             std::pair(&TSetupForm::Button3Click, f.form->savepath) }) {
        (f.form.get()->*click)();
        QCOMPARE(edit->text(), QDir::toNativeSeparators(folder.path()));
    }

    // Set Path alone stores nothing; Apply stores what the edits show.
    QVERIFY(!QFile::exists(settingsStorePath()));
    // The folder picked for the installation has no theme file, so this press also asks whether to
    // copy. The save folder is stored whatever the answer, so it is the one checked.
    f.form->Button8Click();
    QCOMPARE(storedSettings().saveFolder, QDir::toNativeSeparators(folder.path()));
}

void TestSetupForm::listBox1ClickInvalidColour()
{
    const QStringList bad { "Bad", "#FFFFFF", "#00FF00", "#GG0000", "#0000FF", "", "", "", "" };
    Fixture f({ themeLines(0), bad });
    QVERIFY(f.form->FormCreate());
    const QList<QLineEdit*> boxes = f.boxes();

    // Clicked with the mouse: shown once, so the error shows once.
    f.form->show();
    // The list is on the Themes page, which has to be in front before the mouse can reach it.
    f.form->PageControl1->setCurrentWidget(f.form->TabSheet2);
    QListWidget* list = f.form->ListBox1;
    const QPoint entry1 = list->visualItemRect(list->item(1)).center();
    // Sent to the viewport, the child widget of an item view that receives its mouse events. This
    // one click both changes the current entry and counts as a click on it, yet the theme may be
    // shown just once.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry1);
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(f.prompts.errors, QStringList { "'GG' is not a valid hexadecimal number" });
    // The edits take the texts as they are, the bad one included, so the user can correct it.
    QCOMPARE(f.edits(), bad);
    QCOMPARE(boxColor(boxes[0]), QColor(Qt::white));
    QCOMPARE(boxColor(boxes[1]), QColor(Qt::green));
    // From the bad colour on, the boxes keep the colours of the theme shown before.
    for (int i = 2; i < 8; ++i) {
        // Box 3 is among them although its own colour, "#0000FF", is valid: painting ends at the
        // error.
        QCOMPARE(boxColor(boxes[i]), colorOf(themeLines(0)[i + 1]));
    }

    // A click on the entry already shown shows it again and drops what was typed.
    f.form->title->setText(QStringLiteral("typed"));
    // The current row does not change here, so the dialog has to react to the click itself and not
    // just to a new selection.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry1);
    QCOMPARE(f.edits(), bad);
    // Showing the theme again paints it again, and the bad colour is reported a second time.
    QCOMPARE(f.prompts.errors.size(), 2);
}

void TestSetupForm::colourDialog()
{
    Fixture f;
    QVERIFY(f.form->FormCreate());
    QColorDialog* dialog = f.form->ColorDialog1;
    // Qt's own dialog is a widget the test can read and close; a native one would be out of its
    // reach.
    QVERIFY(dialog->testOption(QColorDialog::DontUseNativeDialog));
    QList<QColor> openedWith;
    // Call it before the action that opens the dialog. That action blocks until the dialog is
    // closed, and the timer fires inside the dialog's own event loop. pick and ok are captured by
    // value because answer() has returned by then, and its parameters are gone.
    auto answer = [&](const QColor& pick, bool ok) {
        QTimer::singleShot(0, dialog, [&, pick, ok] {
            QVERIFY(dialog->isVisible());
            openedWith.append(dialog->currentColor());
            dialog->setCurrentColor(pick);
            ok ? dialog->accept() : dialog->reject();
        });
    };
    const QColor sameBefore = boxColor(f.form->Edit1);

    // Red is rejected, so it must neither reach the edit nor become the starting colour of the
    // next opening.
    answer(Qt::red, false);
    f.form->Edit1Click();
    QCOMPARE(f.form->same->text(), themeLines(0)[1]);
    QCOMPARE(boxColor(f.form->Edit1), sameBefore);

    answer(Qt::white, true);
    f.form->Edit1Click();
    // The colour is written as # and six capital hex digits, the form the theme lines use.
    QCOMPARE(f.form->same->text(), QStringLiteral("#FFFFFF"));
    QCOMPARE(boxColor(f.form->Edit1), QColor(Qt::white));

    // A click on a box opens the dialog too; red is written red first.
    f.form->show();
    answer(QColor(255, 128, 0), true);
    // The mouse click returns when the dialog has been answered, so the results can be checked
    // straight after it.
    QTest::mouseClick(f.form->Edit8, Qt::LeftButton);
    // 255, 128, 0 has three different parts, so an exchange of red and blue would show as
    // "#0080FF".
    QCOMPARE(f.form->toprow->text(), QStringLiteral("#FF8000"));
    QCOMPARE(boxColor(f.form->Edit8), QColor(255, 128, 0));

    // Black at first, then the colour last taken with OK, never the box's own colour.
    QCOMPARE(openedWith, (QList<QColor> { Qt::black, Qt::black, Qt::white }));
    // Picking changes the edits only; the theme waits for Apply Changes.
    QCOMPARE(f.list.at(0)[1], themeLines(0)[1]);
    // The file still holds both original themes, since picking a colour saves nothing.
    QCOMPARE(readBytes(f.themeFile()), fileOf({ themeLines(0), themeLines(1) }));
}

// The example boxes changed only on a click in the list or a colour picked in the dialog, not
// while the user typed a colour.
void TestSetupForm::samplesFollowTheTypedColour()
{
    Fixture f;
    QVERIFY(f.form->FormCreate());
    f.form->show();
    f.form->PageControl1->setCurrentWidget(f.form->TabSheet2);
    // Mouse and key input is sent to a window that is really on the screen, so the test waits for
    // it.
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    // Kept to show at the end that typing in one edit leaves the neighbouring box alone.
    const QColor downBefore = boxColor(f.form->Edit2);

    QLineEdit* same = f.form->same;
    QTest::mouseClick(same, Qt::LeftButton);
    same->selectAll();
    // The text passes through "#", "#F" and so on up to the full colour. The half-typed stages
    // must raise no error, which is checked further down.
    QTest::keyClicks(same, QStringLiteral("#FF0000"));
    QCOMPARE(boxColor(f.form->Edit1), QColor(Qt::red));
    // Half typed or mistyped, the box keeps the last colour it could show, and says nothing.
    QTest::keyClick(same, Qt::Key_Backspace);
    // The text is now "#FF000", one digit short.
    QCOMPARE(boxColor(f.form->Edit1), QColor(Qt::red));
    QTest::keyClicks(same, QStringLiteral("G"));
    // "#FF000G" has the right length but a character that is no hex digit.
    QCOMPARE(boxColor(f.form->Edit1), QColor(Qt::red));
    QVERIFY(f.prompts.errors.isEmpty());

    same->selectAll();
    QTest::keyClicks(same, QStringLiteral("#00FF00"));
    QCOMPARE(boxColor(f.form->Edit1), QColor(Qt::green));
    // The second box still has its colour, so a typed change repaints just the box that belongs to
    // the edit.
    QCOMPARE(boxColor(f.form->Edit2), downBefore);
    // Typing changes the edits only; the theme waits for Apply Changes.
    QCOMPARE(f.list.at(0)[1], themeLines(0)[1]);
}

void TestSetupForm::themeSequences_data()
{
    // The steps are words that themeSequences() carries out: "select" with a row, "edit", "add",
    // "delete" and "apply". file lists the themes expected on the disk at the end, and editsAfter
    // the texts shown then.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<QStringList>>("file");
    QTest::addColumn<QStringList>("editsAfter");

    const QStringList t0 = themeLines(0);
    const QStringList t1 = themeLines(1);
    const QStringList t2 = themeLines(2);
    QTest::newRow("edit the selected theme") << QStringList { "select 1", "edit", "apply" }
                                             << QList<QStringList> { t0, editedLines, t2 } << t0;
    // Adding leaves row 0 selected, so the edits go into the first theme and the new one stays as
    // it was created, at the end.
    QTest::newRow("add, apply without selecting the new entry")
        << QStringList { "add", "edit", "apply" }
        << QList<QStringList> { editedLines, t1, t2, newThemeLines } << editedLines;
    // After the deletion nothing is selected, so Apply has no theme to put the edits into and
    // writes the other two.
    QTest::newRow("delete, apply: the edits of the deleted theme are not stored")
        << QStringList { "select 1", "edit", "delete", "apply" } << QList<QStringList> { t0, t2 }
        << t0;
    // The list shrinks in between: the second "select 0" means theme 1, and theme 2 is left.
    QTest::newRow("delete the first theme twice") << QStringList { "delete", "select 0", "delete",
        "apply" } << QList<QStringList> { t2 } << t2;
    // The first deletion removes theme 0 and clears the selection. The second has nothing to
    // remove, and the edits after it belong to no theme.
    QTest::newRow("delete with none selected removes nothing") << QStringList { "delete", "delete",
        "edit", "apply" } << QList<QStringList> { t1, t2 } << t1;
    // Three themes take rows 0 to 2, so the added ones are rows 3 and 4. Only the selected one,
    // row 4, is changed.
    QTest::newRow("add twice then select and edit the new entry")
        << QStringList { "add", "add", "select 4", "edit", "apply" }
        << QList<QStringList> { t0, t1, t2, newThemeLines, editedLines } << t0;
    // The first Apply selects row 0 and shows its texts. The second stores those same texts there
    // and so writes an equal file; had the edits stayed, they would have overwritten theme 0.
    QTest::newRow("two applies in a row") << QStringList { "select 2", "edit", "apply", "apply" }
                                          << QList<QStringList> { t0, t1, editedLines } << t0;
}

void TestSetupForm::themeSequences()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<QStringList>, file);
    QFETCH(QStringList, editsAfter);
    Fixture f({ themeLines(0), themeLines(1), themeLines(2) });
    QVERIFY(f.form->FormCreate());
    // Attached after FormCreate(), whose own signal is therefore not counted.
    QSignalSpy quick(f.form.get(), &TSetupForm::quickThemesChanged);
    QSignalSpy fatal(f.form.get(), &TSetupForm::fatalThemeError);
    int applies = 0;

    for (const QString& step : steps) {
        if (step.startsWith(QStringLiteral("select "))) {
            // "select " has seven characters, so mid(7) of "select 4" is the row, "4".
            f.select(step.mid(7).toInt());
        } else if (step == QStringLiteral("edit")) {
            f.setEdits(editedLines);
        } else if (step == QStringLiteral("add")) {
            // Row and edits are noted first, because adding must disturb neither; a user may have
            // typed something that is not applied yet.
            const int row = f.form->ListBox1->currentRow();
            const QStringList shown = f.edits();
            f.form->Button4Click();
            QCOMPARE(f.titles().last(), QStringLiteral("- New Theme -"));
            QCOMPARE(f.form->ListBox1->currentRow(), row);
            QCOMPARE(f.edits(), shown);
        } else if (step == QStringLiteral("delete")) {
            const QStringList shown = f.edits();
            f.form->Button5Click();
            // The selection is cleared instead of moving to a neighbour, so a second press cannot
            // delete a theme the user did not choose. The edits go on showing the old texts.
            QVERIFY(f.form->ListBox1->selectedItems().isEmpty());
            QCOMPARE(f.edits(), shown);
        } else if (step == QStringLiteral("apply")) {
            f.form->Button6Click();
            ++applies;
        }
        // Until Apply Changes the file stays as it was.
        if (applies == 0) {
            // Adding and deleting change the list in memory; the file is written by
            // Button6Click().
            QCOMPARE(
                readBytes(f.themeFile()), fileOf({ themeLines(0), themeLines(1), themeLines(2) }));
        }
    }

    QVERIFY2(f.prompts.errors.isEmpty(), qPrintable(f.prompts.errors.join(u'\n')));
    // From here on the file, the theme list and the list box are compared with the same expected
    // themes, so none of the three can drift from the others.
    QCOMPARE(readBytes(f.themeFile()), fileOf(file));
    QStringList titles;
    for (const QStringList& theme : file) {
        titles.append(theme[0]);
    }
    QCOMPARE(f.list.titles(), titles);
    QCOMPARE(f.titles(), titles);
    // After Apply Changes the first entry is selected and shown.
    QCOMPARE(f.form->ListBox1->currentRow(), 0);
    QCOMPARE(f.edits(), editsAfter);
    // One signal for each Apply, and none for adding or deleting.
    QCOMPARE(quick.count(), applies);
    QCOMPARE(fatal.count(), 0);
    // Each add and each delete asks one question, even a delete with no theme selected.
    QCOMPARE(
        f.prompts.questions.size(), steps.count(QStringLiteral("add")) + steps.count("delete"));
}

void TestSetupForm::cancelledQuestionsChangeNothing()
{
    Fixture f;
    QVERIFY(f.form->FormCreate());
    // Applies to each question for which no answer has been scripted, so both presses are
    // declined.
    f.prompts.defaultAnswer = false;
    f.form->Button4Click();
    f.form->Button5Click();
    // The questions must have been asked: a button that did nothing would also leave the list
    // unchanged.
    QCOMPARE(f.prompts.questions,
        (QStringList { "Create a new Pelorix Theme?", "Delete selected Pelorix Theme?" }));
    QCOMPARE(f.prompts.buttonsAsked,
        (QList<Prompts::Buttons> { Prompts::Buttons::OkCancel, Prompts::Buttons::OkCancel }));
    QCOMPARE(f.titles(), (QStringList { "Theme 0", "Theme 1" }));
    QCOMPARE(f.form->ListBox1->currentRow(), 0);
    QCOMPARE(f.list.count(), 2);
}

void TestSetupForm::aHandlerThatFailsSaysItOnceAndTheDialogGoesOn()
{
    Fixture f;
    QVERIFY(f.form->FormCreate());
    // The next prompt throws this exception, which here is the question Button4 asks. It stands
    // for any failure inside a handler.
    f.prompts.failNext = std::make_exception_ptr(std::runtime_error("probe"));
    // A real click takes the path through Qt's event handling, which an exception must not cross.
    // The dialog therefore has to catch it and show its text.
    QTest::mouseClick(f.form->Button4, Qt::LeftButton);
    QCOMPARE(f.prompts.errors, QStringList { "probe" });
    // The failure came before the theme was added, so the list still has its two entries.
    QCOMPARE(f.list.count(), 2);
    QTest::mouseClick(f.form->Button4, Qt::LeftButton);
    // The exception was used up by the first click, and the dialog still works after it.
    QCOMPARE(f.titles(), (QStringList { "Theme 0", "Theme 1", "- New Theme -" }));
    QCOMPARE(f.prompts.errors.size(), 1);
}

void TestSetupForm::failedThemeSaveLeavesFileAndList()
{
    Fixture f;
    QVERIFY(f.form->FormCreate());
    QSignalSpy quick(f.form.get(), &TSetupForm::quickThemesChanged);
    QSignalSpy fatal(f.form.get(), &TSetupForm::fatalThemeError);
    f.form->Button4Click();
    // Together with the theme just added, this gives two unsaved changes that must survive the
    // failure.
    f.setEdits(editedLines);

    // The install folder was changed to one that does not exist: the theme file cannot be made.
    const QString oldFolder = f.rec.installFolder;
    // The dialog takes the folder from the record at the time of saving, so the change applies to
    // the next press.
    f.rec.installFolder = f.dir.path() + QStringLiteral("/missing");
    f.form->Button6Click();
    QCOMPARE(f.prompts.errors.size(), 1);
    QVERIFY2(f.prompts.errors[0].startsWith(QStringLiteral("Cannot create file")),
        qPrintable(f.prompts.errors[0]));
    QVERIFY(f.prompts.errors[0].contains(QDir::toNativeSeparators(f.rec.installFolder)));
    // Saving must not create the missing folder by itself.
    QVERIFY(!QFileInfo::exists(themeFilePath(f.rec.installFolder)));
    // The theme file in the old folder is untouched, without the added theme or the edits.
    QCOMPARE(readBytes(themeFilePath(oldFolder)), fileOf({ themeLines(0), themeLines(1) }));

    // The list keeps the added entry and the selected theme as it was; the edits stay typed.
    QCOMPARE(f.list.titles(), (QStringList { "Theme 0", "Theme 1", "- New Theme -" }));
    // Copied into a QStringList so that it can be compared with themeLines(). The selected theme
    // must not have taken the edits, or the list would differ from the file after a failed save.
    QCOMPARE(QStringList(f.list.at(0).begin(), f.list.at(0).end()), themeLines(0));
    QCOMPARE(f.titles(), f.list.titles());
    QCOMPARE(f.edits(), editedLines);
    // No signal, because no new themes were saved. The failure is an ordinary error and not a
    // fatal one, so the dialog stays usable.
    QCOMPARE(quick.count(), 0);
    QCOMPARE(fatal.count(), 0);

    // Back at the real folder the same press succeeds.
    f.rec.installFolder = oldFolder;
    f.form->Button6Click();
    // The edits go into row 0, which stayed selected through the failure, and the added theme
    // follows at the end.
    QCOMPARE(readBytes(f.themeFile()), fileOf({ editedLines, themeLines(1), newThemeLines }));
    QCOMPARE(quick.count(), 1);
}

// Creates a full QApplication, which widgets need, unlike the GUI-less main of a test that has
// none.
QTEST_MAIN(TestSetupForm)
#include "tst_setupform.moc"
