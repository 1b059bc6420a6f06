#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The SFTP peer of the upload tests: OpenSSH's sshd on 127.0.0.1 with one test user.

The user is made for this server alone: sshd runs in a mount namespace of its own, where
/etc/passwd, /etc/group and /etc/shadow are copies that add the user (home FOLDER/home) and /run
is empty, so nothing of the machine changes. The user's password is the first line of the
standard input (never an argument, which any user of the machine can read).

Prints the port sshd listens on as the first line of its output, or "SKIP: <reason>" when sshd
cannot be started here (not root, no mount namespaces, no sshd). Ends sshd and itself when its
standard input closes or after --lifetime seconds.
"""

import argparse
import ctypes
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
import warnings

SSHD = "/usr/sbin/sshd"


def skip(reason):
    print("SKIP: " + reason, flush=True)
    sys.exit(0)


def password_hash(password):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        try:
            import crypt
            return crypt.crypt(password, crypt.mksalt(crypt.METHOD_SHA512))
        except ImportError:
            pass
    done = subprocess.run(["openssl", "passwd", "-6", "-stdin"], input=password.encode(),
                          capture_output=True, check=True)
    return done.stdout.decode().strip()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def free_uid():
    used = {entry.pw_uid for entry in pwd.getpwall()}
    return next(uid for uid in range(60000, 65000) if uid not in used)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--host-key", required=True)
    parser.add_argument("--authorized-key")
    parser.add_argument("--user", default="pelorix")
    parser.add_argument("--lifetime", type=float, default=600)
    args = parser.parse_args()
    password = sys.stdin.buffer.readline().decode("utf-8").rstrip("\r\n")

    if os.geteuid() != 0:
        skip("sshd logs a test user in only when started as root")
    if not os.path.exists(SSHD):
        skip("OpenSSH's sshd is not installed (package openssh-server)")
    if not shutil.which("unshare"):
        skip("unshare (util-linux) is missing")

    folder = os.path.abspath(args.folder)
    os.makedirs(folder, exist_ok=True)
    os.chmod(folder, 0o755)  # the user's home is inside
    etc = os.path.join(folder, "etc")
    home = os.path.join(folder, "home")
    os.makedirs(etc, exist_ok=True)
    os.makedirs(os.path.join(home, ".ssh"), exist_ok=True)
    uid = free_uid()
    with open("/etc/passwd") as f:
        passwd = f.read()
    with open("/etc/group") as f:
        group = f.read()
    with open("/etc/shadow") as f:
        shadow = f.read()
    ends = lambda text: text if text.endswith("\n") or not text else text + "\n"
    with open(os.path.join(etc, "passwd"), "w") as f:
        f.write(ends(passwd) + "%s:x:%d:%d::%s:/bin/sh\n" % (args.user, uid, uid, home))
    with open(os.path.join(etc, "group"), "w") as f:
        f.write(ends(group) + "%s:x:%d:\n" % (args.user, uid))
    with open(os.path.join(etc, "shadow"), "w") as f:
        f.write(ends(shadow) + "%s:%s:19000:0:99999:7:::\n" % (args.user, password_hash(password)))
    os.chmod(os.path.join(etc, "shadow"), 0o640)
    if args.authorized_key:
        shutil.copy(args.authorized_key, os.path.join(home, ".ssh", "authorized_keys"))
    for root, dirs, files in os.walk(home):
        for name in dirs + files:
            os.chown(os.path.join(root, name), uid, uid)
    os.chown(home, uid, uid)

    port = free_port()
    config = os.path.join(folder, "sshd_config")
    with open(config, "w") as f:
        f.write("\n".join([
            "ListenAddress 127.0.0.1:%d" % port,
            "HostKey " + os.path.abspath(args.host_key),
            "PidFile none",
            "UsePAM no",
            "PasswordAuthentication yes",
            "KbdInteractiveAuthentication no",
            "PubkeyAuthentication yes",
            "PermitEmptyPasswords no",
            "AuthorizedKeysFile .ssh/authorized_keys",
            "StrictModes no",
            "AllowUsers " + args.user,
            "Subsystem sftp internal-sftp",
            "LogLevel VERBOSE",
            "",
        ]))
    inside = " && ".join([
        "mount -t tmpfs tmpfs /run",
        "mkdir -m 755 /run/sshd",
        "mount --bind %s/passwd /etc/passwd" % etc,
        "mount --bind %s/group /etc/group" % etc,
        "mount --bind %s/shadow /etc/shadow" % etc,
        "exec %s -D -e -f %s" % (SSHD, config),
    ])
    log = open(os.path.join(folder, "sshd.log"), "wb")
    def end_with_parent():
        # sshd ends when this script does, however it ends (PR_SET_PDEATHSIG).
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)

    sshd = subprocess.Popen(["unshare", "-m", "--propagation", "private", "sh", "-c", inside],
                            stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                            preexec_fn=end_with_parent)
    deadline = time.monotonic() + 10
    while True:
        if sshd.poll() is not None:
            log.close()
            with open(os.path.join(folder, "sshd.log"), errors="replace") as f:
                skip("sshd did not start: " + " ".join(f.read().split())[-300:])
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            break
        except OSError:
            if time.monotonic() > deadline:
                sshd.kill()
                skip("sshd did not listen within 10 s")
            time.sleep(0.05)
    print(port, flush=True)

    def stop():
        sshd.terminate()
        try:
            sshd.wait(5)
        except subprocess.TimeoutExpired:
            sshd.kill()
        os._exit(0)

    signal.signal(signal.SIGTERM, lambda *_: stop())
    timer = threading.Timer(args.lifetime, stop)
    timer.daemon = True
    timer.start()
    sys.stdin.buffer.read()
    stop()


if __name__ == "__main__":
    main()
