#!/usr/bin/env python3
"""The printer settings file written by the tests for a device mode of
dmSize 156 and dmDriverExtra 1200: a little-endian length 1356, then the
device mode whose own sizes add up to it."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
assert len(data) == 1360, len(data)
(n,) = struct.unpack_from("<I", data, 0)
assert n == 1356, n
# DEVMODEA: 32-byte device name, then dmSpecVersion, dmDriverVersion,
# dmSize and dmDriverExtra (16 bits each).
_version, _driver, size, extra = struct.unpack_from("<4H", data, 4 + 32)
assert (size, extra) == (156, 1200), (size, extra)
assert data[4:4 + 3] == b"PDF", data[4:12]
print("settings file: length", n, "dmSize", size, "dmDriverExtra", extra)
