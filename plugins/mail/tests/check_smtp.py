#!/usr/bin/env python3
"""The test sender against a local SMTP server (aiosmtpd) and against
scripted servers; what arrives is read with Python's email parser.
Usage: check_smtp.py WINE_EXEC BUILD_DIR"""
import asyncio
import base64
import email
import email.header
import email.policy
import hashlib
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

from aiosmtpd.controller import Controller

WINE_EXEC, BUILD = sys.argv[1], sys.argv[2]
SENDER = os.path.join(BUILD, "tests", "mail", "mailsend.exe")
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def hexarg(data):
    return "hex:" + data.hex()


def to_windows(path):
    # The build folder is drive Y:, the source tree X:.
    rel = os.path.relpath(path, BUILD)
    return "Y:\\" + rel.replace("/", "\\")


def send(port, *args, timeout=120, locale=None):
    cmd = [WINE_EXEC, BUILD, SENDER, "--server", "127.0.0.1", "--port", str(port)] + list(args)
    env = dict(os.environ)
    if locale:
        env["KEM_LANG"] = locale + ".UTF-8"
    out = subprocess.run(cmd, capture_output=True, timeout=timeout, env=env)
    return out.returncode, out.stdout.decode("latin-1")


# What the local server received is kept for reading afterwards.
RECEIVED = os.path.join(BUILD, "tests", "mail_received")
os.makedirs(RECEIVED, exist_ok=True)


def keep(name, raw):
    with open(os.path.join(RECEIVED, name + ".eml"), "wb") as f:
        f.write(raw)


class Store:
    def __init__(self, delay=0):
        self.messages = []
        self.delay = delay

    async def handle_DATA(self, server, session, envelope):
        if self.delay:
            await asyncio.sleep(self.delay)
        self.messages.append((session.host_name, envelope.mail_from, list(envelope.rcpt_tos),
                              envelope.original_content or envelope.content))
        return "250 OK"


def with_server(handler, **kwargs):
    port = free_port()
    ctl = Controller(handler, hostname="127.0.0.1", port=port, **kwargs)
    ctl.start()
    return ctl, port


def decoded(value):
    return str(email.header.make_header(email.header.decode_header(value)))


def charsets():
    # Subject, sender name and a To name in each code page.
    cases = [
        (932, "cp932", "日本語の件名テスト、とても長い件名が折り返されるかどうかを確かめるための文字列です", "山田 太郎", "鈴木"),
        (950, "big5", "中文主旨測試，這是一個很長的主旨，用來確認折行是否正確無誤地處理", "王小明", "陳先生"),
        (936, "gb2312", "中文主题测试", "李四", "张三"),
        (949, "cp949", "한국어 제목 시험", "홍길동", "김철수"),
        (1252, "cp1252", "Café à la crème", "José", "Zoë"),
        (1252, "cp1252", "Plain subject", "Plain Name", "Someone"),
    ]
    store = Store()
    ctl, port = with_server(store)
    try:
        for cp, codec, subject, name, toname in cases:
            rc, out = send(port, "--cp", str(cp), "--from", "me@example.org",
                           "--name", hexarg(name.encode(codec)),
                           "--to", hexarg(toname.encode(codec) + b" <to@example.org>"),
                           "--cc", "o'brien@example.org", "--bcc", "hidden+tag@example.org",
                           "--subject", hexarg(subject.encode(codec)), "--body", hexarg(("本文 " if cp == 932 else "body ").encode(codec) + b"\r\n.dot line"))
            check(rc == 0 and "sent 1/1" in out, "cp %d sent: %r" % (cp, out))
            if not store.messages:
                continue
            helo, mail_from, rcpts, raw = store.messages.pop()
            msg = email.message_from_bytes(raw, policy=email.policy.compat32)
            check(decoded(msg["Subject"]) == subject, "cp %d subject %r" % (cp, decoded(msg["Subject"])))
            frm = email.utils.parseaddr(decoded(msg["From"]))
            check(frm == (name, "me@example.org"), "cp %d from %r" % (cp, frm))
            to = decoded(msg["To"])
            check(toname in to and "to@example.org" in to, "cp %d to %r" % (cp, to))
            check(msg["Bcc"] is None and b"hidden" not in raw, "cp %d: no Bcc header" % cp)
            check(rcpts == ["to@example.org", "o'brien@example.org", "hidden+tag@example.org"],
                  "cp %d envelope %r" % (cp, rcpts))
            body = msg.get_payload(decode=True).decode({"cp932": "iso2022_jp"}.get(codec, codec))
            check(body.endswith("\n.dot line") or body.endswith("\n.dot line\r\n"), "cp %d body %r" % (cp, body))
            check(all(len(l) <= 78 for l in raw.split(b"\r\n")), "cp %d: a line over 78" % cp)
            host = socket.gethostname().split(".")[0].lower()
            check(helo.lower().split(".")[0] == host, "HELO %r, host %r" % (helo, host))
    finally:
        ctl.stop()


