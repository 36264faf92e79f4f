// Skinned buttons and labels: owner-drawn system buttons that keep the
// system's behaviour (capture, BN_CLICKED, BM_CLICK, focus and keys) and
// take the skin's look, hover feedback, radio-style groups, sizing to the
// caption and window regions cut from the drawn face.
#ifndef KEMUICTL_BUTTONS_H
#define KEMUICTL_BUTTONS_H

#include <classlib/window.h>
#include <classlib/controls.h>
#include <kemuictl/defs.h>

// Kem style bits of the buttons (the low four bits choose the look).
#define KEMBS_CHECKBOX      0x0
// The look is a number, not a set of flags: 0x3 is KEMBS_DEFPUSH, not KEMBS_RADIO joined with
// KEMBS_PUSH. Mask with 0xF and compare; the check box look is 0, so a bit test can't find it.
#define KEMBS_RADIO         0x1
#define KEMBS_PUSH          0x2
#define KEMBS_DEFPUSH       0x3
#define KEMBS_LARGEPUSH     0x4
// From here on the values are single bits above the look, so they can be joined with it:
// KEMBS_PUSH | KEMBS_AUTOSIZE is 0x00100002.
#define KEMBS_CAPTIONTOP    0x00010000
#define KEMBS_CAPTIONBOTTOM 0x00020000
#define KEMBS_CAPTIONOFFSET 0x00040000
#define KEMBS_AUTOSIZE      0x00100000
#define KEMBS_WORDWRAP      0x00200000

// The window style most buttons are made with.
#define KEM_BUTTON_STYLE (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | BS_OWNERDRAW)

class KEMUICTL_API CKemBaseRadioButton : public CButton {
    DECLARE_DYNAMIC(CKemBaseRadioButton)
public:
    CKemBaseRadioButton();
    // Don't swap or merge the two style words, since their bits overlap: KEMBS_CAPTIONTOP has the
    // value of WS_TABSTOP (0x00010000) and KEMBS_CAPTIONBOTTOM that of WS_GROUP (0x00020000).
    BOOL CreateKem(LPCSTR caption, const RECT& rect, CWnd* parent, UINT id, DWORD kemStyle, DWORD style);
    void SetCheck(int state);
    int GetCheck() const { return m_check; }
    BOOL AddStyle(DWORD style);
    // Reached through WM_DRAWITEM, which the system sends only for a button with BS_OWNERDRAW; a
    // style without it leaves the skin undrawn.
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    // Runs ahead of the message map. TRUE ends the routing with *pResult as the answer; FALSE lets
    // the message go on to the system's button procedure.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    BYTE m_hot;
    // Kept here because an owner-drawn system button holds no check state of its own.
    int m_check;
    int m_pressed;
    DWORD m_kemStyle;

private:
    void Choose(bool radio);
};

class KEMUICTL_API CKemRadioButton : public CKemBaseRadioButton {
public:
    // The assignment runs after the base constructor, so it replaces the look set there.
    CKemRadioButton() { m_kemStyle = KEMBS_RADIO; }
};

class KEMUICTL_API CKemCheckButton : public CKemBaseRadioButton {
public:
    CKemCheckButton() { m_kemStyle = KEMBS_CHECKBOX; }
};

class KEMUICTL_API CKemBumpyButton : public CButton {
public:
    CKemBumpyButton();
    ~CKemBumpyButton() override;
    BOOL CreateKem(const tagKemImageListIndex* icon, LPCSTR caption, CPoint pt, CWnd* parent, UINT id, DWORD style);
    BOOL CreateKem(HINSTANCE module, LPCSTR image, LPCSTR mask, LPCSTR caption, CPoint pt, CWnd* parent, UINT id,
                   DWORD style);
    int SetPushOffset(int pixels);
    void SetCheck(int state);
    int GetCheck() const { return m_check; }
    BOOL AddStyle(DWORD style);
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    BYTE m_hot;
    int m_check;
    int m_pushOffset;
    int m_pressed;
    HBITMAP m_image, m_mask;
    tagKemImageListIndex m_icon;
    // Gets neither a picture nor a size, so a picture it needs must be in the members before the
    // call.
    BOOL CreateAt(LPCSTR caption, CPoint pt, CWnd* parent, UINT id, DWORD style);
};

