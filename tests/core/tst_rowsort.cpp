// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/workbook.h"
#include "sheetfixtures.h"

#include <QTest>
#include <algorithm>
#include <random>
#include <vector>

using namespace pelorix;

// Sorts small worksheets and checks where each row ends up. The hand-written cases pass text rows
// to grid, sort the sheet with SortRange or sortRows, and compare the text from dump, with a tag
// beside the key to show which row moved where. sortMatchesReference instead fills a sheet with
// random keys and checks sortRows against std::stable_sort with an independent comparison.
// Together they fix the order as numbers, then texts without regard to case, then empty cells,
// with ties in input order.
class TestRowSort : public QObject {
    Q_OBJECT
private slots:
    void sortRange_data();
    void sortRange();
    void sortKeepsOtherColumns();
    void sortRowsDescending();
    void sortPartOfTheRows();
    void sortMatchesReference_data();
    void sortMatchesReference();
};

void TestRowSort::sortRange_data()
{
    QTest::addColumn<QStringList>("before"); // one row per entry: key,tag
    QTest::addColumn<QStringList>("after");

    // The cells are parsed, not kept as text: 1e3 sorts as a number and is dumped as 1000.
    QTest::newRow("numbers ascending") << QStringList { "10,a", "-2.5,b", "3,c", "1e3,d", "0,e" }
                                       << QStringList { "-2.5,b", "0,e", "3,c", "10,a", "1000,d" };
    QTest::newRow("numbers before texts") << QStringList { "beta,a", "5,b", "Alpha,c", "-1,d" }
                                          << QStringList { "-1,d", "5,b", "Alpha,c", "beta,a" };
    QTest::newRow("texts without regard to case") << QStringList { "b,1", "C,2", "a,3", "B2,4",
        "A,5" } << QStringList { "a,3", "A,5", "b,1", "B2,4", "C,2" };
    QTest::newRow("same text in other case keeps order")
        << QStringList { "RPM,1", "rpm,2", "Rpm,3" } << QStringList { "RPM,1", "rpm,2", "Rpm,3" };
    QTest::newRow("equal numbers keep order") << QStringList { "2,a", "1,b", "2,c", "1,d", "2,e" }
                                              << QStringList { "1,b", "1,d", "2,a", "2,c", "2,e" };
    QTest::newRow("empty cells last, stable") << QStringList { ",a", "3,b", ",c", "x,d", "1,e" }
                                              << QStringList { "1,e", "3,b", "x,d", ",a", ",c" };
    // É folds to é (U+00E9), which is above d (U+0064), so abd comes before abÉ. Between éclair
    // and Été the second letter decides, c before t.
    QTest::newRow("non-ASCII letters fold")
        << QStringList { QString::fromUtf8("Été,a"), QString::fromUtf8("éclair,b"),
               QString::fromUtf8("abÉ,c"), "abd,d" }
        << QStringList { "abd,d", QString::fromUtf8("abÉ,c"), QString::fromUtf8("éclair,b"),
               QString::fromUtf8("Été,a") };
    // Each of these letters takes two UTF-16 units, here the eighth and ninth. U+10400 folds to
    // U+10428, so the texts are equal up to the extra x and the shorter one goes first. Without
    // folding the pair, the low unit DC00 would come before DC28 and reverse the result.
    const QString deseretLow = QString::fromUcs4(U"abcdefg\U00010428a");
    const QString deseretHigh = QString::fromUcs4(U"ABCDEFG\U00010400x");
    QTest::newRow("surrogate pair across the eighth unit") << QStringList { deseretHigh + ",1",
        deseretLow + ",2" } << QStringList { deseretLow + ",2", deseretHigh + ",1" };
    // A key padded with zeros would make both texts equal, and the stable order would then leave
    // the longer one first.
    const QString withNul = QStringLiteral("ab") + QChar(0);
    QTest::newRow("shorter text first when the rest is NUL")
        << QStringList { withNul + ",1", "AB,2" } << QStringList { "AB,2", withNul + ",1" };
    // Letters must fold to lower case: [ is 0x5B, _ is 0x5F, a is 0x61 and Z counts as z, 0x7A.
    // Folding to upper case would put both letters before the bracket.
    QTest::newRow("punctuation against letters as in ASCII order")
        << QStringList { "a,1", "_,2", "Z,3", "[,4" } << QStringList { "[,4", "_,2", "a,1", "Z,3" };
}

