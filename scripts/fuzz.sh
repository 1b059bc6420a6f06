#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang's libFuzzer and sanitizers into build-fuzz/ and runs each
# for SECONDS (default 60), a few at a time. Findings are kept in build-fuzz/findings/<target>/;
# the script fails when there is any. Copy a finding into tests/fuzz/regressions/<target>/ to
# have CTest replay it.
#   scripts/fuzz.sh [SECONDS] [TARGET...]    e.g. scripts/fuzz.sh 30 fuzz_inifile
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
out="$top/build-fuzz"
jobs="${FUZZ_JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}"

bash "$top/scripts/setup.sh"
CC=clang CXX=clang++ cmake -S "$top" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELORIX_FUZZ=ON >/dev/null
cmake --build "$out" --target fuzz-targets -j "$jobs"

if [ "$#" -gt 0 ]; then
    targets=("$@")
else
    mapfile -t targets < <(cd "$out/bin" && ls fuzz_* | sort)
fi

rm -rf "$out/corpus" "$out/findings" "$out/logs"
python3 "$top/tests/fuzz/make_corpus.py" "$out/corpus"
mkdir -p "$out/findings" "$out/logs"

run_one() {
    local t="$1"
    mkdir -p "$out/corpus/$t" "$out/findings/$t"
    # Bounded in time, memory and per-input time; leaks are not findings of ours (Qt's caches).
    if ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:hard_rss_limit_mb=2048:max_allocation_size_mb=1024 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen \
        "$out/bin/$t" "$out/corpus/$t" -max_total_time="$seconds" -timeout=20 \
        -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
        -artifact_prefix="$out/findings/$t/" >"$out/logs/$t.log" 2>&1; then
        echo "fuzz: $t: no finding ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$t.log" | grep -o '[0-9]*$' || echo '?') runs)"
    else
        echo "fuzz: $t: FINDING, see $out/logs/$t.log and $out/findings/$t/"
        tail -n 30 "$out/logs/$t.log"
        return 1
    fi
}
export -f run_one
export out seconds

status=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}' || status=1
if [ "$status" -ne 0 ]; then
    echo "fuzz: findings kept under $out/findings"
fi
exit "$status"
