#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# report_compare.sh BUILD_DIR [LOG]: pelorix2-report, the plain C++ loop and the Python script
# on one log as whole processes, three runs each, then a byte-for-byte check of their reports.
# Without LOG, a 100,000-row benchmark log is made in the build folder first. The tool runs
# with settings and data folders of a temporary folder, so the user's own stay untouched.
set -e
here=$(dirname "$0")
build=${1:?usage: report_compare.sh BUILD_DIR [LOG]}
log=${2:-$build/bench_log_100k.csv}
if [ ! -f "$log" ]; then
    /usr/bin/python3 "$here/make_log.py" "$log" 100000
fi
theme="$here/../data/pelorix.thm"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
cat "$log" > /dev/null
for i in 1 2 3; do
    echo "== pelorix2-report (run $i)"
    /usr/bin/time -f "%e s, peak %M kB" "$build/bin/pelorix2-report" --theme-file "$theme" \
        -o "$work/tool.html" "$log" > /dev/null
done
for i in 1 2 3; do
    echo "== report-reference (run $i)"
    /usr/bin/time -f "%e s, peak %M kB" "$build/bin/report-reference" "$log" "$work/loop.html" \
        "$theme"
done
for i in 1 2 3; do
    echo "== report_reference.py (run $i)"
    /usr/bin/time -f "%e s, peak %M kB" /usr/bin/python3 "$here/report_reference.py" "$log" \
        "$work/python.html" "$theme"
done
cmp "$work/tool.html" "$work/loop.html"
cmp "$work/tool.html" "$work/python.html"
echo "reports identical: $(wc -c < "$work/tool.html") bytes"
