#include "tagcopier.h"
#include "../tagread2_internal.h"
#include <tifftags.h>
#include "tagtables.h"
#include <algorithm>
#include <exifsegment.h>
#include <cstdio>
#include <string>

namespace {

const int CHAIN_LIMIT = 64;

const tagTAGNODE* Child(const tagTAGNODE* patch, DWORD tag)
{
    for (const tagTAGNODE* n = patch; n && !IsEndNode(n); ++n)
        if (n->dwTag == tag)
            return static_cast<const tagTAGNODE*>(n->pValue);
    return NULL;
}

WORD BE16(const BYTE* p) { return static_cast<WORD>(p[0] << 8 | p[1]); }

// Seconds since 1970 of an Exif date read as UTC; -1 when it is no date.
long long SecondsOfDate(const char* text)
{
    int y, mo, d, h, mi, s;
    if (sscanf(text, "%4d:%2d:%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s) != 6 || y < 1970 ||
        mo < 1 || mo > 12 || d < 1 || d > 31)
        return -1;
    long long yy = y - (mo <= 2);
    long long era = (yy >= 0 ? yy : yy - 399) / 400;
    long long yoe = yy - era * 400;
    long long doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long long days = era * 146097 + doe - 719468;
    return days * 86400 + h * 3600 + mi * 60 + s;
}

// The first occurrence of key in [from, end), or null.
const BYTE* Find(const BYTE* from, const BYTE* end, const char* key)
{
    size_t n = strlen(key);
    for (const BYTE* p = from; p && static_cast<size_t>(end - p) >= n; ++p)
        if (memcmp(p, key, n) == 0)
            return p;
    return NULL;
}

// The furthest byte that the values of an IFD at offset at reach, when the
// bytes there read as an IFD lying inside [lo, hi): a sane entry count,
// known types, ascending tags. Values that lie at or behind lo (offsets
// counted from the TIFF header) count, and so do the sub-IFDs they name,
// down to depth levels; 0 when there is no such IFD.
UINT64 IfdReach(const CTiffReader& src, UINT64 at, UINT64 lo, UINT64 hi, int depth)
{
    const BYTE* p = src.At(at, 2);
    WORD n = p ? src.U16(p) : 0;
    if (n == 0 || n > 512 || at + 6 + 12 * n > hi || !src.At(at + 2, 12 * n))
        return 0;
    UINT64 reach = at + 6 + 12 * n;
    WORD last = 0;
    for (WORD i = 0; i < n; ++i) {
        const BYTE* e = p + 2 + 12 * i;
        WORD tag = src.Tag(e), type = src.Type(e);
        unsigned size = type == 13 ? 4 : CTiffReader::ElementSize(type);
        if (size == 0 || (i > 0 && tag <= last))
            return 0;
        last = tag;
        UINT64 bytes = static_cast<UINT64>(src.Count(e)) * size;
        DWORD off = src.U32(e + 8);
        if (bytes > 4 && off >= lo && src.InData(off, bytes))
            reach = std::max(reach, off + bytes);
        if (depth > 0 && bytes == 4 && (type == 13 || type == IFDE_TYPE_LONG) && off >= lo)
            reach = std::max(reach, IfdReach(src, off, lo, src.Size(), depth - 1));
    }
    return reach;
}

// The first byte at or behind from where a structure of the source's own
// begins that a copy lays anew: an IFD of the main chain or a sub-IFD, a
// value outside its entry (the note at noteAt aside), a strip or the
// thumbnail; the end of the data when none does.
UINT64 NextStructure(const CTiffReader& src, UINT64 from, DWORD noteAt)
{
    UINT64 next = src.Size();
    auto see = [&](UINT64 at) {
        if (at >= from && at < next)
            next = at;
    };
    std::vector<const BYTE*> ifds;
    const size_t limit = CHAIN_LIMIT;
    for (const BYTE* ifd = src.FirstIfd(); ifd && ifds.size() < limit; ifd = src.NextIfd(ifd)) {
        if (std::find(ifds.begin(), ifds.end(), ifd) != ifds.end())
            break;
        ifds.push_back(ifd);
    }
    size_t chain = ifds.size();
    for (size_t k = 0; k < ifds.size() && ifds.size() < 4 * limit; ++k) {
        const BYTE* ifd = ifds[k];
        see(src.OffsetOf(ifd));
        for (WORD i = 0, n = src.U16(ifd); i < n; ++i) {
            const BYTE* e = ifd + 2 + 12 * i;
            WORD tag = src.Tag(e);
            UINT64 bytes;
            if (src.Value(e, &bytes) && bytes > 4 && src.U32(e + 8) != noteAt)
                see(src.U32(e + 8));
            const BYTE* sub = tag == TAG_EXIF_IFD || tag == TAG_GPS_IFD || tag == TAG_INTEROP_IFD
                                  ? src.SubIfd(e) : NULL;
            if (sub && std::find(ifds.begin(), ifds.end(), sub) == ifds.end())
                ifds.push_back(sub);
            if (k < chain && (tag == TAG_STRIP_OFFSETS || tag == TAG_JPEG_IF_OFFSET))
                for (DWORD at : src.Integers(e, 1 << 16))
                    see(at);
        }
    }
    return next;
}

}

NoteArea ForeignNoteArea(const CTiffReader& src)
{
    NoteArea area;
    const BYTE* ifd0 = src.FirstIfd();
    const BYTE* exif = ifd0 ? src.SubIfd(src.FindEntry(ifd0, TAG_EXIF_IFD)) : NULL;
    const BYTE* note = exif ? src.FindEntry(exif, TAG_MAKER_NOTE) : NULL;
    UINT64 bytes = 0;
    if (!note || !src.Value(note, &bytes) || bytes <= 4)
        return area;
    DWORD at = src.U32(note + 8);
    if (at < 8 || CTiffReader::IsOwnMakerNote(src.At(at, bytes), bytes))
        return area;
    // The note's IFD lies at its start or behind a header of the maker's;
    // its values may reach past the note's count.
    UINT64 end = at + bytes;
    for (UINT64 h = 0; h + 6 <= bytes && h <= 32; h += 2) {
        UINT64 reach = IfdReach(src, at + h, at, at + bytes, 1);
        if (reach) {
            end = std::max(end, reach);
            break;
        }
    }
    // A value may run past the count too, into bytes that no structure of
    // the file claims: they stay with the note, up to the next structure.
    end = std::max(end, NextStructure(src, end, at));
    area.at = at;
    area.end = static_cast<DWORD>(end);
    return area;
}

std::vector<DWORD> EntryIntegers(const CSourceTiff& source, const BYTE* entry, size_t max)
{
    return source.Integers(entry, max);
}

bool ReadStripTable(const CSourceTiff& source, const BYTE* ifd, StripTable* table)
{
    table->offsetsEntry = source.FindEntry(ifd, TAG_STRIP_OFFSETS);
    table->countsEntry = source.FindEntry(ifd, TAG_STRIP_BYTE_COUNTS);
    if (!table->offsetsEntry || !table->countsEntry)
        return false;
    table->offsets = EntryIntegers(source, table->offsetsEntry, 1 << 20);
    table->counts = EntryIntegers(source, table->countsEntry, 1 << 20);
    return true;
}

void PutEntryIntegers(tagOUTBUF* out, DWORD entry, BOOL intel, const std::vector<DWORD>& values)
{
    BYTE* e = OutAt(out, entry);
    WORD type = Get16(e + 2, intel);
    DWORD count = Get32(e + 4, intel);
    unsigned size = type == IFDE_TYPE_SHORT ? 2 : type == IFDE_TYPE_LONG ? 4 : 0;
    if (!size)
        return;
    UINT64 bytes = static_cast<UINT64>(count) * size;
    DWORD at = Get32(e + 8, intel);
    if (bytes > 4 && (at > out->dwUsed || bytes > out->dwUsed - at))
        return;
    BYTE* p = bytes <= 4 ? e + 8 : OutAt(out, at);
    for (DWORD i = 0; i < count && i < values.size(); ++i) {
        if (size == 2)
            Put16(p + 2 * i, static_cast<WORD>(values[i]), intel);
        else
            Put32(p + 4 * i, values[i], intel);
    }
}

DWORD RemoveEntries(tagOUTBUF* out, DWORD ifd, DWORD count, const std::vector<bool>& dropped,
                    BOOL intel)
{
    DWORD kept = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (dropped[i])
            continue;
        if (kept != i)
            memmove(OutAt(out, WrittenEntry(ifd, kept)), OutAt(out, WrittenEntry(ifd, i)), 12);
        ++kept;
    }
    memset(OutAt(out, WrittenEntry(ifd, kept)), 0, 12 * (count - kept) + 4);
    Put16(OutAt(out, ifd), static_cast<WORD>(kept), intel);
    return kept;
}

