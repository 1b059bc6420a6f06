// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "core/workbook.h"
#include "report/trendreport.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <unistd.h>

using namespace pelorix;

namespace {

// Short labels in place of colour texts: the report copies them unchanged, so every line
// shows which position it took.
const ReportColors labels = { QStringLiteral("title"), QStringLiteral("S"), QStringLiteral("D"),
    QStringLiteral("U"), QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3"),
    QStringLiteral("F4"), QStringLiteral("TOP") };

// The report ends its lines with CR LF, and the comparisons are byte for byte, so the helpers
// below repeat those line ends exactly. headingRowAndOneDataRow spells this opening out in full,
// so a slip in the constant cannot hide there.
const QByteArray tableStart = "<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" "
                              "style=\"border-collapse: collapse\" bordercolor=\"#111111\" "
                              "width=\"100%\" id=\"AutoNumber1\">\r\n";

// The text goes in unchanged: a caller that expects a character reference has to pass it already
// written out, as in "T&lt;1&gt;". Heading cells have this form whether or not the bold option is
// set.
QByteArray boldCell(const QByteArray& background, const QByteArray& font, const QByteArray& text)
{
    return "<td bgcolor=\"" + background + "\"><b><font color=\"" + font + "\">" + text
        + "</font></b></td>\r\n";
}

// The form of a data cell while the bold option is off; it differs from boldCell only in lacking
// the b element.
QByteArray plainCell(const QByteArray& background, const QByteArray& font, const QByteArray& text)
{
    return "<td bgcolor=\"" + background + "\"><font color=\"" + font + "\">" + text
        + "</font></td>\r\n";
}

// Takes finished cells. An empty list still gives the opening and closing row lines, which is what
// emptySheetHasOneEmptyRow expects.
QByteArray row(const QList<QByteArray>& cells)
{
    QByteArray bytes = "<tr>\r\n";
    for (const QByteArray& c : cells) {
        bytes += c;
    }
    return bytes + "</tr>\r\n";
}

// Takes finished rows, the heading row first, and adds no title lines; those stand before the
// table.
QByteArray table(const QList<QByteArray>& rows)
{
    QByteArray bytes = tableStart;
    for (const QByteArray& r : rows) {
        bytes += r;
    }
    return bytes + "</table>\r\n";
}

// Writes the report to a fresh temporary folder and returns the file's bytes. They are read before
// the folder is removed, because the return value is built before dir is destroyed. An exception
// from writeTrendReport is not caught here and leaves the calling test.
QByteArray reportOf(const Worksheet& sheet, const ReportColors& colors = labels,
    const ReportOptions& options = {}, int threads = 0)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.html"));
    ReportControl control;
    control.threads = threads;
    writeTrendReport(sheet, colors, options, path, control);
    return readBytes(path);
}

// "n:5" a number cell, "t:abc" a text cell, "" an empty cell.
void putCell(Worksheet& sheet, int r, int c, const QString& code)
{
    // The first two characters are the prefix and mid(2) is the value. A code with neither prefix
    // sets nothing, so the cell stays as it was.
    if (code.startsWith(QLatin1String("n:"))) {
        sheet.setCellNumber(r, c, code.mid(2).toDouble());
    } else if (code.startsWith(QLatin1String("t:"))) {
        sheet.setCellText(r, c, code.mid(2));
    }
}

// The cell texts of the report, line by line, in file order.
QStringList cellTexts(const QByteArray& report)
{
    // Works because a cell takes exactly one line: the greedy group runs to the last closing font
    // tag of that line, and the CR left by the split lies outside the match. An empty cell gives
    // an empty string, so positions stay in step with backgrounds(). References such as &lt; are
    // not turned back into characters.
    static const QRegularExpression cell(QStringLiteral("<font color=\"[^\"]*\">(.*)</font>"));
    QStringList texts;
    for (const QByteArray& line : report.split('\n')) {
        const QRegularExpressionMatch m = cell.match(QString::fromUtf8(line));
        if (m.hasMatch()) {
            texts << m.captured(1);
        }
    }
    return texts;
}

