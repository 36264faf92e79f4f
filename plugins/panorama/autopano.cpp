// The auto panorama: the image strip of panorama-mode shots in shooting
// order, the source pane, the stitch of the auto canvas and the frame's
// Stitch and Try again.
#include "panorama.h"
#include <kemuictl/draw.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <shellapi.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>

// Collects panorama-mode shots in a strip sorted by their sequence numbers and joins them into one
// picture. Dropped files are checked for shot data, scaled down to thumbnails and inserted in
// order. OnStitch then refuses duplicate numbers and mixed directions, hands the file paths to the
// canvas and starts Stitch. The canvas loads the files anew, so the thumbnails serve only for
// display, and it places each picture against the one added before it. That makes the order of the
// strip the order of the panorama, and the duplicate check relies on the sort as well.
IMPLEMENT_DYNAMIC(CPanoImageStrip, CKemCtrlWnd)
IMPLEMENT_DYNAMIC(CAutoStitchCanvas, CStitchCanvas)
IMPLEMENT_DYNAMIC(CPanoSourcePane, CKemPaneWnd)

namespace {

// Half of kTopMargin lies above the pictures and half below; kGap separates neighbours.
const int kGap = 12, kTopMargin = 10, kLeftMargin = 8;
const BYTE kNoPixel[4] = {0, 0, 0, 0};

// The supervisor and the import manager for the length of a call.
struct ImportManager {
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    CMediaImportPlgMgr* mgr = nullptr;
    // `mgr` stays null when there is no supervisor, so users of this struct test it before the
    // first call.
    ImportManager()
    {
        if (sv) {
            sv->InitPluginManager();
            mgr = sv->GetMediaImportPlgMgrPtr(INFINITE);
        }
    }
    // Ends the hold on the supervisor; `mgr` was obtained through it and is not to be used after
    // this object is gone.
    ~ImportManager()
    {
        if (sv)
            sv->Release();
    }
};

}  // namespace

// TRUE means only that the data was read, not that the image is a panorama shot. Outside mode 3,
// sequence and direction keep the defaults of PanoShotData, so callers judge by the sequence. With
// a null argument `out` is left untouched.
BOOL PanoReadShotData(CMediaImportPlgMgr* mgr, void* image, PanoShotData* out)
{
    if (!mgr || !image || !out)
        return FALSE;
    SthCameraData d = ReadSthCameraData(mgr, image);
    *out = PanoShotData();
    if (d.mode == 3) {
        out->sequence = (int)d.sequence;
        out->direction = (int)d.direction;
    }
    out->focalLength = d.focal;
    out->diagonal = d.diagonal;
    out->cameraType = d.code;
    return TRUE;
}

// ---- image strip ------------------------------------------------------------------

DWORD CPanoImageStrip::s_nextId = 0;

// Without a window StripHeight gives 140 + 10 = 150, and AddPicture takes the margin off again, so
// thumbnails are made for 140 pixels.
CPanoImageStrip::CPanoImageStrip() : m_nHeadlessHeight(140), m_nSelected(-1) {}

CPanoImageStrip::~CPanoImageStrip()
{
    for (PANOSTRIPITEM* item : m_items)
        FreeItem(item);
}

// Each item owns its picture, its open file and its path. The path comes from _strdup and
// therefore goes to free, not delete. The file may be INVALID_HANDLE_VALUE, as an item is kept
// even if its file could not be held open.
void CPanoImageStrip::FreeItem(PANOSTRIPITEM* item)
{
    if (item->picture)
        item->picture->Release();
    if (item->file != INVALID_HANDLE_VALUE)
        ::CloseHandle(item->file);
    free(item->path);
    delete item;
}

int CPanoImageStrip::StripHeight() const
{
    if (!GetSafeHwnd())
        return m_nHeadlessHeight + kTopMargin;
    CRect rc;
    ::GetClientRect(m_hWnd, &rc);
    return rc.Height();
}

