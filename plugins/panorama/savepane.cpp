// The result panes of both frames and the saves of both canvases: every
// picture rebuilt at the output size from its file, the passes repeated,
// the crop rendered and written through the export plug-ins, or for a
// 360-degree auto panorama handed to the VR movie writer.
#include "panorama.h"
#include <kemdefs.h>
#include <kemlwapi.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/filedlg.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <vrmaker.h>
#include <stdlib.h>
#include <math.h>
#include <string.h>
#include <algorithm>
#include <vector>

// A save starts with a dialog for the target path, after which SaveTo does the work on the canvas
// itself. CSaveRun swaps the canvas's picture list for an empty one, so the canvas's own passes
// run on output-sized pictures, and its destructor brings the preview list back. The order is
// fixed: load and place the pictures, project them, refine placements and even out exposure,
// render, then write. Preview coordinates enter this path through one scale factor, applied alike
// to positions and crop. The pane supplies the output size, zoom and background colour.
IMPLEMENT_DYNAMIC(CPanoResultPane, CKemPaneWnd)
IMPLEMENT_DYNAMIC(CPanoSavePane, CPanoResultPane)
IMPLEMENT_DYNAMIC(CStitchSavePane, CPanoResultPane)

namespace {

// Keeps the trailing backslash: "C:\pics\a.jpg" gives "C:\pics\". Temporary files made there share
// the target's volume.
CString FolderOf(const char* path)
{
    char drive[_MAX_DRIVE], dir[_MAX_DIR];
    _splitpath(path, drive, dir, nullptr, nullptr);
    CString folder;
    folder.Format("%s%s", drive, dir);
    return folder;
}

// What one save holds while it runs; its end puts the canvas back.
class CSaveRun {
public:
    // The canvas must outlive this object. Its preview list is parked in m_old, so until the
    // destructor runs m_pList means the pictures of the save, and Old() is the way to the preview
    // ones.
    CSaveRun(CStitchCanvas* canvas, int components, BOOL vr, int iconCell)
        : m_canvas(canvas), m_old(canvas->m_pList), m_progress(nullptr), m_cancelled(FALSE)
    {
        m_canvas->m_bSuspendPaint = TRUE;
        if (m_canvas->GetSafeHwnd())
            m_canvas->LockWindowUpdate();
        CString title;
        CWnd* frame = m_canvas->GetSafeHwnd() ? m_canvas->GetParentFrame() : nullptr;
        if (frame)
            frame->GetWindowText(title);
        m_progress = new CKemProgressDlg(title.IsEmpty() ? nullptr : (const char*)title);
        tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 0, 0}, iconCell};
        if (m_progress->Create(m_canvas->GetSafeHwnd() ? m_canvas : nullptr)) {
            m_progress->SetAppIcon(&icon);
            // Three pictures give 19 steps, or 29 for a VR movie. The last step of the plain count
            // is the one SaveTo takes after writing.
            m_progress->SetRange(0, 6 * components + 1 + (vr ? 10 : 0));
            m_progress->SetPos(0);
            m_progress->SetStep(1);
            m_progress->SetStatus(PanoText(10194));
            m_canvas->m_pProgress = m_progress;
        }
        m_canvas->m_pList = new CSthImgCompList;
    }
    // RemoveAll has to come while the save's list is still installed; after m_old is back it would
    // empty the user's pictures. The error box waits until painting is on again, so the restored
    // preview can repaint behind it.
    ~CSaveRun()
    {
        m_canvas->RemoveAll();
        delete m_canvas->m_pList;
        m_canvas->m_pList = m_old;
        m_canvas->m_pProgress = nullptr;
        if (m_canvas->GetSafeHwnd()) {
            m_canvas->UnlockWindowUpdate();
            m_canvas->Invalidate(FALSE);
        }
        m_canvas->m_bSuspendPaint = FALSE;
        if (!m_error.IsEmpty()) {
            ::MessageBeep(MB_ICONHAND);
            PanoBox(m_canvas->GetSafeHwnd() ? m_canvas : nullptr, m_error, MB_ICONHAND);
        }
        if (m_progress->GetSafeHwnd())
            m_progress->DestroyWindow();
        delete m_progress;
    }
    // One step; FALSE once the user cancelled.
    BOOL Step()
    {
        // The dialog object exists even when its window could not be made. Then there is no button
        // to ask and the save simply runs on. Once set, m_cancelled is never cleared, so later
        // calls keep reporting the cancel.
        if (m_progress->GetSafeHwnd()) {
            m_progress->StepIt();
            if (m_progress->CheckCancelButton())
                m_cancelled = TRUE;
        }
        return !m_cancelled;
    }
    BOOL Cancelled()
    {
        if (m_progress->GetSafeHwnd() && m_progress->CheckCancelButton())
            m_cancelled = TRUE;
        return m_cancelled;
    }
    CKemProgressDlg* Progress() { return m_progress->GetSafeHwnd() ? m_progress : nullptr; }
    const CSthImgCompList& Old() const { return *m_old; }
    CString m_error;

