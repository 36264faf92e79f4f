// The free stitch: the arrangement and result canvas, the arrangement pane
// and the frame's adding, rotating, editing, stitching and going back.
#include "panorama.h"
#include <kemdefs.h>
#include <kemeditor.h>
#include <kemlwapi.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <shellapi.h>
#include <algorithm>
#include <map>

// Lets the user arrange overlapping pictures freely and stitches them into one panorama. Each
// added picture is copied to a work file and mapped into memory, and the arrangement canvas holds
// it at its own scale. Stitching duplicates the mappings into a second canvas of the same class,
// aligns and blends there at full size, then writes the found positions back to the arrangement.
// In both canvases the list head is the active picture, and m_nSelectCount counts the selected
// ones from the head on. The mouse mode steers much of the behaviour: move while arranging, crop
// once stitched, so a result canvas must be reset before it is stitched again.
IMPLEMENT_DYNAMIC(CFreeStitchCanvas, CStitchCanvas)
IMPLEMENT_DYNAMIC(CStitchArrangePane, CKemPaneWnd)

namespace {

CString WorkFolder()
{
    // The result is either empty, when no folder was found, or ends in a backslash. AddFiles tests
    // for the empty case before it makes a work file.
    CString folder;
    KemGetFolderPath(KEM_FOLDER_WORK, folder);
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\')
        folder += '\\';
    return folder;
}

}  // namespace

void PanoSetMappedPicture(CSthImgComponent& c, HANDLE file, HANDLE mapping, BYTE* view, double angle,
                          CSthPoint fullSize)
{
    // The component takes the mapping even when no picture object could be created; its image is
    // then set to null, which is why OnRotate and OnStitch test GetImage before using it.
    c.SetMapFile(file, mapping, view);
    CSthImage* picture = CreateSthImage();
    if (picture)
        picture->SetAngle(angle);
    c.SetImage(picture);
    c.SetFullSize(fullSize);
}

CFreeStitchCanvas::CFreeStitchCanvas() : m_nStitchMode(STITCH_MODE_SPHERICAL), m_bUnsaved(0) {}

void CFreeStitchCanvas::PostNcDestroy()
{
    // The canvas frees itself with its window, so it has to be allocated with new and must not be
    // touched once the window is destroyed.
    delete this;
}

void CFreeStitchCanvas::NotifySelection()
{
    // The count is capped by the list size because m_nSelectCount stays at 1 or more after the
    // last picture goes; an empty list is thus reported as 0.
    CWnd* owner = GetSafeHwnd() ? GetParentOwner() : nullptr;
    if (owner)
        owner->SendMessage(WM_PANO_IMAGESELCHANGE,
                           (WPARAM)std::min((int)m_pList->GetCount(), m_pList->m_nSelectCount), 0);
}