void CTagCopier::OnIFDWritten(tagOUTBUF*, BOOL, DWORD, DWORD, const CSourceTiff&, const BYTE*) {}

DWORD CTagCopier::CopyTiff(tagOUTBUF* out, const CTiffFormat* source, const tagTAGNODE* patch,
                           TAGENTRYHOOK hook, void* context)
{
    CSourceTiff src(source);
    if (!src.IsValid())
        return 0;
    m_hook = hook;
    m_context = context;
    m_rootPatch = patch;
    BYTE* header = OutAppend(out, 8);
    if (!header)
        return 0;
    memcpy(header, src.Head(), 4);     // byte order and the second word as they are
    m_note = ForeignNoteArea(src);
    m_notePlaced = false;
    m_failed = false;
    DWORD first = out->dwUsed;
    CopyIFDChain(out, source, src, src.FirstIfd(), 0, patch);
    if (m_note.Valid() && !m_notePlaced && !out->bOverflow) {
        // Another maker's note stays where it was: the structure goes in
        // front of it when it fits there (the IFDs after the first one may
        // follow it, see CopyIFDChain), else it is laid out again behind.
        m_notePlaced = true;
        if (out->dwUsed > m_note.at) {
            memset(OutAt(out, first), 0, out->dwUsed - first);
            out->dwUsed = first;
            if (!PlaceNote(out, src, m_note))
                return 0;
            first = out->dwUsed;
            CopyIFDChain(out, source, src, src.FirstIfd(), 0, patch);
        } else if (!PlaceNote(out, src, m_note)) {
            return 0;
        }
    }
    Put32(OutAt(out, 4), first, src.IsIntel());
    return out->bOverflow || m_failed ? 0 : out->dwUsed;
}

