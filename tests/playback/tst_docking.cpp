// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/conjoindockhost.h"
#include "playback/dialeditor.h"
#include "playback/dockableform.h"
#include "playback/dockmanager.h"
#include "playback/gaugedial.h"
#include "playback/tabdockhost.h"
#include "scriptedprompts.h"

#include <QFontDialog>
#include <QLabel>
#include <QPointer>
#include <QRubberBand>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace pelorix;

// Docks gauge windows with simulated mouse drags and checks what becomes of them: split hosts, tab
// hosts, windows that float again and hosts that go. gauge makes a shown window of 120 x 150 and
// drag drops it at a screen point, so the place inside the target decides the outcome. Each test
// has a DockManager of its own, whose hosts() is the list the tests count. A host no longer needed
// may go only once events run, so tests that expect this hold it in a QPointer and wait for null.
// The dial's tick step is tested here too.
class TestDocking : public QObject {
    Q_OBJECT

    std::unique_ptr<DockManager> m_docks;
    ScriptedPrompts m_prompts;
    // Guarded pointers, because some tests delete a window themselves: the pointer is then null
    // and the delete in cleanup does nothing.
    std::vector<QPointer<TDockableForm>> m_windows;

    // A shown gauge window titled title with its client area at (x, y).
    TDockableForm* gauge(const QString& title, int x, int y)
    {
        auto* w = new TDockableForm(*m_docks, m_prompts);
        w->setWindowTitle(title);
        w->Label2->setText(title);
        w->Label1->setText(QStringLiteral("Empty"));
        w->fitToContent();
        // Set after fitToContent, so that the size is the same for any title; the drop points in
        // the tests count on 120 x 150.
        w->resize(120, 150);
        w->move(x, y);
        w->show();
        if (!QTest::qWaitForWindowExposed(w)) {
            // Only a warning, because QVERIFY returns without a value, which a function that
            // returns a pointer cannot do.
            qWarning("window not exposed");
        }
        m_windows.emplace_back(w);
        return w;
    }

    // Presses on the heading of dragged, moves in two steps and releases at global.
    static void drag(TDockableForm* dragged, QPoint global) { dragBy(dragged->Label2, global); }

    // Presses on handle, moves in two steps and releases at global.
    static void dragBy(QWidget* handle, QPoint global)
    {
        const QPoint start = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        const QPoint startGlobal = handle->mapToGlobal(start);
        // The point is mapped anew at each step, since the handle may have moved with the drag.
        // From (460, 110) to (110, 170) this first move goes to (285, 140).
        QTest::mouseMove(handle, handle->mapFromGlobal((startGlobal + global) / 2));
        QTest::mouseMove(handle, handle->mapFromGlobal(global));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(global));
        // Runs the events the drop has posted before the test looks at the result.
        QTest::qWait(0);
    }

    // The screen point at (x, y) of a window's client area.
    static QPoint at(QWidget* w, int x, int y) { return w->mapToGlobal(QPoint(x, y)); }

    static QPoint centreOf(QWidget* w) { return w->mapToGlobal(w->rect().center()); }

    // w floats on its own again, shown, its client area at client and at size.
    static void floatsAt(TDockableForm* w, QPoint client, QSize size)
    {
        QVERIFY(w->isWindow());
        QVERIFY(w->isVisible());
        // pos() of a top-level window is the corner of its frame, so it equals the client corner
        // only where the platform adds no frame.
        QCOMPARE(w->pos(), client);
        QCOMPARE(w->size(), size);
    }

    // Hidden hosts are in the list as well. The plain pointers do not keep a host alive.
    std::vector<DockHost*> hosts() const { return m_docks->hosts(); }

