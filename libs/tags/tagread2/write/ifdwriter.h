// The IFD writers: a template merged with a source picture's IFDs, or a
// template alone, laid out behind each other in an output block.
#ifndef TAGREAD2_IFDWRITER_H
#define TAGREAD2_IFDWRITER_H

#include "outbuf.h"

// Bounded access to a source picture's TIFF structure: every offset is
// checked against the data before it is read.
class CSourceTiff {
public:
    CSourceTiff() : m_head(NULL), m_size(0), m_intel(TRUE) {}
    explicit CSourceTiff(const CTiffFormat* tiff);

    bool IsValid() const { return m_head != NULL; }
    BOOL IsIntel() const { return m_intel; }
    const BYTE* Head() const { return m_head; }
    UINT64 Size() const { return m_size; }
    WORD U16(const BYTE* p) const;
    DWORD U32(const BYTE* p) const;
    // n bytes at offset from the header, or null when they leave the data.
    const BYTE* At(DWORD offset, UINT64 n) const;
    // The IFD at offset when its count and entries lie inside; else null.
    const BYTE* Ifd(DWORD offset) const;
    const BYTE* IfdFromPointer(const void* ifd) const;
    DWORD OffsetOf(const BYTE* p) const { return static_cast<DWORD>(p - m_head); }
    // The entry of tag in an IFD, or null.
    const BYTE* FindEntry(const BYTE* ifd, WORD tag) const;
    // The next IFD of the chain, or null.
    const BYTE* NextIfd(const BYTE* ifd) const;
    // The value of an entry whose bytes lie inside the data (inline when at
    // most 4 bytes), or null; bytes is count x the element size.
    const BYTE* Value(const BYTE* entry, UINT64* bytes) const;
    // Exif version of IFD0's Exif IFD as four characters; "0000" without.
    void ExifVersion(char version[4]) const;

private:
    const BYTE* m_head;
    UINT64 m_size;
    BOOL m_intel;
};

// The byte size of one value of a TIFF field type (FLOAT 4, DOUBLE 8).
unsigned ElementSize(WORD type);
// The maker's own maker-note header "NORVA" and a zero, with case.
bool IsOwnMakerNote(const BYTE* data, UINT64 size);

void WriteMergedIFD(tagOUTBUF* out, const tagTAGNODE* tmpl, const tagTAGNODE* exclusions,
                    BOOL intel, const CTiffFormat* source, const IIF_EXIF::tagIFD* sourceIfd,
                    DWORD parentTag);
void WriteTemplateIFD(tagOUTBUF* out, BOOL intel, DWORD parentTag, const tagTAGNODE* nodes);
// entry: offset of the 12-byte entry in out.
void WriteTemplateEntry(tagOUTBUF* out, DWORD entry, BOOL intel, DWORD parentTag,
                        const tagTAGNODE* node);
// The value writer of the node's type for an entry whose tag and type are
// written.
void WriteNodeValue(tagOUTBUF* out, DWORD entry, BOOL intel, const tagTAGNODE* node);
// Copies a source entry's count and value into the written entry, in the
// target byte order. even: out-of-line values advance the end to even.
void CopySourceValue(tagOUTBUF* out, DWORD entry, BOOL intel, const CSourceTiff& source,
                     const BYTE* sourceEntry, bool even);
// Sorts the entries of a written IFD by the low 16 bits of their tags.
void SortWrittenIfd(tagOUTBUF* out, DWORD ifd, BOOL intel);

bool IsPointerTag(DWORD tag, DWORD parentTag);

#endif