BOOL CFreeStitchCanvas::AddFiles(const CStringArray& files, int x, int y)
{
    // A position of 0, 0 means that the caller has no place in mind, so the first picture goes
    // near the middle of the visible part. Window pixels become canvas units by dividing out the
    // zoom: with scroll 0, a client width of 800 and zoom 50, x is 400 * 100 / 50 - 128 = 672.
    if (x == 0 && y == 0) {
        CSthRect client = ClientRect();
        CSthPoint scroll = ScrollPos();
        int z = std::max(m_nZoom, 1);
        x = (scroll.x + (client.left + client.right) / 2) * 100 / z - 128;
        y = (scroll.y + (client.top + client.bottom) / 2) * 100 / z - 128;
    }
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    CMediaImportPlgMgr* mgr = nullptr;
    if (sv) {
        sv->InitPluginManager();
        mgr = sv->GetMediaImportPlgMgrPtr(INFINITE);
    }
    // This pass only warns, and at most once per call. Unsupported files stay in the list, and the
    // loop below still tries them.
    for (INT_PTR i = 0; mgr && i < files.GetSize(); ++i)
        if (mgr->IsSupported(1, files[i], nullptr, 0) != 1) {
            PanoBox(GetSafeHwnd() ? this : nullptr, PanoText(10032), MB_ICONINFORMATION);
            break;
        }
    if (sv)
        sv->Release();
    CString folder = WorkFolder();
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        // A skipped entry leaves x and y alone, so it makes no gap in the cascade of new pictures.
        if (KemIsLinkSound(files[i]))
            continue;
        char temp[MAX_PATH];
        // With 0 as its number GetTempFileNameA also creates the file, which reserves the name;
        // the copy below therefore has to be allowed to overwrite. A failure here or further down
        // ends the whole batch but keeps the pictures already added.
        if (folder.IsEmpty() || !::GetTempFileNameA(folder, "Sth", 0, temp))
            break;
        // Noted before the copy is tried, so the list can also hold names of files that were
        // deleted again after a failure.
        m_arrMadeFiles.Add(temp);
        if (!::CopyFileA(files[i], temp, FALSE)) {
            ::DeleteFileA(temp);
            break;
        }
        ::SetFileAttributesA(temp, FILE_ATTRIBUTE_ARCHIVE);
        HANDLE file = nullptr, mapping = nullptr;
        BYTE* view = nullptr;
        double angle = 0;
        int size[2] = {0, 0};
        if (!CreateImageFile(files[i], temp, &file, &mapping, &view, &angle, size)) {
            ::DeleteFileA(temp);
            break;
        }
        CSthImgComponent c;
        PanoSetMappedPicture(c, file, mapping, view, angle, CSthPoint(size[0], size[1]));
        // Scale 100 is passed as 0, the value OnStitch uses for its full-size pictures; other
        // scales go in negated, so 50 becomes -50.
        c.ReloadFromMapFile(m_nScale == 100 ? 0 : -m_nScale);
        c.SetPosition(CSthPoint(x, y));
        c.SetFileName(temp);
        // Each further picture is shifted down and right by 128 units at scale 100, or 64 at scale
        // 50, so that new pictures don't hide one another completely.
        x += m_nScale * 128 / 100;
        y += m_nScale * 128 / 100;
        // The newest picture becomes the head and the whole selection, which makes it the target
        // of rotating, editing and removing.
        m_pList->AddHead(c);
        m_pList->m_nSelectCount = 1;
        if (GetSafeHwnd()) {
            Invalidate(FALSE);
            UpdateWindow();
        }
    }
    NormalizeLayout();
    NotifySelection();
    return TRUE;
}

BOOL CFreeStitchCanvas::RemoveSelected()
{
    if (m_pList->IsEmpty()) {
        PanoMessage(GetSafeHwnd() ? this : nullptr, 10147, MB_ICONHAND, TRUE);
        return FALSE;
    }
    // The selected pictures are the first ones in the list, so removing means taking the head n
    // times. At least one goes, even with a select count of 0.
    int n = std::max(m_pList->m_nSelectCount, 1);
    for (int i = 0; i < n && !m_pList->IsEmpty(); ++i) {
        CSthImgComponent c = m_pList->RemoveHead();
        c.DeleteObjects();
    }
    // The new head, if there is one, becomes the selection. The owner is told 1, or 0 when the
    // list is now empty.
    m_pList->m_nSelectCount = 1;
    CWnd* owner = GetSafeHwnd() ? GetParentOwner() : nullptr;
    if (owner)
        owner->SendMessage(WM_PANO_IMAGESELCHANGE, (WPARAM)std::min((int)m_pList->GetCount(), 1), 0);
    return TRUE;
}

