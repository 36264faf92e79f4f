// Attachment preparation: every attachment is copied or converted into the
// Present folder before a send. Pictures are turned upright by their Exif
// orientation, fitted into the resize box and saved again (JPEG when
// asked); everything else is copied unchanged.
#ifndef MAILATTACH_H
#define MAILATTACH_H

#include <windows.h>
#include <classlib/arrays.h>
#include <classlib/cstring.h>
#include <plgrec.h>

class CMediaImportPlgMgr;
class CMediaExportPlgMgr;

// One attachment's plan.
class CAttachmentJob {
public:
    WORD m_wReserved = 0;
    BOOL m_bConvert = FALSE;     // decoded and saved again, else copied
    int m_nWidth = 0;            // new size in pixels; 0, 0 keeps the size
    int m_nHeight = 0;
    CString m_strDest;           // in the Present folder
    int m_nOrientation = -1;     // Exif 1-8, -1 unknown
};

struct AttachOptions {
    BOOL convertToJpeg = FALSE;
    int resizeWidth = 0;         // both non-zero: fit into this box
    int resizeHeight = 0;
    int qualityIndex = 1;        // 0 high (97), 1 standard (91), 2 low (88)
};

int JpegQualityOf(int index);
// ".JPG" or "JPEG" at the end, without regard to case.
BOOL IsJpegName(const char* path);
// `source` scaled into `target` (never enlarged unless allowed), centred.
void FitSize(const RECT& source, const RECT& target, RECT* result, BOOL allowEnlarge);
// The first export format whose description equals the record's.
BOOL FindExportFormat(const PLGIP_FORMATINFO* record, int* index, CMediaExportPlgMgr* exporter);
// The picture opens and an export format writes its import format.
BOOL HasExportFormatFor(const char* path, CMediaImportPlgMgr* importer, CMediaExportPlgMgr* exporter);

// Progress 0-100; FALSE cancels.
typedef BOOL (*AttachProgressProc)(int percent, void* user);

// Prepares `paths` into `presentFolder` (made when missing). `prepared`
// gets the new files in order. FALSE on cancel (error 0), when a source
// cannot be read or copied, a picture cannot be decoded or has no export
// format, or a save or the orientation write fails (error 10115).
// `unconverted` (may be null) gets the pictures that Convert to JPEG could
// not convert and that go as they are (a picture by the import plug-ins or
// by its name).
BOOL PrepareAttachmentFiles(const CStringArray& paths, const char* presentFolder, const AttachOptions& options,
                            AttachProgressProc progress, void* user, CStringArray& prepared, UINT& error,
                            CStringArray* unconverted = nullptr);

#endif
