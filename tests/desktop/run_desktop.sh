#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a window test on a display of its own as a user sees the windows: a virtual screen of
# 1366 x 768 (software rendering) under a window manager whose work area keeps a 30-pixel
# panel free at the top. Ends with 77, which CTest counts as skipped, when the virtual display
# or the window manager is not installed (scripts/setup.sh installs both).
# Usage: run_desktop.sh TEST_PROGRAM [ARGS...]
set -uo pipefail

program="$1"
shift
for tool in Xvfb openbox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed; scripts/setup.sh installs it"
        exit 77
    fi
done

work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display and writes its number to the file.
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "SKIP: the virtual display did not start"
    cat "$work/xvfb.log"
    exit 77
fi
export DISPLAY=":$(head -n1 "$work/display")"

cat >"$work/rc.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>30</top><bottom>0</bottom><left>0</left><right>0</right></margins>
</openbox_config>
EOF
openbox --sm-disable --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
wm_pid=$!

export QT_QPA_PLATFORM=xcb
export LIBGL_ALWAYS_SOFTWARE=1
"$program" "$@"
