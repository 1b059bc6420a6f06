// SPDX-License-Identifier: GPL-3.0-or-later
#include "allocationfailure.h"
#include "charts/charteditor.h"
#include "charts/charttools.h"
#include "charts/keyvaluegrid.h"
#include "charts/plottergraph.h"
#include "charts/quickchart.h"
#include "sheetfixtures.h"
#include "showncaption.h"
#include "testsession.h"
#include "useractions.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <climits>
#include <memory>

using namespace pelorix;

namespace {

// Gives the read-out grid as "name=value" lines in row order, so that one comparison checks names,
// values and order together.
QStringList readOut(const KeyValueGrid* grid)
{
    QStringList rows;
    for (int i = 0; i < grid->rowCount(); ++i) {
        rows << grid->keys()[i] + "=" + grid->valueAt(i);
    }
    return rows;
}

// Shows a window at once and at a known size. Timer1 is stopped first, as it would otherwise show
// the window itself about a second later, in the middle of a test. The events have to be processed
// before a pixel position is worked out, since the layout decides where the axes lie.
template <class Window> void showNow(Window& w)
{
    w.Timer1->stop();
    w.show();
    w.resize(1024, 768);
    QApplication::processEvents();
}

// The pixel of a chart point.
QPoint pixelOf(const QCPGraph* graph, double key, double value)
{
    // The result holds only for the axis ranges and the size of the moment, so it is to be asked
    // for after the chart has been drawn. Rounding can put it up to half a pixel off the point in
    // each direction.
    return QPoint(int(std::lround(graph->keyAxis()->coordToPixel(key))),
        int(std::lround(graph->valueAxis()->coordToPixel(value))));
}

} // namespace

// Each test fills sheet 1 of its own session, chooses list rows, which count from 0, and presses
// the buttons as a user would. In the quick chart ListBox1 is the left axis, ListBox2 the bottom
// one and ListBox3 the tracked column, and its points lie 10 apart in x, whatever their values. In
// the plotter ListBox1 is the bottom axis and ListBox2 the left one, and x is the cell's value.
class TestChartWindows : public QObject {
    Q_OBJECT
private slots:
    void quickChartShowsItselfAfterASecond();
    void quickChartReadsTheSourceRow();
    void aListWithoutAChoiceIsNamed();
    void unitsShowBesideTheNames();
    void nearestPointCaptions();
    void nearestPointFindsTheDotsOnTheEdges();
    void marksAndDepth();
    void leftAxisDragScrollsIt();
    void plotterReadsTheSourceRow();
    void plotterFiltersFollowEachOther();
    void closedWindowsAreFreed();
    void outOfMemoryWhileChartingSaysItOnce_data();
    void outOfMemoryWhileChartingSaysItOnce();
    void rowFiltersAndPickedPulls();
};

void TestChartWindows::quickChartShowsItselfAfterASecond()
{
    TestSession<Session> test;
    Workbook& book = test.session().book();
    book.replaceContents(1, grid({ "1,2" }, { "A", "B" }));
    QList<QSize> scaled;
    // The callback stands in for the scaling of the window and notes each size asked for, so a
    // second call would show up too.
    TQuickChart chart(test.session(), [&](QWidget*, int w, int h) { scaled << QSize(w, h); });
    QVERIFY(chart.isHidden());
    QCOMPARE(chart.ListBox4->currentItem()->text(), QStringLiteral("Less Then"));
    QCOMPARE(readOut(chart.ValueListEditor1), (QStringList { "A=0", "B=0" }));
    QCOMPARE(chart.ValueListEditor1->columnWidth(0), 250);
    // The window's own timer has to fire here, so this test does not use showNow; the wait ends as
    // soon as the window is visible.
    QTRY_VERIFY_WITH_TIMEOUT(chart.isVisible(), 10000);
    QCOMPARE(scaled, QList<QSize> { QSize(1024, 768) });
    // The timer must have stopped itself, or it would show and scale the window again and again.
    QVERIFY(!chart.Timer1->isActive());
}