// Direction 2 is ordered backwards: shots 1, 2, 3 get the keys 254, 253, 252, so shot 3 stands
// leftmost. Other directions use the sequence itself. Equal keys give 0, which AddPicture's stable
// sort turns into the order of adding.
int CPanoImageStrip::CompareItems(const PANOSTRIPITEM* a, const PANOSTRIPITEM* b)
{
    int ka = a->direction == 2 ? 255 - a->sequence : a->sequence;
    int kb = b->direction == 2 ? 255 - b->sequence : b->sequence;
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

// Works in two passes: the first sorts out unusable files and reports them, the second loads the
// accepted ones. TRUE means that every given file reached the strip, so one rejected file gives
// FALSE even if the rest were added.
BOOL CPanoImageStrip::AddFiles(const CStringArray& files)
{
    ImportManager im;
    if (!im.mgr)
        return FALSE;
    BOOL notUsable = FALSE, notPanorama = FALSE;
    CStringArray accepted;
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        if (im.mgr->IsSupported(7, files[i], nullptr, 0) != 1) {
            notUsable = TRUE;
            continue;
        }
        void* image = im.mgr->OpenImage(files[i], nullptr, 0);
        if (!image)
            continue;
        PanoShotData data;
        PanoReadShotData(im.mgr, image, &data);
        // The upper bound also keeps 255 - sequence in CompareItems from going negative.
        if (data.sequence >= 1 && data.sequence <= 255)
            accepted.Add(files[i]);
        else
            notPanorama = TRUE;
        im.mgr->CloseImage(image);
    }
    CWnd* owner = GetSafeHwnd() ? this : nullptr;
    // At most one message is shown for the whole batch; unusable files take precedence over files
    // that are not panorama shots.
    if (notUsable)
        PanoMessage(owner, 10032, MB_ICONINFORMATION, FALSE);
    else if (notPanorama)
        PanoMessage(owner, 10154, MB_ICONINFORMATION, FALSE);
    int added = 0;
    for (INT_PTR i = 0; i < accepted.GetSize(); ++i) {
        void* image = im.mgr->OpenImage(accepted[i], nullptr, 0);
        if (!image)
            continue;
        PanoShotData data;
        PanoReadShotData(im.mgr, image, &data);
        im.mgr->CloseImage(image);
        HBITMAP dib = KemGetImage(accepted[i], FALSE, TRUE, owner, FALSE);
        DIBSECTION ds = {};
        // GetObject fills a whole DIBSECTION only for a DIB section. Other bitmaps return a
        // smaller size and are passed over, since their pixels could not be read directly.
        if (dib && ::GetObject(dib, sizeof ds, &ds) == sizeof ds && ds.dsBm.bmBits && ds.dsBmih.biWidth > 0 &&
            ds.dsBmih.biHeight > 0) {
            double angle = SthGetAngleDSC(ds.dsBmih.biWidth, abs(ds.dsBmih.biHeight), data.focalLength,
                                          data.diagonal, data.cameraType);
            // AddPicture makes its own copy of the pixels, so the bitmap can be deleted right
            // afterwards.
            if (AddPicture(accepted[i], &ds.dsBmih, ds.dsBm.bmBits, data.sequence, data.direction, angle))
                ++added;
        }
        if (dib)
            ::DeleteObject(dib);
    }
    if (added != accepted.GetSize())
        PanoMessage(owner, 10083, MB_ICONHAND, TRUE);
    return added == files.GetSize();
}