void CFreeStitchCanvas::NormalizeLayout()
{
    // In crop mode the layout has to stay put, because the crop rectangle is given in the same
    // coordinates as the pictures.
    if (m_nMouseMode != CANVAS_MODE_MOVE || m_pList->IsEmpty())
        return;
    int z = std::max(m_nZoom, 1);
    CSthRect cw = ClientRect();
    CSthRect C(cw.left * 100 / z, cw.top * 100 / z, cw.right * 100 / z, cw.bottom * 100 / z);
    CSthRect I = m_pList->GetMinimumInclusionArea();
    CSthPoint sp = ScrollPos();
    int sx = sp.x * 100 / z, sy = sp.y * 100 / z;
    CSthRect V(I.left - sx, I.top - sy, I.right - sx, I.bottom - sy);
    // Moves the pictures so that their common box starts at 0, 0. This happens without a window
    // too; the scroll bars below are then set to make up for the shift on screen.
    for (POSITION pos = m_pList->GetHeadPosition(); pos;)
        m_pList->GetNext(pos).Offset(-I.left, -I.top);
    if (!GetSafeHwnd())
        return;
    auto inside = [&](int px, int py) { return px >= C.left && px < C.right && py >= C.top && py < C.bottom; };
    if (inside(V.left, V.top) && inside(V.right, V.bottom)) {
        // The box is fully visible, so each bar is pinned to the single position that keeps it in
        // place. With V.left 50 and zoom 100 the position is -50, which draws the box, now at 0,
        // at 50 again.
        int ph = -(V.left * z / 100), pv = -(V.top * z / 100);
        KemScrollBarSetRange(SB_HORZ, ph, ph, FALSE);
        KemScrollBarSetRange(SB_VERT, pv, pv, FALSE);
        KemScrollBarSetPos(SB_HORZ, ph, TRUE);
        KemScrollBarSetPos(SB_VERT, pv, TRUE);
    } else {
        auto axis = [&](int bar, int vlo, int vhi, int clo, int chi, int s, int ilo) {
            int A = vhi - vlo, W = chi - clo, g = std::max(0, A - W);
            int lo = 0, hi = 0, p = 0;
            // Pictures narrower than the window also get a one-point range. A box sticking out at
            // the near side is moved to that edge, and one sticking out at the far side ends at
            // the far edge: with W 800, A 500 and zoom 100, p is -300 and the box covers 300 to
            // 800.
            if (A < W) {
                if (vlo < clo)
                    p = 0;
                else if (vhi > chi)
                    p = -((W - A) * z / 100);
                else
                    p = -(vlo * z / 100);
                lo = hi = p;
            } else {
                // Pictures at least as wide as the window scroll over the excess. With A 1200, W
                // 800 and zoom 100 the range is 0 to 400; a box that began at -100 under scroll 50
                // gets position 150 and stays where it was. A gap at either side is closed by
                // going to that end of the range.
                hi = g * z / 100;
                if (vlo > clo)
                    p = 0;
                else if (vhi < chi)
                    p = g * z / 100;
                else
                    p = (s - ilo) * z / 100;
            }
            KemScrollBarSetRange(bar, lo, hi, FALSE);
            KemScrollBarSetPos(bar, p, TRUE);
        };
        axis(SB_HORZ, V.left, V.right, C.left, C.right, sx, I.left);
        axis(SB_VERT, V.top, V.bottom, C.top, C.bottom, sy, I.top);
    }
    Invalidate(FALSE);
}

