# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the benchmark log: a numeric engine log, 30 columns, 1,000,000 rows by default.

Usage: make_log.py OUT.csv [ROWS] [SEED] [--semicolon]
The same rows and seed always give the same bytes (about 147 MB for the defaults).
--semicolon writes the same log as a logger set to a decimal comma does: ";" between the
fields, "," before the decimals, the same numbers.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from enginesim import Engine  # noqa: E402
from genargs import arguments  # noqa: E402

HEADINGS = [
    "Time", "RPM", "MAP", "TPS", "ECT", "IAT", "AFR", "Lambda", "IgnAdv", "InjPW",
    "InjDuty", "Boost", "Speed", "Gear", "Battery", "OilP", "OilT", "FuelP", "Knock", "STFT",
    "LTFT", "EGT1", "EGT2", "Baro", "MAF", "Load", "VE", "CamAdv", "WGDuty", "IgnTrim",
]

ROW = ("%.3f,%d,%.1f,%.1f,%.1f,%.1f,%.2f,%.3f,%.1f,%.2f,"
       "%.1f,%.2f,%d,%d,%.2f,%d,%.1f,%d,%.1f,%.1f,"
       "%.1f,%.1f,%.1f,%.1f,%.1f,%.1f,%.1f,%.1f,%.1f,%.1f\n")


SEMICOLON = str.maketrans({",": ";", ".": ","})


def main():
    given = arguments(__doc__, ("--semicolon",), needed=1)
    args = [a for a in given if a != "--semicolon"]
    semicolon = len(args) != len(given)
    out = args[0]
    rows = int(args[1]) if len(args) > 1 else 1_000_000
    seed = int(args[2]) if len(args) > 2 else 20260101
    e = Engine(seed, 0.01)
    lines = []
    sep = ";" if semicolon else ","
    with open(out, "w", encoding="ascii", newline="") as f:
        f.write(sep.join(HEADINGS) + "\n")
        for _ in range(rows):
            e.step()
            row = ROW % (
                e.t, e.rpm, e.map, e.tps, e.ect, e.iat, e.afr, e.lam, e.ign, e.injpw,
                e.injduty, e.boost, e.speed, e.gear, e.battery, e.oilp, e.oilt, e.fuelp,
                e.knock, e.stft, e.ltft, e.egt, e.egt * 0.97 + 5.0, e.baro, e.maf, e.load,
                e.ve, e.cam, e.wgduty, -e.knock * 1.5 if e.knock > 0.05 else 0.0)
            lines.append(row.translate(SEMICOLON) if semicolon else row)
            if len(lines) == 10000:
                f.write("".join(lines))
                lines.clear()
        f.write("".join(lines))


if __name__ == "__main__":
    main()