bool PlaceNote(tagOUTBUF* out, const CTiffReader& src, const NoteArea& area)
{
    DWORD size = area.end - area.at;
    const BYTE* note = src.At(area.at, size);
    if (!note || out->dwUsed > area.at || !OutAppend(out, area.at - out->dwUsed))
        return false;
    BYTE* dst = OutAppend(out, size, true);
    if (!dst)
        return false;
    memcpy(dst, note, size);
    return true;
}

void CTagCopier::CopyIFDChain(tagOUTBUF* out, const CTiffFormat* tiff, const CSourceTiff& src,
                              const BYTE* srcIfd, DWORD parentTag, const tagTAGNODE* patch)
{
    BOOL intel = src.IsIntel();
    std::vector<DWORD> visited;
    for (int step = 0; step < CHAIN_LIMIT && !out->bOverflow; ++step) {
        if (srcIfd) {
            DWORD at = src.OffsetOf(srcIfd);
            if (std::find(visited.begin(), visited.end(), at) != visited.end())
                return;
            visited.push_back(at);
        }
        // 1: the source's entries and the patch nodes it lacks. A source
        // entry of a pointer tag that names no directory gives way to the
        // patch's pointer of that tag.
        WORD srcCount = srcIfd ? src.U16(srcIfd) : 0;
        std::vector<const tagTAGNODE*> added;
        std::vector<bool> replaced(srcCount, false);
        for (const tagTAGNODE* n = patch; n && !IsEndNode(n); ++n) {
            const BYTE* e = src.FindEntry(srcIfd, static_cast<WORD>(n->dwTag));
            if (e && IsPointerTag(n->dwTag, parentTag) && !src.SubIfd(e))
                replaced[(e - srcIfd - 2) / 12] = true;
            else if (e)
                continue;
            added.push_back(n);
        }
        DWORD count = srcCount + static_cast<DWORD>(added.size());
        DWORD ifd = out->dwUsed;
        if (!OutAppend(out, 12 * count + 6))
            return;
        Put16(OutAt(out, ifd), static_cast<WORD>(count), intel);
        // 2: source entries in their order, then the added patch nodes.
        std::vector<bool> dropped(count, false);
        for (WORD i = 0; i < srcCount; ++i)
            dropped[i] = replaced[i] || !CopyEntry(out, WrittenEntry(ifd, i), tiff, src,
                                                   srcIfd + 2 + 12 * i, parentTag, patch);
        for (size_t k = 0; k < added.size(); ++k)
            WriteTemplateEntry(out, WrittenEntry(ifd, srcCount + static_cast<DWORD>(k)), intel,
                               parentTag, added[k]);
        // 3-4: the entries left out go once the hook has seen the IFD in
        // source order; the IFD keeps its room, the link follows the rest.
        OnIFDWritten(out, intel, ifd, parentTag, src, srcIfd);
        count = RemoveEntries(out, ifd, count, dropped, intel);
        SortWrittenIfd(out, ifd, intel);
        // 5: the next IFD of the chain, copied without a patch list; when
        // the first IFD and its sub-IFDs fit in front of a kept note, the
        // note is placed now and the rest (IFD1, a thumbnail) follows it.
        const BYTE* next = srcIfd ? src.NextIfd(srcIfd) : NULL;
        if (next && parentTag == 0 && m_note.Valid() && !m_notePlaced && !out->bOverflow &&
            out->dwUsed <= m_note.at)
            m_notePlaced = PlaceNote(out, src, m_note);
        DWORD link = ifd + 2 + 12 * count;
        Put32(OutAt(out, link), next && !out->bOverflow ? out->dwUsed : 0, intel);
        if (!next)
            return;
        srcIfd = next;
        patch = NULL;
    }
}

