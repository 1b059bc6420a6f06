#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the workbooks of tst_importmemory into the folder given: a few stored cells that
declare a vast sheet (cells far apart, rows repeated), and one long text many cells share."""
import os
import sys
import zipfile

out = sys.argv[1]
FAR = 300_000_000

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
WORKBOOK = (f'<workbook xmlns="{MAIN}" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            '<sheets><sheet name="Log" sheetId="1" r:id="rId1"/></sheets></workbook>')
RELS = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="worksheet" Target="worksheets/sheet1.xml"/>'
        '</Relationships>')


def xlsx(name, rows, shared=None):
    """rows: (row number, [cell xml]) in order."""
    body = "".join(f'<row r="{r}">{"".join(cells)}</row>' for r, cells in rows)
    sheet = f'<worksheet xmlns="{MAIN}"><sheetData>{body}</sheetData></worksheet>'
    with zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", RELS)
        z.writestr("xl/worksheets/sheet1.xml", sheet)
        if shared is not None:
            items = "".join(f"<si><t>{s}</t></si>" for s in shared)
            z.writestr("xl/sharedStrings.xml", f'<sst xmlns="{MAIN}">{items}</sst>')


def text(ref, value):
    return f'<c r="{ref}" t="inlineStr"><is><t>{value}</t></is></c>'


# Two cells of one column, rows 2 and 300,000,000; then eight such columns.
xlsx("far.xlsx", [(1, [text("A1", "Time")]), (2, [text("A2", "near")]),
                  (FAR, [text(f"A{FAR}", "far")])])
letters = "ABCDEFGH"
xlsx("far8.xlsx", [(1, [text(f"{c}1", f"H{c}") for c in letters]),
                   (2, [text(f"{c}2", "near") for c in letters]),
                   (FAR, [text(f"{c}{FAR}", "far") for c in letters])])

# One text of a million characters that 350 cells share.
xlsx("shared.xlsx", [(1, [text("A1", "Note")])]
     + [(r, [f'<c r="A{r}" t="s"><v>0</v></c>']) for r in range(2, 352)],
     shared=["x" * 1_000_000])

# The same far cells in an OpenDocument sheet, the rows between them repeated.
TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
CONTENT = f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="{TABLE}" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 office:version="1.2"><office:body><office:spreadsheet><table:table table:name="Log">
<table:table-row><table:table-cell office:value-type="string"><text:p>Time</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>near</text:p></table:table-cell></table:table-row>
<table:table-row table:number-rows-repeated="{FAR - 3}"><table:table-cell/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>far</text:p></table:table-cell></table:table-row>
</table:table></office:spreadsheet></office:body></office:document-content>
"""
with zipfile.ZipFile(os.path.join(out, "far.ods"), "w") as z:
    z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
    z.writestr("content.xml", CONTENT, zipfile.ZIP_DEFLATED)
    z.writestr("META-INF/manifest.xml", '<?xml version="1.0"?><manifest:manifest '
               'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"/>')
