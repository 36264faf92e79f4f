// The main window of every function plug-in and the panes inside it.
//
// A CKemFnpFrameWnd opens over the window that started it, its host (the
// launcher or another frame): while the frame lives the host is hidden and
// disabled; when it closes it asks the host WM_KEM_PRECLOSEFNPWND and, on
// 0, gives the host its placement back, enables and shows it. A frame over
// the launcher (a dialog) keeps its placement in the value "Placement".
#ifndef KEMUIFRW_FRAME_H
#define KEMUIFRW_FRAME_H

#include <kemuictl.h>
#include <kemuifrw/defs.h>
#include <kemuifrw/messages.h>

// The command of the frame's system-command caption button: closes it.
#define KEM_ID_FNPBACK 0x7FF8
// The smallest size a frame can be given, in pixels.
#define KEM_FNPWND_MINCX 800
#define KEM_FNPWND_MINCY 572

class KEMUIFRW_API CKemFnpFrameWnd : public CKemFrameWnd {
    DECLARE_DYNCREATE(CKemFnpFrameWnd)
public:
    CKemFnpFrameWnd();
    ~CKemFnpFrameWnd() override;

    // Creates and shows the frame over `host`, hiding and disabling it.
    // FALSE when the window cannot be created; the host is then untouched.
    BOOL CreateFnpWnd(const char* title, HWND host);
    HWND GetHost() const { return m_hHost; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LPCSTR GetWndClassName() const override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    HWND m_hHost;          // null until CreateFnpWnd
    BOOL m_bClosed;        // the pre-close handshake has run
    LONG_PTR m_lCurrentPane;

    // The handshake with the host; FALSE when the host keeps itself hidden.
    BOOL PreCloseFnpWnd();
    // Derived frames map a message of their own to it; stores lParam.
    LRESULT OnSetCurrentPane(WPARAM wParam, LPARAM lParam);

    int OnCreate(LPCREATESTRUCT create);
    void OnClose();
    void OnDestroy();
    void OnGetMinMaxInfo(MINMAXINFO* info);
    BOOL OnDeviceChange(WPARAM wParam, LPARAM lParam);
    LRESULT OnFindActiveWindow(WPARAM wParam, LPARAM lParam);
    void OnBack();
    LRESULT OnKemFolderSelectChange(WPARAM wParam, LPARAM lParam);
    LRESULT OnRegisterLastFolder(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;

    static BOOL CALLBACK EnumChildDevChange(HWND child, LPARAM message);
    static BOOL CALLBACK EnumChildStopLinkSound(HWND child, LPARAM unused);

private:
    bool HostIsDialog() const;
    void PlaceOverHost();
};

// A pane of two child windows side by side with a gap: one of them has a
// fixed width, the other takes the rest. Derived panes supply the children
// in GetChildren, called once when the pane is created.
class KEMUIFRW_API CKemFnpPaneWnd : public CWnd {
    DECLARE_DYNCREATE(CKemFnpPaneWnd)
public:
    CKemFnpPaneWnd();
    ~CKemFnpPaneWnd() override;

    // Shows each new child that differs from the current one and hides the
    // old one, then lays them out again. Always TRUE.
    BOOL SetChildren(CWnd* left, CWnd* right);

    virtual BOOL GetChildren(CWnd** left, CWnd** right);
    virtual LPCSTR GetWndClassName() const;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CWnd* m_pLeft;
    CWnd* m_pRight;
    int m_nLeftWidth;      // fixed width of the left child; 0 or less: the right one is fixed
    int m_nRightWidth;     // fixed width of the right child (213)
    int m_nGap;            // pixels between the children (2)
    int m_nGapMargin;      // the gap's colour stops this far from top and bottom (8)
    COLORREF m_crGap;      // 0xC0C0C0

protected:
    void Layout(int cx, int cy);
    // The gap's left and right edge for a client width.
    void GapSpan(int cx, int* left, int* right) const;
    void Paint();
};

// A splitter whose columns keep minimum widths and whose left column width
// is remembered in the value "splt_w".
class KEMUIFRW_API CKemFnpSplitterWnd : public CKemSplitterWnd {
    DECLARE_DYNAMIC(CKemFnpSplitterWnd)
public:
    CKemFnpSplitterWnd();
    ~CKemFnpSplitterWnd() override;

    void SetColMinWidth(int column, int width);
    // Widens column 1 to its minimum at the cost of column 0.
    void CoordinateColumnInfo();
    // Whether the left width is stored; returns the previous setting.
    BOOL EnableRegisterDefaultWidth(BOOL enable);
    // Stores "splt_w" when storing is on (TRUE), else nothing (FALSE).
    BOOL SetDefaultLeftWidth(int width);
    // "splt_w", or 250 when it cannot be read.
    static int GetDefaultLeftWidth();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int m_nColMinWidth[2];
    BOOL m_bRegisterDefaultWidth;

    void StoreLeftWidth();
};

#endif
