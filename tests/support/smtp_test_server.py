#!/usr/bin/env python3
"""SMTP peer for the e-mail tests, on a free loopback port.

Modes: plain, auth (login required), starttls (STARTTLS offered and required),
tls (TLS from the first byte), drop (answers until DATA, then hangs up midway),
reject (refuses the message text with 554 once it has arrived), stall (takes the
message text and never answers it).
Every received message is kept as msg-<n>.eml with a msg-<n>.json summary
parsed by the standard mail parser; events.log lists each AUTH, MAIL, RCPT and
DATA with whether the session was encrypted, so a test can tell that nothing
was sent in clear. Prints "LISTENING <port>" once it accepts connections.
"""

import argparse
import asyncio
import email
import hashlib
import json
import os
import ssl
import sys
from email import policy

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def is_tls(server):
    transport = server.transport
    return server._tls_protocol is not None or (
        transport is not None and transport.get_extra_info("ssl_object") is not None)


def summary(raw):
    message = email.message_from_bytes(raw, policy=policy.default)
    parts = []
    for part in message.walk():
        if part.is_multipart():
            continue
        raw_type = part.get("Content-Type")
        entry = {
            "content_type_header": None if raw_type is None else str(raw_type),
            "content_type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "filename": part.get_filename(),
            "disposition": part.get_content_disposition(),
        }
        payload = part.get_payload(decode=True) or b""
        entry["size"] = len(payload)
        entry["sha256"] = hashlib.sha256(payload).hexdigest()
        if part.get_content_maintype() == "text" and part.get_filename() is None:
            entry["text"] = payload.decode(part.get_content_charset() or "ascii", "replace")
        parts.append(entry)
    return {
        "content_type": message.get_content_type(),
        "from": str(message.get("From", "")),
        "to": str(message.get("To", "")),
        "cc": str(message.get("Cc", "")),
        "subject": str(message.get("Subject", "")),
        "parts": parts,
    }


class Handler:
    def __init__(self, folder, mode="plain"):
        self.folder = folder
        self.mode = mode
        self.count = 0

    def log(self, server, line):
        with open(os.path.join(self.folder, "events.log"), "a", encoding="utf-8") as events:
            events.write("%s tls=%d\n" % (line, 1 if is_tls(server) else 0))

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        self.log(server, "MAIL " + address)
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        self.log(server, "RCPT " + address)
        envelope.rcpt_tos.append(address)
        envelope.rcpt_options.extend(rcpt_options)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.log(server, "DATA")
        if self.mode == "reject":
            return "554 5.7.1 Mensagem recusada pela politica do servidor"
        if self.mode == "stall":
            await asyncio.sleep(3600)
        self.count += 1
        base = os.path.join(self.folder, "msg-%d" % self.count)
        raw = envelope.original_content
        with open(base + ".eml", "wb") as out:
            out.write(raw)
        info = summary(raw)
        info["mail_from"] = envelope.mail_from
        info["rcpt_tos"] = envelope.rcpt_tos
        info["tls"] = is_tls(server)
        info["login"] = session.auth_data.login.decode() if session.authenticated else None
        with open(base + ".json", "w", encoding="utf-8") as out:
            json.dump(info, out, ensure_ascii=False)
        return "250 Message accepted for delivery"


def authenticator(args, handler):
    def check(server, session, envelope, mechanism, auth_data):
        login = auth_data.login.decode() if isinstance(auth_data, LoginPassword) else ""
        handler.log(server, "AUTH " + login)
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == args.login
              and auth_data.password.decode() == args.password)
        # Not "handled": the server answers the refusal itself.
        return AuthResult(success=ok, handled=False, auth_data=auth_data)
    return check


class DropProtocol(asyncio.Protocol):
    """Speaks SMTP until the message text starts, then closes the connection."""

    def __init__(self, handler):
        self.handler = handler
        self.buffer = b""
        self.in_data = False

    def connection_made(self, transport):
        self.transport = transport
        transport.write(b"220 localhost ESMTP\r\n")

    def data_received(self, data):
        if self.in_data:
            with open(os.path.join(self.handler.folder, "events.log"), "a") as events:
                events.write("DROPPED tls=0\n")
            self.transport.abort()
            return
        self.buffer += data
        while b"\r\n" in self.buffer:
            line, self.buffer = self.buffer.split(b"\r\n", 1)
            verb = line[:4].upper()
            if verb == b"EHLO":
                self.transport.write(b"250-localhost\r\n250 8BITMIME\r\n")
            elif verb == b"DATA":
                self.in_data = True
                self.transport.write(b"354 End data with <CR><LF>.<CR><LF>\r\n")
                return
            elif verb == b"QUIT":
                self.transport.write(b"221 Bye\r\n")
                self.transport.close()
            else:
                self.transport.write(b"250 OK\r\n")


def tls_context(args):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)
    return context


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", choices=["plain", "auth", "starttls", "tls", "drop", "reject", "stall"], required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--login", default="")
    parser.add_argument("--password", default="")
    args = parser.parse_args()

    loop = asyncio.get_running_loop()
    handler = Handler(args.dir, args.mode)
    if args.mode == "drop":
        factory = lambda: DropProtocol(handler)
        server_ssl = None
    else:
        options = dict(authenticator=authenticator(args, handler), auth_require_tls=False,
                       auth_required=args.mode not in ("plain", "reject", "stall"), hostname="localhost")
        if args.mode == "starttls":
            options.update(tls_context=tls_context(args), require_starttls=True)
        server_ssl = tls_context(args) if args.mode == "tls" else None
        factory = lambda: SMTP(handler, loop=loop, **options)
    server = await loop.create_server(factory, "127.0.0.1", 0, ssl=server_ssl)
    print("LISTENING %d" % server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
