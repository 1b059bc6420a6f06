#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# compare.sh BUILD_DIR [LOG]: the import, the from_chars reference and pandas on one log, three
# runs each, after a first read that puts the file in the page cache. Without LOG, the
# benchmark log is made in the build folder first.
set -e
here=$(dirname "$0")
build=${1:?usage: compare.sh BUILD_DIR [LOG]}
log=${2:-$build/bench_log.csv}
if [ ! -f "$log" ]; then
    /usr/bin/python3 "$here/make_log.py" "$log"
fi
cat "$log" > /dev/null
for i in 1 2 3; do
    echo "== pelorix-bench import (run $i)"
    "$build/bin/pelorix-bench" import "$log"
done
for i in 1 2 3; do
    echo "== reference-fromchars (run $i)"
    "$build/bin/reference-fromchars" "$log"
done
for i in 1 2 3; do
    echo "== pandas.read_csv (run $i)"
    /usr/bin/python3 "$here/pandas_read.py" "$log"
done
