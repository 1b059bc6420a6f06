// SPDX-License-Identifier: GPL-3.0-or-later
#include "allocationfailure.h"
#include "core/numbers.h"
#include "core/rowexpression.h"
#include "core/sheetclipboard.h"
#include "core/workbook.h"
#include "samplelog.h"
#include "scriptedprompts.h"
#include "sheetfixtures.h"
#include "testfiles.h"
#include "workbook/logimport.h"
#include "workbook/sheetcommands.h"
#include "workbook/sheetundo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUndoStack>
#include <random>
#include <set>

using namespace pelorix;

namespace {

// The count comes from the caller, not from the sheet, so that columns past the data are checked
// too; a column without a heading gives an empty string.
QStringList headings(const Worksheet& sheet, int count)
{
    QStringList out;
    for (int c = 1; c <= count; ++c) {
        out << sheet.ColumnHeading(c);
    }
    return out;
}

// Everything a user can see of a sheet: its size, each column's heading and width, and each
// cell with its kind (a number by its exact bits, so 0.1 + 0.2 and 0.3 differ).
QStringList snapshot(const Worksheet& sheet)
{
    QStringList out;
    out << QStringLiteral("rows %1 cols %2 shown %3")
               .arg(sheet.LastRow())
               .arg(sheet.LastCol())
               .arg(sheet.usedCols());
    // Goes one column past the used ones, and below one row past the last, so the empty border is
    // part of the comparison.
    for (int c = 1; c <= sheet.usedCols() + 1; ++c) {
        QString line = QStringLiteral("%1 [%2] %3:")
                           .arg(c)
                           .arg(sheet.ColumnHeading(c))
                           .arg(sheet.ColumnWidth(c));
        for (int r = 1; r <= sheet.LastRow() + 1; ++r) {
            const Cell cell = sheet.cell(r, c);
            if (cell.isNumber()) {
                // The bits in hexadecimal, since a rounded decimal form could make two different
                // numbers look the same.
                line += QStringLiteral(" n%1").arg(cell.bits(), 0, 16);
            } else if (cell.isText()) {
                line += QStringLiteral(" t'") + sheet.CellText(r, c) + u'\'';
            } else {
                line += QStringLiteral(" -");
            }
        }
        out << line;
    }
    return out;
}

// Rows 1..4 of five columns with numbers, texts, a sum that is not 0.3, holes; headed
// columns, one heading past the data and two widths.
Worksheet richSheet()
{
    Worksheet sheet
        = grid({ "1,abc,3.5,,x1", "2,,Öl °C,40,x2", "10,def,-1,0,", "7,abc,1e+20,5,x4" },
            { "Time", "Name", "Temp", "Load", "Note" });
    // Fills the hole in row 2, so column 2 mixes a number with texts.
    sheet.setCellNumber(2, 2, 0.1 + 0.2);
    // Column 6 has neither cells nor heading, and column 7 has a heading and a width but no cells.
    // Commands thus meet a sheet whose used columns reach further than its data.
    sheet.setColumnHeading(7, QStringLiteral("Extra"));
    sheet.setColumnWidth(2, 5000);
    sheet.setColumnWidth(7, 3000);
    return sheet;
}

void fill(Workbook& book, Worksheet&& content)
{
    // Replaces the contents of the active sheet as a whole, as an import does. With a SheetUndo
    // attached this also starts a new history, so sheets are filled before the commands under test
    // run.
    book.replaceContents(book.Sheet(), std::move(content));
}

// Runs one command of the pop-up menu by its caption.
bool run(const QString& command, Workbook& book, Prompts& prompts, QUndoStack& undo)
{
    if (command == QLatin1String("Delete Column")) {
        return pelorix::deleteColumn(book, prompts, undo);
    }
    if (command == QLatin1String("Delete Row")) {
        return pelorix::deleteRow(book, prompts, undo);
    }
    if (command == QLatin1String("Paste")) {
        return pasteClipboard(book, undo);
    }
    if (command == QLatin1String("Delete Selected")) {
        return pelorix::deleteSelected(book, prompts, undo);
    }
    if (command == QLatin1String("Sort This Column Only")) {
        return pelorix::sortThisColumnOnly(book, prompts, undo);
    }
    if (command == QLatin1String("Sort all Form Values")) {
        return pelorix::sortAllFormValues(book, prompts, undo);
    }
    if (command == QLatin1String("Clear Sheet")) {
        return pelorix::clearSheet(book, prompts, undo);
    }
    if (command == QLatin1String("Convert Temp")) {
        return pelorix::convertTemp(book, undo);
    }
    if (command == QLatin1String("Close Sheet")) {
        return pelorix::closeSheet(book, prompts);
    }
    // The selection is the block to sort and the cursor's column is the key; the last argument
    // asks for descending order.
    if (command == QLatin1String("Sort descending")) {
        const Worksheet& s = book.active();
        return sortBlock(book, undo, s.SelStartRow(), s.SelStartCol(), s.SelEndRow(), s.SelEndCol(),
            s.Col(), false);
    }
    // The formula is what follows the eight characters of "Compute ". addComputedColumn gives the
    // number of the new column, so anything above 0 counts as done.
    if (command.startsWith(QLatin1String("Compute "))) {
        return addComputedColumn(book, undo, QStringLiteral("Computed"), command.mid(8)) > 0;
    }
    // "Type " with nothing after it types an empty text, which empties the cell; the blank at the
    // end is therefore part of the name. The stack takes ownership of the command and carries it
    // out on push.
    if (command.startsWith(QLatin1String("Type "))) {
        Worksheet& s = book.active();
        undo.push(new EditCellCommand(book, s, s.Row(), s.Col(), command.mid(5)));
        return true;
    }
    // Ends the program, so a mistyped name in a table cannot pass as a command that did nothing.
    // It does not return, hence no value after it.
    qFatal("no such command");
}

} // namespace

// Checks the sheet commands of the pop-up menu, cell edits and their undo. A test fills a
// workbook, places cursor and selection, runs a command with ScriptedPrompts for the user and
// compares the questions and the sheet. The undo tests compare whole snapshots before and after.
// Workbooks and stacks are local to the tests, but the system clipboard is shared, so a test that
// pastes fills or clears it first.
class TestSheetCommands : public QObject {
    Q_OBJECT
private slots:
    // Keeps the standard paths away from the user's own settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void deleteColumn_data();
    void deleteColumn();
    void deleteColumnHeadingsStopAt60_data();
    void deleteColumnHeadingsStopAt60();
    void unitsGoWithTheirHeadings();
    void deleteRowLeavesColumnsPast100();
    void deleteSelectedAndPaste();
    void clipboardRoundTrip();
    void sortThisColumnOnly();
    void sortAllFormValues();
    void convertTemp();
    void computedColumnMatchesAPlainComputation();
    void computedColumnRefusals();
    void clearSheet_data();
    void clearSheet();
    void closeAndDeleteSheet();