private:
    CStitchCanvas* m_canvas;
    CSthImgCompList* m_old;
    CKemProgressDlg* m_progress;
    BOOL m_cancelled;
};

// The preview-to-output scale of a picture whose full size is w x h.
double ScaleOf(int w, int h, int size)
{
    // 0.003125 is 1/320. With a size factor of 1, a 3200 x 2400 picture gets 3200 / 320 = 10, so
    // preview position 15 becomes 150.
    return std::max(w, h) * 0.003125 * PanoSizeFactor(size);
}

CSthPoint Scaled(CSthPoint p, double g)
{
    // The casts cut toward zero: 7 at scale 2.5 is 17.5 and becomes 17, and -7 becomes -17.
    // RefineRadius allows for this loss.
    return CSthPoint((int)(p.x * g), (int)(p.y * g));
}

// How far a placement scaled up by g from the preview may be off: half a
// preview pixel, the truncation of the scaling and of the projections'
// sizes. Nothing to refine at the preview's own scale.
int RefineRadius(double g)
{
    // A scale of 10 gives a radius of 12, 2.3 gives 3 + 2 = 5, and anything up to 1.5 gives 0.
    return g > 1.5 ? (int)ceil(g) + 2 : 0;
}

// The placements refined and the exposures evened out at the save's scale
// g; FALSE when the user cancelled.
BOOL SettleForSave(CStitchCanvas* canvas, double g, CKemProgressDlg* progress)
{
    canvas->RefinePlacements(RefineRadius(g));
    // Only the result 1 counts as a cancel; other results let the save go on. The progress pointer
    // may be null when the dialog has no window.
    return canvas->CompensateExposure(progress) != 1;
}

// The crop at the save's scale g rendered, its empty border filled.
CSthImage* RenderCropForSave(CStitchCanvas* canvas, double g)
{
    // The crop is kept in preview coordinates. It must be scaled by the same g as the positions,
    // or it would drift off the pictures.
    const CSthRect& crop = canvas->m_rcCrop;
    CSthRect area((int)(crop.left * g), (int)(crop.top * g), (int)(crop.right * g), (int)(crop.bottom * g));
    CSthImage* picture = canvas->RenderToImage(area, 100);
    // The reach is at least 3 pixels, which covers small scales where RefineRadius returns 0. A
    // null picture passes through unharmed, and the caller has to release the result.
    PanoFillEmptyBorder(picture, std::max(3, RefineRadius(g)));
    return picture;
}