void CFreeStitchCanvas::ReloadActive()
{
    if (m_pList->IsEmpty())
        return;
    CSthImgComponent& c = m_pList->GetHead();
    // The view is missing after OnEdit has given the file up. The mapping is made anew with size
    // 0, meaning the current file length, so it fits even if the file was rewritten with another
    // size.
    if (!c.GetView()) {
        HANDLE file = ::CreateFileA(c.GetFileName(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return;
        HANDLE mapping = ::CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
        BYTE* view = mapping ? (BYTE*)::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0) : nullptr;
        // The handles opened so far are closed here, as the component takes them over only in
        // SetMapFile. The old picture stays in place.
        if (!view) {
            if (mapping)
                ::CloseHandle(mapping);
            ::CloseHandle(file);
            return;
        }
        c.SetMapFile(file, mapping, view);
        if (GetSafeHwnd())
            Invalidate(FALSE);
    }
    c.ReloadFromMapFile(-m_nScale);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CFreeStitchCanvas::ResetForStitch()
{
    // Returns the canvas to the state set at WM_CREATE. Stitch leaves it in crop mode, in which
    // NormalizeLayout does nothing, so a second stitch without this reset would start from an
    // unnormalized layout.
    m_bShowFrames = TRUE;
    SetBlendMode(STH_BLEND_TRANSPARENT);
    m_rcCrop = CSthRect();
    m_nMouseMode = CANVAS_MODE_MOVE;
    m_crBackground = 0;
    SetInternalColor(0);
    m_bUnsaved = 0;
}

void CFreeStitchCanvas::Stitch(int mode)
{
    CKemWaitCursor wait;
    m_nStitchMode = mode;
    m_bUnsaved = 1;
    if (m_pList->IsEmpty())
        return;
    m_bShowFrames = FALSE;
    m_nZoom = 100;
    NormalizeLayout();
    if (GetSafeHwnd()) {
        // Scrolls to the middle of the range that NormalizeLayout has just set, so the centre of
        // the arrangement is in view during the work.
        for (int bar : {SB_VERT, SB_HORZ}) {
            int lo, hi;
            KemScrollBarGetRange(bar, &lo, &hi);
            KemScrollBarSetPos(bar, lo + (hi - lo) / 2, TRUE);
        }
        Invalidate(FALSE);
    }
    // A mode outside the four cases leaves these values as they are: no alignment is done and no
    // message appears.
    int aligned = 1, over180 = 0;
    switch (mode) {
    case STITCH_MODE_PARALLEL:
        m_pList->SortSequential();
        aligned = AutoAlign(2);
        break;
    case STITCH_MODE_CYLINDRICAL:
    // The pictures are warped first and aligned afterwards, since warping changes the shapes that
    // have to match. The list is sorted again before the alignment.
    case STITCH_MODE_SPHERICAL:
        m_pList->SortSequential();
        if (mode == STITCH_MODE_CYLINDRICAL)
            ApplyCylindrical();
        else
            ApplySpherical();
        m_pList->SortSequential();
        aligned = AutoAlign(2);
        break;
    case STITCH_MODE_PERSPECTIVE:
        m_pList->SortSequential();
        aligned = AutoAlign(2);
        // The perspective step builds on a first alignment, so it is skipped when that fails.
        // After it the pictures are sorted and aligned once more, and this second result decides
        // which message is shown.
        if (aligned) {
            m_pList->SortSequential();
            over180 = ApplyPerspective() == 1;
            m_pList->SortSequential();
            aligned = AutoAlign(20);
        }
        break;
    }
    CompensateExposure(nullptr);
    SetBlendMode(STH_BLEND_SOFT);
    SetBlendWidth(8);
    // The crop starts as the box around all pictures. Switching to crop mode also turns off the
    // Delete key and NormalizeLayout for this canvas.
    m_rcCrop = m_pList->GetMinimumInclusionArea();
    m_nMouseMode = CANVAS_MODE_CROP;
    m_crCrop = 0xFF0000;
    ZoomToFit();
    CWnd* owner = GetSafeHwnd() ? this : nullptr;
    // A failed alignment does not undo anything: the blended result is already in place and the
    // user is only told. The angle message is given only if the alignment succeeded.
    if (!aligned) {
        CString text = PanoText(10206);
        if (text.GetLength() > 1)
            PanoBox(owner, text, MB_ICONINFORMATION);
    } else if (over180) {
        PanoBox(owner, PanoText(10162), MB_ICONINFORMATION);
    }
}

BOOL CFreeStitchCanvas::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE: {
        BOOL r = CStitchCanvas::OnWndMsg(message, wParam, lParam, pResult);
        if (*pResult == -1)
            return r;
        m_bShowFrames = TRUE;
        SetBlendMode(STH_BLEND_TRANSPARENT);
        m_rcCrop = CSthRect();
        m_nMouseMode = CANVAS_MODE_MOVE;
        m_crBackground = 0;
        SetInternalColor(0);
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        SetFocus();
        if (m_nMouseMode == CANVAS_MODE_MOVE)
            Invalidate(FALSE);
        int count = m_pList->m_nSelectCount;
        // The base class changes the selection while handling the click, so count and head UID are
        // taken before and compared after. An empty list counts as UID -1. The owner hears of real
        // changes only.
        DWORD head = m_pList->IsEmpty() ? (DWORD)-1 : m_pList->GetHead().GetUID();
        BOOL r = CStitchCanvas::OnWndMsg(message, wParam, lParam, pResult);
        DWORD now = m_pList->IsEmpty() ? (DWORD)-1 : m_pList->GetHead().GetUID();
        if (count != m_pList->m_nSelectCount || head != now)
            NotifySelection();
        return r;
    }
    case WM_LBUTTONUP:
        // Runs at the end of a drag, before the base class sees the button go up.
        NormalizeLayout();
        break;
    case WM_KEYDOWN:
        // The key still goes on to the base class after the removal.
        if (wParam == VK_DELETE && m_nMouseMode == CANVAS_MODE_MOVE && RemoveSelected())
            Invalidate(FALSE);
        break;
    case WM_DROPFILES: {
        SetFocus();
        CKemWaitCursor wait;
        HDROP drop = (HDROP)wParam;
        POINT pt = {0, 0};
        ::DragQueryPoint(drop, &pt);
        CSthPoint scroll = ScrollPos();
        int z = std::max(m_nZoom, 1);
        // Places the picture's corner 16 units up and left of the drop point. With scroll 0, zoom
        // 50 and a drop at 100, that is 200 - 16 = 184. The point is read before PanoDroppedFiles,
        // which finishes the drop and ends the handle's use.
        int x = (scroll.x + pt.x) * 100 / z - 16, y = (scroll.y + pt.y) * 100 / z - 16;
        CStringArray files;
        PanoDroppedFiles(drop, files);
        AddFiles(files, x, y);
        *pResult = 0;
        return TRUE;
    }
    }
    return CStitchCanvas::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- arrangement pane ------------------------------------------------------------

CStitchArrangePane::CStitchArrangePane() : m_pCanvas(new CFreeStitchCanvas) {}

BOOL CStitchArrangePane::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // Clicks on these ids come back to this pane as WM_COMMAND and are handled in OnWndMsg; other
    // commands go to the base class.
    return PanoForwardPanelClick(this, id, code, extra, info, {1101, 2000, 2001, 2002}) ||
           CKemPaneWnd::OnCmdMsg(id, code, extra, info);
}

