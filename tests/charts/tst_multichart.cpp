// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/charteditor.h"
#include "charts/multichart.h"
#include "charts/rowseries.h"
#include "charts/setupmultigraph.h"
#include "core/numbers.h"
#include "scriptedprompts.h"
#include "sheetfixtures.h"
#include "testfiles.h"
#include "useractions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <new>
#include <qcustomplot.h>
#include <stdexcept>

using namespace pelorix;

namespace {

// Values that show each read-out rule: OPEN (a text), 1417.6912 (chart 4's pattern).
Worksheet sampleSheet()
{
    return grid({ "0,800,10,1.5", "1,900,OPEN,1417.6912", "2,1000,30,3", "3,1100,40,4" },
        { "Time", "RPM", "Valve", "Duty" });
}

struct Fixture {
    InstallRec settings;
    ScriptedPrompts prompts;
    Session session { settings, prompts };
    Workbook& book = session.book();
    TMultiChart view { session };
    explicit Fixture(Worksheet sheet = sampleSheet()) { book.replaceContents(1, std::move(sheet)); }
    int points(int series) const { return view.series(series)->dataCount(); }
    QStringList valueLabels() const
    {
        QStringList texts;
        for (int n = 2; n <= 40; n += 2) {
            texts << view.label(n)->text();
        }
        return texts;
    }
};

// Charts RPM against the Time column, found as the log's time, 100 rows in view.
void chartRpmByTime(Fixture& f, TSetupMultigraph& setup)
{
    QCOMPARE(setup.XAxisBox->itemText(1), QStringLiteral("Time (log time)"));
    setup.dropOnBox(1, QStringLiteral("RPM"));
    setup.XAxisBox->setCurrentIndex(1);
    setup.SpinEdit1->setValue(99);
    setup.Button1->click();
    f.view.resize(1100, 800);
    QApplication::processEvents();
}

// A drag of a heading as the logged-values list makes it, delivered to a box as Qt does.
void dragOnto(QListWidget* from, int row, QListWidget* box)
{
    QMimeData* mime = from->model()->mimeData({ from->model()->index(row, 0) });
    QWidget* target = box->viewport();
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    delete mime;
}

std::array<QStringList, 5> boxes(std::initializer_list<QStringList> names)
{
    std::array<QStringList, 5> all;
    std::copy(names.begin(), names.end(), all.begin());
    return all;
}

QStringList itemsOf(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

} // namespace

class TestMultiChart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void createdHiddenWithFillers();
    void build_data();
    void build();
    void boxOneEmpty();
    void openChartShowsTheViewOfTheMainWindow();
    void bandsFollowToggleView();
    void scrollBarMovesAllCharts();
    void mouseOverChart3ReadsEveryChart();
    void doubleClickOpensTheEditor();
    void scaledOnceAfterASecond();
    void exportBitmap_data();
    void exportBitmap();
    void exportVectorAndFailure();
    void filterLeavesGapsAndBlankReadOuts();
    void sameScaleDrawsOneAxis();
    void followsAPickedPull();
    void setupDropRules();
    void dragCarriesTheName();
    void massMove_data();
    void massMove();
    void popupMenusAndOpenChart();
    void closedSetupIsFreed();
    void aFailedOpenChartSaysItOnceAndTheSetupGoesOn();
    void aFailedFitSaysItOnceAndTheViewGoesOn();
    void runsSideBySide();
    void aLongerRunReadsOnPastTheLastRow();
    void setupListsEveryOpenSheet();
    void wheelZoomsAndScrolls();
    void xAxisFromAColumn();
    void xAxisFromAClockColumn();
    void rangeStatistics();
};

void TestMultiChart::createdHiddenWithFillers()
{
    Fixture f;
    QVERIFY(f.view.isHidden());
    QCOMPARE(f.view.windowTitle(), QStringLiteral("Kestrel Forge : Multichart View "));
    for (int n = 1; n <= 20; ++n) {
        QCOMPARE(f.points(n), 1);
        QVERIFY(f.view.findChild<QLabel*>(QStringLiteral("Label%1").arg(n * 2)));
    }
    QVERIFY(f.view.findChild<QCustomPlot*>(QStringLiteral("Chart5")));
    QVERIFY(f.view.findChild<QWidget*>(QStringLiteral("Panel5")));
    QVERIFY(f.view.findChild<QScrollBar*>(QStringLiteral("ChartScrollBar5"))->isHidden());
}

void TestMultiChart::build_data()
{
    QTest::addColumn<QStringList>("box1");
    QTest::addColumn<QStringList>("box3");
    QTest::addColumn<QList<int>>("counts"); // points of series 1-4 and 9-12
    QTest::addColumn<QStringList>("names"); // name labels of chart 1 and chart 3
    QTest::newRow("one name") << QStringList { "RPM" } << QStringList {}
                              << QList { 4, 1, 1, 1, 1, 1, 1, 1 }
                              << QStringList { "RPM", "", "", "", "", "", "", "" };
    QTest::newRow("two names, one matching nothing")
        << QStringList { "Boost", "Valve" } << QStringList { "Duty", "RPM" }
        << QList { 4, 1, 1, 1, 4, 4, 1, 1 }
        << QStringList { "Valve", "", "", "", "Duty", "RPM", "", "" };
}

void TestMultiChart::build()
{
    QFETCH(QStringList, box1);
    QFETCH(QStringList, box3);
    QFETCH(QList<int>, counts);
    QFETCH(QStringList, names);
    Fixture f;
    f.view.BuildCharts(boxes({ box1, {}, box3, {}, {} }), false, 99);
    QVERIFY(f.view.isVisible());
    QList<int> got;
    QStringList labels;
    for (int n : { 1, 2, 3, 4, 9, 10, 11, 12 }) {
        got << f.points(n);
        labels << f.view.label(2 * n - 1)->text();
    }
    QCOMPARE(got, counts);
    QCOMPARE(labels, names);
    // A column's unit goes into its label; the boxes keep the names.
    Fixture withUnit;
    withUnit.book.active().setColumnUnit(2, QStringLiteral("1/min"));
    withUnit.view.BuildCharts(boxes({ box1, {}, box3, {}, {} }), false, 99);
    QStringList withUnits;
    for (int n : { 1, 2, 3, 4, 9, 10, 11, 12 }) {
        withUnits << withUnit.view.label(2 * n - 1)->text();
    }
    for (QString& name : names) {
        name = name == QLatin1String("RPM") ? QStringLiteral("RPM (1/min)") : name;
    }
    QCOMPARE(withUnits, names);
    // x is the row - 1; the bottom axis shows 0 to points on every chart.
    QCOMPARE(f.view.series(1)->data()->at(3)->key, 3.0);
    for (int k = 1; k <= 5; ++k) {
        QCOMPARE(f.view.chart(k)->xAxis->range(), QCPRange(0, 99));
    }
    QVERIFY(f.prompts.notices.isEmpty());
}

