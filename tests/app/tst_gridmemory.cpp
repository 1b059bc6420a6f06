// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace pelorix;

// The grid kept a few bytes for every row of the sheet, whatever the sheet held: a workbook of
// two cells 300 million rows apart took the window past 2.4 GB, and its scrolling went wrong
// past 2^31 pixels. Each file is shown with the address space held to 1.5 GiB (the program's
// libraries take most of it), and its far cell is reached and read in the grid.
class TestGridMemory : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        runFixtureScript(QStringLiteral("tests/workbook/data/make_farbooks.py"), m_dir.path());
    }

    void farCellsInTheGrid_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("cells"); // stored, headings included
        QTest::newRow("xlsx, rows 2 and 300,000,000")
            << "far.xlsx"
            << "end 299999999 1 row 299999999 cell far" << 3;
        QTest::newRow("eight such columns") << "far8.xlsx"
                                            << "end 299999999 8 row 299999999 cell far" << 24;
        QTest::newRow("ods, rows repeated between")
            << "far.ods"
            << "end 299999999 1 row 299999999 cell far" << 3;
    }

    void farCellsInTheGrid()
    {
        QFETCH(QString, name);
        QFETCH(QString, end);
        QFETCH(int, cells);
        QProcess grid;
        grid.start(QCoreApplication::applicationDirPath() + QStringLiteral("/gridunderlimit"),
            { QStringLiteral("1536"), m_dir.filePath(name) });
        QVERIFY(grid.waitForFinished(240000));
        const QStringList out = QString::fromUtf8(grid.readAllStandardOutput()).split(u'\n');
        qInfo().noquote() << name << out.filter(QStringLiteral("Vm")).join(u' ');
        QCOMPARE(out.mid(0, 5),
            (QStringList { "rows 299999999", end, "home 1 1 row 1 cell near",
                "bottom row 300000099", "held 65536 rows" }));
        QCOMPARE(grid.exitCode(), 0);
        // What the program may keep for such a file: 64 MB and 64 bytes a stored cell.
        const QRegularExpression peak(QStringLiteral("^VmHWM: (\\d+) kB$"));
        const QStringList peaks = out.filter(peak);
        QCOMPARE(peaks.size(), 1);
        const qint64 resident = peak.match(peaks.front()).captured(1).toLongLong() * 1024;
        QVERIFY2(resident <= (qint64(64) << 20) + 64 * cells, qPrintable(peaks.front()));
    }
};

QTEST_GUILESS_MAIN(TestGridMemory)
#include "tst_gridmemory.moc"
