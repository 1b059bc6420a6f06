// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/pullfinder.h"
#include "core/logtime.h"
#include "samplelog.h"
#include "sheetfixtures.h"
#include "workbook/logimport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

using namespace pelorix;

namespace {

// Idle, a pull, a lift of the throttle, a second pull, a shift at full throttle inside the
// second one, a run at full throttle with the RPM falling, a short run and one below 2000 rpm.
Worksheet twoPullsAndALift()
{
    QStringList rows;
    auto add = [&](double tps, const QString& rpm) {
        rows << QStringLiteral("%1,%2").arg(tps).arg(rpm);
    };
    add(0, "900");
    add(5, "950");
    for (int i = 0; i < 6; ++i) {
        add(100, QString::number(2500 + 500 * i)); // rows 3-8
    }
    add(30, "5100"); // the lift, rows 9-10
    add(30, "5200");
    for (int i = 0; i < 6; ++i) {
        add(98, QString::number(3000 + 400 * i)); // rows 11-16
    }
    add(99, "4000"); // shift: rows 17-20 rise again from here, with a jitter of 40 rpm
    add(99, "4300");
    add(99, "4260");
    add(99, "4900");
    add(100, "4500"); // rows 21-23 fall at full throttle
    add(100, "4400");
    add(100, "4300");
    add(10, "3000");
    add(95, "3100"); // rows 25-26: too short
    add(95, "3200");
    add(10, "1200");
    for (int i = 0; i < 5; ++i) {
        add(100, QString::number(1200 + 150 * i)); // rows 28-32: below the floor
    }
    add(100, "open"); // row 33: no number
    return grid(rows, { "TPS", "RPM" });
}

QStringList found(const Worksheet& sheet, PullRule rule)
{
    rule.throttleCol = 1;
    rule.rpmCol = 2;
    QStringList out;
    for (const Pull& p : findPulls(sheet, rule)) {
        out << QStringLiteral("%1-%2").arg(p.firstRow).arg(p.lastRow);
    }
    return out;
}

} // namespace

class TestPulls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void rules_data();
    void rules();
    void onTheSampleLog();
    void columnsByName();
    void realLogs();
};

void TestPulls::rules_data()
{
    QTest::addColumn<double>("minThrottle");
    QTest::addColumn<double>("minRpm");
    QTest::addColumn<int>("minRows");
    QTest::addColumn<double>("rpmDip");
    QTest::addColumn<QStringList>("pulls");
    QTest::newRow("defaults: the lift parts the pulls, the shift parts the second")
        << 90.0 << 2000.0 << 4 << 100.0 << QStringList { "3-8", "11-16", "17-20" };
    QTest::newRow("a low throttle level takes the lift into the first")
        << 20.0 << 2000.0 << 4 << 100.0 << QStringList { "3-10", "11-16", "17-20" };
    QTest::newRow("short runs count")
        << 90.0 << 2000.0 << 2 << 100.0 << QStringList { "3-8", "11-16", "17-20", "25-26" };
    QTest::newRow("a low floor takes the slow pull")
        << 90.0 << 1000.0 << 5 << 100.0 << QStringList { "3-8", "11-16", "28-32" };
    QTest::newRow("longer than any") << 90.0 << 2000.0 << 7 << 100.0 << QStringList {};
    // No dip allowed: the jitter parts the third pull.
    QTest::newRow("never falling")
        << 90.0 << 2000.0 << 2 << 0.0 << QStringList { "3-8", "11-16", "17-18", "19-20", "25-26" };
    // A dip as large as the shift joins the second pull to the third and the fall after it.
    QTest::newRow("a dip past the shift")
        << 90.0 << 2000.0 << 4 << 1500.0 << QStringList { "3-8", "11-23" };
}

void TestPulls::rules()
{
    QFETCH(double, minThrottle);
    QFETCH(double, minRpm);
    QFETCH(int, minRows);
    QFETCH(double, rpmDip);
    QFETCH(QStringList, pulls);
    PullRule rule;
    rule.minThrottle = minThrottle;
    rule.minRpm = minRpm;
    rule.minRows = minRows;
    rule.rpmDip = rpmDip;
    QCOMPARE(found(twoPullsAndALift(), rule), pulls);
}