void TestMultiChart::openChartShowsTheViewOfTheMainWindow()
{
    // In the program the view belongs to the main window; once that one shows, Qt no longer
    // counts the view as hidden although it was never shown, and Open Chart showed nothing.
    InstallRec settings;
    ScriptedPrompts prompts;
    Session session(settings, prompts);
    Workbook& book = session.book();
    book.replaceContents(1, sampleSheet());
    QMainWindow mainWindow;
    TMultiChart view(session, &mainWindow);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    view.setAttribute(Qt::WA_WState_Hidden, false); // the state the program leaves it in
    QVERIFY(!view.isVisible());

    TSetupMultigraph setup(session, view);
    setup.show();
    setup.Button3->click();
    QTest::mouseClick(setup.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    QTest::qWait(50);
    QVERIFY(view.isVisible());
    QVERIFY(view.series(1)->dataCount() > 1);
    QVERIFY(prompts.notices.isEmpty());
}

void TestMultiChart::boxOneEmpty()
{
    Fixture f;
    f.view.BuildCharts(boxes({ {}, { "RPM" }, {}, {}, {} }), false, 99);
    QCOMPARE(f.prompts.notices, QStringList { "At least 1 Item needs to be in Box 1" });
    QVERIFY(f.view.isHidden());
    for (int n = 1; n <= 20; ++n) {
        QCOMPARE(f.points(n), 0);
    }
}

void TestMultiChart::bandsFollowToggleView()
{
    Fixture f;
    const auto names = boxes({ { "RPM", "Duty" } });
    f.view.BuildCharts(names, false, 99);
    QCPAxis* second = f.view.series(2)->valueAxis();
    // Duty spans 0 (the OPEN row is not in it) .. 1417.6912, in the second quarter.
    QCOMPARE(second->range().upper - second->range().lower > 1417.0 * 4, true);
    const double top = (second->range().upper - 1417.6912) / second->range().size();
    QVERIFY(qAbs(top - 0.26) < 1e-9);
    f.view.BuildCharts(names, true, 99);
    QVERIFY(qAbs(second->range().upper - 1417.6912) < 1e-9);
    QVERIFY(qAbs(second->range().lower - 1.5) < 1e-9);
    // The axes are the same four per chart in both builds, none left over.
    QCOMPARE(f.view.chart(1)->axisRect()->axes(QCPAxis::atLeft | QCPAxis::atRight).size(), 4);
    QCOMPARE(f.view.series(2)->valueAxis(), second);
}

void TestMultiChart::scrollBarMovesAllCharts()
{
    QStringList rows;
    for (int r = 0; r < 500; ++r) {
        rows << QStringLiteral("%1,%2").arg(r).arg(r * 2);
    }
    Fixture f(grid(rows, { "Time", "RPM" }));
    f.view.BuildCharts(boxes({ { "RPM" }, { "Time" }, {}, {}, {} }), false, 99);
    QCOMPARE(f.view.ChartScrollBar1->maximum(), 500 - 1 - 99);
    QCOMPARE(f.view.ChartScrollBar1->pageStep(), 99);
    f.view.ChartScrollBar1->setValue(120);
    QApplication::processEvents();
    for (int k = 1; k <= 5; ++k) {
        QCOMPARE(f.view.chart(k)->xAxis->range(), QCPRange(120, 219));
        QCOMPARE(
            f.view.findChild<QScrollBar*>(QStringLiteral("ChartScrollBar%1").arg(k))->value(), 120);
    }
}

void TestMultiChart::mouseOverChart3ReadsEveryChart()
{
    Fixture f;
    // OPEN is charted in charts 1, 3 and 4; chart 4 shows the pattern and no texts.
    f.view.BuildCharts(
        boxes({ { "Valve", "RPM" }, {}, { "Duty", "Valve" }, { "Duty", "Valve" }, {} }), false, 99);
    f.view.resize(1200, 900);
    QApplication::processEvents();
    QCustomPlot* chart3 = f.view.Chart3;
    QTRY_VERIFY(chart3->axisRect()->rect().height() > 100);
    // Near the bottom of the plot, where the old scan of 201 pixels never reached.
    const QRect plot = chart3->axisRect()->rect();
    const int x = int(chart3->xAxis->coordToPixel(1.0));
    QTest::mouseMove(chart3, QPoint(x, plot.bottom() - 2));
    QApplication::processEvents();
    QStringList expected(20, QString());
    expected[0] = "OPEN";
    expected[1] = "900";
    expected[8] = "1417.6912";
    expected[9] = "OPEN";
    expected[12] = "1,417.691";
    expected[13] = "0";
    QCOMPARE(f.valueLabels(), expected);
    QCOMPARE(f.view.CursorX, x);

    // The cursor line stands at x on all five charts' own layer.
    for (int k = 1; k <= 5; ++k) {
        const auto* line = qobject_cast<QCPItemLine*>(f.view.chart(k)->item(0));
        QVERIFY(line && line->visible());
        QCOMPARE(line->start->pixelPosition().x(), double(x));
        QCOMPARE(line->layer()->name(), QStringLiteral("cursor"));
    }
    // Off the plot nothing changes; past the last row the labels keep their texts.
    QTest::mouseMove(chart3, QPoint(int(chart3->xAxis->coordToPixel(50.0)), plot.center().y()));
    QApplication::processEvents();
    QCOMPARE(f.valueLabels(), expected);
}

void TestMultiChart::doubleClickOpensTheEditor()
{
    Fixture f;
    f.view.BuildCharts(boxes({ { "RPM" }, { "Duty", "Valve" } }), false, 99);
    QApplication::processEvents();
    QTest::mouseDClick(f.view.Chart2, Qt::LeftButton, Qt::NoModifier, QPoint(100, 40));
    auto* editor = f.view.findChild<TChartEditor*>(QStringLiteral("ChartEditor2"));
    QVERIFY(editor);
    QVERIFY(editor->TitlesGroup->isHidden());
    QVERIFY(!editor->SeriesGroup->isHidden());
    editor->findChild<QSpinBox*>(QStringLiteral("Width2"))->setValue(3);
    editor->findChild<QCheckBox*>(QStringLiteral("Visible1"))->setChecked(false);
    editor->findChild<QPushButton*>(QStringLiteral("Colour2"))->click();
    auto* colours = editor->findChild<QColorDialog*>(QStringLiteral("ColourDialog"));
    QVERIFY(colours);
    colours->setCurrentColor(QColor(Qt::green));
    colours->accept();
    // Axis 1 is the bottom one; axis 3 belongs to the second series.
    editor->findChild<QDoubleSpinBox*>(QStringLiteral("Minimum3"))->setValue(-5);
    editor->findChild<QDoubleSpinBox*>(QStringLiteral("Maximum3"))->setValue(5);
    editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(f.view.series(6)->pen().width(), 3);
    QCOMPARE(f.view.series(6)->pen().color(), QColor(Qt::green));
    // The labels beside the chart follow their series' colour.
    QCOMPARE(f.view.label(11)->palette().color(QPalette::WindowText), QColor(Qt::green));
    QVERIFY(!f.view.series(5)->visible());
    QCOMPARE(f.view.series(6)->valueAxis()->range(), QCPRange(-5, 5));
    QCOMPARE(f.view.Chart2->xAxis->range(), QCPRange(0, 99));
}

void TestMultiChart::scaledOnceAfterASecond()
{
    Fixture f;
    QList<QSize> calls;
    f.view.setScaleToScreen([&](QWidget* w, int width, int height) {
        QCOMPARE(w, &f.view);
        calls << QSize(width, height);
    });
    QTRY_COMPARE_WITH_TIMEOUT(calls.size(), 1, 10000);
    QVERIFY(!f.view.Timer1->isActive());
    QCOMPARE(calls.front(), QSize(1024, 768));
}

void TestMultiChart::exportBitmap_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("suffix appended") << "view"
                                     << "view.bmp";
    QTest::newRow("suffix kept") << "view.BMP"
                                 << "view.BMP";
}