BOOL CStitchArrangePane::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE: {
        BOOL r = CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        if (*pResult == -1)
            return r;
        // The index chosen here is passed to Stitch as the mode, so the order of the texts has to
        // match the STITCH_MODE constants 0 to 3.
        PanoCreateModeRow(this, m_wndModeLabel, m_wndMode, 120, {20400, 20139, 20524, 20404}, STITCH_MODE_SPHERICAL);
        PanoCreateBottom(this, m_wndPanel, m_wndRemove, 20445, 1101, 1, m_wndStitch, 20532, 1102, 50);
        CKemBitmapButton* zoom[3] = {&m_wndZoomOut, &m_wndZoomIn, &m_wndFit};
        PanoCreateZoomButtons(m_wndPanel, zoom, 2000, m_tips);
        if (!m_pCanvas->CreateKem(CRect(0, 0, 0, 0), this, 1200, 0x56000000)) {
            *pResult = -1;
            return TRUE;
        }
        m_pCanvas->DragAcceptFiles(TRUE);
        m_pCanvas->SetFrameStyle(2);
        m_pCanvas->SetInternalColor(0);
        m_pCanvas->KemScrollBarShow(SB_BOTH, TRUE);
        *pResult = 0;
        return TRUE;
    }
    case WM_SIZE: {
        BOOL r = CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        PanoLayoutPane(LOWORD(lParam), HIWORD(lParam), m_pCanvas, m_wndStitch, m_wndPanel, m_wndRemove);
        return r;
    }
    case WM_COMMAND: {
        UINT id = LOWORD(wParam);
        if (HIWORD(wParam) != BN_CLICKED)
            break;
        if (id == 1101) {
            if (m_pCanvas->RemoveSelected())
                m_pCanvas->Invalidate(FALSE);
        } else if (id == 2000 || id == 2001 || id == 2002) {
            CKemWaitCursor wait;
            if (id == 2001)
                m_pCanvas->ScaleUp();
            else if (id == 2000)
                m_pCanvas->ScaleDown();
            else
                m_pCanvas->ScaleToFit();
            // After a step down there is room to step up again, so Zoom In is enabled without
            // asking, and likewise Zoom Out after a step up. In the other cases the canvas
            // decides.
            m_wndZoomIn.EnableWindow(id == 2000 || m_pCanvas->CanScaleUp());
            m_wndZoomOut.EnableWindow(id == 2001 || m_pCanvas->CanScaleDown());
            m_pCanvas->UpdateWindow();
        } else if (id == 1102) {
            // The pane can't stitch alone, because the result canvas belongs to another pane; the
            // frame gets the command.
            if (CWnd* owner = GetParentOwner())
                owner->SendMessage(WM_COMMAND, 1102, 0);
        } else {
            break;
        }
        *pResult = 0;
        return TRUE;
    }
    // A window gets WM_DESTROY before its children do, so a created canvas still has its window
    // here and is freed later through PostNcDestroy. The delete covers a canvas whose window was
    // never made.
    case WM_DESTROY:
        // The canvas deletes itself once its window is gone.
        if (!m_pCanvas->GetSafeHwnd())
            delete m_pCanvas;
        break;
    }
    return CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- frame: stitch, try again, rotate, edit ---------------------------------------

