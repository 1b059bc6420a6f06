#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the dense-columns log: make_dense_log.py OUT.csv [EMPTY_LINES] [FIELDS].
A heading, EMPTY_LINES empty lines (default 20000), then one line of FIELDS fields (default
20000): about 60 KB that a sheet storing every column from row 1 pads to gigabytes."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from genargs import arguments  # noqa: E402


def main():
    args = arguments(__doc__, needed=1)
    out = args[0]
    empty = int(args[1]) if len(args) > 1 else 20000
    fields = int(args[2]) if len(args) > 2 else 20000
    with open(out, "wb") as f:
        f.write(b"Time\n")
        f.write(b"\n" * empty)
        f.write(b",".join(b"1" for _ in range(fields)) + b"\n")


if __name__ == "__main__":
    main()
