#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpus of every fuzz target: OUT/<target>/<seed>. Small, valid inputs of
each reader's format, so the fuzzer starts from the shapes the readers take."""

import io
import os
import shutil
import struct
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
XLS = os.path.join(HERE, "..", "workbook", "data")


def frame(kind, payload=b""):
    return kind + struct.pack("<I", len(payload)) + payload


def cell(r, c, text):
    return frame(b"C", struct.pack("<II", r, c) + text.encode("utf-8"))


THEME = b"Night\r\n" + b"".join(b"#%06X\r\n" % (i * 0x111111) for i in range(8))

SEEDS = {
    "fuzz_textimport": {
        "log": b"\x01\x10\x00Time,RPM,TIME,Load\r\n0.5,850,-3.25,1e3\r\n12:30:05,.5,-90000,x\n\n7,,3.14159,\r",
        "latin": b"\x06\x00\x2dZeit,Z\xfcndung\n1,caf\xe9\n2,3\n",
        "bom": b"\x03\x02\x09\xef\xbb\xbfA,B,\n1.23456,-0\n",
        "semicolon": b"\x00\x05\x05Zeit;Drehzahl;Last\r\ns;1/min;%\r\n0,5;850;1.234,5\r\n1;\"9,25\";\r\n",
        "quoted": b"\x02\x01\x1a\"T\";\"Note\";\n\"1\";\"a;\"\"b\"\"\";\n\"2\";\"open;\n",
        "preamble": b"\x04\x03\x30Session,Test\nFormat,3\n\nTime,RPM,Speed\ns,rpm,km/h\n0.1,850,0\n0.2,900,3\n",
        "channels": b"\x00\x07\x00%DataLog%\nChannel : RPM\nID : 1\nChannel : MAP\nLog : 1\n00:00:01.000,800,30\n",
        "tabs": b"\x01\x04\x86Time\tRPM\n1\t2\n|x|y|\n",
    },
    "fuzz_themefile": {"two": THEME + THEME.replace(b"Night", b"Day"), "one": THEME},
    "fuzz_inifile": {
        "options": b"[RecentFiles]\r\nFile0=/logs/a.csv\r\nFile1 = /logs, 2024/b.csv \r\n; note\r\n[Other]\r\nx=1\r\n",
    },
    "fuzz_settings": {
        "ours": b"; pelorix2 settings, values as they stand\r\n[General]\r\nINSTALLPATH=/opt/p\\\r\n"
        b"LOADPATH=/logs, 2024\r\nSAVEPATH=\r\nFTP_PORT=21\r\nFTP_USER=me\r\n"
        b"FTP_PASSWORD=plain\r\nFTP_HOST=h\r\nTRIM_LOG=1\r\n",
        "first": b"[General]\nINSTALLPATH=C:\\\\P\\x00fc\nLOADPATH=\"/a, b\"\nFTP_PORT=+21\nTRIM_LOG=0\nbad line\n",
    },
    "fuzz_handoff": {
        "one": struct.pack("<II", 1, 10) + b"/logs/a.c\0",
        "two": struct.pack("<II", 2, 11) + b"a\r\n-PLAY\r\n\0",
    },
    "fuzz_paste": {"block": b"\x05RPM\tNote\r\n850\t\"a\tb\"\r\n-3.25\t\"x\"\"y\"\n1e3\t"},
    "fuzz_autowidth": {"widths": b"2400\r\n-1\r\n+7\r\n\r\n99999\r\n", "bad": b"12\r\n+-200\r\n"},
    "fuzz_recentlist": {
        "list": b"[RecentFiles]\r\nFile0=@/a.csv\r\nFile1=@/missing.csv\r\nFile2=@/b.csv\r\n",
    },
    "fuzz_ls1m": {
        "ls1m": b"\x01version1\r\nTime,RPM,MAP\r\nsec,rpm,kpa\r\n0,850,30\r\n0.1,900,31\r\n",
    },
    "fuzz_trendreport": {
        "sheet": b"\x02Time\tRPM\tNote\n1\t850\ta<b & c>\n2\t900\t\n3\t850\tok\n",
    },
    "fuzz_expression": {
        "filter": b"[TPS] > 90 and [RPM] > 2000", "ratio": b"[RPM] / [Gear] * 2 ^ 3 ^ 2",
        "names": b"not [ engine speed (RPM) ] = -1.5 || row >= 3 ? abs([TPS]) : min([RPM], 2)",
        "faults": b"[TPS] += 1, ([Boost] > > RPM",
    },
    "fuzz_numbers": {
        "a": b"-3.25", "b": b"1e308", "c": b"2.5E-2", "d": b"-90000", "e": b"007.50",
        "f": b"1.5e-320", "g": b"123456789012345678901234567890",
    },
    "fuzz_xlsstream": {
        "sheet": b"\x07" + frame(b"S", struct.pack("<II", 2, 2)) + cell(0, 0, "Time")
        + cell(0, 1, "RPM") + cell(1, 0, "0.5") + cell(1, 1, "850") + frame(b"E"),
        "failure": b"\x01" + frame(b"S", struct.pack("<II", 1, 1)) + frame(b"F", b"is damaged"),
    },
}


