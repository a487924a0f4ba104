"""Prints what a stored message holds, one item a line, for the mail tests:
subject, from (decoded), to, cc, body text and each attachment as
"attachment:<name>:<size>:<sha of bytes>" (zip contents listed as
"zip:<entry name>"). With SAVE_DIR, each attachment is also written there
under its own file name, and the entries of a zip attachment beside it.

Usage: read_mail.py FILE.eml [SAVE_DIR]
"""
import email
import email.policy
import hashlib
import io
import os
import sys
import zipfile

with open(sys.argv[1], "rb") as f:
    msg = email.message_from_binary_file(f, policy=email.policy.default)
out = []
out.append("subject:" + str(msg["Subject"]))
out.append("from:" + str(msg["From"]))
out.append("to:" + str(msg["To"]))
out.append("cc:" + str(msg["Cc"] or ""))
out.append("date:" + ("yes" if msg["Date"] else "no"))
out.append("message-id:" + ("yes" if msg["Message-ID"] else "no"))
for part in msg.iter_parts():
    if part.get_content_disposition() == "attachment":
        data = part.get_payload(decode=True)
        name = part.get_filename()
        out.append("attachment:%s:%d:%s" % (name, len(data), hashlib.sha1(data).hexdigest()))
        if len(sys.argv) > 2:
            with open(os.path.join(sys.argv[2], os.path.basename(name)), "wb") as saved:
                saved.write(data)
        if name.lower().endswith(".zip"):
            with zipfile.ZipFile(io.BytesIO(data)) as z:
                for n in z.namelist():
                    out.append("zip:" + n)
                    if len(sys.argv) > 2 and not n.endswith("/"):
                        with open(os.path.join(sys.argv[2], os.path.basename(n)), "wb") as saved:
                            saved.write(z.read(n))
    elif part.get_content_type() == "text/plain":
        out.append("charset:" + str(part.get_content_charset()))
        out.append("body:" + part.get_content().replace("\r\n", "\\n").replace("\n", "\\n"))
sys.stdout.write("\n".join(out) + "\n")