void CStitchFrame::OnStitch()
{
    CFreeStitchCanvas* arrange = GetArrangeCanvas();
    CFreeStitchCanvas* result = GetResultCanvas();
    if (!arrange || !result)
        return;
    CSthImgCompList* list = arrange->m_pList;
    if (list->GetCount() < 2) {
        PanoMessage(this, 10163, MB_ICONHAND, TRUE);
        return;
    }
    // All pictures must share one full size; the head serves as the measure, and the first that
    // differs stops the stitch before anything is changed.
    CSthPoint size = list->GetHead().GetFullSize();
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CSthPoint s = list->GetNext(pos).GetFullSize();
        if (s.x != size.x || s.y != size.y) {
            PanoMessage(this, 10127, MB_ICONHAND, TRUE);
            return;
        }
    }
    SendMessage(WM_PANO_IMAGESELCHANGE, 0, 0);
    SetAlbumBusy(TRUE);
    CKemWaitCursor wait;
    result->RemoveAll();
    // Which arrangement picture each result picture came from, by UID: a
    // picture the passes leave out moves nobody else's position.
    std::map<DWORD, DWORD> origin;
    // Kept at 1 or more because the positions are divided by it below.
    int scale = std::max(arrange->m_nScale, 1);
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CSthImgComponent& a = list->GetNext(pos);
        if (a.GetView())
            ::FlushViewOfFile(a.GetView(), 0);
        HANDLE dup = nullptr;
        // The result picture gets its own handle and view on the same mapping, so either side can
        // let go without closing the other's. The pixels are shared, not copied. A picture with no
        // mapping, as after OnEdit, is left out of the result.
        if (!a.GetMappingHandle() ||
            !::DuplicateHandle(::GetCurrentProcess(), a.GetMappingHandle(), ::GetCurrentProcess(), &dup, 0, TRUE,
                               DUPLICATE_SAME_ACCESS))
            continue;
        BYTE* view = (BYTE*)::MapViewOfFile(dup, FILE_MAP_WRITE, 0, 0, 0);
        if (!view) {
            ::CloseHandle(dup);
            continue;
        }
        CSthImgComponent r;
        PanoSetMappedPicture(r, nullptr, dup, view, a.GetImage() ? a.GetImage()->GetAngle() : 0, a.GetFullSize());
        r.ReloadFromMapFile(0);
        CSthPoint p = a.GetPosition();
        // Arrangement positions are in units of its scale and the result works at 100: at scale
        // 50, 64 becomes 128. The way back after the stitch turns 128 into 64.
        r.SetPosition(CSthPoint(p.x * 100 / scale, p.y * 100 / scale));
        origin[r.GetUID()] = a.GetUID();
        result->m_pList->AddTail(r);
    }
    result->ResetForStitch();
    m_pSavePane->ResetColor();
    // SwitchView toggles between the two panes, so it is called only when the other one is
    // showing.
    if (CRightPane* right = GetRightPane())
        if (right->GetShownView() != m_pSavePane)
            right->SwitchView();
    result->Stitch(m_pArrangePane->m_wndMode.GetCurSel());
    for (POSITION pos = result->m_pList->GetHeadPosition(); pos;) {
        CSthImgComponent& r = result->m_pList->GetNext(pos);
        auto it = origin.find(r.GetUID());
        POSITION at = it != origin.end() ? list->GetObj(it->second) : nullptr;
        // A picture without a counterpart in the arrangement is passed over.
        if (!at)
            continue;
        CSthPoint p = r.GetPosition();
        list->GetAt(at).SetPosition(CSthPoint(p.x * scale / 100, p.y * scale / 100));
    }
}

