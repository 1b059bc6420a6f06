#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# ftp_upload.sh BUILD_DIR [MiB]: uploads a file of random bytes (100 MiB unless given) three
# times active and three times passive to the tests' FTP server on 127.0.0.1, prints the rates
# and checks the stored copy with cmp.
set -euo pipefail
build="$(cd "${1:?usage: ftp_upload.sh BUILD_DIR [MiB]}" && pwd)"
mib="${2:-100}"
top="$(cd "$(dirname "$0")/.." && pwd)"
python="${PYTHON:-/usr/bin/python3}" # the interpreter Debian's python3-pyftpdlib belongs to

work="$(mktemp -d)"
mkdir "$work/root"
head -c $((mib * 1048576)) /dev/urandom >"$work/upload.bin"
export PELORIX_FTP_PASSWORD=bench
coproc SERVER { exec "$python" "$top/tests/ftp/ftpfaultserver.py" "$work/root"; }
echo bench >&"${SERVER[1]}"
server_pid=$SERVER_PID
trap 'kill "$server_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
read -r port <&"${SERVER[0]}"

for mode in "" --passive; do
    "$build/bin/pelorix-bench" upload "$work/upload.bin" --port "$port" $mode --runs 3
    cmp "$work/upload.bin" "$work/root/upload.bin"
done
echo "stored copy identical"