SHEET = (b'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.'
         b'openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="s">'
         b'<v>0</v></c><c r="B1" t="inlineStr"><is><r><t>RP</t></r><t>M</t></is></c></row>'
         b'<row r=" 3"><c r="A3" s="1"><v>45413.5</v></c><c t="b"><v> 1</v></c><c s="2">'
         b'<v>0.25</v></c><c t="d"><v>2024-05-01T12:00:00</v></c><c t="str"><f>A1</f>'
         b'<v>a&amp;b&#x3E;</v></c><c t="e"><v>#N/A</v></c><c r="XFD4"><v>1e-7</v></c></row>'
         b'</sheetData></worksheet>')
CONTENT = (b'<?xml version="1.0"?><office:document-content xmlns:office="urn:oasis:names:tc:'
           b'opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:'
           b'table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body>'
           b'<office:spreadsheet><table:table><table:table-row><table:table-cell office:value-'
           b'type="string"><text:p>Time<text:s text:c="2"/>x</text:p></table:table-cell>'
           b'<table:table-cell office:value-type="date" office:date-value="2024-05-01T12:00:00"/>'
           b'</table:table-row><table:table-row table:number-rows-repeated="3"><table:table-cell '
           b'office:value-type="float" office:value="1.5" table:number-columns-repeated="2"/>'
           b'<table:table-cell office:value-type="time" office:time-value="PT12H30M05S"/>'
           b'<table:table-cell office:value-type="boolean" office:boolean-value="true"/>'
           b'</table:table-row></table:table></office:spreadsheet></office:body>'
           b'</office:document-content>')


def stored_zip(parts):
    # Stored, not deflated, so the fuzzer's changes reach the XML.
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as z:
        for name, data in parts:
            z.writestr(name, data)
    return out.getvalue()


def zipbook_seeds():
    workbook = (b'<workbook xmlns:r="r"><workbookPr date1904="0"/><sheets><sheet name="Log" '
                b'r:id="rId1"/></sheets></workbook>')
    rels = b'<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>'
    shared = b'<sst><si><t>Time</t></si><si><r><t>a</t></r><rPh><t>x</t></rPh></si></sst>'
    styles = (b'<styleSheet><numFmts><numFmt numFmtId="164" formatCode="yyyy-mm-dd hh:mm"/>'
              b'</numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="21"/>'
              b'</cellXfs></styleSheet>')
    return {
        "sheet.xml": SHEET,
        "book.xlsx": stored_zip([("xl/workbook.xml", workbook), ("xl/_rels/workbook.xml.rels", rels),
                                 ("xl/sharedStrings.xml", shared), ("xl/styles.xml", styles),
                                 ("xl/worksheets/sheet1.xml", SHEET)]),
        "book.ods": stored_zip([("mimetype", b"application/vnd.oasis.opendocument.spreadsheet"),
                                ("content.xml", CONTENT)]),
    }


def block_rows_seed():
    """A log past the first 4096 lines, whose block rows the reader fills in place; a CR LF at
    the cut."""
    lines = [b"T,A,B"]
    for k in range(1, 4200):
        fields = [b"%d" % (k % 100), b"%d.%d" % (k % 7, k % 10)]
        if k % 9 == 0:
            fields.append(b"x")
        lines.append(b",".join(fields) + (b"\r" if k == 4096 else b""))
    return b"\x02\x40\x00" + b"\n".join(lines) + b"\n"


def main():
    out = sys.argv[1]
    SEEDS["fuzz_textimport"]["rows"] = block_rows_seed()
    SEEDS["fuzz_zipbook"] = zipbook_seeds()
    for target, seeds in SEEDS.items():
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
    folder = os.path.join(out, "fuzz_xlschild")
    os.makedirs(folder, exist_ok=True)
    for name in sorted(os.listdir(XLS)):
        if name.endswith(".xls"):
            shutil.copy(os.path.join(XLS, name), folder)


if __name__ == "__main__":
    main()