void TestChartWindows::quickChartReadsTheSourceRow()
{
    TestSession<Session> test;
    Workbook& book = test.session().book();
    // Row 2's value is empty: the second point comes from row 3.
    book.replaceContents(1, grid({ "a,5,0", "b,,1", "c,7,3", "d,6,2.5" }, { "Lbl", "Val", "Trk" }));
    TQuickChart chart(test.session());
    showNow(chart);
    chart.ListBox1->setCurrentRow(1);
    chart.ListBox2->setCurrentRow(0);
    chart.ListBox3->setCurrentRow(2);
    chart.ListBox4->setCurrentRow(1); // Greater Then
    chart.SpinEdit2->setValue(2);
    chart.Button1->click();
    chart.Button1->click(); // twice: the same chart
    // Rows 1, 3 and 4 have a value. A second click that added to the series instead of replacing
    // it would give 6.
    QCOMPARE(chart.Series1->dataCount(), 3);
    QCOMPARE(chart.Series2->dataCount(), 2); // rows 3 and 4: 3 > 2 and 2.5 > 2
    // A dot takes the x of its point. Row 3 is the second point, hence 10 and not the 20 its row
    // number suggests.
    QCOMPARE(chart.Series2->data()->at(0)->key, 10.0);
    QCOMPARE(chart.Chart1->yAxis->label(), QStringLiteral("Val"));
    QCOMPARE(chart.Chart1->xAxis->label(), QStringLiteral("Lbl"));
    QCOMPARE(chart.Chart1->xAxis->labelColor(), QColor(Qt::blue));
    QCOMPARE(chart.Chart1->xAxis->tickLabelRotation(), 90.0);
    // The chart has to be redrawn with its new ranges before pixelOf can find the point.
    QApplication::processEvents();

    QTest::mouseMove(chart.Chart1, pixelOf(chart.Series1, 10, 7));
    QApplication::processEvents();
    // The second point must lead back to row 3; taking the point's number for the row would show
    // "b".
    QCOMPARE(readOut(chart.ValueListEditor1), (QStringList { "Lbl=c", "Val=7", "Trk=3" }));
    // The bottom axis labels the points with the label column.
    QVector<double> ticks;
    QVector<QString> labels;
    // The ticker is asked directly, as the axis does when it draws; the null pointer leaves out
    // the sub-ticks.
    chart.Chart1->xAxis->ticker()->generate(
        chart.Chart1->xAxis->range(), QLocale::c(), 'g', 6, ticks, nullptr, &labels);
    QCOMPARE(ticks, (QVector<double> { 0, 10, 20 }));
    QCOMPARE(labels, (QVector<QString> { "a", "c", "d" }));
}

void TestChartWindows::unitsShowBesideTheNames()
{
    TestSession<Session> test;
    Workbook& book = test.session().book();
    Worksheet sheet = grid({ "1,800,30", "2,900,35" }, { "Time", "RPM", "MAP" });
    // Units belong to the sheet's columns and are set before the sheet is moved into the book,
    // after which the local one is not to be used.
    sheet.setColumnUnit(1, QStringLiteral("s"));
    sheet.setColumnUnit(2, QStringLiteral("1/min"));
    book.replaceContents(1, std::move(sheet));
    TQuickChart chart(test.session());
    showNow(chart);
    // The lists keep the names the user knows; axes and read-out name the units too.
    QCOMPARE(chart.ListBox1->item(1)->text(), QStringLiteral("RPM"));
    chart.ListBox1->setCurrentRow(1);
    chart.ListBox2->setCurrentRow(0);
    chart.ListBox3->setCurrentRow(2);
    chart.Button1->click();
    QCOMPARE(chart.Chart1->yAxis->label(), QStringLiteral("RPM (1/min)"));
    QCOMPARE(chart.Chart1->xAxis->label(), QStringLiteral("Time (s)"));
    QTest::mouseMove(chart.Chart1, pixelOf(chart.Series1, 10, 900));
    QApplication::processEvents();
    // MAP has no unit and so stands without brackets.
    QCOMPARE(readOut(chart.ValueListEditor1),
        (QStringList { "Time (s)=2", "RPM (1/min)=900", "MAP=35" }));

    TPlotterGraph plotter(test.session());
    showNow(plotter);
    // The plotter's first list is the bottom axis, the reverse of the quick chart's order.
    plotter.ListBox1->setCurrentRow(0);
    plotter.ListBox2->setCurrentRow(2);
    plotter.Button1->click();
    QCOMPARE(plotter.Chart1->xAxis->label(), QStringLiteral("Time (s)"));
    QCOMPARE(plotter.Chart1->yAxis->label(), QStringLiteral("MAP"));
}

