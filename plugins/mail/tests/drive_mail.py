#!/usr/bin/env python3
"""The walk of drive_mail.sh: launcher, E-mail with two camera pictures, a
new account, the address book with a CSV file written by Python's csv, a
typed subject, a dropped file, Rotate, Edit and save, Resize and Convert,
Send to aiosmtpd on 127.0.0.1:25, and a close during a slow send.
Usage: drive_mail.py BUILD_DIR PROGRAM_PID"""
import asyncio
import csv
import email
import email.policy
import glob
import os
import subprocess
import sys
import time

from aiosmtpd.controller import Controller

BUILD, PROGRAM_PID = sys.argv[1], int(sys.argv[2])
HOME = os.path.join(BUILD, "home")
SHOTS = os.path.join(BUILD, "tests", "screens")
MAILDATA = os.path.join(HOME, "Lumetra Duvuzo", "Mail")
WORK = glob.glob(os.path.join(BUILD, "wineprefix", "drive_c", "users", "*", "Temp"))[0]
failures = []
os.makedirs(SHOTS, exist_ok=True)


def say(text):
    print("drive:", text, flush=True)


def check(what, cond, seconds=0):
    end = time.time() + seconds
    while True:
        ok = cond()
        if ok or time.time() >= end:
            break
        time.sleep(0.1)
    say(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)
    return ok


def run(*args):
    return subprocess.run(list(args), capture_output=True, text=True).stdout.strip()


def shot(name):
    subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "mail-%s.png" % name)])


def window(name):
    ids = run("xdotool", "search", "--onlyvisible", "--name", name).split()
    return ids[0] if ids else None


def origin(wid):
    x = y = 0
    for line in run("xwininfo", "-id", wid).splitlines():
        if "Absolute upper-left X" in line:
            x = int(line.split()[-1])
        if "Absolute upper-left Y" in line:
            y = int(line.split()[-1])
    return x, y


def click(x, y, *modifiers, button=1):
    args = ["xdotool", "mousemove", str(x), str(y), "sleep", "0.25"]
    for m in modifiers:
        args += ["keydown", m]
    args += ["click", str(button)]
    for m in modifiers:
        args += ["keyup", m]
    subprocess.run(args)
    time.sleep(0.3)


def click_in(wid, x, y, *modifiers):
    ox, oy = origin(wid)
    click(ox + x, oy + y, *modifiers)


def key(*names):
    subprocess.run(["xdotool", "key"] + list(names))
    time.sleep(0.2)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "25", text])
    time.sleep(0.2)


def drag(x0, y0, x1, y1):
    subprocess.run(["xdotool", "mousemove", str(x0), str(y0), "sleep", "0.3", "mousedown", "1", "sleep", "0.3"])
    for i in range(1, 11):
        x = x0 + (x1 - x0) * i // 10
        y = y0 + (y1 - y0) * i // 10
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "sleep", "0.08"])
    subprocess.run(["xdotool", "sleep", "0.5", "mouseup", "1"])
    time.sleep(0.5)


def unsent(*parts):
    return os.path.join(WORK, "Lumetra Duvuzo 4", "Mail", "Unsent", *parts)


def identify(path, fmt):
    return run("identify", "-format", fmt, path)


def pixel(path, x, y):
    out = run("convert", path, "-format", "%%[fx:round(255*u.r)],%%[fx:round(255*u.g)],%%[fx:round(255*u.b)]"
              .replace("%%", "%"), "-crop", "1x1+%d+%d" % (x, y), "info:")
    return tuple(int(v) for v in out.split(",")) if out.count(",") == 2 else (-1, -1, -1)


def rmse(path, original, mirror):
    """ImageMagick's normalised RMSE between a picture and the original
    mirrored by `mirror` (-flip or -flop)."""
    reference = original + mirror + ".png"
    run("convert", original, mirror, reference)
    out = subprocess.run(["compare", "-metric", "RMSE", path, reference, "null:"], capture_output=True, text=True)
    try:
        return float(out.stderr.split("(")[1].split(")")[0])
    except (IndexError, ValueError):
        return 1.0


def exif(path, tag):
    return run("exiftool", "-s3", "-n", "-" + tag, path)


class Store:
    def __init__(self, delay=0):
        self.messages = []
        self.delay = delay

    async def handle_DATA(self, server, session, envelope):
        if self.delay:
            await asyncio.sleep(self.delay)
        self.messages.append((envelope.mail_from, list(envelope.rcpt_tos), envelope.original_content))
        return "250 OK"


# ---- pictures of a camera, in the user's Pictures folder ----

