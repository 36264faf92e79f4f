// The skinned dialog: caption band with icon, bold title and close button,
// a thin frame with rounded corners cut by a window region, and the tiled
// skin background; as a child window it only passes background requests
// up to its parent.
#ifndef KEMUICTL_DIALOG_H
#define KEMUICTL_DIALOG_H

#include <classlib/window.h>
#include <kemuictl/defs.h>

class KEMUICTL_API CKemDialog : public CDialog {
    DECLARE_DYNAMIC(CKemDialog)
public:
    CKemDialog();
    CKemDialog(UINT templateId, CWnd* parent);
    ~CKemDialog() override;

    BOOL SetToolTipInstanceHandle(HINSTANCE instance);
    BOOL SetToolTipIDTable(tagKemToolTipID* table);
    BOOL SetAppIcon(const tagKemImageListIndex* icon);
    void DrawFrame(CDC* windowDC);
    BOOL ResetWindowRgn(BOOL redraw);

    BOOL OnInitDialog() override;
    // Derived dialogs override and call it; it runs the class library's
    // window procedure, whose OnWndMsg below holds the dialog's dispatch.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // Where the parts lie, in window coordinates.
    RECT GetCaptionRect() const;
    RECT GetCloseButtonRect() const;
    BOOL HasCloseButton() const;
    BOOL IsCaptionActive() const { return m_active; }
    int GetPressedButton() const { return m_pressed; }
    int GetHotButton() const { return m_hot; }

private:
    int m_frameInset;                 // caption, button and client inside the window by this
    int m_left, m_top, m_right, m_bottom;
    int m_pressed;                    // 0 none, HTCLOSE
    int m_hot;                        // 0 none, HTCLOSE
    HINSTANCE m_toolTipInstance;
    tagKemToolTipID* m_toolTipTable;  // not owned
    CRgn m_region;
    tagKemImageListIndex* m_icon;     // owned copy with its own name
    BOOL m_captured;
    BOOL m_active;

    bool IsChildDialog() const;
    void Init();
    void FreeIcon();
    void DrawCaptionBand();
    void DrawCloseButtonNow();
    POINT WindowPoint(POINT screen) const;
    POINT CursorInWindow() const;
    LRESULT OnNcHitTestAt(POINT screen);
    void OnNcMouseMoveAt(UINT hit);
    BOOL OnNcLButtonDownAt(UINT hit, LPARAM lParam);
    void OnActivateChange(UINT state, HWND other);
    LRESULT OnDrawBkGround(tagKemBkGroundInfo* info);
    LRESULT OnWheel(WPARAM wParam, LPARAM lParam);
    LRESULT OnFindForeground();
    void PaintClient();
    void PrintClient(HDC dc);
    void PaintNonClient();
    // The close button's hot tracking and press while the mouse is
    // captured; FALSE when the message goes on.
    BOOL OnMouseWhileCaptured(UINT message, LPARAM lParam);
    void CalcClient(RECT* r) const;
};

// Tool tip texts shared by the dialog, the pane and the panel: a string
// resource of `instance` named by the control id, else the glossary text of
// the table entry of the control, cut to 79 characters.
KEMUICTL_API BOOL KemToolTipText(NMHDR* hdr, HINSTANCE instance, const tagKemToolTipID* table);

// An owned copy of an icon record, with its own copy of a string name; the
// built-in lists KEMUIB_ICONnn get their cell width. Free with KemFreeIconCopy.
KEMUICTL_API tagKemImageListIndex* KemCopyIcon(const tagKemImageListIndex* icon);
KEMUICTL_API void KemFreeIconCopy(tagKemImageListIndex* icon);
// The same for an image list record held by value (name copied).
KEMUICTL_API void KemCopyImageList(tagKemImageList* to, const tagKemImageList* from);
KEMUICTL_API void KemFreeImageListName(tagKemImageList* list);

#endif