void TestMultiChart::exportBitmap()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QTemporaryDir dir;
    Fixture f;
    f.view.BuildCharts(boxes({ { "RPM", "Valve" }, { "Duty" }, {}, {}, {} }), false, 99);
    f.view.resize(1024, 768);
    QApplication::processEvents();
    f.view.ExporttoJPEG1->trigger();
    QFileDialog* dialog = f.view.SaveDialog1;
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Export to BITMAP"));
    dialog->selectFile(dir.filePath(typed));
    QMetaObject::invokeMethod(dialog, "accept");
    QApplication::processEvents();

    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { written });
    QImage file(dir.filePath(written), "BMP");
    // The five charts and the title above them, no scroll bar.
    QCOMPARE(file.size(), f.view.exportSize());
    QCOMPARE(file.width(), f.view.centralWidget()->width());
    QVERIFY(file.height() < f.view.centralWidget()->height() + 40);
    const QImage clip = QGuiApplication::clipboard()->image();
    QCOMPARE(
        clip.convertToFormat(QImage::Format_RGB32), file.convertToFormat(QImage::Format_RGB32));
    // The picture is the view: the panel colour shows beside a black chart.
    QCOMPARE(file.pixelColor(2, 60), QColor(0x43, 0x49, 0x4E));
    QCOMPARE(file.pixelColor(f.view.Chart1->x() + 2, 60), QColor(Qt::black));
    QVERIFY(f.prompts.errors.isEmpty());
}

void TestMultiChart::exportVectorAndFailure()
{
    QTemporaryDir dir;
    Fixture f;
    f.book.setSheetTitle(1, QStringLiteral("run7.csv"));
    f.view.BuildCharts(boxes({ { "RPM", "Valve" }, { "Duty" }, {}, {}, {} }), false, 99);
    QApplication::processEvents();
    f.view.FilterEdit->setText(QStringLiteral("[RPM] >= 900"));
    f.view.applyFilter();
    f.view.exportView(dir.filePath("view"), QStringLiteral("SVG"));
    const QByteArray svg = readBytes(dir.filePath("view.svg"));
    QVERIFY(svg.contains("<svg"));
    QVERIFY(svg.contains("<polyline"));
    QVERIFY(!svg.contains("<image"));
    // The log, the rows and the filter; the series' names beside and along their axes; the
    // axes' numbers, and rows under the last chart.
    QVERIFY(svg.contains(">run7.csv    rows 1 to 100    filter: [RPM] &gt;= 900<"));
    QCOMPARE(svg.count(">RPM<"), 2);
    QCOMPARE(svg.count(">Duty<"), 2);
    QVERIFY(svg.contains(">Row<"));
    QVERIFY(svg.contains(">1000<"));
    QVERIFY(svg.contains(">60<") && svg.contains(">80<"));
    // The view itself is as it was: no axis shows.
    for (QCPAxis* axis : f.view.Chart1->axisRect()->axes()) {
        QVERIFY(!axis->visible());
    }
    f.view.exportView(dir.filePath("view.pdf"), QStringLiteral("PDF"));
    QVERIFY(readBytes(dir.filePath("view.pdf")).startsWith("%PDF"));

    f.view.ExportPng->trigger();
    f.view.SaveDialog1->selectFile(dir.filePath("missing/view"));
    QMetaObject::invokeMethod(f.view.SaveDialog1, "accept");
    QApplication::processEvents();
    QCOMPARE(f.prompts.errors.size(), 1);
    QVERIFY2(f.prompts.errors[0].startsWith("Cannot create file"), qPrintable(f.prompts.errors[0]));
    QVERIFY(!QFile::exists(dir.filePath("missing/view.png")));
}