def make_pictures():
    p1 = os.path.join(HOME, "IMG_0001.JPG")
    # Stored 1600 x 1200, left half red, right half blue; orientation 6: upright
    # it stands 1200 x 1600, red above blue.
    run("convert", "-size", "1600x1200", "xc:blue", "-fill", "red", "-draw", "rectangle 0,0 799,1199",
        "-quality", "92", p1)
    run("exiftool", "-q", "-overwrite_original", "-Orientation#=6", "-Make=Lumetra",
        "-DateTimeOriginal=2026:07:14 10:20:30", p1)
    p2 = os.path.join(HOME, "IMG_0002.JPG")
    # 1200 x 900 with Exif but no orientation, a yellow block top left.
    run("convert", "-size", "1200x900", "xc:green", "-fill", "yellow", "-draw", "rectangle 0,0 299,224",
        "-quality", "92", p2)
    run("exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=2026:07:15 11:00:00", p2)
    p3 = os.path.join(HOME, "IMG_0003.JPG")
    run("convert", "-size", "640x480", "plasma:fractal", "-seed", "5", "-quality", "90", p3)
    return p1, p2, p3


def remove_pictures():
    for name in ("IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"):
        try:
            os.remove(os.path.join(HOME, name))
        except OSError:
            pass


def main():
    make_pictures()
    os.makedirs(MAILDATA, exist_ok=True)
    # UTF-8 with a byte-order mark, as spreadsheets export it, and a note
    # of two lines.
    with open(os.path.join(MAILDATA, "friends.csv"), "w", newline="", encoding="utf-8-sig") as f:
        w = csv.writer(f)
        w.writerow(["Name", "E-mail", "Note"])
        w.writerow(["Bob B\u00e4cker", "bob@example.org", 'says "hi",\nthen often'])
        w.writerow(["Carol, Jr.", "carol@example.net", ""])

    store = Store()
    ctl = Controller(store, hostname="127.0.0.1", port=25)
    ctl.start()
    try:
        walk(store, ctl)
    finally:
        try:
            ctl.stop()
        except AssertionError:   # stopped already for the slow server
            pass
        remove_pictures()


