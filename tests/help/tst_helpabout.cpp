// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings.h"
#include "help/pelorixabout.h"
#include "help/pelorixhelp.h"
#include "testhome.h"
#include "testsession.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <memory>
#include <stdexcept>
#include <utility>

using namespace pelorix;

namespace {

// The path is built from PELORIX_SOURCE_DIR at run time. When the variable is unset the result is
// /data/help, and the page test then stops at its check for index.html unless such a folder
// exists.
QString helpSourceFolder()
{
    return qEnvironmentVariable("PELORIX_SOURCE_DIR") + QStringLiteral("/data/help");
}

// Copies a tree into a folder that should be new: QFile::copy does not overwrite, so a file
// already at the target ends the copy with false. A missing source folder yields no entries and
// still answers true.
bool copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(
        from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The path below the source root is kept, so with from = /s/help the file
        // /s/help/img/a.png lands in to/img/a.png. A folder is listed before what it holds, so
        // mkpath has made img by then.
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        const bool ok = it.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(source, target);
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace

// Drives the help viewer and the About box as a user would, and checks the help pages on disk. The
// About tests each build a box through makeAbout, whose link opener records addresses in m_opened
// instead of starting a browser, and click it at points in box coordinates. They share one
// session, so the recorded prompts outlast a single test, while the viewer test uses a session of
// its own to set an install folder.
class TestHelpAbout : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    TestHome m_home;
    // Addresses handed to the opener, in click order; makeAbout empties the list, so each box
    // starts from none.
    QList<QUrl> m_opened;
    bool m_openFails = false; // the next link fails to open, as on a desktop without a browser
    TestSession<Session> m_session;

    std::unique_ptr<TPelorixAbout> makeAbout()
    {
        m_opened.clear();
        // The opener captures this test object and so must not outlive it; the tests keep the box
        // in a local variable.
        auto about = std::make_unique<TPelorixAbout>(
            m_session.session(), nullptr, AboutLinks {}, [this](const QUrl& url) {
                // The exchange resets the flag as it reads it, so exactly one link fails. The
                // throw comes before the append, which leaves a failed address out of m_opened.
                if (std::exchange(m_openFails, false)) {
                    throw std::runtime_error("probe");
                }
                m_opened << url;
                return true;
            });
        return about;
    }

    // Clicks what the user hits at pos of the About box.
    void clickAt(TPelorixAbout& about, QPoint pos, bool twice)
    {
        // childAt finds the topmost child at the point, so a label covered by another widget does
        // not get the click. A failed check here returns from this helper only; the calling test
        // runs on, already marked as failed.
        QWidget* hit = about.childAt(pos);
        QVERIFY2(hit, "nothing at that point");
        const QPoint local = hit->mapFrom(&about, pos);
        if (twice) {
            QTest::mouseDClick(hit, Qt::LeftButton, {}, local);
        } else {
            QTest::mouseClick(hit, Qt::LeftButton, {}, local);
        }
    }

private slots:
    void initTestCase() { QVERIFY(m_home.enter()); }

    // Runs before each test and each data row; replacing the pointer deletes the previous folder.
    void init() { m_tmp = std::make_unique<QTemporaryDir>(); }

    void theHelpViewerOpensTheIndexOfTheInstallFolder()
    {
        // The space in the name makes the checks below cover a path that has to survive the trip
        // through a URL.
        const QString install = m_tmp->filePath(QStringLiteral("Pelorix Tools"));
        QVERIFY(copyFolder(helpSourceFolder(), install + QStringLiteral("/help")));
        TestSession<Session> test;
        test.session().settings().installFolder = install;

        TPelorixHelp help(test.session());
        // The spy is attached before the event loop runs again, so the end of the load started
        // during construction is not missed.
        QSignalSpy loaded(help.WebBrowser1, &QWebEngineView::loadFinished);
        QVERIFY(!help.isVisible());
        QCOMPARE(help.windowTitle(), QStringLiteral("Kestrel Forge : Pelorix Help"));

        const QUrl expected = helpIndexUrl(install);
        QVERIFY(expected.isLocalFile());
        QCOMPARE(expected.toLocalFile(), install + QStringLiteral("/help/index.html"));
        QVERIFY(loaded.wait(30000));
        // loadFinished is also emitted for a load that failed, so its argument has to be checked
        // as well as its arrival.
        QCOMPARE(loaded.first().first().toBool(), true);
        QCOMPARE(help.WebBrowser1->url(), expected);
        QCOMPARE(help.WebBrowser1->title(), QStringLiteral("Pelorix Help"));

        // It opened at 900 x 650 the first time under a window manager that took the size
        // before the maximised state: its size is the screen's from the start.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(help.size(), screen.size());
        help.show();
        QVERIFY(help.isMaximized());
        // A window manager may apply the maximised state some time after show, hence the retrying
        // comparison.
        QTRY_COMPARE(help.size(), screen.size());
        QVERIFY(help.close());
        QVERIFY(!help.isVisible()); // closing only hides; the menu shows it again
        help.show();
        QVERIFY(help.isVisible());
    }

    void theAboutBoxAfterCreation()
    {
        auto about = makeAbout();
        QVERIFY(!about->isVisible());
        QCOMPARE(about->windowTitle(), QStringLiteral("Kestrel Forge : About"));
        QCOMPARE(about->Label4->text(), QStringLiteral("Kestrel Forge :  Pelorix 1.26"));
        QCOMPARE(about->Label7->text(), QStringLiteral("1.26"));
        // Five pixels is the closed state of the strip; a click widens it to 105, as the next test
        // shows.
        QCOMPARE(about->Label9->width(), 5);
        QVERIFY(!(about->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(about->windowFlags() & Qt::WindowSystemMenuHint));

        QCOMPARE(about->Image1->pixmap().size(), QSize(320, 200));
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about.get()));
        QCOMPARE(about->size(), QSize(320, 200));
        // Equal minimum and maximum fix the box at 320 x 200, which the click points in the other
        // tests rely on.
        QCOMPARE(about->minimumSize(), about->maximumSize());
        QVERIFY(m_opened.isEmpty());
    }