// Builds the thumbnail, inserts it in order and selects it. Takes 24 or 32 bits a pixel, with rows
// stored in either direction. Each failure returns before an item is created, so the strip is then
// unchanged.
BOOL CPanoImageStrip::AddPicture(const char* path, BITMAPINFOHEADER* header, void* bits, int sequence,
                                 int direction, double angle)
{
    if (!header || !bits || sequence == -1 || direction == -1 || header->biWidth <= 0 || header->biHeight == 0)
        return FALSE;
    BITMAPINFOHEADER bi = *header;
    int w = bi.biWidth, h = abs(bi.biHeight);
    BYTE* own = nullptr;
    BYTE* pixels = (BYTE*)bits;
    if (bi.biBitCount == 24) {
        // Widened to four bytes a pixel; the fourth byte is cleared below.
        own = (BYTE*)malloc((size_t)w * h * 4);
        if (!own)
            return FALSE;
        // Rows of a 24-bit DIB are padded to four bytes: a width of 5 needs 15 bytes and takes 16.
        int stride = (w * 3 + 3) & ~3;
        for (int y = 0; y < h; ++y) {
            const BYTE* s = pixels + (size_t)y * stride;
            BYTE* d = own + (size_t)y * w * 4;
            for (int x = 0; x < w; ++x, s += 3, d += 4) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
        // From here both formats have rows of w * 4 bytes. For 32-bit input `own` stays null,
        // which free accepts.
        pixels = own;
        bi.biBitCount = 32;
    } else if (bi.biBitCount != 32) {
        return FALSE;
    }
    // A full-size working copy: bottom-up, turned for directions 3 and 4 so
    // that the strip still runs horizontally, the fourth byte cleared. The
    // caller's pixels stay untouched.
    CSthImage* full = CreateSthImage();
    BITMAPINFOHEADER fb = {sizeof fb, w, h, 1, 32, BI_RGB};
    if (!full || !full->Create(&fb)) {
        if (full)
            full->Release();
        free(own);
        return FALSE;
    }
    for (int y = 0; y < h; ++y) {
        // A negative height means the top row is stored first, so the rows are reversed: with 100
        // rows, row 0 of the copy comes from row 99.
        int from = bi.biHeight < 0 ? h - 1 - y : y;
        memcpy(full->GetBits() + (size_t)y * full->GetStride(), pixels + (size_t)from * w * 4, (size_t)w * 4);
    }
    free(own);
    if (direction == 3 || direction == 4)
        full->Rotate90(direction == 3 ? 1 : 0);
    full->SetAlpha(0);
    // A quarter turn swaps width and height, so both are read again before scaling.
    w = full->GetWidth();
    h = full->GetHeight();
    // Scales to the height of the strip at this moment; a later resize does not rescale. With 140
    // pixels available, an 800 x 560 picture gets the factor 0.25 and becomes 200 x 140.
    double factor = (double)(StripHeight() - kTopMargin) / h;
    int sw = (int)(w * factor), sh = (int)(h * factor);
    CSthImage* picture = CreateSthImage();
    // An extremely long or narrow picture could round down to 0, so each side is kept at 1 or
    // more.
    BITMAPINFOHEADER pb = {sizeof pb, std::max(sw, 1), std::max(sh, 1), 1, 32, BI_RGB};
    if (!picture || !picture->Create(&pb)) {
        if (picture)
            picture->Release();
        full->Release();
        return FALSE;
    }
    picture->Resample(picture->GetBits(), picture->GetWidth(), picture->GetHeight(), picture->GetStride(),
                      full->GetBits(), w, h, full->GetStride(), 4, kNoPixel);
    picture->SetAngle(angle);
    full->Release();

    PANOSTRIPITEM* item = new PANOSTRIPITEM;
    item->path = _strdup(path);
    // Held open for reading so that nobody changes or deletes the shot meanwhile.
    item->file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    item->picture = picture;
    item->sequence = sequence;
    item->direction = direction;
    // The counter is shared by all strips, so an id identifies an item wherever sorting puts it.
    item->id = ++s_nextId;
    m_items.push_back(item);
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const PANOSTRIPITEM* a, const PANOSTRIPITEM* b) { return CompareItems(a, b) < 0; });
    int old = m_nSelected;
    // The sort may have moved the new item anywhere, so it is looked up by id to become the
    // selection.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->id == item->id) {
            m_nSelected = (int)i;
            break;
        }
    if (GetSafeHwnd()) {
        // The range has to include the new picture first, because EnsureVisible clamps its target
        // to it.
        UpdateScrollRange();
        InvalidateItem(old);
        EnsureVisible(m_nSelected, FALSE);
        Invalidate();
    }
    return TRUE;
}

// Frees the item and with it the hold on its file. An index outside the strip, such as -1 when
// nothing is selected, shows a message and returns FALSE.
BOOL CPanoImageStrip::RemoveAt(int index)
{
    int count = (int)m_items.size();
    if (index < 0 || index >= count) {
        PanoMessage(GetSafeHwnd() ? this : nullptr, 10147, MB_ICONHAND, TRUE);
        return FALSE;
    }
    FreeItem(m_items[index]);
    m_items.erase(m_items.begin() + index);
    // Otherwise the index stays and now names the picture that moved up. With three pictures and
    // the last selected, 2 becomes 1; removing the only one gives -1.
    if (m_nSelected == count - 1)
        m_nSelected = count - 2;
    if (GetSafeHwnd()) {
        UpdateScrollRange();
        Invalidate();
    }
    return TRUE;
}

// Neither checks the index nor redraws; the caller invalidates the strip, as OnStitch does.
int CPanoImageStrip::SetCurSel(int index)
{
    int old = m_nSelected;
    m_nSelected = index;
    return old;
}

