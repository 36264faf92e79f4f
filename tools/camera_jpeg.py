#!/usr/bin/env python3
"""Camera-like JPEG pictures for the tests of the writers that save a
changed picture, and the check that a saved picture kept what its source
held.

A picture made here holds what a camera and a cataloguing program put in:
an Exif block with the maker's note (an IFD of the maker's whose offsets
count from the TIFF header, so it cannot move), GPS, printing data
(PrintIM), a thumbnail, then XMP,
IPTC, an ICC colour profile (written by exiftool), a comment and a larger
preview behind the end of the picture.

usage:
  camera_jpeg.py make OUT.jpg WIDTH HEIGHT [ORIENTATION]
  camera_jpeg.py check [--edited] [--turned DEGREES] SOURCE SAVED [SOURCE SAVED ...]
      SAVED keeps every tag of SOURCE (the sizes, thumbnail and coding of a
      picture coded anew aside), the maker's note, the colour profile and
      the trailer byte for byte; --turned: SAVED shows SOURCE as shown turned
      by DEGREES clockwise (0: a picture saved upright) and its orientation
      is 1; --edited: the Exif block is one written anew for an edited
      picture (EDITED). Exit status 1 on a fault.
"""
import json
import os
import struct
import subprocess
import sys
import tempfile

CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
PROFILE = "/usr/share/color/icc/ghostscript/a98.icc"
# A camera's larger preview behind the end of the picture.
TRAILER = b"\xFF\xD8" + bytes((i * 13) & 0xFF for i in range(6144)) + b"\xFF\xD9"
NOTE_HEADER = b"TESTCAM\0"


def _ifd(e, entries, at, next_ifd=0):
    """An IFD placed at `at`, its values behind it. An entry is (tag,
    type, bytes), or (tag, type, count, offset) for a value that lies
    elsewhere."""
    sizes = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8, 7: 1, 10: 8}
    values_at = at + 2 + 12 * len(entries) + 4
    head, blob = struct.pack(e + "H", len(entries)), b""
    for entry in sorted(entries, key=lambda x: x[0]):
        if len(entry) == 4:
            head += struct.pack(e + "HHII", *entry)
            continue
        tag, kind, value = entry
        n = len(value) // sizes[kind]
        if len(value) <= 4:
            field = value + b"\0" * (4 - len(value))
        else:
            field = struct.pack(e + "I", values_at + len(blob))
            blob += value + b"\0" * (len(value) % 2)
        head += struct.pack(e + "HHI", tag, kind, n) + field
    return head + struct.pack(e + "I", next_ifd) + blob