bool CTagCopier::CopyEntry(tagOUTBUF* out, DWORD entry, const CTiffFormat* tiff,
                           const CSourceTiff& src, const BYTE* srcEntry, DWORD parentTag,
                           const tagTAGNODE* patch)
{
    BOOL intel = src.IsIntel();
    if (m_hook &&
        m_hook(out, reinterpret_cast<IIF_EXIF::tagIFDE*>(OutAt(out, entry)), intel, tiff,
               reinterpret_cast<const IIF_EXIF::tagIFDE*>(srcEntry), parentTag, patch, m_context))
        return true;
    WORD tag = src.U16(srcEntry);
    memcpy(OutAt(out, entry), srcEntry, 4);     // tag and type as they are
    // Only an entry of a pointer's form that names a directory is
    // followed; one of that form naming none is left out (its offset would
    // name something else in the copy), any other is copied as it stands.
    const BYTE* sub = IsPointerTag(tag, parentTag) ? src.SubIfd(srcEntry) : NULL;
    if (!sub && IsStrayPointer(src, srcEntry, parentTag))
        return false;
    if (sub) {
        if (src.Type(srcEntry) != IFDE_TYPE_LONG && src.Type(srcEntry) != 13)
            Put16(OutAt(out, entry + 2), IFDE_TYPE_LONG, intel);     // a SHORT cannot hold any offset
        Put32(OutAt(out, entry + 4), 1, intel);
        Put32(OutAt(out, entry + 8), out->dwUsed, intel);
        CopyIFDChain(out, tiff, src, sub, tag, Child(patch, tag));
        return true;
    }
    if (tag == TAG_MAKER_NOTE && parentTag == TAG_EXIF_IFD && m_note.Valid() &&
        src.U32(srcEntry + 8) == m_note.at) {
        memcpy(OutAt(out, entry + 4), srcEntry + 4, 8);     // count and offset: it stays put
        return true;
    }
    if (tag == TAG_MAKER_NOTE && parentTag == TAG_EXIF_IFD) {
        DWORD at = src.U32(srcEntry + 8);
        const BYTE* header = src.At(at, 8);
        if (CTiffReader::IsOwnMakerNote(header, 8) && at <= 0xFFFFFFFFu - 8) {
            DWORD start = out->dwUsed;
            BYTE* copy = OutAppend(out, 8);
            if (!copy)
                return true;
            memcpy(copy, header, 8);
            CopyIFDChain(out, tiff, src, src.Ifd(at + 8), TAG_MAKER_NOTE,
                         Child(patch, TAG_MAKER_NOTE));
            // The count covers the maker note as written.
            Put32(OutAt(out, entry + 4), out->dwUsed - start, intel);
            Put32(OutAt(out, entry + 8), start, intel);
            return true;
        }
    }
    return CopySourceValue(out, entry, intel, src, srcEntry, true);
}

