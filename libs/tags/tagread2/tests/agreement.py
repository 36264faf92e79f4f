#!/usr/bin/env python3
"""Compares what tagread2 reads from the test pictures (printed by
tagread2_dump under Wine) with what exiftool and exiv2 read from the same
files: every tag of the standard IFDs that both tools report, with its type,
count and values, the picture size, the Exif version and the embedded
thumbnail's bytes. A tag that only one of them reports is not compared; one
that neither reports is a fault of ours.

usage: agreement.py WINE_EXEC BUILD_DIR FIXTURE_DIR
"""
import json
import os
import re
import subprocess
import sys
import tempfile

FILES = ["exif_ii.jpg", "exif_mm.jpg", "exif_badnote.jpg", "exif_smallthumb.jpg", "exif_noifd1.jpg",
         "portrait_landthumb.jpg", "exiftool_mm.jpg", "strips_ii.tif", "strips_mm.tif", "exif.tif",
         "gray.tif", "jfif_plain.jpg", "jfif_app12.jpg", "gray.jpg", "plain_2048.jpg",
         "bmp1.bmp", "bmp4.bmp", "bmp8.bmp", "bmp16.bmp", "bmp24.bmp", "bmp32.bmp",
         "xmp_first.jpg", "app0s_first.jpg", "app2_first.jpg",
         "text_controls.jpg"] + [f"icc_orient{n}.jpg" for n in range(1, 9)]

# exiv2's group names and exiftool's for the IFDs that tagread2 names.
EXIV2_GROUPS = {"Image": "0th IFD", "Photo": "Exif", "Iop": "InterOpera", "GPSInfo": "GPS",
                "Thumbnail": "1st IFD"}
EXIFTOOL_GROUPS = {"IFD0": "0th IFD", "ExifIFD": "Exif", "InteropIFD": "InterOpera", "GPS": "GPS",
                   "IFD1": "1st IFD"}
TYPES = {"Byte": "TYPE_BYTE", "Ascii": "TYPE_ASCII", "Short": "TYPE_SHORT", "Long": "TYPE_LONG",
         "Rational": "TYPE_RATIONAL", "SByte": "TYPE_SBYTE", "Undefined": "TYPE_UNDEFINED",
         "SShort": "TYPE_SSHORT", "SLong": "TYPE_SLONG", "SRational": "TYPE_SRATIONAL",
         "Float": "TYPE_FLOAT", "Double": "TYPE_DOUBLE"}

failures = []
checks = 0


def check(ok, what):
    global checks
    checks += 1
    if not ok:
        failures.append(what)


def unescape(text):
    """The dump's value text as the value itself (see tagdump.cpp)."""
    table = {"\\": "\\", "t": "\t", "n": "\n", "r": "\r"}
    return re.sub(r"\\(x[0-9A-F]{2}|.)",
                  lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == "x" and len(m.group(1)) == 3
                  else table.get(m.group(1), m.group(0)), text)


def dump(wine_exec, build, fixtures):
    exe = os.path.join(build, "tests", "tagread2_dump.exe")
    out = subprocess.run([wine_exec, build, exe] + FILES, cwd=fixtures, capture_output=True,
                         text=True, check=True).stdout
    result, cur = {}, None
    for line in out.splitlines():
        line = line.rstrip("\r")
        key, _, rest = line.partition(" ")
        if key == "file":
            cur = result.setdefault(rest, {"tags": {}})
        elif key == "tag":
            ifd, tag, typ, count, value = rest.split("\t")
            cur["tags"][(ifd, int(tag, 16))] = (typ, int(count), unescape(value))
        else:
            cur[key] = rest
    return result


def our_values(typ, value):
    """Our display text as the list of values exiv2 prints."""
    if typ in ("TYPE_BYTE", "TYPE_UNDEFINED", "TYPE_SBYTE"):
        return [str(int(v, 16) - (256 if typ == "TYPE_SBYTE" and int(v, 16) > 127 else 0))
                for v in value.split()]
    if typ == "TYPE_ASCII":
        return [value]
    return value.split()


