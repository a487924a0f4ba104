"""A loopback SMTP server for the mail sender tests.

Usage: smtp_server.py OUT_DIR [USER PASSWORD]

Listens on 127.0.0.1 (on every address when SMTP_BIND_ANY=1) on a free port, writes the port into OUT_DIR/port once it
accepts connections, and stores every message it receives as OUT_DIR/<n>.eml
with its envelope recipients in OUT_DIR/<n>.rcpt. With USER and PASSWORD it
offers AUTH and refuses any other login. Runs until killed.

Faults for the tests, each a comma list of recipients in the environment:
SMTP_REFUSE answers RCPT TO for them with 550; SMTP_DROP closes the
connection at their RCPT TO. Every RSET command received is counted in
OUT_DIR/rset.
"""
import os
import socket
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


def recipients_of(name):
    return {a for a in os.environ.get(name, "").split(",") if a}


class Store:
    def __init__(self, out_dir):
        self.out_dir = out_dir
        self.count = 0
        self.rsets = 0
        self.refused = recipients_of("SMTP_REFUSE")
        self.dropped = recipients_of("SMTP_DROP")

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.dropped:
            server.transport.abort()
            return "421 closing"
        if address in self.refused:
            return "550 mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_RSET(self, server, session, envelope):
        self.rsets += 1
        with open(os.path.join(self.out_dir, "rset"), "w") as f:
            f.write(str(self.rsets))
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.out_dir, str(self.count))
        with open(base + ".rcpt", "w") as f:
            f.write("\n".join(envelope.rcpt_tos))
        with open(base + ".eml.part", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        os.rename(base + ".eml.part", base + ".eml")
        return "250 OK"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    out_dir = sys.argv[1]
    user = sys.argv[2] if len(sys.argv) > 3 else None
    password = sys.argv[3] if len(sys.argv) > 3 else None

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (auth_data.login.decode() == user and auth_data.password.decode() == password)
        return AuthResult(success=ok, handled=False)

    kwargs = {}
    if user is not None:
        kwargs = dict(authenticator=authenticator, auth_require_tls=False, auth_required=True)
    port = free_port()
    host = "0.0.0.0" if os.environ.get("SMTP_BIND_ANY") == "1" else "127.0.0.1"
    controller = Controller(Store(out_dir), hostname=host, port=port, **kwargs)
    controller.start()
    with open(os.path.join(out_dir, "port.part"), "w") as f:
        f.write(str(port))
    os.rename(os.path.join(out_dir, "port.part"), os.path.join(out_dir, "port"))
    try:
        while True:
            time.sleep(1)
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