// Writes the rendered picture through the export plug-in into a new file
// beside the target, which replaces the target only once it is complete.
BOOL WritePicture(CSthImage* picture, const char* path, int format, int quality, CString* error)
{
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    if (!sv)
        return FALSE;
    sv->InitPluginManager();
    CMediaExportPlgMgr* exporter = sv->GetMediaExportPlgMgrPtr(INFINITE);
    BOOL ok = FALSE;
    DWORD attributes = ::GetFileAttributesA(path);
    char temp[MAX_PATH];
    // A read-only target is refused before the export is run, and the user gets the system's own
    // access message. A target that does not exist yet reports invalid attributes and passes.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        *error = GetSystemErrMsg(ERROR_ACCESS_DENIED);
    } else if (!::GetTempFileNameA(FolderOf(path), "pns", 0, temp)) {
        *error = GetSystemErrMsg(::GetLastError());
    } else {
        void* bits = picture->GetBits();
        ok = exporter && exporter->SaveImage(format, temp, (const BITMAPINFO*)picture->GetInfo(), &bits, 598,
                                             quality, nullptr, 0, nullptr, 0);
        // The temporary file lies in the target's folder, so this is a rename on one volume. If
        // export or move fails, the temporary file is deleted and an existing target keeps its old
        // content.
        if (ok && !::MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING))
            ok = FALSE;
        if (!ok) {
            ::DeleteFileA(temp);
            *error = PanoText(10115);
        }
    }
    sv->Release();
    return ok;
}

// Writes a rendered picture (when the passes went well) and releases it.
BOOL FinishPicture(CSthImage* picture, BOOL ok, const char* path, int format, int quality, CString* error)
{
    // This function owns the picture from here and releases it on every path, also when ok is
    // FALSE. A cancel arrives as ok FALSE, so nothing is written and no error text is set. An
    // error already recorded is not overwritten by the general one.
    BOOL saved = FALSE;
    if (ok && picture && picture->ConvertTo24(24)) {
        saved = WritePicture(picture, path, format, quality, error);
        if (saved)
            ::Sleep(500);
    } else if (ok && error->IsEmpty()) {
        *error = PanoText(10115);
    }
    if (picture)
        picture->Release();
    return saved;
}

// Shows the save dialog and tests that the chosen folder takes a file.
BOOL AskSavePath(CStitchCanvas* canvas, BOOL vr, CString* path, int* format, int* quality)
{
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    if (!sv)
        return FALSE;
    sv->InitPluginManager();
    // The supervisor stays held while the dialog is open, and each return below has to release it.
    CMediaExportPlgMgr* exporter = sv->GetMediaExportPlgMgrPtr(INFINITE);
    CString filter = "VR (*.mov)|*.mov||", extensions;
    if (!vr) {
        filter.Empty();
        if (exporter)
            exporter->GetSupportFileTypeString(1, filter, extensions);
    }
    CKemFileDialog dialog(FALSE, nullptr, "", 0, filter, canvas);
    dialog.SetHelpID(1618);
    if (vr)
        dialog.SetOptionButtonState(FALSE);
    // Cancelling leaves the caller's values untouched. After OK the filter index, which counts
    // from 1, becomes a format counted from 0: the third filter gives 2, and the clamp turns index
    // 0 into format 0.
    if (dialog.DoModal() != IDOK) {
        sv->Release();
        return FALSE;
    }
    *path = dialog.GetPathName();
    *format = std::max(0, (int)dialog.GetOFN().nFilterIndex - 1);
    *quality = PanoQualityOfCompRatio(dialog.GetCompRatio());
    char temp[MAX_PATH];
    HANDLE file = INVALID_HANDLE_VALUE;
    // With 0 as its number argument, GetTempFileName already creates the file. Opening it for
    // writing then completes the test, and the file must be deleted whichever way this ends.
    BOOL named = ::GetTempFileNameA(FolderOf(*path), "cms", 0, temp) != 0;
    if (named)
        file = ::CreateFileA(temp, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Read at once, because the delete and the beep below may change the thread's last error.
        DWORD error = ::GetLastError();
        if (named)
            ::DeleteFileA(temp);
        ::MessageBeep(MB_ICONHAND);
        CWnd* frame = canvas->GetSafeHwnd() ? canvas->GetParentFrame() : nullptr;
        PanoBox(frame, GetSystemErrMsg(error), MB_ICONHAND);
        sv->Release();
        return FALSE;
    }
    ::CloseHandle(file);
    ::DeleteFileA(temp);
    sv->Release();
    return TRUE;
}

