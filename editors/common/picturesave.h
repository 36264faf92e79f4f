// What the picture editor and the export filter share to write a picture
// through the export plug-ins: the media managers, the save dialog's
// quality and the plug-ins' depth codes, the progress dialog of a save
// and the upright mark of a written file.
#ifndef EDITCOMMON_PICTURESAVE_H
#define EDITCOMMON_PICTURESAVE_H

#include <classlib/window.h>
#include <plghub1.h>

class CKemProgressDlg;

// A missing media manager (0xE0000000 | glossary 10048).
#define KEM_E_NOMANAGERS 0xE0002740UL

// Takes a reference on the plug-in supervisor (once: *supervisor is kept
// when set), starts the plug-ins and waits for both media managers.
// FALSE with KEM_E_NOMANAGERS when either is missing.
BOOL KemTakeMediaManagers(CPlgSupervisor** supervisor, CMediaImportPlgMgr** import, CMediaExportPlgMgr** exporter);

// The quality of the save dialog's JPEG setting: 97, 91, 88, else 0.
int KemQualityOfCompRatio(int ratio);
// The export plug-ins' depth code of a source bit count (0x256 for
// anything they do not name).
DWORD KemExportDepthCode(DWORD bitCount);

// Marks a file just written as upright (Exif orientation 1) when its
// format keeps Exif data. FALSE (with the last error) only when a buffer
// was read and the mark did not take.
BOOL KemMarkSavedUpright(CMediaExportPlgMgr* exporter, int format, const char* path);

// A changed picture (upright, as decoded for showing) written over path
// through the export format: saved beside path first (with the Exif buffer
// when one is given), given everything else the file keepFrom held when
// both are JPEG (colour profile, XMP, IPTC, comments, the Exif block with
// the maker's note in place and the new sizes and thumbnail, what followed
// the end of the picture; keepFrom may be path itself, or NULL; a damaged
// keepFrom whose segments cannot be walked leaves the picture as saved),
// marked upright, and renamed over path. keepWrittenExif: a picture changed
// in more than its turn keeps the Exif block the export plug-in wrote from
// the buffer (coded anew, without the printing data) instead of a copy of
// keepFrom's. With an Exif buffer, keepFrom is the file it was loaded from
// and the file is finished in memory and written once. Anything failing
// leaves path as it was and removes what was written (last error set).
BOOL KemWriteChangedPicture(CMediaExportPlgMgr* exporter, int format, const char* path, const BITMAPINFO* header,
                            void* bits, DWORD depth, int quality, void* exif, const char* keepFrom,
                            BOOL keepWrittenExif, PLGPROGRESSPROC progress, LONG_PTR user);

// The progress dialog of one save or load, made on the first stage 0:
// "Image Edit", "Saving file..." or "Loading image file...".
class CKemSaveProgress {
public:
    CKemSaveProgress() : m_pDialog(nullptr) {}
    ~CKemSaveProgress() { Close(); }
    // One callback of the plug-in; 1 when Cancel was pressed.
    int Step(int stage, int total, BOOL loading);
    void Close();
    CKemProgressDlg* Dialog() const { return m_pDialog; }

private:
    CKemProgressDlg* m_pDialog;
    CKemSaveProgress(const CKemSaveProgress&) = delete;
    void operator=(const CKemSaveProgress&) = delete;
};

#endif