def attachments(tmp):
    files = {
        "photo.JPG": os.urandom(200000),
        "empty.txt": b"",
        "exact57.bin": os.urandom(57),
        "notes.txt": b".leading dot\r\n.\r\nend",
    }
    for n, data in files.items():
        with open(os.path.join(tmp, n), "wb") as f:
            f.write(data)
    store = Store()
    ctl, port = with_server(store)
    try:
        args = []
        for n in files:
            args += ["--attach", to_windows(os.path.join(tmp, n))]
        rc, out = send(port, "--from", "me@example.org", "--to", "a@example.org", "--subject", "files", *args)
        check(rc == 0, "attachments sent: %r" % out)
        if store.messages:
            msg = email.message_from_bytes(store.messages[0][3])
            got = {p.get_filename(): p.get_payload(decode=True) for p in msg.walk() if p.get_filename()}
            want = {("photo.jpg" if n == "photo.JPG" else n): d for n, d in files.items()}
            check(got == want, "attachments byte-equal: %r" % sorted(got))
        # A gone attachment: nothing sent.
        store.messages.clear()
        rc, out = send(port, "--from", "me@example.org", "--to", "a@example.org",
                       "--attach", to_windows(os.path.join(tmp, "gone.jpg")))
        check(rc != 0 and "10105" in out and not store.messages, "gone attachment: %r" % out)
        # Split by the size limit: three 400 KB files in 1000 KB.
        for i in range(3):
            with open(os.path.join(tmp, "big%d.bin" % i), "wb") as f:
                f.write(os.urandom(400 * 1024))
        rc, out = send(port, "--from", "me@example.org", "--to", "a@example.org", "--subject", "split",
                       "--limit", "1000", *sum((["--attach", to_windows(os.path.join(tmp, "big%d.bin" % i))] for i in range(3)), []))
        subjects = [email.message_from_bytes(m[3])["Subject"] for m in store.messages]
        check(rc == 0 and subjects == ["split(1/3)", "split(2/3)", "split(3/3)"], "split: %r %r" % (out, subjects))
    finally:
        ctl.stop()


def hundred_megabytes(tmp):
    """A 100 MB attachment: refused by a 1000 KB limit before anything is
    sent; delivered once and whole where the server takes it."""
    big = os.path.join(tmp, "hundred.bin")
    digest = hashlib.sha256()
    with open(big, "wb") as f:
        block = os.urandom(1024 * 1024)
        for _ in range(100):
            f.write(block)
            digest.update(block)
    want = digest.hexdigest()
    base = ["--from", "me@example.org", "--to", "a@example.org", "--subject", "big", "--attach", to_windows(big)]
    started = time.time()
    store = Store()
    ctl, port = with_server(store, data_size_limit=None)
    try:
        rc, out = send(port, *base, "--limit", "1000")
        check(rc != 0 and "10142" in out and not store.messages, "100 MB over the limit: %r" % out)
        rc, out = send(port, *base)
        got = []
        if store.messages:
            # The base64 block after the attachment's headers, up to the
            # closing boundary (Python's parser takes long on 133 MB).
            raw = store.messages[0][3]
            head = raw.index(b'filename="hundred.bin"')
            start = raw.index(b"\r\n\r\n", head) + 4
            stop = raw.index(b"\r\n--", start)
            got = [hashlib.sha256(base64.b64decode(raw[start:stop].replace(b"\r\n", b""))).hexdigest()]
        check(rc == 0 and len(store.messages) == 1 and got == [want], "100 MB delivered whole: %r" % out)
    finally:
        ctl.stop()
    print("100 MB cases: %.1f s" % (time.time() - started))


