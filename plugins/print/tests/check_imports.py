#!/usr/bin/env python3
"""check_imports.py <objdump> <plug-in> <program folder>: the plug-in
exports GetInstance, and every library it imports is in the program folder
or is one of the system's."""
import os
import re
import subprocess
import sys

SYSTEM = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll", "oleaut32.dll",
          "comdlg32.dll", "winspool.drv", "comctl32.dll", "msvcrt.dll", "shlwapi.dll", "version.dll",
          "winmm.dll", "imm32.dll", "uuid.dll"}

objdump, plugin, folder = sys.argv[1:4]
dump = subprocess.run([objdump, "-p", plugin], check=True, capture_output=True, text=True).stdout
exports = dump[dump.find("[Ordinal/Name Pointer] Table"):]
assert re.search(r"\]\s+GetInstance\b", exports), "GetInstance is not exported"
present = {name.lower() for name in os.listdir(folder)}
for name in re.findall(r"DLL Name:\s+(\S+)", dump):
    lower = name.lower()
    assert lower in SYSTEM or lower in present, "%s is neither in %s nor a system library" % (name, folder)
    print("imports", name)