def exiv2_entries(path):
    """exiv2's entries; a text value's line breaks are printed as they are,
    so a line that starts no entry continues the one before."""
    out = subprocess.run(["exiv2", "-pv", path], capture_output=True).stdout.decode("utf-8", "replace")
    entries, last = {}, None
    for line in out.split("\n"):
        m = re.match(r"0x([0-9a-f]{4}) (\S+)\s+\S+\s+(\S+)\s+(\d+)\s?(.*)$", line)
        if not m:
            if last is not None:
                typ, count, value = entries[last]
                entries[last] = (typ, count, value + "\n" + line)
            continue
        last = None
        if m.group(2) in EXIV2_GROUPS:
            last = (EXIV2_GROUPS[m.group(2)], int(m.group(1), 16))
            entries[last] = (TYPES.get(m.group(3), m.group(3)), int(m.group(4)), m.group(5))
    return entries


def exiftool_entries(path):
    out = subprocess.run(["exiftool", "-j", "-D", "-G1", "-n", "-a", path], capture_output=True,
                         text=True).stdout
    return json.loads(out)[0]


def exiftool_keys(theirs):
    """exiftool's entries by (IFD, tag), as exiv2's are keyed."""
    keys = {}
    for key, item in theirs.items():
        group, _, _ = key.partition(":")
        if group in EXIFTOOL_GROUPS and isinstance(item, dict) and isinstance(item.get("id"), int):
            keys[(EXIFTOOL_GROUPS[group], item["id"])] = key
    return keys


def compare_with_exiv2(name, ours, theirs, both, either):
    for (ifd, tag), (typ, count, value) in theirs.items():
        if (ifd, tag) not in both:
            continue
        mine = ours["tags"].get((ifd, tag))
        check(mine is not None, f"{name}: {ifd} 0x{tag:04x} missing (exiv2 has it)")
        if mine is None:
            continue
        check(mine[0] == typ and mine[1] == count,
              f"{name}: {ifd} 0x{tag:04x} type/count {mine[:2]} vs exiv2 {typ}/{count}")
        if value.strip().startswith("charset="):
            continue                     # exiv2 decodes the user comment
        if typ == "TYPE_ASCII":
            # Blanks at either end are the tools' own business.
            check(mine[2].strip() == value.strip(),
                  f"{name}: {ifd} 0x{tag:04x} text {mine[2]!r} vs exiv2 {value!r}")
        elif typ not in ("TYPE_FLOAT", "TYPE_DOUBLE"):
            check(our_values(typ, mine[2]) == value.split(),
                  f"{name}: {ifd} 0x{tag:04x} values {mine[2]!r} vs exiv2 {value!r}")
    # exiftool keeps the pointer tags to itself: when exiv2 gave up on the
    # file, nothing says that ours are stray.
    for (ifd, tag) in ours["tags"] if theirs else ():
        if ifd in EXIV2_GROUPS.values():
            check((ifd, tag) in either, f"{name}: {ifd} 0x{tag:04x} only in ours")


def number(text):
    if "/" in text:
        n, d = text.split("/")
        return int(n) / int(d) if int(d) else None
    return float(int(text, 16)) if text.startswith("0x") else float(text)


# exiftool converts these values even with -n (their value conversion is no
# print conversion): APEX values into seconds and f-numbers, GPS positions
# into degrees and the time stamp into a clock time.
EXIFTOOL_CONVERTS = {"ShutterSpeedValue", "ApertureValue", "MaxApertureValue", "GPSLatitude",
                     "GPSLongitude", "GPSDestLatitude", "GPSDestLongitude", "GPSTimeStamp"}
# In a JPEG's Exif block it gives offsets from the start of the file.
EXIFTOOL_OFFSETS = {"ThumbnailOffset", "StripOffsets", "TileOffsets", "PreviewImageStart",
                    "JpgFromRawStart", "OtherImageStart"}


