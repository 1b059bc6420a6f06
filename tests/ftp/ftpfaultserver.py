#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The FTP peer of the upload tests: serves ROOT on 127.0.0.1 for one account, with one fault.

The account's password is the first line of its standard input (never an argument, which any
user of the machine can read). Prints the port it listens on as the first line of its output.
Ends when its standard input closes (the test ended or died) or after --lifetime seconds,
whichever comes first.

With --tls KIND it speaks FTP with explicit TLS only (AUTH TLS, then protected data
connections), with a certificate it makes for 127.0.0.1:
  good        issued by the test authority in --ca-dir (made there when missing: ca.pem)
  expired     issued by it, expired yesterday
  wrongname   issued by it for another host name
  selfsigned  signed by its own key, a new one on every start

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
  storclose the control connection is closed when STOR comes (after PORT/EPRT in active mode)
  storlong  STOR is refused with a reply far longer than a line should be
  bounce    EPSV is refused and PASV names 127.0.0.2, where the server does not listen
"""

import argparse
import datetime
import errno
import ipaddress
import io
import logging
import os
import socket
import struct
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler, TLS_DTPHandler, TLS_FTPHandler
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

    def ftp_EPSV(self, line):
        if MODE == "bounce":
            self.respond("500 EPSV not understood.")
            return
        return super().ftp_EPSV(line)

    def ftp_STOR(self, file, mode="w"):
        if MODE == "storclose":
            self.close()
            return
        if MODE == "storlong":
            self.respond("553 " + "x" * 100000)
            return
        return super().ftp_STOR(file, mode)


# The TLS classes come first, so their handshake runs before the faults' reading of the data.
class TlsFaultDTP(TLS_DTPHandler, FaultDTP):
    def readable(self):
        # curl starts TLS on the data connection before it sends STOR; pyftpdlib would take
        # the handshake's bytes, arriving before the transfer, for a connection gone.
        if self._ssl_requested and not self._ssl_established:
            return True
        return super().readable()


class TlsFaultHandler(TLS_FTPHandler, FaultHandler):
    dtp_handler = TlsFaultDTP
    tls_control_required = True
    tls_data_required = True


def make_certificate(kind, ca_dir, out):
    """Writes a certificate for 127.0.0.1 and its key to out; see --tls."""
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import NameOID

    def pem_key(key):
        return key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                 serialization.NoEncryption())

    def name(text):
        return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, text)])

    now = datetime.datetime.now(datetime.timezone.utc)
    day = datetime.timedelta(days=1)
    ca_cert_path = os.path.join(ca_dir, "ca.pem")
    ca_key_path = os.path.join(ca_dir, "ca.key")
    if not os.path.exists(ca_cert_path):
        ca_key = ec.generate_private_key(ec.SECP256R1())
        ca = (x509.CertificateBuilder().subject_name(name("Pelorix test authority"))
              .issuer_name(name("Pelorix test authority")).public_key(ca_key.public_key())
              .serial_number(x509.random_serial_number()).not_valid_before(now - day)
              .not_valid_after(now + 3650 * day)
              .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
              .add_extension(x509.KeyUsage(False, False, False, False, False, True, True, False,
                                           False), critical=True)
              .sign(ca_key, hashes.SHA256()))
        with open(ca_key_path, "wb") as f:
            f.write(pem_key(ca_key))
        with open(ca_cert_path, "wb") as f:
            f.write(ca.public_bytes(serialization.Encoding.PEM))
    with open(ca_key_path, "rb") as f:
        ca_key = serialization.load_pem_private_key(f.read(), None)
    with open(ca_cert_path, "rb") as f:
        ca = x509.load_pem_x509_certificate(f.read())

    key = ec.generate_private_key(ec.SECP256R1())
    names = [x509.DNSName("other.example")] if kind == "wrongname" else \
        [x509.IPAddress(ipaddress.ip_address("127.0.0.1")), x509.DNSName("localhost")]
    begins, ends = (now - 30 * day, now - day) if kind == "expired" else (now - day, now + 30 * day)
    subject = name("other.example" if kind == "wrongname" else "127.0.0.1")
    issuer, signer = (subject, key) if kind == "selfsigned" else (ca.subject, ca_key)
    cert = (x509.CertificateBuilder().subject_name(subject).issuer_name(issuer)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(begins).not_valid_after(ends)
            .add_extension(x509.SubjectAlternativeName(names), critical=False)
            .sign(signer, hashes.SHA256()))
    with open(out, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM) + pem_key(key))


def stop_when_parent_goes():
    sys.stdin.buffer.read()
    os._exit(0)


def main():
    global MODE
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--mode", default="ok")
    parser.add_argument("--user", default="pelorix")
    parser.add_argument("--tls", choices=["good", "expired", "wrongname", "selfsigned"])
    parser.add_argument("--ca-dir", default=".")
    parser.add_argument("--lifetime", type=float, default=600)
    args = parser.parse_args()
    MODE = args.mode
    password = sys.stdin.buffer.readline().decode("utf-8").rstrip("\r\n")

    handler = FaultHandler
    if args.tls:
        handler = TlsFaultHandler
        certificate = os.path.join(args.ca_dir, "server-%d.pem" % os.getpid())
        make_certificate(args.tls, args.ca_dir, certificate)
        handler.certfile = certificate
    if MODE == "bounce":
        handler.masquerade_address = "127.0.0.2"
    authorizer = DummyAuthorizer()
    perm = "elr" if MODE == "readonly" else "elradfmw"
    authorizer.add_user(args.user, password, args.root, perm=perm)
    handler.authorizer = authorizer
    logging.basicConfig(level=logging.WARNING)

    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    threading.Thread(target=stop_when_parent_goes, daemon=True).start()
    timer = threading.Timer(args.lifetime, lambda: os._exit(0))
    timer.daemon = True
    timer.start()
    server.serve_forever()


if __name__ == "__main__":
    main()
