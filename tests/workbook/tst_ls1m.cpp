// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/numbers.h"
#include "scriptedprompts.h"
#include "sheetfixtures.h"
#include "testfiles.h"
#include "workbook/logimport.h"
#include "workbook/ls1m.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

using namespace pelorix;

namespace {

const QString version1 = QStringLiteral(
    "Possible LS1m CSV File Detected, Wish to Convert to a usable format? [version1]");
const QString version2 = QStringLiteral(
    "Possible LS1m CSV File Detected, Wish to Convert to a usable format? [version2]");
const QByteArray version1Log = "Time,RPM,MAP,Gear\n"
                               "LS1m log,2024,,\n"
                               "Time,Engine Speed,Manifold,\n"
                               "s,rpm,kPa,x\n"
                               "1,2,3,4\n"
                               "min,0,max,0\n"
                               "0.1,800,35,1\n"
                               "0.2,900,40,2\n";

const QByteArray version2Log = "Time,RPM,MAP\n"
                               "Logger,LS1m,v2\n"
                               "Date,x,y\n"
                               "a,b,c\n"
                               "Time,RPM,Manifold Pressure\n"
                               "0.1,800,35\n"
                               "0.2,900,40\n";

const QByteArray shortLog = "Time,RPM\n0.1,800\n0.2,900\n";

} // namespace

class TestLs1m : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void conversion_data();
    void conversion();
    void cancelKeepsSheetAsImported_data();
    void cancelKeepsSheetAsImported();
    void version2WidthBeforeShortHeadings();
    void columnsBeyondTheLimits();

private:
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("log.csv"));
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLs1m::initTestCase() { QStandardPaths::setTestModeEnabled(true); }

QString TestLs1m::write(const QByteArray& bytes, const QString& name)
{
    m_dir = std::make_unique<QTemporaryDir>();
    return writeFileIn(*m_dir, name, bytes);
}

void TestLs1m::conversion_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QList<int>>("widths");

    // Row 5 holds only text and zeros, row 4 numbers: version 1 all the same. Column 4 has
    // no name in row 2 and keeps its heading, so the short-heading width applies to it.
    QTest::newRow("version 1") << version1Log << QStringList { version1 }
                               << QStringList { "Time s", "Engine Speed rpm", "Manifold kPa",
                                      "Gear" }
                               << QStringList { "1,1 #0.1", "2,1 #0.2", "1,2 #800", "2,2 #900",
                                      "1,3 #35", "2,3 #40", "1,4 #1", "2,4 #2" }
                               << QList<int> { 2160, 5760, 4320, 2400 };
    QTest::newRow("version 2") << version2Log << QStringList { version2 }
                               << QStringList { "Time ", "RPM ", "Manifold Pressure " }
                               << QStringList { "1,1 #0.1", "2,1 #0.2", "1,2 #800", "2,2 #900",
                                      "1,3 #35", "2,3 #40" }
                               << QList<int> { 5400, 2400, 6480 };
    QTest::newRow("numbers in rows 2 and 5: no question")
        << QByteArray("Time,RPM\n0,800\n0.1,810\n0.2,820\n0.3,830\n0.4,840\n") << QStringList {}
        << QStringList { "Time", "RPM" }
        << QStringList { "1,1 #0", "2,1 #0.1", "3,1 #0.2", "4,1 #0.3", "5,1 #0.4", "1,2 #800",
               "2,2 #810", "3,2 #820", "4,2 #830", "5,2 #840" }
        << QList<int> { 2400, 2400 };
    QTest::newRow("numbers in rows 1 and 5, none in row 2: no question")
        << QByteArray("A,B\n1,2\nx,y\nx,y\nx,y\n5,6\n") << QStringList {}
        << QStringList { "A", "B" }
        << QStringList { "1,1 #1", "2,1 Tx", "3,1 Tx", "4,1 Tx", "5,1 #5", "1,2 #2", "2,2 Ty",
               "3,2 Ty", "4,2 Ty", "5,2 #6" }
        << QList<int> { 2400, 2400 };
    // Row 5 is empty, so the question comes; OK drops every row, and with no column left
    // holding data the short-heading widths reach none.
    QTest::newRow("fewer than five rows: version 1")
        << shortLog << QStringList { version1 } << QStringList { "0.2 ", "900 " } << QStringList {}
        << QList<int> { 4320, 4320 };
}

