// Menus and image lists.
#ifndef CLASSLIB_MENU_H
#define CLASSLIB_MENU_H

#include <classlib/gdi.h>
#include <commctrl.h>

// Wraps a Win32 menu handle and a common-controls image list handle in one class each. An object
// starts with a null handle, gets one through Attach or one of the create and load methods, and
// then forwards its calls to the system with that handle. Most methods are one-line forwards, so
// their results and failure codes are those of the system function. FromHandle goes the other way,
// from a handle to an object. Drag images are the exception to the handle scheme: after BeginDrag
// the calls are static, because the system tracks the image being dragged.
class CLASSLIB_API CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)
public:
    HMENU m_hMenu;

    CMenu() : m_hMenu(nullptr) {}
    ~CMenu() override;

    operator HMENU() const { return GetSafeHmenu(); }
    // The test on this lets the call be made through a null CMenu pointer, which then gives a null
    // handle.
    HMENU GetSafeHmenu() const { return AfxIsNull(this) ? nullptr : m_hMenu; }
    static CMenu* PASCAL FromHandle(HMENU hMenu);
    static void PASCAL DeleteTempMap();
    BOOL Attach(HMENU hMenu);
    HMENU Detach();

    BOOL CreateMenu() { return Attach(::CreateMenu()); }
    // Makes a drop-down menu rather than a menu bar; this is the kind to show with TrackPopupMenu
    // or to hang under another menu.
    BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
    // Loads a menu resource from the module of the resource chain that holds it.
    BOOL LoadMenu(LPCSTR lpszResourceName);
    // The number travels inside the pointer value, so the string overload must not read its
    // argument as text without checking.
    BOOL LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCEA(nIDResource)); }
    BOOL DestroyMenu();

    // With MF_POPUP, nIDNewItem carries the handle of a submenu, hence the pointer-sized type.
    // That submenu then belongs to this menu and is destroyed with it.
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr)
    { return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem); }
    // nPosition is a command ID unless nFlags contains MF_BYPOSITION; then it is a 0-based index.
    // The same holds for the other methods that take nPosition with nFlags.
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr)
    { return ::InsertMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem); }
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr)
    { return ::ModifyMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem); }
    // Takes a submenu out without destroying it, so its handle can be used again; DeleteMenu
    // destroys the submenu as well.
    BOOL RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
    BOOL DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
    // Returns the previous check state, or 0xFFFFFFFF when there is no such item.
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck) { return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck); }
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable) { return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable); }
    BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags)
    { return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags); }
    BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE) { return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos); }
    // The flags come first here but last in the Win32 call, so the arguments are swapped on
    // purpose.
    UINT GetDefaultItem(UINT gmdiFlags, BOOL fByPos = FALSE) { return ::GetMenuDefaultItem(m_hMenu, fByPos, gmdiFlags); }
    // Win32 reports failure as -1, which the cast turns into 0xFFFFFFFF; check for it before using
    // the count as a loop limit.
    UINT GetMenuItemCount() const { return (UINT)::GetMenuItemCount(m_hMenu); }
    // An item that opens a submenu has no command ID and gives 0xFFFFFFFF.
    UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
    UINT GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
    int GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const
    { return ::GetMenuStringA(m_hMenu, nIDItem, lpString, nMaxCount, nFlags); }
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    // The submenu still belongs to this menu, so the caller must not destroy it through the
    // returned object.
    CMenu* GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
    // The menu only refers to the bitmaps; they must outlive their use in it and are not deleted
    // with it.
    BOOL SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked, const CBitmap* pBmpChecked)
    {
        return ::SetMenuItemBitmaps(m_hMenu, nPosition, nFlags, (HBITMAP)pBmpUnchecked->GetSafeHandle(),
                                    (HBITMAP)pBmpChecked->GetSafeHandle());
    }
    // Shows the menu as a popup at the screen point and tracks it; with
    // TPM_RETURNCMD the chosen command is returned instead of sent.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

