#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the .xlsx and .ods fixtures of tst_zipbooks into the folder given."""
import datetime
import os
import struct
import sys
import zipfile

import openpyxl

out = sys.argv[1]

book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Log"
sheet.append(["Time", "RPM", "Note", "Flag"])
sheet.append([0.1, 900, "idle", True])
sheet.append([0.2, 1e-7, None, False])  # a gap in the row
sheet.cell(row=4, column=4, value="last, only")  # a row that starts late
sheet.cell(row=5, column=1, value=1 / 3)
other = book.create_sheet("Ignored")
other.append(["not", "read"])
book.save(os.path.join(out, "book.xlsx"))

TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
CONTENT = f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="{TABLE}" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 office:version="1.2"><office:body><office:spreadsheet>
<table:table table:name="Log">
<table:table-row><table:table-cell office:value-type="string"><text:p>Time</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>RPM</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>Note</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="float" office:value="0.1"><text:p>0.10</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="900"><text:p>900</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>two<text:s text:c="2"/>spaces</text:p></table:table-cell></table:table-row>
<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="2"/>
<table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell></table:table-row>
<table:table-row table:number-rows-repeated="1048570"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>
</table:table>
<table:table table:name="Ignored"><table:table-row><table:table-cell office:value-type="string"><text:p>no</text:p></table:table-cell></table:table-row></table:table>
</office:spreadsheet></office:body></office:document-content>
"""
with zipfile.ZipFile(os.path.join(out, "book.ods"), "w") as z:
    z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
    z.writestr("content.xml", CONTENT, zipfile.ZIP_DEFLATED)
    z.writestr("META-INF/manifest.xml", '<?xml version="1.0"?><manifest:manifest '
               'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"/>')

# Dates, times and yes/no cells: the table make_xls.py saves as table.xls.
table = openpyxl.Workbook()
log = table.active
log.title = "Log"
log.append(["When", "Date", "Time", "Flag", "Note"])
log.append([datetime.datetime(2024, 5, 1, 12, 0, 1), datetime.date(2024, 5, 1),
            datetime.time(12, 30, 5), True, "idle"])
log.append([datetime.datetime(2024, 5, 1), datetime.date(2023, 12, 31), datetime.time(0, 0, 30),
            False, "x"])
for row in log.iter_rows(min_row=2):
    row[0].number_format = "yyyy-mm-dd hh:mm:ss"
    row[1].number_format = "yyyy-mm-dd"
table.save(os.path.join(out, "table.xlsx"))


def ods(name, rows):
    content = (f'<?xml version="1.0" encoding="UTF-8"?><office:document-content '
               f'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               f'xmlns:table="{TABLE}" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
               f' office:version="1.2"><office:body><office:spreadsheet><table:table table:name='
               f'"Log">{rows}</table:table></office:spreadsheet></office:body>'
               f'</office:document-content>')
    with zipfile.ZipFile(os.path.join(out, name), "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", content, zipfile.ZIP_DEFLATED)


def cell(kind, value, shown):
    attributes = {"string": "", "float": f' office:value="{value}"',
                  "date": f' office:date-value="{value}"', "time": f' office:time-value="{value}"',
                  "boolean": f' office:boolean-value="{value}"'}[kind]
    return (f'<table:table-cell office:value-type="{kind}"{attributes}><text:p>{shown}</text:p>'
            f'</table:table-cell>')


def row(*cells, repeated=None):
    times = f' table:number-rows-repeated="{repeated}"' if repeated else ""
    return f"<table:table-row{times}>{''.join(cells)}</table:table-row>"


ods("table.ods",
    row(*(cell("string", "", h) for h in ["When", "Date", "Time", "Flag", "Note"]))
    + row(cell("date", "2024-05-01T12:00:01", "01/05/24 12:00:01"),
          cell("date", "2024-05-01", "01/05/24"), cell("time", "PT12H30M05S", "12:30:05"),
          cell("boolean", "true", "TRUE"), cell("string", "", "idle"))
    + row(cell("date", "2024-05-01T00:00:00", "01/05/24 00:00:00"),
          cell("date", "2023-12-31", "31/12/23"), cell("time", "PT00H00M30S", "00:00:30"),
          cell("boolean", "false", "FALSE"), cell("string", "", "x")))

# Repeated rows that sum past 2^32: the row count wrapped round onto the heading.
ods("rows.ods", row(cell("string", "", "Time")) + row(repeated=4294967295)
    + row(cell("string", "", "late")))

# A workbook cut short in the middle of its archive.
with open(os.path.join(out, "book.xlsx"), "rb") as f:
    data = f.read()
with open(os.path.join(out, "damaged.xlsx"), "wb") as f:
    f.write(data[: len(data) * 2 // 3])



def central_entries(zipped):
    """The offset of each entry of the archive's directory, by name."""
    end = zipped.rfind(b"PK\x05\x06")
    count, _, at = struct.unpack_from("<HII", zipped, end + 10)
    entries = {}
    for _ in range(count):
        n, m, k = struct.unpack_from("<HHH", zipped, at + 28)
        entries[zipped[at + 46: at + 46 + n]] = at
        at += 46 + n + m + k
    return entries


