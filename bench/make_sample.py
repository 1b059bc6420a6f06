# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the bundled sample log data/samples/engine_sample.csv (or the path given).

About 5,000 rows of 20 channels at 20 samples a second: idle, pulls through the gears,
a cruise and decelerations. The same seed always gives the same bytes.
Usage: make_sample.py [OUT.csv] [ROWS] [SEED]
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from enginesim import Engine  # noqa: E402
from genargs import arguments  # noqa: E402

HEADINGS = [
    "Time", "RPM", "MAP", "TPS", "ECT", "IAT", "AFR", "Lambda", "IgnAdv", "InjPW",
    "Boost", "Speed", "Gear", "Battery", "OilP", "FuelP", "Knock", "STFT", "LTFT", "EGT",
]

ROW = ("%.2f,%d,%.1f,%.1f,%.1f,%.1f,%.2f,%.3f,%.1f,%.2f,"
       "%.2f,%d,%d,%.2f,%d,%d,%.1f,%.1f,%.1f,%d\r\n")


def main():
    args = arguments(__doc__)
    out = args[0] if args else os.path.join(HERE, "..", "data", "samples", "engine_sample.csv")
    rows = int(args[1]) if len(args) > 1 else 5000
    seed = int(args[2]) if len(args) > 2 else 1926
    e = Engine(seed, 0.05)
    with open(out, "w", encoding="ascii", newline="") as f:
        f.write(",".join(HEADINGS) + "\r\n")
        for _ in range(rows):
            e.step()
            f.write(ROW % (
                e.t, e.rpm, e.map, e.tps, e.ect, e.iat, e.afr, e.lam, e.ign, e.injpw,
                e.boost, e.speed, e.gear, e.battery, e.oilp, e.fuelp, e.knock, e.stft,
                e.ltft, e.egt))


if __name__ == "__main__":
    main()
