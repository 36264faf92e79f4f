/*
 * Finds directories, entries and values in TIFF data that stays in the caller's buffer: the reader
 * keeps only a pointer, so the buffer must outlive it and the addresses it returns. The
 * constructor accepts the header and fixes the byte order. Ifd then checks a whole directory
 * table, and FindEntry and the entry methods read that table without checking it again, so pass
 * them only directories and entries this reader returned.
 */
#include "tiffreader.h"
#include <string.h>

CTiffReader::CTiffReader(const void* head, UINT64 size) : m_head(NULL), m_size(0), m_intel(TRUE)
{
    // A refused header leaves m_head null, and At then answers null for any offset.
    if (IsTiffHeader(head, size)) {
        m_head = static_cast<const BYTE*>(head);
        m_size = size;
        m_intel = m_head[0] == 'I';
    }
}

bool CTiffReader::IsTiffHeader(const void* data, UINT64 size)
{
    const BYTE* p = static_cast<const BYTE*>(data);
    // Eight bytes hold the order mark, the magic and the offset of IFD0, which FirstIfd reads
    // without a further check.
    if (!p || size < 8)
        return false;
    WORD magic;
    if (p[0] == 'I' && p[1] == 'I')
        magic = static_cast<WORD>(p[2] | p[3] << 8);
    else if (p[0] == 'M' && p[1] == 'M')
        magic = static_cast<WORD>(p[2] << 8 | p[3]);
    else
        return false;
    return magic == 42 || magic == 0x4F52 || magic == 0x5352;
}

unsigned CTiffReader::ElementSize(WORD type)
{
    switch (type) {
    case 1: case 2: case 6: case 7:     // BYTE, ASCII, SBYTE, UNDEFINED
        return 1;
    case 3: case 8:                     // SHORT, SSHORT
        return 2;
    case 4: case 9: case 11:            // LONG, SLONG, FLOAT
        return 4;
    case 5: case 10: case 12:           // RATIONAL, SRATIONAL, DOUBLE
        return 8;
    // Type 13 also ends here; IsPointerForm and PlausibleIfd admit it by number.
    default:
        return 0;
    }
}

WORD CTiffReader::U16(const void* v) const
{
    const BYTE* p = static_cast<const BYTE*>(v);
    return m_intel ? static_cast<WORD>(p[0] | p[1] << 8) : static_cast<WORD>(p[0] << 8 | p[1]);
}

DWORD CTiffReader::U32(const void* v) const
{
    const BYTE* p = static_cast<const BYTE*>(v);
    // Each byte is widened before the shift: 0x80 << 24 does not fit an int.
    return m_intel ? DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24
                   : DWORD(p[3]) | DWORD(p[2]) << 8 | DWORD(p[1]) << 16 | DWORD(p[0]) << 24;
}

const BYTE* CTiffReader::Ifd(DWORD offset) const
{
    const BYTE* ifd = offset ? At(offset, 2) : NULL;
    // The count is read only once its own two bytes are known to be inside. Three entries then
    // need 2 + 36 = 38 bytes.
    if (!ifd || !At(offset, 2 + 12ull * U16(ifd)))
        return NULL;
    return ifd;
}

bool CTiffReader::IsPointerForm(WORD type, DWORD count)
{
    return count == 1 && (type == 4 || type == 13 || type == 9 || type == 3);
}

const BYTE* CTiffReader::PlausibleIfd(DWORD offset) const
{
    const BYTE* ifd = Ifd(offset);
    WORD n = ifd ? U16(ifd) : 0;
    if (n == 0)
        return NULL;
    WORD known = 0;
    for (WORD i = 0; i < n; ++i) {
        WORD type = Type(ifd + 2 + 12 * i);
        known += type == 13 || ElementSize(type) != 0;
    }
    // Half is enough: of 5 entries 3 must be known, of 4 entries 2.
    return 2u * known >= n ? ifd : NULL;
}