void TestRowSort::sortRange()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);

    Worksheet sheet = grid(before);
    // The first four arguments are first row, first column, last row and last column; then come
    // the ascending flag and key1.
    sheet.SortRange(1, 1, sheet.LastRow(), 2, true, 1, 1, 1);
    QCOMPARE(dump(sheet), after);

    // Qt's own case-insensitive compare agrees with the order of the key column.
    for (int r = 2; r <= sheet.LastRow(); ++r) {
        // Only neighbouring texts are compared. Testing row r for empty is enough, since empty
        // keys come last.
        if (!sheet.isNumber(r - 1, 1) && !sheet.isNumber(r, 1) && !sheet.isEmpty(r, 1)) {
            QVERIFY(
                sheet.CellText(r - 1, 1).compare(sheet.CellText(r, 1), Qt::CaseInsensitive) <= 0);
        }
    }
}

void TestRowSort::sortKeepsOtherColumns()
{
    const QStringList before = { "1,3,x", "2,1,y", "3,2,z", "4,,w" };

    // Sort This Column Only: column 2 alone.
    Worksheet sheet = grid(before);
    sheet.SortRange(1, 2, sheet.LastRow(), 2, true, 1, 1, 1);
    QCOMPARE(dump(sheet), (QStringList { "1,1,x", "2,2,y", "3,3,z", "4,,w" }));

    // A block of two columns keyed on its first: column 3 keeps its order.
    Worksheet block = grid({ "3,c,x", "1,a,y", "2,b,z" });
    block.SortRange(1, 1, 3, 2, true, 1, 1, 1);
    QCOMPARE(dump(block), (QStringList { "1,a,x", "2,b,y", "3,c,z" }));

    // key1 counts from the block's first column.
    Worksheet second = grid({ "9,3,c", "8,1,a", "7,2,b" });
    // Key 2 of a block that starts at column 2 is column 3, so c, a, b decide the order and column
    // 1 stays 9, 8, 7.
    second.SortRange(1, 2, 3, 3, true, 2, 1, 1);
    QCOMPARE(dump(second), (QStringList { "9,1,a", "8,2,b", "7,3,c" }));
}

void TestRowSort::sortRowsDescending()
{
    // Descending is not the ascending result reversed: texts come before numbers, but the empty
    // key stays last and ties such as apple and APPLE keep their input order.
    Worksheet sheet = grid({ "2,a", ",b", "apple,c", "5,d", "2,e", "Banana,f", "APPLE,g" });
    sheet.sortRows(1, 1, sheet.LastRow(), 2, 1, false);
    QCOMPARE(
        dump(sheet), (QStringList { "Banana,f", "apple,c", "APPLE,g", "5,d", "2,a", "2,e", ",b" }));

    // The key may be any column of the block.
    Worksheet byTag = grid({ "1,b", "2,c", "3,a" });
    // Here the key comes before the ascending flag, the other way round from SortRange. An int and
    // a bool convert silently, so a mix-up would still compile.
    byTag.sortRows(1, 1, 3, 2, 2, true);
    QCOMPARE(dump(byTag), (QStringList { "3,a", "1,b", "2,c" }));
    byTag.sortRows(1, 1, 3, 2, 5, true); // a key outside the block sorts nothing
    QCOMPARE(dump(byTag), (QStringList { "3,a", "1,b", "2,c" }));
}

void TestRowSort::sortPartOfTheRows()
{
    Worksheet sheet = grid({ "9", "4", "1", "3", "0" });
    sheet.SortRange(2, 1, 4, 1, true, 1, 1, 1);
    QCOMPARE(dump(sheet), (QStringList { "9", "1", "3", "4", "0" }));

    // Rows past the data take part as empty cells and stay at the end.
    Worksheet longer = grid({ "3,x", "1,y" });
    // This cell makes the sheet four rows long while column 1 ends at row 2.
    longer.setCellNumber(4, 2, 7);
    longer.SortRange(1, 1, 10, 1, true, 1, 1, 1);
    QCOMPARE(dump(longer), (QStringList { "1,x", "3,y", ",", ",7" }));
    QCOMPARE(longer.columnEnd(1), 2);
}

