#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""make_xlsx.py LOG OUT.xlsx [ROWS]: the first ROWS rows (default 100,000) of a benchmark log
as an .xlsx workbook, numbers as numbers, written with Debian's python3-openpyxl."""
import csv
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from genargs import arguments  # noqa: E402

args = arguments(__doc__, needed=2)
import openpyxl  # noqa: E402

log, out = args[0], args[1]
rows = int(args[2]) if len(args) > 2 else 100_000
book = openpyxl.Workbook(write_only=True)
sheet = book.create_sheet("Log")
with open(log, newline="") as f:
    for i, fields in enumerate(csv.reader(f)):
        if i > rows:
            break
        sheet.append(fields if i == 0 else [float(x) for x in fields])
book.save(out)
