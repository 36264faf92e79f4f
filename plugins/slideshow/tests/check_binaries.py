#!/usr/bin/env python3
"""check_binaries.py <objdump> <FNP_SlidePlay.kpl> <Lumetra.kst> <program folder>:
the plug-in exports GetInstance and carries the bitmaps 1057, 1058 and 1093
and the dialog templates 1078 and 1082; the saver is a GUI program (subsystem
2) importing only the system's libraries or files of the program folder."""
import os
import re
import subprocess
import sys

SYSTEM = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "ole32.dll", "oleaut32.dll", "msvcrt.dll",
          "shell32.dll", "windowscodecs.dll"}
objdump, plugin, saver, folder = sys.argv[1:5]
bad = []


def dump(path):
    return subprocess.run([objdump, "-p", path], check=True, capture_output=True, text=True).stdout


def resources(text, kind):
    """The ids under a resource type of the .rsrc directory."""
    ids, current = [], None
    for line in text[text.find("The .rsrc Resource Directory section"):].splitlines():
        m = re.match(r"\S+(\s+)Entry: ID: 0x([0-9a-f]+)", line)
        if not m:
            continue
        depth, value = len(m.group(1)), int(m.group(2), 16)
        if depth <= 3:
            current = value
        elif depth <= 5 and current == kind:
            ids.append(value)
    return ids


p = dump(plugin)
table = p[p.find("[Ordinal/Name Pointer] Table"):]
table = table[:table.find("\n\n")]
exports = re.findall(r"^\s*\[\s*\d+\]\s+(\w+)\s*$", table, re.M)
print("plug-in exports", exports)
if exports != ["GetInstance"]:
    bad.append(f"exports {exports}")
bitmaps, dialogs = resources(p, 2), resources(p, 5)
print("bitmaps", [hex(i) for i in bitmaps], "dialogs", dialogs)
if bitmaps != [0x421, 0x422, 0x445]:
    bad.append(f"bitmaps {bitmaps}")
if dialogs != [1078, 1082]:
    bad.append(f"dialogs {dialogs}")

s = dump(saver)
subsystem = re.search(r"^Subsystem\s+(\S+)", s, re.M)
print("saver subsystem", subsystem and int(subsystem.group(1), 16))
if not subsystem or int(subsystem.group(1), 16) != 2:
    bad.append("the saver is no GUI program")
present = {n.lower() for n in os.listdir(folder)}
for name in re.findall(r"DLL Name:\s+(\S+)", s):
    print("saver imports", name)
    if name.lower() not in SYSTEM and name.lower() not in present:
        bad.append(f"the saver imports {name}")
if bad:
    sys.exit("FAILED: " + "; ".join(bad))
print("binaries as they should be")