    void clickingTheHiddenStripShowsItsText()
    {
        auto about = makeAbout();
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about.get()));
        const QPoint strip = about->Label9->geometry().center();
        // geometry() is in the parent's coordinates, so the centre is mapped from the parent to
        // the box.
        clickAt(*about, about->Label9->parentWidget()->mapTo(about.get(), strip), false);
        QCOMPARE(about->Label9->width(), 105);
        QCOMPARE(about->Label9->palette().color(QPalette::WindowText), QColor(Qt::black));
        // The same point again, taken before the strip grew: a second click must leave it open,
        // not toggle it back.
        clickAt(*about, about->Label9->parentWidget()->mapTo(about.get(), strip), false);
        QCOMPARE(about->Label9->width(), 105);
        QCOMPARE(about->Label9->palette().color(QPalette::WindowText), QColor(Qt::black));
        QVERIFY(m_opened.isEmpty());
    }

    void eachLinkOpensItsAddress_data()
    {
        // The same defaults that makeAbout passes to the box, so the expected addresses are not
        // repeated here.
        const AboutLinks links;
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QList<QUrl>>("expected");
        QTest::newRow("top edge: the product on the other site")
            << QPoint(300, 5) << false << QList<QUrl> { QUrl(links.otherProductPage) };
        QTest::newRow("product line: the maker's home")
            << QPoint(60, 28) << false << QList<QUrl> { QUrl(links.makerHomePage) };
        QTest::newRow("web address: the product page")
            << QPoint(40, 175) << false << QList<QUrl> { QUrl(links.productPage) };
        QTest::newRow("bottom centre, double-click: mail to the author")
            << QPoint(160, 192) << true << QList<QUrl> { QUrl(links.authorMail) };
        // Same point as the row above: only the double-click may open the mail address. An empty
        // list means that nothing opens.
        QTest::newRow("bottom centre, one click: nothing")
            << QPoint(160, 192) << false << QList<QUrl> {};
        QTest::newRow("the picture itself: nothing") << QPoint(150, 110) << false << QList<QUrl> {};
    }

    void eachLinkOpensItsAddress()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, doubleClick);
        QFETCH(QList<QUrl>, expected);
        auto about = makeAbout();
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about.get()));
        clickAt(*about, point, doubleClick);
        // Comparing the whole list catches an address opened twice as well as a wrong one.
        QCOMPARE(m_opened, expected);
        QVERIFY(about->isVisible());
    }

    void aLinkThatFailsToOpenSaysItOnce()
    {
        auto about = makeAbout();
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about.get()));
        // The prompts belong to the shared session, so errors left by earlier tests would spoil
        // the count.
        m_session.prompts().errors.clear();
        m_openFails = true;
        clickAt(*about, QPoint(40, 175), false);
        // The exception's text must reach the user as one error message and not escape the click.
        QCOMPARE(m_session.prompts().errors, QStringList { "probe" });
        QVERIFY(m_opened.isEmpty());
        clickAt(*about, QPoint(40, 175), false);
        QCOMPARE(m_opened, QList<QUrl> { QUrl(AboutLinks().productPage) });
        QCOMPARE(m_session.prompts().errors.size(), 1);
    }

    void okHidesTheBox()
    {
        auto about = makeAbout();
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about.get()));
        const QPoint centre = about->Button1->mapTo(about.get(), about->Button1->rect().center());
        // mouseClick sends its event straight to the button even if something covers it; this
        // check shows that a user's click would reach it too.
        QCOMPARE(about->childAt(centre), about->Button1);
        QTest::mouseClick(about->Button1, Qt::LeftButton);
        QVERIFY(!about->isVisible());
        QVERIFY(m_opened.isEmpty());
        about->show(); // the menu shows the same box again
        QCOMPARE(about->Label4->text(), QStringLiteral("Kestrel Forge :  Pelorix 1.26"));
    }

    void theHelpPagesAreStaticAndTheirLinksResolve()
    {
        const QDir folder(helpSourceFolder());
        const QStringList pages = folder.entryList({ QStringLiteral("*.html") }, QDir::Files);
        QVERIFY(pages.contains(QStringLiteral("index.html")));
        // Matches double-quoted values only; a link in single quotes or without quotes is not
        // checked.
        const QRegularExpression reference(QStringLiteral(R"re((?:href|src)\s*=\s*"([^"]*)")re"),
            QRegularExpression::CaseInsensitiveOption);
        // The word boundary keeps the end of a longer name, such as valid="x", from counting as an
        // id.
        const QRegularExpression anchor(QStringLiteral(R"re(\bid\s*=\s*"([^"]*)")re"));
        for (const QString& page : pages) {
            QFile f(folder.filePath(page));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            QVERIFY2(
                !html.contains(QStringLiteral("<script"), Qt::CaseInsensitive), qPrintable(page));
            for (const QRegularExpressionMatch& m : reference.globalMatch(html)) {
                const QString target = m.captured(1);
                const QString where = page + QStringLiteral(": ") + target;
                // A colon would mean a scheme such as https: or mailto:, so this admits only links
                // within the help folder's own pages and files.
                QVERIFY2(
                    !target.isEmpty() && !target.contains(QLatin1Char(':')), qPrintable(where));
                // "a.html#top" splits into the file a.html and the fragment top; "#top" leaves the
                // file empty and is looked up in the page itself; "a.html" has no fragment, so
                // only the file's existence is checked.
                const qsizetype hash = target.indexOf(QLatin1Char('#'));
                const QString file = hash < 0 ? target : target.left(hash);
                const QString fragment = hash < 0 ? QString() : target.mid(hash + 1);
                const QString path = file.isEmpty() ? folder.filePath(page) : folder.filePath(file);
                QVERIFY2(QFileInfo::exists(path), qPrintable(where));
                if (!fragment.isEmpty()) {
                    QFile t(path);
                    QVERIFY(t.open(QIODevice::ReadOnly));
                    QStringList ids;
                    for (const QRegularExpressionMatch& a :
                        anchor.globalMatch(QString::fromUtf8(t.readAll()))) {
                        ids << a.captured(1);
                    }
                    QVERIFY2(ids.contains(fragment), qPrintable(where));
                }
            }
        }
    }
};

// Creates the application object that the widgets need, then runs the private slots in the order
// of their declaration.
QTEST_MAIN(TestHelpAbout)
#include "tst_helpabout.moc"
