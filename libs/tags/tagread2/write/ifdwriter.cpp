/*
 * Builds TIFF directories (IFDs) in an output block, from template nodes merged with a source
 * picture's entries or from a template alone. A directory's room is reserved first; longer values,
 * child directories and maker notes are then appended behind it, so their offsets are read from
 * out->dwUsed just before the append. WriteMergedIFD and WriteTemplateIFD call themselves through
 * pointer tags and maker notes, with the parent tag deciding what a tag means. Positions are held
 * as offsets from the block's start. The kept note is process-wide state and has to be set before
 * the merge that uses it.
 */
#include "ifdwriter.h"
#include "../tagread2_internal.h"
#include <tifftags.h>
#include "tagtables.h"
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

using IIF_EXIF::TAGNODE_CUT;
using IIF_EXIF::TAGNODE_END;

namespace {

const int CHAIN_LIMIT = 64;     // IFDs followed along one chain at most
// The note a build keeps at its offset (SetMergeKeptNote).
NoteArea g_keptNote;

// --- source access -------------------------------------------------------

// Copies count elements of size bytes, turning each into the target order.
void CopyElements(BYTE* dst, const BYTE* src, DWORD count, unsigned size, WORD type,
                  bool swap)
{
    if (!swap || size == 1) {
        memcpy(dst, src, static_cast<size_t>(count) * size);
        return;
    }
    for (DWORD i = 0; i < count; ++i, src += size, dst += size) {
        // A double is one 8-byte number and is reversed whole. A rational is two 4-byte numbers
        // that keep their places: 00 00 00 01 00 00 00 0A becomes 01 00 00 00 0A 00 00 00.
        if (size == 8 && type == IFDE_TYPE_DOUBLE) {
            for (int k = 0; k < 8; ++k)
                dst[k] = src[7 - k];
        } else {
            // 2- and 4-byte values, and both halves of a rational.
            for (unsigned half = 0; half < size; half += (size == 8 ? 4 : size))
                for (unsigned k = 0, w = size == 8 ? 4 : size; k < w; ++k)
                    dst[half + k] = src[half + w - 1 - k];
        }
    }
}

// --- value texts -----------------------------------------------------------

std::vector<std::string> Tokens(const char* text)
{
    std::vector<std::string> out;
    std::string t;
    for (const char* p = text; ; ++p) {
        // The terminating zero counts as a separator too, so the last token is stored before the
        // loop ends. Runs of spaces give no empty tokens, and a blank text gives an empty list.
        if (*p == ' ' || *p == 0) {
            if (!t.empty())
                out.push_back(t);
            t.clear();
            if (*p == 0)
                break;
        } else {
            t += *p;
        }
    }
    return out;
}

// A C integer with base 0, as a signed 32-bit number (clamped).
LONG TokenNumber(const std::string& t)
{
    // Base 0 reads "0x1F" as 31 and "010" as octal 8; text that is no number gives 0. "4294967295"
    // is clamped to 2147483647, while "-1" becomes 0xFFFFFFFF once a caller casts it to DWORD.
    long long v = strtoll(t.c_str(), NULL, 0);
    return static_cast<LONG>(std::max<long long>(std::min<long long>(v, LONG_MAX), LONG_MIN));
}

// Fills bytes 4 to 11 of a 12-byte entry. Tag and type, in bytes 0 to 3, are the caller's to
// write.
void PutEntry(tagOUTBUF* out, DWORD entry, DWORD count, DWORD value, BOOL intel)
{
    Put32(OutAt(out, entry + 4), count, intel);
    Put32(OutAt(out, entry + 8), value, intel);
}

// Where a value of n bytes goes: the entry's value field when it fits,
// else the end of the block (whose offset the entry then holds).
BYTE* PlaceValue(tagOUTBUF* out, DWORD entry, DWORD count, DWORD n, BOOL intel, bool even)
{
    // The field is zeroed before the caller writes into it, so a short value sits at its start
    // with zeros behind: one SHORT 5 in Intel order gives 05 00 00 00.
    if (n <= 4) {
        PutEntry(out, entry, count, 0, intel);
        return OutAt(out, entry + 8);
    }
    // Taken before the append, because this is the offset the entry must hold.
    DWORD at = out->dwUsed;
    BYTE* p = OutAppend(out, n, even);
    if (!p) {
        // Without room the entry ends up with count 0, and the null result tells the caller to
        // write no value.
        PutEntry(out, entry, 0, 0, intel);
        return NULL;
    }
    PutEntry(out, entry, count, at, intel);
    return p;
}

}