    void cancelChangesNothing_data();
    void cancelChangesNothing();

    void undoRestoresExactly_data();
    void undoRestoresExactly();
    void undoOnALargeSheet();
    void randomCommandsUndoStepByStep();
    void textsSurviveTheSheetEmptying();
    void editCellSignals();
    void undoStacksPerSheet();
    void sortsOfFarApartCellsKeepToTheCells_data();
    void sortsOfFarApartCellsKeepToTheCells();
};

void TestSheetCommands::deleteColumn_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("heads");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // The question shows the text in row 1 of the first selected column, not the heading.
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("cellsAfter");
    QTest::addColumn<QStringList>("headsAfter");

    const QStringList five { "a1,b1,c1,d1,e1", "a2,b2,c2,d2,e2", "a3,b3,c3,d3,e3" };
    const QStringList heads { "A", "B", "C", "D", "E" };
    // Six headings are listed because the test reads one column more than the data has, which
    // shows that nothing is left behind on the right.
    QTest::newRow("column 3 of five") << five << heads << 3 << 3 << "Delete Column c1?"
                                      << QStringList { "a1,b1,d1,e1", "a2,b2,d2,e2", "a3,b3,d3,e3" }
                                      << QStringList { "A", "B", "D", "E", "", "" };
    QTest::newRow("a sixth heading moves onto column 5")
        << five << (heads + QStringList { "F" }) << 3 << 3 << "Delete Column c1?"
        << QStringList { "a1,b1,d1,e1", "a2,b2,d2,e2", "a3,b3,d3,e3" }
        << QStringList { "A", "B", "D", "E", "F", "" };
    // Both columns go, yet the question names only the first. D moves from column 4 to column 2
    // together with its cells.
    QTest::newRow("two columns: each keeps its heading")
        << five << heads << 2 << 3 << "Delete Column b1?"
        << QStringList { "a1,d1,e1", "a2,d2,e2", "a3,d3,e3" }
        << QStringList { "A", "D", "E", "", "", "" };
    QTest::newRow("first column") << five << heads << 1 << 1 << "Delete Column a1?"
                                  << QStringList { "b1,c1,d1,e1", "b2,c2,d2,e2", "b3,c3,d3,e3" }
                                  << QStringList { "B", "C", "D", "E", "", "" };
    // The emptied last field stays in the expected row as "a3,", because the other rows still
    // reach column 2.
    QTest::newRow("row 1 empty asks with nothing")
        << QStringList { "a1,,c1", "a2,b2,c2", "a3,b3," } << QStringList { "A", "B", "C" } << 2 << 2
        << "Delete Column ?" << QStringList { "a1,c1", "a2,c2", "a3," }
        << QStringList { "A", "C", "", "", "", "" };
    // There is no cell to move, but heading B goes and C, D and E each move one column to the
    // left.
    QTest::newRow("empty sheet still moves the headings")
        << QStringList {} << heads << 2 << 2 << "Delete Column ?" << QStringList {}
        << QStringList { "A", "C", "D", "E", "", "" };
}

void TestSheetCommands::deleteColumn()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, heads);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, question);
    Workbook book;
    fill(book, grid(rows, heads));
    // The selection lies in row 2 while the expected question quotes row 1, so the two cannot be
    // mixed up unnoticed.
    book.active().setSelection(2, first, 2, last);
    ScriptedPrompts prompts;
    QUndoStack undo;

    // Qualified because the test of the same name would otherwise hide the free function.
    QVERIFY(pelorix::deleteColumn(book, prompts, undo));
    QCOMPARE(prompts.questions, QStringList { question });
    QCOMPARE(prompts.buttonsAsked.front(), Prompts::Buttons::OkCancel);
    QTEST(dump(book.active()), "cellsAfter");
    QTEST(headings(book.active(), 6), "headsAfter");
}

// A deleted column left the units where they were, so the next column showed its neighbour's.
void TestSheetCommands::unitsGoWithTheirHeadings()
{
    Workbook book;
    fill(book, grid({ "1,2,3", "4,5,6" }, { "Time", "RPM", "MAP" }));
    book.active().setColumnUnit(1, QStringLiteral("s"));
    book.active().setColumnUnit(3, QStringLiteral("kPa"));
    // Column 2 is the one without a unit. Once it is gone MAP stands in column 2 and must bring
    // kPa with it, and column 3 must not keep a copy.
    book.active().setSelection(1, 2, 1, 2);
    ScriptedPrompts prompts;
    QUndoStack undo;
    QVERIFY(pelorix::deleteColumn(book, prompts, undo));
    QCOMPARE(book.columnCaption(1), QStringLiteral("Time (s)"));
    QCOMPARE(book.columnCaption(2), QStringLiteral("MAP (kPa)"));
    QCOMPARE(book.ColumnUnit(3), QString());
    // Undo puts the unit back in column 3 and leaves RPM without one.
    undo.undo();
    QCOMPARE(book.columnCaption(2), QStringLiteral("RPM"));
    QCOMPARE(book.columnCaption(3), QStringLiteral("MAP (kPa)"));

    // Clear Sheet takes a unit with the heading of a column it empties.
    prompts.answers = { true };
    QVERIFY(pelorix::clearSheet(book, prompts, undo));
    QCOMPARE(book.ColumnUnit(1), QString());
    undo.undo();
    QCOMPARE(book.columnCaption(1), QStringLiteral("Time (s)"));
}

void TestSheetCommands::deleteColumnHeadingsStopAt60_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QStringList>("headsFrom58");

    // Headings of columns up to 60 move, reading as far as 60 + the number deleted; past 60
    // they stay, so the heading read last shows twice.
    QTest::newRow("one") << 59 << 59 << QStringList { "H58", "H60", "H61", "H61", "H62", "H63" };
    // Columns 58, 59 and 60 take the headings of 60, 61 and 62. Columns 61 to 63 keep theirs, so
    // H61 and H62 show twice.
    QTest::newRow("two") << 58 << 59 << QStringList { "H60", "H61", "H62", "H61", "H62", "H63" };
    // The deleted column lies past the limit, so no heading moves, although the cells do.
    QTest::newRow("past 60") << 61 << 61
                             << QStringList { "H58", "H59", "H60", "H61", "H62", "H63" };
}

