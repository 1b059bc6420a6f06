#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The FTP peer of the upload tests: serves ROOT on 127.0.0.1 for one account, with one fault.

Prints the port it listens on as the first line of its output. Ends when its standard input
closes (the test ended or died) or after --lifetime seconds, whichever comes first.

Faults (--mode):
  ok        a plain server
  readonly  the account may list but not write
  drop      the data connection is reset after the first block of an upload
  diskfull  writing the upload fails with "No space left on device" after 64 KiB
  stall     the server stops reading the data connection after the first block
  no226     the upload is stored but "226" never follows
  silent    connections are accepted and never greeted
  busy      every connection is greeted with "421" and closed
  noactive  PORT and EPRT are refused: only passive data connections work
"""

import argparse
import errno
import io
import logging
import os
import socket
import struct
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

MODE = "ok"
quiet = logging.getLogger("faultserver").debug


class FullFile(io.FileIO):
    def write(self, data):
        if self.tell() + len(data) > 65536:
            raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))
        return super().write(data)


class FaultFS(AbstractedFS):
    def open(self, filename, mode):
        if MODE == "diskfull" and "w" in mode:
            return FullFile(filename, "wb")
        return super().open(filename, mode)


class FaultDTP(DTPHandler):
    def handle_read(self):
        super().handle_read()
        if self._closed or self.tot_bytes_received == 0:
            return
        if MODE == "drop":
            # Linger 0: the close resets the connection instead of ending it cleanly.
            self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self._resp = ("426 Connection closed; transfer aborted.", quiet)
            self.close()
        elif MODE == "stall":
            self.ioloop.unregister(self._fileno)

    handle_read_event = handle_read  # the base class binds its own handle_read here

    def close(self):
        if MODE == "no226" and self.receive:
            self._resp = None
        super().close()


class FaultHandler(FTPHandler):
    dtp_handler = FaultDTP
    abstracted_fs = FaultFS
    auth_failed_timeout = 1

    def handle(self):
        if MODE == "silent":
            return
        if MODE == "busy":
            self.respond("421 Too many connections from the same IP address.")
            self.close_when_done()
            return
        super().handle()

    def ftp_PORT(self, line):
        if MODE == "noactive":
            self.respond("425 Can't connect to specified address.")
            return
        return super().ftp_PORT(line)

    def ftp_EPRT(self, line):
        if MODE == "noactive":
            self.respond("425 Can't connect to specified address.")
            return
        return super().ftp_EPRT(line)


def stop_when_parent_goes():
    sys.stdin.buffer.read()
    os._exit(0)


def main():
    global MODE
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--mode", default="ok")
    parser.add_argument("--user", default="pelorix")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--lifetime", type=float, default=600)
    args = parser.parse_args()
    MODE = args.mode

    authorizer = DummyAuthorizer()
    perm = "elr" if MODE == "readonly" else "elradfmw"
    authorizer.add_user(args.user, args.password, args.root, perm=perm)
    FaultHandler.authorizer = authorizer
    logging.basicConfig(level=logging.WARNING)

    server = FTPServer(("127.0.0.1", 0), FaultHandler)
    print(server.socket.getsockname()[1], flush=True)
    threading.Thread(target=stop_when_parent_goes, daemon=True).start()
    timer = threading.Timer(args.lifetime, lambda: os._exit(0))
    timer.daemon = True
    timer.start()
    server.serve_forever()


if __name__ == "__main__":
    main()