// Strips of the main chain's IFDs follow the structure, with their offsets
// rewritten.
void CTiffCopier::OnIFDWritten(tagOUTBUF* out, BOOL intel, DWORD writtenIfd, DWORD parentTag,
                               const CSourceTiff& src, const BYTE* srcIfd)
{
    if (parentTag != 0 || !srcIfd)
        return;
    StripTable strips;
    if (!ReadStripTable(src, srcIfd, &strips))
        return;
    const std::vector<DWORD>& offsets = strips.offsets;
    const std::vector<DWORD>& counts = strips.counts;
    std::vector<DWORD> placed;
    for (size_t i = 0; i < offsets.size() && i < counts.size(); ++i) {
        const BYTE* strip = src.At(offsets[i], counts[i]);
        DWORD at = out->dwUsed;
        BYTE* dst = strip ? OutAppend(out, counts[i]) : NULL;
        if (!dst) {
            // A picture cut short is not rewritten: its file stays as it is.
            m_failed = true;
            break;
        }
        memcpy(dst, strip, counts[i]);
        placed.push_back(at);
    }
    PutEntryIntegers(out, WrittenEntryOf(writtenIfd, srcIfd, strips.offsetsEntry), intel, placed);
}

// The JPEG thumbnail an IFD of the main chain points at.
void CJpegCopier::OnIFDWritten(tagOUTBUF* out, BOOL intel, DWORD writtenIfd, DWORD parentTag,
                               const CSourceTiff& src, const BYTE* srcIfd)
{
    if (parentTag != 0 || !srcIfd)
        return;
    const BYTE* format = src.FindEntry(srcIfd, TAG_JPEG_IF_OFFSET);
    if (!format)
        return;
    const BYTE* lengthEntry = src.FindEntry(srcIfd, TAG_JPEG_IF_BYTE_COUNT);
    DWORD length = lengthEntry ? src.U32(lengthEntry + 8) : 0;
    if (lengthEntry && src.U16(lengthEntry + 2) == IFDE_TYPE_SHORT)
        length = src.U16(lengthEntry + 8);
    const BYTE* thumb = src.At(src.U32(format + 8), length);
    DWORD entry = WrittenEntryOf(writtenIfd, srcIfd, format);
    DWORD at = out->dwUsed;
    BYTE* dst = thumb ? OutAppend(out, length) : NULL;
    if (!dst && length) {
        Put32(OutAt(out, entry + 8), 0, intel);
        return;
    }
    if (length)
        memcpy(dst, thumb, length);
    Put32(OutAt(out, entry + 8), at, intel);
}