// Gives the place in the unscrolled strip, so callers subtract the scroll position to get window
// coordinates. If the first picture is 200 wide, the second starts at 8 + 200 + 12 = 220. The
// margin of 3 makes room for the selection frame.
BOOL CPanoImageStrip::GetItemRect(RECT* out, int index, BOOL withMargin) const
{
    if (!out || index < 0 || index >= (int)m_items.size())
        return FALSE;
    int left = kLeftMargin;
    for (int i = 0; i < index; ++i)
        left += m_items[i]->picture->GetWidth() + kGap;
    const CSthImage* p = m_items[index]->picture;
    *out = {left, kTopMargin / 2, left + p->GetWidth(), kTopMargin / 2 + p->GetHeight()};
    if (withMargin)
        ::InflateRect(out, 3, 3);
    return TRUE;
}

// Three pictures 200 wide give a total of 636; in a window 500 wide the range is 136. The left
// margin is not added, but the gap counted after the last picture covers it: that picture ends at
// 632.
void CPanoImageStrip::UpdateScrollRange()
{
    if (!GetSafeHwnd())
        return;
    CRect rc;
    GetClientRect(&rc);
    int total = 0;
    for (PANOSTRIPITEM* item : m_items)
        total += item->picture->GetWidth() + kGap;
    int range = std::max(0, (int)rc.left + total - (int)rc.right);
    KemScrollBarSetRange(SB_HORZ, 0, range, TRUE);
    KemScrollBarEnable(SB_HORZ, range > 0 ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

void CPanoImageStrip::ScrollStrip(int bar, int code, int position)
{
    int lo, hi;
    KemScrollBarGetRange(bar, &lo, &hi);
    int pos = KemScrollBarGetPos(bar), target = pos;
    switch (code) {
    case SB_LINEUP: target = pos - 16; break;
    case SB_LINEDOWN: target = pos + 16; break;
    case SB_PAGEUP: target = pos - 112; break;
    case SB_PAGEDOWN: target = pos + 112; break;
    case SB_THUMBTRACK: target = position; break;
    // Codes such as SB_ENDSCROLL do not move the strip.
    default: return;
    }
    target = std::max(lo, std::min(hi, target));
    if (target == pos)
        return;
    KemScrollBarSetPos(bar, target, TRUE);
    // The contents move against the scroll position: going from 0 to 112 shifts them 112 pixels to
    // the left. UpdateWindow then paints the uncovered part at once.
    ScrollWindow(pos - target, 0);
    UpdateWindow();
}

// Scrolls no further than needed to show the picture with a gap beside it. FALSE means there was
// no window, no room or no such item, so passing -1 does nothing. With partialOk a picture that is
// partly in view is left where it is.
BOOL CPanoImageStrip::EnsureVisible(int index, BOOL partialOk)
{
    RECT item;
    if (!GetSafeHwnd() || !GetItemRect(&item, index, FALSE))
        return FALSE;
    CRect rc;
    GetClientRect(&rc);
    int visible = rc.Width();
    if (visible <= 0)
        return FALSE;
    int pos = KemScrollBarGetPos(SB_HORZ);
    int left = item.left - pos, right = item.right - pos;
    if (left > 0 && right < visible)
        return TRUE;
    if (partialOk && right > 0 && left < visible)
        return TRUE;
    // A picture cut off on the left is aligned to the left edge, otherwise to the right one. With
    // right = 632 and a width of 500 the target is 632 + 12 - 500 = 144, which a range of 136
    // clamps to 136.
    int target = left < 0 ? item.left - kGap : item.right + kGap - visible;
    int lo, hi;
    KemScrollBarGetRange(SB_HORZ, &lo, &hi);
    target = std::max(lo, std::min(hi, target));
    KemScrollBarSetPos(SB_HORZ, target, TRUE);
    ScrollWindow(pos - target, 0);
    return TRUE;
}

// An old selection of -1 fails in GetItemRect and is ignored. The margin is included so that the
// red frame is repainted too.
void CPanoImageStrip::InvalidateItem(int index)
{
    RECT r;
    if (GetSafeHwnd() && GetItemRect(&r, index, TRUE)) {
        ::OffsetRect(&r, -KemScrollBarGetPos(SB_HORZ), 0);
        InvalidateRect(&r, FALSE);
    }
}

// Clamping lets the key handler pass the index plus or minus one without checks: at either end the
// selection stays, and from -1 both arrows lead to the first picture.
void CPanoImageStrip::Select(int index)
{
    int count = (int)m_items.size();
    if (count == 0)
        return;
    index = std::max(0, std::min(count - 1, index));
    if (index == m_nSelected)
        return;
    int old = m_nSelected;
    m_nSelected = index;
    InvalidateItem(old);
    InvalidateItem(index);
    EnsureVisible(index, FALSE);
}

void CPanoImageStrip::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    ::FillRect(dc, &ps.rcPaint, (HBRUSH)::GetStockObject(BLACK_BRUSH));
    CFont font;
    KemGetFont(&font, 12, FW_NORMAL, FALSE);
    HGDIOBJ oldFont = ::SelectObject(dc, font.GetSafeHandle());
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::SetBkColor(dc, RGB(0, 0, 0));
    ::SetBkMode(dc, OPAQUE);
    int scroll = KemScrollBarGetPos(SB_HORZ);
    tagKemImageList icons = {nullptr, "KEMUIB_ICON24", 0, 0};
    CDC* cdc = CDC::FromHandle(dc);
    for (int i = 0; i < (int)m_items.size(); ++i) {
        RECT r, hit;
        GetItemRect(&r, i, TRUE);
        ::OffsetRect(&r, -scroll, 0);
        // Only pictures that touch the area to be repainted are drawn.
        if (!::IntersectRect(&hit, &r, &ps.rcPaint))
            continue;
        CSthImage* p = m_items[i]->picture;
        // Takes off the margin of 3 that GetItemRect added.
        int x = r.left + 3, w = p->GetWidth(), h = p->GetHeight();
        BITMAPINFO bmi = {};
        bmi.bmiHeader = *p->GetInfo();
        ::SetDIBitsToDevice(dc, x, kTopMargin / 2, w, h, 0, 0, 0, h, p->GetBits(), &bmi, DIB_RGB_COLORS);
        KemDrawIconImage(cdc, CPoint(x + w - 38, 1), &icons, 0);
        RECT box = {0, 0, 0, 0};
        char text[16];
        // Measured padded to two characters, so that the black box has the width of two even for a
        // single digit; the number itself is then drawn centred without padding.
        snprintf(text, sizeof text, "%2d", m_items[i]->sequence);
        ::DrawTextA(dc, text, -1, &box, DT_CALCRECT | DT_SINGLELINE);
        int iconSize = 24;
        ::OffsetRect(&box, x + w - 39 + iconSize, 1 + (iconSize - (box.bottom - box.top)) / 2);
        ::FillRect(dc, &box, (HBRUSH)::GetStockObject(BLACK_BRUSH));
        snprintf(text, sizeof text, "%d", m_items[i]->sequence);
        ::DrawTextA(dc, text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (i == m_nSelected) {
            HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
            RECT f = {x, kTopMargin / 2, x + w, kTopMargin / 2 + h};
            // Two one-pixel frames, 2 and 3 pixels outside the picture, form the border. They stay
            // within the margin that InvalidateItem repaints.
            for (int k = 2; k <= 3; ++k) {
                RECT g = f;
                ::InflateRect(&g, k, k);
                ::FrameRect(dc, &g, red);
            }
            ::DeleteObject(red);
        }
    }
    ::SelectObject(dc, oldFont);
    ::EndPaint(m_hWnd, &ps);
}

BOOL CPanoImageStrip::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE:
        *pResult = DefWindowProc(message, wParam, lParam);
        if (*pResult == -1)
            return TRUE;
        SetFrameStyle(0x20000002);
        SetInternalColor(0);
        KemScrollBarSetRange(SB_HORZ, 0, 0, FALSE);
        KemScrollBarSetPos(SB_HORZ, 0, FALSE);
        KemScrollBarEnable(SB_HORZ, ESB_DISABLE_BOTH);
        KemScrollBarShow(SB_HORZ, TRUE);
        DragAcceptFiles(TRUE);
        return TRUE;
    case WM_PAINT:
        Paint();
        *pResult = 0;
        return TRUE;
    // Paint fills the background itself, so erasing beforehand would only add flicker.
    case WM_ERASEBKGND:
        *pResult = 1;
        return TRUE;
    case WM_SIZE:
        *pResult = Default();
        UpdateScrollRange();
        return TRUE;
    case WM_HSCROLL: {
        // The position in WM_HSCROLL has only 16 bits, so the full thumb position is asked from
        // the scroll bar.
        SCROLLINFO si = {sizeof si, SIF_TRACKPOS};
        KemScrollBarGetInfo(SB_HORZ, &si);
        ScrollStrip(SB_HORZ, LOWORD(wParam), si.nTrackPos);
        return CKemCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
    case WM_LBUTTONDOWN: {
        SetFocus();
        // The click is moved into strip coordinates, where GetItemRect works. The casts to short
        // keep negative mouse positions negative.
        POINT pt = {(short)LOWORD(lParam) + KemScrollBarGetPos(SB_HORZ), (short)HIWORD(lParam)};
        int hit = -1;
        for (int i = 0; i < (int)m_items.size() && hit < 0; ++i) {
            RECT r;
            GetItemRect(&r, i, FALSE);
            if (::PtInRect(&r, pt))
                hit = i;
        }
        // A click beside the pictures leaves `hit` at -1 and clears the selection.
        if (hit != m_nSelected) {
            int old = m_nSelected;
            m_nSelected = hit;
            InvalidateItem(old);
            InvalidateItem(hit);
            EnsureVisible(hit, FALSE);
        }
        *pResult = 0;
        return TRUE;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_END: Select((int)m_items.size() - 1); break;
        case VK_HOME: Select(0); break;
        case VK_LEFT: Select(m_nSelected - 1); break;
        case VK_RIGHT: Select(m_nSelected + 1); break;
        // With nothing selected, RemoveAt answers with its message.
        case VK_DELETE: RemoveAt(m_nSelected); break;
        }
        break;
    // Without this a dialog would use the arrow keys to move the focus.
    case WM_GETDLGCODE:
        *pResult = DLGC_WANTARROWS;
        return TRUE;
    case WM_DROPFILES: {
        SetFocus();
        CKemWaitCursor wait;
        HDROP drop = (HDROP)wParam;
        CStringArray files;
        PanoDroppedFiles(drop, files);
        AddFiles(files);
        *pResult = 0;
        return TRUE;
    }
    }
    return CKemCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- source pane ------------------------------------------------------------------

CPanoSourcePane::CPanoSourcePane() {}

BOOL CPanoSourcePane::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    return PanoForwardPanelClick(this, id, code, extra, info, {1101}) ||
           CKemPaneWnd::OnCmdMsg(id, code, extra, info);
}

BOOL CPanoSourcePane::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE: {
        BOOL r = CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        if (*pResult == -1)
            return r;
        PanoCreateModeRow(this, m_wndModeLabel, m_wndMode, 150, {20360, 20002}, PANO_MODE_NORMAL);
        m_wndInstruction.Create(PanoText(10029), WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, 0xFFFF);
        m_wndStrip.CreateKem(CRect(0, 0, 0, 0), this, 1100, 0x56000000);
        PanoCreateBottom(this, m_wndPanel, m_wndRemove, 20445, 1101, 1, m_wndStitch, 20532, 1102, 50);
        *pResult = 0;
        return TRUE;
    }
    case WM_SIZE: {
        BOOL r = CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        int cx = LOWORD(lParam), cy = HIWORD(lParam);
        // WM_SIZE can arrive before the strip exists, and with a size of zero when minimized.
        if (cx > 0 && cy > 0 && m_wndStrip.GetSafeHwnd()) {
            // The strip is centred vertically with the instruction above it: at a height of 450
            // the strip starts at 150 and the text at 126.
            m_wndInstruction.MoveWindow(8, (cy - 150) / 2 - 24, cx - 16, 23);
            m_wndStrip.MoveWindow(8, (cy - 150) / 2, cx - 16, 150);
        }
        PanoLayoutPane(cx, cy, nullptr, m_wndStitch, m_wndPanel, m_wndRemove);
        return r;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == 1101 && HIWORD(wParam) == BN_CLICKED) {
            m_wndStrip.RemoveAt(m_wndStrip.GetCurSel());
            *pResult = 0;
            return TRUE;
        }
        if (LOWORD(wParam) == 1102 && HIWORD(wParam) == BN_CLICKED) {
            // The pane does not stitch itself; the click is passed on as a command to the owner
            // above it.
            if (CWnd* owner = GetParentOwner())
                owner->SendMessage(WM_COMMAND, 1102, 0);
            *pResult = 0;
            return TRUE;
        }
        break;
    }
    return CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- auto stitch canvas ----------------------------------------------------------------