def prepared_picture(tmp):
    """A 1600x1200 orientation 6 JPEG fitted into 800x800 arrives 600x800,
    orientation 1, its shooting date kept (read by exiftool)."""
    store = Store()
    ctl, port = with_server(store)
    try:
        present = os.path.join(tmp, "present")
        rc, out = send(port, "--from", "me@example.org", "--to", "a@example.org", "--subject", "pic",
                       "--attach", to_windows(os.path.join(BUILD, "tests", "mail", "fixtures", "orient6.jpg")),
                       "--resize", "800x800", "--present", to_windows(present))
        check(rc == 0 and len(store.messages) == 1, "prepared picture sent: %r" % out)
        if store.messages:
            msg = email.message_from_bytes(store.messages[0][3])
            parts = [p for p in msg.walk() if p.get_filename()]
            check(len(parts) == 1 and parts[0].get_content_type() == "image/jpeg", "one JPEG part")
            got = os.path.join(tmp, "received.jpg")
            with open(got, "wb") as f:
                f.write(parts[0].get_payload(decode=True))
            tags = subprocess.run(["exiftool", "-s3", "-n", "-ImageWidth", "-ImageHeight", "-Orientation",
                                   "-DateTimeOriginal", got], capture_output=True, text=True).stdout.split()
            check(tags[:3] == ["600", "800", "1"] and " ".join(tags[3:]) == "2004:06:01 10:20:30",
                  "exiftool of the received picture: %r" % tags)
    finally:
        ctl.stop()


def mailbox_delivery(tmp):
    """aiosmtpd's Mailbox handler: one message, no Bcc header, the Bcc
    address in X-RcptTo, the attachment equal to the file."""
    import mailbox
    from aiosmtpd.handlers import Mailbox
    box = os.path.join(tmp, "Maildir")
    ctl, port = with_server(Mailbox(box))
    try:
        picture = os.path.join(BUILD, "tests", "mail", "fixtures", "orient6.jpg")
        rc, out = send(port, "--from", "me@example.org", "--to", "a@example.org", "--bcc", "secret@example.org",
                       "--subject", "bar", "--attach", to_windows(picture))
    finally:
        ctl.stop()
    messages = list(mailbox.Maildir(box, create=False))
    check(rc == 0 and len(messages) == 1, "mailbox: %r, %d" % (out, len(messages)))
    if messages:
        m = messages[0]
        check(m["Bcc"] is None, "mailbox: no Bcc header")
        check("secret@example.org" in (m["X-RcptTo"] or ""), "mailbox: X-RcptTo %r" % m["X-RcptTo"])
        parts = [p for p in m.walk() if p.get_filename()]
        with open(picture, "rb") as f:
            check(len(parts) == 1 and parts[0].get_payload(decode=True) == f.read(), "mailbox: attachment equal")


def refusals():
    ctl, port = with_server(Store(), auth_required=True, auth_require_tls=False)
    try:
        rc, out = send(port, "--from", "me@example.org", "--to", "a@example.org", "--subject", "x")
        check(rc != 0 and "error 10074 Sender refused.530" in out, "auth required: %r" % out)
    finally:
        ctl.stop()
    store = Store()
    ctl, port = with_server(store, data_size_limit=1000)
    try:
        rc, out = send(port, "--from", "me@example.org", "--to", "a@example.org", "--body", "x" * 5000)
        check(rc != 0 and "error 10053 Cannot send texts.\r\n552" in out and not store.messages, "data limit: %r" % out)
    finally:
        ctl.stop()
    # A server slow to answer the end of the data: one delivery, sent.
    store = Store(delay=7)
    ctl, port = with_server(store)
    try:
        rc, out = send(port, "--from", "me@example.org", "--to", "a@example.org", "--body", "slow")
        check(rc == 0 and len(store.messages) == 1, "slow server: %r, %d" % (out, len(store.messages)))
    finally:
        ctl.stop()


def scripted(script):
    """A server running `script(reader, writer, log)`; returns port, log, stop."""
    log = []
    loop = asyncio.new_event_loop()
    port = free_port()

    async def handle(reader, writer):
        try:
            await script(reader, writer, log)
        except Exception as e:  # the client going away is expected
            log.append(("exc", repr(e)))
        finally:
            writer.close()

    async def start():
        return await asyncio.start_server(handle, "127.0.0.1", port)

    server = loop.run_until_complete(start())
    thread = threading.Thread(target=loop.run_forever, daemon=True)
    thread.start()

    def stop():
        # The loop runs on in its daemon thread; handlers still sleeping
        # end with the process.
        loop.call_soon_threadsafe(server.close)
    return port, log, stop