void TestRowSort::sortMatchesReference_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<int>("every"); // rows that hold something: every such row
    // With 5 in the last column only rows 5, 10, 15 and so on are filled: 6000 of 30000.
    QTest::newRow("small ascending") << 300 << true << 1;
    QTest::newRow("small descending") << 300 << false << 1;
    QTest::newRow("large ascending") << 6000 << true << 1;
    QTest::newRow("large descending") << 6000 << false << 1;
    // Mostly empty rows: the sort goes over the rows that hold something alone.
    QTest::newRow("sparse ascending") << 30000 << true << 5;
    QTest::newRow("sparse descending") << 30000 << false << 5;
}

// The bulk sort against a plain stable sort with QString::compare, on keys that share long
// prefixes, differ only in case, fold outside ASCII or hold surrogate pairs.
void TestRowSort::sortMatchesReference()
{
    QFETCH(int, rows);
    QFETCH(bool, ascending);
    QFETCH(int, every);

    // U+212A folds to k and U+017F to s, so characters outside ASCII must match ASCII letters.
    // U+D800 is a surrogate without a partner.
    const QStringList pieces = { "a", "A", "b", "K", QString(QChar(0x212A)), "s",
        QString(QChar(0x017F)), QString::fromUtf8("é"), QString::fromUtf8("É"), "_", "0", "RPM ",
        QString::fromUcs4(U"\U00010400"), QString::fromUcs4(U"\U00010428"), QString(QChar(0xFFFF)),
        QString(QChar(0xD800)) };
    // -0.0 and 0.0 compare equal although their bits differ, so their rows must keep input order.
    const double numbers[] = { -0.0, 0.0, -1.5, 2, 1e300, -1e-300, 3.25, -7 };
    std::mt19937 rng(7);
    Worksheet sheet;
    for (int r = 1; r <= rows; ++r) {
        if (r % every != 0) {
            continue;
        }
        // Kinds 0 to 3 give numbers, 4 a text with a long shared prefix, 5 to 8 other texts, and 9
        // leaves the key empty.
        const unsigned kind = rng() % 10;
        if (kind < 4) {
            sheet.setCellNumber(
                r, 1, kind == 0 ? numbers[rng() % 8] : double(int(rng() % 2001) - 1000) / 8);
        } else if (kind < 9) {
            QString text = kind == 4 ? QStringLiteral("Engine temperature ") : QString();
            const int length = 1 + int(rng() % 12);
            for (int i = 0; i < length; ++i) {
                text += pieces[rng() % pieces.size()];
            }
            sheet.setCellText(r, 1, text);
        }
        sheet.setCellNumber(r, 2, r);
    }

    std::vector<int> expected(rows);
    for (int r = 1; r <= rows; ++r) {
        expected[r - 1] = r;
    }
    auto rank = [&](int r) { return sheet.isEmpty(r, 1) ? 2 : sheet.isNumber(r, 1) ? 0 : 1; };
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const int ra = rank(a);
        const int rb = rank(b);
        // Empty keys are settled before the direction is looked at, so they stay last both ways.
        // Two empty keys count as equal.
        if (ra == 2 || rb == 2) {
            return ra != 2 && rb == 2;
        }
        if (ra != rb) {
            return ascending ? ra < rb : ra > rb;
        }
        if (ra == 0) {
            const double x = sheet.CellNumber(a, 1);
            const double y = sheet.CellNumber(b, 1);
            // Descending swaps the operands instead of negating the result: equal values must give
            // false both ways, or std::stable_sort has no valid ordering.
            return ascending ? x < y : y < x;
        }
        const int order
            = QStringView(sheet.textView(a, 1)).compare(sheet.textView(b, 1), Qt::CaseInsensitive);
        return ascending ? order < 0 : order > 0;
    });

    // The tags are read before the sort, because sortRows moves column 2 along with the key.
    std::vector<double> tags(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        tags[r] = sheet.CellNumber(r, 2);
    }
    sheet.sortRows(1, 1, rows, 2, 1, ascending);
    for (int r = 1; r <= rows; ++r) {
        QCOMPARE(sheet.CellNumber(r, 2), tags[expected[r - 1]]);
    }
}

QTEST_MAIN(TestRowSort)
#include "tst_rowsort.moc"
