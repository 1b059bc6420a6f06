# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a command as a whole process and prints what it printed, then its whole time and the
time from the line that begins with MARK to its end (its exit, with what it frees).

Usage: process_times.py MARK COMMAND [ARG...]
"""

import subprocess
import sys
import time


def main():
    mark = sys.argv[1]
    start = time.monotonic()
    child = subprocess.Popen(sys.argv[2:], stdout=subprocess.PIPE, text=True)
    seen = None
    out = []
    for line in child.stdout:
        out.append(line)
        if seen is None and line.startswith(mark):
            seen = time.monotonic()
    child.wait()
    end = time.monotonic()
    sys.stdout.write("".join(out))
    print("whole       %.3f s" % (end - start))
    if seen is not None:
        print("exit        %.1f ms" % ((end - seen) * 1000))
    sys.exit(child.returncode)


if __name__ == "__main__":
    main()
