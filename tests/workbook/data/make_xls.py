# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the .xls fixtures of tst_logimport beside this script.

Needs xlwt (Debian: apt-get install -y python3-xlwt; run with /usr/bin/python3).
  sample.xls  two worksheets; the first holds headings and rows of numbers, integers, texts,
              a date and empty cells.
  locked.xls  the same workbook marked as password protected (a FILEPASS record).
  table.xls   dates, times and yes/no cells, the table make_zipbooks.py saves as .xlsx and .ods.
"""

import datetime
import os
import struct

import xlwt
from xlwt import CompoundDoc

HERE = os.path.dirname(os.path.abspath(__file__))


def workbook():
    wb = xlwt.Workbook(encoding="utf-8")
    log = wb.add_sheet("Log")
    for c, heading in enumerate(["Time", "RPM", "Note", "AFR", "Date", "Zündung"]):
        log.write(0, c, heading)
    date = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    log.write(1, 0, 0.5)
    log.write(1, 1, 850)
    log.write(1, 2, "idle")
    log.write(1, 3, 14.7)
    log.write(1, 4, datetime.date(2024, 3, 9), date)
    log.write(1, 5, "früh")
    log.write(2, 0, 1.25)
    log.write(2, 1, 2400)
    log.write(2, 3, 3.14159)
    log.write(2, 5, "12.34567 V")
    log.write(3, 0, 1e20)
    log.write(3, 1, -3)
    log.write(3, 2, "end")
    other = wb.add_sheet("Other")
    other.write(0, 0, "Not read")
    other.write(1, 0, 99)
    return wb


def table():
    wb = xlwt.Workbook(encoding="utf-8")
    log = wb.add_sheet("Log")
    styles = {
        "datetime": xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss"),
        "date": xlwt.easyxf(num_format_str="yyyy-mm-dd"),
        "time": xlwt.easyxf(num_format_str="hh:mm:ss"),
    }
    for c, heading in enumerate(["When", "Date", "Time", "Flag", "Note"]):
        log.write(0, c, heading)
    rows = [
        (datetime.datetime(2024, 5, 1, 12, 0, 1), datetime.date(2024, 5, 1),
         datetime.time(12, 30, 5), True, "idle"),
        (datetime.datetime(2024, 5, 1), datetime.date(2023, 12, 31), datetime.time(0, 0, 30),
         False, "x"),
    ]
    for r, (when, date, time, flag, note) in enumerate(rows, start=1):
        log.write(r, 0, when, styles["datetime"])
        log.write(r, 1, date, styles["date"])
        log.write(r, 2, time, styles["time"])
        log.write(r, 3, flag)
        log.write(r, 4, note)
    return wb


def with_filepass(stream):
    # Swaps the INTERFACEHDR, INTERFACEMMS and INTERFACEEND records that follow BOF (16 bytes)
    # for a FILEPASS record of the XOR kind (10 bytes) and an INTERFACEHDR (6 bytes), so no
    # later offset moves.
    bof_len = 4 + struct.unpack_from("<H", stream, 2)[0]
    pos = bof_len
    kinds = []
    for _ in range(3):
        kind, length = struct.unpack_from("<HH", stream, pos)
        kinds.append(kind)
        pos += 4 + length
    assert kinds == [0x00E1, 0x00C1, 0x00E2] and pos - bof_len == 16, kinds
    filepass = struct.pack("<HHHHH", 0x002F, 6, 0, 0x1234, 0x5678)
    interface_hdr = struct.pack("<HHH", 0x00E1, 2, 0x04B0)
    return stream[:bof_len] + filepass + interface_hdr + stream[pos:]


def main():
    workbook().save(os.path.join(HERE, "sample.xls"))
    stream = with_filepass(workbook().get_biff_data())
    CompoundDoc.XlsDoc().save(os.path.join(HERE, "locked.xls"), stream)
    table().save(os.path.join(HERE, "table.xls"))


if __name__ == "__main__":
    main()
