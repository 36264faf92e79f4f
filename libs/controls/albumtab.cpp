// CKemAlbumTabCtrl: the skin band with the current view's icon and bold
// title, and at its right end the swap part with the other view's icon. A
// press on the swap part asks the parent, which may refuse the swap.
#include <kemuictl/albumtab.h>
#include <kemuictl/dialog.h>
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include <kemlwapi.h>
#include <cstring>
#include "button_util.h"
#include "gdi_util.h"
#include "library_internal.h"
#include "msg_util.h"

namespace {

// Widths of the band's pieces (left, middle, right, swap part) and its
// height, as the skin gives them.
struct TabPieces {
    int left = 38, middle = 32, right = 39, swap = 51, height = 28;
    TabPieces()
    {
        CKemSkinEngine* e = KemGetSkinEngine();
        if (!e)
            return;
        SIZE s[4];
        for (int i = 0; i < 4; ++i)
            s[i] = e->GetAlbumTabPartSize(i);
        if (s[0].cx <= 0 || s[0].cy <= 0)
            return;
        left = s[0].cx;
        middle = s[1].cx;
        right = s[2].cx;
        swap = s[3].cx;
        height = s[0].cy;
    }
};

char* CopyText(LPCSTR text)
{
    return text ? _strdup(text) : nullptr;
}

}  // namespace

// The strip's own map stays empty, for classes made from it to extend; its
// messages go through OnWndMsg.
BEGIN_MESSAGE_MAP(CKemAlbumTabCtrl, CWnd)
END_MESSAGE_MAP()

CKemAlbumTabCtrl::CKemAlbumTabCtrl()
    : m_pszTitle(nullptr), m_pszTitle2(nullptr), m_imageList(), m_nImage(0), m_nImage2(0), m_bSwapped(FALSE)
{
}

CKemAlbumTabCtrl::~CKemAlbumTabCtrl()
{
    if (m_hWnd)
        DestroyWindow();
    FreeCopies();
}

void CKemAlbumTabCtrl::FreeCopies()
{
    free(m_pszTitle);
    free(m_pszTitle2);
    m_pszTitle = m_pszTitle2 = nullptr;
    KemFreeImageListName(&m_imageList);
    m_imageList = tagKemImageList();
}

LPCSTR CKemAlbumTabCtrl::GetWndClassName() const
{
    return "KemAlbumTabCtrl";
}

BOOL CKemAlbumTabCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    KemUseCtrlClassInstance(cs);
    return CWnd::PreCreateWindow(cs);
}

BOOL CKemAlbumTabCtrl::CreateKem(tagInfo* pInfo, int x, int y, int nWidth, CWnd* pParent, UINT nID, DWORD dwStyle)
{
    FreeCopies();
    m_nImage = m_nImage2 = 0;
    m_bSwapped = FALSE;
    if (pInfo) {
        m_pszTitle = CopyText(pInfo->pszTitle);
        m_pszTitle2 = CopyText(pInfo->pszTitle2);
        KemCopyImageList(&m_imageList, &pInfo->imageList);
        m_nImage = pInfo->nImage;
        m_nImage2 = pInfo->nImage2;
    }
    LPCSTR name = GetWndClassName();
    if (!KemRegisterClass(name, KemControlsInstance(), AfxGetAfxWndProc(), 0, nullptr, nullptr, nullptr))
        return FALSE;
    CRect rect(x, y, x + nWidth, y + TabPieces().height);
    return CreateEx(0, name, nullptr, dwStyle, rect, pParent, nID);
}

BOOL CKemAlbumTabCtrl::Swap()
{
    std::swap(m_pszTitle, m_pszTitle2);
    std::swap(m_nImage, m_nImage2);
    m_bSwapped = !m_bSwapped;
    if (m_hWnd) {
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        ::UpdateWindow(m_hWnd);
    }
    return TRUE;
}

int CKemAlbumTabCtrl::SwapPartLeft(const RECT& client)
{
    TabPieces p;
    int width = client.right - client.left;
    // right after the right piece, which never starts before the left piece ends
    return client.left + p.right + std::max(p.left, width - p.swap - p.right);
}

void CKemAlbumTabCtrl::Draw(HDC target, const RECT& update)
{
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    int w = c.right - c.left, h = c.bottom - c.top;
    if (w <= 0 || h <= 0)
        return;
    // Assembled off-screen: the band multiplies its pieces onto the
    // background, which must be there first.
    kem::Offscreen off(w, h, target);
    if (!off.ok())
        return;
    HDC dc = off.dc();
    CDC* pDC = CDC::FromHandle(dc);

    POINT origin = {0, 0};
    ::MapWindowPoints(m_hWnd, ::GetParent(m_hWnd), &origin, 1);
    tagKemBkGroundInfo info = {dc, update, origin};
    HWND parent = ::GetParent(m_hWnd);
    if (!parent || !::SendMessageA(parent, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info))
        KemDrawBkGround(pDC, -1, &update, &origin);

    BOOL second = m_pszTitle2 != nullptr;
    if (CKemSkinEngine* e = KemGetSkinEngine())
        e->DrawAlbumTab(pDC, &c, second);
    if (m_imageList.lpszName) {
        KemDrawIconImage(pDC, {22, 5}, &m_imageList, (UINT)m_nImage);
        if (second)
            KemDrawIconImage(pDC, {SwapPartLeft(c) + 11, 5}, &m_imageList, (UINT)m_nImage2);
    }
    if (m_pszTitle) {
        RECT text = {54, 5, w - 24 - (second ? TabPieces().swap : 0), 28};
        // A title longer than the tab (a translation, a narrow pane) is drawn
        // smaller, or ends with an ellipsis.
        kem::FittedFont font(dc, m_pszTitle, 16, 700, text.right - text.left);
        COLORREF oldColour = ::SetTextColor(dc, 0x505050);
        int oldMode = ::SetBkMode(dc, TRANSPARENT);
        ::DrawTextA(dc, m_pszTitle, -1, &text,
                    DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | (font.fits() ? 0 : DT_END_ELLIPSIS));
        ::SetBkMode(dc, oldMode);
        ::SetTextColor(dc, oldColour);
    }
    ::BitBlt(target, update.left, update.top, update.right - update.left, update.bottom - update.top, dc,
             update.left, update.top, SRCCOPY);
}

BOOL CKemAlbumTabCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return kem::PaintMessage(m_hWnd, message, wParam, pResult,
                                 [this](HDC dc, const RECT& area) { Draw(dc, area); });
    case WM_LBUTTONDOWN:
        OnPress(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
        break;   // then the default handling
    default:
        break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// A press on the swap part asks the parent, which may refuse the swap.
void CKemAlbumTabCtrl::OnPress(CPoint point)
{
    if (!m_pszTitle2)
        return;
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    RECT swap = {SwapPartLeft(c), 0, c.right - c.left, c.bottom - c.top};
    if (::PtInRect(&swap, point) &&
        ::SendMessageA(::GetParent(m_hWnd), WM_KEM_ALBUMTABCLICK, (WPARAM)m_bSwapped, 0) == 0)
        Swap();
}
