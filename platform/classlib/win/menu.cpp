// CMenu and CImageList.
#include "winstate.h"

// Wraps Win32 menu and image list handles in CMenu and CImageList objects, both built on one
// scheme. Per-thread maps tie a handle to its object: Attach enters the object in the permanent
// map, Detach takes it out, and FromHandle looks a handle up and can supply a temporary wrapper. A
// destructor destroys a handle that is still attached, so Detach is the way to keep one alive past
// its object.
IMPLEMENT_DYNCREATE(CMenu, CObject)
IMPLEMENT_DYNCREATE(CImageList, CObject)

CMenu::~CMenu()
{
    DestroyMenu();
}

CMenu* PASCAL CMenu::FromHandle(HMENU hMenu)
{
    AfxWinThreadState* st = AfxGetWinThreadState();
    return AfxMapFromHandle(st->permanentMenu, st->tempMenu, hMenu, [](HMENU h) {
        CMenu* p = new CMenu;
        p->m_hMenu = h;
        return p;
    });
}

void PASCAL CMenu::DeleteTempMap()
{
    AfxDeleteTempObjects(AfxGetWinThreadState());
}

BOOL CMenu::Attach(HMENU hMenu)
{
    if (!hMenu || m_hMenu)
        return FALSE;
    AfxWinThreadState* st = AfxGetWinThreadState();
    // The callback clears the handle in a temporary wrapper that gives way to this object. The
    // wrapper's destructor runs DestroyMenu, which would otherwise destroy the menu just attached
    // here.
    AfxMapAttach(st->permanentMenu, st->tempMenu, hMenu, this, [](CMenu* p) { p->m_hMenu = nullptr; });
    m_hMenu = hMenu;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    if (h)
        AfxMapDetach(AfxGetWinThreadState()->permanentMenu, h, this);
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::LoadMenu(LPCSTR lpszResourceName)
{
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, (LPCSTR)RT_MENU);
    return Attach(::LoadMenuA(hInst, lpszResourceName));
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // Detach runs first, so the map entry is gone before the handle dies. Windows may reuse the
    // handle value, and a leftover entry would then lead to the wrong object.
    return ::DestroyMenu(Detach());
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    // The first call only measures. For the text Open it returns 4, so the second gets a buffer of
    // 5 characters to fit the terminator.
    int n = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    if (n <= 0) {
        rString.Empty();
        return 0;
    }
    n = ::GetMenuStringA(m_hMenu, nIDItem, rString.GetBuffer(n + 1), n + 1, nFlags);
    rString.ReleaseBuffer();
    return n;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd->GetSafeHwnd(), lpRect);
}

CImageList::~CImageList()
{
    DeleteImageList();
}

CImageList* PASCAL CImageList::FromHandle(HIMAGELIST hImageList)
{
    AfxWinThreadState* st = AfxGetWinThreadState();
    return AfxMapFromHandle(st->permanentImageList, st->tempImageList, hImageList, [](HIMAGELIST h) {
        CImageList* p = new CImageList;
        p->m_hImageList = h;
        return p;
    });
}

void PASCAL CImageList::DeleteTempMap()
{
    AfxDeleteTempObjects(AfxGetWinThreadState());
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    if (!hImageList || m_hImageList)
        return FALSE;
    AfxWinThreadState* st = AfxGetWinThreadState();
    AfxMapAttach(st->permanentImageList, st->tempImageList, hImageList, this,
                 [](CImageList* p) { p->m_hImageList = nullptr; });
    m_hImageList = hImageList;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    if (h)
        AfxMapDetach(AfxGetWinThreadState()->permanentImageList, h, this);
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    return ImageList_Destroy(Detach());
}

BOOL CImageList::Create(LPCSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask)
{
    HINSTANCE hInst = AfxFindResourceHandle(lpszBitmapID, (LPCSTR)RT_BITMAP);
    // The image count follows from the bitmap's width: 64 pixels with cx 16 gives 4 images. A
    // failed load yields null, which Attach turns into FALSE.
    return Attach(ImageList_LoadImageA(hInst, lpszBitmapID, cx, nGrow, crMask, IMAGE_BITMAP,
                                       LR_CREATEDIBSECTION));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    return Create(MAKEINTRESOURCEA(nBitmapID), cx, nGrow, crMask);
}

BOOL PASCAL CImageList::DragEnter(CWnd* pWndLock, CPoint point)
{
    return ImageList_DragEnter(pWndLock->GetSafeHwnd(), point.x, point.y);
}

BOOL PASCAL CImageList::DragLeave(CWnd* pWndLock)
{
    return ImageList_DragLeave(pWndLock->GetSafeHwnd());
}
