#include "tiffview.h"
#include <exifsegment.h>
#include <algorithm>
#include <cstring>

namespace {

const DWORD TAG_MAKERNOTE = 0x927C;

}

CTiffHeadView::CTiffHeadView(const BYTE* block, size_t size)
    : m_pBlock(block), m_nSize(block ? size : 0), m_pHead(nullptr), m_bIntel(false)
{
    const BYTE* head = block;
    size_t room = m_nSize;
    if (m_nSize >= 2 && block[0] == 0xFF && block[1] == 0xD8) {
        ExifSegment seg;
        if (!FindExifSegment(block, m_nSize, &seg))
            return;
        head = seg.tiff;
        room = static_cast<size_t>(seg.tiffSize);
    }
    if (IsTiffHeader(head, room)) {
        m_pHead = head;
        m_nSize = room;     // from here on the size counts from the header
        m_bIntel = m_pHead[0] == 'I';
    }
}

bool CTiffHeadView::IsTiffHeader(const BYTE* p, size_t size)
{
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

WORD CTiffHeadView::U16(const BYTE* p) const
{
    return m_bIntel ? static_cast<WORD>(p[0] | p[1] << 8)
                    : static_cast<WORD>(p[0] << 8 | p[1]);
}

DWORD CTiffHeadView::U32(const BYTE* p) const
{
    return m_bIntel ? DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24
                    : DWORD(p[3]) | DWORD(p[2]) << 8 | DWORD(p[1]) << 16 | DWORD(p[0]) << 24;
}

const BYTE* CTiffHeadView::At(DWORD offset, unsigned long long bytes) const
{
    if (!m_pHead)
        return nullptr;
    unsigned long long avail = m_nSize;
    if (offset > avail || bytes > avail - offset)
        return nullptr;
    return m_pHead + offset;
}

// An IFD whose count and entries lie wholly inside the block.
const BYTE* CTiffHeadView::Ifd(DWORD offset) const
{
    const BYTE* ifd = At(offset, 2);
    if (!ifd || !At(offset, 2ull + 12ull * U16(ifd)))
        return nullptr;
    return ifd;
}

const BYTE* CTiffHeadView::FindTagEntry(const DWORD* path, int depth) const
{
    if (!m_pHead || depth <= 0)
        return nullptr;
    const BYTE* ifd0 = Ifd(U32(m_pHead + 4));
    return ifd0 ? FindTagEntryFrom(ifd0, path, depth) : nullptr;
}

const BYTE* CTiffHeadView::FindTagEntryFrom(const BYTE* ifd, const DWORD* path, int depth) const
{
    DWORD wanted = path[--depth];
    // One step along the chain per next-IFD key, so a looping chain
    // cannot hold the search.
    while (depth > 0 && path[depth - 1] == TAGREAD_NEXTIFD) {
        --depth;
        DWORD ifdOffset = static_cast<DWORD>(ifd - m_pHead);
        const BYTE* link = At(ifdOffset + 2 + 12u * U16(ifd), 4);
        if (!link)
            return nullptr;
        DWORD next = U32(link);
        if (next == 0 || !(ifd = Ifd(next)))
            return nullptr;
    }
    if (depth > 0) {
        const BYTE* e = FindTagEntryFrom(ifd, path, depth);
        if (!e)
            return nullptr;
        if (EntryTag(e) == TAG_MAKERNOTE) {
            DWORD at = EntryValue(e);
            const BYTE* m = At(at, 8);
            if (!m || _strnicmp(reinterpret_cast<const char*>(m), "NORVA", 5) != 0 ||
                m[5] != 0 || U16(m + 6) < 1 || at > 0xFFFFFFFFu - 8)
                return nullptr;
            ifd = Ifd(at + 8);
        } else {
            ifd = Ifd(EntryValue(e));
        }
        if (!ifd)
            return nullptr;
    }
    WORD count = U16(ifd);
    for (WORD i = 0; i < count; ++i) {
        const BYTE* e = ifd + 2 + 12 * i;
        if (EntryTag(e) == wanted)
            return e;
    }
    return nullptr;
}

unsigned CTiffHeadView::TypeSize(WORD type)
{
    switch (type) {
    case TIFF_BYTE: case TIFF_ASCII: case TIFF_SBYTE: case TIFF_UNDEFINED:
        return 1;
    case TIFF_SHORT: case TIFF_SSHORT:
        return 2;
    case TIFF_LONG: case TIFF_SLONG: case TIFF_FLOAT:
        return 4;
    case TIFF_RATIONAL: case TIFF_SRATIONAL: case TIFF_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

DWORD CTiffHeadView::GetEntryInteger(const BYTE* e) const
{
    DWORD count = EntryCount(e);
    switch (EntryType(e)) {
    case TIFF_BYTE:
        return count <= 4 ? e[8] : 0;
    case TIFF_ASCII: {
        if (count <= 4)
            return 0;
        const BYTE* text = GetEntryValueAddress(e, count);
        if (!text)
            return 0;
        // A decimal number at the start: blanks and a sign allowed, the
        // reading stops at the first other character or the value's end.
        DWORD i = 0;
        while (i < count && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        bool negative = false;
        if (i < count && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        unsigned long long v = 0;
        for (; i < count && text[i] >= '0' && text[i] <= '9'; ++i)
            v = std::min<unsigned long long>(v * 10 + (text[i] - '0'), 0xFFFFFFFFull);
        return negative ? static_cast<DWORD>(0 - v) : static_cast<DWORD>(v);
    }
    case TIFF_SHORT:
        return count <= 2 ? EntryShort(e) : 0;
    case TIFF_LONG: case TIFF_UNDEFINED:
        return count <= 1 ? EntryValue(e) : 0;
    case TIFF_RATIONAL: {
        const BYTE* r = GetEntryValueAddress(e, 8);
        if (!r)
            return 0;
        DWORD den = U32(r + 4);
        return den ? U32(r) / den : 0;
    }
    default:
        return 0;
    }
}