// Graph It with a list left without a choice charts nothing and says which list it is: the
// tracked list has no choice until it is clicked, and the chart stayed blank without a word.
void TestChartWindows::aListWithoutAChoiceIsNamed()
{
    TestSession<Session> test;
    Workbook& book = test.session().book();
    book.replaceContents(1, grid({ "1,2", "3,4" }, { "A", "B" }));
    TQuickChart chart(test.session());
    showNow(chart);
    chart.ListBox1->setCurrentRow(1);
    // Two lists lack a choice now. Only one is named at a time, the bottom axis before the tracked
    // item.
    chart.Button1->click();
    QCOMPARE(chart.Series1->dataCount(), 0);
    // A label counts as visible only inside a shown window, which is why showNow comes first.
    QVERIFY(chart.ChoiceFault->isVisible());
    QCOMPARE(chart.ChoiceFault->text(), QStringLiteral("Choose a column in Bottom Axis."));
    chart.ListBox2->setCurrentRow(0);
    chart.Button1->click();
    QCOMPARE(chart.ChoiceFault->text(), QStringLiteral("Choose a column in Item To Track."));
    chart.ListBox3->setCurrentRow(0);
    chart.Button1->click();
    QCOMPARE(chart.Series1->dataCount(), 2);
    // A successful chart has to take the old message away.
    QVERIFY(!chart.ChoiceFault->isVisible());

    TPlotterGraph plotter(test.session());
    showNow(plotter);
    plotter.ListBox1->setCurrentRow(0);
    plotter.Button1->click();
    QCOMPARE(plotter.Series1->dataCount(), 0);
    QVERIFY(plotter.ChoiceFault->isVisible());
    QCOMPARE(plotter.ChoiceFault->text(), QStringLiteral("Choose a column in Graph Y Value."));
    // The second click also shows that the refused one left the window fit for use.
    plotter.ListBox2->setCurrentRow(1);
    plotter.Button1->click();
    QCOMPARE(plotter.Series1->dataCount(), 2);
    QVERIFY(!plotter.ChoiceFault->isVisible());
}

void TestChartWindows::nearestPointCaptions()
{
    TestSession<Session> test;
    TQuickChart chart(test.session());
    QStringList captions;
    for (int i = 0; i < 3; ++i) {
        // The first click gives OFF, so the tool is on in a new window; an odd number of clicks
        // leaves it off.
        chart.Button4->click();
        captions << shownCaption(chart.Button4->text());
    }
    QCOMPARE(
        captions, (QStringList { "Nearest Point OFF", "Nearest Point ON", "Nearest Point OFF" }));
    QVERIFY(!chart.ChartTool2->isActive());
}

