// The IFD writers: a template merged with a source picture's IFDs, or a
// template alone, laid out behind each other in an output block.
#ifndef TAGREAD2_IFDWRITER_H
#define TAGREAD2_IFDWRITER_H

#include "outbuf.h"
#include <tiffreader.h>

// A source picture's TIFF structure, read by the shared bounded reader.
class CSourceTiff : public CTiffReader {
public:
    CSourceTiff() {}
    explicit CSourceTiff(const CTiffFormat* tiff);

    // Exif version of IFD0's Exif IFD as four characters; "0000" without.
    void ExifVersion(char version[4]) const;
};

// Where another maker's note lies in a TIFF structure, from its first byte
// to the furthest byte its own values reach (at == end when there is none,
// or when it is the suite's own note, which a copy rebuilds). Such notes
// often count their offsets from the TIFF header, so they cannot move.
struct NoteArea {
    DWORD at = 0, end = 0;
    bool Valid() const { return end > at; }
};
NoteArea ForeignNoteArea(const CTiffReader& source);
// Zeros up to the note's offset, then the source's bytes of the note.
bool PlaceNote(tagOUTBUF* out, const CTiffReader& source, const NoteArea& note);
// The note that WriteMergedIFD leaves at its offset (its entry keeps count
// and offset; the builder places the bytes) while one build runs under the
// writers' lock; an invalid area for none.
void SetMergeKeptNote(const NoteArea& note);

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
// False (nothing written) when the source's values do not all lie in its
// data: such an entry is left out, never written with count 0.
bool CopySourceValue(tagOUTBUF* out, DWORD entry, BOOL intel, const CSourceTiff& source,
                     const BYTE* sourceEntry, bool even);
// Sorts the entries of a written IFD by the low 16 bits of their tags.
void SortWrittenIfd(tagOUTBUF* out, DWORD ifd, BOOL intel);

bool IsPointerTag(DWORD tag, DWORD parentTag);
// An entry of a pointer tag in a pointer's form that names no directory:
// the writers leave it out, since its offset would name something else in
// the file written.
bool IsStrayPointer(const CTiffReader& source, const BYTE* entry, DWORD parentTag);

#endif