// The picture as a bitmap file in the work folder for the VR writer.
CString WriteWorkBitmap(CSthImage* picture, CString* error)
{
    // An empty result means failure with the reason in error. Otherwise the file belongs to the
    // caller, who must delete it.
    CString folder;
    KemGetFolderPath(KEM_FOLDER_WORK, folder);
    char temp[MAX_PATH];
    if (folder.IsEmpty() || !::GetTempFileNameA(folder, "Sth", 0, temp)) {
        *error = GetSystemErrMsg(::GetLastError());
        return CString();
    }
    HANDLE file = ::CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = GetSystemErrMsg(::GetLastError());
        ::DeleteFileA(temp);
        return CString();
    }
    const BITMAPINFOHEADER* info = picture->GetInfo();
    // The rows are written with their padding. A 24-bit picture of 1000 x 500 has a stride of
    // 3000, so this gives 1,500,000 bytes and a file size of 1,500,054.
    DWORD pixels = (DWORD)picture->GetStride() * picture->GetHeight();
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    // 54 is the 14-byte file header plus a 40-byte info header, so the pixels must follow
    // directly, with no palette. The caller converts to 24 bits first.
    fh.bfSize = pixels + 54;
    fh.bfOffBits = 54;
    DWORD done = 0;
    BOOL ok = ::WriteFile(file, &fh, sizeof fh, &done, nullptr) && done == sizeof fh &&
              ::WriteFile(file, info, info->biSize, &done, nullptr) && done == info->biSize &&
              ::WriteFile(file, picture->GetBits(), pixels, &done, nullptr) && done == pixels;
    // Saved before CloseHandle, which may replace the error of the failed write.
    DWORD lastError = ::GetLastError();
    ::CloseHandle(file);
    if (!ok) {
        *error = GetSystemErrMsg(lastError);
        ::DeleteFileA(temp);
        return CString();
    }
    return temp;
}

}  // namespace

// ---- auto panorama save ------------------------------------------------------------

BOOL CAutoStitchCanvas::Save(int size)
{
    CString path;
    int format = 0, quality = 97;
    if (!AskSavePath(this, m_nStitchMode != PANO_MODE_NORMAL, &path, &format, &quality))
        return FALSE;
    // The TRUE below tells that a target was chosen, not that a file was written; success shows in
    // m_bUnsaved.
    SaveTo(size, path, format, quality);
    return TRUE;
}