// --- CSourceTiff -------------------------------------------------------------

CSourceTiff::CSourceTiff(const CTiffFormat* tiff)
    : CTiffReader(tiff ? tiff->GetTiffHeader() : NULL, tiff ? tiff->GetDataSize() : 0)
{
}

void CSourceTiff::ExifVersion(char version[4]) const
{
    // Set first, so that a lookup that fails on the way leaves "0000", which ranks below "0220" in
    // WriteMergedIFD. The four characters have no terminating zero.
    memcpy(version, "0000", 4);
    const BYTE* exif = SubIfd(FindEntry(FirstIfd(), TAG_EXIF_IFD));
    const BYTE* e = FindEntry(exif, TAG_EXIF_VERSION);
    UINT64 n;
    const BYTE* v = e ? Value(e, &n) : NULL;
    if (v && n >= 4)
        memcpy(version, v, 4);
}

bool IsPointerTag(DWORD tag, DWORD parentTag)
{
    // The same tag under another parent is an ordinary value. Chained IFDs after IFD0 keep
    // parentTag 0, so Exif and GPS pointers are followed there too.
    return ((tag == TAG_EXIF_IFD || tag == TAG_GPS_IFD) && parentTag == 0) ||
           (tag == TAG_INTEROP_IFD && parentTag == TAG_EXIF_IFD);
}

bool IsStrayPointer(const CTiffReader& source, const BYTE* entry, DWORD parentTag)
{
    // A pointer tag with another type or count is not stray; the merge copies it as a plain value.
    return IsPointerTag(source.Tag(entry), parentTag) &&
           CTiffReader::IsPointerForm(source.Type(entry), source.Count(entry)) && !source.SubIfd(entry);
}

// --- value writers -----------------------------------------------------------

void WriteNodeValue(tagOUTBUF* out, DWORD entry, BOOL intel, const tagTAGNODE* node)
{
    const char* text = static_cast<const char*>(node->pValue);
    // WriteMergedIFD leaves out nodes without a value, but WriteTemplateIFD passes them on, and
    // they become entries with count 0.
    if (!text) {
        PutEntry(out, entry, 0, 0, intel);
        return;
    }
    if (node->dwType == IFDE_TYPE_ASCII) {
        // The count includes the terminating zero: "abc" counts 4 and stays in the entry, "abcd"
        // counts 5 and goes behind.
        DWORD n = static_cast<DWORD>(strlen(text)) + 1;
        if (BYTE* p = PlaceValue(out, entry, n, n, intel, true))
            memcpy(p, text, n);
        return;
    }
    std::vector<std::string> tokens = Tokens(text);
    DWORD count = static_cast<DWORD>(tokens.size());
    switch (node->dwType) {
    case IFDE_TYPE_BYTE: case IFDE_TYPE_SBYTE: case IFDE_TYPE_UNDEFINED:
        if (BYTE* p = PlaceValue(out, entry, count, count, intel, true))
            for (DWORD i = 0; i < count; ++i)
                p[i] = static_cast<BYTE>(TokenNumber(tokens[i]));
        break;
    case IFDE_TYPE_SHORT: case IFDE_TYPE_SSHORT:
        if (BYTE* p = PlaceValue(out, entry, count, 2 * count, intel, false))
            for (DWORD i = 0; i < count; ++i)
                Put16(p + 2 * i, static_cast<WORD>(TokenNumber(tokens[i])), intel);
        break;
    case IFDE_TYPE_LONG: case IFDE_TYPE_SLONG:
        if (BYTE* p = PlaceValue(out, entry, count, 4 * count, intel, false))
            for (DWORD i = 0; i < count; ++i)
                Put32(p + 4 * i, static_cast<DWORD>(TokenNumber(tokens[i])), intel);
        break;
    case IFDE_TYPE_RATIONAL: case IFDE_TYPE_SRATIONAL: {
        // Never inline: a rational is 8 bytes.
        DWORD at = out->dwUsed;
        BYTE* p = OutAppend(out, 8 * count);
        if (!p) {
            PutEntry(out, entry, 0, 0, intel);
            break;
        }
        PutEntry(out, entry, count, at, intel);
        for (DWORD i = 0; i < count; ++i) {
            const std::string& t = tokens[i];
            // "1/60" gives 1 and 60. Without a slash the whole token is the numerator, so "5" is
            // stored as 5/1.
            size_t slash = t.find('/');
            LONG num = TokenNumber(t.substr(0, slash));
            LONG den = slash == std::string::npos ? 1 : TokenNumber(t.substr(slash + 1));
            Put32(p + 8 * i, static_cast<DWORD>(num), intel);
            Put32(p + 8 * i + 4, static_cast<DWORD>(den), intel);
        }
        break;
    }
    default:
        // FLOAT and DOUBLE nodes end here as well: a template cannot supply their values, though
        // CopySourceValue can carry them from a source.
        PutEntry(out, entry, 0, 0, intel);
        break;
    }
}

