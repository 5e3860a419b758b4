#!/usr/bin/python3
"""A mail server on loopback for the tests: it takes mail over SMTP and keeps each message
as a file in a folder.

    smtp_server.py --port N --folder DIR --mode starttls|tls|plain
                   [--cert PEM --key PEM] [--user U --password P]
    smtp_server.py --unpack MESSAGE --into DIR


With a user, logins are required (and refused for any other password); with "starttls" the
client must start TLS before it logs in or sends. It prints "listo" once it listens, and
serves until it is killed. --unpack writes a kept message's parts into DIR for the test to
read: its headers (decoded), its text, and each attachment under the name it carries.
"""
import argparse
import os
import signal
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Keeper:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        name = os.path.join(self.folder, "mensaje-%03d.eml" % self.count)
        with open(name + ".tmp", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(name + ".rcpt", "w") as f:
            f.write("\n".join(envelope.rcpt_tos))
        os.rename(name + ".tmp", name)
        return "250 OK"


def authenticator(user, password):
    def check(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == user.encode()
              and auth_data.password == password.encode())
        return AuthResult(success=ok, handled=False)
    return check


def unpack(message, into):
    import email
    import email.policy
    with open(message, "rb") as f:
        m = email.message_from_binary_file(f, policy=email.policy.default)
    with open(os.path.join(into, "headers"), "w") as f:
        for name in ("From", "To", "Cc", "Subject"):
            if m[name] is not None:
                f.write("%s: %s\n" % (name, m[name]))
    names = []
    for part in m.iter_attachments():
        name = part.get_filename()
        names.append(name)
        with open(os.path.join(into, "adjunto-" + os.path.basename(name)), "wb") as f:
            f.write(part.get_payload(decode=True))
    with open(os.path.join(into, "adjuntos"), "w") as f:
        f.write("\n".join(names))
    body = m.get_body(preferencelist=("plain",))
    with open(os.path.join(into, "texto"), "w") as f:
        f.write(body.get_content() if body is not None else "")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--unpack")
    p.add_argument("--into")
    p.add_argument("--port", type=int)
    p.add_argument("--folder")
    p.add_argument("--mode", choices=["starttls", "tls", "plain"])
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user")
    p.add_argument("--password")
    a = p.parse_args()
    if a.unpack:
        unpack(a.unpack, a.into)
        return 0

    context = None
    if a.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(a.cert, a.key)
    options = {"hostname": "127.0.0.1", "port": a.port}
    smtp = {}
    if a.user:
        smtp["authenticator"] = authenticator(a.user, a.password or "")
        smtp["auth_required"] = True
        # Under implicit TLS the server does not know itself encrypted: it needs no STARTTLS there.
        smtp["auth_require_tls"] = a.mode == "starttls"
    if a.mode == "starttls":
        smtp["tls_context"] = context
        smtp["require_starttls"] = True
    elif a.mode == "tls":
        options["ssl_context"] = context
    controller = Controller(Keeper(a.folder), server_kwargs=smtp, **options)
    controller.start()
    print("listo", flush=True)
    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    done.wait()
    controller.stop()


if __name__ == "__main__":
    sys.exit(main())