BOOL CAutoStitchCanvas::SaveTo(int size, const char* path, int format, int quality)
{
    BOOL vr = m_nStitchMode != PANO_MODE_NORMAL;
    CKemWaitCursor wait;
    // Counted before CSaveRun takes over, since the list is empty from then on.
    int n = (int)m_pList->GetCount();
    BOOL saved = FALSE;
    {
        CSaveRun run(this, n, vr, 50);
        // Set anew for each picture. The value left by the last one serves the refinement and the
        // crop.
        double g = 0;
        BOOL ok = n > 0;
        for (POSITION pos = run.Old().GetHeadPosition(); pos && ok;) {
            const CSthImgComponent& old = run.Old().GetNext(pos);
            int full[2] = {0, 0};
            // The picture is loaded again from its file, because the preview holds too few pixels.
            // The full size returned beside it, not the loaded size, determines the scale.
            CSthImage* picture = LoadWorkingImage(old.GetFileName(), size, full, FALSE);
            if (!picture) {
                run.m_error = PanoText(10115);
                ok = FALSE;
                break;
            }
            g = ScaleOf(full[0], full[1], size);
            CSthImgComponent c;
            c.SetImage(picture);
            c.SetFileName(old.GetFileName());
            c.SetFullSize(CSthPoint(full[0], full[1]));
            c.SetPosition(Scaled(old.GetPosition(), g));
            m_pList->AddTail(c);
            ok = run.Step();
        }
        for (POSITION pos = m_pList->GetHeadPosition(); pos && ok;) {
            m_pList->GetNext(pos).GetImage()->ProjectCylindrical();
            ok = run.Step();
        }
        ok = ok && SettleForSave(this, g, run.Progress());
        CSthImage* picture = nullptr;
        if (ok && vr) {
            // The shear has no progress steps of its own, so the cancel button is polled instead.
            for (POSITION pos = m_pList->GetHeadPosition(); pos && ok;) {
                m_pList->GetNext(pos).GetImage()->Shear(m_dSlope);
                ok = !run.Cancelled();
            }
            if (ok && m_pList->GetCount() > 1) {
                // The repetition of the first picture: a copy of its
                // sheared picture at the last place.
                CSthImgComponent last = m_pList->RemoveTail();
                // Only the position of the old last picture is kept. Having left the list, it is
                // no longer reached by RemoveAll and must free its objects itself.
                CSthImgComponent ring;
                CSthImage* copy = CreateSthImage();
                if (copy)
                    copy->CopyFrom(m_pList->GetHead().GetImage());
                ring.SetImage(copy);
                ring.SetPosition(last.GetPosition());
                last.DeleteObjects();
                m_pList->AddTail(ring);
            }
            CSthRect area = m_pList->GetMinimumInclusionArea();
            // The strip is cut at the middle of the first picture and the middle of its copy, so
            // that both ends show the same place. With width 400, the first at 0 and the copy at
            // 3000, the area 0 to 3400 shrinks to 200 to 3200: 3000 wide, exactly one turn.
            int half = m_pList->GetHead().GetImage()->GetWidth() / 2;
            area.left += half;
            area.right -= half;
            picture = ok ? RenderToImage(area, 100) : nullptr;
            if (picture) {
                // The padding comes before the rotation, so the padded width becomes the height of
                // the bitmap handed over.
                picture->PadWidth96();
                picture->Rotate90(0);
            }
        } else if (ok) {
            picture = RenderCropForSave(this, g);
        }
        // A cancel during rendering is caught here, before anything is written.
        ok = ok && !run.Cancelled();
        if (!vr) {
            saved = FinishPicture(picture, ok, path, format, quality, &run.m_error);
        } else if (ok && picture && picture->ConvertTo24(24)) {
            CString bitmap = WriteWorkBitmap(picture, &run.m_error);
            if (!bitmap.IsEmpty()) {
                // Only VR_OK counts as saved. A cancel inside the writer ends quietly, while other
                // results show a message.
                int result = MakeVR(path, (const char*)bitmap, GetSafeHwnd());
                // The writer's input goes whatever came of it.
                ::DeleteFileA(bitmap);
                if (result == VR_OK)
                    saved = TRUE;
                else if (result != VR_CANCELLED)
                    run.m_error = PanoText(10098);
            }
            if (saved)
                ::Sleep(500);
        } else if (ok) {
            run.m_error = PanoText(10098);
        }
        // FinishPicture has already released the flat picture; only the VR branch still holds one.
        if (vr && picture)
            picture->Release();
        run.Step();
    }
    // A cancelled or failed save leaves the panorama marked as unsaved.
    if (saved)
        m_bUnsaved = 0;
    return TRUE;
}

