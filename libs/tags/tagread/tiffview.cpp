/*
 * Looks up tag entries in a TIFF structure held in memory, either bare or inside the Exif segment
 * of a JPEG, and reads an entry as a whole number. The constructor settles where the TIFF data
 * starts, and the lookups then walk a path of tags from the first IFD. A step that fails ends the
 * walk with null.
 */
#include "tiffview.h"
#include <exifsegment.h>
#include <algorithm>
#include <cstring>

CTiffHeadView::CTiffHeadView(const BYTE* block, size_t size)
{
    const BYTE* head = block;
    UINT64 room = block ? size : 0;
    if (room >= 2 && block[0] == 0xFF && block[1] == 0xD8) {
        ExifSegment seg;
        // Without an Exif segment m_reader stays as default-constructed.
        if (!FindExifSegment(block, room, &seg))
            return;
        head = seg.tiff;
        room = seg.tiffSize;
    }
    m_reader = CTiffReader(head, room);
}

bool CTiffHeadView::IsTiffHeader(const BYTE* p, size_t size)
{
    return CTiffReader::IsTiffHeader(p, size);
}

const BYTE* CTiffHeadView::FindTagEntry(const DWORD* path, int depth) const
{
    const BYTE* ifd0 = depth > 0 ? m_reader.FirstIfd() : nullptr;
    return ifd0 ? FindTagEntryFrom(ifd0, path, depth) : nullptr;
}

// Works from the path's end: the last key is the wanted tag, and the keys before it are resolved
// by recursion to the entry whose IFD holds it. {TAGREAD_NEXTIFD, 0x0112} finds 0x0112 in the
// second IFD. Needs a depth of at least 1.
const BYTE* CTiffHeadView::FindTagEntryFrom(const BYTE* ifd, const DWORD* path, int depth) const
{
    DWORD wanted = path[--depth];
    // One step along the chain per next-IFD key, so a looping chain
    // cannot hold the search.
    while (depth > 0 && path[depth - 1] == TAGREAD_NEXTIFD) {
        --depth;
        if (!(ifd = m_reader.NextIfd(ifd)))
            return nullptr;
    }
    if (depth > 0) {
        const BYTE* e = FindTagEntryFrom(ifd, path, depth);
        if (!e)
            return nullptr;
        ifd = EntryTag(e) == TAG_MAKER_NOTE ? m_reader.MakerNoteIfd(e) : m_reader.SubIfd(e);
        if (!ifd)
            return nullptr;
    }
    // A larger key is no tag; the cast would cut it down to an unrelated one.
    return wanted <= 0xFFFF ? m_reader.FindEntry(ifd, static_cast<WORD>(wanted)) : nullptr;
}

// Returns 0 for failure too, so a caller cannot tell it from a stored 0.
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
        // Clamping at each digit keeps v * 10 within 64 bits however long the number is.
        for (; i < count && text[i] >= '0' && text[i] <= '9'; ++i)
            v = std::min<unsigned long long>(v * 10 + (text[i] - '0'), 0xFFFFFFFFull);
        // A negative number wraps: "-5" gives 0xFFFFFFFB.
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
        // The fraction is dropped: 28/10 gives 2.
        return den ? U32(r) / den : 0;
    }
    default:
        return 0;
    }
}
