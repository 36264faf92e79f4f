"""One bitmap writer for the small generators of the plug-ins' pictures:
uncompressed BMPs, one bit (black and white palette) or 24 bits, from rows
of values given top first."""
import struct


def write_bmp(path, width, height, rows, bits):
    """rows: list (top first) of lists of 0/1 (bits 1) or RGB tuples (24)."""
    if bits == 1:
        stride = ((width + 31) // 32) * 4
        palette = struct.pack("<8B", 0, 0, 0, 0, 255, 255, 255, 0)
    else:
        stride = ((width * 3 + 3) // 4) * 4
        palette = b""
    data = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, v in enumerate(row):
            if bits == 1:
                if v:
                    line[x // 8] |= 0x80 >> (x % 8)
            else:
                line[x * 3:x * 3 + 3] = bytes((v[2], v[1], v[0]))
        data += line
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 2835, 2835,
                       2 if bits == 1 else 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + palette + data)


def write_indexed_bmp(path, width, height, rows, bits, palette):
    """rows: list (top first) of lists of palette indices; bits 4 or 8;
    palette: list of RGB tuples (at most 2 ** bits)."""
    stride = ((width * bits + 31) // 32) * 4
    colours = list(palette) + [(0, 0, 0)] * ((1 << bits) - len(palette))
    table = b"".join(struct.pack("<4B", b, g, r, 0) for r, g, b in colours)
    data = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, v in enumerate(row):
            if bits == 8:
                line[x] = v
            elif x % 2 == 0:
                line[x // 2] |= v << 4
            else:
                line[x // 2] |= v
        data += line
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 2835, 2835, len(colours), 0)
    with open(path, "wb") as f:
        f.write(header + info + table + data)