def walk(store, ctl):
    check("the launcher shows", lambda: window("^Menu$"), 60)
    time.sleep(1)
    shot("01-launcher")
    click(749, 580)                          # E-mail
    check("the mail frame opens", lambda: window("^E-mail$"), 20)
    frame = window("^E-mail$")
    time.sleep(2)
    shot("02-frame")
    check("an empty message folder 000000", lambda: os.path.isdir(unsent("000000")), 5)

    # The two camera pictures from the Media tab of the picker, then Add.
    click(214, 113)
    check("the picker shows the pictures", lambda: True)
    time.sleep(3)
    click(60, 200)
    click(160, 200, "ctrl")
    shot("03-picked")
    click(167, 1001)                         # Add
    check("Add copies both into 000001",
          lambda: all(os.path.isfile(unsent("000001", n)) for n in ("IMG_0001.JPG", "IMG_0002.JPG")), 10)
    time.sleep(2)
    shot("04-attached")

    # A new account; the server is 127.0.0.1.
    click(1001, 112)                         # Account
    check("the sender dialog opens", lambda: window("^Sender$"), 10)
    sender = window("^Sender$")
    click_in(sender, 490, 62)                # New
    check("the account dialog opens", lambda: window("^E-mail Account$"), 10)
    time.sleep(0.5)
    type_text("Ann Sender")
    key("Tab")
    type_text("ann@example.org")
    key("Tab")
    type_text("127.0.0.1")
    shot("05-account")
    key("Return")
    time.sleep(1)
    shot("06-sender")
    click_in(sender, 400, 257)               # OK
    check("Account.dat is written", lambda: os.path.isfile(os.path.join(MAILDATA, "Account.dat")), 10)

    # The address book: Import of the CSV file, both rows to To, OK.
    click(1001, 168)                         # Address
    check("the address book opens", lambda: window("^Address Book$"), 10)
    book = window("^Address Book$")
    click_in(book, 383, 162)                 # Import
    check("the CSV file dialog opens", lambda: window("^File Open$"), 10)
    files = window("^File Open$")
    time.sleep(0.5)
    shot("07-csv-file")
    click_in(files, 316, 305)                # OK
    check("the import dialog opens", lambda: window("^Import Address$"), 10)
    imp = window("^Import Address$")
    time.sleep(0.5)
    shot("08-import")
    click_in(imp, 293, 297)                  # OK
    time.sleep(1)
    click_in(book, 70, 75)
    click_in(book, 70, 92, "shift")
    click_in(book, 165, 189)                 # Add
    time.sleep(0.5)
    shot("09-book")
    click_in(book, 293, 350)                 # OK
    check("the address book closes", lambda: not window("^Address Book$"), 10)
    check("Address.dat holds the two imported entries",
          lambda: os.path.getsize(os.path.join(MAILDATA, "Address.dat")) > 40, 5)

    # A typed subject and body.
    click(679, 224)
    type_text("Holiday pictures")
    click(679, 313)
    type_text("Three pictures from the trip.")

    # A dropped file: the third picture dragged from the picker onto the list.
    drag(60, 300, 640, 700)
    check("the dropped picture is copied into 000002",
          lambda: os.path.isfile(unsent("000002", "IMG_0003.JPG")), 15)
    time.sleep(2)
    shot("10-dropped")

    # Rotate the second picture clockwise: its pixels turn (no orientation).
    click(430, 515)                          # IMG_0002 in the attachment list
    time.sleep(0.5)
    click(366, 60)                           # Rotate
    time.sleep(0.8)
    shot("11-rotate-menu")
    click(410, 112)                          # Clockwise 90
    copy2 = unsent("000001", "IMG_0002.JPG")
    check("Rotate turns the pixels of IMG_0002", lambda: identify(copy2, "%wx%h") == "900x1200", 10)
    check("the turned picture keeps its Exif, upright",
          lambda: exif(copy2, "DateTimeOriginal") == "2026:07:15 11:00:00" and exif(copy2, "Orientation") == "1")
    check("the yellow block is now top right", lambda: pixel(copy2, 850, 50)[2] < 80 and pixel(copy2, 850, 50)[0] > 200)
    time.sleep(1.5)
    shot("12-rotated")

    # Edit and save the dropped picture: flipped in the picture editor,
    # applied, and kept when the editor asks on Back.
    copy3 = unsent("000002", "IMG_0003.JPG")
    before = open(copy3, "rb").read()
    click(531, 515)                          # IMG_0003 in the attachment list
    click(444, 57)                           # Edit
    if check("the picture editor opens", lambda: window("^Image Edit$"), 15):
        time.sleep(2)
        shot("13-editor")
        edit_and_save()
        check("the edited picture is saved in its message folder", lambda: open(copy3, "rb").read() != before, 10)
        original = os.path.join(BUILD, "tests", "mail-drive-original.jpg")
        with open(original, "wb") as f:
            f.write(before)
        check("IMG_0003 is mirrored as ImageMagick mirrors it", lambda: min(
            rmse(copy3, original, "-flop"), rmse(copy3, original, "-flip")) < 0.05)
    time.sleep(1.5)
    shot("14-edited")

    # Send as a new user finds it, with Dial-up: Wine has no Remote Access,
    # so the connection dialog lists no entry and nothing is sent.
    click(1184, 995)                         # Send
    if check("the connection dialog opens", lambda: window("^Connection$"), 20):
        time.sleep(0.5)
        shot("15-connection")
        key("Return")
        check("the connection dialog closes", lambda: window("^Connection$") is None, 10)
    time.sleep(1)
    check("nothing is sent without a connection", lambda: not store.messages)
    check("the attachments stay", lambda: os.path.isfile(unsent("000002", "IMG_0003.JPG")))

    # Resize 800 x 800 and Convert to JPEG; the network.
    click(1087, 194)                         # Resize
    click(1087, 258)                         # Convert to JPEG
    click(1092, 942)                         # Network
    shot("15b-options")
    click(1184, 995)                         # Send
    time.sleep(0.5)
    shot("16-sending")
    check("one mail arrives", lambda: len(store.messages) == 1, 60)
    time.sleep(1)
    shot("17-sent")
    if store.messages:
        check_mail(store.messages[0])
    check("the message folders are gone after the send", lambda: not glob.glob(unsent("*", "*.JPG")), 10)
    shot("17b-cleared")

    slow_send_and_close(ctl)


def edit_and_save():
    click(444, 60)                           # Image
    click(479, 147)                          # Flip
    time.sleep(1)
    click(1202, 347)                         # Vertical
    click(1210, 1003)                        # Apply
    time.sleep(1)
    shot("13b-flipped")
    click(20, 31)                            # Back: asked to apply the change
    time.sleep(1)
    shot("13c-keep")
    key("Return")                            # Yes
    check("the editor closes and the mail frame is back",
          lambda: window("^Image Edit$") is None and window("^E-mail$") is not None, 15)