void TestSheetCommands::deleteColumnHeadingsStopAt60()
{
    QFETCH(int, first);
    QFETCH(int, last);
    Workbook book;
    Worksheet& sheet = book.active();
    for (int c = 1; c <= 63; ++c) {
        sheet.setColumnHeading(c, QStringLiteral("H%1").arg(c));
        // Each cell holds the number of its own column, so after the deletion its value tells
        // where it came from.
        sheet.setCellNumber(1, c, c);
    }
    sheet.setSelection(1, first, 1, last);
    ScriptedPrompts prompts;
    QUndoStack undo;
    QVERIFY(pelorix::deleteColumn(book, prompts, undo));

    QStringList heads;
    for (int c = 58; c <= 63; ++c) {
        heads << sheet.ColumnHeading(c);
    }
    QTEST(heads, "headsFrom58");
    // The cells of every later column move left by the number deleted.
    const int count = last - first + 1;
    // With columns 58 and 59 deleted, column 58 holds 60 and the last column is 61.
    QCOMPARE(sheet.CellNumber(1, first), double(first + count));
    QCOMPARE(sheet.LastCol(), 63 - count);
}

void TestSheetCommands::deleteRowLeavesColumnsPast100()
{
    Workbook book;
    Worksheet& sheet = book.active();
    for (int c = 1; c <= 103; ++c) {
        for (int r = 1; r <= 3; ++r) {
            // The value names the place: 2050 is row 2, column 50. A cell that moved, or failed to
            // move, shows in its number.
            sheet.setCellNumber(r, c, r * 1000 + c);
        }
    }
    sheet.ActivateCell(2, 50);
    ScriptedPrompts prompts;
    QUndoStack undo;
    QVERIFY(pelorix::deleteRow(book, prompts, undo));

    // The question does not name the row.
    QCOMPARE(prompts.questions, QStringList { "Delete Row ?" });
    // Column 1 and column 100, the last one that moves: row 3 has come up to row 2 and left row 3
    // empty.
    for (int c : { 1, 100 }) {
        QCOMPARE(sheet.CellNumber(2, c), 3000.0 + c);
        QVERIFY(sheet.isEmpty(3, c));
    }
    // From column 101 on the rows stay where they were, so here row 2 still holds 2101 and 2103.
    for (int c : { 101, 103 }) {
        QCOMPARE(sheet.CellNumber(2, c), 2000.0 + c);
        QCOMPARE(sheet.CellNumber(3, c), 3000.0 + c);
    }
}

void TestSheetCommands::deleteSelectedAndPaste()
{
    Workbook book;
    fill(book, grid({ "1,2,3", "4,5,6", "7,8,9" }));
    Worksheet& sheet = book.active();
    // The four cells are emptied where they are: nothing moves up or left, and the 8 and 9 below
    // stay in row 3.
    sheet.setSelection(1, 2, 2, 3);
    ScriptedPrompts prompts;
    QUndoStack undo;
    QVERIFY(pelorix::deleteSelected(book, prompts, undo));
    QCOMPARE(prompts.questions, QStringList { "Delete Selected?" });
    QCOMPARE(dump(sheet), (QStringList { "1,,", "4,,", "7,8,9" }));

    // Two rows of two fields. The line break at the end adds no third row, and the empty first
    // field of the second row leaves the cell in row 4, column 2 empty.
    QGuiApplication::clipboard()->setText(QStringLiteral("RPM\t12.5\r\n\t-3\r\n"));
    sheet.ActivateCell(3, 2);
    QVERIFY(pelorix::pasteClipboard(book, undo));
    QCOMPARE(dump(sheet), (QStringList { "1,,", "4,,", "7,RPM,12.5", ",,-3" }));
    // The comparison of texts above cannot tell the number 12.5 from the text "12.5".
    QVERIFY(sheet.isNumber(3, 3));
    QCOMPARE(undo.count(), 2);

    // With nothing to paste the command reports false and adds no undo step, so the count stays at
    // 2.
    QGuiApplication::clipboard()->clear();
    QVERIFY(!pelorix::pasteClipboard(book, undo));
    QCOMPARE(undo.count(), 2);
}

void TestSheetCommands::clipboardRoundTrip()
{
    Workbook book;
    Worksheet& sheet = book.active();
    sheet.setCellNumber(1, 1, 12.5);
    sheet.setCellText(1, 2, u"RPM");
    sheet.setCellNumber(1, 3, 0.1 + 0.2);
    // Holds a tab, quotes and a line break, the characters that shape the clipboard text, and
    // still has to come back as one cell.
    sheet.setCellText(2, 1, u"a\t\"b\"\nc");
    sheet.setCellText(2, 2, u"007");
    sheet.setCellNumber(2, 3, -1e-7);
    // Looks like a number but is expected to come back as a text, just as typing it does in
    // editCellSignals.
    sheet.setCellText(3, 1, u"-90000");
    sheet.setCellText(3, 2, u" 5");
    sheet.setSelection(1, 1, 3, 3);
    copySelected(book);
    QCOMPARE(QGuiApplication::clipboard()->text(), selectionText(sheet));

    book.setNumSheets(2);
    book.setSheet(2);
    // The paste starts at row 3, column 4, so a cell moves by two rows and three columns. This one
    // lies where " 5" from row 3, column 2 arrives.
    book.active().setCellText(5, 5, u"overwritten");
    book.ActivateCell(3, 4);
    QSignalSpy changed(&book, &Workbook::contentsChanged);
    QUndoStack undo;
    QVERIFY(pasteClipboard(book, undo));
    // One signal for the whole block, not one for each of its cells.
    QCOMPARE(changed.count(), 1);

    const Worksheet& pasted = book.active();
    QCOMPARE(pasted.CellNumber(3, 4), 12.5);
    QCOMPARE(pasted.CellText(3, 5), QStringLiteral("RPM"));
    QVERIFY(pasted.isNumber(3, 6));
    QCOMPARE(pasted.CellText(3, 6), QStringLiteral("0.3"));
    QCOMPARE(pasted.CellText(4, 4), QStringLiteral("a\t\"b\"\nc"));
    // "007" is wholly a number, so the paste makes it one.
    QVERIFY(pasted.isNumber(4, 5));
    QCOMPARE(pasted.CellNumber(4, 5), 7.0);
    QCOMPARE(pasted.CellNumber(4, 6), -1e-7);
    QVERIFY(!pasted.isNumber(5, 4));
    QCOMPARE(pasted.CellText(5, 4), QStringLiteral("-90000"));
    QVERIFY(!pasted.isNumber(5, 5));
    QCOMPARE(pasted.CellText(5, 5), QStringLiteral(" 5"));
    // The empty corner of the copied block stays empty. Column 6 counts as used through the two
    // numbers above it.
    QVERIFY(pasted.isEmpty(5, 6));
    QCOMPARE(pasted.LastRow(), 5);
    QCOMPARE(pasted.LastCol(), 6);
    // Copying and pasting leave the sheet the cells came from as it was.
    QCOMPARE(book.sheetAt(1).CellText(2, 1), QStringLiteral("a\t\"b\"\nc"));
}

