#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# peers.sh BUILD_DIR LOG [RUNS]: installs the peer CSV readers with npm into PEERS_DIR
# (default: ~/.cache/pelorix-peers, outside the source tree) and times them beside
# pelorix-bench import on LOG, in-process times, runs alternating, on all processors and
# under taskset to 2; prints medians and each peer's time over ours.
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

for cpus in all 2; do
    wrap=()
    if [ "$cpus" = 2 ]; then
        wrap=(taskset -c 0,1)
    fi
    ours=() polars=() duckdb=()
    for ((i = 0; i < runs; i++)); do
        ours+=("$("${wrap[@]}" "$build/bin/pelorix-bench" import "$log" | awk '/^import/ { print $2 }')")
        polars+=("$("${wrap[@]}" node "$here/peer_read.mjs" polars "$log")")
        duckdb+=("$("${wrap[@]}" node "$here/peer_read.mjs" duckdb "$log")")
    done
    o="$(printf '%s\n' "${ours[@]}" | median)"
    p="$(printf '%s\n' "${polars[@]}" | median)"
    d="$(printf '%s\n' "${duckdb[@]}" | median)"
    echo "processors: $cpus (medians of $runs)"
    echo "  pelorix import  $o s"
    awk -v p="$p" -v o="$o" 'BEGIN { printf "  polars readCSV  %s s (%.2fx ours)\n", p, p / o }'
    awk -v d="$d" -v o="$o" 'BEGIN { printf "  duckdb read_csv %s s (%.2fx ours)\n", d, d / o }'
done
