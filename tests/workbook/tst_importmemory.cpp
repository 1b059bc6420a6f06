// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace pelorix;

// Files of a few kilobytes that declare a vast sheet, imported with the address space held to
// 512 MiB: each fits, because the sheet keeps what the file holds, not what it declares.
class TestImportMemory : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        runFixtureScript(QStringLiteral("tests/workbook/data/make_farbooks.py"), m_dir.path());

        // A wide line, many short ones, then a wide line again: every column's two cells lie
        // ten thousand rows apart.
        QByteArray wide;
        for (int k = 1; k <= 10000; ++k) {
            wide += (k > 1 ? "," : "") + QByteArray::number(k);
        }
        QByteArray log = "Time\n" + wide + "\n";
        for (int k = 0; k < 10000; ++k) {
            log += "1\n";
        }
        writeFileIn(m_dir, QStringLiteral("widegapwide.csv"), log + wide + "\n");

        // A heading line of three million fields and nothing else.
        QByteArray heading = "Time";
        heading.reserve(6'000'010);
        for (int k = 1; k < 3'000'000; ++k) {
            heading += ",x";
        }
        writeFileIn(m_dir, QStringLiteral("heading.csv"), heading + "\n");
    }

    void fitsWhatTheFileHolds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("cells"); // row, column of the cells to read
        QTest::addColumn<QStringList>("seen");
        QTest::newRow("xlsx, rows 2 and 300,000,000")
            << "far.xlsx" << QStringList { "1", "1", "299999999", "1" }
            << QStringList { "rows 299999999 cols 1", "cell 4:near", "cell 3:far" };
        QTest::newRow("eight such columns")
            << "far8.xlsx" << QStringList { "1", "1", "299999999", "8" }
            << QStringList { "rows 299999999 cols 8", "cell 4:near", "cell 3:far" };
        QTest::newRow("ods, rows repeated between")
            << "far.ods" << QStringList { "1", "1", "299999999", "1" }
            << QStringList { "rows 299999999 cols 1", "cell 4:near", "cell 3:far" };
        // The text is cut to what a workbook cell holds and stored once for all 350 cells.
        QTest::newRow("one long text in 350 cells")
            << "shared.xlsx" << QStringList { "1", "1", "350", "1" }
            << QStringList { "rows 350 cols 1", "cell 32767:xxxxxxxxxxxxxxxx",
                   "cell 32767:xxxxxxxxxxxxxxxx" };
        QTest::newRow("wide, gap, wide")
            << "widegapwide.csv" << QStringList { "1", "10000", "10002", "10000", "5000", "2" }
            << QStringList { "rows 10002 cols 10000", "cell 5:10000", "cell 5:10000", "cell 0:" };
        QTest::newRow("a heading of three million fields")
            << "heading.csv" << QStringList { "0", "1", "0", "3000000" }
            << QStringList { "rows 0 cols 0", "cell 4:Time", "cell 1:x" };
    }

    void fitsWhatTheFileHolds()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, seen);
        QProcess import;
        import.start(QCoreApplication::applicationDirPath() + QStringLiteral("/importunderlimit"),
            QStringList { QStringLiteral("512"), m_dir.filePath(name) } + cells);
        QVERIFY(import.waitForFinished(240000));
        const QStringList out = QString::fromUtf8(import.readAllStandardOutput()).split(u'\n');
        qInfo().noquote() << name << out.filter(QStringLiteral("Vm")).join(u' ');
        QCOMPARE(out.mid(0, seen.size()), seen);
        QCOMPARE(import.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestImportMemory)
#include "tst_importmemory.moc"