void TestSheetCommands::sortThisColumnOnly()
{
    Workbook book;
    // Column 1 tells numeric order from text order: as a text, 10 would come before 2.
    fill(book, grid({ "3,c,30", "1,a,10", "2,b,20", "10,d," }));
    book.ActivateCell(1, 1);
    ScriptedPrompts prompts;
    QUndoStack undo;
    QVERIFY(pelorix::sortThisColumnOnly(book, prompts, undo));
    QCOMPARE(prompts.questions, QStringList { "Sort this Column only?" });
    // Only column 1 has moved. The 1 that stood beside a and 10 now stands beside c and 30.
    QCOMPARE(dump(book.active()), (QStringList { "1,c,30", "2,a,10", "3,b,20", "10,d," }));

    // A column already in order leaves nothing to undo.
    QVERIFY(pelorix::sortThisColumnOnly(book, prompts, undo));
    QCOMPARE(undo.count(), 1);
}

void TestSheetCommands::sortAllFormValues()
{
    Workbook book;
    // The capital B between small letters shows that case does not count: by character code it
    // would come before a.
    fill(book, grid({ "3,c,30", "1,a,", "2,B,20", "10,d,5" }));
    ScriptedPrompts prompts;
    QUndoStack undo;
    QVERIFY(pelorix::sortAllFormValues(book, prompts, undo));
    QCOMPARE(prompts.questions, QStringList { "Sort all Form values?" });
    // Each column is sorted by itself, so rows do not stay together. In column 3 the numbers move
    // up to 5, 20, 30 and the hole goes to the end.
    QCOMPARE(dump(book.active()), (QStringList { "1,a,5", "2,B,20", "3,c,30", "10,d," }));
    QCOMPARE(undo.count(), 1);
}

void TestSheetCommands::convertTemp()
{
    Workbook book;
    // Celsius to Fahrenheit is x 9 / 5 + 32: 100 gives 212, 0 gives 32 and -40 stays -40. The last
    // row has no cell in column 2, which makes it one of the cells that read 0.
    fill(book, grid({ "1,100,7", "2,0,8", "3,-40,9", "4,abc,10", "5,,11", "6" }, { "A", "Temp" }));
    book.ActivateCell(3, 2);
    ScriptedPrompts prompts;
    QUndoStack undo;
    QVERIFY(pelorix::convertTemp(book, undo));

    QVERIFY(prompts.questions.isEmpty());
    // A text or an empty cell reads 0, so it becomes 32, down to the last row of the sheet.
    QCOMPARE(dump(book.active()),
        (QStringList { "1,212,7", "2,32,8", "3,-40,9", "4,32,10", "5,32,11", "6,32," }));
    QCOMPARE(book.ColumnHeading(2), QStringLiteral("Temp"));
    QVERIFY(book.active().isNumber(4, 2));
    // Nothing marks a column as converted, so a second run converts again: 212 becomes 413.6.
    QVERIFY(pelorix::convertTemp(book, undo));
    QCOMPARE(book.CellNumber(1, 2), 212.0 * 9 / 5 + 32);
    QCOMPARE(book.CellNumber(1, 3), 7.0);
}

void TestSheetCommands::computedColumnMatchesAPlainComputation()
{
    Worksheet log;
    readLog(log, sampleLogPath(), ImportOptions {});
    // Makes sure the sample is long enough for the comparison row by row to mean something.
    QVERIFY(log.LastRow() > 1000);
    // A text and a hole, which hold no value.
    log.setCellText(5, 7, QStringLiteral("lean"));
    // An empty text empties the cell.
    log.setCellText(9, 19, QString());
    Workbook book;
    fill(book, std::move(log));
    const Worksheet& sheet = book.active();
    // The comparisons below read columns 7, 18 and 19 by number while the formulas name them by
    // heading, so the headings are checked first.
    QCOMPARE(sheet.ColumnHeading(7), QStringLiteral("AFR"));
    QCOMPARE(sheet.ColumnHeading(19), QStringLiteral("LTFT"));
    QUndoStack undo;

    const int ratio = addComputedColumn(
        book, undo, QStringLiteral("AFR ratio"), QStringLiteral("[AFR] / 14.7"));
    const int trim
        = addComputedColumn(book, undo, QStringLiteral("Trim"), QStringLiteral("[STFT] + [LTFT]"));
    // The log has 20 columns, so the results go to 21 and 22.
    QCOMPARE(ratio, 21);
    QCOMPARE(trim, 22);
    QCOMPARE(undo.count(), 2);
    QCOMPARE(sheet.ColumnHeading(ratio), QStringLiteral("AFR ratio"));
    for (int r = 1; r <= sheet.LastRow(); ++r) {
        // The text in the AFR column leaves the result empty; it is not read as 0 the way
        // convertTemp reads it.
        if (r == 5) {
            QVERIFY(sheet.isEmpty(r, ratio));
        } else {
            QCOMPARE(sheet.CellNumber(r, ratio), sheet.CellNumber(r, 7) / 14.7);
        }
        // One missing operand is enough to leave the sum empty, even though STFT may hold a value
        // in this row.
        if (r == 9) {
            QVERIFY(sheet.isEmpty(r, trim));
        } else {
            QCOMPARE(sheet.CellNumber(r, trim), sheet.CellNumber(r, 18) + sheet.CellNumber(r, 19));
        }
    }

    // One step each: the trims go, then the ratio; both come back.
    const QStringList done = snapshot(sheet);
    undo.undo();
    QVERIFY(sheet.ColumnHeading(trim).isEmpty());
    QCOMPARE(sheet.LastCol(), ratio);
    undo.undo();
    QCOMPARE(sheet.LastCol(), 20);
    // Checked besides the last column with cells, because a heading left behind would still count
    // as a used column.
    QCOMPARE(sheet.usedCols(), 20);
    undo.redo();
    undo.redo();
    QCOMPARE(snapshot(sheet), done);
}