// FLOAT and DOUBLE values are carried like any other; an ASCII value
// without its terminating zero gets one, and its count counts it.
bool CopySourceValue(tagOUTBUF* out, DWORD entry, BOOL intel, const CSourceTiff& source,
                     const BYTE* sourceEntry, bool even)
{
    WORD type = source.U16(sourceEntry + 2);
    DWORD count = source.U32(sourceEntry + 4);
    unsigned size = CTiffReader::ElementSize(type);
    UINT64 bytes;
    const BYTE* value = source.Value(sourceEntry, &bytes);
    // Tested before the entry is touched, as false promises that nothing was written. The size
    // limit also lets bytes fit a DWORD with one more added.
    if (source.ValueOutside(sourceEntry) || bytes > 0x7FFFFFFF)
        return false;
    if (!value || count == 0 || size == 0) {
        // No values: the count as it stands (an unknown type's too).
        PutEntry(out, entry, count, 0, intel);
        return true;
    }
    DWORD n = static_cast<DWORD>(bytes);
    // "AB" stored with count 2 is written with count 3. CopyElements copies just the source's
    // elements, so the added zero has to be in the room already, as PutEntry leaves it in an
    // inline field.
    DWORD extra = (type == IFDE_TYPE_ASCII && value[n - 1] != 0) ? 1 : 0;
    BYTE* p = PlaceValue(out, entry, count + extra, n + extra, intel, even);
    if (p)
        CopyElements(p, value, count, size, type, (source.IsIntel() != 0) != (intel != 0));
    return true;
}

// --- IFDs ------------------------------------------------------------------------

