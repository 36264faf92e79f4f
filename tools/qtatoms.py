"""A small reader of QuickTime atoms for the checks of written movies:
import it with tools/ on sys.path."""
import struct


def atoms(data, start, end):
    """(type, body start, end) of the atoms between two offsets."""
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack('>I4s', data[at:at + 8])
        head = 8
        if size == 1:
            size = struct.unpack('>Q', data[at + 8:at + 16])[0]
            head = 16
        elif size == 0:
            size = end - at
        if size < head or at + size > end:
            break
        yield kind.decode('latin-1'), at + head, at + size
        at += size


def child(data, parent, kind):
    """The first atom of a type inside a parent (type, body start, end)."""
    for k, b, e in atoms(data, parent[1], parent[2]):
        if k == kind:
            return (k, b, e)
    return None