async def dialogue(reader, writer, log, greeting=(b"220 ok\r\n",), greet_delay=0, after_data=None):
    await asyncio.sleep(greet_delay)
    for g in greeting:
        writer.write(g)
        await writer.drain()
        await asyncio.sleep(0.3)
    while True:
        line = await reader.readline()
        if not line:
            return
        log.append(line)
        cmd = line.upper()
        if cmd.startswith(b"DATA"):
            writer.write(b"354 go\r\n")
            await writer.drain()
            if after_data:
                await after_data(reader, writer, log)
                return
            while (await reader.readline()) not in (b".\r\n", b""):
                pass
            writer.write(b"250 queued\r\n")
        elif cmd.startswith(b"QUIT"):
            writer.write(b"221 bye\r\n")
            await writer.drain()
            return
        else:
            writer.write(b"250 ok\r\n")
        await writer.drain()


def scripted_servers(tmp):
    base = ["--from", "me@example.org", "--to", "a@example.org", "--body", "hello"]
    # A multi-line greeting in two reads: taken whole, then HELO answered.
    port, log, stop = scripted(lambda r, w, l: dialogue(r, w, l, greeting=(b"220-first part\r\n", b"220 second part\r\n")))
    rc, out = send(port, *base, "--helo", "ourhost")
    stop()
    check(rc == 0 and b"HELO ourhost\r\n" in log, "two-read greeting: %r %r" % (out, log[:2]))
    # A greeting after the time-out: failure, no message.
    port, log, stop = scripted(lambda r, w, l: dialogue(r, w, l, greet_delay=3))
    rc, out = send(port, *base, "--reply-timeout", "1000")
    stop()
    check(rc != 0 and "error 10039 Cannot connect to server.\r\nThe server did not answer in time." in out,
          "late greeting: %r" % out)
    # Silence and Cancel: the wait ends, QUIT goes out.
    async def silent(r, w, l):
        l.append(await r.read(100))
        await asyncio.sleep(30)
    port, log, stop = scripted(silent)
    rc, out = send(port, *base, "--cancel-after", "1500", "--reply-timeout", "60000")
    stop()
    check(rc != 0 and out.strip() == "error 0" and any(b"QUIT" in x for x in log if isinstance(x, bytes)),
          "cancel: %r %r" % (out, log))
    # The server closes in the middle of the data: not reported sent.
    async def close_mid(r, w, l):
        await r.read(100)
        w.close()
    port, log, stop = scripted(lambda r, w, l: dialogue(r, w, l, after_data=close_mid))
    with open(os.path.join(tmp, "long_body.txt"), "w") as f:
        f.write("x" * 3000000)
    rc, out = send(port, "--from", "me@example.org", "--to", "a@example.org",
                   "--body", "file:" + to_windows(os.path.join(tmp, "long_body.txt")))
    stop()
    check(rc != 0 and "error 10053 Cannot send texts.\r\nThe server closed the connection." in out,
          "close mid-DATA: %r" % out)
    # A 1 MB binary greeting without a line end, and one that closes at once.
    for junk in (bytes(range(1, 256)) * 4200, b""):
        port, log, stop = scripted(lambda r, w, l, junk=junk: dialogue(r, w, l, greeting=(junk,) if junk else ()))
        rc, out = send(port, *base, "--reply-timeout", "3000")
        stop()
        check(rc != 0 and "sent" not in out and "error 10039 Cannot connect to server.\r\n" in out,
              "junk greeting %d: %r" % (len(junk), out))