void TestSheetCommands::computedColumnRefusals()
{
    Workbook book;
    fill(book, grid({ "1,2", "3,4" }, { "RPM", "MAP" }));
    const QStringList before = snapshot(book.active());
    QUndoStack undo;
    // A name made of a blank counts as no name.
    QCOMPARE(errorOf([&] {
        addComputedColumn(book, undo, QStringLiteral(" "), QStringLiteral("[RPM]"));
    }),
        QStringLiteral("The new column needs a name."));
    // Names are compared without regard to case, so "map" meets the existing "MAP".
    QCOMPARE(errorOf([&] {
        addComputedColumn(book, undo, QStringLiteral("map"), QStringLiteral("[RPM]"));
    }),
        QStringLiteral("A column named \"map\" is there already."));
    // Positions count from 1: "[RPM]" takes 1 to 5, a blank 6, the star 7 and another blank 8, so
    // "[Boost]" starts at 9.
    QCOMPARE(errorOf([&] {
        addComputedColumn(book, undo, QStringLiteral("Load"), QStringLiteral("[RPM] * [Boost]"));
    }),
        QStringLiteral("Unknown column \"[Boost]\" at position 9"));
    // A refusal must come before anything is touched: no heading, no cells and no undo step.
    QCOMPARE(snapshot(book.active()), before);
    QCOMPARE(undo.count(), 0);
}

void TestSheetCommands::clearSheet_data()
{
    QTest::addColumn<QStringList>("rows");

    // Two rows by five columns here and five rows by two below, so that mixing up the row and
    // column counts would show.
    QTest::newRow("rows fewer than columns") << QStringList { "1,2,3,4,5", "6,7" };
    QTest::newRow("more rows") << QStringList { "1,a", "2,b", "3,c", "4,", "5,e" };
}

void TestSheetCommands::clearSheet()
{
    QFETCH(QStringList, rows);
    Workbook book;
    // Six headings over five or two columns of data: column 6 lies past the data in both rows of
    // the table, and column 2 lies within it.
    Worksheet content = grid(rows, { "A", "B", "C", "D", "E", "F" });
    content.setColumnWidth(2, 9000);
    content.setColumnWidth(6, 4000);
    // Read before the contents are moved into the workbook, since the loop below needs to know how
    // far the data reached.
    const int lastCol = content.LastCol();
    fill(book, std::move(content));
    book.setSheetTitle(1, QStringLiteral("run.csv"));
    ScriptedPrompts prompts;
    QUndoStack undo;
    QVERIFY(pelorix::clearSheet(book, prompts, undo));

    QCOMPARE(prompts.questions, QStringList { "Clear Sheet?" });
    const Worksheet& sheet = book.active();
    QCOMPARE(sheet.LastRow(), 0);
    QCOMPARE(sheet.LastCol(), 0);
    for (int c = 1; c <= lastCol; ++c) {
        QCOMPARE(sheet.ColumnHeading(c), QString());
        // 2342 is the width of a column nobody has set, as the fresh sheet at the end of this test
        // shows.
        QCOMPARE(sheet.ColumnWidth(c), std::int16_t(2342));
    }
    // Columns past the data keep heading and width.
    QCOMPARE(sheet.ColumnHeading(6), QStringLiteral("F"));
    QCOMPARE(sheet.ColumnWidth(6), std::int16_t(4000));
    // No cell is left, but the heading and width of column 6 keep it in use.
    QCOMPARE(sheet.usedCols(), 6);
    QCOMPARE(book.SheetTitle(1), QStringLiteral("run.csv"));
    QCOMPARE(book.NumSheets(), 1);

    // Without data rows nothing changes, headings included.
    fill(book, grid({}, { "A", "B" }));
    // Still reports success, although there was nothing to clear.
    QVERIFY(pelorix::clearSheet(book, prompts, undo));
    QCOMPARE(headings(book.active(), 2), (QStringList { "A", "B" }));
    QCOMPARE(book.ColumnWidth(1), std::int16_t(2342));
    QCOMPARE(book.active().usedCols(), 2);
}

void TestSheetCommands::closeAndDeleteSheet()
{
    Workbook book;
    fill(book, grid({ "1" }));
    ScriptedPrompts prompts;
    // The only sheet cannot be closed, and the command says so without asking first.
    QVERIFY(!pelorix::closeSheet(book, prompts));
    QVERIFY(prompts.questions.isEmpty());
    QCOMPARE(book.CellText(1, 1), QStringLiteral("1"));

    book.setNumSheets(3);
    book.setSheetTitle(2, QStringLiteral("two"));
    book.setSheetTitle(3, QStringLiteral("three"));
    book.setSheet(2);
    QVERIFY(pelorix::closeSheet(book, prompts));
    QCOMPARE(prompts.questions, QStringList { "Close Sheet?" });
    QCOMPARE(book.NumSheets(), 2);
    // The third sheet has moved up to position 2.
    QCOMPARE(book.SheetTitle(2), QStringLiteral("three"));

    // Unlike closeSheet it does not ask, so the number of questions stays at 1. The 1 that is
    // still in the first sheet shows that another sheet was removed.
    pelorix::deleteSheet(book);
    QCOMPARE(prompts.questions.size(), 1);
    QCOMPARE(book.NumSheets(), 1);
    QCOMPARE(book.CellText(1, 1), QStringLiteral("1"));
}

void TestSheetCommands::cancelChangesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("question");

    // abc is the cell in row 1 of column 2, where the selection starts.
    QTest::newRow("Delete Column") << "Delete Column"
                                   << "Delete Column abc?";
    QTest::newRow("Delete Row") << "Delete Row"
                                << "Delete Row ?";
    QTest::newRow("Delete Selected") << "Delete Selected"
                                     << "Delete Selected?";
    QTest::newRow("Sort This Column Only") << "Sort This Column Only"
                                           << "Sort this Column only?";
    QTest::newRow("Sort all Form Values") << "Sort all Form Values"
                                          << "Sort all Form values?";
    QTest::newRow("Clear Sheet") << "Clear Sheet"
                                 << "Clear Sheet?";
    QTest::newRow("Close Sheet") << "Close Sheet"
                                 << "Close Sheet?";
}

