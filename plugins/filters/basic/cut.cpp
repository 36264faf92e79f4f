// Cut: the movie editor marks a range on its position slider; the pane
// chooses whether the range is kept ("Outside": what lies outside the
// marks goes) or removed ("Inside"), and Apply writes the new movie.
#include "basic.h"
#include <dibroutines.h>
#include <kemuictl/draw.h>

namespace {

// GetFilterInfo reports this record and QueryPane takes the button name from it, so the host and
// the pane show the same filter.
const FltIdentity kCut = {8, PLGFLT_KIND_CUT, 32, 20138,
                          PLGFLT_FLAG_MOVIE | PLGFLT_FLAG_MOVIEPANE | PLGFLT_FLAG_WANTMOVIERANGE};

enum { IDC_CUT_OUTSIDE = 1010, IDC_CUT_INSIDE = 1011 };

// A null handle or a failed GetObject gives 0 by 0, so CreateIcon can refuse the picture and
// OnCreate can still lay out the pane. A negative height is turned positive, because the result is
// used as a length.
SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP bm = {};
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm))
        return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight};
}

}  // namespace

// Until a pane or a message sets the marks they span the whole int range, so an ApplyMovieFilter
// call without a block and without a pane passes INT_MIN and INT_MAX to CutMovie.
CIFPCut::CIFPCut(HINSTANCE hResource, CQTEffects* pEffects)
    : CIFPPaneWnd(hResource), m_pEffects(pEffects), m_hOutside(nullptr), m_hInside(nullptr), m_nFirst(INT_MIN),
      m_nLast(INT_MAX), m_nLength(0)
{
}

// The window has to go while the object is still a CIFPCut; from a base destructor the OnDestroy
// of this class could no longer be reached. DeleteIcons may run a second time here, because it
// nulls the handles it frees.
CIFPCut::~CIFPCut()
{
    if (GetSafeHwnd())
        DestroyWindow();
    DeleteIcons();
}

BOOL CIFPCut::GetFilterInfo(PLGFLT_FILTERINFO* info)
{
    return FillFilterInfo(info, kCut, m_hResource);
}

BOOL CIFPCut::QueryPane(_tagFltPaneWndInfo* info)
{
    return CIFPPaneWnd::QueryPane(info) && FillPaneButtons(info, m_hResource, kCut.nName);
}