def servers_as_rfc5321_has_them(tmp):
    """A slow greeting, a 251, a server that stops reading mid-DATA, one
    that closes after the final ".", Cancel while the data is stuck, and a
    refused connection: what the user is told, and that nothing is claimed
    sent that was not."""
    base = ["--from", "me@example.org", "--to", "a@example.org", "--body", "hello"]
    # A greeting 20 s late is waited for (RFC 5321: 5 minutes).
    port, log, stop = scripted(lambda r, w, l: dialogue(r, w, l, greet_delay=20))
    rc, out = send(port, *base)
    stop()
    check(rc == 0 and "sent 1/1" in out, "20 s greeting: %r" % out)

    # 251 "will forward" for a recipient is a success.
    async def forward(r, w, l):
        w.write(b"220 ok\r\n")
        while True:
            line = await r.readline()
            if not line:
                return
            l.append(line)
            if line.upper().startswith(b"RCPT"):
                w.write(b"251 User not local; will forward\r\n")
            elif line.upper().startswith(b"DATA"):
                w.write(b"354 go\r\n")
                while (await r.readline()) not in (b".\r\n", b""):
                    pass
                w.write(b"250 queued\r\n")
            elif line.upper().startswith(b"QUIT"):
                w.write(b"221 bye\r\n")
                return
            else:
                w.write(b"250 ok\r\n")
            await w.drain()
    port, log, stop = scripted(forward)
    rc, out = send(port, *base)
    stop()
    check(rc == 0 and "sent 1/1" in out, "251 for RCPT: %r" % out)

    # A server that stops reading in the middle of the data: the send
    # times out and the user is told so; with Cancel nothing is shown.
    big = os.path.join(tmp, "stuck_body.txt")
    with open(big, "w") as f:
        f.write("y" * 8000000)
    async def stop_reading(r, w, l):
        await r.read(1000)
        await asyncio.sleep(60)
    stuck = ["--from", "me@example.org", "--to", "a@example.org", "--body", "file:" + to_windows(big)]
    port, log, stop = scripted(lambda r, w, l: dialogue(r, w, l, after_data=stop_reading))
    rc, out = send(port, *stuck, "--reply-timeout", "3000")
    stop()
    check(rc != 0 and "error 10053 Cannot send texts.\r\nThe server did not answer in time." in out,
          "server stops reading: %r" % out)
    port, log, stop = scripted(lambda r, w, l: dialogue(r, w, l, after_data=stop_reading))
    rc, out = send(port, *stuck, "--cancel-after", "4000")
    stop()
    check(rc != 0 and out.strip() == "error 0", "cancel while the data is stuck: %r" % out)

    # The server closes after the final ".": the message may be there.
    async def close_after_dot(r, w, l):
        while (await r.readline()) not in (b".\r\n", b""):
            pass
        l.append("dot")
    port, log, stop = scripted(lambda r, w, l: dialogue(r, w, l, after_data=close_after_dot))
    rc, out = send(port, *base)
    stop()
    check(rc != 0 and "dot" in log and "error 10242 maybe" in out and "may have been delivered" in out,
          "closed after the final dot: %r" % out)
    # Cancel while waiting for the answer to the final ".": the same.
    async def hold_after_dot(r, w, l):
        while (await r.readline()) not in (b".\r\n", b""):
            pass
        l.append("dot")
        await asyncio.sleep(30)
    port, log, stop = scripted(lambda r, w, l: dialogue(r, w, l, after_data=hold_after_dot))
    rc, out = send(port, *base, "--cancel-after", "3000")
    stop()
    check(rc != 0 and "dot" in log and "error 10242 maybe" in out, "cancel after the final dot: %r" % out)

    # Nobody listening: the connection error.
    rc, out = send(free_port(), *base)
    check(rc != 0 and "error 10039 Cannot connect to server." in out, "refused connection: %r" % out)

    # An address with a line break in it reaches neither the envelope nor
    # the server: refused, naming it.
    store = Store()
    ctl, port = with_server(store)
    try:
        rc, out = send(port, "--from", "me@example.org", "--to", hexarg(b"a@example.org\r\nevil@example.net"),
                       "--subject", "x")
        check(rc != 0 and "error 10069 Address refused.\r\na@example.org  evil@example.net" in out
              and not store.messages, "address with CR LF: %r" % out)
        rc, out = send(port, "--from", hexarg(b"me@example.org\r\nRCPT TO:<evil@example.net>"), "--to", "a@example.org")
        check(rc != 0 and "error 10074 Sender refused." in out and not store.messages, "sender with CR LF: %r" % out)
    finally:
        ctl.stop()


