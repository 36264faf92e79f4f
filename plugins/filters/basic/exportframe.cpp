// Export Frame: the picture the pane is given (in the movie editor the
// current frame) saved as a picture file through the export plug-ins; the
// picture itself stays as it is.
#include "basic.h"
#include <kemgloss.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/filedlg.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <dibroutines.h>
#include <picturesave.h>

namespace {

const FltIdentity kExport = {7, PLGFLT_KIND_EXPORTFRAME, 32, 20187, PLGFLT_FLAG_PIXEL | PLGFLT_FLAG_MOVIEPANE};

// The save dialog with the file type preselected.
class CSaveDialog : public CKemFileDialog {
public:
    using CKemFileDialog::CKemFileDialog;
    // The dialog counts file types from 1 and the export formats count from 0, so SaveWithDialog
    // adds one on the way in and takes it off on the way out.
    void SetFilterIndex(int index) { m_ofn.nFilterIndex = (DWORD)index; }
    int GetFilterIndex() const { return (int)m_ofn.nFilterIndex; }
};

}  // namespace

// ---------------------------------------------------------------------------

CIFPImageSaver::CIFPImageSaver(HINSTANCE hInstance)
    : m_pSupervisor(nullptr), m_pImport(nullptr), m_pExport(nullptr), m_bInitialized(FALSE), m_hSource(nullptr),
      m_hInstance(hInstance), m_bLoading(TRUE), m_bSpare(FALSE)
{
    memset(&m_formatInfo, 0, sizeof m_formatInfo);
    memset(&m_imageInfo, 0, sizeof m_imageInfo);
}

// Reset calls Initialize, so it runs only for a saver already in use; otherwise destruction would
// first fetch the media managers. The supervisor is released last, after Reset has closed the
// source through the import manager.
CIFPImageSaver::~CIFPImageSaver()
{
    if (m_bInitialized)
        Reset();
    m_progress.Close();
    if (m_pSupervisor)
        m_pSupervisor->Release();
}

// May be called repeatedly: the public steps call it first, and after a failure the flag stays
// FALSE, so the next call tries again.
BOOL CIFPImageSaver::Initialize()
{
    if (m_bInitialized)
        return TRUE;
    if (!KemTakeMediaManagers(&m_pSupervisor, &m_pImport, &m_pExport))
        return FALSE;
    // The default name is left as set: the dialog offers it.
    m_bLoading = FALSE;
    m_bSpare = FALSE;
    m_bInitialized = TRUE;
    return TRUE;
}

void CIFPImageSaver::SetDefaultName(const char* name)
{
    m_strDefault = name ? name : "";
}

void CIFPImageSaver::CloseSource()
{
    if (m_hSource && m_pImport)
        m_pImport->CloseImage(m_hSource);
    m_hSource = nullptr;
}

// This also empties the default name, so SetDefaultName has to come after a Reset.
void CIFPImageSaver::Reset()
{
    if (!Initialize())
        return;
    CloseSource();
    memset(&m_formatInfo, 0, sizeof m_formatInfo);
    memset(&m_imageInfo, 0, sizeof m_imageInfo);
    m_strDefault.Empty();
}

// Fails with ERROR_CANCELLED when the user closes the dialog, which lets ApplyFilter tell that
// apart from a real error.
BOOL CIFPImageSaver::SaveWithDialog(CWnd* parent, BITMAPINFOHEADER* header, void* bits, DWORD depth, DWORD spare)
{
    if (!Initialize())
        return FALSE;
    // A negative index means no match for the stored format, and the first type is offered. Format
    // 2 preselects entry 3, and an answer of 3 is saved as format 2.
    int index = m_pExport->GetImageFormatIndexForSave(&m_formatInfo);
    if (index < 0)
        index = 0;
    CString filter, extensions;
    m_pExport->GetSupportFileTypeString(1, filter, extensions);
    // The pointer may still be a wait cursor from the caller; the dialog shows an arrow, and the
    // old cursor returns afterwards.
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    CSaveDialog dialog(FALSE, nullptr, m_strDefault, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, parent);
    dialog.SetHelpID(1618);
    dialog.SetFilterIndex(index + 1);
    INT_PTR answer = dialog.DoModal();
    ::SetCursor(old);
    if (answer != IDOK) {
        SetLastError(ERROR_CANCELLED);
        return FALSE;
    }
    return Save(dialog.GetFilterIndex() - 1, dialog.GetPathName(), header, bits, depth,
                KemQualityOfCompRatio(dialog.GetCompRatio()), spare);
}

