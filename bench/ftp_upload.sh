#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# ftp_upload.sh BUILD_DIR [MiB]: uploads a file of random bytes (100 MiB unless given) three
# times each by FTP active and passive, by FTP with TLS and by SFTP to the tests' servers on
# 127.0.0.1, prints the rates and the peak memory, and checks every stored copy with cmp.
# SFTP needs root to start sshd with a test user (tests/ftp/sshtestserver.py); elsewhere it is
# skipped with the reason.
set -euo pipefail
build="$(cd "${1:?usage: ftp_upload.sh BUILD_DIR [MiB]}" && pwd)"
mib="${2:-100}"
top="$(cd "$(dirname "$0")/.." && pwd)"
python="${PYTHON:-/usr/bin/python3}" # the interpreter Debian's python3-pyftpdlib belongs to

work="$(mktemp -d)"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/root" "$work/tlsroot" "$work/home"
chmod 755 "$work" # the SFTP test user's home is inside
head -c $((mib * 1048576)) /dev/urandom >"$work/upload.bin"
export PELORIX_FTP_PASSWORD=bench
# A home of this run: SFTP reads and the test writes known_hosts there.
export HOME="$work/home"
unset SSH_AUTH_SOCK

# Starts a test server (the password on its input, as the tests do); sets $port.
start() {
    local fifo="$work/in.$#.$RANDOM"
    mkfifo "$fifo"
    "$@" <"$fifo" >"$work/port" &
    pids+=("$!")
    exec {feed}>"$fifo"
    echo "$PELORIX_FTP_PASSWORD" >&"$feed"
    for _ in $(seq 200); do
        [ -s "$work/port" ] && break
        sleep 0.05
    done
    read -r port <"$work/port"
    : >"$work/port"
}

start "$python" "$top/tests/ftp/ftpfaultserver.py" "$work/root"
for mode in "" --passive; do
    "$build/bin/pelorix-bench" upload "$work/upload.bin" --port "$port" $mode --runs 3
    cmp "$work/upload.bin" "$work/root/upload.bin"
done

start "$python" "$top/tests/ftp/ftpfaultserver.py" "$work/tlsroot" --tls good --ca-dir "$work"
"$build/bin/pelorix-bench" upload "$work/upload.bin" --port "$port" --protocol ftps \
    --ca "$work/ca.pem" --runs 3
cmp "$work/upload.bin" "$work/tlsroot/upload.bin"

ssh-keygen -q -t ed25519 -N '' -f "$work/hostkey"
start "$python" "$top/tests/ftp/sshtestserver.py" "$work/ssh" --host-key "$work/hostkey"
if [ "${port#SKIP}" != "$port" ]; then
    echo "sftp skipped: ${port#SKIP: }"
else
    mkdir -p "$HOME/.ssh"
    echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$work/hostkey.pub")" >"$HOME/.ssh/known_hosts"
    "$build/bin/pelorix-bench" upload "$work/upload.bin" --port "$port" --protocol sftp --runs 3
    cmp "$work/upload.bin" "$work/ssh/home/upload.bin"
fi
echo "stored copies identical"