void CStitchFrame::OnTryAgain()
{
    CFreeStitchCanvas* arrange = GetArrangeCanvas();
    CFreeStitchCanvas* result = GetResultCanvas();
    if (!arrange || !result)
        return;
    // Reports the number of pictures again, after OnStitch had reported 0.
    SendMessage(WM_PANO_IMAGESELCHANGE, (WPARAM)arrange->m_pList->GetCount(), 0);
    SetAlbumBusy(FALSE);
    arrange->ScaleToFit();
    arrange->NormalizeLayout();
    // The result is given up on purpose here, so the frame should no longer count it as unsaved.
    result->m_bUnsaved = 0;
    if (CRightPane* right = GetRightPane())
        if (right->GetShownView() != m_pArrangePane)
            right->SwitchView();
    result->RemoveAll();
}

void CStitchFrame::OnRotate(UINT id)
{
    CFreeStitchCanvas* arrange = GetArrangeCanvas();
    if (!arrange || arrange->m_pList->IsEmpty())
        return;
    // The same code turns the displayed picture and the mapped one, which keeps the two in step.
    int code = id == 1002 ? 1 : id == 1004 ? 2 : 0;
    CSthImgComponent& c = arrange->m_pList->GetHead();
    if (c.GetImage())
        c.GetImage()->Rotate90(code);
    arrange->Invalidate(FALSE);
    arrange->UpdateWindow();
    // The same turn for the full-size picture in its mapped file.
    if (BYTE* view = c.GetView()) {
        // The work file is laid out as a bitmap file: 14 bytes of file header, then the info
        // header, with the pixels directly after it.
        BITMAPINFOHEADER* header = (BITMAPINFOHEADER*)(view + 14);
        CSthImage* temp = CreateSthImage();
        if (temp && temp->Attach(header, (BYTE*)header + header->biSize)) {
            temp->Rotate90(code);
            BITMAPINFOHEADER* info = nullptr;
            BYTE* bits = nullptr;
            // Takes the mapped memory back out of temp before Release, because it belongs to the
            // view and not to the picture object. The returned pointers are not needed.
            temp->Detach(&info, &bits);
        }
        if (temp)
            temp->Release();
    }
}

void CStitchFrame::OnEdit()
{
    CFreeStitchCanvas* arrange = GetArrangeCanvas();
    if (!arrange || arrange->m_pList->IsEmpty())
        return;
    // The editor is loaded on first use and kept for later calls.
    if (!m_pEditor)
        m_pEditor = KemLoadEditor<CPhotoEditor>(&m_hEditor, "PhotoEditor.dll");
    if (!m_pEditor)
        return;
    CSthImgComponent& c = arrange->m_pList->GetHead();
    // View, mapping and file are all let go so that the editor can open and rewrite the file.
    if (c.GetView())
        ::UnmapViewOfFile(c.GetView());
    if (c.GetMappingHandle())
        ::CloseHandle(c.GetMappingHandle());
    if (c.GetFileHandle() && c.GetFileHandle() != INVALID_HANDLE_VALUE)
        ::CloseHandle(c.GetFileHandle());
    // Clears the closed handles so they can't be used or closed again, and makes the next
    // ReloadActive map the file afresh.
    c.SetMapFile(nullptr, nullptr, nullptr);
    CREATESTRUCT cs = {};
    cs.hInstance = PanoramaInstance();
    cs.hwndParent = GetSafeHwnd();
    // The editor works on the copy made by AddFiles, not on the picture the user added.
    m_pEditor->Create(c.GetFileName(), &cs, EDITOR_MODE_APPLY, false);
}