// A block overrides both the marks and the radio buttons. With a null path the caller receives the
// new movie and has to dispose of it; with a path the new movie is written and disposed of here,
// and the movie passed in comes back merely as the sign of success. An empty path is an error, not
// the same as null.
void* CIFPCut::ApplyMovieFilter(void* movie, const char* path, void* block, PLGPROGRESSPROC, LONG_PTR)
{
    int first = m_nFirst, last = m_nLast;
    BOOL inside = IsInsideChecked();
    if (block) {
        const _tagFltCutParam* p = (const _tagFltCutParam*)block;
        first = p->nFirst;
        last = p->nLast;
        inside = p->bInside ? TRUE : FALSE;
    }
    if (!movie || !m_pEffects || (path && !*path)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* result = m_pEffects->CutMovie(movie, first, last, inside);
    if (!result)
        return nullptr;
    if (!path)
        return result;
    m_pEffects->FitMovieMatrix(result);
    BOOL written = m_pEffects->WriteMovie(result, path);
    // Read before DisposeMovie, which may overwrite the error left by WriteMovie.
    DWORD error = GetLastError();
    m_pEffects->DisposeMovie(result);
    if (!written) {
        SetLastError(error ? error : ERROR_WRITE_FAULT);
        return nullptr;
    }
    return movie;
}

// Without a created button the answer is FALSE, so a call without a pane works as "Outside", the
// side OnCreate also checks first.
BOOL CIFPCut::IsInsideChecked() const
{
    return m_inside.GetSafeHwnd() && m_inside.GetCheck() ? TRUE : FALSE;
}

// The button state is worked out here only, against the length stored by OnViewSetControl, so that
// length has to arrive before the marks. With a length of 300, marks 0 and 300 disable the button,
// while 0 and 299 enable it.
void CIFPCut::OnViewSelFrame(int first, int last)
{
    m_nFirst = first;
    m_nLast = last;
    // Marks around the whole movie cut nothing.
    if (m_pRightButton && m_pRightButton->GetSafeHwnd())
        m_pRightButton->EnableWindow(!(first == 0 && last == m_nLength));
}

void CIFPCut::OnViewSetControl(int length)
{
    m_nLength = length;
}

// The view belongs to the editor and may already be gone when the pane closes, hence the IsWindow
// test. The last argument is 1 for "Outside" and 0 for "Inside".
void CIFPCut::TellView(BOOL outside)
{
    CWnd* view = m_info.pViewWnd;
    if (view && ::IsWindow(view->GetSafeHwnd()))
        view->SendMessage(WM_FLT_VIEWUPDATE, FLT_CUT_INSIDEMARK, outside ? 1 : 0);
}

// Both radio buttons end up here. The state of "Outside" is read instead of the clicked id, so the
// check mark must have moved before the command arrives.
void CIFPCut::OnInside()
{
    TellView(m_outside.GetSafeHwnd() && m_outside.GetCheck());
}

// Builds a picture that looks transparent: the pane background is painted first, the mask is ANDed
// in, then the image is ORed in. Where the mask is FF and the image 00, a background byte C0 stays
// C0; where the mask is 00, the image byte replaces it. The caller owns the result; the two loaded
// bitmaps are freed here on every path.
HBITMAP CIFPCut::CreateIcon(HINSTANCE module, const char* picture, const char* mask)
{
    HBITMAP image = (HBITMAP)LoadImageA(module, picture, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    HBITMAP cut = (HBITMAP)LoadImageA(module, mask, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    HBITMAP result = nullptr;
    const SIZE size = BitmapSize(image);
    if (image && cut && size.cx > 0 && size.cy > 0)
        result = DibCreateSized(image, size.cx, size.cy);
    if (result) {
        CDC* target = DibOpenMemoryDC(result);
        HDC source = CreateCompatibleDC(nullptr);
        if (target && source) {
            const RECT all = {0, 0, size.cx, size.cy};
            POINT origin = {0, 0};
            KemDrawBkGround(target, -1, &all, &origin);
            HGDIOBJ old = SelectObject(source, cut);
            BitBlt(target->GetSafeHdc(), 0, 0, size.cx, size.cy, source, 0, 0, SRCAND);
            SelectObject(source, image);
            BitBlt(target->GetSafeHdc(), 0, 0, size.cx, size.cy, source, 0, 0, SRCPAINT);
            // The bitmap must leave the DC before it is deleted below, since GDI does not delete a
            // bitmap that is still selected.
            SelectObject(source, old);
        } else {
            DeleteObject(result);
            result = nullptr;
        }
        if (source)
            DeleteDC(source);
        if (target)
            DibCloseMemoryDC(target);
    }
    if (image)
        DeleteObject(image);
    if (cut)
        DeleteObject(cut);
    return result;
}

void CIFPCut::DeleteIcons()
{
    for (HBITMAP* b : {&m_hOutside, &m_hInside}) {
        if (*b)
            DeleteObject(*b);
        *b = nullptr;
    }
}

// Everything is stacked downwards from the content rectangle. With T at 0 and a first picture 40
// high, the first radio takes 4 to 22, its picture 24 to 64, the second radio 80 to 98, and its
// picture starts at 100.
int CIFPCut::OnCreate(LPCREATESTRUCT cs)
{
    if (CIFPPaneWnd::OnCreate(cs) == -1)
        return -1;
    m_nFirst = m_nLast = 0;
    DeleteIcons();
    m_hOutside = CreateIcon(m_hResource, "IDB_OUTSIDE", "IDB_OUTSIDE_M");
    m_hInside = CreateIcon(m_hResource, "IDB_INSIDE", "IDB_INSIDE_M");
    const CRect& a = m_rcContent;
    const int L = a.left, T = a.top, R = a.right;
    const SIZE outside = BitmapSize(m_hOutside), inside = BitmapSize(m_hInside);
    CString text;
    // WS_GROUP stands on the first radio only, so both belong to one group for the arrow keys.
    // After a failure the chained "ok &&" skips the remaining controls.
    bool ok = m_outside.CreateKem(GetResString(20393), CRect(L, T + 4, R, T + 22), this, IDC_CUT_OUTSIDE, KEMBS_RADIO,
                                  KEM_BUTTON_STYLE | WS_TABSTOP | WS_GROUP);
    const int picture1 = T + 22 + 2;
    ok = ok && m_pictures[0].Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP,
                                    CRect(L + 32, picture1, L + 32 + outside.cx, picture1 + outside.cy), this);
    const int radio2 = picture1 + outside.cy + 16;
    ok = ok && m_inside.CreateKem(GetResString(20279), CRect(L, radio2, R, radio2 + 18), this, IDC_CUT_INSIDE,
                                  KEMBS_RADIO, KEM_BUTTON_STYLE | WS_TABSTOP);
    const int picture2 = radio2 + 18 + 2;
    ok = ok && m_pictures[1].Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP,
                                    CRect(L + 32, picture2, L + 32 + inside.cx, picture2 + inside.cy), this);
    if (!ok)
        return -1;
    if (m_hOutside)
        m_pictures[0].SetBitmap(m_hOutside);
    if (m_hInside)
        m_pictures[1].SetBitmap(m_hInside);
    m_outside.SetCheck(1);
    m_inside.SetCheck(0);
    return 0;
}

void CIFPCut::OnDestroy()
{
    // The editor shows the range as kept again, whichever side was chosen.
    TellView(TRUE);
    // The static controls show the two bitmaps, so they are destroyed before DeleteIcons frees
    // them.
    FltDestroyControls({&m_outside, &m_inside, &m_pictures[0], &m_pictures[1]});
    DeleteIcons();
    CIFPPaneWnd::OnDestroy();
}

BOOL CIFPCut::OnCommand(UINT id, UINT code, HWND control)
{
    if ((id == IDC_CUT_OUTSIDE || id == IDC_CUT_INSIDE) && (code == BN_CLICKED || code == BN_DOUBLECLICKED)) {
        OnInside();
        return TRUE;
    }
    return CIFPPaneWnd::OnCommand(id, code, control);
}

LRESULT CIFPCut::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Both messages end here and do not reach the base class. The first carries the two marks in
    // wParam and lParam; the second has its length in lParam.
    switch (message) {
    case WM_FLT_VIEWSELFRAME:
        OnViewSelFrame((int)wParam, (int)lParam);
        return 0;
    case WM_FLT_VIEWSETCONTROL:
        OnViewSetControl((int)lParam);
        return 0;
    }
    return CIFPPaneWnd::WindowProc(message, wParam, lParam);
}