void TestMultiChart::filterLeavesGapsAndBlankReadOuts()
{
    Fixture f;
    f.view.BuildCharts(boxes({ { "RPM", "Valve" } }), false, 99);
    f.view.resize(1200, 900);
    QApplication::processEvents();
    auto values = [&](int series) {
        QStringList out;
        for (const QCPGraphData& p : *f.view.series(series)->data()) {
            out << (std::isnan(p.value) ? QStringLiteral("gap") : numberText(p.value));
        }
        return out.join(u' ');
    };
    QTest::keyClicks(f.view.FilterEdit, "[RPM] > 850 and [Valve] != 30");
    QTest::keyClick(f.view.FilterEdit, Qt::Key_Return);
    QCOMPARE(f.view.FilterFault->text(), QString());
    // Row 2 has a text in Valve, so no value: it fails the filter too.
    QCOMPARE(values(1), QStringLiteral("gap gap gap 1100"));
    QCOMPARE(values(2), QStringLiteral("gap gap gap 40"));
    // The queued replots done, the pixels of the points stay where they are.
    QApplication::processEvents();
    QTRY_VERIFY(f.view.Chart1->axisRect()->rect().height() > 100);
    QApplication::processEvents();
    const QRect plot = f.view.Chart1->axisRect()->rect();
    moveMouse(f.view.Chart1, QPoint(int(f.view.Chart1->xAxis->coordToPixel(1)), plot.center().y()));
    QCOMPARE(f.valueLabels().mid(0, 2), QStringList({ "", "" }));
    moveMouse(f.view.Chart1, QPoint(int(f.view.Chart1->xAxis->coordToPixel(0)), plot.center().y()));
    QCOMPARE(f.valueLabels().mid(0, 2), QStringList({ "", "" }));
    moveMouse(f.view.Chart1, QPoint(int(f.view.Chart1->xAxis->coordToPixel(3)), plot.center().y()));
    QCOMPARE(f.valueLabels().mid(0, 2), QStringList({ "1100", "40" }));

    // A fault is shown and leaves the charts as they are; no filter puts every row back.
    f.view.FilterEdit->setText(QStringLiteral("[RPM] > [Boost]"));
    f.view.FilterButton->click();
    QCOMPARE(
        f.view.FilterFault->text(), QStringLiteral("Unknown column \"[Boost]\" at position 9"));
    QCOMPARE(values(1), QStringLiteral("gap gap gap 1100"));
    f.view.FilterEdit->clear();
    f.view.FilterButton->click();
    QCOMPARE(values(1), QStringLiteral("800 900 1000 1100"));
    QCOMPARE(values(2), QStringLiteral("10 0 30 40"));
    QVERIFY(f.prompts.errors.isEmpty());
}

void TestMultiChart::sameScaleDrawsOneAxis()
{
    Fixture f;
    // Two columns of one unit; Duty has none.
    f.book.active().setColumnUnit(2, QStringLiteral("rpm"));
    f.book.active().setColumnUnit(3, QStringLiteral("rpm"));
    f.view.BuildCharts(boxes({ { "RPM", "Valve" }, { "Duty" } }), false, 99);
    QCPAxis* rpm = f.view.series(1)->valueAxis();
    QCPAxis* valve = f.view.series(2)->valueAxis();
    QVERIFY(rpm->range() != valve->range());
    f.view.SameScale->setChecked(true);
    // One range from the lowest to the highest of both, over the whole height, on an axis
    // that is drawn and titled.
    QCOMPARE(rpm->range(), valve->range());
    const double size = 1100 - 0;
    QVERIFY(qAbs(rpm->range().upper - 1100) < 1e-9 * size);
    QVERIFY(qAbs(rpm->range().lower - 0) < 1e-9 * size);
    QVERIFY(f.view.Chart1->yAxis->visible());
    QCOMPARE(f.view.Chart1->yAxis->label(), QStringLiteral("rpm"));
    QCOMPARE(f.view.label(1)->text(), QStringLiteral("RPM (rpm)"));
    QCOMPARE(f.view.Chart2->yAxis->label(), QStringLiteral("Duty"));
    QVERIFY(!f.view.Chart3->yAxis->visible()); // nothing charted there
    // The five plots stay lined up.
    QCOMPARE(f.view.Chart3->axisRect()->margins(), f.view.Chart1->axisRect()->margins());
    // Units that differ: the names with their units.
    f.book.active().setColumnUnit(3, QStringLiteral("%"));
    f.view.BuildCharts(boxes({ { "RPM", "Valve" }, { "Duty" } }), false, 99);
    QCOMPARE(f.view.Chart1->yAxis->label(), QStringLiteral("RPM (rpm), Valve (%)"));
    f.view.SameScale->setChecked(false);
    QVERIFY(!f.view.Chart1->yAxis->visible());
    QVERIFY(rpm->range() != valve->range());
}

void TestMultiChart::followsAPickedPull()
{
    QStringList rows;
    for (int r = 1; r <= 400; ++r) {
        rows << QStringLiteral("%1,%2").arg(r % 50 < 25 ? 100 : 10).arg(1000 + r);
    }
    Fixture f(grid(rows, { "TPS", "RPM" }));
    // Before a build the filter waits in its edit.
    f.session.pickRows(51, 75, QStringLiteral("[TPS] >= 90"));
    QCOMPARE(f.view.FilterEdit->text(), QStringLiteral("[TPS] >= 90"));
    f.view.BuildCharts(boxes({ { "RPM" } }), false, 99);
    QVERIFY(std::isnan(f.view.series(1)->data()->at(24)->value)); // row 25
    QCOMPARE(f.view.series(1)->data()->at(23)->value, 1024.0);
    f.session.pickRows(201, 224, QStringLiteral("[TPS] >= 90 and [RPM] > 1210"));
    for (int k = 1; k <= 5; ++k) {
        QCOMPARE(f.view.chart(k)->xAxis->range(), QCPRange(200, 223));
    }
    QCOMPARE(f.view.ChartScrollBar1->value(), 200);
    QVERIFY(std::isnan(f.view.series(1)->data()->at(209)->value)); // RPM 1210
    QCOMPARE(f.view.series(1)->data()->at(210)->value, 1211.0);
    // Scaled to the rows shown: 1211..1224 fill the first quarter.
    const QCPRange range = f.view.series(1)->valueAxis()->range();
    QVERIFY(qAbs((range.upper - 1224) / range.size() - 0.01) < 1e-9);
    QVERIFY(qAbs((range.upper - 1211) / range.size() - 0.25) < 1e-9);
}

void TestMultiChart::setupDropRules()
{
    Fixture f(grid({ "1,2,3,4,5,6" }, { "RPM", "rpm", "MAP", "TPS", "ECT", "IAT" }));
    TSetupMultigraph setup(f.session, f.view);
    QCOMPARE(itemsOf(setup.ListBox1), (QStringList { "RPM", "rpm", "MAP", "TPS", "ECT", "IAT" }));
    QCOMPARE(setup.Label2->text(), QStringLiteral("Drag And Drop Values"));
    for (const char* name : { "RPM", "rpm", "RPM", "MAP", "TPS", "ECT" }) {
        setup.dropOnBox(2, QString::fromLatin1(name));
    }
    QCOMPARE(setup.boxNames(2), (QStringList { "RPM", "rpm", "MAP", "TPS" }));
    QCOMPARE(f.prompts.notices,
        (QStringList { "This item already is here!", "To Many Items. 4 only!" }));
    // The same name may stand in several boxes.
    setup.dropOnBox(5, QStringLiteral("RPM"));
    QCOMPARE(setup.boxNames(5), QStringList { "RPM" });
}

