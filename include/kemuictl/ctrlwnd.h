// The base of the skinned child controls: the frame part (borders drawn
// from the skin in the non-client area, and two skinned scroll bars that
// stand in for the system's), and the window base that wires the frame
// part into a plain window's messages.
#ifndef KEMUICTL_CTRLWND_H
#define KEMUICTL_CTRLWND_H

#include <classlib/window.h>
#include <kemuictl/defs.h>

// Frame styles of CKemDrawFrame.
#define KEMFS_EDITFACE    0x00000001   // the skin's edit face around the client
#define KEMFS_FLATBORDER  0x00000002   // the skin's flat border
#define KEMFS_INNERBARS   0x20000000   // scroll bars inside the border, on the inner colour
#define KEMFS_DROPBUTTON  0x40000000   // edit face with the drop button end
#define KEMFS_SPINBUTTONS 0x80000000   // edit face with the spin buttons end

// Auto-repeat timers of the scroll bars.
#define KEMSB_TIMER_VERT 9995
#define KEMSB_TIMER_HORZ 9996

class CKemDrawFrame;

// One skinned scroll bar, drawn in its owner's non-client area. Mouse input
// on it becomes WM_HSCROLL or WM_VSCROLL to the owner, as from the system's.
class KEMUICTL_API CKemScrollBar {
public:
    CKemScrollBar(CWnd* owner, BOOL vertical);
    virtual ~CKemScrollBar();
    // The rectangle of a part in window coordinates: 0 and 2 the first
    // arrow, 1 and 3 the second, 4 the thumb, 5 the track.
    virtual BOOL GetPartRect(int part, RECT* rect) const;

    // The part under a point in window coordinates (scroll codes: 0 first
    // arrow, 1 second, 2 track before the thumb, 3 after it, 4 thumb), -1
    // for none or a hidden bar.
    int HitTest(POINT pt) const;
    // Offers a message of the owner; TRUE when the bar consumed it.
    BOOL ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Told of a message after the owner's procedure handled it.
    void AfterMessage(UINT message);
    void OnPress(POINT pt);
    void Redraw();

    BOOL IsShown() const { return m_shown != 0; }
    BOOL IsEnabled() const { return m_enabled != 0; }
    BOOL IsVertical() const { return m_orientation != 0; }
    int GetPressedPart() const { return m_pressedPart; }
    int GetHotPart() const { return m_hotPart; }
    const RECT& GetBarRect() const { return m_barRect; }
    const SCROLLINFO& GetInfo() const { return m_info; }

private:
    friend class CKemDrawFrame;
    int m_pressedPart;        // scroll code of the part held down, -1 none
    UINT_PTR m_timer;         // auto-repeat timer, 0 none
    int m_pressX, m_pressY;   // where the press began, window coordinates
    int m_orientation;        // 0 horizontal, 1 vertical
    BYTE m_enabled;
    BYTE m_shown;
    int m_hotPart;            // arrow or thumb under the cursor, -1 none
    SCROLLINFO m_info;        // range, page, position and track position
    RECT m_barRect;           // in the owner's window coordinates
    CWnd* m_owner;
    int m_pressPos;           // position when the press began
    int m_innerColor;         // background value, -1 the skin background
    SIZE m_firstArrow, m_secondArrow;

    UINT TimerId() const { return m_orientation ? KEMSB_TIMER_VERT : KEMSB_TIMER_HORZ; }
    UINT ScrollMessage() const { return m_orientation ? WM_VSCROLL : WM_HSCROLL; }
    UINT SysCommand() const { return m_orientation ? SC_VSCROLL : SC_HSCROLL; }
    POINT WindowPoint(LPARAM lParam, bool client) const;
    POINT CursorPoint() const;
    void Send(int code, int pos);
    void EndPress();
    BOOL OnMouseMove(POINT pt);
    BOOL HasCapture() const;
    int TrackLength() const;

    CKemScrollBar(const CKemScrollBar&) = delete;
    void operator=(const CKemScrollBar&) = delete;
};

// The frame part of every framed control: border widths from the frame
// style, the inner colour, and the two scroll bars. The Kem scroll bar
// operations replace the system's scroll bar calls (bar SB_HORZ 0, SB_VERT
// 1, SB_BOTH 3 where stated).
class KEMUICTL_API CKemDrawFrame {
public:
    explicit CKemDrawFrame(CWnd* owner);
    virtual ~CKemDrawFrame();