private:
    // Copying is barred because two objects would then hold the same handle.
    CMenu(const CMenu&) = delete;
    void operator=(const CMenu&) = delete;
};

// Follows the same handle scheme as CMenu, for a list of equally sized images addressed by a
// 0-based index.
class CLASSLIB_API CImageList : public CObject {
    DECLARE_DYNCREATE(CImageList)
public:
    HIMAGELIST m_hImageList;

    CImageList() : m_hImageList(nullptr) {}
    ~CImageList() override;

    operator HIMAGELIST() const { return GetSafeHandle(); }
    HIMAGELIST GetSafeHandle() const { return AfxIsNull(this) ? nullptr : m_hImageList; }
    static CImageList* PASCAL FromHandle(HIMAGELIST hImageList);
    static void PASCAL DeleteTempMap();
    BOOL Attach(HIMAGELIST hImageList);
    HIMAGELIST Detach();

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
    { return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow)); }
    // From a bitmap resource of the resource chain, cells cx wide.
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    BOOL Create(LPCSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask);
    BOOL DeleteImageList();

    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    // Images added by raising the count have no defined content until Replace fills them.
    BOOL SetImageCount(UINT uNewCount) { return ImageList_SetImageCount(m_hImageList, uNewCount); }
    COLORREF SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
    COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
    BOOL GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const
    { return ImageList_GetImageInfo(m_hImageList, nImage, pImageInfo); }
    // The bitmap's width decides how many images are added: 64 pixels in a list of 16-pixel images
    // makes four. Returns the index of the first, or -1 on failure. The pixels are copied, so the
    // caller keeps its bitmaps.
    int Add(CBitmap* pbmImage, CBitmap* pbmMask)
    { return ImageList_Add(m_hImageList, (HBITMAP)pbmImage->GetSafeHandle(), (HBITMAP)pbmMask->GetSafeHandle()); }
    int Add(CBitmap* pbmImage, COLORREF crMask)
    { return ImageList_AddMasked(m_hImageList, (HBITMAP)pbmImage->GetSafeHandle(), crMask); }
    int Add(HICON hIcon) { return ImageList_AddIcon(m_hImageList, hIcon); }
    BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask)
    { return ImageList_Replace(m_hImageList, nImage, (HBITMAP)pbmImage->GetSafeHandle(), (HBITMAP)pbmMask->GetSafeHandle()); }
    // An index of -1 appends the icon instead of replacing one.
    int Replace(int nImage, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon); }
    // Later images move down, so after removing 2 the old image 3 is number 2. An index of -1
    // removes them all.
    BOOL Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
    // Creates a new icon that the caller must release with DestroyIcon.
    HICON ExtractIcon(int nImage) { return ImageList_ExtractIcon(nullptr, m_hImageList, nImage); }
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
    { return ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle); }
    // Only registers the image as overlay nOverlay; it shows when Draw gets
    // INDEXTOOVERLAYMASK(nOverlay) in nStyle.
    BOOL SetOverlayImage(int nImage, int nOverlay) { return ImageList_SetOverlayImage(m_hImageList, nImage, nOverlay); }

    // Drag images.
    BOOL BeginDrag(int nImage, CPoint ptHotSpot) { return ImageList_BeginDrag(m_hImageList, nImage, ptHotSpot.x, ptHotSpot.y); }
    // Ends what BeginDrag started; a new drag should not begin before this.
    static void PASCAL EndDrag() { ImageList_EndDrag(); }
    static BOOL PASCAL DragMove(CPoint pt) { return ImageList_DragMove(pt.x, pt.y); }
    static BOOL PASCAL DragEnter(CWnd* pWndLock, CPoint point);
    static BOOL PASCAL DragLeave(CWnd* pWndLock);
    // Hides or shows the drag image without locking the window, so that the window can be
    // repainted beneath it during a drag.
    static BOOL PASCAL DragShowNolock(BOOL bShow) { return ImageList_DragShowNolock(bShow); }

private:
    CImageList(const CImageList&) = delete;
    void operator=(const CImageList&) = delete;
};

#endif