// The dots on the plot's top and right edges lie one pixel outside the rectangle the tool
// tested, so the mouse on them drew no circle.
void TestChartWindows::nearestPointFindsTheDotsOnTheEdges()
{
    TestSession<Session> test;
    Workbook& book = test.session().book();
    // The points lie at x 0, 10, 20 and 30. With 9 the highest and 1 the lowest value, each of the
    // four touches one edge of the plot.
    book.replaceContents(1, grid({ "a,5", "b,1", "c,9", "d,3" }, { "Lbl", "Val" }));
    TQuickChart chart(test.session());
    showNow(chart);
    chart.ListBox1->setCurrentRow(1);
    chart.ListBox2->setCurrentRow(0);
    chart.ListBox3->setCurrentRow(1);
    chart.ListBox4->setCurrentRow(3); // Less/Greater/Equal to 0: a dot on every row
    chart.Button1->click();
    QApplication::processEvents();
    QCPItemEllipse* circle = chart.ChartTool2->circle();
    // The circle is given by two corners, and the point it marks lies halfway between them.
    const auto circleCentre = [&] {
        return QPointF(
            (circle->topLeft->pixelPosition() + circle->bottomRight->pixelPosition()) / 2);
    };
    // The top edge (the highest value), the right edge (the last row), the bottom and left.
    for (const QPointF point : { QPointF(20, 9), QPointF(30, 3), QPointF(10, 1), QPointF(0, 5) }) {
        const QPoint pixel = pixelOf(chart.Series2, point.x(), point.y());
        QTest::mouseMove(chart.Chart1, pixel);
        QApplication::processEvents();
        // The message names the point, since the line number alone would not tell which round of
        // the loop failed.
        QVERIFY2(
            circle->visible(), qPrintable(QStringLiteral("%1,%2").arg(point.x()).arg(point.y())));
        // Two pixels are allowed for rounding: the mouse stands on a whole pixel, the circle's
        // centre need not.
        QVERIFY((circleCentre() - QPointF(pixel)).manhattanLength() <= 2);
    }
    // Far outside the plot, over the axis labels, there is none.
    QTest::mouseMove(chart.Chart1, QPoint(2, chart.Chart1->height() - 2));
    QApplication::processEvents();
    QVERIFY(!circle->visible());
}

void TestChartWindows::marksAndDepth()
{
    QStringList rows;
    for (int r = 0; r < 10000; ++r) {
        rows << QStringLiteral("%1,%2").arg(r).arg(r % 7);
    }
    TestSession<Session> test;
    Workbook& book = test.session().book();
    book.replaceContents(1, grid(rows, { "N", "V" }));
    TQuickChart chart(test.session());
    showNow(chart);
    chart.ListBox1->setCurrentRow(1);
    chart.ListBox2->setCurrentRow(0);
    chart.ListBox3->setCurrentRow(1);
    chart.ListBox4->setCurrentRow(3); // differs from 0: six rows of seven
    chart.Button1->click();
    // The values of r from 0 to 9999 include 1429 multiples of 7, whose remainder is 0 and which
    // get no dot.
    QCOMPARE(chart.Series2->dataCount(), 10000 - 1429);
    QVERIFY(!chart.marks()->visible());
    chart.Button2->click();
    QVERIFY(chart.marks()->visible());
    // Every row in view: capped, and every mark on a multiple of the skip.
    chart.SpinEdit1->setValue(3);
    // Every third of the 8571 dots would make 2857 marks. Whatever the cap leaves out, the rest
    // must still fall on multiples of 3 and be more than a thousand.
    std::vector<int> marked = chart.marks()->markedPoints();
    QVERIFY(marked.size() <= std::size_t(ValueMarks::maxMarks));
    QVERIFY(marked.size() > 1000);
    for (int i : marked) {
        QCOMPARE(i % 3, 0);
    }
    // A few points in view: each third dot, counted from the first.
    chart.Chart1->xAxis->setRange(0, 95);
    marked = chart.marks()->markedPoints();
    // The numbers count dots, not rows. The rows with r 0 and 7 have no dot, so dot 6 is r 8 at x
    // 80, and dot 9 is r 11 at x 110, outside the range.
    QCOMPARE(marked, (std::vector<int> { 0, 3, 6 }));
    chart.Button3->click();
    QVERIFY(chart.ribbon()->visible());
    // The picture is taken with the ribbon on and compared with one taken after it is off, to show
    // that the ribbon is really drawn and not merely flagged as visible.
    const QImage deep = chart.Chart1->toPixmap().toImage();
    chart.Button3->click();
    QVERIFY(!chart.ribbon()->visible());
    QVERIFY(chart.Chart1->toPixmap().toImage() != deep);
}

