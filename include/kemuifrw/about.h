// The about window: a borderless pop-up in the shape of the skin's about
// picture. Without an owner it is the splash the program shows while it
// starts (no button; repainted between the start-up steps); with an owner
// it is the About box with the version and an OK button, and keeps its
// owner disabled while it is open. The window deletes its own object.
#ifndef KEMUIFRW_ABOUT_H
#define KEMUIFRW_ABOUT_H

#include <kemuictl.h>
#include <kemuifrw/defs.h>

class KEMUIFRW_API CKemAboutWnd : public CWnd {
public:
    // Creates, centres, shows and paints the window; null when it cannot
    // be created.
    static CWnd* CreateAboutWnd(CWnd* owner);
    // Repaints the window at once; the text itself is not shown.
    void SetStatusText(LPCSTR text);

    BOOL IsSplash() const { return m_bSplash; }
    // The credit line's scroll offset; -1 while it does not scroll.
    int GetStaffOffset() const { return m_nStaffOffset; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static const RECT m_rcStaff;       // the credit line
    static const RECT m_rcEasterDog;   // Ctrl+Shift double click here starts it
    static const char m_szStaff[];

protected:
    CKemAboutWnd();
    ~CKemAboutWnd() override;
    void PostNcDestroy() override;

    CKemPushButton m_wndOK;
    CString m_strVersion;
    BOOL m_bSplash;
    HBITMAP m_hAbout;
    int m_nStaffOffset;

    int OnCreate();
    void OnDestroy();
    void Paint();
    void OnTimer(UINT_PTR id);
    void OnLButtonDblClk(UINT flags, POINT pt);
};

#endif
