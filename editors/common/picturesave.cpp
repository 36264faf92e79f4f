/*
 * Saves changed pictures through the export plug-ins and shows the progress of loading or saving.
 * A picture is written to a temporary file first and moved over the target only when each step has
 * succeeded, so a failed write leaves the old file in place. Failures are reported through the
 * thread's last error, which the code therefore sets and preserves around clean-up calls.
 */
#include "picturesave.h"
#include <kemgloss.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include <tagwrite.h>
#include <algorithm>

BOOL KemTakeMediaManagers(CPlgSupervisor** supervisor, CMediaImportPlgMgr** import, CMediaExportPlgMgr** exporter)
{
    if (!*supervisor) {
        *supervisor = CPlgSupervisor::GetInstance();
        if (*supervisor)
            (*supervisor)->InitPluginManager();
    }
    // The export manager is asked for only once the import manager is there. Without a supervisor
    // both pointers keep what the caller put in, so they should start as null.
    if (*supervisor) {
        *import = (*supervisor)->GetMediaImportPlgMgrPtr(INFINITE);
        if (*import)
            *exporter = (*supervisor)->GetMediaExportPlgMgrPtr(INFINITE);
    }
    if (*import && *exporter)
        return TRUE;
    SetLastError(KEM_E_NOMANAGERS);
    return FALSE;
}

int KemQualityOfCompRatio(int ratio)
{
    switch (ratio) {
    case 0: return 97;
    case 1: return 91;
    case 2: return 88;
    }
    return 0;
}

DWORD KemExportDepthCode(DWORD bitCount)
{
    switch (bitCount) {
    case 1: return 0x2;
    case 4: return 0x8;
    case 8: return 0x32;
    case 15: return 0x64;
    case 16: return 0x128;
    case 24: return 0x256;
    case 32: return 0x512;
    }
    // A depth not listed, such as 2, gets the code for 24 bits.
    return 0x256;
}

BOOL KemMarkSavedUpright(CMediaExportPlgMgr* exporter, int format, const char* path)
{
    void* written = exporter ? exporter->LoadExifInfoBuffer(format, path, nullptr, 0) : nullptr;
    // A file without EXIF data has no orientation to correct, so this counts as success.
    if (!written)
        return TRUE;
    PLGIXP_EXIFINFO item = {};
    // Tag 0x112 is the EXIF orientation, type 3 a 16-bit number, and the value 1 means that the
    // picture is shown as stored.
    item.dwTag = 0x112;
    item.dwType = 3;
    item.dwCount = 1;
    item.value.w[0] = 1;
    SetLastError(0);
    BOOL marked = exporter->SetExifInfoBuffer(format, written, 0x112, &item);
    // Kept before the buffer is released, since that call may change the last error.
    DWORD error = GetLastError();
    exporter->ReleaseExifInfoBuffer(format, written);
    SetLastError(marked ? 0 : (error ? error : ERROR_WRITE_FAULT));
    return marked;
}

BOOL KemWriteChangedPicture(CMediaExportPlgMgr* exporter, int format, const char* path, const BITMAPINFO* header,
                            void* bits, DWORD depth, int quality, void* exif, const char* keepFrom,
                            BOOL keepWrittenExif, PLGPROGRESSPROC progress, LONG_PTR user)
{
    if (!exporter || !path || !*path || !header || !bits) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CString folder = path;
    int slash = std::max(folder.ReverseFind('\\'), folder.ReverseFind('/'));
    folder = slash > 0 ? folder.Left(slash) : CString(slash == 0 ? "\\" : ".");
    char temp[MAX_PATH] = "";
    // This also creates the empty file, so every failure below has to delete it.
    if (!GetTempFileNameA(folder, "kem", 0, temp))
        return FALSE;
    // Cleared so that a plug-in failing without an error code is seen as 0 below and reported as
    // ERROR_WRITE_FAULT.
    SetLastError(0);
    BOOL ok;
    // Only the low byte of SaveImage's result decides. ERROR_INVALID_DATA from carrying the
    // segments over is tolerated and the file is still marked; another error there ends the save.
    if (keepFrom && !exif) {
        // Nothing of keepFrom is in hand: the file written is finished from
        // keepFrom on disk, then marked.
        ok = (BYTE)exporter->SaveImage(format, temp, header, &bits, depth, quality, exif, 0, progress, user) &&
             (KemCarryJpegSegmentsFile(keepFrom, temp, keepWrittenExif) || GetLastError() == ERROR_INVALID_DATA) &&
             KemMarkSavedUpright(exporter, format, temp);
    } else {
        // The buffer holds keepFrom's bytes: the plug-in finishes the file in
        // memory and writes it once.
        DWORD flags = PLGIXP_SAVE_UPRIGHT;
        if (keepFrom)
            flags |= PLGIXP_SAVE_KEEPSOURCE | (keepWrittenExif ? PLGIXP_SAVE_KEEPWRITTENEXIF : 0);
        ok = (BYTE)exporter->SaveImage(format, temp, header, &bits, depth, quality, exif, flags, progress, user);
    }
    ok = ok && MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    DWORD error = GetLastError();
    if (!ok) {
        DeleteFileA(temp);
        SetLastError(error ? error : ERROR_WRITE_FAULT);
    }
    return ok;
}

int CKemSaveProgress::Step(int stage, int total, BOOL loading)
{
    // Only stage 0 opens the dialog; a later stage without one does nothing and returns 0. A
    // return of 1 means that the user cancelled.
    if (stage == 0 && !m_pDialog) {
        CString title, text, file;
        KemGetString(20264, title);
        KemGetString(loading ? 10137 : 10195, text);
        KemGetString(20197, file);
        text.Replace("%s", file);
        m_pDialog = new CKemProgressDlg(title);
        if (m_pDialog->Create(nullptr)) {
            m_pDialog->SetStatus(text);
            m_pDialog->SetRange(0, total);
            m_pDialog->SetPos(0);
            m_pDialog->SetStep(1);
        }
    }
    if (!m_pDialog)
        return 0;
    if (m_pDialog->CheckCancelButton())
        return 1;
    // Stage 0 advances the bar too, so with a total of 10 the stages 0 to 9 fill it.
    m_pDialog->StepIt();
    return 0;
}

void CKemSaveProgress::Close()
{
    if (!m_pDialog)
        return;
    // The dialog object can exist without a window when Create failed. Clearing the pointer lets
    // the next stage 0 open a new one.
    if (m_pDialog->GetSafeHwnd())
        m_pDialog->DestroyWindow();
    delete m_pDialog;
    m_pDialog = nullptr;
}