CAutoStitchCanvas::CAutoStitchCanvas() : m_nStitchMode(PANO_MODE_NORMAL), m_dSlope(0), m_bUnsaved(0) {}

// Loads the picture at `index`, projects it and appends it to the right of the last one. On a bad
// index or a failed load it returns FALSE and the list is unchanged.
BOOL CAutoStitchCanvas::AddStitchPicture(int index)
{
    if (index < 0 || index >= m_arrPaths.GetSize())
        return FALSE;
    CSthBlockSearch* search = GetBlockSearchInterface();
    int size[2] = {0, 0};
    CSthImage* picture = LoadWorkingImage(m_arrPaths[index], 0, size, FALSE);
    if (!picture) {
        if (search)
            search->Release();
        return FALSE;
    }
    // Projected before the search, so that pictures are matched in the form in which they are
    // joined.
    picture->ProjectCylindrical();
    CSthImgComponent c;
    c.SetImage(picture);
    c.SetFileName(m_arrPaths[index]);
    c.SetFullSize(CSthPoint(size[0], size[1]));
    if (!m_pList->IsEmpty()) {
        const CSthImgComponent& last = m_pList->GetTail();
        CSthPoint p = last.GetPosition();
        int pw = last.GetImage()->GetWidth();
        // The starting guess is an overlap of one fifteenth: after a picture 600 wide the next
        // begins 560 further right. It stands if there is no search object or the search finds
        // nothing.
        c.SetPosition(CSthPoint(p.x + pw * 14 / 15, p.y));
        POINT offset = {pw * 14 / 15, 0};
        int score = 0;
        if (search && search->Search(&last, &c, 2, 9, &offset, &score))
            c.SetPosition(CSthPoint(p.x + offset.x, p.y + offset.y));
    }
    m_pList->AddTail(c);
    UpdateLayout();
    if (GetSafeHwnd()) {
        // Moves to the right end and paints at once, so that each picture appears as it is added
        // during the long loop in Stitch. The range is current because UpdateLayout ran before.
        int lo, hi;
        KemScrollBarGetRange(SB_HORZ, &lo, &hi);
        KemScrollBarSetPos(SB_HORZ, hi, TRUE);
        Invalidate();
        UpdateWindow();
    }
    if (search)
        search->Release();
    return TRUE;
}