// One line of pixels (count pixels, `step` bytes apart): each empty one
// within `reach` of a covered one takes the nearer covered one's colour and
// counts as covered.
static void FillLine(BYTE* first, int count, ptrdiff_t step, int reach)
{
    // The forward sweep notes for each pixel the last covered one at or before it, and the
    // backward sweep adds the next one after it. Sources are settled before any pixel is written,
    // so filled pixels cannot serve as sources and spread beyond reach. With reach 3 and pixels 2
    // and 12 covered, 3 to 5 copy pixel 2, 9 to 11 copy pixel 12, and 6 to 8 stay empty.
    std::vector<int> left(count, -1);
    int last = -1;
    for (int i = 0; i < count; i++) {
        if (first[i * step + 3] != 0)
            last = i;
        left[i] = last;
    }
    int next = -1;
    std::vector<int> from(count, -1);
    for (int i = count - 1; i >= 0; i--) {
        if (first[i * step + 3] != 0) {
            next = i;
            continue;
        }
        int l = left[i], r = next;
        // A tie goes to the left or upper pixel. A line without covered pixels leaves pick at -1
        // and is not changed.
        int pick = l >= 0 && (r < 0 || i - l <= r - i) ? l : r;
        if (pick >= 0 && abs(pick - i) <= reach)
            from[i] = pick;
    }
    for (int i = 0; i < count; i++)
        if (from[i] >= 0) {
            // The fourth byte marks coverage, and any value but 0 counts. Setting it to 1 lets the
            // later column pass use this pixel as a source.
            memcpy(first + i * step, first + from[i] * step, 3);
            first[i * step + 3] = 1;
        }
}

// Works only on four-byte pixels, since coverage sits in the fourth. Rows are filled first and
// columns then build on them, which also reaches corners: a single covered pixel with reach 3
// grows into a 7 x 7 square.
void PanoFillEmptyBorder(CSthImage* picture, int reach)
{
    if (!picture || !picture->IsValid() || picture->GetBytesPerPixel() != 4 || reach <= 0)
        return;
    int w = picture->GetWidth(), h = picture->GetHeight(), stride = picture->GetStride();
    BYTE* bits = picture->GetBits();
    for (int y = 0; y < h; y++)
        FillLine(bits + (size_t)y * stride, w, 4, reach);
    for (int x = 0; x < w; x++)
        FillLine(bits + (size_t)x * 4, h, stride, reach);
}

// ---- free stitch save -----------------------------------------------------------------

BOOL CFreeStitchCanvas::Save(int size)
{
    CString path;
    int format = 0, quality = 97;
    if (!AskSavePath(this, FALSE, &path, &format, &quality))
        return FALSE;
    SaveTo(size, path, format, quality);
    return TRUE;
}