void TestMultiChart::dragCarriesTheName()
{
    Fixture f(grid({ "1,2,3" }, { "RPM", "MAP", "TPS" }));
    TSetupMultigraph first(f.session, f.view);
    f.book.replaceContents(1, grid({ "1,2" }, { "Speed", "Gear" }));
    TSetupMultigraph second(f.session, f.view);
    first.show();
    second.show();
    QApplication::processEvents();
    dragOnto(first.ListBox1, 2, first.ListBox4);
    // From one window onto another's box: the dragged name, not the other list's item.
    dragOnto(first.ListBox1, 1, second.ListBox2);
    QCOMPARE(itemsOf(first.ListBox4), QStringList { "TPS" });
    QCOMPARE(itemsOf(second.ListBox2), QStringList { "MAP" });
    // Other drags (plain text) are refused.
    QMimeData text;
    text.setText(QStringLiteral("RPM"));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(second.ListBox2->viewport(), &drop);
    QCOMPARE(itemsOf(second.ListBox2), QStringList { "MAP" });
}

void TestMultiChart::massMove_data()
{
    QTest::addColumn<int>("headings");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("6") << 6 << QList { 4, 2, 0, 0, 0 };
    QTest::newRow("25") << 25 << QList { 4, 4, 4, 4, 4 };
}

void TestMultiChart::massMove()
{
    QFETCH(int, headings);
    QFETCH(QList<int>, sizes);
    QStringList names;
    QStringList row;
    for (int i = 1; i <= headings; ++i) {
        names << QStringLiteral("C%1").arg(i);
        row << QString::number(i);
    }
    Fixture f(grid({ row.join(',') }, names));
    TSetupMultigraph setup(f.session, f.view);
    setup.dropOnBox(3, QStringLiteral("C1"));
    setup.Button3->click();
    QList<int> got;
    QStringList placed;
    for (int k = 1; k <= 5; ++k) {
        got << setup.boxNames(k).size();
        placed << setup.boxNames(k);
    }
    QCOMPARE(got, sizes);
    QCOMPARE(placed, names.mid(0, 20));
}

void TestMultiChart::popupMenusAndOpenChart()
{
    Fixture f;
    f.view.BuildCharts(boxes({ { "RPM" }, { "Duty" }, {}, {}, {} }), false, 99);
    TSetupMultigraph setup(f.session, f.view);
    // Making a setup window empties the view's series.
    QCOMPARE(f.points(1), 0);
    setup.dropOnBox(3, QStringLiteral("RPM"));
    setup.dropOnBox(3, QStringLiteral("Valve"));
    auto* remove = setup.findChild<QAction*>(QStringLiteral("RemoveIetm1"));
    QVERIFY(setup.PopupMenu3->actions().contains(remove));
    remove->trigger(); // nothing selected: nothing removed
    QCOMPARE(setup.boxNames(3), (QStringList { "RPM", "Valve" }));
    setup.ListBox4->setCurrentRow(0);
    remove->trigger();
    QCOMPARE(setup.boxNames(3), QStringList { "Valve" });

    setup.dropOnBox(1, QStringLiteral("Duty"));
    setup.CheckBox1->setChecked(true);
    setup.SpinEdit1->setValue(300);
    setup.Button1->click();
    QCOMPARE(f.points(1), 4);
    QCOMPARE(f.points(9), 4);
    QCOMPARE(f.view.Chart1->xAxis->range(), QCPRange(0, 300));
    QCOMPARE(f.view.series(1)->valueAxis()->range().upper, 1417.6912);

    setup.findChild<QAction*>(QStringLiteral("ClearBox3"))->trigger();
    QVERIFY(setup.boxNames(3).isEmpty());
    QCOMPARE(f.points(9), 0);
    QCOMPARE(f.points(1), 4);
    QCOMPARE(f.view.label(17)->text(), QStringLiteral("Valve")); // labels stay
    setup.Button2->click();
    QVERIFY(setup.boxNames(1).isEmpty());
    QCOMPARE(f.points(1), 0);
}

void TestMultiChart::closedSetupIsFreed()
{
    Fixture f;
    QPointer<TSetupMultigraph> setup = new TSetupMultigraph(f.session, f.view);
    setup->show();
    QApplication::processEvents();
    setup->close();
    QTRY_VERIFY(setup.isNull());
}

void TestMultiChart::aFailedOpenChartSaysItOnceAndTheSetupGoesOn()
{
    Fixture f;
    TSetupMultigraph setup(f.session, f.view);
    f.prompts.failNext = std::make_exception_ptr(std::bad_alloc());
    QTest::mouseClick(setup.Button1, Qt::LeftButton); // box 1 empty: its notice fails
    QCOMPARE(f.prompts.errors, QStringList { "Out of memory" });
    setup.dropOnBox(1, QStringLiteral("RPM"));
    QTest::mouseClick(setup.Button1, Qt::LeftButton);
    QCOMPARE(f.points(1), 4);
    QCOMPARE(f.prompts.errors.size(), 1);
}

void TestMultiChart::aFailedFitSaysItOnceAndTheViewGoesOn()
{
    Fixture f;
    f.view.setScaleToScreen([](QWidget*, int, int) { throw std::runtime_error("probe"); });
    f.view.Timer1->start(1);
    QTRY_COMPARE(f.prompts.errors, QStringList { "probe" });
    QTest::qWait(50);
    QCOMPARE(f.prompts.errors.size(), 1);
    f.view.BuildCharts(boxes({ { "RPM" }, {}, {}, {}, {} }), false, 99);
    QVERIFY(f.view.isVisible());
    QCOMPARE(f.points(1), 4);
}

namespace {

// run1.csv: 50 rows, RPM 100 r; run2.csv: 20 rows, RPM 1000 + r, a text on its row 4.
void twoRuns(Workbook& book)
{
    QStringList first;
    for (int r = 1; r <= 50; ++r) {
        first << QStringLiteral("%1,%2").arg(r).arg(r * 100);
    }
    book.replaceContents(1, grid(first, { "Time", "RPM" }));
    book.setSheetTitle(1, QStringLiteral("run1.csv"));
    QStringList second;
    for (int r = 1; r <= 20; ++r) {
        second << QStringLiteral("%1,%2").arg(r).arg(
            r == 4 ? QStringLiteral("LIMIT") : QString::number(1000 + r));
    }
    book.setNumSheets(3);
    book.replaceContents(2, grid(second, { "Time", "RPM" }));
    book.setSheetTitle(2, QStringLiteral("run2.csv"));
    book.setSheet(1);
}

QPoint atRow(QCustomPlot* chart, int row)
{
    return QPoint(int(chart->xAxis->coordToPixel(row - 1)), chart->height() / 2);
}

void hover(TMultiChart& view, int k, int row)
{
    QTest::mouseMove(view.CursorLabel);
    QTest::mouseMove(view.chart(k), atRow(view.chart(k), row));
    QApplication::processEvents();
}

} // namespace

