// The fixed templates, patch lists and exclusion lists of the picture
// writers. Nodes marked "filled" hold a null text until a builder stores a
// run-time text in them; one build runs at a time in the process.
#ifndef TAGREAD2_TAGTABLES_H
#define TAGREAD2_TAGTABLES_H

#include "outbuf.h"

// The blank user comment: an undefined character code and 117 blanks.
const char* BlankCommentText();

tagTAGNODE* ExifJpegTemplate();
tagTAGNODE* ExifTiffTemplate();
tagTAGNODE* TiffTemplate();
// Patch lists for a source with an Exif IFD, by its Exif version.
tagTAGNODE* ExifJpegPatch(bool version0220);
tagTAGNODE* ExifTiffPatch(bool version0220);
tagTAGNODE* ExifJpegExclusions(bool rawSource);
tagTAGNODE* ExifTiffExclusions(bool rawSource);
// The JFIF picture-information conversion list.
tagTAGNODE* JfifConversionList();

// The node of tag at the first level of an array (up to its end node).
tagTAGNODE* FindNode(tagTAGNODE* nodes, DWORD tag);
// Stores text in the node of tag, where present.
void SetNodeText(tagTAGNODE* nodes, DWORD tag, const char* text);
// The child array of a pointer node of tag, or null.
tagTAGNODE* ChildOf(tagTAGNODE* nodes, DWORD tag);

inline bool IsEndNode(const tagTAGNODE* n)
{
    return n->dwTag == IIF_EXIF::TAGNODE_END || n->dwTag == IIF_EXIF::TAGNODE_CUT;
}

#endif
