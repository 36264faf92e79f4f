"""A small reader of QuickTime atoms for the checks of written movies:
import it with tools/ on sys.path."""
import struct


def spans(data, start, end):
    """(type as bytes, start, header size, size) of the atoms between two
    offsets; an atom whose size does not fit ends the walk."""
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
        yield kind, at, head, size
        at += size


def atoms(data, start, end):
    """(type, body start, end) of the atoms between two offsets."""
    for kind, at, head, size in spans(data, start, end):
        yield kind.decode('latin-1'), at + head, at + size


def child(data, parent, kind):
    """The first atom of a type inside a parent (type, body start, end)."""
    for k, b, e in atoms(data, parent[1], parent[2]):
        if k == kind:
            return (k, b, e)
    return None


def movie_scale(data, moov):
    """The time scale of a movie atom's header (either version)."""
    mvhd = child(data, moov, 'mvhd')
    version = data[mvhd[1]]
    return struct.unpack('>I', data[mvhd[1] + (20 if version else 12):][:4])[0]


def tracks_of(data, moov):
    """(handler type, track atom) of each track of a movie atom."""
    for trak in atoms(data, moov[1], moov[2]):
        if trak[0] != 'trak':
            continue
        hdlr = child(data, child(data, trak, 'mdia'), 'hdlr')
        yield data[hdlr[1] + 8:hdlr[1] + 12].decode('latin-1'), trak


def edit_list(data, trak):
    """(duration, media time) of each entry of a track's edit list, none
    where it has no list; the media time is -1 for an empty edit."""
    edts = child(data, trak, 'edts')
    elst = edts and child(data, edts, 'elst')
    if not elst:
        return []
    v = data[elst[1]]
    count = struct.unpack('>I', data[elst[1] + 4:elst[1] + 8])[0]
    size = 20 if v else 12
    return [struct.unpack('>Qq' if v else '>Ii', data[elst[1] + 8 + size * i:][:16 if v else 8])
            for i in range(count)]