void TestSheetCommands::cancelChangesNothing()
{
    QFETCH(QString, command);
    QFETCH(QString, question);
    Workbook book;
    // With a single sheet Close Sheet would refuse before asking, and there would be no question
    // to cancel.
    book.setNumSheets(2);
    fill(book, richSheet());
    book.ActivateCell(2, 2);
    book.active().setSelection(1, 2, 3, 3);
    const QStringList before = snapshot(book.active());
    ScriptedPrompts prompts;
    // Cancels the one question that is expected.
    prompts.answers = { false };
    QUndoStack undo;

    QVERIFY(!run(command, book, prompts, undo));
    QCOMPARE(prompts.questions, QStringList { question });
    QCOMPARE(snapshot(book.active()), before);
    QCOMPARE(book.NumSheets(), 2);
    // A cancelled command must not leave an empty step that the user would have to undo.
    QCOMPARE(undo.count(), 0);
}

void TestSheetCommands::undoRestoresExactly_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QList<int>>("selection"); // first row, first column, last row, last column

    // For commands where the place of the cursor or the whole sheet matters rather than a selected
    // block.
    const QList<int> one { 1, 1, 1, 1 };
    QTest::newRow("Delete Column 2") << "Delete Column" << 1 << 2 << QList<int> { 1, 2, 1, 2 };
    QTest::newRow("Delete Column 2-4") << "Delete Column" << 1 << 2 << QList<int> { 1, 2, 4, 4 };
    QTest::newRow("Delete Column 5") << "Delete Column" << 1 << 5 << QList<int> { 1, 5, 1, 5 };
    // Columns 6 to 9 hold no cells, but column 7 has a heading and a width, which undo has to
    // bring back.
    QTest::newRow("Delete Column past the data")
        << "Delete Column" << 1 << 6 << QList<int> { 1, 6, 1, 9 };
    QTest::newRow("Delete Row 1") << "Delete Row" << 1 << 1 << one;
    QTest::newRow("Delete Row 3") << "Delete Row" << 3 << 4 << one;
    QTest::newRow("Delete Row 4 (last)") << "Delete Row" << 4 << 1 << one;
    // The two by two block starts in the last row, so its second row makes the sheet one row
    // longer and undo has to shorten it again.
    QTest::newRow("Paste over the edge") << "Paste" << 4 << 4 << one;
    // The selection ends at row 9, far below the four rows of data.
    QTest::newRow("Delete Selected") << "Delete Selected" << 1 << 1 << QList<int> { 2, 2, 9, 3 };
    QTest::newRow("Delete Selected of all")
        << "Delete Selected" << 1 << 1 << QList<int> { 1, 1, 4, 5 };
    QTest::newRow("Sort This Column Only, texts") << "Sort This Column Only" << 1 << 2 << one;
    QTest::newRow("Sort This Column Only, holes") << "Sort This Column Only" << 1 << 4 << one;
    QTest::newRow("Sort all Form Values") << "Sort all Form Values" << 1 << 1 << one;
    // Only rows 2 to 4 of columns 2 to 5 take part; row 1 and column 1 lie outside the block.
    QTest::newRow("Sort descending, part of the rows")
        << "Sort descending" << 1 << 3 << QList<int> { 2, 2, 4, 5 };
    QTest::newRow("Clear Sheet") << "Clear Sheet" << 1 << 1 << one;
    QTest::newRow("Convert Temp on texts") << "Convert Temp" << 1 << 2 << one;
    QTest::newRow("Convert Temp past the column") << "Convert Temp" << 1 << 5 << one;
    QTest::newRow("Computed column after the headed ones")
        << "Compute [Time] * 2 + [Load]" << 1 << 1 << one;
    QTest::newRow("Type a number over a text") << "Type 12.5" << 1 << 2 << one;
    QTest::newRow("Type a text into a hole") << "Type Öl" << 1 << 4 << one;
    // Empties one cell of the last row; the other columns still hold something there.
    QTest::newRow("Type nothing over the last row") << "Type " << 4 << 1 << one;
    // Makes the sheet nine rows long, so undo has to take it back to four.
    QTest::newRow("Type below the data") << "Type x" << 9 << 3 << one;
}

void TestSheetCommands::undoRestoresExactly()
{
    QFETCH(QString, command);
    QFETCH(QList<int>, selection);
    QFETCH(int, row);
    QFETCH(int, col);
    Workbook book;
    fill(book, richSheet());
    Worksheet& sheet = book.active();
    sheet.ActivateCell(row, col);
    sheet.setSelection(selection[0], selection[1], selection[2], selection[3]);
    // Only the Paste row reads this; the other commands ignore it.
    QGuiApplication::clipboard()->setText(QStringLiteral("p\t5\r\n\t6"));
    ScriptedPrompts prompts;
    QUndoStack undo;
    const QStringList before = snapshot(sheet);

    QVERIFY(run(command, book, prompts, undo));
    const QStringList after = snapshot(sheet);
    // A command that did nothing would pass the undo checks below without proving anything.
    QVERIFY(after != before);
    QCOMPARE(undo.count(), 1);
    // Moving the cursor must not change what undo and redo act on.
    sheet.ActivateCell(2, 1);
    // The commands must have kept their own rows and columns, because cursor and selection now
    // point elsewhere.
    sheet.setSelection(3, 1, 3, 1);

    QSignalSpy changed(&book, &Workbook::contentsChanged);
    undo.undo();
    QCOMPARE(snapshot(sheet), before);
    undo.redo();
    QCOMPARE(snapshot(sheet), after);
    undo.undo();
    QCOMPARE(snapshot(sheet), before);
    // One signal for each of the two undos and the redo.
    QCOMPARE(changed.count(), 3);
    // The signal carries the number of the sheet that changed.
    QCOMPARE(changed.front().front().toInt(), 1);
}

