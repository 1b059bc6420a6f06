#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program and starts it on the bundled sample log (or on the files given).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/build.sh" --target pelorix2
if [ "$#" -eq 0 ]; then
    set -- "$top/build/share/pelorix2/samples/engine_sample.csv"
fi
exec "$top/build/bin/pelorix2" "$@"
