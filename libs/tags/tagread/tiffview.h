// A read-only view of the TIFF structure inside an information block: the
// header, IFDs reached by key paths, and entry values in the header's byte
// order. Nothing is read outside the block; what would lie outside counts
// as missing.
#ifndef TAGREAD_TIFFVIEW_H
#define TAGREAD_TIFFVIEW_H

#include <windows.h>
#include <cstddef>
#include <tiffreader.h>

// Keys of a path that are no tags.
const DWORD TAGREAD_NEXTIFD = 0x10000;   // the next IFD of the chain

// TIFF field types.
enum {
    TIFF_BYTE = 1, TIFF_ASCII = 2, TIFF_SHORT = 3, TIFF_LONG = 4,
    TIFF_RATIONAL = 5, TIFF_SBYTE = 6, TIFF_UNDEFINED = 7, TIFF_SSHORT = 8,
    TIFF_SLONG = 9, TIFF_SRATIONAL = 10, TIFF_FLOAT = 11, TIFF_DOUBLE = 12,
};

class CTiffHeadView {
public:
    // A block starting with FF D8 carries its TIFF header in its Exif APP1
    // segment, wherever that stands before the first scan, and the view
    // ends with that segment; any other block has it at offset 0.
    CTiffHeadView(const BYTE* block, size_t size);

    // "II" or "MM" and the magic 42, 0x4F52 or 0x5352 in that order.
    static bool IsTiffHeader(const BYTE* data, size_t size);

    bool IsValid() const { return m_reader.IsValid(); }
    bool IsIntelOrder() const { return m_reader.IsIntel() != FALSE; }
    WORD U16(const BYTE* p) const { return m_reader.U16(p); }
    DWORD U32(const BYTE* p) const { return m_reader.U32(p); }

    // The 12-byte entry that a key path names (the last key the wanted
    // tag; earlier keys pointer tags or TAGREAD_NEXTIFD), or null.
    const BYTE* FindTagEntry(const DWORD* path, int depth) const;

    WORD EntryTag(const BYTE* e) const { return U16(e); }
    WORD EntryType(const BYTE* e) const { return U16(e + 2); }
    DWORD EntryCount(const BYTE* e) const { return U32(e + 4); }
    DWORD EntryValue(const BYTE* e) const { return U32(e + 8); }
    WORD EntryShort(const BYTE* e) const { return U16(e + 8); }

    // The `bytes` bytes at header + offset, null when they leave the block.
    const BYTE* At(DWORD offset, unsigned long long bytes) const { return m_reader.At(offset, bytes); }
    // The value the entry's value field points at, `bytes` long.
    const BYTE* GetEntryValueAddress(const BYTE* e, unsigned long long bytes) const
    {
        return At(EntryValue(e), bytes);
    }
    // The value as an integer by its field type (image dimensions).
    DWORD GetEntryInteger(const BYTE* e) const;

    static unsigned TypeSize(WORD type) { return CTiffReader::ElementSize(type); }

private:
    const BYTE* FindTagEntryFrom(const BYTE* ifd, const DWORD* path, int depth) const;

    CTiffReader m_reader;   // over the bytes from the header to the block's (or segment's) end
};

#endif