void TestSheetCommands::undoOnALargeSheet()
{
    // Large enough for the radix sort and for whole columns to move.
    Workbook book;
    Worksheet& sheet = book.active();
    for (int r = 1; r <= 5000; ++r) {
        // 5003 is prime and no row number reaches it, so the 5000 values are all different and
        // thoroughly out of order.
        sheet.setCellNumber(r, 1, (r * 7919) % 5003);
        sheet.setCellNumber(r, 2, r);
        // Two rows of three stay empty and the texts repeat, so this column has holes and many
        // equal entries to sort.
        if (r % 3 == 0) {
            sheet.setCellText(r, 3, QStringLiteral("t%1").arg(r % 17));
        }
    }
    sheet.ActivateCell(10, 1);
    const QStringList before = snapshot(sheet);
    ScriptedPrompts prompts;
    QUndoStack undo;
    QVERIFY(pelorix::sortAllFormValues(book, prompts, undo));
    sheet.ActivateCell(10, 3);
    // The cursor is in column 3, so texts and holes alike turn into numbers and undo has to bring
    // back both.
    QVERIFY(pelorix::convertTemp(book, undo));
    QVERIFY(pelorix::deleteRow(book, prompts, undo));
    sheet.setSelection(1, 1, 1, 2);
    QVERIFY(pelorix::deleteColumn(book, prompts, undo));
    const QStringList after = snapshot(sheet);
    QCOMPARE(undo.count(), 4);
    // The steps build on each other: the columns must return before the row, the row before the
    // conversion and the sort last.
    while (undo.canUndo()) {
        undo.undo();
    }
    QCOMPARE(snapshot(sheet), before);
    while (undo.canRedo()) {
        undo.redo();
    }
    QCOMPARE(snapshot(sheet), after);
}

void TestSheetCommands::randomCommandsUndoStepByStep()
{
    const QStringList commands { "Delete Column", "Delete Row", "Paste", "Delete Selected",
        "Sort This Column Only", "Sort all Form Values", "Clear Sheet", "Convert Temp",
        "Sort descending", "Type 4", "Type t", "Type " };
    const QStringList texts { "a", "B", "Öl", "10", "x y" };
    // The fixed seed repeats the same rounds on every run. The C++ standard fixes the output of
    // mt19937 but not that of its distributions, so upTo takes a plain remainder and gives 1 to n;
    // n must be at least 1.
    std::mt19937 random(20260101);
    auto upTo = [&](int n) { return int(random() % unsigned(n)) + 1; };
    for (int round = 0; round < 300; ++round) {
        Workbook book;
        Worksheet& sheet = book.active();
        // From 0 to 7 rows, so sheets without any data are among the rounds.
        const int rows = upTo(8) - 1;
        const int cols = upTo(7);
        for (int c = 1; c <= cols; ++c) {
            for (int r = 1; r <= rows; ++r) {
                // Kinds 3 and 4 leave a hole, about half of the cells.
                const int kind = upTo(4);
                if (kind == 1) {
                    sheet.setCellNumber(r, c, upTo(50) - 25);
                } else if (kind == 2) {
                    sheet.setCellText(r, c, texts[upTo(texts.size()) - 1]);
                }
            }
            if (upTo(3) > 1) {
                sheet.setColumnHeading(c, QStringLiteral("H%1").arg(c));
            }
            if (upTo(3) == 1) {
                sheet.setColumnWidth(c, std::int16_t(1000 * c));
            }
        }
        ScriptedPrompts prompts;
        QUndoStack undo;
        // The first entry is the sheet before any command, and each undo step adds one. The state
        // at index i is therefore what i steps lead to.
        QList<QStringList> states { snapshot(sheet) };
        for (int step = 0; step < 6; ++step) {
            // Up to two rows, and below two columns, past the size the sheet started with, so
            // commands also start outside the data.
            const int row = upTo(rows + 2);
            const int col = upTo(cols + 2);
            sheet.ActivateCell(row, col);
            // The last column is kept at or right of the first, but the last row may lie above the
            // first one.
            sheet.setSelection(row, col, upTo(rows + 2), std::max(col, upTo(cols + 2)));
            // Steps take turns between a single text and three rows with an empty one in the
            // middle.
            QGuiApplication::clipboard()->setText(
                step % 2 ? QStringLiteral("1\tz\r\n\r\n\t2") : QStringLiteral("q"));
            const QString command = commands[upTo(commands.size()) - 1];
            const int before = undo.count();
            // The result is ignored: a command may find nothing to do, and what counts is whether
            // it added a step.
            run(command, book, prompts, undo);
            if (undo.count() > before) {
                states << snapshot(sheet);
            } else {
                // A change without a step could never be undone, so a command that adds none must
                // leave the sheet exactly as it was.
                QCOMPARE(snapshot(sheet), states.back());
            }
        }
        // Starts at the last state but one, because the first undo leads back from the last state
        // to that one.
        for (int i = int(states.size()) - 2; i >= 0; --i) {
            undo.undo();
            QCOMPARE(snapshot(sheet), states[i]);
        }
        for (int i = 1; i < int(states.size()); ++i) {
            undo.redo();
            QCOMPARE(snapshot(sheet), states[i]);
        }
    }
}

void TestSheetCommands::textsSurviveTheSheetEmptying()
{
    // Once the sheet is empty its texts are dropped; what undo saved must not depend on them.
    Workbook book;
    fill(book, grid({ "alpha", "beta", "gamma" }, { "Word" }));
    const QStringList before = snapshot(book.active());
    ScriptedPrompts prompts;
    QUndoStack undo;
    // Replaces the three words by 32 each; from here on only the undo step knows them.
    QVERIFY(pelorix::convertTemp(book, undo));
    QVERIFY(pelorix::deleteColumn(book, prompts, undo));
    QCOMPARE(book.LastCol(), 0);
    // Puts another text into the empty sheet and takes it out again, so that saved words relying
    // on the sheet's old texts would come back wrong. These two edits bypass the stack and leave
    // the sheet empty, as the undo steps expect to find it.
    book.setCellText(1, 1, u"new");
    book.setCellText(1, 1, QString());
    undo.undo();
    undo.undo();
    QCOMPARE(snapshot(book.active()), before);
}

void TestSheetCommands::editCellSignals()
{
    Workbook book;
    QUndoStack undo;
    QSignalSpy changed(&book, &Workbook::contentsChanged);
    // "-90000" stays a text when typed, while "1e3" below becomes the number 1000.
    undo.push(new EditCellCommand(book, book.active(), 2, 3, QStringLiteral("-90000")));
    // Pushing puts the cell without a signal: the model that pushed it tells its view.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(book.CellText(2, 3), QStringLiteral("-90000"));
    QVERIFY(!book.active().isNumber(2, 3));
    undo.push(new EditCellCommand(book, book.active(), 2, 3, QStringLiteral("1e3")));
    QCOMPARE(book.CellNumber(2, 3), 1000.0);
    undo.undo();
    // Undo does not come from the model, so the workbook itself has to announce the change.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(book.CellText(2, 3), QStringLiteral("-90000"));
    undo.undo();
    // The cell was empty before the first edit, so the sheet ends without any row.
    QCOMPARE(book.LastRow(), 0);
}

