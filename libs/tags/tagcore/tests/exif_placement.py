"""JPEG files whose Exif segment stands behind other segments, as real
cameras, phones and editors write them: behind an ICC profile (APP2), behind
an XMP APP1 and behind several APP0 segments. The pictures come from
ImageMagick and the tags from exiftool; only the order of the segments is
changed here. Both tag libraries' fixture scripts make them.
"""
import os
import shutil
import struct
import subprocess

CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
TAGS = ["-Make=Placement Optics", "-Model=PL 8", "-DateTimeOriginal=2024:05:06 07:08:09",
        "-ExposureTime=1/125", "-FNumber=5.6", "-ISO=320", "-ExifImageWidth=64",
        "-ExifImageHeight=48"]


def icc_profile():
    """A display profile with its header and an empty tag table."""
    head = bytearray(128)
    struct.pack_into(">I4sI4s4s4s", head, 0, 132, b"none", 0x02100000, b"mntr", b"RGB ", b"XYZ ")
    head[36:40] = b"acsp"
    return b"ICC_PROFILE\0\x01\x01" + bytes(head) + struct.pack(">I", 0)


def segment(marker, payload):
    return bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload


def segments(data):
    """(marker, start, end) of every segment before the scan."""
    out, p = [], 2
    while p + 4 <= len(data) and data[p] == 0xFF:
        marker = data[p + 1]
        end = p + 2 + struct.unpack(">H", data[p + 2:p + 4])[0]
        out.append((marker, p, end))
        if marker == 0xDA:
            break
        p = end
    return out


def split(data):
    """The segments before the scan as (marker, bytes) and the rest."""
    out, p = [], 2
    while data[p] == 0xFF and data[p + 1] != 0xDA:
        end = p + 2 + struct.unpack(">H", data[p + 2:p + 4])[0]
        out.append((data[p + 1], data[p:end]))
        p = end
    return out, data[p:]


def is_exif(marker, seg):
    return marker == 0xE1 and seg[4:10] == b"Exif\0\0"


def placed(data, ahead):
    """The file with its Exif segment moved behind the JFIF APP0 and the
    segments `ahead` (list of bytes, or a predicate picking segments of the
    file itself)."""
    segs, rest = split(data)
    exif = next(s for m, s in segs if is_exif(m, s))
    others = [(m, s) for m, s in segs if not is_exif(m, s)]
    if callable(ahead):
        moved = [s for m, s in others if ahead(m, s)]
        others = [(m, s) for m, s in others if not ahead(m, s)]
    else:
        moved = ahead
    app0 = [s for m, s in others if m == 0xE0]
    tail = [s for m, s in others if m != 0xE0]
    return data[:2] + b"".join(app0 + moved + [exif] + tail) + rest


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def make(outdir):
    """Writes the files into outdir; returns their names."""
    base = os.path.join(outdir, "placement_base.jpg")
    thumb = os.path.join(outdir, "placement_thumb.jpg")
    run(CONVERT, "-size", "64x48", "gradient:navy-orange", "-quality", "85", base)
    run(CONVERT, "-size", "32x24", "gradient:white-teal", "-strip", thumb)
    names = []

    def tagged(name, *extra):
        path = os.path.join(outdir, name)
        shutil.copy(base, path)
        run("exiftool", "-q", "-q", "-overwrite_original", *TAGS, *extra, path)
        with open(path, "rb") as f:
            return path, f.read()

    def write(path, data):
        with open(path, "wb") as f:
            f.write(data)
        names.append(os.path.basename(path))

    # Every orientation, behind an ICC profile, with a thumbnail.
    for n in range(1, 9):
        path, data = tagged(f"icc_orient{n}.jpg", f"-Orientation#={n}", "-ThumbnailImage<=" + thumb)
        write(path, placed(data, [segment(0xE2, icc_profile())]))
    # Behind the XMP packet that exiftool wrote into the same file.
    path, data = tagged("xmp_first.jpg", "-Orientation#=3", "-XMP-dc:Title=Harbour",
                        "-ExifByteOrder=MM")
    write(path, placed(data, lambda m, s: m == 0xE1 and s[4:33] == b"http://ns.adobe.com/xap/1.0/\0"))
    # Behind three APP0 segments.
    path, data = tagged("app0s_first.jpg", "-Orientation#=8", "-ThumbnailImage<=" + thumb)
    write(path, placed(data, [segment(0xE0, b"AVI1\0" + bytes(9)), segment(0xE0, b"NRVX\0" + bytes(3))]))
    os.remove(base)
    os.remove(thumb)
    return names