def identities():
    """Two messages a few seconds apart and a split send of three: every
    Message-ID differs, each Date is the time it was sent."""
    store = Store()
    ctl, port = with_server(store)
    stamps = []
    try:
        for i in range(2):
            before = time.time()
            rc, out = send(port, "--from", "me@example.org", "--to", "a@example.org", "--subject", "one %d" % i)
            check(rc == 0, "identity send %d: %r" % (i, out))
            stamps.append((int(before), time.time()))
            time.sleep(2)
        files = []
        for i in range(3):
            path = os.path.join(RECEIVED, "part%d.bin" % i)
            with open(path, "wb") as f:
                f.write(os.urandom(300 * 1024))
            files += ["--attach", to_windows(path)]
        before = time.time()
        rc, out = send(port, "--from", "me@example.org", "--to", "a@example.org", "--subject", "parts",
                       "--limit", "500", *files)
        check(rc == 0 and out.count("sent") == 3, "split send: %r" % out)
        stamps += [(int(before), time.time())] * 3
    finally:
        ctl.stop()
    msgs = [email.message_from_bytes(m[3], policy=email.policy.default) for m in store.messages]
    for i, m in enumerate(store.messages):
        keep("identity%d" % i, m[3])
    ids = [m["Message-ID"] for m in msgs]
    check(len(msgs) == 5 and len(set(ids)) == 5, "Message-IDs differ: %r" % ids)
    for m, (lo, hi) in zip(msgs, stamps):
        when = m["Date"].datetime.timestamp()
        check(lo - 1 <= when <= hi + 1, "Date %s between %s and %s" % (m["Date"], lo, hi))
    if len(msgs) == 5:
        check(msgs[1]["Date"].datetime > msgs[0]["Date"].datetime, "the later mail has the later Date")
        check(str(msgs[0]["Date"]).endswith("+0000"), "a zone of zero is +0000: %s" % msgs[0]["Date"])


# Subject, body, recipient name and attachment name in each shipped
# language, sent in its own locale (code page).
LANGUAGES = [
    ("en_US", "cp1252", "Quarterly report \u2013 \u201cdraft\u201d \u20ac", "Dear team,\r\nsee the \u201cpictures\u201d.", "Ann O'Neil", "summer \u2013 beach.txt"),
    ("ja_JP", "cp932", "\u590f\u4f11\u307f\u306e\u5199\u771f\u3092\u304a\u9001\u308a\u3057\u307e\u3059", "\u3053\u3093\u306b\u3061\u306f\u3002\r\n\u5199\u771f\u3067\u3059\u3002", "\u5c71\u7530 \u592a\u90ce", "\u590f\u4f11\u307f.txt"),
    ("de_DE", "cp1252", "Gr\u00fc\u00dfe aus M\u00fcnchen", "Hallo J\u00fcrgen,\r\nsch\u00f6ne Gr\u00fc\u00dfe.", "J\u00fcrgen M\u00fcller", "Stra\u00dfe.txt"),
    ("fr_FR", "cp1252", "Photos de l'\u00e9t\u00e9 \u00e0 No\u00ebl \u0153uvre", "Bonjour Zo\u00eb,\r\nvoici les photos.", "Fran\u00e7ois L\u00e9v\u00eaque", "\u00e9t\u00e9 \u00e0 la mer.txt"),
    ("it_IT", "cp1252", "Citt\u00e0 e perch\u00e9", "Ciao Niccol\u00f2,\r\necco le foto.", "Niccol\u00f2 Pell\u00e8", "citt\u00e0.txt"),
    ("es_ES", "cp1252", "Fotos del a\u00f1o \u00bfqu\u00e9 tal?", "Hola \u00c1ngel,\r\n\u00a1aqu\u00ed est\u00e1n!", "\u00c1ngel Nu\u00f1ez", "a\u00f1o nuevo.txt"),
    ("zh_TW", "cp950", "\u590f\u5929\u7684\u7167\u7247", "\u4f60\u597d\uff0c\r\n\u9019\u662f\u7167\u7247\u3002", "\u738b\u5c0f\u660e", "\u7167\u7247.txt"),
    ("zh_CN", "cp936", "\u590f\u5929\u7684\u7167\u7247", "\u4f60\u597d\uff0c\r\n\u8fd9\u662f\u7167\u7247\u3002", "\u5f20\u4e09", "\u7167\u7247.txt"),
    ("ko_KR", "cp949", "\uc5ec\ub984 \uc0ac\uc9c4", "\uc548\ub155\ud558\uc138\uc694.\r\n\uc0ac\uc9c4\uc785\ub2c8\ub2e4.", "\ud64d\uae38\ub3d9", "\uc0ac\uc9c4.txt"),
    ("sk_SK", "cp1250", "Pozdrav z dovolenky: \u010dere\u0161ne a \u017eelezni\u010dn\u00e1 stanica", "Ahoj \u013dubo\u0161,\r\nposielam fotky z \u010cierneho mora.", "\u013dubo\u0161 \u010cern\u00fd", "\u010cierne more \u0161kola.txt"),
]


