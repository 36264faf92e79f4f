// The album tab strip at the top of the browsing panes (the current view's
// icon and title, and a swap part for the other view), and the list box
// with the skin's flat border and a skinned scroll bar that follows it.
#ifndef KEMUICTL_ALBUMTAB_H
#define KEMUICTL_ALBUMTAB_H

#include <classlib/window.h>
#include <classlib/controls.h>
#include <kemuictl/ctrlwnd.h>

class KEMUICTL_API CKemAlbumTabCtrl : public CWnd {
public:
    // The creation record: two titles (the second null without a second
    // view), the icon list of both views and their icon indices.
    struct tagInfo {
        LPCSTR pszTitle;
        LPCSTR pszTitle2;
        tagKemImageList imageList;
        int nImage;
        int nImage2;
    };

    CKemAlbumTabCtrl();
    ~CKemAlbumTabCtrl() override;

    BOOL CreateKem(tagInfo* pInfo, int x, int y, int nWidth, CWnd* pParent, UINT nID, DWORD dwStyle);
    // Exchanges the two views and repaints at once.
    BOOL Swap();
    // Where the swap part starts for a client rectangle.
    static int SwapPartLeft(const RECT& client);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    virtual LPCSTR GetWndClassName() const;

protected:
    char* m_pszTitle;
    char* m_pszTitle2;
    tagKemImageList m_imageList;   // name owned when it is a text
    int m_nImage;
    int m_nImage2;
    BOOL m_bSwapped;

    void FreeCopies();
    void Draw(HDC dc, const RECT& update);
    void OnPress(CPoint point);
    DECLARE_MESSAGE_MAP()
};

class KEMUICTL_API CKemListBox : public CListBox, public CKemDrawFrame {
    DECLARE_DYNAMIC(CKemListBox)
public:
    CKemListBox();
    ~CKemListBox() override;

    BOOL CreateKem(const RECT& rect, CWnd* pParent, UINT nID, DWORD dwStyle);
    // Brings the scroll bar's range and position up to the list's.
    void FollowList();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT ctlColor);

protected:
    COLORREF m_crBack;   // background, also the frame's inner colour
    COLORREF m_crText;
    HBRUSH m_brBack;
    DECLARE_MESSAGE_MAP()
};

#endif