const BYTE* CTiffReader::SubIfd(const BYTE* entry) const
{
    if (!entry || !IsPointerForm(Type(entry), Count(entry)))
        return NULL;
    // A SHORT stands in the first two bytes of the value field.
    DWORD offset = Type(entry) == 3 ? U16(entry + 8) : U32(entry + 8);
    return PlausibleIfd(offset);
}

const BYTE* CTiffReader::IfdFromPointer(const void* p) const
{
    const BYTE* b = static_cast<const BYTE*>(p);
    if (!m_head || !b || b < m_head || static_cast<UINT64>(b - m_head) > m_size)
        return NULL;
    return Ifd(OffsetOf(b));
}

const BYTE* CTiffReader::NextIfd(const BYTE* ifd) const
{
    // The link follows the last entry: for 3 entries at offset 8 it stands at 8 + 2 + 36 = 46.
    const BYTE* link = ifd ? At(OffsetOf(ifd) + 2 + 12ull * U16(ifd), 4) : NULL;
    DWORD next = link ? U32(link) : 0;
    return next ? Ifd(next) : NULL;
}

const BYTE* CTiffReader::FindEntry(const BYTE* ifd, WORD tag) const
{
    if (!ifd)
        return NULL;
    WORD n = U16(ifd);
    // No sorted order is assumed, and of duplicate tags the first wins.
    for (WORD i = 0; i < n; ++i)
        if (U16(ifd + 2 + 12 * i) == tag)
            return ifd + 2 + 12 * i;
    return NULL;
}

const BYTE* CTiffReader::Value(const BYTE* entry, UINT64* bytes) const
{
    UINT64 n = static_cast<UINT64>(Count(entry)) * ElementSize(Type(entry));
    *bytes = n;
    // Two SHORTs (4 bytes) stand in the entry, three (6 bytes) at the offset it holds. Zero bytes,
    // from an unknown type or a count of 0, give a non-null address with nothing to read.
    return n <= 4 ? entry + 8 : At(U32(entry + 8), n);
}

bool CTiffReader::ValueOutside(const BYTE* entry) const
{
    UINT64 bytes;
    return ElementSize(Type(entry)) != 0 && Count(entry) != 0 && !Value(entry, &bytes);
}

std::vector<DWORD> CTiffReader::Integers(const BYTE* entry, size_t max) const
{
    std::vector<DWORD> out;
    UINT64 bytes;
    const BYTE* v = entry ? Value(entry, &bytes) : NULL;
    if (!v)
        return out;
    WORD type = Type(entry);
    DWORD count = Count(entry);
    for (DWORD i = 0; i < count && out.size() < max; ++i) {
        switch (type) {
        case 1: out.push_back(v[i]); break;
        case 3: out.push_back(U16(v + 2 * i)); break;
        case 4: out.push_back(U32(v + 4 * i)); break;
        default: return out;
        }
    }
    return out;
}

bool CTiffReader::Integer(const BYTE* entry, DWORD* value) const
{
    std::vector<DWORD> v = Integers(entry, 1);
    if (v.empty())
        return false;
    *value = v[0];
    return true;
}

const BYTE* CTiffReader::MakerNoteIfd(const BYTE* entry) const
{
    DWORD at = entry ? U32(entry + 8) : 0;
    // The bound keeps at + 8 from wrapping round. An absent entry leaves 0, the TIFF header
    // itself, which fails the name test.
    const BYTE* m = at <= 0xFFFFFFFFu - 8 ? At(at, 8) : NULL;
    if (!m || _strnicmp(reinterpret_cast<const char*>(m), "NORVA", 5) != 0 || m[5] != 0 || U16(m + 6) == 0)
        return NULL;
    return Ifd(at + 8);
}

bool CTiffReader::IsOwnMakerNote(const void* data, UINT64 size)
{
    return data && size >= 6 && memcmp(data, "NORVA", 6) == 0;
}