// The negated vertical drift per pixel of width: from (0, 0) to (1024, 16) it is -0.015625, which
// lifts the far end by 16.
double CAutoStitchCanvas::RingSlope(CSthPoint first, CSthPoint last)
{
    // First and last at one x leave the ring unsheared.
    return last.x != first.x ? -(double)(last.y - first.y) / (last.x - first.x) : 0.0;
}

// Appends each picture in path order, evens out the exposure, levels a ring and sets the crop.
// Pictures are added to those already in the list, so the caller empties it first.
void CAutoStitchCanvas::Stitch(int mode)
{
    m_nStitchMode = mode;
    m_bUnsaved = 1;
    CKemWaitCursor wait;
    for (INT_PTR i = 0; i < m_arrPaths.GetSize(); ++i)
        AddStitchPicture((int)i);
    // In the other modes the first picture is added again at the end. Its two copies should be
    // level, so their difference in height is the drift collected around the ring.
    if (mode != PANO_MODE_NORMAL && m_arrPaths.GetSize() > 0)
        AddStitchPicture(0);
    CompensateExposure(nullptr);
    m_dSlope = 0;
    if (mode != PANO_MODE_NORMAL && !m_pList->IsEmpty()) {
        CSthPoint p0 = m_pList->GetHead().GetPosition(), p1 = m_pList->GetTail().GetPosition();
        m_dSlope = RingSlope(p0, p1);
        for (POSITION pos = m_pList->GetHeadPosition(); pos;) {
            CSthImgComponent& c = m_pList->GetNext(pos);
            if (m_dSlope != 0)
                c.GetImage()->Shear(m_dSlope);
            CSthPoint p = c.GetPosition();
            // Shearing tilts each picture, and this moves it by the same slope. With -0.015625, a
            // picture 512 to the right of the first rises by 8 and one at 1024 by 16.
            c.SetPosition(CSthPoint(p.x, p.y + (int)((p.x - p0.x) * m_dSlope)));
        }
    }
    // Computed after levelling, because the positions and shapes have changed by then.
    m_rcCrop = m_pList->GetMinimumInclusionArea();
    if (mode != PANO_MODE_NORMAL && !m_pList->IsEmpty()) {
        // Both ends show the same picture, so half its width is cut off each side. The left and
        // right edges then meet in the middle of that picture and the ring closes.
        int half = m_pList->GetHead().GetImage()->GetWidth() / 2;
        m_rcCrop.left += half;
        m_rcCrop.right -= half;
        m_nMouseMode = CANVAS_MODE_NONE;
    } else {
        m_nMouseMode = CANVAS_MODE_CROP;
        m_crCrop = 0xFF0000;
    }
    ZoomToFit();
}

