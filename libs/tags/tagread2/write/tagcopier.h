// The copier that rebuilds a TIFF structure entry by entry, with a patch
// list for values to add and a hook for values to replace. A derived
// copier carries what an IFD points at outside the structure.
#ifndef TAGREAD2_TAGCOPIER_H
#define TAGREAD2_TAGCOPIER_H

#include "ifdwriter.h"
#include <exifsegment.h>
#include <vector>

// The 128 MB region of a copy.
const DWORD COPY_RESERVE = 0x8000000;

class CTagCopier {
public:
    virtual ~CTagCopier() {}
    // Called after each copied IFD; the written IFD still holds the source
    // entries first, in source order.
    virtual void OnIFDWritten(tagOUTBUF* out, BOOL intel, DWORD writtenIfd, DWORD parentTag,
                              const CSourceTiff& source, const BYTE* sourceIfd);

    // The header and the IFD chain of a TIFF structure; the bytes written.
    DWORD CopyTiff(tagOUTBUF* out, const CTiffFormat* source, const tagTAGNODE* patch,
                   TAGENTRYHOOK hook, void* context);
    // A whole JPEG stream with its Exif and camera text segments rebuilt;
    // the bytes written (whatever follows the end of image included), 0
    // when the walk did not reach the end of image.
    DWORD CopyJpeg(tagOUTBUF* out, const BYTE* data, UINT64 size, const tagTAGNODE* patch,
                   TAGENTRYHOOK hook, void* context);

protected:
    void CopyIFDChain(tagOUTBUF* out, const CTiffFormat* tiff, const CSourceTiff& source,
                      const BYTE* sourceIfd, DWORD parentTag, const tagTAGNODE* patch);
    // False when the entry is to be left out (values outside the source).
    bool CopyEntry(tagOUTBUF* out, DWORD entry, const CTiffFormat* tiff,
                   const CSourceTiff& source, const BYTE* sourceEntry, DWORD parentTag,
                   const tagTAGNODE* patch);
    // The Exif segment (bodySize: its length field less 2) with its TIFF
    // structure copied; false when it would pass 64 KB or out is full.
    bool CopyExifSegment(tagOUTBUF* out, const ExifSegment& exif, DWORD bodySize,
                         const tagTAGNODE* patch, TAGENTRYHOOK hook, void* context);
    // The body of a camera text segment with the patch's date and comment.
    bool CopyJfifText(tagOUTBUF* out, const BYTE* body, DWORD size, const tagTAGNODE* patch);

    TAGENTRYHOOK m_hook = NULL;
    void* m_context = NULL;
    const tagTAGNODE* m_rootPatch = NULL;
    // Another maker's note, kept at its offset from the TIFF header: the
    // source's bytes [at, end) are written at the same place, and nothing
    // else is laid over them.
    NoteArea m_note;
    bool m_notePlaced = false;
    // Set when a copy cannot be whole (a strip outside the source).
    bool m_failed = false;
};

class CTiffCopier : public CTagCopier {
public:
    void OnIFDWritten(tagOUTBUF* out, BOOL intel, DWORD writtenIfd, DWORD parentTag,
                      const CSourceTiff& source, const BYTE* sourceIfd) override;
};

class CJpegCopier : public CTagCopier {
public:
    void OnIFDWritten(tagOUTBUF* out, BOOL intel, DWORD writtenIfd, DWORD parentTag,
                      const CSourceTiff& source, const BYTE* sourceIfd) override;
};

// The integer values of an entry (BYTE, SHORT or LONG), at most max.
std::vector<DWORD> EntryIntegers(const CSourceTiff& source, const BYTE* entry, size_t max);
// The entry at index i of a written IFD.
inline DWORD WrittenEntry(DWORD ifd, DWORD i) { return ifd + 2 + 12 * i; }
// The entry of a written IFD that is the copy of a source IFD's entry (a
// copied IFD keeps the source's entry order).
inline DWORD WrittenEntryOf(DWORD ifd, const BYTE* sourceIfd, const BYTE* sourceEntry)
{
    return WrittenEntry(ifd, static_cast<DWORD>((sourceEntry - sourceIfd - 2) / 12));
}
// The strip table of a source IFD: its two entries and their values; false
// when either entry is missing.
struct StripTable {
    const BYTE* offsetsEntry;
    const BYTE* countsEntry;
    std::vector<DWORD> offsets, counts;
};
bool ReadStripTable(const CSourceTiff& source, const BYTE* ifd, StripTable* table);
// Removes the entries marked dropped from a written IFD of count entries
// (their room stays, zeroed, behind the next-IFD link); the entries kept.
DWORD RemoveEntries(tagOUTBUF* out, DWORD ifd, DWORD count, const std::vector<bool>& dropped,
                    BOOL intel);
// Puts integers into a written entry's values (inline or out of line), in
// its own type and count.
void PutEntryIntegers(tagOUTBUF* out, DWORD entry, BOOL intel, const std::vector<DWORD>& values);

#endif
