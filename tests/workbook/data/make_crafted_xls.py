# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes crafted .xls files for the import's tests from sample.xls, into the folder given
(default: beside this script). Needs only Python 3.
  huge.xls      the first worksheet declares 65536 rows x 256 columns but holds sample's cells.
  fatloop.xls   the container's sector chain of the workbook stream points back at itself.
  crash.xls     two bytes of the first worksheet's records changed, found by mutating sample.xls:
                FreeXL 1.0.6 dies of SIGSEGV reading it.
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def huge(sample):
    # The first DIMENSIONS record (type 0x0200, 14 bytes) is the first worksheet's.
    at = sample.find(b"\x00\x02\x0e\x00")
    assert at > 0
    return sample[: at + 4] + struct.pack("<IIHHH", 0, 65536, 0, 256, 0) + sample[at + 18 :]


def fat_loop(sample):
    # Every sector of the first FAT sector chains to sector 0, so a walk never ends.
    sector = 1 << struct.unpack_from("<H", sample, 30)[0]
    first_fat = struct.unpack_from("<I", sample, 76)[0]
    at = 512 + first_fat * sector
    entries = sector // 4
    patched = bytearray(sample)
    for i in range(entries):
        kind = struct.unpack_from("<I", sample, at + 4 * i)[0]
        if kind < 0xFFFFFFFA:
            struct.pack_into("<I", patched, at + 4 * i, 0)
    return bytes(patched)


def crash(sample):
    patched = bytearray(sample)
    patched[2104] = 0x13
    patched[2127] = 0xDC
    return bytes(patched)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    with open(os.path.join(HERE, "sample.xls"), "rb") as f:
        sample = f.read()
    for name, make in (("huge.xls", huge), ("fatloop.xls", fat_loop), ("crash.xls", crash)):
        with open(os.path.join(out, name), "wb") as f:
            f.write(make(sample))


if __name__ == "__main__":
    main()
