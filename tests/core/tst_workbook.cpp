// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/blockmemory.h"
#include "core/numbers.h"
#include "core/workbook.h"
#include "sheetfixtures.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <bit>
#include <map>
#include <random>

using namespace pelorix;

namespace {

// Every column's first and last stored rows hold something, and one that holds nothing keeps
// no block: what it stores follows its cells.
bool endsOnStoredCells(const Worksheet& sheet)
{
    // The loop goes one column past usedCols(), where cellColumn may give null; a column that
    // exists there must be empty and hold no bytes, or end on stored cells like the others.
    for (int c = 1; c <= sheet.usedCols() + 1; ++c) {
        const CellColumn* column = sheet.cellColumn(c);
        if (!column || column->empty()) {
            if (column && column->bytes() != 0) {
                return false;
            }
            continue;
        }
        // begin() counts rows from 0 and end() is one past the last, while isEmpty counts from 1.
        // Cells in rows 3 to 5 give begin 2 and end 5, so rows 3 and 5 are looked at.
        if (sheet.isEmpty(int(column->begin()) + 1, c) || sheet.isEmpty(int(column->end()), c)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Exercises sheets, workbooks and the block storage of columns. The small tests build a sheet, run
// one operation and compare the dump, the last row and column or the signals with values written
// out by hand. The random tests run the same step on the real object and on a plain std::map and
// compare the two after the step. endsOnStoredCells is shared by several tests: it catches a
// column that reads correctly but kept empty rows at its ends.
class TestWorkbook : public QObject {
    Q_OBJECT
private slots:
    // Test mode points the writable standard paths at separate test directories, so a run does not
    // touch the settings or data of the user who starts it.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void cellReads_data();
    void cellReads();
    void emptyTextEmptiesAndShrinks();
    void readsAndPutsOutsideTheData();
    void headingsAndWidths();
    void textCopiedWithinTheSheet();

    void deleteCells_data();
    void deleteCells();
    void deleteColumnThreeOfFive();
    void deleteRowLeavesColumnsPast100();

    void deleteSelection();

    void appendBlockFromTwoChunks();
    void sheetsAddAndDelete();
    void replaceContentsKeepsTitle();
    void signalsSent();
    void largeSheetOperations();
    void randomOperationsMatchPlainGrid();
    void columnBlocksMatchPlainColumn();
    void adoptedBlocks_data();
    void adoptedBlocks();
    void farCellsCostWhatTheyHold();
};

// A row gives what is put and what must be read back. number is used when isNumber is true and
// text otherwise; shownText and shownNumber are the two ways of reading the same cell.
void TestWorkbook::cellReads_data()
{
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<double>("shownNumber");

    QTest::newRow("12.5") << true << 12.5 << QString() << "12.5" << 12.5;
    QTest::newRow("1000") << true << 1000.0 << QString() << "1000" << 1000.0;
    QTest::newRow("1e+20") << true << 1e20 << QString() << "1e+20" << 1e20;
    // The sum is stored as a double slightly above 0.3. The text is rounded to 0.3, but CellNumber
    // must give back the unrounded value.
    QTest::newRow("0.1+0.2") << true << 0.1 + 0.2 << QString() << "0.3" << 0.1 + 0.2;
    QTest::newRow("negative") << true << -3.25 << QString() << "-3.25" << -3.25;
    QTest::newRow("text") << false << 0.0 << "RPM"
                          << "RPM" << 0.0;
    // A text made of digits stays text: it shows as 42, yet isNumber is false and CellNumber reads
    // 0.
    QTest::newRow("digits as text read 0") << false << 0.0 << "42"
                                           << "42" << 0.0;
    QTest::newRow("unicode text") << false << 0.0 << QString::fromUtf8("Öl °C")
                                  << QString::fromUtf8("Öl °C") << 0.0;
    QTest::newRow("empty") << false << 0.0 << QString() << QString() << 0.0;
}

void TestWorkbook::cellReads()
{
    QFETCH(bool, isNumber);
    QFETCH(double, number);
    QFETCH(QString, text);
    QFETCH(QString, shownText);
    QFETCH(double, shownNumber);

    Worksheet sheet;
    if (isNumber) {
        sheet.setCellNumber(2, 3, number);
    } else {
        sheet.setCellText(2, 3, text);
    }
    QCOMPARE(sheet.CellText(2, 3), shownText);
    QCOMPARE(sheet.CellNumber(2, 3), shownNumber);
    QCOMPARE(sheet.isNumber(2, 3), isNumber);
    // An empty text must leave no cell behind, so in that row the sheet still ends at row 0 and
    // column 0 instead of at (2, 3).
    QCOMPARE(sheet.isEmpty(2, 3), shownText.isEmpty());
    QCOMPARE(sheet.LastRow(), shownText.isEmpty() ? 0 : 2);
    QCOMPARE(sheet.LastCol(), shownText.isEmpty() ? 0 : 3);
}

// Follows LastRow and LastCol while cells are emptied one by one. Both are set by the cells that
// still hold something, so emptying the outermost cell must pull them back past rows and columns
// that are empty already.
void TestWorkbook::emptyTextEmptiesAndShrinks()
{
    Worksheet sheet = grid({ "1,a", "2,b", ",,x" });
    QCOMPARE(sheet.LastRow(), 3);
    QCOMPARE(sheet.LastCol(), 3);

    // (3, 3) is the only cell of its row and of its column, so emptying it takes one from both
    // LastRow and LastCol.
    sheet.setCellText(3, 3, u"");
    QCOMPARE(sheet.LastRow(), 2);
    QCOMPARE(sheet.LastCol(), 2);
    QVERIFY(sheet.cellColumn(3)->empty());

    // Emptying a cell above the last one keeps the column's length.
    sheet.setCellText(1, 2, u"");
    QVERIFY(sheet.isEmpty(1, 2));
    QCOMPARE(sheet.LastRow(), 2);

    // A number put over an emptied last row brings it back.
    sheet.setCellNumber(7, 1, 5);
    QCOMPARE(sheet.LastRow(), 7);
    sheet.setCellText(7, 1, u"");
    // (1, 2) was emptied above, so this leaves column 2 without cells. Once (2, 1) is emptied as
    // well, only (1, 1) remains and both ends read 1.
    sheet.setCellText(2, 2, u"");
    sheet.setCellText(2, 1, u"");
    QCOMPARE(sheet.LastRow(), 1);
    QCOMPARE(sheet.LastCol(), 1);
    sheet.setCellText(1, 1, u"");
    QCOMPARE(sheet.LastRow(), 0);
    QCOMPARE(sheet.LastCol(), 0);

    // A text put after everything was emptied reads back as itself.
    sheet.setCellText(1, 1, u"again");
    QCOMPARE(sheet.CellText(1, 1), QStringLiteral("again"));
}

// Reads beyond the data give an empty text or 0. A put beyond it extends the sheet, and the rows
// skipped on the way stay empty.
void TestWorkbook::readsAndPutsOutsideTheData()
{
    Worksheet sheet = grid({ "1,2" });
    QCOMPARE(sheet.CellText(5, 1), QString());
    QCOMPARE(sheet.CellText(1, 50), QString());
    QCOMPARE(sheet.CellNumber(9, 9), 0.0);

    sheet.setCellNumber(1000, 2, 7);
    QCOMPARE(sheet.LastRow(), 1000);
    QCOMPARE(sheet.CellNumber(1000, 2), 7.0);
    QVERIFY(sheet.isEmpty(999, 2));
    // columnEnd is the column's last stored row counted from 1, the same count that setCellNumber
    // takes.
    QCOMPARE(sheet.columnEnd(2), 1000);

    // Row or column 0 is the caller's error: nothing is put, reads are empty.
    sheet.setCellText(0, 1, u"x");
    sheet.setCellNumber(1, 0, 3);
    sheet.setCellText(-4, -4, u"x");
    sheet.setColumnHeading(0, QStringLiteral("H"));
    sheet.setColumnWidth(-1, 100);
    QCOMPARE(sheet.CellText(0, 1), QString());
    QCOMPARE(sheet.CellText(1, 0), QString());
    QCOMPARE(sheet.ColumnHeading(0), QString());
    QCOMPARE(sheet.ColumnWidth(0), Worksheet::defaultWidth);
    // The 7 in row 1000 makes the sheet long, so only the first line of the dump is compared. It
    // shows that the puts at row or column 0 and below did not land in a neighbouring cell.
    QCOMPARE(dump(sheet).first(), QStringLiteral("1,2"));
    QCOMPARE(sheet.LastCol(), 2);
}

// Keeps two extents apart: LastCol covers cells only, while usedCols also covers columns that have
// just a heading or a width. Here the cells end at column 2, and the width set on column 6 makes
// usedCols 6.
void TestWorkbook::headingsAndWidths()
{
    Worksheet sheet = grid({ "1,2" });
    QCOMPARE(sheet.ColumnWidth(1), Worksheet::defaultWidth);
    QCOMPARE(sheet.ColumnWidth(40), Worksheet::defaultWidth);
    QCOMPARE(sheet.ColumnHeading(1), QString());

    sheet.setColumnHeading(4, QStringLiteral("RPM"));
    sheet.setColumnWidth(6, 1080);
    QCOMPARE(sheet.ColumnHeading(4), QStringLiteral("RPM"));
    QCOMPARE(sheet.ColumnWidth(6), std::int16_t(1080));
    QCOMPARE(sheet.ColumnWidth(4), Worksheet::defaultWidth);
    // Headings and widths are not data.
    QCOMPARE(sheet.LastCol(), 2);
    QCOMPARE(sheet.LastRow(), 1);
    QCOMPARE(sheet.usedCols(), 6);

    // Clearing the heading of column 4 takes nothing from usedCols, because the width of column 6
    // still holds it at 6.
    sheet.setColumnHeading(4, QString());
    QCOMPARE(sheet.usedCols(), 6);
    // 0 is a width like any other (a hidden column), not the default.
    sheet.setColumnWidth(6, 0);
    sheet.setColumnWidth(8, 0);
    QCOMPARE(sheet.ColumnWidth(6), std::int16_t(0));
    QCOMPARE(sheet.ColumnWidth(8), std::int16_t(0));
    // Setting column 8 brought column 7 into the used range without a width of its own, so it has
    // to read as the default and not as 0.
    QCOMPARE(sheet.ColumnWidth(7), Worksheet::defaultWidth);
    QCOMPARE(sheet.usedCols(), 8);
}

void TestWorkbook::textCopiedWithinTheSheet()
{
    // The view points into the sheet's own texts, which grow while the copy is stored.
    Worksheet sheet;
    sheet.setCellText(1, 1, u"Coolant temperature");
    for (int r = 2; r <= 2000; ++r) {
        sheet.setCellText(r, 1, sheet.textView(r - 1, 1));
        // The text has 19 characters and r % 19 + 1 runs from 1 to 19, so copies of all lengths
        // are made. Row 1994 gives 18 + 1, the whole text; row 2000 gives 5 + 1, which is Coolan.
        sheet.setCellText(r, 2, sheet.textView(1, 1).left(r % 19 + 1));
    }
    QCOMPARE(sheet.CellText(2000, 1), QStringLiteral("Coolant temperature"));
    QCOMPARE(sheet.CellText(1994, 2), QStringLiteral("Coolant temperature"));
    QCOMPARE(sheet.CellText(2000, 2), QStringLiteral("Coolan"));
}

void TestWorkbook::deleteCells_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QList<int>>("block"); // row1, col1, row2, col2, shift
    QTest::addColumn<QStringList>("after");

    // A cell's text names the place it started from, so the expected lists show directly which
    // cell moved where. Shift 1 closes the gap from the right, shift 2 from below.
    const QStringList abc = { "a1,b1,c1,d1", "a2,b2,c2,d2", "a3,b3,c3,d3", "a4,b4,c4,d4" };
    QTest::newRow("left: whole column")
        << abc << QList<int> { 1, 2, 4, 2, 1 }
        << QStringList { "a1,c1,d1", "a2,c2,d2", "a3,c3,d3", "a4,c4,d4" };
    QTest::newRow("left: two columns, rows beyond the data")
        << abc << QList<int> { 1, 2, 99, 3, 1 }
        << QStringList { "a1,d1", "a2,d2", "a3,d3", "a4,d4" };
    // Only rows 2 and 3 move left. Their last column becomes empty while rows 1 and 4 still reach
    // column 4, hence the trailing comma in the expected lines.
    QTest::newRow("left: rows 2-3 only")
        << abc << QList<int> { 2, 2, 3, 2, 1 }
        << QStringList { "a1,b1,c1,d1", "a2,c2,d2,", "a3,c3,d3,", "a4,b4,c4,d4" };
    QTest::newRow("left: corners given in reverse")
        << abc << QList<int> { 3, 2, 2, 2, 1 }
        << QStringList { "a1,b1,c1,d1", "a2,c2,d2,", "a3,c3,d3,", "a4,b4,c4,d4" };
    QTest::newRow("left: last column")
        << abc << QList<int> { 1, 4, 4, 4, 1 }
        << QStringList { "a1,b1,c1", "a2,b2,c2", "a3,b3,c3", "a4,b4,c4" };
    // Column 3 ends at row 1, so b1 takes c1 while b2 and b3 take emptiness. Without that, the
    // deleted b2 and b3 would stay behind. Column 3 ends up with no cells and drops out of the
    // dump.
    QTest::newRow("left: source column shorter")
        << QStringList { "a1,b1,c1", "a2,b2,", "a3,b3," } << QList<int> { 1, 2, 3, 2, 1 }
        << QStringList { "a1,c1", "a2,", "a3," };
    // b1 takes c1 and b2 takes the empty c2, while c3 stays in place. Column 3 now begins at row
    // 3, so its start has to move as well as its end.
    QTest::newRow("left: top rows only, source column shorter")
        << QStringList { "a1,b1,c1", "a2,b2,", "a3,b3,c3", "a4,b4," }
        << QList<int> { 1, 2, 2, 2, 1 } << QStringList { "a1,c1,", "a2,,", "a3,b3,c3", "a4,b4," };
    QTest::newRow("left: beyond the columns changes nothing")
        << abc << QList<int> { 1, 9, 4, 12, 1 } << abc;
    QTest::newRow("up: one row over all columns")
        << abc << QList<int> { 2, 1, 2, 4, 2 }
        << QStringList { "a1,b1,c1,d1", "a3,b3,c3,d3", "a4,b4,c4,d4" };
    // In columns 2 and 3, row 3 moves to row 1 and row 4 to row 2, which leaves rows 3 and 4 empty
    // there. Columns 1 and 4 keep all four rows.
    QTest::newRow("up: block of two columns")
        << abc << QList<int> { 1, 2, 2, 3, 2 }
        << QStringList { "a1,b3,c3,d1", "a2,b4,c4,d2", "a3,,,d3", "a4,,,d4" };
    QTest::newRow("up: last rows")
        << abc << QList<int> { 3, 1, 4, 4, 2 } << QStringList { "a1,b1,c1,d1", "a2,b2,c2,d2" };
    // Column 1 loses a3 and its row 2 was empty before, so its last stored row must go back to 1
    // and not stop at 2. The dump looks the same either way; endsOnStoredCells tells the two
    // apart.
    QTest::newRow("up: leaves an empty cell at the new end") << QStringList { "a1,b1", ",b2",
        "a3,b3" } << QList<int> { 3, 1, 3, 1, 2 } << QStringList { "a1,b1", ",b2", ",b3" };
    QTest::newRow("unknown shift changes nothing") << abc << QList<int> { 1, 1, 4, 4, 3 } << abc;
}

void TestWorkbook::deleteCells()
{
    QFETCH(QStringList, before);
    QFETCH(QList<int>, block);
    QFETCH(QStringList, after);

    Worksheet sheet = grid(before);
    sheet.DeleteCells(block[0], block[1], block[2], block[3], block[4]);
    QCOMPARE(dump(sheet), after);
    // The dump cannot show empty rows kept at a column's ends, so they are checked separately.
    QVERIFY(endsOnStoredCells(sheet));
}

// Deleting a full column moves cells together with their kind: 40 arrives in column 3 as a number
// and t4 as text. Headings and widths stay where they were, so usedCols remains 5 although LastCol
// falls to 4.
void TestWorkbook::deleteColumnThreeOfFive()
{
    Worksheet sheet = grid({ "1,2,3,4,5", "10,20,30,40,50", "t1,t2,t3,t4,t5" });
    for (int c = 1; c <= 5; ++c) {
        sheet.setColumnHeading(c, QStringLiteral("H%1").arg(c));
        sheet.setColumnWidth(c, std::int16_t(1000 + c));
    }
    sheet.DeleteCells(1, 3, sheet.LastRow(), 3, 1);

    QCOMPARE(dump(sheet), (QStringList { "1,2,4,5", "10,20,40,50", "t1,t2,t4,t5" }));
    QVERIFY(sheet.isNumber(2, 3));
    QCOMPARE(sheet.CellNumber(2, 4), 50.0);
    QCOMPARE(sheet.LastCol(), 4);
    // Headings and widths are the caller's to move.
    QCOMPARE(sheet.ColumnHeading(3), QStringLiteral("H3"));
    QCOMPARE(sheet.ColumnHeading(5), QStringLiteral("H5"));
    QCOMPARE(sheet.ColumnWidth(3), std::int16_t(1003));
    QCOMPARE(sheet.usedCols(), 5);
}

// Deletes row 2 in columns 1 to 100 of a sheet with 103. The value r * 1000 + c tells the origin
// of a cell: 3005 read at (2, 5) came up from row 3. The last three columns must not move, and
// they keep LastRow at 3.
void TestWorkbook::deleteRowLeavesColumnsPast100()
{
    Worksheet sheet;
    for (int c = 1; c <= 103; ++c) {
        for (int r = 1; r <= 3; ++r) {
            sheet.setCellNumber(r, c, r * 1000 + c);
        }
    }
    sheet.DeleteCells(2, 1, 2, 100, 2);

    for (int c = 1; c <= 100; ++c) {
        QCOMPARE(sheet.CellNumber(1, c), 1000.0 + c);
        QCOMPARE(sheet.CellNumber(2, c), 3000.0 + c);
        QVERIFY(sheet.isEmpty(3, c));
    }
    for (int c = 101; c <= 103; ++c) {
        QCOMPARE(sheet.CellNumber(1, c), 1000.0 + c);
        QCOMPARE(sheet.CellNumber(2, c), 2000.0 + c);
        QCOMPARE(sheet.CellNumber(3, c), 3000.0 + c);
    }
    QCOMPARE(sheet.LastRow(), 3);
}

void TestWorkbook::deleteSelection()
{
    Worksheet sheet = grid({ "1,2,3", "4,5,6", "7,8,9" });
    // The corners are given in reverse. The selection reads back ordered, with start row 2 and end
    // column 3, and DeleteSelection works on that ordered block.
    sheet.setSelection(3, 3, 2, 2);
    QCOMPARE(sheet.SelStartRow(), 2);
    QCOMPARE(sheet.SelEndCol(), 3);
    sheet.DeleteSelection();
    // The block reaches the last row and the last column, so nothing moves in from the right or
    // from below. The same holds for the second deletion, whose rows run far past the data.
    QCOMPARE(dump(sheet), (QStringList { "1,2,3", "4,,", "7,," }));

    sheet.setSelection(2, 1, 50, 1);
    sheet.DeleteSelection();
    QCOMPARE(dump(sheet), (QStringList { "1,2,3" }));
    QCOMPARE(sheet.LastRow(), 1);
}

// Appends three parsed blocks to one sheet. The first argument of appendBlock is the sheet row,
// counted from 1, of the block's first row; first in a column is the offset of its cells from
// there. Texts start out in the chunk's own pool and must still read correctly once they are in
// the sheet.
void TestWorkbook::appendBlockFromTwoChunks()
{
    Worksheet sheet;
    sheet.setColumnHeading(1, QStringLiteral("Time"));

    ParsedCells chunk1;
    chunk1.cols.resize(3);
    chunk1.cols[0].cells = { Cell::number(1), Cell::number(2) };
    chunk1.cols[1].cells
        = { Cell::text(chunk1.pool.add(u"idle")), Cell::text(chunk1.pool.addLatin1("run", 3)) };
    chunk1.cols[2].cells = { Cell::empty(), Cell::empty() };
    // Only this chunk is prepared before it is appended; chunk2 and chunk3 go in without it, and
    // both ways have to work.
    chunk1.prepare();
    sheet.appendBlock(1, chunk1);
    QCOMPARE(sheet.LastRow(), 2);
    // Column 3 of the block holds only empty cells, so it must not count as a column with data.
    QCOMPARE(sheet.LastCol(), 2);

    ParsedCells chunk2;
    chunk2.cols.resize(3);
    // The trailing empty cell falls on row 5 and must be left off: column 1 ends at row 4.
    chunk2.cols[0].cells
        = { Cell::number(3), Cell::text(chunk2.pool.add(QString::fromUtf8("Öl"))), Cell::empty() };
    chunk2.cols[1].cells = { Cell::text(chunk2.pool.add(u"stop")) };
    chunk2.cols[2].cells = { Cell::number(9.5) };
    chunk2.cols[2].first = 1; // a column whose cells begin below the block's first row
    // A run that a wide gap closed before the column's latest one.
    chunk2.cols[1].first = 40;
    ColumnCells earlier;
    earlier.cells = { Cell::number(11) };
    // The pair holds the column index, counted from 0, and the run. Its first is left alone, so 11
    // lands in row 3 of column 2, while the later run with first 40 lands in row 3 + 40 = 43.
    chunk2.closed.emplace_back(1, std::move(earlier));
    sheet.appendBlock(3, chunk2);

    // The sheet now reaches row 43, so only the top four rows are compared as a dump.
    QCOMPARE(dump(sheet).mid(0, 4),
        (QStringList { "1,idle,", "2,run,", "3,11,", QString::fromUtf8("Öl,,9.5") }));
    QCOMPARE(sheet.CellText(43, 2), QStringLiteral("stop"));
    QVERIFY(sheet.isNumber(4, 3));
    QCOMPARE(sheet.ColumnHeading(1), QStringLiteral("Time"));
    QVERIFY(endsOnStoredCells(sheet));
    // The cells start one row below the block's first row 3, that is in row 4, which begin()
    // counts as 3. The rows above must not be stored as empty cells.
    QCOMPARE(sheet.cellColumn(3)->begin(), std::size_t(3));
    QCOMPARE(sheet.columnEnd(1), 4);

    // Texts put afterwards do not disturb the appended ones.
    sheet.setCellText(5, 2, u"later");
    QCOMPARE(sheet.CellText(1, 2), QStringLiteral("idle"));
    QCOMPARE(sheet.CellText(43, 2), QStringLiteral("stop"));
    QCOMPARE(sheet.CellText(5, 2), QStringLiteral("later"));

    // A block whose cells begin rows below the column's last one: the rows between are empty.
    ParsedCells chunk3;
    chunk3.cols.resize(1);
    chunk3.cols[0].cells = { Cell::number(7), Cell::number(8) };
    chunk3.cols[0].first = 2;
    // The block starts at row 6 and its cells two rows lower, so 7 and 8 go to rows 8 and 9.
    // Column 1 ended at row 4, which leaves a gap of rows 5 to 7.
    sheet.appendBlock(6, chunk3);
    QCOMPARE(sheet.cellColumn(1)->begin(), std::size_t(0));
    QCOMPARE(sheet.columnEnd(1), 9);
    for (int r = 5; r <= 7; ++r) {
        QVERIFY(sheet.isEmpty(r, 1));
    }
    QCOMPARE(sheet.CellNumber(8, 1), 7.0);
    QCOMPARE(sheet.CellNumber(9, 1), 8.0);
    QCOMPARE(sheet.LastRow(), 43);
}

// Sheets are numbered from 1 and a book keeps at least one. The test adds two, then deletes the
// active sheet three times: from the middle, at the end, and when it is the only one left.
void TestWorkbook::sheetsAddAndDelete()
{
    Workbook book;
    QCOMPARE(book.NumSheets(), 1);
    QCOMPARE(book.Sheet(), 1);
    QCOMPARE(book.SheetTitle(1), QStringLiteral("Sheet1"));

    QSignalSpy sheets(&book, &Workbook::sheetsChanged);
    book.setNumSheets(2);
    book.setNumSheets(3);
    QCOMPARE(sheets.count(), 2);
    QCOMPARE(book.SheetTitle(2), QStringLiteral("Sheet2"));
    QCOMPARE(book.SheetTitle(3), QStringLiteral("Sheet3"));
    QVERIFY(book.sheetAt(3).LastRow() == 0);
    book.setSheetTitle(1, QStringLiteral("one.csv"));
    book.setSheetTitle(2, QStringLiteral("two.csv"));
    book.setSheetTitle(3, QStringLiteral("BLANK"));
    book.sheetAt(3).setCellText(1, 1, u"third");

    // The sheet behind the deleted one moves into its place, so the active number stays 2 but now
    // means the former sheet 3. The calls on the book itself, such as CellText, go to the active
    // sheet.
    book.setSheet(2);
    book.DeleteActiveSheet();
    QCOMPARE(book.NumSheets(), 2);
    QCOMPARE(book.SheetTitle(1), QStringLiteral("one.csv"));
    QCOMPARE(book.SheetTitle(2), QStringLiteral("BLANK"));
    QCOMPARE(book.Sheet(), 2);
    QCOMPARE(book.CellText(1, 1), QStringLiteral("third"));

    book.DeleteActiveSheet(); // the last one: the new last becomes active
    QCOMPARE(book.NumSheets(), 1);
    QCOMPARE(book.Sheet(), 1);
    QCOMPARE(book.SheetTitle(1), QStringLiteral("one.csv"));

    book.setCellNumber(4, 4, 1);
    book.setColumnHeading(2, QStringLiteral("H"));
    book.setColumnWidth(2, 500);
    book.ActivateCell(4, 4);
    book.DeleteActiveSheet(); // the only sheet is emptied and keeps its title
    QCOMPARE(book.NumSheets(), 1);
    QCOMPARE(book.SheetTitle(1), QStringLiteral("one.csv"));
    QCOMPARE(book.LastRow(), 0);
    QCOMPARE(book.ColumnHeading(2), QString());
    QCOMPARE(book.ColumnWidth(2), Worksheet::defaultWidth);
    // Column 2 had a heading and a width, so 0 here shows that they were emptied together with the
    // cells.
    QCOMPARE(book.active().usedCols(), 0);

    book.setSheet(5); // no such sheet
    QCOMPARE(book.Sheet(), 1);
    QCOMPARE(book.SheetTitle(5), QString());
    // Asking for no sheets must leave the one that is there.
    book.setNumSheets(0);
    QCOMPARE(book.NumSheets(), 1);
}

// replaceContents takes over the cells, headings and widths of another sheet but not its title.
// The text at (9, 9) shows that the old cells are dropped and not merged with the new ones: had it
// stayed, the dump would have nine rows.
void TestWorkbook::replaceContentsKeepsTitle()
{
    Workbook book;
    book.setNumSheets(2);
    book.setSheetTitle(2, QStringLiteral("log.csv"));
    book.sheetAt(2).setCellText(9, 9, u"old");

    Worksheet content = grid({ "1,x", "2,y" });
    content.setColumnHeading(1, QStringLiteral("RPM"));
    content.setColumnWidth(2, 3240);
    content.title = QStringLiteral("ignored");

    QSignalSpy changed(&book, &Workbook::contentsChanged);
    book.replaceContents(2, std::move(content));
    QCOMPARE(changed.count(), 1);
    // The signal carries the number of the sheet that changed, which here is not the active one.
    QCOMPARE(changed.first().first().toInt(), 2);

    const Worksheet& sheet = book.sheetAt(2);
    QCOMPARE(sheet.title, QStringLiteral("log.csv"));
    QCOMPARE(dump(sheet), (QStringList { "1,x", "2,y" }));
    QCOMPARE(sheet.ColumnHeading(1), QStringLiteral("RPM"));
    QCOMPARE(sheet.ColumnWidth(2), std::int16_t(3240));
    QCOMPARE(book.sheetAt(1).LastRow(), 0);
}

// Fixes which calls send which signal. Putting a cell or a heading is silent, moving the cursor
// sends cursorChanged, and operations on a block send contentsChanged. Code that puts cells one by
// one has to call notifyContentsChanged to announce them.
void TestWorkbook::signalsSent()
{
    Workbook book;
    QSignalSpy contents(&book, &Workbook::contentsChanged);
    QSignalSpy cursor(&book, &Workbook::cursorChanged);
    QSignalSpy sheets(&book, &Workbook::sheetsChanged);

    book.setCellNumber(1, 1, 3);
    book.setCellText(2, 1, u"a");
    book.setColumnHeading(1, QStringLiteral("H"));
    QCOMPARE(contents.count() + cursor.count() + sheets.count(), 0);

    book.setRow(2);
    book.setCol(0);
    // A column below 1 is held at 1, so the cursor stays on the sheet.
    QCOMPARE(book.Col(), 1);
    book.ActivateCell(3, 4);
    QCOMPARE(cursor.count(), 3);
    QCOMPARE(book.Row(), 3);
    QCOMPARE(book.Col(), 4);

    book.DeleteCells(1, 1, 1, 1, 2);
    book.SortRange(1, 1, 2, 1, true, 1, 1, 1);
    book.DeleteSelection();
    book.notifyContentsChanged();
    // The four calls send one signal apiece, even those that find little or nothing to change.
    QCOMPARE(contents.count(), 4);
    QCOMPARE(contents.last().first().toInt(), 1);
    QCOMPARE(sheets.count(), 0);
}

// Not timed: the bulk paths give the same cells as the rules say on a sheet of some size.
void TestWorkbook::largeSheetOperations()
{
    // Column c, counted from 0, holds (rows - r) * 100 + c in row r, so numbers fall from top to
    // bottom and their last two digits name the original column. The last column has texts in its
    // even rows: B where r divides by 4, otherwise a.
    constexpr int rows = 200000;
    constexpr int cols = 30;
    Worksheet sheet;
    ParsedCells block;
    block.cols.resize(cols);
    for (int c = 0; c < cols; ++c) {
        block.cols[c].cells.reserve(rows);
        for (int r = 1; r <= rows; ++r) {
            if (c == 29 && r % 2 == 0) {
                block.cols[c].cells.push_back(Cell::text(block.pool.add(r % 4 == 0 ? u"B" : u"a")));
            } else {
                block.cols[c].cells.push_back(Cell::number(double((rows - r) * 100 + c)));
            }
        }
    }
    block.prepare();
    sheet.appendBlock(1, block);
    QCOMPARE(sheet.LastRow(), rows);

    sheet.DeleteCells(1, 3, sheet.LastRow(), 3, 1); // a whole column
    QCOMPARE(sheet.LastCol(), cols - 1);
    // The former column 4, with c = 3, is now column 3. The text column moved from 30 to 29, which
    // the checks below rely on.
    QCOMPARE(sheet.CellNumber(1, 3), double((rows - 1) * 100 + 3));
    QCOMPARE(sheet.CellNumber(rows, 28), 28.0);
    QCOMPARE(sheet.CellText(2, 29), QStringLiteral("a"));

    sheet.DeleteCells(1, 1, 1, 100, 2); // the first row
    QCOMPARE(sheet.LastRow(), rows - 1);
    // The former row 2 is now row 1, so its value is (rows - 2) * 100.
    QCOMPARE(sheet.CellNumber(1, 1), double((rows - 2) * 100));

    sheet.SortRange(1, 1, sheet.LastRow(), 1, true, 1, 1, 1);
    // The 0 came from the bottom row: ascending order turns the falling column round.
    QCOMPARE(sheet.CellNumber(1, 1), 0.0);
    QCOMPARE(sheet.CellNumber(rows - 1, 1), double((rows - 2) * 100));
    QCOMPARE(sheet.CellNumber(1, 2), double((rows - 2) * 100 + 1)); // not part of the block

    // The arguments after true are the same as for column 1, yet it is column 29 that gets
    // ordered.
    sheet.SortRange(1, 29, sheet.LastRow(), 29, true, 1, 1, 1);
    // The former row 1 is gone, so the odd rows 3 to 199999 remain: 99999 numbers, followed by
    // 100000 texts. The smallest number comes from row 199999 and is 1 * 100 + 29 = 129.
    const int numbers = rows / 2 - 1; // odd rows 3..rows-1 of the original
    QCOMPARE(sheet.CellNumber(1, 29), 129.0);
    QVERIFY(sheet.isNumber(numbers, 29));
    // a comes before B because case is ignored; by character code B would be first.
    QCOMPARE(sheet.CellText(numbers + 1, 29), QStringLiteral("a"));
    QCOMPARE(sheet.CellText(rows - 1, 29), QStringLiteral("B"));
    for (int r = 2; r < rows; ++r) {
        if (sheet.isNumber(r, 29)) {
            QVERIFY(sheet.CellNumber(r - 1, 29) < sheet.CellNumber(r, 29));
        } else if (!sheet.isNumber(r - 1, 29)) {
            // Equal texts are common here, so neighbours may compare as equal, while the numbers
            // are all different and must rise strictly. The step from the last number to the first
            // text is not compared.
            QVERIFY(
                sheet.CellText(r - 1, 29).compare(sheet.CellText(r, 29), Qt::CaseInsensitive) <= 0);
        }
    }
}

namespace {

// The cells of a sheet in their plainest form: (column, row) to "n<number>" or "t<text>".
using PlainGrid = std::map<std::pair<int, int>, QString>;

// The leading letter keeps the number 3 and the text 3 apart as n3 and t3. An empty cell gives an
// empty string, which the helpers below treat as no cell.
QString plainCell(const Worksheet& sheet, int r, int c)
{
    const Cell cell = sheet.cell(r, c);
    if (cell.isNumber()) {
        return QStringLiteral("n") + numberText(cell.number());
    }
    return cell.isText() ? QStringLiteral("t") + sheet.textView(r, c).toString() : QString();
}

// Leaves empty cells out, so comparing two grids with != also finds a cell that is stored in only
// one of them.
PlainGrid plainGrid(const Worksheet& sheet, int rows, int cols)
{
    PlainGrid grid;
    for (int c = 1; c <= cols; ++c) {
        for (int r = 1; r <= rows; ++r) {
            if (QString v = plainCell(sheet, r, c); !v.isEmpty()) {
                grid[{ c, r }] = v;
            }
        }
    }
    return grid;
}

// Takes row before column like the sheet's methods, though the key is (column, row). An empty
// value erases the entry: a grid must not hold empty strings, or it would differ from what
// plainGrid builds.
void putPlain(PlainGrid& grid, int r, int c, const QString& v)
{
    if (v.isEmpty()) {
        grid.erase({ c, r });
    } else {
        grid[{ c, r }] = v;
    }
}

QString plainAt(const PlainGrid& grid, int r, int c)
{
    const auto it = grid.find({ c, r });
    return it == grid.end() ? QString() : it->second;
}

} // namespace

// Every bulk operation against the same operation done cell by cell on a plain grid, on
// columns whose cells begin at many different rows.
void TestWorkbook::randomOperationsMatchPlainGrid()
{
    constexpr int span = 24; // rows and columns compared; operations stay well inside
    // The fixed seed repeats the same steps on each run, so the step number in a failure message
    // is enough to get back to it.
    std::mt19937 rng(20261231);
    // Both ends are included: pick(-3, 3) adds a remainder from 0 to 6 to -3. hi must not be below
    // lo.
    auto pick = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
    const QString texts[] = { "a", "b", "c", "d" };
    Worksheet sheet;
    PlainGrid model;
    for (int step = 0; step < 1500; ++step) {
        const int r1 = pick(1, 10);
        // Drawing the upper limit first favours small blocks; r2 is at most 16 and c2 at most 9.
        const int r2 = pick(r1, r1 + pick(0, 6));
        const int c1 = pick(1, 6);
        const int c2 = pick(c1, c1 + pick(0, 3));
        // The cases read the state before the step from model and write into next, so a moved cell
        // cannot overwrite one that is still to be read.
        PlainGrid next = model;
        QString what;
        switch (rng() % 9) {
        case 0:
        case 1: {
            const int r = pick(1, 14);
            const int c = pick(1, 8);
            const unsigned kind = rng() % 3;
            if (kind == 0) {
                sheet.setCellNumber(r, c, double(pick(-3, 3)));
            } else if (kind == 1) {
                sheet.setCellText(r, c, texts[rng() % 4]);
            } else {
                sheet.setCellText(r, c, u"");
            }
            // The model takes the value back from the sheet, so a put is not judged by its own
            // value here; cellReads does that. What this step checks is that no other cell changed
            // and that the ends are right.
            putPlain(next, r, c, plainCell(sheet, r, c));
            what = QStringLiteral("put %1,%2").arg(r).arg(c);
            break;
        }
        case 2: {
            const int shift = pick(1, 2);
            sheet.DeleteCells(r1, c1, r2, c2, shift);
            next.clear();
            for (const auto& [key, v] : model) {
                const auto [c, r] = key;
                const bool inRows = r >= r1 && r <= r2;
                const bool inCols = c >= c1 && c <= c2;
                // Cells inside the block match no branch and so disappear. With columns 2 to 3
                // deleted and shift 1, a cell in column 5 goes to 5 - 2 = 3, but only in the rows
                // of the block; shift 2 does the same with rows.
                if (shift == 1) {
                    if (!inRows || c < c1) {
                        next[key] = v;
                    } else if (c > c2) {
                        next[{ c - (c2 - c1 + 1), r }] = v;
                    }
                } else if (!inCols || r < r1) {
                    next[key] = v;
                } else if (r > r2) {
                    next[{ c, r - (r2 - r1 + 1) }] = v;
                }
            }
            what = QStringLiteral("DeleteCells %1,%2,%3,%4 shift %5")
                       .arg(r1)
                       .arg(c1)
                       .arg(r2)
                       .arg(c2)
                       .arg(shift);
            break;
        }
        case 3:
            sheet.emptyBlock(r1, c1, r2, c2);
            for (int c = c1; c <= c2; ++c) {
                for (int r = r1; r <= r2; ++r) {
                    next.erase({ c, r });
                }
            }
            what = QStringLiteral("emptyBlock");
            break;
        case 4:
        case 5: {
            const CellBlock block = sheet.copyBlock(r1, c1, r2, c2);
            const int row = pick(1, 12);
            const int col = pick(1, 8);
            const bool insert = rng() % 2 == 0;
            if (insert) {
                sheet.insertBlockRows(row, col, block);
                int bottom = 0;
                for (const auto& [key, v] : model) {
                    bottom = std::max(bottom, key.second);
                }
                for (int c = col; c < col + block.cols; ++c) {
                    // Only the columns the block covers move down. The loop goes from the bottom
                    // up so that a cell is read before another lands on it: with two rows inserted
                    // at 3 and data to row 5, 5 goes to 7, then 4 to 6, then 3 to 5.
                    for (int r = bottom; r >= row; --r) {
                        putPlain(next, r + block.rows, c, plainAt(next, r, c));
                    }
                }
            } else {
                sheet.putBlock(row, col, block);
            }
            // The values come from model, the state at the time of the copy, since the target may
            // overlap the source. Empty cells of the block count too: they empty the cell they are
            // put on.
            for (int j = 0; j < block.cols; ++j) {
                for (int i = 0; i < block.rows; ++i) {
                    putPlain(next, row + i, col + j, plainAt(model, r1 + i, c1 + j));
                }
            }
            what = insert ? QStringLiteral("insertBlockRows") : QStringLiteral("putBlock");
            break;
        }
        case 6: {
            // LastRow is 0 on an empty sheet, so the block is given at least one row. It spans all
            // stored rows because whole columns are inserted.
            const CellBlock block = sheet.copyBlock(1, c1, std::max(sheet.LastRow(), 1), c2);
            const int col = pick(1, 8);
            sheet.insertBlockColumns(col, block);
            next.clear();
            for (const auto& [key, v] : model) {
                const auto [c, r] = key;
                // Columns from col onwards move right by the width of the block in all rows. This
                // opens the gap the next loop fills, so the two loops cannot write the same key.
                next[{ c >= col ? c + block.cols : c, r }] = v;
            }
            for (const auto& [key, v] : model) {
                const auto [c, r] = key;
                if (c >= c1 && c <= c2) {
                    next[{ col + c - c1, r }] = v;
                }
            }
            what = QStringLiteral("insertBlockColumns");
            break;
        }
        default: {
            // A sort, then taking it back half the time.
            const int key = pick(c1, c2);
            const bool ascending = rng() % 2 == 0;
            const RowOrder order = sheet.sortRowsWithOrder(r1, c1, r2, c2, key, ascending);
            if (rng() % 2 == 0) {
                // Applying the order backwards must restore the rows exactly. next is still a copy
                // of model at this point, so leaving the case here demands just that.
                sheet.applyRowOrder(order, true);
                what = QStringLiteral("sort taken back");
                break;
            }
            std::vector<int> rows;
            for (int r = r1; r <= r2; ++r) {
                rows.push_back(r);
            }
            // Numbers rank before texts and texts before empty cells.
            auto rank = [&](const QString& v) { return v.isEmpty() ? 2 : v[0] == 'n' ? 0 : 1; };
            std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
                const QString x = plainAt(model, a, key);
                const QString y = plainAt(model, b, key);
                // Rows with an empty key go last in both directions, so this is settled before
                // ascending is looked at.
                if (rank(x) == 2 || rank(y) == 2) {
                    return rank(x) != 2 && rank(y) == 2;
                }
                if (rank(x) != rank(y)) {
                    return ascending == (rank(x) < rank(y));
                }
                if (rank(x) == 0) {
                    const double vx = x.mid(1).toDouble();
                    const double vy = y.mid(1).toDouble();
                    // Descending swaps the operands instead of negating the result. Equal keys
                    // then compare as not less either way, and the stable sort leaves their rows
                    // in the order they had.
                    return ascending ? vx < vy : vy < vx;
                }
                return ascending ? x < y : y < x;
            });
            for (int c = c1; c <= c2; ++c) {
                for (int i = 0; i < int(rows.size()); ++i) {
                    // The same row order is applied to all columns of the block, while cells
                    // outside it keep their place.
                    putPlain(next, r1 + i, c, plainAt(model, rows[std::size_t(i)], c));
                }
            }
            what = QStringLiteral("sort");
        }
        }
        model = std::move(next);
        int lastRow = 0;
        int lastCol = 0;
        for (const auto& [key, v] : model) {
            lastCol = std::max(lastCol, key.first);
            lastRow = std::max(lastRow, key.second);
        }
        // Looks at least two rows and columns past the last cell of the model, so a stray cell
        // just beyond the data is found as well.
        if (plainGrid(sheet, std::max(lastRow, span) + 2, std::max(lastCol, span) + 2) != model) {
            QFAIL(qPrintable(QStringLiteral("step %1: %2 differs").arg(step).arg(what)));
        }
        QCOMPARE(sheet.LastRow(), lastRow);
        QCOMPARE(sheet.LastCol(), lastCol);
        QVERIFY(endsOnStoredCells(sheet));
    }
}

// The block storage of a column against a plain map of rows, with rows around block edges, far
// apart and in runs dense enough to lay blocks out in full and sparse enough to undo that.
void TestWorkbook::columnBlocksMatchPlainColumn()
{
    // Rows count from 0 in CellColumn, unlike in Worksheet. The anchors sit at or just before the
    // edges of blocks, with one 300 million rows away, and anyRow adds up to B + 9 rows, enough to
    // cross into the next block.
    constexpr std::size_t B = CellColumn::blockRows;
    std::mt19937_64 rng(20270101);
    auto pick = [&](std::size_t lo, std::size_t hi) { return lo + rng() % (hi - lo + 1); };
    const std::size_t anchors[] = { 0, B - 5, 2 * B - 2, 3 * B, 7 * B + 3, 300'000'000 };
    auto anyRow = [&] { return anchors[rng() % std::size(anchors)] + pick(0, B + 9); };
    using Model = std::map<std::size_t, std::uint64_t>;
    auto put = [](Model& m, std::size_t r, Cell c) {
        if (c.isEmpty()) {
            m.erase(r);
        } else {
            // The model keeps the raw bits, so cells are compared exactly. This test stores only
            // numbers, which is why cellOf can turn the bits back into a double.
            m[r] = c.bits();
        }
    };
    auto cellOf = [](const Model& m, std::size_t r) {
        const auto it = m.find(r);
        return it == m.end() ? Cell::empty() : Cell::number(std::bit_cast<double>(it->second));
    };
    CellColumn column;
    Model model;
    CellColumn other; // a second column to copy rows from
    Model otherModel;
    // Fills about two rows in three from shortly before the second block to shortly after it, so
    // copies out of this column meet a block edge, gaps and both ends of the data.
    for (std::size_t r = B - 100; r < 2 * B + 50; r += 1 + rng() % 2) {
        const Cell c = Cell::number(double(r));
        other.set(r, c);
        put(otherModel, r, c);
    }
    for (int step = 0; step < 2500; ++step) {
        const std::size_t at = anyRow();
        // One step in four may span up to two whole blocks; the others stay within 40 rows.
        const std::size_t n = pick(1, rng() % 4 == 0 ? 2 * B : 40);
        QString what;
        switch (rng() % 8) {
        case 0:
        case 1: {
            const Cell c = rng() % 4 == 0 ? Cell::empty() : Cell::number(double(pick(0, 9)));
            column.set(at, c);
            put(model, at, c);
            what = QStringLiteral("set %1").arg(at);
            break;
        }
        case 2: {
            // Density anywhere from none to all, so blocks are laid out in full and back.
            const unsigned percent = unsigned(rng() % 101);
            const unsigned how = unsigned(rng() % 3);
            if (how == 2) {
                // A block filled apart from the column, as the import's parsers fill one: the
                // rows of its block take it whole, and a dense one stays where it was filled.
                const std::size_t number = at >> CellColumn::blockShift;
                const std::size_t row = number << CellColumn::blockShift;
                FilledBlocks filled;
                Cell* block = filled[filled.open(0, number)].cells;
                std::size_t count = 0;
                for (std::size_t o = 0; o < B; ++o) {
                    block[o] = rng() % 100 < percent ? Cell::number(double(o)) : Cell::empty();
                    count += block[o].isEmpty() ? 0 : 1;
                    put(model, row + o, block[o]);
                }
                bool some = false;
                // No cells pointer and some left false mean that the column holds nothing in this
                // block. A null pointer with some true would mean a few cells kept sparse.
                const bool absent = !column.blockCells(row, some) && !some;
                // The exchange leaves null in filled, so the block has one owner once the column
                // has taken it over.
                column.adoptBlock(number, std::exchange(filled[0].cells, nullptr), count);
                // Only a block that was absent has to keep its address. Where the column held
                // cells already, it may use either block, and only the contents count.
                if (absent && count > CellColumn::denseAbove
                    && column.blockCells(row, some) != block) {
                    QFAIL("a dense block was copied, not adopted");
                }
                what = QStringLiteral("adoptBlock %1 of %2").arg(number).arg(count);
                break;
            }
            std::vector<Cell> cells(n);
            for (std::size_t i = 0; i < n; ++i) {
                if (rng() % 100 < percent) {
                    cells[i] = Cell::number(double(i));
                }
                // Empty cells are recorded as well: they overwrite what the rows held before.
                put(model, at + i, cells[i]);
            }
            if (how == 0) {
                column.write(at, n, cells.data());
                what = QStringLiteral("write %1+%2").arg(at).arg(n);
            } else {
                // Appending asks for rows that hold nothing yet.
                column.clear(at, at + n);
                FreshBlocks fresh;
                // Between 0 and 2 blocks are reserved beforehand; the result must not depend on
                // how many.
                fresh.reserve(rng() % 3);
                // append is told that the cells have no gaps only when that is true of all n of
                // them.
                const bool full
                    = std::all_of(cells.begin(), cells.end(), [](Cell c) { return !c.isEmpty(); });
                column.append(at, n, cells.data(), &fresh, full);
                what = QStringLiteral("append %1+%2").arg(at).arg(n);
            }
            break;
        }
        case 3:
            column.clear(at, at + n);
            for (std::size_t r = at; r < at + n; ++r) {
                model.erase(r);
            }
            what = QStringLiteral("clear %1+%2").arg(at).arg(n);
            break;
        case 4: {
            // Unlike clear, this closes the gap: with at = 10 and n = 4, row 14 moves to row 10,
            // and rows 10 to 13 are lost.
            column.eraseRows(at, at + n);
            Model next;
            for (const auto& [r, v] : model) {
                if (r < at) {
                    next[r] = v;
                } else if (r >= at + n) {
                    next[r - n] = v;
                }
            }
            model = std::move(next);
            what = QStringLiteral("eraseRows %1+%2").arg(at).arg(n);
            break;
        }
        case 5: {
            column.insertRows(at, n);
            Model next;
            for (const auto& [r, v] : model) {
                // The reverse of the case above: with at = 10 and n = 4, row 10 moves to row 14,
                // and the rows opened up hold nothing.
                next[r < at ? r : r + n] = v;
            }
            model = std::move(next);
            what = QStringLiteral("insertRows %1+%2").arg(at).arg(n);
            break;
        }
        case 6: {
            // The range can start before the first row of other and run past its last. Rows that
            // hold nothing there must empty the target rows too.
            const std::size_t from = pick(B - 120, 2 * B);
            column.copyRows(other, from, n, at);
            for (std::size_t i = 0; i < n; ++i) {
                put(model, at + i, cellOf(otherModel, from + i));
            }
            what = QStringLiteral("copyRows %1+%2 from %3").arg(at).arg(n).arg(from);
            break;
        }
        default: {
            // Reads as a sort and a save make them.
            std::vector<Cell> cells(n);
            // The copy made by read and the view are two ways to the same rows; both have to agree
            // with the model, also where no block exists.
            column.read(at, n, cells.data());
            const ColumnView view(column, at, n);
            for (std::size_t i = 0; i < n; ++i) {
                QCOMPARE(cells[i].bits(), cellOf(model, at + i).bits());
                QCOMPARE(view[i].bits(), cells[i].bits());
            }
            what = QStringLiteral("read %1+%2").arg(at).arg(n);
        }
        }
        auto fail = [&](const char* why) {
            QFAIL(qPrintable(QStringLiteral("step %1: %2: %3").arg(step).arg(what).arg(why)));
        };
        for (const auto& [r, v] : model) {
            if (column.at(r).bits() != v) {
                fail("a stored cell differs");
            }
        }
        // The loop above finds cells that are missing or wrong, this one cells that should not be
        // there. Random rows near the anchors stand in for a full pass, which would cover hundreds
        // of millions of rows.
        for (int probe = 0; probe < 40; ++probe) {
            const std::size_t r = anyRow();
            if (column.at(r).bits() != cellOf(model, r).bits()) {
                fail("a row reads what it does not hold");
            }
        }
        // end is one past the last stored row, and an empty column has both ends at 0, not at the
        // place where its cells used to be.
        const std::size_t begin = model.empty() ? 0 : model.begin()->first;
        const std::size_t end = model.empty() ? 0 : model.rbegin()->first + 1;
        if (column.begin() != begin || column.end() != end || column.empty() != model.empty()) {
            fail("the stored rows begin or end elsewhere");
        }
        // A block laid out in full holds at least denseAtLeast cells, one kept sparse what it
        // holds: never more than that much room for each cell.
        const std::size_t room = B * sizeof(Cell) / CellColumn::denseAtLeast;
        // The fixed 4096 bytes leave room for what does not grow with the cells, which matters
        // when the column holds only a few.
        if (column.bytes() > room * model.size() + 4096) {
            fail("the column keeps room its cells do not need");
        }
    }
}

// The counts are chosen to fall on both sides of denseAbove, and the rows marked over repeat a
// case on a column that already has cells in the block.
void TestWorkbook::adoptedBlocks_data()
{
    QTest::addColumn<int>("stored"); // cells of the block that hold something, every k-th row
    QTest::addColumn<bool>("over"); // the column holds cells in those rows already
    QTest::newRow("dense") << 4000 << false;
    QTest::newRow("few") << 40 << false;
    QTest::newRow("none") << 0 << false;
    QTest::newRow("dense over cells") << 4000 << true;
    QTest::newRow("few over cells") << 40 << true;
}

// A block filled apart from the column becomes its block as it is: dense ones where they were
// filled, few cells kept sparse (the block given back), and its empty rows empty the column's.
void TestWorkbook::adoptedBlocks()
{
    QFETCH(int, stored);
    QFETCH(bool, over);
    constexpr std::size_t B = CellColumn::blockRows;
    constexpr std::size_t number = 3;
    constexpr std::size_t row = number * B;
    CellColumn column;
    // This is the last row of the block before, where a write that starts one row early would
    // show.
    column.set(row - 1, Cell::number(-1)); // the block before stays
    if (over) {
        // Fills every second row of the block, so adopting has to replace or empty cells that are
        // already there.
        for (std::size_t o = 0; o < B; o += 2) {
            column.set(row + o, Cell::number(-2));
        }
    }
    // Taken once the column has its cells but before the new block is opened, so the difference at
    // the end is due to the adoption alone.
    const std::size_t before = blockmemory::bytesInUse();
    FilledBlocks filled;
    Cell* cells = filled[filled.open(0, number)].cells;
    auto cellAt = [&](std::size_t o) {
        // Testing stored first keeps 0 out of the division. For 40 the step k is B / 40 and the
        // rows are 1, k + 1, 2k + 1 and so on. The division rounds down, so slightly more than
        // stored cells can result; that is why they are counted below.
        return stored && o % (B / std::size_t(stored)) == 1 ? Cell::number(double(o))
                                                            : Cell::empty();
    };
    std::size_t count = 0;
    for (std::size_t o = 0; o < B; ++o) {
        cells[o] = cellAt(o);
        count += cells[o].isEmpty() ? 0 : 1;
    }
    column.adoptBlock(number, std::exchange(filled[0].cells, nullptr), count);

    for (std::size_t o = 0; o < B; ++o) {
        QCOMPARE(column.at(row + o).bits(), cellAt(o).bits());
    }
    QCOMPARE(column.at(row - 1).number(), -1.0);
    // None of the earlier cells may survive in the block, so the number stored there is exactly
    // the count handed over.
    QCOMPARE(column.storedIn(row, row + B), count);
    bool some = false;
    const Cell* kept = column.blockCells(row, some);
    QCOMPARE(some, count != 0);
    if (count > CellColumn::denseAbove) {
        // On an empty place the column must use the very block that was filled. Over existing
        // cells it may keep its own and copy.
        QVERIFY(over || kept == cells);
    } else {
        QVERIFY(!kept);
        // The filled block has been given back, so the total is as before. Over existing cells it
        // is one block lower, because the block that held every second row is no longer needed
        // either.
        QCOMPARE(blockmemory::bytesInUse(), before - (over ? blockmemory::blockBytes : 0));
    }
}

// Two cells 300 million rows apart, as a crafted workbook puts them, and eight such columns:
// the sheet keeps the cells, not the rows between them.
void TestWorkbook::farCellsCostWhatTheyHold()
{
    Worksheet sheet;
    for (int c = 1; c <= 8; ++c) {
        sheet.setCellText(2, c, u"near");
        sheet.setCellText(300'000'000, c, u"far");
    }
    QCOMPARE(sheet.LastRow(), 300'000'000);
    QCOMPARE(sheet.CellText(300'000'000, 8), QStringLiteral("far"));
    QVERIFY(sheet.isEmpty(150'000'000, 3));
    QVERIFY2(sheet.storedBytes() < 4096, qPrintable(QString::number(sheet.storedBytes())));

    // Commands over the whole span keep to the cells too.
    sheet.DeleteCells(1, 1, 1, 100, 2);
    // Deleting row 1 moves all cells up by one: near to row 1 and far to row 299,999,999.
    QCOMPARE(sheet.CellText(299'999'999, 1), QStringLiteral("far"));
    const CellBlock copy = sheet.copyBlock(1, 1, sheet.LastRow(), 8);
    sheet.DeleteCells(1, 2, sheet.LastRow(), 2, 1);
    sheet.insertBlockColumns(1, copy);
    // Eight columns less the deleted one leave seven, and the eight inserted in front make 15.
    // Column 9 is therefore the first of the old ones and column 15 the last.
    QCOMPARE(sheet.CellText(1, 9), QStringLiteral("near"));
    QCOMPARE(sheet.CellText(299'999'999, 15), QStringLiteral("far"));
    // Twice the earlier limit, for 30 cells instead of 16.
    QVERIFY2(sheet.storedBytes() < 8192, qPrintable(QString::number(sheet.storedBytes())));
}

QTEST_MAIN(TestWorkbook)
#include "tst_workbook.moc"
