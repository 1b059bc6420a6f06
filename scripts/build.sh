#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing and builds everything (Release) into build/. PELORIX_CMAKE_ARGS adds
# options to the configure step (CI sets -DPELORIX_WERROR=ON).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${PELORIX_CMAKE_ARGS:-} >/dev/null
cmake --build "$top/build" "$@"
