// The skin engine: the one object of the control library that owns the
// skin bitmaps, knows where every control part lies in KEMUIB_PARTS, and
// draws parts on request. Other deliverables use the functions of
// kemuictl/draw.h instead.
#ifndef KEMUICTL_SKIN_H
#define KEMUICTL_SKIN_H

#include <classlib/window.h>
#include <kemuictl/defs.h>

// State words of the parts: inactive wins over pushed, pushed over hot.
#define KEMSKIN_INACTIVE 0x0100
#define KEMSKIN_PUSHED   0x0200
#define KEMSKIN_CHECKED  0x0400
#define KEMSKIN_THIRD    0x0800
#define KEMSKIN_HOT      0x1000

class KEMUICTL_API CKemSkinEngine {
public:
    explicit CKemSkinEngine(HINSTANCE hModule);
    virtual ~CKemSkinEngine();

    // State index of a state word: 0 normal, 1 hot, 2 pushed, 3 inactive.
    static int StateIndex(DWORD state);
    // The same in the order of push button faces (inactive, hot, pushed).
    static int PushStateIndex(DWORD state);

    // Bitmaps and the parts DC, made on first use.
    CDC* GetPartsDC();
    HBITMAP GetPartsBitmap();
    HBITMAP GetBkgBitmap();
    HBITMAP LoadCachedBitmap(HBITMAP& slot, LPCSTR name);
    // The cached bitmap of a built-in list name, or null for other names.
    HBITMAP GetCachedListBitmap(LPCSTR name);

    // Sizes of the state-0 image of a part, or of the named rectangle.
    SIZE GetScrollBarPartSize(int index, BOOL vertical) const;
    SIZE GetButtonSize(int row) const;
    SIZE GetCheckMarkSize(int row) const;
    SIZE GetTabButtonSize(int row) const;
    SIZE GetBumpyButtonSize() const;
    SIZE GetSliderThumbSize(int row) const;
    SIZE GetEditPartSize(int row) const;
    SIZE GetBorderPartSize(int row) const;
    SIZE GetPanelPartSize(int index) const;
    SIZE GetPopupFramePartSize(int index) const;
    SIZE GetCaptionButtonSize(int type) const;
    SIZE GetAlbumTabPartSize(int index) const;
    SIZE GetProgressPartSize(int index) const;
    BOOL GetCornerRect(int corner, int index, RECT* rect) const;

    // Parts.
    BOOL DrawButton(CDC* pDC, const RECT* rect, DWORD state);
    BOOL DrawCheckMark(CDC* pDC, const RECT* rect, DWORD state);
    BOOL DrawTabButton(CDC* pDC, const RECT* rect, DWORD state);
    BOOL DrawBumpyButton(CDC* pDC, int x, int y, DWORD state);
    BOOL DrawSliderThumb(CDC* pDC, int x, int y, int row, int stateIndex);
    BOOL DrawScrollBarPart(CDC* pDC, const RECT* rect, DWORD state);
    BOOL DrawScrollBarShape(CDC* pDC, const RECT* rect, BOOL vertical);
    BOOL DrawDropButton(CDC* pDC, const RECT* rect, DWORD state, COLORREF inner);
    BOOL DrawBorder(CDC* pDC, const RECT* rect, int variant, COLORREF colour);
    BOOL DrawPanel(CDC* pDC, const RECT* panel, const RECT* clip, int percent);
    BOOL DrawPopupFrame(CDC* pDC, const RECT* rect);
    BOOL DrawPopupMenuItem(CDC* pDC, const RECT* rect, UINT code);
    BOOL DrawPopupMenuExItem(CDC* pDC, const RECT* rect, UINT code);
    BOOL DrawDialogFrame(CDC* pDC, const RECT* rect);
    BOOL DrawCaptionButton(CDC* pDC, const RECT* rect, int xOffset, int yOffset, int type, int stateIndex);
    BOOL DrawCaption(CDC* pDC, const RECT* rect, DWORD state);
    BOOL DrawAlbumTab(CDC* pDC, const RECT* rect, BOOL withSwap);
    BOOL DrawProgressPart(CDC* pDC, int x, int y, int index);
    BOOL DrawProgressBar(CDC* pDC, int x, int y, int length, int index);

    // Image lists.
    BOOL DrawImageListIcon(CDC* pDC, int x, int y, const tagKemImageList* list, int index);
    BOOL DrawImageListIconEx(CDC* pDC, int x, int y, const tagKemImageList* list, int index, int state);
    BOOL DrawStatusImage(CDC* pDC, int x, int y, const tagKemImageList* list, int row, int column);
    BOOL DrawCaptionImage(CDC* pDC, int x, int y, HINSTANCE hModule, LPCSTR name, int index);

private:
    HINSTANCE m_hModule;
    HBITMAP m_hParts;
    HBITMAP m_hCaption;
    HBITMAP m_hToolBar;
    HBITMAP m_hToolMenu;
    HBITMAP m_hToolBtn;
    HBITMAP m_hIcon12;
    HBITMAP m_hIcon16;
    HBITMAP m_hIcon24;
    HBITMAP m_hIcon28;
    HBITMAP m_hIcon48;
    HBITMAP m_hBkg;
    CDC m_dcParts;
    HGDIOBJ m_hOldPartsBitmap;

    HDC PartsDC();
    HBITMAP LoadListBitmap(const tagKemImageList* list, bool* cached);

    CKemSkinEngine(const CKemSkinEngine&) = delete;
    void operator=(const CKemSkinEngine&) = delete;
};

// The library's one engine, or null when it could not be made.
KEMUICTL_API CKemSkinEngine* KemGetSkinEngine();

#endif
