// The catalogue: a grid of equal cells over an ordered list of small item
// records, with focus, single or multiple selection by keys, clicks and a
// rubber band, a skinned vertical scroll bar and list-view style
// notifications (the code itself as wParam). CKemImgCatalogCtrl draws each
// cell as a framed thumbnail with a caption.
//
// Worker threads may insert items and empty the list: every access to the
// items is under the item lock, and a call from a thread other than the
// window's only posts to the window, so it never waits on that thread.
#ifndef KEMUICTL_CATALOG_H
#define KEMUICTL_CATALOG_H

#include <kemuictl/ctrlwnd.h>
#include <functional>
#include <vector>

// One item, copied in and out by value. State bit 0 focused, bit 1 selected;
// the other bits are the caller's.
struct tagKemICItem {
    DWORD dwState;
    DWORD dwType;   // thumbnail overlay code for KemDrawThumbnailImage
    DWORD dwData;   // the caller's value
};

#define KEMIC_FOCUSED  0x1
#define KEMIC_SELECTED 0x2

// Built for every cell that is painted.
struct tagKemICDrawItem {
    RECT rcItem;            // client coordinates
    tagKemICItem* pItem;    // a copy of the item as it was when painting began
    int nItem;
    int nCountPerLine;
};

// What the image catalogue shows in one cell; zero-filled before asking.
struct tagKemICCItemInfo {
    HBITMAP hBitmap;
    COLORREF crText;
    char szText[512];
    HGLOBAL hDib;           // packed DIB, used when hBitmap is null
};

typedef int(CALLBACK* KEMICCOMPARE)(tagKemICItem* a, tagKemICItem* b, long lParam);

class KEMUICTL_API CKemItemCatalogCtrl : public CKemCtrlWnd {
    DECLARE_DYNAMIC(CKemItemCatalogCtrl)
public:
    enum SELECT_STATE {
        SELECT_STATE_KEY = 0,
        SELECT_STATE_DOWN = 1,
        SELECT_STATE_DRAG = 2,
        SELECT_STATE_UP = 3,
    };

    // Mouse and key input goes to one of two handlers; EnableMultiSel
    // exchanges them.
    class KEMUICTL_API CSelectHandler {
    public:
        explicit CSelectHandler(CKemItemCatalogCtrl* owner) : m_pCtrl(owner) {}
        virtual ~CSelectHandler() {}
        virtual void OnKeyDown(UINT key, UINT repeat, UINT flags) = 0;
        virtual void OnLButtonDblClk(UINT flags, CPoint pt) = 0;
        virtual void OnLButtonDown(UINT flags, CPoint pt) = 0;
        virtual void OnLButtonUp(UINT flags, CPoint pt) = 0;
        virtual void OnRButtonDown(UINT flags, CPoint pt) = 0;
        virtual void OnRButtonUp(UINT flags, CPoint pt) = 0;
        virtual void OnMouseMove(UINT flags, CPoint pt) = 0;
    protected:
        CKemItemCatalogCtrl* m_pCtrl;
    };
    class CMultiSelectHandler;
    class CSingleSelectHandler;

    CKemItemCatalogCtrl();
    ~CKemItemCatalogCtrl() override;

    virtual int InsertItem(int nIndex, tagKemICItem item, BOOL bRedraw);
    virtual DWORD GetItemData(int nIndex);
    virtual int DeleteItem(int nIndex, tagKemICItem* pItem, BOOL bRedraw);
    virtual int DeleteAllItems(BOOL bRedraw);
    virtual int GetNextItem(int nStart, int nFlags);
    virtual int GetHotItem();
    virtual int SetHotItem(int nIndex);
    virtual int EnsureVisible(int nIndex, BOOL bPartialOK);
    virtual int GetItemCount();
    virtual int FindItem(long lData);
    virtual int Update(int nIndex);
    virtual UINT GetSelectedCount();
    virtual UINT GetItemState(int nIndex, UINT nMask);
    virtual int SortItems(KEMICCOMPARE compare, DWORD lParam);
    virtual int GetTopIndex();
    virtual int SetMargin(int cx, int cy);
    virtual bool GetItemRect(RECT* rect, int nIndex);
    virtual int ItemHitTest(CPoint ptContent);
    virtual int GetCountPerLine();
    virtual int GetCountPerPage();
    virtual int GetMaxScrollPosY();
    virtual UINT GetKeyFlags();