namespace {

// An entry of the directory being merged. Either node or entry is set, and that pointer later
// selects how the value is written.
struct MergeNode {
    DWORD tag;
    DWORD type;
    const tagTAGNODE* node;     // a template node, or null
    const BYTE* entry;          // a source entry, or null
};

const tagTAGNODE* ExclusionNode(const tagTAGNODE* exclusions, DWORD tag)
{
    for (const tagTAGNODE* n = exclusions; n && !IsEndNode(n); ++n)
        if (n->dwTag == tag)
            return n;
    return NULL;
}

const tagTAGNODE* ChildList(const tagTAGNODE* n)
{
    // pValue is a text in ordinary nodes but a node list in pointer and maker note nodes, and in
    // an end node it is the template of the next IFD. Nothing here checks which, so the caller has
    // to know from the tag.
    return n ? static_cast<const tagTAGNODE*>(n->pValue) : NULL;
}

bool EndsWithCut(const tagTAGNODE* exclusions)
{
    if (!exclusions)
        return false;
    const tagTAGNODE* n = exclusions;
    while (!IsEndNode(n))
        ++n;
    // The list's end node carries the answer: ending in TAGNODE_CUT stops the chain after the
    // current IFD.
    return n->dwTag == TAGNODE_CUT;
}

// A usable own maker note of the source: its header, and an IFD behind it
// with at least one entry.
const BYTE* SourceMakerIfd(const CSourceTiff& src, const BYTE* entry)
{
    if (!entry)
        return NULL;
    DWORD at = src.U32(entry + 8);
    const BYTE* data = src.At(at, 8);
    // The second test keeps at + 8 from wrapping round to a small offset.
    if (!CTiffReader::IsOwnMakerNote(data, 8) || at > 0xFFFFFFFFu - 8)
        return NULL;
    const BYTE* ifd = src.Ifd(at + 8);
    return ifd && src.U16(ifd) > 0 ? ifd : NULL;
}

void WriteMakerNote(tagOUTBUF* out, DWORD entry, BOOL intel, const tagTAGNODE* tmplChild,
                    const tagTAGNODE* exclChild, const CTiffFormat* source, const BYTE* srcIfd)
{
    // The entry's count is the note's full length, known once its IFD and values are written, so
    // the entry is filled last. With start 200 the header takes 200 to 207 and the IFD begins at
    // 208; its offsets count from the block's start, not the note's.
    DWORD start = out->dwUsed;
    BYTE* header = OutAppend(out, 8);
    if (!header) {
        PutEntry(out, entry, 0, 0, intel);
        return;
    }
    memcpy(header, "NORVA", 6);
    Put16(header + 6, 1, intel);
    // With TAG_MAKER_NOTE as parent, no tag inside the note is taken for a pointer or a nested
    // note.
    WriteMergedIFD(out, tmplChild, exclChild, intel, srcIfd ? source : NULL,
                   reinterpret_cast<const IIF_EXIF::tagIFD*>(srcIfd), TAG_MAKER_NOTE);
    PutEntry(out, entry, out->dwUsed - start, start, intel);
}

}

void SortWrittenIfd(tagOUTBUF* out, DWORD ifd, BOOL intel)
{
    BYTE* p = OutAt(out, ifd);
    WORD n = Get16(p, intel);
    // Whole 12-byte entries are moved while their values stay where they are, so the offsets
    // remain right. A struct of bytes needs no alignment, as the entries start 2 bytes into the
    // IFD.
    struct Raw { BYTE b[12]; };
    Raw* entries = reinterpret_cast<Raw*>(p + 2);
    std::stable_sort(entries, entries + n, [intel](const Raw& a, const Raw& b) {
        return Get16(a.b, intel) < Get16(b.b, intel);
    });
}

void SetMergeKeptNote(const NoteArea& note) { g_keptNote = note; }