BOOL CAutoStitchCanvas::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_CREATE) {
        BOOL r = CStitchCanvas::OnWndMsg(message, wParam, lParam, pResult);
        if (*pResult == -1)
            return r;
        // Set only after the base class has created the canvas successfully.
        SetBlendMode(STH_BLEND_SOFT);
        SetBlendWidth(8);
        return TRUE;
    }
    return CStitchCanvas::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- frame: Stitch and Try again -------------------------------------------------------

void CPanoFrame::OnStitch()
{
    if (!m_pSourcePane || !m_pSavePane)
        return;
    CPanoImageStrip& strip = m_pSourcePane->m_wndStrip;
    int n = strip.GetCount();
    if (n < 2) {
        PanoMessage(this, 10163, MB_ICONHAND, TRUE);
        return;
    }
    // Selects and scrolls to the shot in question before the message opens, so that the user sees
    // it behind the box.
    auto refuse = [&](int select, UINT id) {
        strip.SetCurSel(select);
        strip.EnsureVisible(select, FALSE);
        strip.Invalidate();
        PanoMessage(this, id, MB_ICONHAND, TRUE);
    };
    // Comparing neighbours is enough, as the strip is sorted by sequence. Shots of different
    // directions with equal numbers may lie apart, but the next check refuses those.
    for (int i = 0; i + 1 < n; ++i)
        if (strip.GetItem(i)->sequence == strip.GetItem(i + 1)->sequence) {
            refuse(i, 10191);
            return;
        }
    for (int i = 1; i < n; ++i)
        if (strip.GetItem(i)->direction != strip.GetItem(0)->direction) {
            // Selects the last shot before the change: with directions 1, 1, 2 that is index 1.
            refuse(i - 1, 10125);
            return;
        }
    CAutoStitchCanvas& canvas = m_pSavePane->m_wndCanvas;
    // Old paths and pictures go first, because Stitch appends. The paths are copied, so the canvas
    // does not depend on the strip's items afterwards.
    canvas.m_arrPaths.RemoveAll();
    for (int i = 0; i < n; ++i)
        canvas.m_arrPaths.Add(strip.GetItem(i)->path);
    canvas.RemoveAll();
    canvas.m_nZoom = 100;
    m_pSavePane->ResetColor();
    canvas.m_crBackground = 0;
    canvas.SetInternalColor(0);
    canvas.m_rcCrop = CSthRect();
    SetAlbumBusy(TRUE);
    if (CRightPane* right = GetRightPane()) {
        // SwitchView takes no target and is used in both directions, so the shown view is checked
        // first; an extra call would leave the wrong pane in front.
        if (right->GetShownView() != m_pSavePane)
            right->SwitchView();
        right->UpdateWindow();
    }
    // The selected row is passed directly as the mode, so the order of the rows in the mode list
    // must match the PANO_MODE values.
    canvas.Stitch(m_pSourcePane->m_wndMode.GetCurSel());
}

// Returns to the strip, which still holds its shots and selection. The canvas is only marked as
// having nothing to save; its pictures stay until the next OnStitch removes them.
void CPanoFrame::OnTryAgain()
{
    if (m_pSavePane)
        m_pSavePane->m_wndCanvas.m_bUnsaved = 0;
    SetAlbumBusy(FALSE);
    CRightPane* right = GetRightPane();
    if (right && right->GetShownView() != m_pSourcePane)
        right->SwitchView();
}