// The depth code follows the source picture's information (none here, so
// 0x256), not the caller's.
BOOL CIFPImageSaver::Save(int format, const char* path, BITMAPINFOHEADER* header, void* bits, DWORD, int quality,
                          DWORD)
{
    if (!Initialize())
        return FALSE;
    // No type chosen (an empty list) is no format at all.
    if (format < 0 || !path || !*path || !header || !bits) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL ok;
    DWORD error;
    {
        CKemWaitCursor wait;
        m_bLoading = FALSE;
        void* pixels = bits;
        // Cleared so that a nonzero code read after SaveImage does not stem from an earlier call.
        // It is read before the progress window closes, as closing may change it.
        SetLastError(0);
        // Only the low byte of the result counts, so 0x100 would be taken as failure. The export
        // manager receives the address of a local pointer to the pixels, and this object as the
        // user value for ProgressCallback.
        ok = (BYTE)m_pExport->SaveImage(format, path, (BITMAPINFO*)header, &pixels, KemExportDepthCode(m_imageInfo.dwBitCount),
                                        quality, nullptr, 0, ProgressCallback, (LONG_PTR)this) != 0;
        error = GetLastError();
        m_progress.Close();
    }
    if (!ok) {
        SetLastError(error ? error : ERROR_WRITE_FAULT);
        return FALSE;
    }
    // The frame is upright: the file written here says so.
    KemMarkSavedUpright(m_pExport, format, path);
    // Remembered so that the next dialog of the same saver offers this path.
    m_strDefault = path;
    SetLastError(0);
    return TRUE;
}

// Static, as the export manager calls it through a plain function pointer; the object comes back
// in the user value. The result of Step is handed on to the exporter.
int CALLBACK CIFPImageSaver::ProgressCallback(int stage, int total, LONG_PTR user)
{
    CIFPImageSaver* self = (CIFPImageSaver*)user;
    return self ? self->m_progress.Step(stage, total, self->m_bLoading) : 0;
}

// ---------------------------------------------------------------------------

CIFPExportPicture::CIFPExportPicture(HINSTANCE hResource) : CIFPViewPane(hResource)
{
}

BOOL CIFPExportPicture::GetFilterInfo(PLGFLT_FILTERINFO* info)
{
    return FillFilterInfo(info, kExport, m_hResource);
}

BOOL CIFPExportPicture::QueryPane(_tagFltPaneWndInfo* info)
{
    if (!CIFPViewPane::QueryPane(info))
        return FALSE;
    FillPaneButtons(info, m_hResource, kExport.nName);
    // Set after FillPaneButtons, so that the Save id is the one that stands.
    info->nRightButtonID = ID_FLT_SAVE;
    return TRUE;
}

// Returns the unchanged hImage whether the file was saved, cancelled or failed; null comes back
// only for a bitmap whose pixels cannot be reached directly. The exporter reads those pixels in
// place, so a DIB section is required.
HBITMAP CIFPExportPicture::ApplyFilter(HBITMAP hImage, void*, PLGPROGRESSPROC, LONG_PTR)
{
    DIBSECTION ds;
    if (!DibGetSection(hImage, &ds) || !ds.dsBm.bmBits) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    CIFPImageSaver* saver = new CIFPImageSaver(m_hResource);
    CString name;
    KemGetString(kExport.nName, name);
    saver->SetDefaultName(name);
    // Without a pane window the dialog has no parent. The error is read before the saver is
    // deleted, and a cancelled dialog shows no message.
    if (!saver->SaveWithDialog(GetSafeHwnd() ? this : nullptr, &ds.dsBmih, ds.dsBm.bmBits, 0x256, 0)) {
        const DWORD error = GetLastError();
        if (error != ERROR_CANCELLED) {
            CString text;
            KemGetString(10115, text);
            KemMessageBox(GetSafeHwnd() ? this : nullptr, text, nullptr, MB_ICONHAND);
        }
    }
    delete saver;
    return hImage;
}
