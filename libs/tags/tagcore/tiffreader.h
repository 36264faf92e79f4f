// The bounded reader of TIFF structures that the tag libraries share: a
// file, the body of an Exif segment, a camera raw header. Every offset and
// count is checked against the data (64-bit sums, so nothing overflows)
// before a byte is read; what would lie outside counts as missing.
#ifndef TAGCORE_TIFFREADER_H
#define TAGCORE_TIFFREADER_H

#include <windows.h>
#include <vector>
#include "tifftags.h"

class CTiffReader {
public:
    CTiffReader() : m_head(NULL), m_size(0), m_intel(TRUE) {}
    // head: the "II" or "MM" of the header; size: the bytes from there that
    // belong to the structure (an Exif segment's, not the file's).
    CTiffReader(const void* head, UINT64 size);

    // "II" or "MM" and, in that order, the magic 42 (TIFF), 0x4F52 or
    // 0x5352 (camera raw headers).
    static bool IsTiffHeader(const void* data, UINT64 size);
    // The byte size of one value of a field type; 0 for an unknown type.
    // FLOAT is 4 bytes and DOUBLE 8, as for every reader and writer here.
    static unsigned ElementSize(WORD type);

    bool IsValid() const { return m_head != NULL; }
    BOOL IsIntel() const { return m_intel; }
    const BYTE* Head() const { return m_head; }
    UINT64 Size() const { return m_size; }
    WORD U16(const void* p) const;
    DWORD U32(const void* p) const;
    bool InData(UINT64 offset, UINT64 n) const { return offset <= m_size && n <= m_size - offset; }
    // n bytes at offset from the header, or null when they leave the data.
    const BYTE* At(UINT64 offset, UINT64 n) const { return m_head && InData(offset, n) ? m_head + offset : NULL; }
    DWORD OffsetOf(const void* p) const { return static_cast<DWORD>(static_cast<const BYTE*>(p) - m_head); }

    // IFD0, or null.
    const BYTE* FirstIfd() const { return m_head ? Ifd(U32(m_head + 4)) : NULL; }
    // The IFD at offset when its count and its entries lie inside; else
    // null. Offset 0 is no IFD. A missing next-IFD link ends the chain.
    const BYTE* Ifd(DWORD offset) const;
    // The IFD whose first byte p is, checked like Ifd.
    const BYTE* IfdFromPointer(const void* p) const;
    // The next IFD of the chain, or null (also when the link lies outside).
    const BYTE* NextIfd(const BYTE* ifd) const;
    // The entry of tag in an IFD, or null.
    const BYTE* FindEntry(const BYTE* ifd, WORD tag) const;
    WORD Tag(const BYTE* entry) const { return U16(entry); }
    WORD Type(const BYTE* entry) const { return U16(entry + 2); }
    DWORD Count(const BYTE* entry) const { return U32(entry + 4); }
    // The entry's values when all of them lie inside the data (inline when
    // at most 4 bytes), or null; bytes is count x the element size.
    const BYTE* Value(const BYTE* entry, UINT64* bytes) const;
    // True when the entry's type has values, its count is not 0 and its
    // values do not all lie inside the data (a file cut short, a bad
    // offset): there is nothing whole to carry.
    bool ValueOutside(const BYTE* entry) const;
    // Up to max values of a BYTE, SHORT or LONG entry as integers; empty
    // for another type or a value outside the data.
    std::vector<DWORD> Integers(const BYTE* entry, size_t max) const;
    // The first value of a BYTE, SHORT or LONG entry; false otherwise.
    bool Integer(const BYTE* entry, DWORD* value) const;
    // The IFD that a pointer entry (Exif, GPS, interoperability) names, when
    // the entry has the form of a pointer (IsPointerForm) and names a
    // plausible directory inside the data (PlausibleIfd); else null. An
    // entry of another form is no pointer, whatever its tag.
    const BYTE* SubIfd(const BYTE* entry) const;
    // One integer value, the form that readers follow as an offset: LONG or
    // IFD as the format says, SLONG or SHORT as some cameras write it.
    static bool IsPointerForm(WORD type, DWORD count);
    // The IFD at offset when it holds at least one entry and most of its
    // entries are of known types; else null.
    const BYTE* PlausibleIfd(DWORD offset) const;
    // The maker note's IFD: the maker's header "NORVA", a zero (case
    // ignored, as cameras of the family differ) and a nonzero version word
    // before it. Null when the header is another maker's.
    const BYTE* MakerNoteIfd(const BYTE* entry) const;
    // The maker's own header, as the writers recognise a note they may
    // rebuild: "NORVA" and a zero with case.
    static bool IsOwnMakerNote(const void* data, UINT64 size);

private:
    const BYTE* m_head;
    UINT64 m_size;
    BOOL m_intel;
};

#endif
