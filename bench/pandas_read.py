# SPDX-License-Identifier: GPL-3.0-or-later
"""pandas_read.py LOG: times pandas.read_csv on the benchmark log, for comparison.

Needs pandas (Debian: apt-get install -y python3-pandas; run with /usr/bin/python3).
"""

import os
import resource
import sys
import time

import pandas


def main():
    path = sys.argv[1]
    mb = os.path.getsize(path) / (1024.0 * 1024.0)
    start = time.perf_counter()
    frame = pandas.read_csv(path)
    seconds = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    print("file        %.1f MB, %d rows, %d columns" % (mb, len(frame), len(frame.columns)))
    print("import      %.3f s, %.1f MB/s" % (seconds, mb / seconds))
    print("peak memory %.1f MB (%.2f x file size)" % (peak, peak / mb))


if __name__ == "__main__":
    main()
