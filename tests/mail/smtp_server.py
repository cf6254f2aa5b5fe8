#!/usr/bin/python3
"""A real SMTP server on loopback for the mail tests (aiosmtpd).

Prints "PORT <n>" once it accepts connections, then serves until its standard input closes.
Every message accepted is written to OUT/<n>.json: the envelope sender and recipients, the
client's address (one per connection), the raw bytes as received (base64), and the headers and
body as Python's e-mail package decodes them: an independent reader of what we send.

Options: --out DIR, --cert PEM --key PEM (offer STARTTLS), --user NAME --password PW (accept
AUTH LOGIN with these only), --refuse ADDR (answer 550 to this recipient, repeatable),
--refuse-sender ADDR (answer 550 to MAIL FROM with this address), --refuse-data (answer 554
once a message's data has arrived), --stall-data (never answer once a message's data has
arrived), --port N (listen there instead of on a free port), --implicit-tls (with --cert and
--key: TLS from the first byte instead of STARTTLS).
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import socket
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Handler:
    def __init__(self, out, refuse, refuse_sender, refuse_data, stall_data):
        self.out = out
        self.stall_data = stall_data
        self.refuse = set(refuse)
        self.refuse_sender = refuse_sender
        self.refuse_data = refuse_data
        self.count = 0
        self.lock = threading.Lock()

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if address == self.refuse_sender:
            return "550 5.7.1 <%s>: sender not allowed" % address
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.refuse:
            return "550 5.1.1 <%s>: mailbox unavailable" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.refuse_data:
            return "554 5.6.0 message content rejected"
        if self.stall_data:
            await asyncio.sleep(3600)
        raw = envelope.original_content
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        with self.lock:
            self.count += 1
            n = self.count
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "peer": "%s:%s" % tuple(session.peer[:2]),
            "tls": session.ssl is not None
                   or server.transport.get_extra_info("ssl_object") is not None,
            "login": (session.auth_data or b"").decode("utf-8", "replace"),
            "raw": base64.b64encode(raw).decode("ascii"),
            "headers": {k: str(v) for k, v in msg.items()},
            "body": msg.get_content(),
        }
        tmp = os.path.join(self.out, "%06d.tmp" % n)
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.rename(tmp, os.path.join(self.out, "%06d.json" % n))
        return "250 Message accepted"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user")
    p.add_argument("--password")
    p.add_argument("--refuse", action="append", default=[])
    p.add_argument("--refuse-sender")
    p.add_argument("--refuse-data", action="store_true")
    p.add_argument("--stall-data", action="store_true")
    p.add_argument("--port", type=int)
    p.add_argument("--implicit-tls", action="store_true")
    a = p.parse_args()

    kwargs = {"auth_require_tls": False}
    if a.cert:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(a.cert, a.key)
        kwargs["ssl_context" if a.implicit_tls else "tls_context"] = ctx
    if a.user is not None:
        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = (mechanism == "LOGIN" and auth_data.login == a.user.encode()
                  and auth_data.password == a.password.encode())
            return AuthResult(success=ok, handled=False,
                              auth_data=auth_data.login if ok else None)
        kwargs["authenticator"] = authenticator
        kwargs["auth_exclude_mechanism"] = ["PLAIN"]

    port = a.port or free_port()
    controller = Controller(Handler(a.out, a.refuse, a.refuse_sender, a.refuse_data,
                                    a.stall_data), hostname="127.0.0.1", port=port,
                            **kwargs)
    controller.start()
    print("PORT %d" % port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
