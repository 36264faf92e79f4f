"""A small TIFF structure writer for test pictures: IFDs in either byte
order, sub-IFDs (Exif, GPS, interoperability), the maker's "NORVA" maker
note whose offsets count from the TIFF header, and IFD1 with a JPEG
thumbnail. Children are laid out before their parents, so every offset is
known when an entry is written."""
import struct

BYTE, ASCII, SHORT, LONG, RATIONAL, SBYTE, UNDEFINED, SSHORT, SLONG, SRATIONAL, FLOAT, DOUBLE = range(1, 13)
_FMT = {BYTE: "B", ASCII: "B", SHORT: "H", LONG: "I", RATIONAL: "II", SBYTE: "b",
        UNDEFINED: "B", SSHORT: "h", SLONG: "i", SRATIONAL: "ii", FLOAT: "f", DOUBLE: "d"}


class Tiff:
    def __init__(self, order="II", magic=42):
        self.order = order
        self.e = "<" if order == "II" else ">"
        self.buf = bytearray(order.encode() + struct.pack(self.e + "HI", magic, 0))

    def pack(self, fmt, *values):
        return struct.pack(self.e + fmt, *values)

    def encode(self, typ, values):
        """(count, bytes) of an entry's values."""
        if typ == ASCII:
            data = values.encode("latin-1") + b"\0" if isinstance(values, str) else bytes(values)
            return len(data), data
        if typ in (UNDEFINED, BYTE) and isinstance(values, (bytes, bytearray)):
            return len(values), bytes(values)
        if typ in (RATIONAL, SRATIONAL):
            return len(values), b"".join(self.pack(_FMT[typ], n, d) for n, d in values)
        return len(values), b"".join(self.pack(_FMT[typ], v) for v in values)

    def align(self):
        if len(self.buf) % 2:
            self.buf += b"\0"

    def blob(self, data):
        """Places raw bytes (a thumbnail, strips); returns their offset."""
        self.align()
        at = len(self.buf)
        self.buf += data
        return at

    def ifd(self, entries, next_ifd=0):
        """entries: (tag, type, values) with values already offsets for
        pointer tags. Returns the IFD's offset."""
        self.align()
        at = len(self.buf)
        entries = sorted(entries, key=lambda x: x[0])
        table = bytearray(self.pack("H", len(entries)))
        tail_at = at + 2 + 12 * len(entries) + 4
        tail = bytearray()
        for tag, typ, values in entries:
            if isinstance(values, Ref):
                table += self.pack("HHII", tag, typ, values.count, values.at)
                continue
            count, data = self.encode(typ, values)
            if typ in (FLOAT, DOUBLE) and len(data) > 4:
                data = data[:4]
            if len(data) <= 4:
                field = data.ljust(4, b"\0")
            else:
                field = self.pack("I", tail_at + len(tail))
                tail += data
                if len(tail) % 2:
                    tail += b"\0"
            table += self.pack("HHI", tag, typ, count) + field
        table += self.pack("I", next_ifd)
        self.buf += table + tail
        return at

    def maker_note(self, entries, word=1, signature=b"NORVA\0"):
        """A maker note: the signature, a nonzero word, then its IFD.
        Returns (offset, length) for the 0x927C entry."""
        self.align()
        at = len(self.buf)
        self.buf += signature + self.pack("H", word)
        self.ifd(entries)
        return at, len(self.buf) - at

    def finish(self, ifd0):
        self.buf[4:8] = self.pack("I", ifd0)
        return bytes(self.buf)


class Ref:
    """A value already placed in the buffer: the entry gets its offset and
    count as they are."""
    def __init__(self, at, count):
        self.at = at
        self.count = count


def maker_note_entry(at_length):
    """The 0x927C entry for a maker note placed by Tiff.maker_note."""
    at, length = at_length
    return (0x927C, UNDEFINED, Ref(at, length))


def set_long(tiff, ifd_at, tag, value):
    """Sets the value field of an entry of an IFD already written."""
    n = struct.unpack(tiff.e + "H", tiff.buf[ifd_at:ifd_at + 2])[0]
    for i in range(n):
        p = ifd_at + 2 + 12 * i
        if struct.unpack(tiff.e + "H", tiff.buf[p:p + 2])[0] == tag:
            tiff.buf[p + 8:p + 12] = tiff.pack("I", value)
            return
    raise KeyError(tag)