QStringList backgrounds(const QByteArray& report)
{
    // Looks at cell openings only, so bold and plain cells both count. The result runs row by row
    // from the heading row: with three columns, the first data row starts at index 3.
    static const QRegularExpression cell(QStringLiteral("<td bgcolor=\"([^\"]*)\">"));
    QStringList found;
    for (const QByteArray& line : report.split('\n')) {
        const QRegularExpressionMatch m = cell.match(QString::fromUtf8(line));
        if (m.hasMatch()) {
            found << m.captured(1);
        }
    }
    return found;
}

QStringList filesIn(const QString& folder)
{
    // Hidden files are listed too, so a temporary file left behind under a dotted name would also
    // fail the tests that compare this list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Most tests fill a Worksheet in memory, write its report and compare the file's bytes or the
// texts and backgrounds picked out of it. The later ones check the size calculation, failures,
// cancelling and progress. A slot whose name ends in _data supplies the rows that the slot of the
// same name reads with QFETCH. Each test makes its own sheet and folder, so they do not depend on
// one another's order.
class TstTrendReport : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test and points QStandardPaths at test locations, away from the
    // user's own settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The whole file is written out by hand here, without the helpers, so this test also anchors
    // what they build. The data row is "S" because no data row stands above it, and the first
    // column takes font F2.
    void headingRowAndOneDataRow()
    {
        Worksheet sheet;
        sheet.setColumnHeading(1, QStringLiteral("Time"));
        sheet.setColumnHeading(2, QStringLiteral("RPM"));
        sheet.setCellNumber(1, 1, 1.5);
        sheet.setCellText(1, 2, QStringLiteral("idle"));
        const QByteArray expected
            = "<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" style=\"border-collapse: "
              "collapse\" bordercolor=\"#111111\" width=\"100%\" id=\"AutoNumber1\">\r\n"
              "<tr>\r\n"
              "<td bgcolor=\"TOP\"><b><font color=\"F2\">Time</font></b></td>\r\n"
              "<td bgcolor=\"TOP\"><b><font color=\"F3\">RPM</font></b></td>\r\n"
              "</tr>\r\n"
              "<tr>\r\n"
              "<td bgcolor=\"S\"><font color=\"F2\">1.5</font></td>\r\n"
              "<td bgcolor=\"S\"><font color=\"F3\">idle</font></td>\r\n"
              "</tr>\r\n"
              "</table>\r\n";
        QCOMPARE(reportOf(sheet), expected);
    }

    void comparisonWithTheCellAbove_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("expected"); // background of each data row

        // 3 has no data row above and gives S, 3 under 3 gives S, 2 under 3 gives D and 5 under 2
        // gives U.
        QTest::newRow("same, down, up") << QStringList { "n:3", "n:3", "n:2", "n:5" } << "SSDU";
        // The 3 stands under 5 and gives D; measured against the first row's 1 it would give U.
        QTest::newRow("the row directly above, not the first")
            << QStringList { "n:1", "n:5", "n:3" } << "SUD";
        QTest::newRow("a lone data row is same") << QStringList { "n:7" } << "S";
        QTest::newRow("1 and 1.0 are equal") << QStringList { "n:1", "t:1.0", "t:+1" } << "SSS";
        // Different texts give S because the comparison is between numbers read from them, not
        // between the characters.
        QTest::newRow("texts without numbers are equal")
            << QStringList { "t:abc", "t:xyz" } << "SS";
        // The text ranks below 5 and above -1, so both steps go down.
        QTest::newRow("a text under a positive number is down")
            << QStringList { "n:5", "t:abc", "n:-1" } << "SDD";
        // The empty cell falls from 5 to 0 and the next one rises from 0 to 5. Skipping the gap
        // would give S in the last row instead.
        QTest::newRow("an empty cell counts 0") << QStringList { "n:5", "", "n:5" } << "SDU";
        // "12:30:05" reads as 12, so the 12 below it is the same; "13 kg" reads as 13 and is up.
        // "1,234" stops at the comma and reads as 1, which is down; read as 1234 it would be up.
        QTest::newRow("time and unit texts by their leading number")
            << QStringList { "t:12:30:05", "n:12", "t:13 kg", "t:1,234" } << "SSUD";
        // -3 lies below -2, and -2.5 lies above -3, so the sign takes part in the comparison and
        // not just the size.
        QTest::newRow("negative numbers") << QStringList { "n:-2", "n:-3", "t:-2.5" } << "SDU";
    }

    void comparisonWithTheCellAbove()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, expected);
        Worksheet sheet;
        // A second column holds data in every row, so an empty cell above stays inside the sheet.
        QList<QByteArray> rows { row({ boldCell("TOP", "F2", ""), boldCell("TOP", "F3", "") }) };
        for (int r = 1; r <= cells.size(); ++r) {
            // The list counts from 0 and sheet rows from 1.
            putCell(sheet, r, 1, cells[r - 1]);
            sheet.setCellNumber(r, 2, 1);
            // The shown text is taken from CellText, so a failure here points at the background or
            // at text that differs from the sheet's own. The second column is 1 throughout and
            // therefore stays "S".
            rows << row(
                { plainCell(expected.mid(r - 1, 1).toLatin1(), "F2", sheet.CellText(r, 1).toUtf8()),
                    plainCell("S", "F3", "1") });
        }
        QCOMPARE(reportOf(sheet), table(rows));
    }

    // The two columns move in opposite directions, 1 to 2 and 9 to 8, so a comparison with the
    // neighbouring column or with the wrong row would show in the last two backgrounds.
    void eachColumnComparesWithItsOwnCellAbove()
    {
        Worksheet sheet;
        sheet.setCellNumber(1, 1, 1);
        sheet.setCellNumber(1, 2, 9);
        sheet.setCellNumber(2, 1, 2);
        sheet.setCellNumber(2, 2, 8);
        QCOMPARE(backgrounds(reportOf(sheet)), (QStringList { "TOP", "TOP", "S", "S", "U", "D" }));
    }

    void comparisonUsesTheShownText()
    {
        // 0.1 + 0.2 shows as 0.3, so it equals a cell 0.3; 1 + 2^-52 shows as 1.
        Worksheet sheet;
        sheet.setCellNumber(1, 1, 0.3);
        // In binary floating point this sum is slightly larger than 0.3, so comparing the stored
        // values would give "U".
        sheet.setCellNumber(2, 1, 0.1 + 0.2);
        sheet.setCellNumber(3, 1, 1);
        // The added amount is the gap between 1 and the next double, the smallest step up that a
        // stored value can take from 1.
        sheet.setCellNumber(4, 1, 1 + std::ldexp(1.0, -52));
        const QByteArray report = reportOf(sheet);
        QCOMPARE(cellTexts(report), (QStringList { "", "0.3", "0.3", "1", "1" }));
        QCOMPARE(backgrounds(report), (QStringList { "TOP", "S", "S", "U", "S" }));
    }

    // Nine columns carry the four font colours round twice and one further: columns 1 to 4 take
    // F2, F3, F4 and F1, column 5 starts again at F2, and so does column 9. Heading and data cells
    // of a column share the font.
    void fontColoursRotateFromTextColourTwo()
    {
        Worksheet sheet;
        for (int c = 1; c <= 9; ++c) {
            sheet.setColumnHeading(c, QStringLiteral("H%1").arg(c));
            sheet.setCellNumber(1, c, c);
        }
        const QByteArray fonts[] = { "F2", "F3", "F4", "F1", "F2", "F3", "F4", "F1", "F2" };
        QList<QByteArray> heading;
        QList<QByteArray> data;
        for (int c = 1; c <= 9; ++c) {
            heading << boldCell("TOP", fonts[c - 1], "H" + QByteArray::number(c));
            data << plainCell("S", fonts[c - 1], QByteArray::number(c));
        }
        QCOMPARE(reportOf(sheet), table({ row(heading), row(data) }));
    }

    // The heading row is bold in any case, so the option shows only in the data rows. The
    // backgrounds still follow the trend: 1 under 2 stays "D".
    void boldTextMakesEveryRowBold()
    {
        Worksheet sheet;
        sheet.setColumnHeading(1, QStringLiteral("A"));
        sheet.setCellNumber(1, 1, 2);
        sheet.setCellNumber(2, 1, 1);
        ReportOptions options;
        options.bold = true;
        QCOMPARE(reportOf(sheet, labels, options),
            table({ row({ boldCell("TOP", "F2", "A") }), row({ boldCell("S", "F2", "2") }),
                row({ boldCell("D", "F2", "1") }) }));
    }

    // The fall from 2 to 1 and the rise from an empty cell to 3 both stay white. Columns 2 and 3
    // hold nothing but still get cells, because the row runs on to column 4.
    void disabledColoursAreBlackOnWhite()
    {
        Worksheet sheet;
        sheet.setColumnHeading(1, QStringLiteral("A"));
        sheet.setColumnHeading(4, QStringLiteral("D"));
        sheet.setCellNumber(1, 1, 2);
        sheet.setCellNumber(2, 1, 1);
        sheet.setCellNumber(2, 4, 3);
        QCOMPARE(reportOf(sheet, DisabledColors),
            table({ row({ boldCell("#ffffff", "#000000", "A"), boldCell("#ffffff", "#000000", ""),
                        boldCell("#ffffff", "#000000", ""), boldCell("#ffffff", "#000000", "D") }),
                row({ plainCell("#ffffff", "#000000", "2"), plainCell("#ffffff", "#000000", ""),
                    plainCell("#ffffff", "#000000", ""), plainCell("#ffffff", "#000000", "") }),
                row({ plainCell("#ffffff", "#000000", "1"), plainCell("#ffffff", "#000000", ""),
                    plainCell("#ffffff", "#000000", ""),
                    plainCell("#ffffff", "#000000", "3") }) }));
    }

    void titleLinesComeFirstAsTyped()
    {
        Worksheet sheet;
        sheet.setCellNumber(1, 1, 1);
        ReportOptions options;
        options.title = QStringLiteral("Run <3> & co");
        const QByteArray report = reportOf(sheet, labels, options);
        QVERIFY(report.startsWith(
            "<title>Run <3> & co</title>\r\n<h1>Run <3> & co</h1>\r\n" + tableStart));
        // Cuts the title lines off and checks that the table after them is the same as in a report
        // without a title.
        QCOMPARE(report.mid(report.indexOf(tableStart)),
            table({ row({ boldCell("TOP", "F2", "") }), row({ plainCell("S", "F2", "1") }) }));
    }

    void specialCharactersAreReferences()
    {
        Worksheet sheet;
        sheet.setColumnHeading(1, QStringLiteral("T<1> & T2"));
        sheet.setCellText(1, 1, QStringLiteral("a<b>&c"));
        sheet.setCellText(2, 1, QStringLiteral("°C µs ⌀ 😀"));
        const QByteArray report = reportOf(sheet);
        // In headings and data cells the ampersand and the angle brackets become references, while
        // characters outside ASCII stay characters and are expected in the local 8-bit encoding.
        QCOMPARE(report,
            table({ row({ boldCell("TOP", "F2", "T&lt;1&gt; &amp; T2") }),
                row({ plainCell("S", "F2", "a&lt;b&gt;&amp;c") }),
                row({ plainCell("S", "F2", QStringLiteral("°C µs ⌀ 😀").toLocal8Bit()) }) }));
    }

    // With no headings and no cells the heading row is still written, only without cells in it.
    void emptySheetHasOneEmptyRow() { QCOMPARE(reportOf(Worksheet()), table({ row({}) })); }

    void headingsWithoutDataGiveTheHeadingRow()
    {
        Worksheet sheet;
        sheet.setColumnHeading(1, QStringLiteral("Time"));
        sheet.setColumnHeading(2, QStringLiteral("RPM"));
        sheet.setColumnWidth(3, 4000); // a width alone adds no column
        QCOMPARE(reportOf(sheet),
            table({ row({ boldCell("TOP", "F2", "Time"), boldCell("TOP", "F3", "RPM") }) }));
    }

    void numbersShowAsTheGridShowsThem()
    {
        // Many rows, so the sheet is split into blocks that several threads format; every
        // cell must read as CellText and compare by TrendValue of CellText with the one above,
        // across block boundaries too.
        std::mt19937_64 random(20260101);
        // Picked by hand: values close to powers of ten where the notation may change, both zeros,
        // the smallest and the largest double, infinity, NaN and decimals that binary cannot hold
        // exactly.
        std::vector<double> values = { 0.1 + 0.2, 1e-5, 0.0001, 0.00012345, 9.99999e-5, 1e15,
            999999999999999.0, 123456789012345.6, 1e20, 1e21, -0.0, 0.0, 2.675, 1.0 / 3, 100,
            5e-324, std::numeric_limits<double>::max(), -1.5e-7, 12.345, 0.5, -90000.5,
            std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 4.35,
            1234567.891, 0.000123456789012345 };
        // 60000 values in three columns make 20000 rows. The generator has a fixed seed, so a
        // failing value comes up again on the next run.
        while (values.size() < 60000) {
            // About a quarter of the values are random bit patterns, which reach all exponents and
            // can be NaN or infinite; the rest are decimals such as a log would hold.
            const int kind = int(random() % 4);
            if (kind == 0) {
                std::uint64_t bits = random();
                double v;
                // Copying the bytes is the defined way to view an integer's bits as a double; a
                // pointer cast would break the aliasing rules.
                std::memcpy(&v, &bits, sizeof v);
                values.push_back(v);
            } else {
                const double decimals[] = { 1, 10, 100, 1000, 1e6, 1e9 };
                // The remainder is unsigned, so it is made signed before the subtraction;
                // otherwise a remainder below 1000000 would wrap round to a huge number. The
                // result runs from -1000000 to 999999.
                const auto m = double(std::int64_t(random() % 2000000) - 1000000);
                values.push_back(m / decimals[random() % 6]);
            }
        }
        Worksheet sheet;
        const int rows = int(values.size() / 3);
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= 3; ++c) {
                // Fills the sheet row by row: row 2, column 1 takes index 3.
                sheet.setCellNumber(r, c, values[std::size_t((r - 1) * 3 + c - 1)]);
            }
        }
        const QByteArray report = reportOf(sheet, labels, {}, 4);
        // The number of threads must not change a single byte of the file.
        QCOMPARE(reportOf(sheet, labels, {}, 1), report);

        QStringList texts = cellTexts(report);
        QStringList found = backgrounds(report);
        QCOMPARE(texts.size(), (rows + 1) * 3);
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= 3; ++c) {
                // The heading row fills indexes 0 to 2, so row 1, column 1 is at 3 and row 2,
                // column 3 is at 8.
                const auto at = qsizetype(r * 3 + c - 1);
                QCOMPARE(texts[at], sheet.CellText(r, c));
                QString expected = QStringLiteral("S");
                if (r >= 2) {
                    const double v = TrendValue(sheet.CellText(r, c));
                    const double w = TrendValue(sheet.CellText(r - 1, c));
                    // If neither comparison holds the cell stays "S", which also covers row 1,
                    // where nothing is compared.
                    expected = v < w ? QStringLiteral("D") : v > w ? QStringLiteral("U") : expected;
                }
                QCOMPARE(found[at], expected);
            }
        }
    }

    // The base name ends at the first point, not the last: "run 5.1.log" gives "run 5", and a name
    // that begins with a point gives an empty base.
    void baseNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("base");
        QTest::newRow("one point") << "log.csv"
                                   << "log";
        QTest::newRow("several points") << "run 5.1.log"
                                        << "run 5";
        QTest::newRow("no point") << "BLANK Sheet 1"
                                  << "BLANK Sheet 1";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("point first") << ".csv"
                                     << "";
    }

    void baseNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, base);
        QCOMPARE(reportBaseName(title), base);
    }

    void creationFailureNamesThePath()
    {
        QTemporaryDir dir;
        // The folder "missing" is never made, so the file cannot be created in it.
        const QString path = dir.filePath(QStringLiteral("missing/report.html"));
        Worksheet sheet;
        sheet.setCellNumber(1, 1, 1);
        try {
            writeTrendReport(sheet, labels, {}, path);
            // Reached only if nothing was thrown; QFAIL then leaves the test.
            QFAIL("no error");
        } catch (const ReportCreateError& e) {
            QCOMPARE(e.text(), QStringLiteral("Error Creating ") + path);
        }
        QVERIFY(!QFileInfo::exists(path));
    }

    void writeFailureLeavesTheEarlierFileWhole()
    {
        // A file size limit makes the kernel refuse the write part way, as a full disk would.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.html"));
        writeBytes(path, "earlier report\r\n");
        Worksheet sheet;
        for (int r = 1; r <= 20000; ++r) {
            sheet.setCellNumber(r, 1, r);
        }
        QString error = QStringLiteral("<no error>");
        bool createError = false;
        {
            // The limit object lives only in this block, so it is gone before the files are
            // checked. A row takes at least 61 bytes here, so 20000 rows come to over 1.2 million
            // bytes, far past the 262144 allowed.
            const FileSizeLimit limit(256 * 1024);
            QVERIFY(limit.active());
            try {
                writeTrendReport(sheet, labels, {}, path);
            } catch (const ReportCreateError&) {
                // Caught apart from Error, because the file can be created and only writing it
                // fails; the user must get the message about writing.
                createError = true;
            } catch (const Error& e) {
                error = e.text();
            }
        }
        QVERIFY(!createError);
        // EFBIG is the error the system reports for a write past the file size limit, and the
        // message has to carry its text.
        QCOMPARE(error,
            QStringLiteral("Cannot write file \"%1\": %2")
                .arg(QDir::toNativeSeparators(path), qt_error_string(EFBIG)));
        // The earlier report must survive byte for byte, and the folder must hold no partly
        // written second file.
        QCOMPARE(readBytes(path), QByteArray("earlier report\r\n"));
        QCOMPARE(filesIn(dir.path()), QStringList { "report.html" });
    }

    void cancelWritesNothing_data()
    {
        QTest::addColumn<bool>("before");
        QTest::addColumn<int>("threads");
        QTest::newRow("cancelled before the start") << true << 0;
        QTest::newRow("cancelled while writing, one thread") << false << 1;
        QTest::newRow("cancelled while writing, four threads") << false << 4;
    }

    void cancelWritesNothing()
    {
        QFETCH(bool, before);
        QFETCH(int, threads);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.html"));
        writeBytes(path, "earlier report\r\n");
        Worksheet sheet;
        for (int r = 1; r <= 50000; ++r) {
            sheet.setCellNumber(r, 1, r);
            sheet.setCellText(r, 2, QStringLiteral("x"));
        }
        std::atomic<bool> cancel = before;
        QList<std::int64_t> done;
        ReportControl control;
        control.cancel = &cancel;
        control.threads = threads;
        // The first call sets the flag, so the writer has to notice it between this call and the
        // next. The list is a plain QList without a lock, so the test also relies on calls not
        // overlapping when four threads work.
        control.progress = [&](std::int64_t d, std::int64_t total) {
            // The total is 50000 data rows and the heading row. On a mismatch QCOMPARE leaves only
            // this lambda, before the flag is set.
            QCOMPARE(total, 50001);
            done << d;
            cancel = true;
        };
        bool cancelled = false;
        try {
            writeTrendReport(sheet, labels, {}, path, control);
        } catch (const ReportCancelled&) {
            cancelled = true;
        }
        QVERIFY(cancelled);
        // Cancelled beforehand, no progress is reported at all; otherwise just the one call that
        // set the flag.
        QCOMPARE(done.size(), before ? 0 : 1);
        QCOMPARE(readBytes(path), QByteArray("earlier report\r\n"));
        QCOMPARE(filesIn(dir.path()), QStringList { "report.html" });
    }

    void sizeIsWorkedOutExactly_data()
    {
        QTest::addColumn<QList<QStringList>>("rows"); // from row 1; see putCell
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("bold");
        // The last text of the second row has characters that take several bytes each once
        // encoded, so counting the QString's units would give too small a size.
        QTest::newRow("trends, gaps, escapes and wide characters") << QList<QStringList> {
            { "n:1", "t:a<b&c>", "" }, { "n:2", "", "t:\u00e9\u20ac\U0001F600" },
            { "n:1.5", "t:3 kg", "n:-0" }, { "", "", "n:1e20" }, { "t:12:30:05", "n:3", "n:0.1" }
        } << QString() << false;
        // Column 2 has values in rows 3 and 4 only. Its backgrounds run S, S, U, D, U, S, since an
        // empty cell counts 0 and lies above -9; with colour texts of unequal length, a wrong
        // trend changes the size.
        QTest::newRow("a column that starts late and ends early") << QList<QStringList> { { "n:5" },
            { "n:5" }, { "n:5", "n:9" }, { "n:5", "n:-9" }, { "n:5" }, { "n:5" } }
                                                                  << "Run <1>" << true;
        // Half of a surrogate pair has no valid encoding of its own, so the size has to count
        // whatever the writer puts in its place.
        QTest::newRow("a lone surrogate")
            << QList<QStringList> { { QStringLiteral("t:") + QChar(0xD800) + u'x' } } << QString()
            << false;
        // The two headings are set in the test itself, so a case without rows still has a heading
        // row.
        QTest::newRow("headings only") << QList<QStringList> {} << QString() << false;
    }

    void sizeIsWorkedOutExactly()
    {
        // The size decides whether a report is written at all: it must be the file's own.
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, title);
        QFETCH(bool, bold);
        // Colours of different lengths, so every background and font position counts.
        const ReportColors colors
            = { "t", "same", "dn", "upward", "F1", "F22", "F333", "F4444", "TOP" };
        Worksheet sheet;
        sheet.setColumnHeading(1, QStringLiteral("Time"));
        sheet.setColumnHeading(2, QStringLiteral("A&B"));
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                putCell(sheet, r + 1, c + 1, rows[r][c]);
            }
        }
        const ReportOptions options { title, bold };
        const auto size = std::uint64_t(reportOf(sheet, colors, options).size());
        QCOMPARE(trendReportSize(sheet, colors, options), size);
        // The limit itself is still allowed: a report of exactly that many bytes does not exceed
        // it, while one byte less is too little.
        QVERIFY(trendReportExceeds(sheet, colors, options, size - 1));
        QVERIFY(!trendReportExceeds(sheet, colors, options, size));
    }

    void aReportThatWouldNotFitIsRefused()
    {
        // A log whose rectangle is far larger than its cells filled the disk (70 GB in 52 s).
        Worksheet sheet;
        sheet.setCellText(1, 1, u"start");
        // Two cells span 100000 rows by 50000 columns, five thousand million cells. An empty one
        // takes at least 47 bytes with these labels, so the report comes to about 235 GB.
        sheet.setCellText(100000, 50000, u"end");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("engine_sample.html"));
        ReportControl control;
        QString asked;
        // Answers in place of the real file system, so the test needs no full disk, and records
        // which folder was asked about.
        control.freeSpace = [&](const QString& folder) -> std::optional<FreeSpace> {
            asked = folder;
            return FreeSpace { 12'100'000'000, QStringLiteral("/home") };
        };
        const std::uint64_t needed = trendReportSize(sheet, labels, {});
        QVERIFY(needed > 100'000'000'000);
        // Sizes are shown in decimal units with one decimal: 12100000000 bytes read as 12.1 GB.
        QCOMPARE(errorOf([&] { writeTrendReport(sheet, labels, {}, path, control); }),
            QStringLiteral("The report needs %1 GB; only 12.1 GB are free on /home.")
                .arg(QString::number(double(needed) / 1e9, 'f', 1)));
        // The question is about the folder that will hold the report, not the report's own path,
        // which does not exist yet. The refusal comes before any file is created there.
        QCOMPARE(asked, dir.path());
        QCOMPARE(filesIn(dir.path()), QStringList());

        // Room enough: written.
        Worksheet small;
        small.setCellNumber(1, 1, 1);
        // Free space exactly equal to the size is enough, the same boundary as in
        // trendReportExceeds.
        control.freeSpace = [&](const QString&) -> std::optional<FreeSpace> {
            return FreeSpace { trendReportSize(small, labels, {}), QStringLiteral("/home") };
        };
        writeTrendReport(small, labels, {}, path, control);
        QCOMPARE(filesIn(dir.path()), QStringList { "engine_sample.html" });
    }

    void aReportIsRefusedOnAFullSmallDisk()
    {
        // The same on a real file system: a tmpfs of 1 MB.
        if (geteuid() != 0) {
            QSKIP("mounting a small tmpfs needs root");
        }
        QTemporaryDir dir;
        const QByteArray mountPoint = QFile::encodeName(dir.path());
        QProcess mount;
        mount.start(
            QStringLiteral("mount"), { "-t", "tmpfs", "-o", "size=1m", "tmpfs", dir.path() });
        // Waiting comes first because the exit status and code mean something only once the
        // process has ended. A machine that refuses the mount skips the test instead of failing
        // it.
        if (!mount.waitForFinished() || mount.exitStatus() != QProcess::NormalExit
            || mount.exitCode() != 0) {
            QSKIP(qPrintable("this machine does not let the test mount a tmpfs: "
                + QString::fromLocal8Bit(mount.readAllStandardError()).trimmed()));
        }
        // Declared after dir and so destroyed before it: the tmpfs is unmounted before the
        // temporary folder is removed, also when a failed check leaves the test early.
        struct Unmount {
            QString path;
            ~Unmount() { QProcess::execute(QStringLiteral("umount"), { path }); }
        } unmount { dir.path() };
        Worksheet sheet;
        for (int r = 1; r <= 40000; ++r) {
            // At 61 bytes or more a row, 40000 rows need over 2.4 million bytes, more than the 1
            // MB mounted.
            sheet.setCellNumber(r, 1, r);
        }
        const QString path = dir.filePath(QStringLiteral("big.html"));
        // No ReportControl is passed, so the free space comes from the mounted file system itself.
        const QString text = errorOf([&] { writeTrendReport(sheet, labels, {}, path); });
        // The exact figures depend on the file system, so only their form is checked. The folder
        // is escaped because its name may hold characters with a meaning in the pattern.
        QVERIFY2(QRegularExpression(QStringLiteral("^The report needs \\d+\\.\\d MB; only "
                                                   "\\d+\\.\\d (KB|MB) are free on %1\\.$")
                                        .arg(QRegularExpression::escape(dir.path())))
                     .match(text)
                     .hasMatch(),
            qPrintable(text));
        QCOMPARE(filesIn(dir.path()), QStringList());
        // All of the space is still available, so the refused report has left no blocks in use
        // either.
        QCOMPARE(QStorageInfo(dir.path()).bytesAvailable(), QStorageInfo(dir.path()).bytesTotal());
    }

    void progressRunsToTheEnd()
    {
        QTemporaryDir dir;
        Worksheet sheet;
        for (int r = 1; r <= 50000; ++r) {
            sheet.setCellNumber(r, 1, r);
        }
        QList<std::int64_t> done;
        ReportControl control;
        control.progress = [&](std::int64_t d, std::int64_t) { done << d; };
        writeTrendReport(sheet, labels, {}, dir.filePath(QStringLiteral("r.html")), control);
        // Reports must come along the way and not just once at the end. They may repeat a value
        // but never go back, and the last one counts the 50000 data rows and the heading row.
        QVERIFY(done.size() > 1);
        QVERIFY(std::is_sorted(done.begin(), done.end()));
        QCOMPARE(done.last(), 50001);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstTrendReport)
#include "tst_trendreport.moc"
