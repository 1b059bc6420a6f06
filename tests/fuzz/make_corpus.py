#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpus of every fuzz target: OUT/<target>/<seed>. Small, valid inputs of
each reader's format, so the fuzzer starts from the shapes the readers take."""

import os
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
XLS = os.path.join(HERE, "..", "workbook", "data")


def frame(kind, payload=b""):
    return kind + struct.pack("<I", len(payload)) + payload


def cell(r, c, text):
    return frame(b"C", struct.pack("<II", r, c) + text.encode("utf-8"))


THEME = b"Night\r\n" + b"".join(b"#%06X\r\n" % (i * 0x111111) for i in range(8))

SEEDS = {
    "fuzz_textimport": {
        "log": b"\x01\x10Time,RPM,TIME,Load\r\n0.5,850,-3.25,1e3\r\n12:30:05,.5,-90000,x\n\n7,,3.14159,\r",
        "latin": b"\x06\x00Zeit,Z\xfcndung\n1,caf\xe9\n2,3\n",
        "bom": b"\x03\x02\xef\xbb\xbfA,B,\n1.23456,-0\n",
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


def main():
    out = sys.argv[1]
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