// A run of another sheet is drawn lighter on its partner's scale, moved by its chart's offset,
// read out with its difference, and leaves the chart when its sheet is closed.
void TestMultiChart::runsSideBySide()
{
    Fixture f;
    twoRuns(f.book);
    ChartSetup setup;
    setup.picks[0] = { { "RPM", nullptr }, { "RPM", &f.book.sheetAt(2) } };
    setup.picks[1] = { { "Time", nullptr } };
    f.view.resize(1100, 800);
    f.view.BuildCharts(setup);
    QApplication::processEvents();
    QCOMPARE(f.points(2), 20);
    QCOMPARE(f.view.series(2)->pen().color(), QColor(255, 127, 255)); // fuchsia, lighter
    QCOMPARE(f.view.label(3)->text(), QStringLiteral("RPM"));
    QCOMPARE(f.view.label(3)->toolTip(), QStringLiteral("run2.csv"));
    // One scale for both runs, in the first quarter.
    QCOMPARE(f.view.series(2)->valueAxis()->range(), f.view.series(1)->valueAxis()->range());
    QVERIFY(f.view.OffsetBox1->isVisible());
    QVERIFY(!f.view.OffsetBox2->isVisible());

    hover(f.view, 1, 5);
    QCOMPARE(f.view.label(2)->text(), QStringLiteral("500"));
    QCOMPARE(f.view.label(4)->text(), QStringLiteral("1005  \u0394 +505"));
    hover(f.view, 2, 4); // a text cell reads as it stands, with no difference
    QCOMPARE(f.view.label(4)->text(), QStringLiteral("LIMIT"));

    f.view.OffsetBox1->setValue(3);
    hover(f.view, 1, 5);
    QCOMPARE(f.view.label(4)->text(), QStringLiteral("1002  \u0394 +502"));
    QCOMPARE(f.view.series(2)->data()->at(0)->key, 3.0);

    // Alt+drag by four rows to the right: the run moves with the mouse.
    QCustomPlot* c = f.view.Chart1;
    QTest::mousePress(c, Qt::LeftButton, Qt::AltModifier, atRow(c, 10));
    QTest::mouseMove(c, atRow(c, 12));
    QTest::mouseMove(c, atRow(c, 14));
    QTest::mouseRelease(c, Qt::LeftButton, Qt::AltModifier, atRow(c, 14));
    QCOMPARE(f.view.rowOffset(1), 7);
    QCOMPARE(f.view.OffsetBox1->value(), 7);
    hover(f.view, 1, 9);
    QCOMPARE(f.view.label(4)->text(), QStringLiteral("1002  \u0394 +102"));
    // Past the end of the shorter run its value goes; the active sheet's stays.
    hover(f.view, 1, 30);
    QCOMPARE(f.view.label(2)->text(), QStringLiteral("3000"));
    QCOMPARE(f.view.label(4)->text(), QString());
    QVERIFY(!f.view.cursorHeld()); // an Alt+drag is no click

    // The second sheet closed: its run goes, the rest stays.
    f.book.setSheet(2);
    f.book.DeleteActiveSheet();
    f.book.setSheet(1);
    QApplication::processEvents();
    QCOMPARE(f.points(2), 1);
    QCOMPARE(f.view.label(3)->text(), QString());
    QVERIFY(!f.view.OffsetBox1->isVisible());
    QCOMPARE(f.points(1), 50);
    QCOMPARE(f.view.series(2)->pen().color(), QColor(255, 0, 255)); // its own again
    hover(f.view, 1, 6);
    QCOMPARE(f.view.label(2)->text(), QStringLiteral("600"));
    QVERIFY(f.prompts.errors.isEmpty());
}

// The active sheet of 20 rows beside a run of 50: past row 20 the line reads the run alone, the
// sheet's own label is blank (not its last row's value) and the session's row stays a row of it.
void TestMultiChart::aLongerRunReadsOnPastTheLastRow()
{
    Fixture f;
    twoRuns(f.book);
    f.book.setSheet(2);
    ChartSetup setup;
    setup.picks[0] = { { "RPM", nullptr }, { "RPM", &f.book.sheetAt(1) } };
    f.view.resize(1100, 800);
    f.view.BuildCharts(setup);
    QApplication::processEvents();
    hover(f.view, 1, 18);
    QCOMPARE(f.view.label(2)->text(), QStringLiteral("1018"));
    QCOMPARE(f.session.currentRow(), 18);
    hover(f.view, 1, 31);
    QCOMPARE(f.view.CursorLabel->text(), QStringLiteral("Row 31"));
    QCOMPARE(f.view.label(2)->text(), QString());
    QCOMPARE(f.view.label(4)->text(), QStringLiteral("3100"));
    QCOMPARE(f.session.currentRow(), 18);
    QVERIFY(f.prompts.errors.isEmpty());
}