def exif_block(width, height, orientation, thumb, e="<"):
    """The TIFF structure of the Exif segment: IFD0, the Exif IFD, the
    maker's note, the GPS IFD, IFD1 and its thumbnail."""
    r = lambda a, b: struct.pack(e + "2I", a, b)
    s = lambda v: struct.pack(e + "H", v)
    l = lambda v: struct.pack(e + "I", v)

    def ifd0(exif_at, gps_at):
        entries = [(0x010F, 2, b"Testmaker\0"), (0x0110, 2, b"TM-2000 Field\0"),
                   (0x011A, 5, r(300, 1)), (0x011B, 5, r(300, 1)), (0x0128, 3, s(2)),
                   (0x0131, 2, b"TM firmware 1.04\0"), (0x0132, 2, b"2024:05:06 07:08:09\0"),
                   (0x0213, 3, s(2)), (0x8769, 4, l(exif_at)), (0x8825, 4, l(gps_at)),
                   (0xC4A5, 7, b"PrintIM\0" + b"0300" + struct.pack(e + "HH", 0, 0))]
        if orientation:
            entries.append((0x0112, 3, s(orientation)))
        return entries

    def note(at):
        items = [(0x0001, 2, b"Serial 0042-XY\0"), (0x0002, 3, struct.pack(e + "6H", 1, 2, 3, 4, 5, 6)),
                 (0x0003, 7, bytes(range(40, 90))), (0x0004, 5, struct.pack(e + "4I", 12, 10, 7, 3))]
        return NOTE_HEADER + _ifd(e, items, at + len(NOTE_HEADER))

    def exif(note_at, note_size):
        return [(0x829A, 5, r(1, 250)), (0x829D, 5, r(56, 10)), (0x8827, 3, s(320)),
                (0x9000, 7, b"0230"), (0x9003, 2, b"2024:05:06 07:08:09\0"),
                (0x9004, 2, b"2024:05:06 07:08:10\0"), (0x920A, 5, r(350, 10)),
                (0x927C, 7, note_size, note_at), (0x9101, 7, b"\1\2\3\0"), (0xA000, 7, b"0100"),
                (0xA001, 3, s(1)),
                (0xA002, 4, l(width)), (0xA003, 4, l(height))]

    gps = [(0x0000, 1, b"\2\3\0\0"), (0x0001, 2, b"N\0"), (0x0002, 5, r(59, 1) + r(19, 1) + r(4512, 100)),
           (0x0003, 2, b"E\0"), (0x0004, 5, r(18, 1) + r(3, 1) + r(3360, 100)), (0x0005, 1, b"\0"),
           (0x0006, 5, r(2350, 100))]
    ifd1 = lambda thumb_at: [(0x0103, 3, s(6)), (0x011A, 5, r(72, 1)), (0x011B, 5, r(72, 1)),
                             (0x0128, 3, s(2)), (0x0201, 4, l(thumb_at)), (0x0202, 4, l(len(thumb)))]
    # The places follow from the sizes, which do not depend on the offsets.
    exif_at = 8 + len(_ifd(e, ifd0(0, 0), 8))
    note_at = exif_at + len(_ifd(e, exif(0, 0), exif_at))
    note_size = len(note(note_at))
    gps_at = note_at + note_size + note_size % 2
    ifd1_at = gps_at + len(_ifd(e, gps, gps_at))
    thumb_at = ifd1_at + len(_ifd(e, ifd1(0), ifd1_at))
    out = (b"II" if e == "<" else b"MM") + struct.pack(e + "HI", 42, 8)
    out += _ifd(e, ifd0(exif_at, gps_at), 8, ifd1_at)
    out += _ifd(e, exif(note_at, note_size), exif_at)
    out += note(note_at) + b"\0" * (note_size % 2)
    out += _ifd(e, gps, gps_at)
    out += _ifd(e, ifd1(thumb_at), ifd1_at)
    assert len(out) == thumb_at
    return out + thumb


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def make(path, width, height, orientation=None):
    """Writes the picture; a pattern with an arrow so that a turn shows."""
    work = tempfile.mkdtemp()
    base, thumb = os.path.join(work, "base.jpg"), os.path.join(work, "thumb.jpg")
    run(CONVERT, "-size", "%dx%d" % (width, height), "gradient:#6fa8dc-#6aa84f", "-fill", "#b00000",
        "-draw", "rectangle 0,0 %d,%d" % (width // 3, height // 4), "-quality", "92", base)
    run(CONVERT, base, "-resize", "160x120", "-strip", "-quality", "70", thumb)
    with open(base, "rb") as f:
        picture = f.read()
    with open(thumb, "rb") as f:
        thumb_bytes = f.read()
    tiff = exif_block(width, height, orientation, thumb_bytes)
    p = 2
    while picture[p] == 0xFF and 0xE0 <= picture[p + 1] <= 0xEF:
        p += 2 + struct.unpack(">H", picture[p + 2:p + 4])[0]
    app1 = b"\xFF\xE1" + struct.pack(">H", len(tiff) + 8) + b"Exif\0\0" + tiff
    with open(path, "wb") as f:
        f.write(picture[:2] + app1 + picture[p:])
    run("exiftool", "-q", "-q", "-overwrite_original", "-ICC_Profile<=" + PROFILE,
        "-XMP-dc:Title=Harbour at dusk", "-XMP-dc:Subject=harbour", "-XMP-xmp:Rating=4",
        "-IPTC:Keywords=harbour", "-IPTC:Caption-Abstract=Boats at the pier", "-IPTC:By-line=A. Tester",
        "-Comment=Kept as it was", path)
    with open(path, "ab") as f:
        f.write(TRAILER)
    for name in (base, thumb):
        os.remove(name)
    os.rmdir(work)


# What a picture coded anew may change: where things lie, its sizes, its
# thumbnail and its coding.
RECODED = ("System:", "ExifTool:", "File:ImageWidth", "File:ImageHeight", "File:EncodingProcess",
           "File:YCbCrSubSampling", "File:BitsPerSample", "File:ColorComponents", "Composite:",
           "IFD1:ThumbnailOffset", "IFD1:ThumbnailLength", "IFD1:ThumbnailImage",
           "ExifIFD:ExifImageWidth", "ExifIFD:ExifImageHeight", "SourceFile")


def tags(path):
    out = subprocess.run(["exiftool", "-j", "-a", "-G1", "-s", "-n", "-u", path], check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out)[0]


def rmse(source, saved, degrees):
    """How far saved, as shown, is from source as shown turned by degrees
    (normalised root mean square; 1.0 when the sizes differ)."""
    work = tempfile.mkdtemp()
    want, got = os.path.join(work, "want.png"), os.path.join(work, "got.png")
    run(CONVERT, source, "-auto-orient", "-rotate", str(degrees % 360), want)
    run(CONVERT, saved, "-auto-orient", got)
    text = subprocess.run(["compare", "-metric", "RMSE", want, got, "null:"], capture_output=True,
                          text=True).stderr
    for name in (want, got):
        os.remove(name)
    os.rmdir(work)
    return float(text[text.index("(") + 1:text.index(")")]) if "(" in text else 1.0


def warnings(path):
    out = subprocess.run(["exiftool", "-a", "-s", "-validate", "-warning", path], capture_output=True,
                         text=True).stdout
    return {line.split(":", 1)[1].strip() for line in out.splitlines()
            if line.split(":", 1)[0].strip() == "Warning"}


def profile(path):
    return subprocess.run(["exiftool", "-b", "-ICC_Profile", path], capture_output=True).stdout


def segments(data):
    """The markers of the segments before the first scan, with the first
    bytes of their body (to tell APP1 Exif from APP1 XMP)."""
    out, p = [], 2
    while p + 4 <= len(data) and data[p] == 0xFF and data[p + 1] != 0xDA:
        size = struct.unpack(">H", data[p + 2:p + 4])[0]
        out.append("%02X:%s" % (data[p + 1], data[p + 4:p + 8].decode("latin-1")))
        p += 2 + size
    return out


def maker_note(data):
    """The maker's note of a JPEG's Exif block and where it lies in it."""
    p = 2
    while p + 4 <= len(data) and data[p] == 0xFF and data[p + 1] != 0xDA:
        size = struct.unpack(">H", data[p + 2:p + 4])[0]
        if data[p + 1] == 0xE1 and data[p + 4:p + 10] == b"Exif\0\0":
            tiff = data[p + 10:p + 2 + size]
            e = "<" if tiff[:2] == b"II" else ">"
            at = struct.unpack(e + "I", tiff[4:8])[0]
            n = struct.unpack(e + "H", tiff[at:at + 2])[0]
            for i in range(n):
                tag, _, count, value = struct.unpack(e + "HHII", tiff[at + 2 + 12 * i:at + 14 + 12 * i])
                if tag == 0x8769:
                    m = struct.unpack(e + "H", tiff[value:value + 2])[0]
                    for j in range(m):
                        q = value + 2 + 12 * j
                        t, _, c, v = struct.unpack(e + "HHII", tiff[q:q + 12])
                        if t == 0x927C:
                            return v, tiff[v:v + c]
        p += 2 + size
    return None, b""


# What the writer of an edited picture makes anew in its Exif block: the
# program and date of the change, the interoperability IFD, the mark of a
# picture processed after the shot (CustomRendered 1), and no printing data
# (PrintIM) of the shot's processing.
EDITED = ("IFD0:Software", "IFD0:ModifyDate", "InteropIFD:", "ExifIFD:CustomRendered", "PrintIM:")


def check(source, saved, turned=None, edited=False):
    """The faults found, as texts."""
    faults = []
    a, b = tags(source), tags(saved)
    for key in sorted(set(a) | set(b)):
        if key.startswith(RECODED) or (turned is not None and key == "IFD0:Orientation") or \
                (edited and key.startswith(EDITED)):
            continue
        if a.get(key) != b.get(key):
            faults.append("exiftool %s %r, source %r" % (key, b.get(key), a.get(key)))
    if edited:
        if b.get("ExifIFD:CustomRendered") != 1:
            faults.append("CustomRendered %r, not 1" % b.get("ExifIFD:CustomRendered"))
        if any(k.startswith("PrintIM:") for k in b):
            faults.append("the shot's printing data kept")
    if turned is not None:
        if b.get("IFD0:Orientation", 1) != 1:
            faults.append("orientation %r after a turn, not 1" % b.get("IFD0:Orientation"))
        size = lambda t: (t.get("File:ImageWidth"), t.get("File:ImageHeight"))
        # The source as shown: orientations 5 to 8 swap its sides.
        shown = size(a)[::-1] if a.get("IFD0:Orientation", 1) in (5, 6, 7, 8) else size(a)
        want = shown[::-1] if turned % 180 == 90 else shown
        if size(b) != want:
            faults.append("frame %r, expected %r" % (size(b), want))
        if "ExifIFD:ExifImageWidth" in a and \
                (b.get("ExifIFD:ExifImageWidth"), b.get("ExifIFD:ExifImageHeight")) != want:
            faults.append("Exif pixel size %r, expected %r" % (
                (b.get("ExifIFD:ExifImageWidth"), b.get("ExifIFD:ExifImageHeight")), want))
        difference = rmse(source, saved, turned)
        if difference > 0.02 or rmse(source, saved, turned + 180) < 2 * difference:
            faults.append("not shown as the source turned by %d degrees (difference %.4f)" % (turned, difference))
    if profile(source) != profile(saved):
        faults.append("colour profile not kept byte for byte")
    with open(source, "rb") as f:
        before = f.read()
    with open(saved, "rb") as f:
        after = f.read()
    if before.endswith(TRAILER) and not after.endswith(TRAILER):
        faults.append("data behind the end of the picture lost")
    new = warnings(saved) - warnings(source)
    if new:
        faults.append("new exiftool warnings %s" % sorted(new))
    note_a, note_b = maker_note(before), maker_note(after)
    if note_a[0] is not None and note_a != note_b:
        faults.append("maker's note moved or changed (at %r, was at %r)" % (note_b[0], note_a[0]))
    kinds = lambda d: [s for s in segments(d) if not s.startswith(("C", "D", "E0:"))]
    if kinds(before) != kinds(after):
        faults.append("segments %s, source %s" % (kinds(after), kinds(before)))
    return faults


def main(argv):
    if len(argv) >= 4 and argv[0] == "make":
        make(argv[1], int(argv[2]), int(argv[3]), int(argv[4]) if len(argv) > 4 else None)
        return 0
    if argv[:1] == ["check"]:
        args, turned, edited = argv[1:], None, False
        if args[:1] == ["--edited"]:
            edited, args = True, args[1:]
        if args[:1] == ["--turned"]:
            turned, args = int(args[1]), args[2:]
        if args and len(args) % 2 == 0:
            failed = 0
            for source, saved in zip(args[::2], args[1::2]):
                faults = check(source, saved, turned, edited)
                for f in faults:
                    print("FAIL: %s: %s" % (saved, f))
                failed += bool(faults)
            print("%d of %d pictures kept what their sources held" % (len(args) // 2 - failed, len(args) // 2))
            return 1 if failed else 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
