"""Checks the shipped materials and templates: each file is a 32-bit PE
without entry point holding its TEXT resource, every category the dialogs
and modes offer has a file, and the record the reader gave for each file
(out/shipped_records.txt) equals its INI source read by configparser.

usage: check_shipped.py DATA_SRC RECORDS OBJDUMP BIN_DIR
"""
import configparser
import os
import re
import subprocess
import sys

OFFERED = ["Materials/Background1/Type%d" % t for t in (1, 2, 3, 9)] + \
          ["Materials/Background2/Type%d" % t for t in (1, 2, 3, 9)] + \
          ["Materials/%s/Type%d" % (k, t) for k in ("Frame", "Stamp") for t in (1, 2, 9)] + \
          ["Templates/Calendar/%02dMonth/%s" % (m, o) for m in (1, 2, 3, 6, 12) for o in ("Portrait", "Landscape")] + \
          ["Templates/Postcard/Type%d/%s" % (t, o) for t in (1, 2, 9) for o in ("Portrait", "Landscape")] + \
          ["Templates/Album/Portrait", "Templates/Album/Landscape", "Templates/Wallpaper"]

MATERIAL_INTS = ["Material.Version", "Material.Type", "Background.Type", "Background.Format"]
TEMPLATE_INTS = ["Template.Version", "Template.Type", "Template.Orientation", "Template.Width", "Template.Height",
                 "Photo.Count", "Background.Type", "Background.Format", "Stamp.PointX", "Stamp.PointY", "Stamp.SizeX",
                 "Stamp.SizeY", "Calendar.Type", "Calendar.Count"] + \
                ["Calendar." + k for k in ("YearType YearSizeX YearSizeY MonthSizeX MonthSizeY WeekdaySizeX "
                                           "WeekdaySizeY WeekdaySpaceX WeekdaySpaceY DaySizeX DaySizeY DaySpaceX "
                                           "DaySpaceY DayTextPointX DayTextPointY DayTextSizeX DayTextSizeY "
                                           "DayTextFontSize DayTextPositionX DayTextPositionY").split()]
MATERIAL_STRINGS = ["Material.SampleImageName", "Background.ImageName", "Frame.ImageName", "Frame.FrameMaskName",
                    "Frame.PhotoMaskName", "Stamp.ImageName", "Stamp.MaskName"]
TEMPLATE_STRINGS = ["Template.SampleImageName", "Photo.MaskName", "Background.ImageName", "Stamp.ImageName",
                    "Stamp.MaskName", "Calendar.ImageName", "Calendar.MaskName"]


def expected(ini, template):
    def get(name):
        section, key = name.split(".")
        return ini.get(section, key, fallback=None)
    out = {}
    for name in (TEMPLATE_INTS if template else MATERIAL_INTS):
        v = get(name)
        out[name] = int(v) if v is not None else -1
    for name in (TEMPLATE_STRINGS if template else MATERIAL_STRINGS):
        out[name] = (get(name) or "")[:31]
    if not template:
        return out
    for i in range(1, out["Photo.Count"] + 1):
        for k in ("PointX", "PointY", "SizeX", "SizeY"):
            v = get("Photo.%s_%02d" % (k, i))
            out["Photo.%s_%02d" % (k, i)] = int(v) if v is not None else -1
    for i in range(1, out["Calendar.Count"] + 1):
        for k in ("YearPointX", "YearPointY", "MonthPointX", "MonthPointY", "WeekdayPointX", "WeekdayPointY",
                  "DayPointX", "DayPointY"):
            v = get("Calendar.%s_%02d" % (k, i))
            out["Calendar.%s_%02d" % (k, i)] = int(v) if v is not None else -1
    for colour in ("Normal", "Sat", "Sun"):
        value = 0
        for shift, part in enumerate("RGB"):
            v = get("Calendar.TextColor%s_%s" % (colour, part))
            value |= ((int(v) if v is not None else -1) & 0xFF) << (8 * shift)
        out["Calendar.TextColor" + colour] = value
    return out


def read_records(path):
    records, current = {}, None
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith("== "):
                current = records.setdefault(line[3:].replace("\\", "/"), {})
            elif current is not None and "=" in line:
                k, v = line.split("=", 1)
                current[k] = v
    return records


def main():
    src, records_path, objdump, bin_dir = sys.argv[1:5]
    failures = []
    for kind in ("Materials", "Templates"):
        got = read_records(records_path)
        for folder, _, files in os.walk(os.path.join(src, kind)):
            for name in sorted(files):
                if not name.endswith(".ini"):
                    continue
                source = os.path.join(folder, name)
                template = kind == "Templates"
                rel = os.path.relpath(source, os.path.join(src, kind))[:-4] + (".ktp" if template else ".kmt")
                rel = rel.replace(os.sep, "/")
                built = os.path.join(bin_dir, kind, rel)
                dump = subprocess.run([objdump, "-p", built], capture_output=True, text=True).stdout
                resource = "IDR_TMPL_TMPLDATA" if template else "IDR_MTRL_MTRLDATA"
                if not re.search(r"Magic\s+010b", dump) or not re.search(r"AddressOfEntryPoint\s+00000000\b", dump):
                    failures.append("%s: not a 32-bit PE without entry point" % rel)
                if not re.search(r"name: \[[^]]*\]: TEXT,", dump) or ("]: %s," % resource) not in dump:
                    failures.append("%s: no TEXT resource %s" % (rel, resource))
                ini = configparser.ConfigParser(interpolation=None)
                ini.optionxform = str
                ini.read(source, encoding="ascii")
                want = {k: str(v) for k, v in expected(ini, template).items()}
                have = got.get(rel)
                if have is None:
                    failures.append("%s: no record" % rel)
                elif have != want:
                    diff = sorted(k for k in set(want) | set(have) if want.get(k) != have.get(k))
                    failures.append("%s: %s" % (rel, ", ".join("%s read %r, source %r" % (k, have.get(k), want.get(k))
                                                                for k in diff)))
    for folder in OFFERED:
        path = os.path.join(bin_dir, folder)
        ext = ".kmt" if folder.startswith("Materials") else ".ktp"
        if not os.path.isdir(path) or not any(f.endswith(ext) for f in os.listdir(path)):
            failures.append("no file in " + folder)
    for f in failures:
        print("FAIL", f)
    print("%d problems" % len(failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