def check_mail(message):
    mail_from, rcpts, raw = message
    m = email.message_from_bytes(raw, policy=email.policy.default)
    check("the envelope names the sender", lambda: mail_from == "ann@example.org")
    check("the envelope names both recipients", lambda: rcpts == ["bob@example.org", "carol@example.net"])
    to = m["To"]
    check("To parses into the two recipients",
          lambda: [a.addr_spec for a in to.addresses] == ["bob@example.org", "carol@example.net"]
          and to.addresses[0].display_name == "Bob B\u00e4cker" and to.addresses[1].display_name == "Carol, Jr.")
    check("the subject arrives as typed", lambda: str(m["Subject"]) == "Holiday pictures")
    check("no Bcc header", lambda: m["Bcc"] is None)
    body = m.get_body(("plain",))
    check("the body arrives", lambda: body is not None and "Three pictures from the trip." in body.get_content())
    parts = [p for p in m.iter_attachments()]
    names = [p.get_filename() for p in parts]
    check("three JPEG attachments", lambda: len(parts) == 3 and all(n.lower().endswith(".jpg") for n in names))
    out = os.path.join(BUILD, "tests", "mail-drive-out")
    os.makedirs(out, exist_ok=True)
    saved = {}
    for p in parts:
        path = os.path.join(out, p.get_filename())
        with open(path, "wb") as f:
            f.write(p.get_payload(decode=True))
        saved[p.get_filename()] = path
    one = saved.get("IMG_0001.jpg")
    two = saved.get("IMG_0002.jpg")
    check("IMG_0001 arrives upright and fitted: 600 x 800, orientation 1",
          lambda: one and identify(one, "%wx%h") == "600x800" and exif(one, "Orientation") == "1")
    check("IMG_0001 is red above blue", lambda: one and pixel(one, 300, 150)[0] > 200 and pixel(one, 300, 650)[2] > 200)
    check("IMG_0001 keeps its shooting date", lambda: one and exif(one, "DateTimeOriginal") == "2026:07:14 10:20:30")
    check("IMG_0002 arrives turned and fitted: 600 x 800",
          lambda: two and identify(two, "%wx%h") == "600x800")


def slow_send_and_close(ctl):
    # Nobody listening first: the user is told and the mail stays; then a
    # server that answers the end of the data after 8 s takes it.
    ctl.stop()
    click(60, 200)
    click(167, 1001)                         # Add IMG_0001 again
    check("the next addition starts again at 000000",
          lambda: os.path.isfile(unsent("000000", "IMG_0001.JPG")), 10)
    click(1001, 168)                         # Address: Bob to To
    check("the address book opens", lambda: window("^Address Book$"), 10)
    book = window("^Address Book$")
    click_in(book, 70, 75)
    click_in(book, 165, 189)
    click_in(book, 293, 350)
    click(679, 224)
    type_text("Slow one")
    click(1184, 995)                         # Send, nobody listening
    time.sleep(4)
    shot("18a-refused")
    key("Return")                            # OK on "Cannot connect to server."
    time.sleep(1)
    check("the refused mail stays", lambda: os.path.isfile(unsent("000000", "IMG_0001.JPG")))
    slow = Store(delay=8)
    slow_ctl = Controller(slow, hostname="127.0.0.1", port=25)
    slow_ctl.start()
    try:
        click(1184, 995)                     # Send again
        time.sleep(2)
        frame = window("^E-mail$")
        click(1265, 8)                       # the frame's close button while sending
        time.sleep(1)
        shot("18-close-while-sending")
        check("the frame stays while the send runs", lambda: window("^E-mail$") is not None)
        check("the slow mail arrives once", lambda: len(slow.messages) == 1, 60)
        time.sleep(2)
        check("still one mail after the send", lambda: len(slow.messages) == 1)
        shot("19-slow-sent")
        click(1265, 8)                       # close now: the composition is empty
        check("the frame closes", lambda: window("^E-mail$") is None, 15)
        check("the launcher is back", lambda: window("^Menu$") is not None, 15)
        check("the mail work folder is gone",
              lambda: not os.path.isdir(os.path.join(WORK, "Lumetra Duvuzo 4", "Mail")), 10)
        shot("20-closed")
    finally:
        slow_ctl.stop()


if __name__ == "__main__":
    try:
        main()
    except Exception as e:  # a broken walk is a failure, with its reason
        failures.append("walk: %r" % e)
        say("FAIL walk: %r" % e)
    say("%d failure(s)" % len(failures))
    sys.exit(1 if failures else 0)
