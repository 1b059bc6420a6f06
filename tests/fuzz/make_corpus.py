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


SEEDS = {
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