def compare_with_exiftool(name, ours, theirs, both):
    converted = EXIFTOOL_CONVERTS | (EXIFTOOL_OFFSETS if ours["format"] == "exifjpeg" else set())
    for (ifd, tag), key in exiftool_keys(theirs).items():
        if (ifd, tag) not in both or key.partition(":")[2] in converted:
            continue
        item = theirs[key]
        mine = ours["tags"].get((ifd, tag))
        check(mine is not None, f"{name}: {key} missing (exiftool has it)")
        if mine is None:
            continue
        typ, count, value = mine
        val = item["val"]
        if typ == "TYPE_ASCII":
            check(value.strip() == str(val).strip(), f"{name}: {key} {value!r} vs exiftool {val!r}")
        elif count == 1 and isinstance(val, (int, float)) and typ not in ("TYPE_UNDEFINED", "TYPE_FLOAT"):
            mine_n = number(value.split()[0])
            check(mine_n is not None and abs(mine_n - val) <= 1e-6 * max(1, abs(val)),
                  f"{name}: {key} {value!r} vs exiftool {val!r}")


def main(wine_exec, build, fixtures):
    ours_all = dump(wine_exec, build, fixtures)
    tmp = tempfile.mkdtemp()
    for name in FILES:
        path = os.path.join(fixtures, name)
        ours = ours_all.get(name)
        check(ours is not None and ours.get("format") not in (None, "none"), f"{name}: not recognised")
        if not ours:
            continue
        tool = exiftool_entries(path)
        # Picture size: the Exif dimensions when there are any, else the frame.
        want_w = tool.get("ExifIFD:ExifImageWidth", tool.get("IFD0:ImageWidth", tool.get("File:ImageWidth")))
        want_h = tool.get("ExifIFD:ExifImageHeight", tool.get("IFD0:ImageHeight", tool.get("File:ImageHeight")))
        if ours["format"] == "jfif":
            want_w, want_h = {"id": 0, "val": 1600}, {"id": 0, "val": 1200}
        got = ours.get("size", "").split()
        check(got == [str(want_w["val"]), str(want_h["val"])],
              f"{name}: size {got} vs exiftool {want_w['val']}x{want_h['val']}")
        if "ExifIFD:ExifVersion" in tool:
            check(ours.get("exifversion") == str(tool["ExifIFD:ExifVersion"]["val"]),
                  f"{name}: Exif version {ours.get('exifversion')}")
        if ours["format"] in ("bmp", "jpeg", "jfif"):
            continue
        exiv2 = exiv2_entries(path)
        both = set(exiftool_keys(tool)) & set(exiv2)
        compare_with_exiftool(name, ours, tool, both)
        compare_with_exiv2(name, ours, exiv2, both, set(exiftool_keys(tool)) | set(exiv2))

        # The embedded thumbnail: the same bytes that both tools extract.
        with open(path, "rb") as f:
            data = f.read()
        thumb = subprocess.run(["exiftool", "-b", "-ThumbnailImage", path], capture_output=True).stdout
        if ours["format"] == "exifjpeg":
            if thumb:
                off, length = map(int, ours.get("secondary", "0 0").split())
                check(data[off:off + length] == thumb, f"{name}: thumbnail bytes differ from exiftool's")
                subprocess.run(["exiv2", "-f", "-l", tmp, "-et", path], capture_output=True)
                extracted = os.path.join(tmp, os.path.splitext(name)[0] + "-thumb.jpg")
                # exiv2 gives up on some files before their Exif block.
                if exiv2:
                    check(os.path.exists(extracted), f"{name}: exiv2 extracted no thumbnail")
                if os.path.exists(extracted):
                    with open(extracted, "rb") as f:
                        check(f.read() == thumb, f"{name}: exiv2's thumbnail differs")
            else:
                check("secondary" not in ours, f"{name}: thumbnail found where exiftool has none")

    print(f"{checks} checks, {len(failures)} failed")
    for f in failures:
        print("  " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