# A lying size: the directory says the sheet packs to more bytes than its entry holds. Both it
# and the next one were called "password protected".
entries = central_entries(data)
lying = bytearray(data)
sheet_entry = entries[b"xl/worksheets/sheet1.xml"]
struct.pack_into("<I", lying, sheet_entry + 20, struct.unpack_from("<I", data, sheet_entry + 20)[0]
                 + 100000)
with open(os.path.join(out, "lying.xlsx"), "wb") as f:
    f.write(lying)
# Overlapping entries: the sheet's directory entry points at another part's bytes.
overlap = bytearray(data)
struct.pack_into("<I", overlap, sheet_entry + 42,
                 struct.unpack_from("<I", data, entries[b"xl/workbook.xml"] + 42)[0])
with open(os.path.join(out, "overlap.xlsx"), "wb") as f:
    f.write(overlap)
# Not a zip at all; it was named an XLS workbook.
with open(os.path.join(out, "notzip.xlsx"), "wb") as f:
    f.write(b"Time,RPM\r\n1,900\r\n")

# An archive of the right parts whose sheet unpacks to far more than any sheet needs.
chunk = b" " * (1 << 20)
with zipfile.ZipFile(os.path.join(out, "bomb.xlsx"), "w", compresslevel=1) as z:
    z.writestr("xl/workbook.xml", "<workbook><sheets/></workbook>")
    info = zipfile.ZipInfo("xl/worksheets/sheet1.xml")
    info.compress_type = zipfile.ZIP_DEFLATED
    with z.open(info, "w", force_zip64=True) as entry:
        for _ in range(1100):
            entry.write(chunk)

# An archive that holds no workbook.
with zipfile.ZipFile(os.path.join(out, "other.xlsx"), "w") as z:
    z.writestr("readme.txt", "not a workbook")

# Hand-written workbooks: prefixed names, entities, an inline string, a formula's text and cells
# out of order; the second one holds CDATA, which only the XML reader takes.
WORKBOOK = ('<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            '<sheets><sheet name="Log" sheetId="1" r:id="rId7"/></sheets></workbook>')
RELS = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId7" Type="worksheet" Target="worksheets/log.xml"/></Relationships>')
SST = ('<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
       '<si><t>A&amp;B</t></si><si><r><t>run</t></r><r><t xml:space="preserve"> 2</t></r>'
       '<rPh><t>x</t></rPh></si></sst>')


def sheet_xml(note):
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<x:sheetData><x:row r="1"><x:c r="B1" t="s"><x:v>1</x:v></x:c>'
            '<x:c r="A1" t="s"><x:v>0</x:v></x:c></x:row>'
            '<x:row r="3"><x:c r="A3"><x:v>1.50</x:v></x:c>'
            '<x:c r="C3" t="inlineStr"><x:is><x:t>' + note + '</x:t></x:is></x:c>'
            '<x:c r="D3" t="str"><x:f>A3*2</x:f><x:v>3</x:v></x:c>'
            '<x:c r="E3" s="1"/></x:row></x:sheetData></x:worksheet>')


for name, note in (("prefixed.xlsx", "&lt;cold&#x3E; &#176;C"),
                   ("cdata.xlsx", "<![CDATA[<cold> ]]>&#176;C")):
    with zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", RELS)
        z.writestr("xl/sharedStrings.xml", SST)
        z.writestr("xl/worksheets/log.xml", sheet_xml(note))

# What a workbook saved with a password looks like from outside: an OLE container whose
# directory names an "EncryptedPackage" stream.
with open(os.path.join(out, "locked.xlsx"), "wb") as f:
    header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 504
    entry = "EncryptedPackage".encode("utf-16-le").ljust(64, b"\0")
    f.write(header + entry + b"\0" * 448)