    DWORD SetFrameStyle(DWORD style);
    DWORD GetFrameStyle() const { return m_frameStyle; }
    int SetInternalColor(int color);
    int GetInternalColor() const { return m_innerColor; }

    BOOL KemScrollBarEnable(int bar, UINT flags);
    BOOL KemScrollBarShow(int bar, BOOL show);
    BOOL KemScrollBarGetInfo(int bar, SCROLLINFO* info);
    int KemScrollBarSetInfo(int bar, const SCROLLINFO* info, BOOL redraw);
    int KemScrollBarGetPos(int bar);
    int KemScrollBarSetPos(int bar, int pos, BOOL redraw);
    BOOL KemScrollBarGetRange(int bar, int* min, int* max);
    BOOL KemScrollBarSetRange(int bar, int min, int max, BOOL redraw);

    // Message helpers for the window that embeds the frame part.
    void NcCalcSize(NCCALCSIZE_PARAMS* params);
    void NcCalcSize(RECT* rect);
    void DrawNonClient();
    void DrawFlatBorder(CDC* pDC, const RECT& window);
    LRESULT CreateClipRgn(HRGN* region);
    // Offers a message to the shown bars, the vertical first.
    BOOL BarsProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    void BarsAfterMessage(UINT message);
    // The message filter of a framed window: the shown bars see the message
    // first; one they do not consume goes to handle(), and the bars are
    // told of it afterwards.
    template <class Handle>
    LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, Handle handle)
    {
        LRESULT result = 0;
        if (BarsProcessMessage(message, wParam, lParam, &result))
            return result;
        result = handle();
        if (m_frameOwner->GetSafeHwnd())
            BarsAfterMessage(message);
        return result;
    }
    CKemScrollBar* GetBar(int bar) const { return bar == SB_VERT ? m_vertBar : bar == SB_HORZ ? m_horzBar : nullptr; }
    int BorderLeft() const { return m_left; }
    int BorderTop() const { return m_top; }
    int BorderRight() const { return m_right; }
    int BorderBottom() const { return m_bottom; }

protected:
    int m_left, m_top, m_right, m_bottom;
    CKemScrollBar* m_vertBar;
    CKemScrollBar* m_horzBar;
    DWORD m_frameStyle;
    int m_innerColor;
    CWnd* m_frameOwner;

private:
    void FrameChanged();
    int BarColor() const { return (m_frameStyle & KEMFS_INNERBARS) ? m_innerColor : -1; }
    CKemDrawFrame(const CKemDrawFrame&) = delete;
    void operator=(const CKemDrawFrame&) = delete;
};

// Common window base of the controls made from a plain window.
class KEMUICTL_API CKemCtrlWnd : public CWnd, public CKemDrawFrame {
    DECLARE_DYNAMIC(CKemCtrlWnd)
public:
    CKemCtrlWnd();
    ~CKemCtrlWnd() override;

    BOOL CreateKem(const RECT& rect, CWnd* parent, UINT id, DWORD style);
    BOOL AddStyle(DWORD style, DWORD exStyle);
    BOOL IsActive() const;

    // The shown scroll bars see every message first.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The frame part's messages, the focus notice and the background and
    // clip-region protocol; the rest goes to CWnd.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual LPCSTR GetWndClassName() const;

protected:
    void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    void OnNcPaint();
    void OnSetFocus(CWnd* oldWnd);
    LRESULT OnCreateClipRgn(WPARAM, LPARAM);
    LRESULT OnDrawBkGround(WPARAM, LPARAM);
};

// Registers a control's window class under its name: the library's
// instance, the class library's window procedure, CS_DBLCLKS plus extra.
KEMUICTL_API BOOL KemRegisterCtrlClass(LPCSTR name, UINT extraStyle = 0, HCURSOR cursor = nullptr);

// Creation of a window of a class that the library registered must name
// the library's instance: sets cs.hInstance when the class is one of ours.
KEMUICTL_API void KemUseCtrlClassInstance(CREATESTRUCT& cs);

// The background protocol of a control: forwards the request to the
// parent with the origin moved by the window's position, or paints it with
// `value` when the parent does not. Always answers nonzero.
KEMUICTL_API LRESULT KemForwardBkGround(HWND hwnd, tagKemBkGroundInfo* info, int value);

#endif