void TestChartWindows::leftAxisDragScrollsIt()
{
    TestSession<Session> test;
    Workbook& book = test.session().book();
    book.replaceContents(1, grid({ "1,a,1", "2,b,1", "3,c,1", "9,d,1" }, { "V", "L", "T" }));
    TQuickChart chart(test.session());
    showNow(chart);
    chart.ListBox1->setCurrentRow(0);
    chart.ListBox2->setCurrentRow(1);
    chart.ListBox3->setCurrentRow(2);
    chart.Button1->click();
    QApplication::processEvents();
    const QCPRange before = chart.Chart1->yAxis->range();
    const QRect plot = chart.Chart1->axisRect()->rect();
    // The lambda drags 40 pixels downwards, from press to release, and lets the chart redraw
    // before the range is read.
    auto drag = [&](QPoint from) {
        QTest::mousePress(chart.Chart1, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(chart.Chart1, from + QPoint(0, 40));
        QTest::mouseRelease(chart.Chart1, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 40));
        QApplication::processEvents();
    };
    // A drag that starts inside the plot must leave the left axis alone.
    drag(plot.center());
    QCOMPARE(chart.Chart1->yAxis->range(), before);
    // Five pixels left of the plot is on the axis. Pulling it down brings higher values into view,
    // so the lower end rises while the length of the range stays.
    drag(QPoint(plot.left() - 5, plot.center().y()));
    QVERIFY(chart.Chart1->yAxis->range().lower > before.lower);
    QCOMPARE(chart.Chart1->yAxis->range().size(), before.size());
}

void TestChartWindows::plotterReadsTheSourceRow()
{
    TestSession<Session> test;
    Workbook& book = test.session().book();
    // Row 4 has no x and gives no point. The others are out of order in x, so that point order and
    // row order differ.
    book.replaceContents(1, grid({ "30,1", "10,2", "20,abc", ",4" }, { "X", "Y" }));
    TPlotterGraph plotter(test.session());
    showNow(plotter);
    QCOMPARE(
        plotter.ValueListEditor1->horizontalHeaderItem(0)->text(), QStringLiteral("Scan Item"));
    plotter.ListBox1->setCurrentRow(0);
    plotter.ListBox2->setCurrentRow(1);
    plotter.Button1->click();
    QCOMPARE(plotter.Series1->dataCount(), 3);
    // The points are sorted by x, 10, 20, 30, and the source rows are sorted along with them. The
    // two lists have to stay in step, as the read-out finds its row through them.
    QCOMPARE(plotter.sourceRows(), (std::vector<int> { 2, 3, 1 }));
    QCOMPARE(plotter.Chart1->xAxis->label(), QStringLiteral("X"));
    QApplication::processEvents();
    // The point at x 10 came from row 2, though it is the first by x.
    QTest::mouseMove(plotter.Chart1, pixelOf(plotter.Series1, 10, 2));
    QApplication::processEvents();
    QCOMPARE(readOut(plotter.ValueListEditor1), (QStringList { "X=10", "Y=2" }));
    // A text is charted at 0, but the read-out shows what the cell says.
    QTest::mouseMove(plotter.Chart1, pixelOf(plotter.Series1, 20, 0));
    QApplication::processEvents();
    QCOMPARE(readOut(plotter.ValueListEditor1), (QStringList { "X=20", "Y=abc" }));

    // No row passes: the points go, the titles stay.
    plotter.SpinEdit1->setValue(100);
    plotter.Button1->click();
    QCOMPARE(plotter.Series1->dataCount(), 0);
    QCOMPARE(plotter.Chart1->xAxis->label(), QStringLiteral("X"));
}

