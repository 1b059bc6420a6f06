#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# peers.sh BUILD_DIR LOG [RUNS]: installs the peer CSV readers with npm into PEERS_DIR
# (default: ~/.cache/pelorix-peers, outside the source tree) and times them beside
# pelorix-bench import on LOG, runs alternating, on all processors and under taskset to 2;
# prints medians of the in-process times and of the whole processes (start to exit), each
# peer's time over ours, our slowest run over our median and our exit after the import.
set -euo pipefail
build="$(cd "$1" && pwd)"
log="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
runs="${3:-7}"
here="$(cd "$(dirname "$0")" && pwd)"
export PEERS_DIR="${PEERS_DIR:-$HOME/.cache/pelorix-peers}"
mkdir -p "$PEERS_DIR"
if [ ! -d "$PEERS_DIR/node_modules/nodejs-polars" ] || [ ! -d "$PEERS_DIR/node_modules/@duckdb/node-api" ]; then
    (cd "$PEERS_DIR" && npm install --no-audit --no-fund \
        nodejs-polars@0.25.2 nodejs-polars-linux-x64-gnu@0.25.2 @duckdb/node-api >/dev/null)
fi

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
largest() { sort -n | tail -1; }
now() { date +%s.%N; }

for cpus in all 2; do
    wrap=()
    if [ "$cpus" = 2 ]; then
        wrap=(taskset -c 0,1)
    fi
    ours=() oursWhole=() oursExit=() polars=() polarsWhole=() duckdb=() duckdbWhole=()
    for ((i = 0; i < runs; i++)); do
        out="$("${wrap[@]}" python3 "$here/process_times.py" "peak memory" \
            "$build/bin/pelorix-bench" import "$log")"
        ours+=("$(awk '/^import/ { print $2 }' <<<"$out")")
        oursWhole+=("$(awk '/^whole/ { print $2 }' <<<"$out")")
        oursExit+=("$(awk '/^exit/ { print $2 }' <<<"$out")")
        t0="$(now)"
        polars+=("$("${wrap[@]}" node "$here/peer_read.mjs" polars "$log")")
        polarsWhole+=("$(awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')")
        t0="$(now)"
        duckdb+=("$("${wrap[@]}" node "$here/peer_read.mjs" duckdb "$log")")
        duckdbWhole+=("$(awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')")
    done
    o="$(printf '%s\n' "${ours[@]}" | median)"
    ow="$(printf '%s\n' "${oursWhole[@]}" | median)"
    echo "processors: $cpus (medians of $runs; in process, whole process)"
    awk -v o="$o" -v w="$ow" -v s="$(printf '%s\n' "${ours[@]}" | largest)" \
        -v e="$(printf '%s\n' "${oursExit[@]}" | median)" \
        'BEGIN { printf "  pelorix import  %s s, %s s (slowest %.2fx the median; exit %s ms)\n", o, w, s / o, e }'
    for peer in polars duckdb; do
        if [ "$peer" = polars ]; then
            p="$(printf '%s\n' "${polars[@]}" | median)"
            pw="$(printf '%s\n' "${polarsWhole[@]}" | median)"
            name="polars readCSV "
        else
            p="$(printf '%s\n' "${duckdb[@]}" | median)"
            pw="$(printf '%s\n' "${duckdbWhole[@]}" | median)"
            name="duckdb read_csv"
        fi
        awk -v n="$name" -v p="$p" -v o="$o" -v pw="$pw" -v ow="$ow" \
            'BEGIN { printf "  %s %s s, %s s (%.2fx, %.2fx ours)\n", n, p, pw, p / o, pw / ow }'
    done
done
