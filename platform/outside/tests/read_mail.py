"""Prints what a stored message holds, one item a line, for the mail tests:
subject, from (decoded), to, cc, body text and each attachment as
"attachment:<name>:<size>:<sha of bytes>" (zip contents listed as
"zip:<entry name>").

Usage: read_mail.py FILE.eml
"""
import email
import email.policy
import hashlib
import io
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
        if name.lower().endswith(".zip"):
            with zipfile.ZipFile(io.BytesIO(data)) as z:
                for n in z.namelist():
                    out.append("zip:" + n)
    elif part.get_content_type() == "text/plain":
        out.append("charset:" + str(part.get_content_charset()))
        out.append("body:" + part.get_content().replace("\r\n", "\\n").replace("\n", "\\n"))
sys.stdout.write("\n".join(out) + "\n")