private slots:
    // Runs before each test and each row of test data, so hosts().front() is a host made in that
    // row.
    void init() { m_docks = std::make_unique<DockManager>(); }

    void cleanup()
    {
        // The windows go before the manager they were built with.
        for (const QPointer<TDockableForm>& w : m_windows) {
            delete w.data();
        }
        m_windows.clear();
        m_docks.reset();
        QTest::qWait(0);
    }

    // A click reaches the labels and the dial; the chosen font is this window's only.
    void clickIsNotADrag()
    {
        TDockableForm* a = gauge("A", 100, 100);
        TDockableForm* b = gauge("B", 400, 100);
        const QPoint before = a->pos();
        QTest::mouseClick(a->Label1, Qt::LeftButton, {}, a->Label1->rect().center());
        QVERIFY(a->FontDialog1->isVisible());
        const QFont original = b->Label1->font();
        QFont chosen(QStringLiteral("Liberation Serif"));
        chosen.setPointSize(30);
        a->FontDialog1->setCurrentFont(chosen);
        a->FontDialog1->accept();
        QCOMPARE(a->Label1->font().family(), QStringLiteral("Liberation Serif"));
        QCOMPARE(a->Label1->font().pointSize(), 30);
        QCOMPARE(b->Label1->font(), original);
        QCOMPARE(a->pos(), before);
        QVERIFY(hosts().empty());

        a->setDialVisible(true);
        QTest::mouseClick(a->Chart1, Qt::LeftButton, {}, a->Chart1->rect().center());
        QVERIFY(a->ChartEditor1->isVisible());
        // Leaves the editor without applying anything, so that it does not stay open when the test
        // ends.
        a->ChartEditor1->reject();
    }

    void dragToNowhereMovesTheWindow()
    {
        TDockableForm* a = gauge("A", 100, 100);
        const QPoint offset = QPoint(300, 200);
        const QPoint frameBefore = a->pos();
        // The drop point is the heading's centre plus the offset, so the window must move by just
        // that: from (100, 100) to (400, 300).
        drag(a, centreOf(a->Label2) + offset);
        QCOMPARE(a->pos(), frameBefore + offset);
        QVERIFY(a->isWindow());
        QVERIFY(hosts().empty());
    }

    void dropSplitsOrTabs_data()
    {
        QTest::addColumn<QPoint>("point"); // in the target's client area of 120 x 150
        QTest::addColumn<bool>("tabbed");
        QTest::addColumn<QString>("caption");
        // A split host's caption names A before B, with a space after each, whichever side B lands
        // on.
        QTest::newRow("left zone") << QPoint(10, 75) << false << "A B ";
        QTest::newRow("right zone") << QPoint(110, 75) << false << "A B ";
        QTest::newRow("top zone") << QPoint(60, 5) << false << "A B ";
        QTest::newRow("centre") << QPoint(60, 75) << true << "TabDockHost";
    }

    void dropSplitsOrTabs()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, tabbed);
        QFETCH(QString, caption);
        TDockableForm* a = gauge("A", 100, 100);
        TDockableForm* b = gauge("B", 400, 100);
        // Taken before the drag, because docking puts A inside the host.
        const QRect targetBounds(a->mapToGlobal(QPoint(0, 0)), a->size());
        drag(b, at(a, point.x(), point.y()));
        QCOMPARE(int(hosts().size()), 1);
        DockHost* host = hosts().front();
        QVERIFY(host->isVisible());
        QCOMPARE(host->windowTitle(), caption);
        QCOMPARE(host->mapToGlobal(QPoint(0, 0)), targetBounds.topLeft());
        QCOMPARE(a->host(), host);
        QCOMPARE(b->host(), host);
        // In a tab host A lies behind B's tab, so it need not be visible.
        QVERIFY(a->isVisible() || tabbed);
        if (tabbed) {
            auto* tabs = qobject_cast<TTabDockHost*>(host);
            QVERIFY(tabs);
            QCOMPARE(tabs->PageControl1->count(), 2);
            QCOMPARE(tabs->PageControl1->tabText(0), QStringLiteral("A"));
            QCOMPARE(tabs->PageControl1->tabText(1), QStringLiteral("B"));
        } else {
            QVERIFY(qobject_cast<TConjoinDockHost*>(host));
            // Inside a split host a window is no dock site of its own; a drop over it goes to the
            // host, as thirdWindowOntoTheHost shows.
            QVERIFY(!a->isDockSite());
            QVERIFY(!b->isDockSite());
            const QPoint pa = a->mapToGlobal(QPoint(0, 0));
            const QPoint pb = b->mapToGlobal(QPoint(0, 0));
            // 20 and 80 only tell the rows of the data apart: x = 10 is left, 110 right, and 60
            // the top. A row for the bottom zone would need a branch of its own.
            if (point.x() < 20) {
                QVERIFY(pb.x() < pa.x());
            } else if (point.x() >= 80) {
                QVERIFY(pb.x() > pa.x());
            } else {
                QVERIFY(pb.y() < pa.y());
            }
        }
    }

    // A third window docks onto the split host next to the window under the mouse.
    void thirdWindowOntoTheHost()
    {
        TDockableForm* a = gauge("A", 100, 100);
        TDockableForm* b = gauge("B", 400, 100);
        TDockableForm* c = gauge("C", 700, 100);
        drag(b, at(a, 110, 75));
        auto* host = qobject_cast<TConjoinDockHost*>(hosts().front());
        QVERIFY(host);
        QVERIFY(!a->isDockSite());
        // A's size is read only now, as docking may have changed it. Three pixels above its lower
        // edge lies in the bottom zone.
        drag(c, at(a, a->width() / 2, a->height() - 3));
        QCOMPARE(int(hosts().size()), 1);
        QCOMPARE(c->host(), host);
        QCOMPARE(host->windowTitle(), QStringLiteral("A B C "));
        QVERIFY(c->mapToGlobal(QPoint(0, 0)).y() > a->mapToGlobal(QPoint(0, 0)).y());
        QCOMPARE(c->mapToGlobal(QPoint(0, 0)).x(), a->mapToGlobal(QPoint(0, 0)).x());
    }

    // Dragging one of two out parts the host: the other floats where it was, at its own size.
    void draggingOneOfTwoOutFloatsTheOther()
    {
        TDockableForm* a = gauge("A", 100, 100);
        TDockableForm* b = gauge("B", 400, 300);
        // The sizes from before docking, which both windows must get back when they float again.
        const QSize sizeA = a->size();
        const QSize sizeB = b->size();
        drag(b, at(a, 5, 75));
        QPointer<DockHost> host = hosts().front();
        // A's place inside the host, to the right of B. A has to float at this point once the host
        // is gone, not at its old place.
        const QPoint clientA = a->mapToGlobal(QPoint(0, 0));
        // 300 pixels to the right of the host, where no other window stands to take the drop.
        const QPoint drop = at(host, host->width() + 300, 50);
        drag(b, drop);
        QVERIFY(b->isWindow());
        QCOMPARE(b->size(), sizeB);
        QTRY_VERIFY(host.isNull());
        floatsAt(a, clientA, sizeA);
        QVERIFY(a->isDockSite());
        QVERIFY(b->isDockSite());
    }

    // A window docked in a split host came out only when dragged by its body, not by the grab
    // bar above it.
    void aDockedWindowComesOutByItsGrip_data()
    {
        QTest::addColumn<bool>("byCaption"); // else by the bar beside the caption
        QTest::newRow("the grip's caption") << true;
        QTest::newRow("the grip's bar") << false;
    }

    void aDockedWindowComesOutByItsGrip()
    {
        QFETCH(bool, byCaption);
        TDockableForm* a = gauge("A", 100, 100);
        TDockableForm* b = gauge("B", 400, 300);
        const QSize sizeB = b->size();
        drag(b, at(a, 5, 75));
        QPointer<DockHost> host = hosts().front();
        auto* split = qobject_cast<TConjoinDockHost*>(host.data());
        QVERIFY(split);
        QLabel* caption = split->grabBarOf(b);
        QVERIFY(caption);
        // grabBarOf gives the caption label and the bar is its parent, so the two rows of data
        // press different widgets.
        QWidget* grip = byCaption ? caption : caption->parentWidget();
        QTest::qWait(0);
        const QPoint drop = at(host, host->width() + 300, 50);
        dragBy(grip, drop);
        QVERIFY(b->isWindow());
        QCOMPARE(b->size(), sizeB);
        QTRY_VERIFY(host.isNull());
        QVERIFY(a->isWindow());
    }

    // Closing a host of three only hides it; closing its windows one by one hides it too.
    void closingHosts()
    {
        TDockableForm* a = gauge("A", 100, 100);
        TDockableForm* b = gauge("B", 400, 100);
        TDockableForm* c = gauge("C", 700, 100);
        drag(b, at(a, 5, 75));
        // A plain pointer is enough here: this host is hidden and shown again but not deleted
        // during the test.
        auto* host = qobject_cast<TConjoinDockHost*>(hosts().front());
        drag(c, at(a, a->width() - 3, 75));
        QCOMPARE(int(host->windows().size()), 3);
        host->close();
        QTest::qWait(0);
        QVERIFY(!host->isVisible());
        QCOMPARE(int(hosts().size()), 1);
        QCOMPARE(int(host->windows().size()), 3);

        // Showing a docked window shows and raises its host.
        a->bringUp();
        QVERIFY(host->isVisible());
        QVERIFY(a->isVisible());

        // Closing a docked window takes its title off the caption but leaves it docked, which is
        // why b->show() at the end brings the host back with it.
        a->close();
        QCOMPARE(host->windowTitle(), QStringLiteral("B C "));
        QVERIFY(host->isVisible());
        b->close();
        QVERIFY(host->isVisible());
        c->close();
        QVERIFY(!host->isVisible());
        b->show();
        QVERIFY(host->isVisible());
        QCOMPARE(host->windowTitle(), QStringLiteral("B "));
    }

    void closingAHostOfOneFloatsIt()
    {
        TDockableForm* a = gauge("A", 100, 100);
        TDockableForm* b = gauge("B", 400, 100);
        const QSize sizeA = a->size();
        drag(b, at(a, 60, 75));
        QPointer<DockHost> host = hosts().front();
        // A lies behind B's tab, but its page still has a place on the screen, and that is where A
        // has to float.
        const QPoint clientA = a->mapToGlobal(QPoint(0, 0));
        // Deleted, not closed: a closed window would stay docked and keep the host.
        delete b;
        QTRY_VERIFY(host.isNull());
        floatsAt(a, clientA, sizeA);
    }

    // Windows released while docked leave no host behind, hidden or not.
    void windowsReleasedWhileDocked_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::newRow("split host") << QPoint(5, 75);
        QTest::newRow("tab host") << QPoint(60, 75);
    }

    void windowsReleasedWhileDocked()
    {
        QFETCH(QPoint, point);
        TDockableForm* a = gauge("A", 100, 100);
        TDockableForm* b = gauge("B", 400, 100);
        drag(b, at(a, point.x(), point.y()));
        QPointer<DockHost> host = hosts().front();
        delete a;
        // No events run between the two deletes, so the host loses its second window before
        // anything put off by the first can happen.
        delete b;
        QTRY_VERIFY(host.isNull());
    }

    // A tab host whose two windows leave it by a drop of one on the other goes.
    void tabHostEmptiedByADropBetweenItsWindows()
    {
        TDockableForm* a = gauge("A", 100, 100);
        TDockableForm* b = gauge("B", 400, 100);
        TDockableForm* c = gauge("C", 700, 100);
        drag(b, at(a, 60, 75));
        QPointer<DockHost> tabs = hosts().front();
        QVERIFY(qobject_cast<TTabDockHost*>(tabs.data()));
        // C onto B's page (B's tab is current): B leaves the tab host for a split with C.
        drag(c, at(b, 5, 75));
        QCOMPARE(qobject_cast<TConjoinDockHost*>(b->host()), c->host());
        // B's leaving has left A alone on the tabs; a host of one window goes and lets that window
        // float.
        QTRY_VERIFY(tabs.isNull());
        QVERIFY(a->isWindow());
        QVERIFY(a->isVisible());
    }

    // A drop on the tab strip adds a tab.
    void dropOnTheTabsAddsATab()
    {
        TDockableForm* a = gauge("A", 100, 100);
        TDockableForm* b = gauge("B", 400, 100);
        TDockableForm* c = gauge("C", 700, 100);
        drag(b, at(a, 60, 75));
        auto* tabs = qobject_cast<TTabDockHost*>(hosts().front());
        QVERIFY(tabs);
        // Five pixels inside the top right corner of the page control, which lies on the strip and
        // not on a page.
        drag(c, tabs->PageControl1->mapToGlobal(QPoint(tabs->PageControl1->width() - 5, 5)));
        QCOMPARE(tabs->PageControl1->count(), 3);
        QCOMPARE(c->host(), tabs);
        tabs->close();
        QVERIFY(!tabs->isVisible());
        QCOMPARE(int(hosts().size()), 1);
    }

    // Ticks every 10, widened so that a wide range (-90000 after one text cell) stays cheap.
    void dialTickStep_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("step");
        QTest::newRow("0 to 100") << 0.0 << 100.0 << 10.0;
        QTest::newRow("40 ticks") << 0.0 << 400.0 << 10.0;
        // Steps of 10 would make 40.1 of them, over the limit of 40, so the step widens to 20.
        QTest::newRow("just over 40") << 0.0 << 401.0 << 20.0;
        // The span is 90025: 5000 makes about 18 steps, while 2000 would make 45.
        QTest::newRow("-90000 to 25") << -90000.0 << 25.0 << 5000.0;
        // A range without width, like one that runs backwards, gives the step 0.
        QTest::newRow("empty range") << 0.0 << 0.0 << 0.0;
        QTest::newRow("reversed range") << 5.0 << 1.0 << 0.0;
    }

    void dialTickStep()
    {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, step);
        QCOMPARE(GaugeDial::tickStep(minimum, maximum), step);
        // It paints whatever the range, the empty one included.
        GaugeDial dial;
        dial.setMinimum(minimum);
        dial.setMaximum(maximum);
        // In the empty range 0 to 0 the value 3 lies off the scale, and the dial has to paint then
        // too.
        dial.setValue(3);
        // grab paints the dial into a pixmap at once, so it need not be shown.
        QVERIFY(!dial.grab().isNull());
    }

    void previewShowsTheZone()
    {
        TDockableForm* a = gauge("A", 100, 100);
        TDockableForm* b = gauge("B", 400, 100);
        QWidget* handle = b->Label2;
        // The mouse is driven by hand here, not through drag, because the band can only be looked
        // at while the button is down.
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
        QTest::mouseMove(handle, handle->mapFromGlobal(at(a, 5, 75)));
        QRubberBand* band = m_docks->previewBand();
        QVERIFY(band && band->isVisible());
        // The left zone offers the left half of A, 60 x 150.
        QCOMPARE(band->geometry(), QRect(at(a, 0, 0), QSize(a->width() / 2, a->height())));
        QTest::mouseMove(handle, handle->mapFromGlobal(at(a, 60, 75)));
        // The centre offers the middle three fifths: 24 and 30 pixels in from A's corner, 72 x 90
        // in size.
        QCOMPARE(band->geometry(),
            QRect(at(a, a->width() / 5, a->height() / 5),
                QSize(3 * (a->width() / 5), 3 * (a->height() / 5))));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(at(a, 60, 75)));
        // The drop hides the band and does not delete it, so the pointer taken during the drag can
        // still be used.
        QVERIFY(!band->isVisible());
    }
};

// Makes the QApplication before the test object. The include below is needed because a class with
// Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TestDocking)
#include "tst_docking.moc"