void TestLs1m::conversion()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, headings);
    QFETCH(QStringList, cells);
    QFETCH(QList<int>, widths);

    Worksheet sheet;
    readLog(sheet, write(file), {});
    QTemporaryDir install;
    InstallRec settings;
    settings.installFolder = install.path();
    ScriptedPrompts prompts;
    finishImport(sheet, settings, prompts);
    QCOMPARE(prompts.questions, questions);
    for (const Prompts::Buttons b : std::as_const(prompts.buttonsAsked)) {
        QCOMPARE(b, Prompts::Buttons::OkCancel);
    }
    QCOMPARE(headingList(sheet), headings);
    QCOMPARE(cellList(sheet), cells);
    QCOMPARE(widthList(sheet), widths);
}

void TestLs1m::cancelKeepsSheetAsImported_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("question");
    QTest::newRow("version 1") << version1Log << version1;
    QTest::newRow("version 2") << version2Log << version2;
    QTest::newRow("fewer than five rows") << shortLog << version1;
}

void TestLs1m::cancelKeepsSheetAsImported()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, question);

    const QString path = write(file);
    Worksheet imported;
    readLog(imported, path, {});
    Worksheet sheet;
    readLog(sheet, path, {});

    // A list that would change every width if it were applied.
    QTemporaryDir install;
    QFile list(install.filePath(QStringLiteral("autowidth.dat")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("9999\r\n9999\r\n9999\r\n9999\r\n");
    list.close();
    InstallRec settings;
    settings.installFolder = install.path();

    ScriptedPrompts prompts;
    prompts.defaultAnswer = false;
    finishImport(sheet, settings, prompts);
    QCOMPARE(prompts.questions, QStringList { question });
    QCOMPARE(headingList(sheet), headingList(imported));
    QCOMPARE(cellList(sheet), cellList(imported));
    // Neither the short-heading widths nor the list: the widths the reading gave.
    QCOMPARE(widthList(sheet), widthList(imported));
    QVERIFY(!widthList(sheet).contains(2400));
}

void TestLs1m::version2WidthBeforeShortHeadings()
{
    Worksheet sheet;
    readLog(sheet, write(version2Log), {});
    ScriptedPrompts prompts;
    QVERIFY(CheckLs1m(sheet, prompts));
    // "RPM " counts its blank: 360 x 4, tripled.
    QCOMPARE(sheet.ColumnHeading(2), QStringLiteral("RPM "));
    QCOMPARE(sheet.ColumnWidth(2), std::int16_t(4320));
}

void TestLs1m::columnsBeyondTheLimits()
{
    // 102 columns. Row 5 has numbers only from column 51 on, which the count does not see.
    const int cols = 102;
    QList<QByteArray> lines(7);
    QByteArray heading;
    for (int c = 1; c <= cols; ++c) {
        const QByteArray n = QByteArray::number(c);
        const QByteArray sep = c > 1 ? "," : "";
        heading += sep + "H" + n;
        lines[0] += sep + "x";
        lines[1] += sep + "N" + n;
        lines[2] += sep + "u" + n;
        lines[3] += sep + "y";
        lines[4] += sep + (c <= 50 ? QByteArray("t") : QByteArray("7"));
        lines[5] += sep + n;
        lines[6] += sep + QByteArray::number(10 * c);
    }
    Worksheet sheet;
    readLog(sheet, write(heading + "\n" + lines.join("\n") + "\n"), {});
    const std::int16_t width101 = sheet.ColumnWidth(101);

    ScriptedPrompts prompts;
    QVERIFY(CheckLs1m(sheet, prompts));
    QCOMPARE(prompts.questions, QStringList { version1 });

    QCOMPARE(sheet.ColumnHeading(1), QStringLiteral("N1 u1"));
    QCOMPARE(sheet.ColumnHeading(100), QStringLiteral("N100 u100"));
    QCOMPARE(sheet.ColumnWidth(100), std::int16_t(3240));
    QCOMPARE(sheet.CellNumber(1, 100), 100.0);
    QCOMPARE(sheet.CellNumber(2, 100), 1000.0);
    QVERIFY(sheet.isEmpty(3, 100));

    // Column 101 on: neither converted nor moved up.
    for (int c = 101; c <= cols; ++c) {
        QCOMPARE(sheet.ColumnHeading(c), QStringLiteral("H%1").arg(c));
        QCOMPARE(sheet.CellText(1, c), QStringLiteral("x"));
        QCOMPARE(sheet.CellText(2, c), QStringLiteral("N%1").arg(c));
        QCOMPARE(sheet.CellNumber(6, c), double(c));
        QCOMPARE(sheet.CellNumber(7, c), double(10 * c));
    }
    QCOMPARE(sheet.ColumnWidth(101), width101);
    QCOMPARE(sheet.LastRow(), 7);
}

QTEST_GUILESS_MAIN(TestLs1m)
#include "tst_ls1m.moc"