void TestPulls::onTheSampleLog()
{
    Worksheet sheet;
    readLog(sheet, sampleLogPath(), ImportOptions {});
    PullRule rule;
    rule.throttleCol = guessThrottleColumn(sheet);
    rule.rpmCol = guessRpmColumn(sheet);
    QCOMPARE(sheet.ColumnHeading(rule.throttleCol), QStringLiteral("TPS"));
    QCOMPARE(sheet.ColumnHeading(rule.rpmCol), QStringLiteral("RPM"));
    const std::vector<Pull> pulls = findPulls(sheet, rule);
    // Through the gears, five times over.
    QCOMPARE(int(pulls.size()), 29);
    QCOMPARE(pulls.front().firstRow, 210);
    QCOMPARE(pulls.front().lastRow, 261);
    QCOMPARE(pulls.front().startRpm, 2013.0);
    QCOMPARE(pulls.front().topRpm, 6788.0);
    QCOMPARE(pullFilter(sheet, rule), QStringLiteral("[TPS] >= 90 and [RPM] > 2000"));
    const TimeColumn time = findTimeColumn(sheet);
    QCOMPARE(time.col, 1);
    QCOMPARE(time.seconds, 1.0);
}

void TestPulls::columnsByName()
{
    const QStringList headings { "Timing Advance (degrees)", "Time (msec)",
        "PLX Engine Speed (rpm)", "Accelerator Pedal Position (%)", "Clock" };
    const Worksheet sheet = grid({ "14,0,860,3,12:00:01", "12,198,841,4,12:00:02" }, headings);
    QCOMPARE(guessRpmColumn(sheet), 3);
    QCOMPARE(guessThrottleColumn(sheet), 4);
    QCOMPARE(findTimeColumn(sheet).col, 2);
    QCOMPARE(findTimeColumn(sheet).seconds, 0.001);
    // The unit says it, where the log gives one; "sec.ms" is seconds.
    Worksheet units = grid({ "0,1", "0.05,2" }, { "TimeStamp", "nmot_w" });
    units.setColumnUnit(1, QStringLiteral("sec.ms"));
    QCOMPARE(findTimeColumn(units).seconds, 1.0);
    QCOMPARE(guessRpmColumn(units), 2);
    units.setColumnUnit(1, QStringLiteral("ms"));
    QCOMPARE(findTimeColumn(units).seconds, 0.001);
    // A column named as a time that holds clock texts is the log's time too.
    const Worksheet clock = grid({ "12:00:01,1", "12:00:02,2" }, { "Time", "RPM" });
    QCOMPARE(findTimeColumn(clock).col, 1);
    QVERIFY(findTimeColumn(clock).clock);
}

// The real logs are not part of the project; PELORIX_REAL_LOGS names a folder of them.
void TestPulls::realLogs()
{
    const QString folder = qEnvironmentVariable("PELORIX_REAL_LOGS");
    if (folder.isEmpty()) {
        QSKIP("PELORIX_REAL_LOGS is not set");
    }
    const QString me7 = QDir(folder).filePath(QStringLiteral("me7logger_1.8T.csv"));
    if (!QFileInfo::exists(me7)) {
        QSKIP("no ME7 log in PELORIX_REAL_LOGS");
    }
    Worksheet sheet;
    readLog(sheet, me7, ImportOptions {});
    PullRule rule;
    rule.throttleCol = guessThrottleColumn(sheet);
    rule.rpmCol = guessRpmColumn(sheet);
    QCOMPARE(sheet.ColumnHeading(rule.throttleCol), QStringLiteral("wped_w"));
    QCOMPARE(sheet.ColumnHeading(rule.rpmCol), QStringLiteral("nmot_w"));
    // One pull from 2000 rpm up, which the logger's jitter of a few rpm once parted into six.
    const std::vector<Pull> pulls = findPulls(sheet, rule);
    QCOMPARE(int(pulls.size()), 1);
    QCOMPARE(pulls.front().firstRow, 65);
    QVERIFY(pulls.front().rows() > 200);
    QCOMPARE(findTimeColumn(sheet).seconds, 1.0);
}

QTEST_GUILESS_MAIN(TestPulls)
#include "tst_pulls.moc"