    int SetItemFocus(int nIndex);
    int SetItemSingleSelect(int nIndex);
    int SetItemSelectInvert(int nIndex);
    int SelectAll(BOOL bSelect);
    int SetItemRectSelect(int nFrom, int nTo);
    int EnableMultiSel(BOOL bMulti);

    // Layout, set directly by derived classes.
    int m_nItemWidth, m_nItemHeight;
    int m_nSpaceX, m_nSpaceY;
    int m_nMarginX, m_nMarginY;
    BOOL m_bFixedBkGround;

protected:
    virtual void DrawBkGround(CDC* pDC, const CRect& rcClient, const CPoint& ptOrigin) = 0;
    virtual void DrawItem(CDC* pDC, tagKemICDrawItem* pDraw, const CPoint& ptScroll) = 0;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // The only place that changes an item's state: asks the parent first.
    BOOL ItemChange(int nIndex, DWORD dwNewState);
    // nCount copies of the item inserted at nIndex, as that many InsertItem
    // calls of this class would insert them, with one change of the range.
    int InsertItems(int nIndex, int nCount, tagKemICItem item, BOOL bRedraw);
    void _OnSelectItem(int nIndex, UINT nKeyFlags, SELECT_STATE state);

    // Items and their lock. A stored item carries a serial number so that a
    // state change finds its item again after the lock was let go.
    struct Entry {
        tagKemICItem item;
        UINT serial;
    };
    std::vector<Entry> m_listItems;
    CRITICAL_SECTION m_csItems;
    UINT m_nNextSerial;
    UINT m_nListGeneration;       // bumped by every insertion, deletion and sort
    volatile LONG m_nPendingPost;   // a worker's change waits for the window thread

    int m_nAnchorItem;
    CPoint m_ptDown;                // content coordinates, (-1, -1) outside a press
    CRect m_rcBand;                 // content coordinates
    bool m_bMoved, m_bFirstMove, m_bDragReady;
    struct Gesture {
        NMLISTVIEW nm;
        UINT nKeyFlags;
    } m_nmGesture;
    int m_nDownItem;
    UINT m_nDownState;
    UINT m_nDownKeys;
    CSelectHandler* m_pSelectHandler;

    // Helpers shared by the handlers.
    int ScrollPos();
    CPoint ToContent(CPoint client);
    CRect CellClient(int nIndex);
    void InvertBand(const CRect& rcContent);
    void SendGesture(int code);
    void NotifyParent(int code, NMHDR* hdr);
    void ResetRange(BOOL bRedraw);
    void ItemsChanged(BOOL bRedraw, BOOL bDeletedAll);
    bool OnWindowThread();
    void OnVScroll(UINT code);

private:
    void OnPaint(HDC hdc, const RECT& update);
    void PaintOffscreen(HDC hdc, const RECT& update);
    void OnPostedChange(WPARAM flags);
    void OnBandTimer();
    CSelectHandler* NewSelectHandler(BOOL bMulti);
    static UINT ItemsChangedMessage();
    void ApplyStates(const std::function<DWORD(int, DWORD)>& rule);
    void Lock() { EnterCriticalSection(&m_csItems); }
    void Unlock() { LeaveCriticalSection(&m_csItems); }
    friend class CMultiSelectHandler;
    friend class CSingleSelectHandler;
    friend struct CatalogLock;
};

class KEMUICTL_API CKemImgCatalogCtrl : public CKemItemCatalogCtrl {
    DECLARE_DYNAMIC(CKemImgCatalogCtrl)
public:
    CKemImgCatalogCtrl();

    LPCSTR GetWndClassName() const override;
    virtual BOOL SetImageDispSize(int cx, int cy);
    BOOL GetThumbnailSize(SIZE& size) const;

    SIZE m_sizeImage;
    int m_nImageFrameX, m_nImageFrameY;
    int m_nCaptionIndent;
    int m_nImageInsetLeft, m_nImageInsetTop, m_nImageInsetRight, m_nImageInsetBottom;
    int m_nCaptionHeight;
    int m_nPadLeft, m_nPadRight, m_nPadTop, m_nPadBottom;

protected:
    void DrawBkGround(CDC* pDC, const CRect& rcClient, const CPoint& ptOrigin) override;
    void DrawItem(CDC* pDC, tagKemICDrawItem* pDraw, const CPoint& ptScroll) override;
    virtual int GetItemInfo(int nIndex, tagKemICItem* pItem, tagKemICCItemInfo* pInfo);

private:
    void DrawItem2(CDC* pDC, tagKemICDrawItem* pDraw, const CPoint& ptBkOrigin);
};

#endif