BOOL CFreeStitchCanvas::SaveTo(int size, const char* path, int format, int quality)
{
    CKemWaitCursor wait;
    int n = (int)m_pList->GetCount();
    BOOL saved = FALSE;
    {
        CSaveRun run(this, n, FALSE, 51);
        double g = 0;
        BOOL ok = n > 0;
        for (POSITION pos = run.Old().GetHeadPosition(); pos && ok;) {
            const CSthImgComponent& old = run.Old().GetNext(pos);
            BYTE* view = nullptr;
            // The preview component keeps its own view, so the save maps a second one of the same
            // file that can be released separately. A picture without a mapping, or a failed map,
            // ends the save with an error.
            if (old.GetView() && old.GetMappingHandle()) {
                ::FlushViewOfFile(old.GetView(), 0);
                view = (BYTE*)::MapViewOfFile(old.GetMappingHandle(), FILE_MAP_WRITE, 0, 0, 0);
            }
            if (!view) {
                run.m_error = PanoText(10115);
                ok = FALSE;
                break;
            }
            // The mapping holds a whole bitmap file, so the info header follows the file header
            // and gives the full picture size.
            const BITMAPINFOHEADER* info = (const BITMAPINFOHEADER*)(view + sizeof(BITMAPFILEHEADER));
            CSthImgComponent c;
            // The second view goes with the component.
            PanoSetMappedPicture(c, nullptr, nullptr, view, old.GetImage() ? old.GetImage()->GetAngle() : 0,
                                 CSthPoint(info->biWidth, info->biHeight));
            c.ReloadFromMapFile(size);
            g = ScaleOf(info->biWidth, info->biHeight, size);
            c.SetPosition(Scaled(old.GetPosition(), g));
            // Copied as it is, unlike the position, which is multiplied by g.
            c.Perspective() = old.Perspective();
            m_pList->AddTail(c);
            ok = run.Step();
        }
        for (POSITION pos = m_pList->GetHeadPosition(); pos && ok;) {
            CSthImgComponent& c = m_pList->GetNext(pos);
            CSthImage* p = c.GetImage();
            if (!p || !p->IsValid()) {
                ok = FALSE;
                run.m_error = PanoText(10115);
                break;
            }
            if (m_nStitchMode == STITCH_MODE_CYLINDRICAL || m_nStitchMode == STITCH_MODE_SPHERICAL) {
                // Both curved projections need a view angle. When none is set, one is derived from
                // the focal length for this projection only, and the former value is put back
                // afterwards.
                double kept = p->GetAngle();
                if (kept <= 0.0)
                    p->SetAngle(SthGetSideAngle(SthGetAngleLeica(m_dFocalLength), p->GetWidth(), p->GetWidth(),
                                                p->GetHeight()));
                if (m_nStitchMode == STITCH_MODE_CYLINDRICAL)
                    p->ProjectCylindrical();
                else
                    p->ProjectSpherical();
                p->SetAngle(kept);
                ok = run.Step();
            } else if (m_nStitchMode == STITCH_MODE_PERSPECTIVE) {
                // If the projection fails, the picture stays in the list as it was and the save
                // goes on.
                if (p->ProjectPerspective(c.Perspective(), nullptr))
                    p->TrimEmpty(nullptr);
                ok = run.Step();
            }
        }
        ok = ok && SettleForSave(this, g, run.Progress());
        CSthImage* picture = ok ? RenderCropForSave(this, g) : nullptr;
        // Cancelling is asked once more after rendering. FinishPicture takes the picture over, so
        // no release follows here.
        saved = FinishPicture(picture, ok && !run.Cancelled(), path, format, quality, &run.m_error);
        run.Step();
    }
    if (saved)
        m_bUnsaved = 0;
    return TRUE;
}

// ---- result panes ----------------------------------------------------------------------

CPanoResultPane::CPanoResultPane(int base) : m_nBase(base), m_tips() {}

// The base numbers the zoom buttons: base is out, base + 1 in, base + 2 fit. Here that is 1300 to
// 1302; the stitch pane uses 2000 to 2002.
CPanoSavePane::CPanoSavePane() : CPanoResultPane(1300) {}

CStitchSavePane::CStitchSavePane() : CPanoResultPane(2000), m_pCanvas(new CFreeStitchCanvas) {}

void CPanoResultPane::ResetColor()
{
    if (m_wndColor.GetSafeHwnd())
        m_wndColor.SetCurSel(0);
}

BOOL CPanoResultPane::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // The listed buttons, try again and the three zoom ones, are offered to the forwarder first;
    // what it does not take goes the usual way.
    return PanoForwardPanelClick(this, id, code, extra, info,
                                 {1201, (UINT)m_nBase, (UINT)m_nBase + 1, (UINT)m_nBase + 2}) ||
           CKemPaneWnd::OnCmdMsg(id, code, extra, info);
}