void TestSheetCommands::undoStacksPerSheet()
{
    Workbook book;
    book.setNumSheets(3);
    SheetUndo history(book);
    ScriptedPrompts prompts;
    for (int s = 1; s <= 3; ++s) {
        book.setSheet(s);
        // Replacing contents starts a new history, so the three sheets are filled before the first
        // command.
        fill(book, grid({ "3,x", "1,y", "2,z" }, { QStringLiteral("S%1").arg(s) }));
    }

    book.setSheet(1);
    QVERIFY(pelorix::sortThisColumnOnly(book, prompts, history.activeStack()));
    book.setSheet(2);
    // Switching the sheet alone makes its stack the active one, without any command being run.
    QCOMPARE(history.group().activeStack(), &history.stackOf(book.sheetAt(2)));
    // The sort on sheet 1 is not offered here.
    QVERIFY(!history.group().canUndo());
    book.ActivateCell(1, 2);
    QVERIFY(pelorix::deleteRow(book, prompts, history.activeStack()));

    QSignalSpy changed(&book, &Workbook::contentsChanged);
    // Acts on sheet 2 only: its first row comes back while sheet 1 stays sorted.
    history.group().undo();
    QCOMPARE(dump(book.sheetAt(2)), (QStringList { "3,x", "1,y", "2,z" }));
    QCOMPARE(dump(book.sheetAt(1)), (QStringList { "1,x", "2,y", "3,z" }));
    // Taking the entry out leaves the spy empty, so the next check reads the signal of the next
    // undo.
    QCOMPARE(changed.takeFirst().front().toInt(), 2);

    book.setSheet(1);
    QVERIFY(history.group().canUndo());
    history.group().undo();
    QCOMPARE(dump(book.sheetAt(1)), (QStringList { "3,x", "1,y", "2,z" }));
    QCOMPARE(changed.takeFirst().front().toInt(), 1);
    // Leaves sheet 1 with a step to undo and none to redo, the reverse of sheet 2. After the
    // deletion below, the two checks on the group can then tell whose history is showing.
    history.group().redo();

    // A removed sheet takes its history with it; the next sheet's own history shows.
    QCOMPARE(history.group().stacks().size(), 3);
    pelorix::deleteSheet(book);
    QCOMPARE(history.group().stacks().size(), 2);
    QCOMPARE(book.SheetTitle(1), QStringLiteral("Sheet2"));
    QVERIFY(history.group().canRedo());
    QVERIFY(!history.group().canUndo());

    // Contents replaced as a whole (an import) start a new history.
    history.group().redo();
    // Makes sure there is a history to lose before the contents are replaced.
    QVERIFY(history.group().canUndo());
    fill(book, grid({ "7" }));
    QVERIFY(!history.group().canUndo());
    QVERIFY(!history.group().canRedo());
}

// A sort's row order was as long as the column's span: sorting cells 300 million rows apart
// asked for gigabytes. It now lists only the rows that hold something, undo included.
void TestSheetCommands::sortsOfFarApartCellsKeepToTheCells_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("after"); // row:column 1|column 2, rows that hold something
    // Only column 1 moves: 1, 2 and x go to rows 1 to 3 and the letters of column 2 stay in their
    // rows.
    QTest::newRow("Sort This Column Only")
        << "Sort This Column Only"
        << QStringList { "1:1|", "2:2|a", "3:x|", "5:|b", "9:|c", "150000001:|e", "300000000:|d" };
    // Each column closes up by itself, so five letters that were spread over 300 million rows end
    // in rows 1 to 5.
    QTest::newRow("Sort all Form Values")
        << "Sort all Form Values" << QStringList { "1:1|a", "2:2|b", "3:x|c", "4:|d", "5:|e" };
    // Whole rows move. The rows with x, 2 and 1 take places 1 to 3 and those without a key follow
    // in their old order. Row 9 is the seventh of these, after 1, 3, 4, 6, 7 and 8, so c lands in
    // row 10; e moves from 150000001 to 150000002 in the same way.
    QTest::newRow("Sort descending, both columns")
        << "Sort descending" << QStringList { "1:x|d", "2:2|a", "3:1|b", "10:|c", "150000002:|e" };
}

void TestSheetCommands::sortsOfFarApartCellsKeepToTheCells()
{
    QFETCH(QString, command);
    QFETCH(QStringList, after);
    constexpr int far = 300'000'000;
    Workbook book;
    Worksheet& sheet = book.active();
    sheet.setCellNumber(2, 1, 2);
    sheet.setCellText(2, 2, u"a");
    sheet.setCellNumber(5, 1, 1);
    sheet.setCellText(5, 2, u"b");
    sheet.setCellText(9, 2, u"c");
    sheet.setCellText(far, 1, u"x");
    sheet.setCellText(far, 2, u"d");
    sheet.setCellText(150'000'001, 2, u"e");
    sheet.ActivateCell(1, 1);
    // Needed for the descending sort, which takes its block from the selection; the cursor in
    // column 1 gives the key.
    sheet.setSelection(1, 1, far, 2);
    // The rows that hold something, each with its two cells.
    auto stored = [&] {
        // The set joins cells of the same row into one entry and keeps the rows in order.
        std::set<int> rows;
        for (int c = 1; c <= 2; ++c) {
            // Visits only the stored cells, since a loop over all 300 million rows would take far
            // too long. The visit counts rows from 0, hence the 1 added.
            sheet.cellColumn(c)->visitIn(
                0, std::size_t(far), [&](std::size_t r, Cell) { rows.insert(int(r) + 1); });
        }
        QStringList out;
        for (const int r : rows) {
            out << QStringLiteral("%1:%2|%3")
                       .arg(r)
                       .arg(sheet.CellText(r, 1), sheet.CellText(r, 2));
        }
        return out;
    };
    const QStringList before = stored();
    ScriptedPrompts prompts;
    QUndoStack undo;
    {
        // Nothing of a megabyte or more: the rows between the cells cost nothing.
        const AllocationFailure noLargeBlock(1 << 20, 1);
        // Sort, undo and redo all run under the limit, so the saved row order has to be as small
        // as the sort itself. The limit ends with this block.
        QVERIFY(run(command, book, prompts, undo));
        QCOMPARE(stored(), after);
        undo.undo();
        QCOMPARE(stored(), before);
        undo.redo();
        QCOMPARE(stored(), after);
    }
    // Nothing was reported to the user along the way, such as a failed allocation.
    QVERIFY(prompts.errors.isEmpty());
}

// The clipboard needs a GUI application, which this macro sets up.
QTEST_MAIN(TestSheetCommands)
#include "tst_sheetcommands.moc"
