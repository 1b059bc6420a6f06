#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a workbook for the spreadsheet benchmark: make_xls.py OUT.xls [ROWS] [COLUMNS].
A heading row and ROWS rows (at most 65535, the format's limit) of numbers with a text column.
Needs xlwt (Debian: python3-xlwt)."""

import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from genargs import arguments  # noqa: E402

ARGS = arguments(__doc__, needed=1)
import xlwt  # noqa: E402


def main():
    out = ARGS[0]
    rows = min(int(ARGS[1]) if len(ARGS) > 1 else 65535, 65535)
    cols = int(ARGS[2]) if len(ARGS) > 2 else 30
    rng = random.Random(2026)
    wb = xlwt.Workbook(encoding="utf-8")
    sheet = wb.add_sheet("Log")
    for c in range(cols):
        sheet.write(0, c, "Channel %d" % c if c else "Time")
    for r in range(1, rows + 1):
        sheet.write(r, 0, r * 0.05)
        for c in range(1, cols):
            if c == 7:
                sheet.write(r, c, rng.choice(["idle", "cruise", "WOT", "decel"]))
            else:
                sheet.write(r, c, round(rng.uniform(-50, 7000), 3))
    wb.save(out)


if __name__ == "__main__":
    main()