void TestChartWindows::plotterFiltersFollowEachOther()
{
    TestSession<Session> test;
    TPlotterGraph plotter(test.session());
    QCOMPARE(plotter.SpinEdit1->value(), -20000);
    QCOMPARE(plotter.SpinEdit2->value(), 20000);
    plotter.SpinEdit2->setValue(400);
    plotter.SpinEdit1->setValue(500);
    // The end is kept at least one above the start: a start of 500 pushes it from 400 to 501.
    QCOMPARE(plotter.SpinEdit2->value(), 501);
    plotter.SpinEdit2->setValue(500);
    // The rule holds from the other side as well; an end of 500 is put back to 501.
    QCOMPARE(plotter.SpinEdit2->value(), 501);
    // Typing a start above the end, key by key.
    plotter.SpinEdit1->setValue(0);
    plotter.SpinEdit2->setValue(400);
    plotter.SpinEdit1->clear();
    // The box passes through 5 and 50 on the way to 500. These are below 400 and leave the end
    // alone; only the last key pushes it.
    QTest::keyClicks(plotter.SpinEdit1, "500");
    QCOMPARE(plotter.SpinEdit1->value(), 500);
    QCOMPARE(plotter.SpinEdit2->value(), 501);
    plotter.SpinEdit1->setValue(INT_MAX);
    // There is no int above this one, so here the end equals the start instead of running over.
    QCOMPARE(plotter.SpinEdit2->value(), INT_MAX);
}

