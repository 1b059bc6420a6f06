# SPDX-License-Identifier: GPL-3.0-or-later
"""The straightforward trend report the report writer is measured against.

Usage: report_reference.py LOG OUT [THEME_FILE]
Reads a comma-separated log as the import does (first line the headings, whole-field numbers
as numbers shown in %.15g form, anything else as text) and writes the same HTML table as
pelorix2-report LOG with its defaults: no title, plain text, the first theme of THEME_FILE
(default: data/pelorix.thm of the source tree).
"""

import math
import os
import re
import sys

NUMBER = re.compile(r"-?[0-9]+(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?\Z")
TREND = re.compile(r"[ \t]*([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)")
BLANKS = "".join(chr(c) for c in range(33))
T1 = ('<table border="1" cellpadding="0" cellspacing="0" style="border-collapse: collapse" '
      'bordercolor="#111111" width="100%" id="AutoNumber1">')


def read_lines(path):
    data = open(path, "rb").read()
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        text = data.decode("cp1252", errors="replace")
    lines = re.split(r"\r\n|\r|\n", text)
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def headings_of(line):
    fields = [f.strip(BLANKS) for f in line.split(",")]
    headings = []
    repeat = 1
    for i, t in enumerate(fields):
        last = i == len(fields) - 1
        if not last and t and headings and t.upper() in headings[0].upper():
            t = t + "(repeat)" + str(repeat)
            repeat += 1
        elif not t:
            t = "No Title" if last else ""
        headings.append(t)
    return headings


def cell_of(field):
    t = field.strip(BLANKS)
    if NUMBER.match(t):
        v = float(t)
        if v != -90000.0 and math.isfinite(v):
            return "%.15g" % v
    return t


def trend(text):
    m = TREND.match(text)
    return float(m.group(1)) if m else 0.0


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def main():
    log, out = sys.argv[1], sys.argv[2]
    here = os.path.dirname(os.path.abspath(__file__))
    theme_file = sys.argv[3] if len(sys.argv) > 3 else os.path.join(here, "..", "data",
                                                                     "pelorix.thm")
    colors = (read_lines(theme_file) + [""] * 9)[:9]
    lines = read_lines(log)
    headings = headings_of(lines[0]) if lines else []
    rows = [[cell_of(f) for f in line.split(",")] if line else [] for line in lines[1:]]

    last_row = 0
    last_col = 0
    for r, row in enumerate(rows, 1):
        used = [c for c, t in enumerate(row, 1) if t]
        if used:
            last_row = r
            last_col = max(last_col, used[-1])
    if last_col == 0:
        last_col = max([c for c, t in enumerate(headings, 1) if t], default=0)

    def text_at(r, c):
        row = rows[r - 1]
        return row[c - 1] if c <= len(row) else ""

    with open(out, "w", encoding="utf-8", newline="") as f:
        f.write(T1 + "\r\n")
        f.write("<tr>\r\n")
        for c in range(1, last_col + 1):
            h = headings[c - 1] if c <= len(headings) else ""
            f.write('<td bgcolor="%s"><b><font color="%s">%s</font></b></td>\r\n'
                    % (colors[8], colors[4 + c % 4], escape(h)))
        f.write("</tr>\r\n")
        above = None
        for r in range(1, last_row + 1):
            texts = [text_at(r, c) for c in range(1, last_col + 1)]
            values = [trend(t) for t in texts]
            parts = ["<tr>\r\n"]
            for c in range(1, last_col + 1):
                background = colors[1]
                if above is not None:
                    v, w = values[c - 1], above[c - 1]
                    background = colors[2] if v < w else colors[3] if v > w else colors[1]
                parts.append('<td bgcolor="%s"><font color="%s">%s</font></td>\r\n'
                             % (background, colors[4 + c % 4], escape(texts[c - 1])))
            parts.append("</tr>\r\n")
            f.write("".join(parts))
            above = values
        f.write("</table>\r\n")


if __name__ == "__main__":
    main()
