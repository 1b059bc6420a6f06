// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/workbook.h"
#include "testfiles.h"
#include "workbook/logimport.h"

#include <QTemporaryDir>
#include <QTest>
#include <atomic>

using namespace pelorix;

class TestImportCancel : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;

private slots:
    void cancelStopsEveryPhase_data()
    {
        QTest::addColumn<QByteArray>("log");
        QByteArray heading;
        for (int i = 0; i < 20000; ++i) {
            heading += "Channel" + QByteArray::number(i) + ',';
        }
        heading += "Last\n";
        QByteArray rows = "Time,RPM\n";
        for (int i = 0; i < 200000; ++i) {
            rows += QByteArray::number(i) + ',' + QByteArray::number(900 + i % 50) + '\n';
        }
        QTest::newRow("a long heading line") << heading;
        QTest::newRow("data lines") << rows;
    }

    // Cancel during a long heading line went unheard: the import ran on through every field
    // before it looked at the flag, and reported no progress while it did.
    void cancelStopsEveryPhase()
    {
        QFETCH(QByteArray, log);
        const QString path = m_tmp.filePath(QStringLiteral("long.csv"));
        writeBytes(path, log);

        std::atomic<bool> cancel = false;
        ImportControl control;
        control.cancel = &cancel;
        std::int64_t cancelledAt = -1;
        std::int64_t reportsAfter = 0;
        control.progress = [&](std::int64_t done, std::int64_t total) {
            QCOMPARE(total, std::int64_t(log.size()));
            if (cancel) {
                ++reportsAfter;
            } else if (done < total) {
                cancelledAt = done;
                cancel = true;
            }
        };
        Worksheet sheet;
        QVERIFY_THROWS_EXCEPTION(ImportCancelled, readLog(sheet, path, {}, control));
        QVERIFY(cancelledAt >= 0);
        QCOMPARE(reportsAfter, 0);

        // The same file reads whole afterwards.
        Worksheet again;
        readLog(again, path, {});
        QVERIFY(again.ColumnHeading(2).size() > 0);
    }
};

QTEST_GUILESS_MAIN(TestImportCancel)
#include "tst_importcancel.moc"
