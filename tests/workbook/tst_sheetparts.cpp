// SPDX-License-Identifier: GPL-3.0-or-later
// A worksheet part of an .xlsx read by both of the helper's readers: the byte scanner, which
// reads most parts, and the XML reader, which takes the parts the scanner leaves; a cell must
// read the same whichever one takes it.
#include "testfiles.h"
#include "xlsread/xlsxbook.h"
#include "xlsread/zipbookreader.h"

#include <QTest>

using namespace pelorix;

namespace {

QStringList cellsOf(const ZipBookReader& book)
{
    QStringList cells;
    for (const ZipBookReader::CellRef& c : book.cells()) {
        const std::string_view text = book.text(c);
        cells << QStringLiteral("%1,%2 %3")
                     .arg(c.row)
                     .arg(c.column)
                     .arg(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    return cells;
}

QByteArray sheet(const QByteArray& rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:x=\"urn:x\"><sheetData>"
        + rows + "</sheetData></worksheet>";
}

} // namespace

class TestSheetParts : public QObject {
    Q_OBJECT

private slots:
    void bothReadersReadACellAlike_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<bool>("scanned"); // whether the scanner takes the part itself
        // The scanner read row " 5" as the row after the last (2), the XML reader as 5.
        QTest::newRow("row number with blanks")
            << QByteArray("<row r=\"1\"><c><v>1</v></c></row><row r=\" 5\"><c><v>2</v></c></row>")
            << QStringList { "0,0 1", "4,0 2" } << true;
        // The scanner read a boolean " 1" as FALSE, the XML reader as TRUE.
        QTest::newRow("boolean with blanks")
            << QByteArray("<row><c t=\"b\"><v> 1</v></c><c t=\"b\"><v>0</v></c>"
                          "<c t=\"b\"><v>true</v></c></row>")
            << QStringList { "0,0 TRUE", "0,1 FALSE", "0,2 TRUE" } << true;
        QTest::newRow("shared string index with blanks")
            << QByteArray("<row><c t=\"s\"><v> 1 </v></c></row>") << QStringList { "0,0 two" }
            << true;
        QTest::newRow("a date style makes a number a date")
            << QByteArray("<row><c s=\"1\"><v>45413.50001157407</v></c><c s=\"2\"><v>0.5</v></c>"
                          "<c s=\"0\"><v>45413</v></c><c t=\"d\"><v>2024-05-01T00:00:00</v></c>"
                          "</row>")
            << QStringList { "0,0 2024-05-01 12:00:01", "0,1 12:00:00", "0,2 45413",
                   "0,3 2024-05-01" }
            << true;
        QTest::newRow("a prefixed attribute")
            << QByteArray("<row x:r=\"3\"><c x:r=\"B3\" x:t=\"s\"><v>0</v></c></row>")
            << QStringList { "2,1 one" } << true;
        QTest::newRow("lower-case reference")
            << QByteArray("<row><c r=\"b2\"><v>7</v></c></row>") << QStringList { "1,1 7" } << true;
        // Where the scanner would read less than the XML reader, it leaves the part to it.
        QTest::newRow("a comment inside a value")
            << QByteArray("<row><c><v>1<!-- x -->2</v></c></row>") << QStringList { "0,0 12" }
            << false;
        QTest::newRow("a text inside another element of an inline string") << QByteArray(
            "<row><c t=\"inlineStr\"><is><t>a</t><x:u><t>b</t></x:u><r><t>c</t>"
            "</r></is></c></row>") << QStringList { "0,0 ac" } << true;
        QTest::newRow("a value inside a formula")
            << QByteArray("<row><c><f>A1<v>9</v></f><v>3</v></c></row>") << QStringList { "0,0 3" }
            << true;
        QTest::newRow("a line end in a text")
            << QByteArray("<row><c t=\"inlineStr\"><is><t>a\r\nb</t></is></c></row>")
            << QStringList { "0,0 a\nb" } << false;
        QTest::newRow("two values")
            << QByteArray("<row><c><v>1</v><v>2</v></c></row>") << QStringList { "0,0 2" } << true;
    }

    void bothReadersReadACellAlike()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QStringList, cells);
        QFETCH(bool, scanned);
        XlsxSheetContext context;
        context.shared = { "one", "two" };
        context.styles = { DateStyle::None, DateStyle::DateTime, DateStyle::Time };
        const QByteArray xml = sheet(rows);
        ZipBookReader read;
        readXlsxSheetPart(xml, context, read);
        QCOMPARE(cellsOf(read), cells);
        ZipBookReader scan;
        QCOMPARE(scanXlsxSheetPart(
                     std::string_view(xml.constData(), std::size_t(xml.size())), context, scan),
            scanned);
        if (scanned) {
            QCOMPARE(cellsOf(scan), cells);
        }
    }
};

QTEST_GUILESS_MAIN(TestSheetParts)
#include "tst_sheetparts.moc"
