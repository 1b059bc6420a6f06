#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build, the program and the tests need, when missing,
# and generates the de_DE.UTF-8 locale the second test run uses. Safe to run again.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-webengine-dev
    libqcustomplot-dev libqcustomplot2.1-qt6 qt6-svg-dev
    libfreexl-dev libcurl4-openssl-dev libssl-dev libsodium-dev qtkeychain-qt6-dev libxcb1-dev
    libquazip1-qt6-dev python3-openpyxl libmuparser-dev
    xvfb xauth openbox python3-pyftpdlib python3-openssl openssh-server openssh-client
    fonts-liberation locales librsvg2-bin desktop-file-utils xdg-utils
    clang-format
    clang libclang-rt-14-dev gnome-keyring dbus-daemon
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "setup: need root (or sudo) to run: $*" >&2
        exit 1
    fi
}

# Right after a machine's first boot the system often installs its own updates: apt and dpkg
# are locked meanwhile, and apt-get would fail at once. A lock is held when /proc/locks lists
# the lock file's device and inode.
package_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
    /var/cache/apt/archives/lock)
lock_wait_seconds=600

package_lock_held() {
    local file dev id
    for file in "${package_locks[@]}"; do
        [ -e "$file" ] || continue
        dev=$((0x$(stat -c %D "$file")))
        id=$(printf '%02x:%02x:%s' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))) \
            "$(stat -c %i "$file")")
        if grep -q " $id " /proc/locks 2>/dev/null; then
            return 0
        fi
    done
    return 1
}

wait_for_package_locks() {
    local waited=0
    while package_lock_held; do
        if [ "$waited" -eq 0 ]; then
            echo "setup: another package install holds the package lock; waiting for it" \
                "(up to $((lock_wait_seconds / 60)) minutes)"
        elif [ "$waited" -ge "$lock_wait_seconds" ]; then
            echo "setup: the package lock is still held after $((lock_wait_seconds / 60))" \
                "minutes; run this script again once the other install has ended" >&2
            exit 1
        elif [ $((waited % 60)) -eq 0 ]; then
            echo "setup: still waiting for the package lock ($((waited / 60)) min)"
        fi
        sleep 5
        waited=$((waited + 5))
    done
}

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    wait_for_package_locks
    as_root apt-get -o DPkg::Lock::Timeout="$lock_wait_seconds" update -q
    # apt waits itself for a lock taken between the check and the install.
    wait_for_package_locks
    as_root apt-get -o DPkg::Lock::Timeout="$lock_wait_seconds" install -y -q \
        --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "setup: generating de_DE.UTF-8"
    if [ -f /etc/locale.gen ] && grep -q '^# *de_DE.UTF-8 UTF-8' /etc/locale.gen; then
        as_root sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    elif ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    fi
    as_root locale-gen
fi
