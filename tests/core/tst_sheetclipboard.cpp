// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheetclipboard.h"
#include "core/workbook.h"
#include "sheetfixtures.h"

#include <QTest>

using namespace pelorix;

// Checks how a block of cells becomes tab-separated text and how such text becomes cells.
// selectionText is compared with one literal, while pasteText runs once for each row of
// pasteText_data on a sheet that holds only x in (1, 1).
class TestSheetClipboard : public QObject {
    Q_OBJECT
private slots:
    void selectionTextQuotes();
    void pasteText_data();
    void pasteText();
};

void TestSheetClipboard::selectionTextQuotes()
{
    Worksheet sheet;
    sheet.setCellNumber(1, 1, 12.5);
    sheet.setCellText(1, 2, u"plain");
    sheet.setCellText(1, 3, u"tab\there");
    sheet.setCellText(2, 1, u"say \"hi\"");
    sheet.setCellText(2, 3, u"two\r\nlines");
    // Column 4 lies outside the selection set next, so 1e20 must not show up in the text.
    sheet.setCellNumber(2, 4, 1e20);
    sheet.setSelection(1, 1, 2, 3);
    // Fields with a tab, a quote or a line break are quoted and their inner quotes doubled; the
    // empty (2, 2) leaves two tabs in a row.
    QCOMPARE(selectionText(sheet),
        QStringLiteral("12.5\tplain\t\"tab\there\"\r\n\"say \"\"hi\"\"\"\t\t\"two\r\nlines\"\r\n"));
}

void TestSheetClipboard::pasteText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("after"); // the sheet from row 1, pasted at (2, 2)

    QTest::newRow("CR LF") << "1\ta\r\n2\tb\r\n" << QStringList { "x,,", ",1,a", ",2,b" };
    QTest::newRow("LF and no final line end")
        << "1\ta\n2\tb" << QStringList { "x,,", ",1,a", ",2,b" };
    QTest::newRow("lone CR ends a line") << "1\r2" << QStringList { "x,", ",1", ",2" };
    QTest::newRow("empty lines and fields") << "a\t\tc\n\nd\n"
                                            << QStringList { "x,,,", ",a,,c", ",,,", ",d,," };
    QTest::newRow("trailing tab") << "a\t\n" << QStringList { "x,", ",a" };
    QTest::newRow("quoted fields") << "\"a\tb\"\t\"say \"\"hi\"\"\"\n\"two\nlines\"\tz"
                                   << QStringList { "x,,", ",a\tb,say \"hi\"", ",two\nlines,z" };
    QTest::newRow("quote that never closes is text")
        << "\"open\tz" << QStringList { "x,,", ",\"open,z" };
    QTest::newRow("nothing") << "" << QStringList { "x" };
}

void TestSheetClipboard::pasteText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, after);

    Worksheet sheet;
    sheet.setCellText(1, 1, u"x");
    sheet.ActivateCell(2, 2);
    // The test slot of the same name hides the function under test, so the call needs the
    // namespace.
    pelorix::pasteText(sheet, text);
    QCOMPARE(dump(sheet), after);
}

QTEST_MAIN(TestSheetClipboard)
#include "tst_sheetclipboard.moc"