# The Western languages share code page 1252: French, Italian and Spanish
# run in a German locale where the build machine has no locale of theirs.
HOST_LOCALE = {"fr_FR": "de_DE", "it_IT": "de_DE", "es_ES": "de_DE"}


def languages(tmp):
    store = Store()
    ctl, port = with_server(store)
    try:
        for locale, codec, subject, body, name, filename in LANGUAGES:
            run_locale = HOST_LOCALE.get(locale, locale)
            folder = os.path.join(tmp, "lang_" + locale)
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, filename), "wb") as f:
                f.write(b"attached text")
            path = to_windows(os.path.join(folder, filename))
            rc, out = send(port, "--from", "me@example.org", "--name", hexarg(name.encode(codec)),
                           "--to", hexarg(name.encode(codec) + b" <to@example.org>"),
                           "--subject", hexarg(subject.encode(codec)), "--body", hexarg(body.encode(codec)),
                           "--attach", hexarg(path.encode(codec)), locale=run_locale)
            check(rc == 0 and "sent 1/1" in out, "%s sent: %r" % (locale, out))
            if not store.messages:
                continue
            raw = store.messages.pop()[3]
            keep("lang_" + locale, raw)
            msg = email.message_from_bytes(raw, policy=email.policy.default)
            check(msg["Subject"] == subject, "%s subject %r" % (locale, msg["Subject"]))
            to = msg["To"].addresses
            check(len(to) == 1 and to[0].display_name == name and to[0].addr_spec == "to@example.org",
                  "%s to %r" % (locale, msg["To"]))
            frm = msg["From"].addresses
            check(len(frm) == 1 and frm[0].display_name == name, "%s from %r" % (locale, msg["From"]))
            text = msg.get_body(("plain",)).get_content()
            check(text.replace("\r\n", "\n").rstrip("\n") == body.replace("\r\n", "\n"), "%s body %r" % (locale, text))
            names = [p.get_filename() for p in msg.iter_attachments()]
            check(names == [filename], "%s file name %r" % (locale, names))
            check(not msg.defects and all(not p.defects for p in msg.walk()), "%s defects" % locale)
    finally:
        ctl.stop()


def boundary_in_body(tmp):
    """A body line that begins with "--" and the boundary's letters: the
    message still parses into its body and its attachment."""
    att = os.path.join(tmp, "b.txt")
    with open(att, "wb") as f:
        f.write(b"x")
    body = b"--=_ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN\r\n--\r\n-- \r\n--=_\r\nend"
    store = Store()
    ctl, port = with_server(store)
    try:
        rc, out = send(port, "--from", "me@example.org", "--to", "a@example.org", "--subject", "b",
                       "--body", hexarg(body), "--attach", to_windows(att))
    finally:
        ctl.stop()
    check(rc == 0 and len(store.messages) == 1, "boundary body sent: %r" % out)
    if store.messages:
        raw = store.messages[0][3]
        keep("boundary", raw)
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        parts = list(msg.iter_parts())
        check(len(parts) == 2 and parts[0].get_content().replace("\r\n", "\n").rstrip("\n") ==
              body.decode().replace("\r\n", "\n"), "boundary body: %r" % [p.get_content_type() for p in parts])


def main():
    with tempfile.TemporaryDirectory(dir=os.path.join(BUILD, "tests")) as tmp:
        charsets()
        attachments(tmp)
        hundred_megabytes(tmp)
        prepared_picture(tmp)
        mailbox_delivery(tmp)
        refusals()
        scripted_servers(tmp)
        servers_as_rfc5321_has_them(tmp)
        identities()
        languages(tmp)
        boundary_in_body(tmp)
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)
    print("all passed")


if __name__ == "__main__":
    main()
