// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/numbers.h"
#include "core/rowexpression.h"
#include "sheetfixtures.h"

#include <QTest>
#include <cmath>

using namespace pelorix;

namespace {

// Four rows of a small log: a text cell in Gear, an empty LTFT, a zero gear.
Worksheet fixture()
{
    // The first list holds the rows, the second the column names. AFR has a text cell too, abc in
    // the last row, and the name Device Time starts with a blank on purpose, for the lookup test.
    return grid(
        {
            "95,2500,2500,14.7,-2.5,1.5,3,0.05",
            "40,1800,1800,12.5,3,,N,0.10",
            "99,4100,4100,11.76,0.5,-1,0,0.15",
            "12,900,900,abc,1,2,2,0.20",
        },
        { "TPS", "RPM", "Engine Speed (rpm)", "AFR", "STFT", "LTFT", "Gear", " Device Time" });
}

// The values as text, "-" where there is none.
QString shown(const std::vector<double>& values)
{
    QStringList out;
    for (double v : values) {
        // NaN stands for "no value" in the results. Other values go through numberText and so show
        // at most 15 significant digits.
        out << (std::isnan(v) ? QStringLiteral("-") : numberText(v));
    }
    return out.join(u' ');
}

} // namespace

// Checks expressions over the columns of a sheet: their value for each row, the faults reported
// for bad ones, and the row masks of filters built from them. All three tests use the same
// four-row fixture.
class TestRowExpression : public QObject {
    Q_OBJECT
private slots:
    void values_data();
    void values();
    void faults_data();
    void faults();
    void filters();
};

// An expected text has one entry per fixture row, in row order and separated by blanks.
void TestRowExpression::values_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ratio") << "[AFR] / 14.7"
                           << "1 0.850340136054422 0.8 -";
    // Row 2 has no LTFT, and a missing operand leaves the sum without a value instead of counting
    // as 0.
    QTest::newRow("sum, an empty cell has no value") << "[STFT] + [LTFT]"
                                                     << "-1 - -0.5 3";
    QTest::newRow("and of comparisons") << "[TPS] > 90 and [RPM] > 2000"
                                        << "1 0 1 0";
    // Here not covers the comparison and nothing more. Row 2 gives 1 because 40 > 90 is false, and
    // row 4 gives 1 although its RPM test is true, which a not over the whole line would turn into
    // 0.
    QTest::newRow("or, not, symbols") << "not [TPS] > 90 || [RPM] < 1000"
                                      << "0 1 0 1";
    QTest::newRow("name with blanks and unit") << "[Engine Speed (rpm)] * 2"
                                               << "5000 3600 8200 1800";
    QTest::newRow("blanks around the name, any case") << "[device time] + [ rpm ]"
                                                      << "2500.05 1800.1 4100.15 900.2";
    // 2500 / 3 and 900 / 2 have values; the text N in row 2 and the zero in row 3 leave none.
    QTest::newRow("division by zero, a text cell") << "[RPM] / [Gear]"
                                                   << "833.333333333333 - - 450";
    // The text cell gives no value, which is not the same as 0 for an unequal one.
    QTest::newRow("one = compares") << "[Gear] = 3"
                                    << "1 - 0 0";
    // Row counts from 1: the third row, with a TPS of 99, is the one that meets both conditions.
    QTest::newRow("the row's number") << "[TPS] > 50 and Row >= 3"
                                      << "0 0 1 0";
    QTest::newRow("choice") << "[TPS] >= 95 ? [RPM] : 0"
                            << "2500 0 4100 0";
    QTest::newRow("functions") << "abs([STFT]) + min([TPS], 50)"
                               << "52.5 43 50.5 13";
    // Subtraction groups from the left and the power from the right: (10 - 4) - 3 is 3, 2 ^ (3 ^
    // 2) * 2 is 1024, together 1027. Without any column the result is the same for every row.
    QTest::newRow("no column, operators' order") << "10 - 4 - 3 + 2 ^ 3 ^ 2 * 2"
                                                 << "1027 1027 1027 1027";
}