// Logged Values lists every open sheet's columns under its title, the active sheet first; a box
// keeps a run of another sheet with that sheet; the setup with the view's offsets is saved and
// loaded again; a closed sheet leaves the list and the boxes.
void TestMultiChart::setupListsEveryOpenSheet()
{
    QTemporaryDir dir;
    Fixture f;
    twoRuns(f.book);
    TSetupMultigraph setup(f.session, f.view);
    setup.show();
    QApplication::processEvents();
    QCOMPARE(itemsOf(setup.ListBox1),
        (QStringList { "run1.csv", "Time", "RPM", "run2.csv", "Time", "RPM" }));
    QVERIFY(!(setup.ListBox1->item(3)->flags() & Qt::ItemIsDragEnabled));
    dragOnto(setup.ListBox1, 5, setup.ListBox2);
    dragOnto(setup.ListBox1, 2, setup.ListBox2);
    dragOnto(setup.ListBox1, 5, setup.ListBox2);
    QCOMPARE(itemsOf(setup.ListBox2), (QStringList { "RPM [run2.csv]", "RPM" }));
    QCOMPARE(f.prompts.notices, QStringList { "This item already is here!" });
    QCOMPARE(setup.boxPicks(1)[0].sheet, &f.book.sheetAt(2));
    QCOMPARE(setup.boxNames(1), (QStringList { "RPM", "RPM" }));

    setup.Button1->click();
    QCOMPARE(f.points(1), 20);
    f.view.OffsetBox1->setValue(12);
    setup.SaveSetup->click();
    auto* dialog = setup.findChild<QFileDialog*>(QStringLiteral("SetupFileDialog"));
    QVERIFY(dialog);
    dialog->selectFile(dir.filePath("runs"));
    QMetaObject::invokeMethod(dialog, "accept");
    QApplication::processEvents();
    QVERIFY(readBytes(dir.filePath("runs.mgs")).contains("Offset=12"));

    setup.Button3->click(); // Mass Move takes the values, not the titles
    QCOMPARE(itemsOf(setup.ListBox2),
        (QStringList { "Time", "RPM", "Time [run2.csv]", "RPM [run2.csv]" }));
    f.view.OffsetBox1->setValue(0);
    TSetupMultigraph again(f.session, f.view);
    again.loadSetup(dir.filePath("runs.mgs"));
    QCOMPARE(itemsOf(again.ListBox2), (QStringList { "RPM [run2.csv]", "RPM" }));
    again.Button1->click();
    QCOMPARE(f.view.rowOffset(1), 12);
    QCOMPARE(f.view.series(1)->data()->at(0)->key, 12.0);

    f.book.setSheet(2);
    f.book.DeleteActiveSheet();
    f.book.setSheet(1);
    QCOMPARE(itemsOf(setup.ListBox1), (QStringList { "Time", "RPM" }));
    QCOMPARE(itemsOf(setup.ListBox2), (QStringList { "Time", "RPM" }));
    QVERIFY(f.prompts.errors.isEmpty());
}

namespace {

void wheel(QCustomPlot* chart, QPoint at, int notches, Qt::KeyboardModifiers keys)
{
    QWheelEvent event(at, chart->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
        keys, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart, &event);
    QApplication::processEvents();
}

} // namespace

// Ctrl+wheel zooms all five charts about the row under the mouse, from 20 rows to the whole log;
// the wheel alone scrolls; "Total Plotted Points" shows the count and is typed within 99..300.
void TestMultiChart::wheelZoomsAndScrolls()
{
    QStringList rows;
    for (int r = 0; r < 100000; ++r) {
        rows << QStringLiteral("%1,%2").arg(r).arg((r * 7919) % 1000);
    }
    Fixture f(grid(rows, { "Time", "RPM" }));
    TSetupMultigraph setup(f.session, f.view);
    setup.dropOnBox(1, QStringLiteral("RPM"));
    setup.dropOnBox(3, QStringLiteral("Time"));
    setup.Button1->click();
    f.view.resize(1100, 800);
    QApplication::processEvents();
    f.view.ChartScrollBar1->setValue(1000);
    QCustomPlot* c = f.view.Chart3;
    const QPoint at = atRow(c, 1026); // a quarter in
    wheel(c, at, 3, Qt::ControlModifier);
    const RowWindow close = f.view.rowWindow();
    QCOMPARE(close.points, 51); // 99 x 0.8^3
    for (int k = 1; k <= 5; ++k) {
        QCOMPARE(f.view.chart(k)->xAxis->range(), QCPRange(close.first, close.first + 51));
    }
    QVERIFY(qAbs(c->xAxis->pixelToCoord(at.x()) - 1025) < 1.0); // the row stays under the mouse
    QCOMPARE(setup.SpinEdit1->value(), 51);
    QCOMPARE(f.view.cursorRow(), 1026);

    wheel(c, at, 40, Qt::ControlModifier);
    QCOMPARE(f.view.rowWindow().points, 19); // 20 rows, no closer
    wheel(c, at, -80, Qt::ControlModifier);
    QCOMPARE(f.view.rowWindow(), (RowWindow { 0, 99999 }));
    QCOMPARE(f.view.Chart1->xAxis->range(), QCPRange(0, 99999));
    QCOMPARE(setup.SpinEdit1->value(), 99999);
    f.view.Chart1->replot(); // every row in view is drawn per pixel column
    QVERIFY(static_cast<RowSeries*>(f.view.Series1)->decimatedColumns() > 0);
    f.view.Chart1->xAxis->setRange(0, 99);
    f.view.Chart1->replot();
    QCOMPARE(static_cast<RowSeries*>(f.view.Series1)->decimatedColumns(), 0);

    // Typed or stepped, the count keeps its range; Open Chart then shows it.
    setup.SpinEdit1->setFocus();
    QTest::keyClick(setup.SpinEdit1, Qt::Key_Down);
    QCOMPARE(setup.SpinEdit1->value(), 300);
    setup.SpinEdit1->selectAll();
    QTest::keyClicks(setup.SpinEdit1, "500");
    QTest::keyClick(setup.SpinEdit1, Qt::Key_Return);
    QCOMPARE(setup.SpinEdit1->value(), 300);

    wheel(c, at, 3, Qt::ControlModifier);
    f.view.setRowWindow({ 5000, 99 });
    wheel(c, at, 2, Qt::NoModifier); // up: back two steps of a tenth
    QCOMPARE(f.view.rowWindow(), (RowWindow { 4982, 99 }));
    QCOMPARE(f.view.Chart5->xAxis->range().lower, 4982.0);
    QCOMPARE(f.view.ChartScrollBar1->value(), 4982);
}

// The x axis taken from a time column: points stand at their time, the read-out names the
// time of the row, a zoom keeps to the rows; a column that is no x axis says so.
void TestMultiChart::xAxisFromAColumn()
{
    // A logger that paused between rows 3 and 4.
    QStringList rows;
    const double times[] = { 0, 0.1, 0.2, 5.0, 5.1, 5.2, 5.3 };
    for (int r = 0; r < 7; ++r) {
        rows << QStringLiteral("%1,%2,%3").arg(times[r]).arg(1000 + r).arg(r == 2 ? "x" : "1");
    }
    Fixture f(grid(rows, { "Time", "RPM", "Flag" }));
    TSetupMultigraph setup(f.session, f.view);
    chartRpmByTime(f, setup);
    QCOMPARE(f.view.series(1)->data()->at(3)->key, 5.0);
    QCOMPARE(f.view.Chart1->xAxis->range().lower, 0.0);
    QCustomPlot* c = f.view.Chart1;
    QTest::mouseMove(f.view.CursorLabel);
    QTest::mouseMove(c, QPoint(int(c->xAxis->coordToPixel(4.9)), 40));
    QApplication::processEvents();
    QCOMPARE(f.view.cursorRow(), 4);
    QCOMPARE(f.view.label(2)->text(), QStringLiteral("1003"));
    QCOMPARE(f.view.XValueLabel->text(), QStringLiteral("Time 5"));
    // Half-way in time between rows 3 and 4 is nearer row 3's time.
    QTest::mouseMove(c, QPoint(int(c->xAxis->coordToPixel(2.4)), 40));
    QCOMPARE(f.view.cursorRow(), 3);
    QVERIFY(f.prompts.notices.isEmpty());

    setup.XAxisBox->setCurrentIndex(setup.XAxisBox->findData(QStringLiteral("Flag")));
    setup.Button1->click();
    QCOMPARE(f.prompts.notices,
        QStringList { "The column \"Flag\" does not rise from row to row in numbers or clock "
                      "times: the charts keep to the rows." });
    QCOMPARE(f.view.series(1)->data()->at(3)->key, 3.0);
    QVERIFY(f.view.rowScale().byRows());
}