void TestChartWindows::closedWindowsAreFreed()
{
    TestSession<Session> test;
    // The windows are made with new and not deleted here, because closing has to free them. A
    // QPointer turns null when its object goes, which makes that visible.
    QPointer<TQuickChart> chart = new TQuickChart(test.session());
    QPointer<TPlotterGraph> plotter = new TPlotterGraph(test.session());
    showNow(*chart);
    showNow(*plotter);
    // The double click on the chart opens the editor as a child of the window, so that the window
    // is closed with the editor in place.
    QTest::mouseDClick(chart->Chart1, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    auto* editor = chart->findChild<TChartEditor*>(QStringLiteral("ChartEditor1"));
    QVERIFY(editor);
    QVERIFY(!editor->TitlesGroup->isHidden());
    chart->close();
    plotter->close();
    // The object may go only when the event loop runs, so the test waits instead of looking once.
    QTRY_VERIFY(chart.isNull());
    QTRY_VERIFY(plotter.isNull());
}

void TestChartWindows::outOfMemoryWhileChartingSaysItOnce_data()
{
    QTest::addColumn<bool>("plotter");
    QTest::newRow("Graph It") << false;
    QTest::newRow("Graph Data") << true;
}

void TestChartWindows::outOfMemoryWhileChartingSaysItOnce()
{
    // Charting a big log ran out of memory in the button's handler, which ended the program.
    QFETCH(bool, plotter);
    TestSession<Session> test;
    constexpr int rows = 20000;
    QStringList lines;
    for (int r = 0; r < rows; ++r) {
        lines << QStringLiteral("%1,%2,1").arg(r).arg(r % 50);
    }
    test.session().book().replaceContents(1, grid(lines, { "X", "Y", "T" }));
    // Both windows share this base class, so everything after the choice of lists is the same code
    // for the two rows. The pointer w is kept only to reach the lists and the button of the actual
    // type.
    std::unique_ptr<ColumnChartWindow> window;
    QPushButton* draw = nullptr;
    if (plotter) {
        auto* w = new TPlotterGraph(test.session());
        window.reset(w);
        w->ListBox1->setCurrentRow(0);
        w->ListBox2->setCurrentRow(1);
        draw = w->Button1;
    } else {
        auto* w = new TQuickChart(test.session());
        window.reset(w);
        w->ListBox1->setCurrentRow(1);
        w->ListBox2->setCurrentRow(0);
        w->ListBox3->setCurrentRow(2);
        draw = w->Button1;
    }
    showNow(*window);
    {
        // The points of a 20000-row column need more than this; the window itself does not.
        const AllocationFailure full(64 * 1024, 1);
        QTest::mouseClick(draw, Qt::LeftButton);
    }
    QCOMPARE(test.prompts().errors, QStringList { "Out of memory" });
    // A failed attempt must leave no part of a series behind.
    QCOMPARE(window->Chart1->graph(0)->dataCount(), 0);
    // The same window has to chart in full once there is memory, with one source row for each
    // point.
    QTest::mouseClick(draw, Qt::LeftButton);
    QCOMPARE(window->Chart1->graph(0)->dataCount(), rows);
    QCOMPARE(window->sourceRows().size(), std::size_t(rows));
    // Still the one message from the first click; the second added none.
    QCOMPARE(test.prompts().errors.size(), 1);
}

void TestChartWindows::rowFiltersAndPickedPulls()
{
    TestSession<Session> test;
    Workbook& book = test.session().book();
    QStringList rows;
    for (int r = 1; r <= 40; ++r) {
        // TPS is 100 in rows whose number ends in 0 to 4 and 10 in the others, and RPM tells the
        // row: 2040 is row 4.
        rows << QStringLiteral("%1,%2,%3").arg(r).arg(r % 10 < 5 ? 100 : 10).arg(2000 + 10 * r);
    }
    book.replaceContents(1, grid(rows, { "Time", "TPS", "RPM" }));
    TQuickChart chart(test.session());
    showNow(chart);
    chart.ListBox1->setCurrentRow(2);
    chart.ListBox2->setCurrentRow(0);
    chart.ListBox3->setCurrentRow(1);
    chart.ListBox4->setCurrentRow(1); // a dot where TPS > 0
    QTest::keyClicks(chart.FilterEdit, "[TPS] > 50");
    // Return applies the filter and draws the chart; Button1 is not clicked in this window.
    QTest::keyClick(chart.FilterEdit, Qt::Key_Return);
    // Rows 5 to 9 are gaps: charted at no value and given no dot.
    QCOMPARE(chart.Series1->dataCount(), 40);
    QCOMPARE(chart.Series1->data()->at(3)->value, 2040.0);
    QVERIFY(std::isnan(chart.Series1->data()->at(4)->value));
    // Rows 1 to 4, 10 to 14, 20 to 24, 30 to 34 and 40 pass: 4 + 5 + 5 + 5 + 1.
    QCOMPARE(chart.Series2->dataCount(), 20);
    QApplication::processEvents();
    // Over a gap the read-out keeps the last row it showed.
    moveMouse(chart.Chart1, pixelOf(chart.Series1, 30, 2040));
    QApplication::processEvents();
    QCOMPARE(chart.ValueListEditor1->valueAt(0), QStringLiteral("4"));
    // x 50 belongs to row 6, which is filtered out, and 2060 is the RPM it would have had.
    moveMouse(chart.Chart1, pixelOf(chart.Series1, 50, 2060));
    QApplication::processEvents();
    QCOMPARE(chart.ValueListEditor1->valueAt(0), QStringLiteral("4"));

    TPlotterGraph plotter(test.session());
    showNow(plotter);
    plotter.ListBox1->setCurrentRow(2);
    plotter.ListBox2->setCurrentRow(1);
    // One call on the session reaches both open windows, which take over the filter and draw
    // without a click.
    test.session().pickRows(21, 25, QStringLiteral("[TPS] >= 90"));
    // The quick chart shows the rows, the plotter only them.
    QCOMPARE(chart.FilterEdit->text(), QStringLiteral("[TPS] >= 90"));
    // Rows 21 to 25 lie at x 200 to 240, and half a step of 5 is added at each end.
    QCOMPARE(chart.Chart1->xAxis->range(), QCPRange(195, 245));
    QCOMPARE(plotter.FilterEdit->text(), QStringLiteral("row >= 21 and row <= 25 and [TPS] >= 90"));
    // Row 25 is inside the picked rows, but its TPS is 10, so the condition removes it.
    QCOMPARE(plotter.sourceRows(), (std::vector<int> { 21, 22, 23, 24 }));

    plotter.FilterEdit->setText(QStringLiteral("[TPS] >"));
    plotter.Button1->click();
    QVERIFY(plotter.FilterFault->isVisible());
    // The expression has seven characters, and positions count from 1, so its end is position 8.
    QCOMPARE(plotter.FilterFault->text(),
        QStringLiteral("Filter: Unexpected end of expression at position 8"));
    QCOMPARE(plotter.Series1->dataCount(), 0);
    // A faulty filter is reported beside the box, not in a message that has to be closed.
    QVERIFY(test.prompts().errors.isEmpty());
}

QTEST_MAIN(TestChartWindows)
#include "tst_chartwindows.moc"