BOOL CPanoResultPane::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE: {
        BOOL r = CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        // The base class has refused the window, so no child controls are made.
        if (*pResult == -1)
            return r;
        CString label = PanoText(20270);
        int tw = PanoGetTextWidth(label);
        m_wndSizeLabel.Create(label, WS_CHILD | WS_VISIBLE | SS_RIGHT, CRect(8, 12, 8 + tw, 30), this, 0xFFFF);
        m_wndSize.CreateKem(tw + 16, 8, 100, this, 1204, 0x56010000);
        for (UINT id : {20290u, 20320u, 20512u})
            m_wndSize.AddString(PanoText(id));
        // The entries must stay in order of size, because the index plus 1 is what the save
        // receives: 0 to 2 become sizes 1 to 3. The preset is size 3.
        m_wndSize.SetCurSel(2);
        m_wndColorLabel.Create(PanoText(20046), WS_CHILD | WS_VISIBLE | SS_RIGHT, CRect(250, 12, 400, 30), this,
                               0xFFFF);
        m_wndColor.CreateKem(408, 8, 100, this, 1203, 0x56010000);
        m_wndColor.AddDefaultColor();
        m_wndColor.SetCurSel(0);
        CStitchCanvas* canvas = GetCanvas();
        // The canvas starts with an empty rectangle and gets its place at WM_SIZE. Without a
        // canvas, the -1 makes creation of the whole pane fail.
        if (!canvas || !canvas->CreateKem(CRect(0, 0, 0, 0), this, 1200, 0x56000000)) {
            *pResult = -1;
            return TRUE;
        }
        canvas->SetFrameStyle(2);
        canvas->SetInternalColor(0);
        canvas->KemScrollBarShow(SB_BOTH, TRUE);
        PanoCreateBottom(this, m_wndPanel, m_wndTryAgain, 20559, 1201, -1, m_wndSave, 20463, 1202, 17);
        CKemBitmapButton* zoom[3] = {&m_wndZoomOut, &m_wndZoomIn, &m_wndFit};
        PanoCreateZoomButtons(m_wndPanel, zoom, m_nBase, m_tips);
        *pResult = 0;
        return TRUE;
    }
    case WM_SIZE: {
        BOOL r = CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        PanoLayoutPane(LOWORD(lParam), HIWORD(lParam), GetCanvas(), m_wndSave, m_wndPanel, m_wndTryAgain);
        return r;
    }
    case WM_COMMAND: {
        UINT id = LOWORD(wParam);
        CStitchCanvas* canvas = GetCanvas();
        if (!canvas)
            break;
        if (id == 1203 && HIWORD(wParam) == CBN_SELCHANGE) {
            COLORREF colour = m_wndColor.GetColor(m_wndColor.GetCurSel());
            // The colour is held in two places, which must be changed together.
            canvas->SetInternalColor((int)colour);
            canvas->m_crBackground = colour;
            canvas->Invalidate(FALSE);
            *pResult = 0;
            return TRUE;
        }
        if (HIWORD(wParam) != BN_CLICKED)
            break;
        if (id == (UINT)m_nBase || id == (UINT)m_nBase + 1 || id == (UINT)m_nBase + 2) {
            CKemWaitCursor wait;
            if (id == (UINT)m_nBase + 1) {
                canvas->ZoomIn();
                // After a step in, a step out is possible again, so that button is enabled without
                // asking. Only the direction just taken can have reached its limit; fitting may
                // end at either limit, so it asks for both.
                m_wndZoomOut.EnableWindow(TRUE);
                m_wndZoomIn.EnableWindow(canvas->CanZoomIn());
            } else if (id == (UINT)m_nBase) {
                canvas->ZoomOut();
                m_wndZoomIn.EnableWindow(TRUE);
                m_wndZoomOut.EnableWindow(canvas->CanZoomOut());
            } else {
                canvas->ZoomToFit();
                m_wndZoomIn.EnableWindow(canvas->CanZoomIn());
                m_wndZoomOut.EnableWindow(canvas->CanZoomOut());
            }
            canvas->UpdateWindow();
        } else if (id == 1202) {
            SaveCanvas(m_wndSize.GetCurSel() + 1);
        } else if (id == 1201) {
            // The pane does not go back by itself; the owner receives the same command and
            // decides.
            if (CWnd* owner = GetParentOwner())
                owner->SendMessage(WM_COMMAND, 1201, 0);
        } else {
            break;
        }
        *pResult = 0;
        return TRUE;
    }
    }
    return CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}