DWORD CTagCopier::CopyJpeg(tagOUTBUF* out, const BYTE* data, UINT64 size, const tagTAGNODE* patch,
                           TAGENTRYHOOK hook, void* context)
{
    m_hook = hook;
    m_context = context;
    m_rootPatch = patch;
    // The segment that the readers take for the Exif block is the one
    // rebuilt; any other APP1 is carried as it is.
    ExifSegment exif;
    const BYTE* exifMarker = FindExifSegment(data, size, &exif) ? exif.marker : NULL;
    UINT64 pos = 0;
    while (pos + 2 <= size && !out->bOverflow) {
        const BYTE* p = data + pos;
        WORD marker = BE16(p);
        if (marker == 0xFFD9) {
            // The end of the picture and whatever the file holds behind it
            // (a camera's larger preview, for one).
            UINT64 rest = size - pos;
            BYTE* tail = rest <= 0xFFFFFFFFu ? OutAppend(out, static_cast<DWORD>(rest)) : NULL;
            if (!tail)
                return 0;
            memcpy(tail, p, static_cast<size_t>(rest));
            return out->dwUsed;
        }
        if (p[0] != 0xFF || (marker >= 0xFFD0 && marker <= 0xFFD7) || marker == 0xFF00 ||
            marker == 0xFFFF) {
            // Scan data (restart markers and fill bytes included) up to the
            // next marker that begins a segment.
            UINT64 q = pos + 1;
            while (q + 1 < size && !(data[q] == 0xFF && data[q + 1] != 0x00 &&
                                     data[q + 1] != 0xFF &&
                                     !(data[q + 1] >= 0xD0 && data[q + 1] <= 0xD7)))
                ++q;
            if (q + 1 >= size)
                return 0;
            BYTE* dst = OutAppend(out, static_cast<DWORD>(q - pos));
            if (!dst)
                return 0;
            memcpy(dst, p, static_cast<size_t>(q - pos));
            pos = q;
            continue;
        }
        if (marker == 0xFFD8) {
            BYTE* soi = OutAppend(out, 2);
            if (!soi)
                return 0;
            memcpy(soi, p, 2);
            pos += 2;
            continue;
        }
        if (pos + 4 > size)
            return 0;
        DWORD length = BE16(p + 2);
        if (length < 2 || pos + 2 + length > size)
            return 0;
        const BYTE* body = p + 4;
        DWORD bodySize = length - 2;
        if (p == exifMarker) {
            if (!CopyExifSegment(out, exif, bodySize, patch, hook, context))
                return 0;
        } else if (marker == 0xFFEC) {
            DWORD start = out->dwUsed;
            BYTE* head = OutAppend(out, 4);
            if (!head)
                return 0;
            memcpy(head, p, 2);
            if (!CopyJfifText(out, body, bodySize, patch))
                return 0;
            DWORD segment = out->dwUsed - start - 2;
            if (segment > 0xFFFF)
                return 0;
            head = OutAt(out, start);
            head[2] = static_cast<BYTE>(segment >> 8);
            head[3] = static_cast<BYTE>(segment);
        } else {
            BYTE* dst = OutAppend(out, length + 2);
            if (!dst)
                return 0;
            memcpy(dst, p, length + 2);
        }
        pos += 2 + length;
    }
    return 0;
}

bool CTagCopier::CopyExifSegment(tagOUTBUF* out, const ExifSegment& exif, DWORD bodySize,
                                 const tagTAGNODE* patch, TAGENTRYHOOK hook, void* context)
{
    DWORD start = out->dwUsed;
    BYTE* head = OutAppend(out, 10);
    if (!head || bodySize < 6)
        return false;
    memcpy(head, exif.marker, 2);
    memcpy(head + 4, "Exif\0\0", 6);
    CTiffFormat tiff;
    if (tiff.SetImgFormat(const_cast<BYTE*>(exif.tiff), exif.tiffSize) != S_OK) {
        // A TIFF block that cannot be read is carried as it is.
        BYTE* rest = OutAppend(out, bodySize - 6);
        if (!rest)
            return false;
        memcpy(rest, exif.marker + 10, bodySize - 6);
    } else {
        tagOUTBUF sub = OutSub(out);
        CopyTiff(&sub, &tiff, patch, hook, context);
        OutJoin(out, sub);
    }
    DWORD segment = out->dwUsed - start - 2;
    if (segment > 0xFFFF || out->bOverflow)
        return false;
    head = OutAt(out, start);
    head[2] = static_cast<BYTE>(segment >> 8);
    head[3] = static_cast<BYTE>(segment);
    return true;
}