// A time column of clock texts is an x axis of their seconds, on past midnight; the read-out
// shows the row's clock text.
void TestMultiChart::xAxisFromAClockColumn()
{
    Fixture f(grid({ "23:59:59.500,1000", "23:59:59.750,1001", "00:00:00.000,1002",
                       "00:00:04.000,1003", "00:00:04.250,1004" },
        { "Time", "RPM" }));
    TSetupMultigraph setup(f.session, f.view);
    chartRpmByTime(f, setup);
    QVERIFY(f.prompts.notices.isEmpty());
    QVERIFY(f.view.rowScale().byClock());
    QCOMPARE(f.view.series(1)->data()->at(0)->key, 86399.5);
    QCOMPARE(f.view.series(1)->data()->at(3)->key, 86404.0);
    QCustomPlot* c = f.view.Chart1;
    QTest::mouseMove(f.view.CursorLabel);
    QTest::mouseMove(c, QPoint(int(c->xAxis->coordToPixel(86403.5)), 40));
    QApplication::processEvents();
    QCOMPARE(f.view.cursorRow(), 4);
    QCOMPARE(f.view.XValueLabel->text(), QStringLiteral("Time 00:00:04.000"));
    QCOMPARE(f.view.label(2)->text(), QStringLiteral("1003"));
}

// Shift+drag selects rows, shaded on all five charts, with each series' statistics beside
// them; a text cell is no value; Copy puts the table on the clipboard; Escape clears it.
void TestMultiChart::rangeStatistics()
{
    Fixture f;
    twoRuns(f.book);
    ChartSetup setup;
    setup.picks[0] = { { "RPM", nullptr }, { "RPM", &f.book.sheetAt(2) } };
    setup.picks[4] = { { "Time", nullptr } };
    f.view.resize(1100, 800);
    f.view.BuildCharts(setup);
    QApplication::processEvents();
    QCustomPlot* c = f.view.Chart2;
    QTest::mousePress(c, Qt::LeftButton, Qt::ShiftModifier, atRow(c, 3));
    QTest::mouseMove(c, atRow(c, 5));
    QTest::mouseMove(c, atRow(c, 6));
    QTest::mouseRelease(c, Qt::LeftButton, Qt::ShiftModifier, atRow(c, 6));
    QCOMPARE(f.view.selectedRange(), std::make_pair(3, 6));
    QVERIFY(!f.view.cursorHeld());
    QVERIFY(f.view.StatsDock->isVisible());
    QCOMPARE(f.view.StatsRange->text(), QStringLiteral("Rows 3 to 6, 4 rows"));
    for (int k = 1; k <= 5; ++k) {
        const auto* shade = qobject_cast<QCPItemRect*>(f.view.chart(k)->item(1));
        QVERIFY(shade && shade->visible());
        QCOMPARE(shade->topLeft->coords().x(), 1.5);
        QCOMPARE(shade->bottomRight->coords().x(), 5.5);
    }
    // run2's rows 3..6 hold LIMIT at row 4: three values, it stands at the row's end.
    QCOMPARE(f.view.statisticsText(),
        QStringLiteral("Series\tMinimum\tMaximum\tMean\tAt row 3\tAt row 6\r\n"
                       "RPM\t300\t600\t450\t300\t600\r\n"
                       "RPM [run2.csv]\t1003\t1006\t1004.6667\t1003\t1006\r\n"
                       "Time\t3\t6\t4.5\t3\t6\r\n"));
    f.view.StatsCopy->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), f.view.statisticsText());
    // Ctrl+C in the table copies the whole table too, not the cell it stands on.
    QGuiApplication::clipboard()->clear();
    f.view.StatsTable->setFocus();
    f.view.StatsTable->setCurrentCell(0, 1);
    QTest::keyClick(f.view.StatsTable, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), f.view.statisticsText());

    // The other run moved by two rows: its rows 1..4 stand at 3..6, the table follows.
    f.view.OffsetBox1->setValue(2);
    QCOMPARE(f.view.StatsTable->item(1, 1)->text(), QStringLiteral("1001"));
    QCOMPARE(f.view.StatsTable->item(1, 4)->text(), QStringLiteral("1001"));
    QCOMPARE(f.view.StatsTable->item(1, 5)->text(), QStringLiteral("LIMIT"));
    // Dragged leftwards: the same rows.
    QTest::mousePress(c, Qt::LeftButton, Qt::ShiftModifier, atRow(c, 6));
    QTest::mouseMove(c, atRow(c, 3));
    QTest::mouseRelease(c, Qt::LeftButton, Qt::ShiftModifier, atRow(c, 3));
    QCOMPARE(f.view.selectedRange(), std::make_pair(3, 6));

    // The second sheet closed: its row leaves the table, the range stays.
    f.book.setSheet(2);
    f.book.DeleteActiveSheet();
    f.book.setSheet(1);
    QApplication::processEvents();
    QCOMPARE(f.view.StatsTable->rowCount(), 2);
    QCOMPARE(f.view.StatsTable->item(1, 0)->text(), QStringLiteral("Time"));

    QTest::keyClick(&f.view, Qt::Key_Escape);
    QCOMPARE(f.view.selectedRange(), std::make_pair(0, 0));
    QVERIFY(!f.view.StatsDock->isVisible());
    QVERIFY(!qobject_cast<QCPItemRect*>(f.view.Chart1->item(1))->visible());
    QVERIFY(f.view.isVisible()); // the first Escape only clears
    QTest::keyClick(&f.view, Qt::Key_Escape);
    QVERIFY(!f.view.isVisible());
}

QTEST_MAIN(TestMultiChart)
#include "tst_multichart.moc"
