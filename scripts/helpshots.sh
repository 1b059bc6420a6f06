#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the help pages' pictures of the windows anew from the program's own windows, offscreen,
# into data/help/images (the test tst_helpshots does the same into a temporary folder). Run it
# after a change to a window that the help pages show, and look at the pictures.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/build.sh" --target tst_helpshots
PELORIX_HELP_SHOTS="$top/data/help/images" PELORIX_SOURCE_DIR="$top" PELORIX_SECRET_STORE=file \
    QT_QPA_PLATFORM=offscreen "$top/build/bin/tst_helpshots"
echo "helpshots: pictures written to data/help/images"