// The camera text: "[picture info]" TimeDate gets the patch's date as
// seconds (read back as UTC it gives the same clock time), and the comment
// field of the "[user]" block gets the patch's comment.
bool CTagCopier::CopyJfifText(tagOUTBUF* out, const BYTE* body, DWORD size,
                              const tagTAGNODE* patch)
{
    // The date and comment nodes are the children of the Exif pointer node
    // that heads the patch list.
    const tagTAGNODE* nodes =
        patch && patch->dwTag == TAG_EXIF_IFD ? static_cast<const tagTAGNODE*>(patch->pValue) : NULL;
    const tagTAGNODE* date = nodes && !IsEndNode(nodes) && nodes->dwTag == TAG_DATE_TIME_ORIGINAL ? nodes : NULL;
    const tagTAGNODE* next = date ? nodes + 1 : nodes;
    const tagTAGNODE* comment = next && !IsEndNode(next) && next->dwTag == TAG_USER_COMMENT ? next : NULL;

    const BYTE* end = body + size;
    const BYTE* maker = static_cast<const BYTE*>(memchr(body, 0, size));
    const BYTE* text = maker ? maker + 1 : end;
    const BYTE* textEnd = text < end ? static_cast<const BYTE*>(memchr(text, 0, end - text)) : NULL;
    if (!textEnd)
        textEnd = end;

    struct Edit {
        const BYTE* from;
        const BYTE* to;     // the source bytes replaced
        std::string with;
    };
    std::vector<Edit> edits;
    if (date && date->pValue) {
        const BYTE* section = Find(text, textEnd, "[picture info]");
        const BYTE* key = section ? Find(section, textEnd, "TimeDate") : NULL;
        long long t = SecondsOfDate(static_cast<const char*>(date->pValue));
        if (key && t >= 0) {
            const BYTE* v = key + 8;
            if (v < textEnd && *v == '=')
                ++v;
            const BYTE* e = v;
            while (e < textEnd && *e != '\r' && *e != '\n')
                ++e;
            edits.push_back({v, e, std::to_string(t)});
        }
    }
    if (comment && comment->pValue) {
        const BYTE* key = Find(text, textEnd, "[user]");
        const BYTE* P = key ? key + 6 : NULL;
        if (P && P < end && *P == '=')
            ++P;
        if (P && P < end && *P != 0 && static_cast<DWORD>(end - P) >= *P) {
            DWORD L = *P;
            std::string block(reinterpret_cast<const char*>(P), L);
            DWORD from = std::min<DWORD>(18, L), to = std::min<DWORD>(136, L);
            std::fill(block.begin() + from, block.begin() + to, '\0');
            const char* c = static_cast<const char*>(comment->pValue);
            size_t n = std::min<size_t>(strlen(c), to > from ? to - from - 1 : 0);
            block.replace(from, n, c, n);
            edits.push_back({P, P + L, block});
        }
    }
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.from < b.from; });
    const BYTE* p = body;
    for (const Edit& e : edits) {
        if (e.from < p)
            continue;       // overlapping edits: the first one wins
        BYTE* dst = OutAppend(out, static_cast<DWORD>(e.from - p + e.with.size()));
        if (!dst)
            return false;
        memcpy(dst, p, e.from - p);
        memcpy(dst + (e.from - p), e.with.data(), e.with.size());
        p = e.to;
    }
    BYTE* dst = OutAppend(out, static_cast<DWORD>(end - p));
    if (!dst && end > p)
        return false;
    memcpy(dst, p, end - p);
    return true;
}

HRESULT InheritCopyTiffFile(IIF_EXIF::tagOUTBUF* out, const CImgFormat* source,
                            const IIF_EXIF::tagTAGNODE* patch, TAGENTRYHOOK hook, void* context)
{
    if (!source || !OutReserve(out, COPY_RESERVE))
        return E_FAIL;
    CTiffFormat tiff;
    if (tiff.SetImgFormat(*source) != S_OK)
        return E_FAIL;
    CTiffCopier copier;
    return copier.CopyTiff(out, &tiff, patch, hook, context) ? S_OK : E_FAIL;
}

HRESULT InheritCopyJpegFile(IIF_EXIF::tagOUTBUF* out, const CImgFormat* source,
                            const IIF_EXIF::tagTAGNODE* patch, TAGENTRYHOOK hook, void* context)
{
    if (!source || !source->GetBaseAddr() || !OutReserve(out, COPY_RESERVE))
        return E_FAIL;
    CJpegCopier copier;
    DWORD n = copier.CopyJpeg(out, static_cast<const BYTE*>(source->GetBaseAddr()),
                              source->GetDataSize(), patch, hook, context);
    return n ? S_OK : E_FAIL;
}