class KEMUICTL_API CKemBitmapButton : public CButton {
public:
    CKemBitmapButton();
    ~CKemBitmapButton() override;
    // A bare 0 as the first argument is ambiguous, as it converts equally well to UINT and to a
    // null icon pointer; write 0u for cell 0.
    BOOL CreateKem(UINT cell, int x, int y, CWnd* parent, UINT id, DWORD style);
    BOOL CreateKem(const tagKemImageListIndex* icon, int x, int y, CWnd* parent, UINT id, DWORD style);
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    virtual void DrawBkGround(CDC* dc, const CRect& rect, const CPoint& origin);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    tagKemImageListIndex* m_icon;
    BYTE m_hot;
    int m_pushOffset;
    BYTE m_focusFrame;
};

class KEMUICTL_API CKemCustomButton : public CButton {
public:
    CKemCustomButton();
    ~CKemCustomButton() override;
    BOOL CreateKem(LPCSTR caption, tagKemImageList* list, CPoint pt, CWnd* parent, UINT id, DWORD style);
    BOOL SetImage(tagKemImageList* list);
    // Static, so it needs no button object: size and style come in as arguments and the face goes
    // to the given DC.
    static int DrawButtonForRgn(HDC hdc, int cx, int cy, int style);
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    BYTE m_hot;
    tagKemImageList* m_list;
};

class KEMUICTL_API CKemPushButton : public CButton {
public:
    CKemPushButton();
    ~CKemPushButton() override;
    BOOL CreateKem(LPCSTR caption, CPoint pt, int width, CWnd* parent, UINT id, DWORD kemStyle, DWORD style);
    BOOL SetButtonType(DWORD kemStyle);
    // Returns the whole word, unmasked: from 0x00100002 the look is the value & 0xF = 2,
    // KEMBS_PUSH.
    DWORD GetButtonType() const { return m_kemStyle; }
    BOOL SetImage(const tagKemImageListIndex* icon);
    int SetCaptionOffset(int pixels);
    int GetCaptionOffset() const { return m_captionOffset; }
    BOOL AutoExpandProc();
    // A window region keeps its shape when the window is resized, so a new size needs a new
    // region, or the face is clipped to the old outline.
    BOOL ResetRgn();
    BOOL AddStyle(DWORD style);
    // The width the caption and icon ask for.
    int MeasureWidth() const;
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    DWORD m_kemStyle;
    tagKemImageListIndex* m_icon;
    BYTE m_hot;
    int m_captionOffset;
    int m_minWidth;
};

class KEMUICTL_API CKemTabButton : public CButton {
public:
    CKemTabButton();
    BOOL CreateKem(LPCSTR caption, CPoint pt, int width, CWnd* parent, UINT id, DWORD kemStyle, DWORD style);
    void SetCheck(int state);
    int GetCheck() const { return m_check; }
    BOOL AutoExpandProc();
    BOOL ResetRgn();
    // Const, so it only reports a width and leaves m_minWidth and the other members as they are.
    int MeasureWidth() const;
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    DWORD m_kemStyle;
    int m_minWidth;
    int m_check;
    int m_pressed;
};

// Painted through its own Paint instead of DrawItem: BS_GROUPBOX and BS_OWNERDRAW are two values
// of the same type field, so a button can't have both.
class KEMUICTL_API CKemGroupBox : public CButton {
public:
    BOOL CreateKem(LPCSTR caption, const RECT& rect, CWnd* parent, UINT id);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    void Paint(HDC dc);
};

class KEMUICTL_API CKemStatic : public CStatic {
public:
    CKemStatic();
    COLORREF SetTextColor(COLORREF colour);
    int SetBkColor(int value);
    // This two-argument form is the reflected WM_CTLCOLOR handler, which lets the label choose its
    // own colours. A null brush hands the choice back to the parent; a returned brush must outlive
    // the painting.
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT ctlColor);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    COLORREF m_textColor;
    int m_bkValue;
    int m_painting;
    DECLARE_MESSAGE_MAP()
};

// Group selection of radio-style buttons: unchecks the other windows of
// the button's WS_GROUP run (invalidating them when asked), then checks it.
KEMUICTL_API void KemSelectInGroup(HWND button, BOOL invalidate);

#endif