void WriteMergedIFD(tagOUTBUF* out, const tagTAGNODE* tmpl, const tagTAGNODE* exclusions,
                    BOOL intel, const CTiffFormat* source, const IIF_EXIF::tagIFD* sourceIfd,
                    DWORD parentTag)
{
    // Each pass of the loop writes one IFD of the chain. The template and the source advance
    // separately and either may run out first, while exclusions and parentTag stay the same for
    // the whole chain.
    CSourceTiff src(source);
    const BYTE* srcIfd = src.IfdFromPointer(sourceIfd);
    char version[4];
    src.ExifVersion(version);
    bool oldExif = memcmp(version, "0220", 4) < 0;
    std::vector<DWORD> visited;

    for (int step = 0; step < CHAIN_LIMIT && !out->bOverflow; ++step) {
        if (srcIfd) {
            DWORD at = src.OffsetOf(srcIfd);
            if (std::find(visited.begin(), visited.end(), at) != visited.end())
                srcIfd = NULL;      // a chain that comes back on itself ends
            else
                visited.push_back(at);
        }
        // 1-2: template nodes with a value, then the source entries kept.
        std::vector<MergeNode> nodes;
        for (const tagTAGNODE* t = tmpl; t && !IsEndNode(t); ++t)
            if (t->pValue)
                nodes.push_back({t->dwTag, t->dwType, t, NULL});
        // Fixes the range that the source tags are compared with: a template node replaces the
        // source entry of its tag, but two source entries with the same tag are both kept.
        size_t fromTemplate = nodes.size();
        WORD srcCount = srcIfd ? src.U16(srcIfd) : 0;
        for (WORD i = 0; i < srcCount; ++i) {
            const BYTE* e = srcIfd + 2 + 12 * i;
            WORD tag = src.U16(e);
            bool dropped = false;
            for (size_t k = 0; k < fromTemplate && !dropped; ++k)
                dropped = nodes[k].tag == tag;
            // An exclusion node with a list of its own excludes inside the
            // entry's IFD, not the entry.
            const tagTAGNODE* excluded = ExclusionNode(exclusions, tag);
            if (dropped || (excluded && !ChildList(excluded)))
                continue;
            // Before Exif 2.2, or with no version found, a maker note is carried over only when it
            // is the suite's own.
            if (tag == TAG_MAKER_NOTE && oldExif) {
                UINT64 n;
                const BYTE* data = src.Value(e, &n);
                if (!CTiffReader::IsOwnMakerNote(data, n))
                    continue;
            }
            // A pointer whose directory is found gets that directory rebuilt, so its value needs
            // no range check. Entries must be turned away here, before their number fixes the size
            // of the IFD.
            bool pointer = IsPointerTag(tag, parentTag) && src.SubIfd(e);
            if ((!pointer && src.ValueOutside(e)) || IsStrayPointer(src, e, parentTag))
                continue;
            nodes.push_back({tag, src.U16(e + 2), NULL, e});
        }
        // Template tags may have bits above the low 16. These are cut off when written, so the
        // order ignores them, yet the comparison above does not: 0x1010E is written as 0x010E
        // without replacing the source's 0x010E.
        std::stable_sort(nodes.begin(), nodes.end(), [](const MergeNode& a, const MergeNode& b) {
            return (a.tag & 0xFFFF) < (b.tag & 0xFFFF);
        });

        // 3-4: the IFD, then each entry's value behind it.
        DWORD n = static_cast<DWORD>(nodes.size());
        DWORD ifd = out->dwUsed;
        // 2 bytes of count, 12 per entry and 4 for the link: three entries take 42 bytes.
        // Reserving them together puts the values behind the IFD.
        if (!OutAppend(out, 12 * n + 6))
            return;
        Put16(OutAt(out, ifd), static_cast<WORD>(n), intel);
        for (DWORD i = 0; i < n; ++i) {
            const MergeNode& m = nodes[i];
            DWORD entry = ifd + 2 + 12 * i;
            Put16(OutAt(out, entry), static_cast<WORD>(m.tag), intel);
            Put16(OutAt(out, entry + 2), static_cast<WORD>(m.type), intel);
            // Looked up even when the entry comes from the template, so that the template's child
            // list is merged with the source's directory instead of replacing it.
            const BYTE* sub = IsPointerTag(m.tag, parentTag)
                                  ? src.SubIfd(src.FindEntry(srcIfd, static_cast<WORD>(m.tag)))
                                  : NULL;
            if (IsPointerTag(m.tag, parentTag) && (m.node || sub)) {
                if (m.type != IFDE_TYPE_LONG && m.type != 13)
                    Put16(OutAt(out, entry + 2), IFDE_TYPE_LONG, intel);    // a SHORT cannot hold any offset
                // Must come before the call below: the child IFD is the next thing appended, so it
                // starts at the present end.
                PutEntry(out, entry, 1, out->dwUsed, intel);
                WriteMergedIFD(out, m.node ? ChildList(m.node) : NULL,
                               ChildList(ExclusionNode(exclusions, m.tag)), intel, source,
                               reinterpret_cast<const IIF_EXIF::tagIFD*>(sub), m.tag);
            } else if (m.tag == TAG_MAKER_NOTE && parentTag == TAG_EXIF_IFD &&
                       (m.node || SourceMakerIfd(src, src.FindEntry(srcIfd, TAG_MAKER_NOTE)))) {
                WriteMakerNote(out, entry, intel, m.node ? ChildList(m.node) : NULL,
                               ChildList(ExclusionNode(exclusions, TAG_MAKER_NOTE)), source,
                               SourceMakerIfd(src, src.FindEntry(srcIfd, TAG_MAKER_NOTE)));
            } else if (m.node) {
                WriteNodeValue(out, entry, intel, m.node);
            } else if (m.tag == TAG_MAKER_NOTE && parentTag == TAG_EXIF_IFD && g_keptNote.Valid() &&
                       src.U32(m.entry + 8) == g_keptNote.at && src.IsIntel() == intel) {
                // Count and offset are repeated and no bytes are added. If the byte order changes,
                // the note is copied as a plain value instead.
                PutEntry(out, entry, src.Count(m.entry), g_keptNote.at, intel);     // it stays put
            } else {
                CopySourceValue(out, entry, intel, src, m.entry, true);
            }
        }

        // 5: the chain goes on while a template or a source IFD follows.
        const tagTAGNODE* end = tmpl;
        while (end && !IsEndNode(end))
            ++end;
        const tagTAGNODE* nextTmpl = end ? ChildList(end) : NULL;
        const BYTE* nextSrc = srcIfd ? src.NextIfd(srcIfd) : NULL;
        // The link follows the last entry, at ifd + 38 for three entries. It is filled after the
        // values because the next IFD starts where they end.
        DWORD link = ifd + 2 + 12 * n;
        if (EndsWithCut(exclusions) || (!nextTmpl && !nextSrc) || out->bOverflow) {
            Put32(OutAt(out, link), 0, intel);
            return;
        }
        Put32(OutAt(out, link), out->dwUsed, intel);
        tmpl = nextTmpl;
        srcIfd = nextSrc;
    }
}

