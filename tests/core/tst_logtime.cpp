// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/logtime.h"
#include "sheetfixtures.h"
#include "workbook/logimport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <cmath>

using namespace pelorix;

// Follows log times from single texts to whole columns. clockSeconds() reads one cell text;
// findTimeColumn() picks a sheet's time column, and its answer goes to logTimes() for the seconds
// of the rows and to logTimeText() for the text of one row. The sheets are small grids made in
// memory, except in the last test, which needs a real log and is skipped without one. Rows and
// columns count from 1, and column 0 means none.
class TestLogTime : public QObject {
    Q_OBJECT

    static double since1970(const QDate& date, const QTime& time)
    {
        // Taken as UTC, so the zone and summer time of the machine do not shift the expected
        // values.
        return double(QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch()) / 1000.0;
    }

    // The times as "%.3f" texts, "-" for none, so a fault shows every row at once.
    static QStringList texts(const std::vector<double>& times)
    {
        QStringList out;
        for (const double t : times) {
            out << (std::isfinite(t) ? QString::number(t, 'f', 3) : QStringLiteral("-"));
        }
        return out;
    }

private slots:
    void clockTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds"); // NaN: no clock time
        const double none = std::nan("");
        // 9 * 3600 + 5 * 60 + 7 = 32707.
        QTest::newRow("h:mm:ss") << "9:05:07" << 32707.0;
        QTest::newRow("milliseconds") << "14:15:46.020" << 51346.02;
        QTest::newRow("tenths, blanks around") << " 00:00:00.5 " << 0.5;
        // Without a date the hours may pass 23, as they count time elapsed; with a date, hour 24
        // is refused below.
        QTest::newRow("elapsed hours") << "100:00:00" << 360000.0;
        QTest::newRow("date and time")
            << "2024-05-01 12:00:00.250" << since1970({ 2024, 5, 1 }, { 12, 0, 0, 250 });
        // The empty QTime makes QDateTime start at midnight.
        QTest::newRow("the date of a midnight") << "2024-05-02" << since1970({ 2024, 5, 2 }, {});
        QTest::newRow("no seconds") << "14:15" << none;
        QTest::newRow("minute 60") << "14:60:00" << none;
        QTest::newRow("point without digits") << "14:15:46." << none;
        QTest::newRow("decimal comma") << "14:15:46,020" << none;
        QTest::newRow("am/pm") << "2:15:46 PM" << none;
        QTest::newRow("no such day") << "2024-02-30 12:00:00" << none;
        QTest::newRow("hour 24 of a date") << "2024-05-01 24:00:00" << none;
        QTest::newRow("a number") << "1.5" << none;
        QTest::newRow("a word") << "idle" << none;
        QTest::newRow("empty") << "" << none;
    }
    void clockTexts()
    {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        const std::optional<double> read = clockSeconds(text);
        // NaN in a row stands for "not a clock time", so the answer itself has to be absent.
        if (std::isnan(seconds)) {
            QVERIFY2(!read, qPrintable(QString::number(read.value_or(0))));
        } else {
            QVERIFY(read);
            QCOMPARE(*read, seconds);
        }
    }

    // A clock column's times rise past midnight; a small step back stays one; a row without a
    // clock gives none. The cells stay the texts they are.
    void timesOfAClockColumn()
    {
        // Two midnights pass here. 00:00:00.030 after 23:59:59.990 gains 86400 seconds, and
        // 01:00:00 after 23:00:00 gains a second day: 3600 + 172800 = 176400. The step from 1.000
        // back to 0.900 is too small for a new day, and the "x" row does not disturb the count.
        const QStringList rows { "23:59:59.950,1", "23:59:59.990,2", "00:00:00.030,3", "x,4",
            "00:00:01.000,5", "00:00:00.900,6", "23:00:00,7", "01:00:00,8" };
        const Worksheet sheet = grid(rows, { "Time", "RPM" });
        const QStringList before = dump(sheet);
        const TimeColumn time = findTimeColumn(sheet);
        QCOMPARE(time.col, 1);
        QVERIFY(time.clock);
        QCOMPARE(texts(logTimes(sheet, time)),
            QStringList({ "86399.950", "86399.990", "86400.030", "-", "86401.000", "86400.900",
                "169200.000", "176400.000" }));
        // The text shows the clock as the log has it, without the days added for logTimes().
        QCOMPARE(logTimeText(sheet, time, 3), QStringLiteral("00:00:00.030"));
        QCOMPARE(logTimeText(sheet, time, 4), QString());
        QCOMPARE(dump(sheet), before);

        // Dates rise by themselves, a midnight written as the date alone.
        const Worksheet dated
            = grid({ "2024-05-01 23:59:59,1", "2024-05-02,2", "2024-05-02 00:00:01.5,3" },
                { "Time", "RPM" });
        const double midnight = since1970({ 2024, 5, 2 }, {});
        // The expected seconds go through texts() too, so both sides are rounded alike.
        QCOMPARE(texts(logTimes(dated, findTimeColumn(dated))),
            texts({ midnight - 1, midnight, midnight + 1.5 }));
    }

    // Numbers count in the column's unit; a column named as a time of other texts is none.
    void timesOfANumberColumn()
    {
        const Worksheet sheet = grid({ "0,1", "200,2", "x,3" }, { "Time (msec)", "RPM" });
        const TimeColumn time = findTimeColumn(sheet);
        QCOMPARE(time.col, 1);
        QVERIFY(!time.clock);
        // 200 in a column of milliseconds is 0.2 seconds.
        QCOMPARE(texts(logTimes(sheet, time)), QStringList({ "0.000", "0.200", "-" }));
        QCOMPARE(logTimeText(sheet, time, 2), QStringLiteral("0.2 s"));
        const Worksheet words = grid({ "idle,1", "run,2" }, { "Time", "RPM" });
        // The heading fits, but no cell is a number or a clock time.
        QCOMPARE(findTimeColumn(words).col, 0);
        // Chosen by the user, such a column gives no time at all.
        QCOMPARE(texts(logTimes(words, timeColumnOf(words, 1))), QStringList({ "-", "-" }));
    }

    // The real logs are not part of the project; PELORIX_REAL_LOGS names a folder of them.
    void realLogWithAClock()
    {
        const QString folder = qEnvironmentVariable("PELORIX_REAL_LOGS");
        if (folder.isEmpty()) {
            QSKIP("PELORIX_REAL_LOGS is not set");
        }
        const QString path = QDir(folder).filePath(QStringLiteral("haltech_nsp_Log1118.csv"));
        if (!QFileInfo::exists(path)) {
            QSKIP("no Haltech log in PELORIX_REAL_LOGS");
        }
        Worksheet sheet;
        readLog(sheet, path, ImportOptions {});
        const TimeColumn time = findTimeColumn(sheet);
        QCOMPARE(sheet.ColumnHeading(time.col), QStringLiteral("Time"));
        QVERIFY(time.clock);
        QVERIFY(sheet.cell(1, time.col).isText());
        const std::vector<double> times = logTimes(sheet, time);
        QCOMPARE(int(times.size()), sheet.LastRow());
        // 14:15:46 as seconds of the day, 51346.
        QCOMPARE(times.front(), 14.0 * 3600 + 15 * 60 + 46);
        for (std::size_t i = 1; i < times.size(); ++i) {
            // A row without a time fails here as well, since no comparison with NaN is true. The
            // message gives the row, counted from 1.
            QVERIFY2(times[i] >= times[i - 1], qPrintable(QString::number(i + 1)));
        }
        QCOMPARE(logTimeText(sheet, time, sheet.LastRow()), QStringLiteral("14:16:03.560"));
    }
};

QTEST_GUILESS_MAIN(TestLogTime)
#include "tst_logtime.moc"