void TestRowExpression::values()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    const Worksheet sheet = fixture();
    const RowExpression e(expression, sheet);
    QCOMPARE(shown(e.values(sheet, sheet.LastRow())), expected);
}

// The position counts from 0 while the message counts from 1, so the two differ by one. A position
// of -1 means that the fault belongs to the expression as a whole.
void TestRowExpression::faults_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("position");

    QTest::newRow("unknown column") << "[TPS] > 90 and [Boost] > 1"
                                    << "Unknown column \"[Boost]\" at position 16" << 15;
    QTest::newRow("operator twice") << "[TPS] > > 3"
                                    << "Unexpected \">\" at position 9" << 8;
    QTest::newRow("unknown word") << "[TPS] > limit"
                                  << "Unknown name \"limit\" at position 9" << 8;
    QTest::newRow("bracket left open") << "[TPS > 3"
                                       << "Missing \"]\" after the column name at position 1" << 0;
    QTest::newRow("empty brackets") << "1 + []"
                                    << "Column name missing in \"[]\" at position 5" << 4;
    // RPM is a column of the fixture, so the message can suggest the brackets; limit above is not,
    // and is reported as unknown.
    QTest::newRow("name without brackets")
        << "RPM > 2000"
        << "Column names go in brackets: [RPM] at position 1" << 0;
    QTest::newRow("assignment") << "[TPS] += 1"
                                << "Unexpected operator \"+=\" at position 7" << 6;
    // The fault lies just past the last character, where the closing parenthesis was expected.
    QTest::newRow("parenthesis left open") << "([TPS] > 1"
                                           << "Missing parenthesis at position 11" << 10;
    QTest::newRow("a list") << "[TPS], [RPM]"
                            << "One expression only, not a list" << -1;
    QTest::newRow("nothing") << "  "
                             << "The expression is empty" << -1;
}

void TestRowExpression::faults()
{
    QFETCH(QString, expression);
    QFETCH(QString, message);
    QFETCH(int, position);
    const Worksheet sheet = fixture();
    try {
        // The fault has to come from the constructor, before any row is evaluated.
        RowExpression e(expression, sheet);
        QFAIL("no fault reported");
    } catch (const ExpressionError& e) {
        QCOMPARE(e.text(), message);
        QCOMPARE(e.position(), position);
    }
}

void TestRowExpression::filters()
{
    const Worksheet sheet = fixture();
    // A row whose cell is text or empty passes no filter, whatever the comparison; nor does
    // one where a division by zero leaves no value.
    QCOMPARE(
        RowFilter(QStringLiteral("[Gear] != 3"), sheet).passes(sheet, 4), RowMask({ 0, 0, 1, 1 }));
    // A missing value is not turned into true by not: rows 2 and 3 have none and fail, while rows
    // 1 and 4 fail because their ratios, about 31.7 and 6, are above 1.
    QCOMPARE(RowFilter(QStringLiteral("not [TPS] / [Gear] > 1"), sheet).passes(sheet, 4),
        RowMask({ 0, 0, 0, 0 }));
    // In rows 2 and 3 the right side of the or is true, yet they fail, because the missing ratio
    // on the left takes the value from the whole expression.
    QCOMPARE(RowFilter(QStringLiteral("[TPS] / [Gear] > 1 or [TPS] > 0"), sheet).passes(sheet, 4),
        RowMask({ 1, 0, 0, 1 }));
    // No filter: no mask, and every row passes it.
    const RowFilter none(QStringLiteral(" "), sheet);
    // Blank text is a fault for RowExpression but means "no filter" here.
    QVERIFY(none.isEmpty());
    QVERIFY(none.passes(sheet, 4).empty());
    // An empty mask has no entry for row 3, so passesRow must treat it as letting the row through.
    QVERIFY(passesRow(none.passes(sheet, 4), 3));
}

QTEST_GUILESS_MAIN(TestRowExpression)
#include "tst_rowexpression.moc"