void WriteTemplateEntry(tagOUTBUF* out, DWORD entry, BOOL intel, DWORD parentTag,
                        const tagTAGNODE* node)
{
    Put16(OutAt(out, entry), static_cast<WORD>(node->dwTag), intel);
    Put16(OutAt(out, entry + 2), static_cast<WORD>(node->dwType), intel);
    if (IsPointerTag(node->dwTag, parentTag)) {
        // As in the merge, the offset is stored before the child IFD is appended at it.
        PutEntry(out, entry, 1, out->dwUsed, intel);
        WriteTemplateIFD(out, intel, node->dwTag, ChildList(node));
    } else if (node->dwTag == TAG_MAKER_NOTE && parentTag == TAG_EXIF_IFD) {
        // Goes through WriteMergedIFD without a source, so nodes without a value are dropped
        // inside the note, unlike in WriteTemplateIFD.
        WriteMakerNote(out, entry, intel, ChildList(node), NULL, NULL, NULL);
    } else {
        WriteNodeValue(out, entry, intel, node);
    }
}

void WriteTemplateIFD(tagOUTBUF* out, BOOL intel, DWORD parentTag, const tagTAGNODE* nodes)
{
    DWORD n = 0;
    // Nodes without a value are counted too, as each gets an entry.
    for (const tagTAGNODE* t = nodes; t && !IsEndNode(t); ++t)
        ++n;
    DWORD ifd = out->dwUsed;
    if (!OutAppend(out, 12 * n + 6))
        return;
    Put16(OutAt(out, ifd), static_cast<WORD>(n), intel);
    for (DWORD i = 0; i < n; ++i)
        WriteTemplateEntry(out, ifd + 2 + 12 * i, intel, parentTag, nodes + i);
    // A template written alone is a single IFD; a further template behind its end node is not
    // followed.
    Put32(OutAt(out, ifd + 2 + 12 * n), 0, intel);
    // Comes last, since the entries are filled by their position in the node list.
    SortWrittenIfd(out, ifd, intel);
}
