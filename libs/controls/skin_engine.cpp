// The skin engine: construction, the bitmap cache, the parts DC and the
// sizes of parts.
#include <kemuictl/skin.h>
#include "kemuidrw.h"
#include "skin_table.h"
#include <cstring>

using namespace skin;

// The bitmap handles start out null, and the bitmaps are loaded when first asked for.
CKemSkinEngine::CKemSkinEngine(HINSTANCE hModule)
    : m_hModule(hModule), m_hParts(nullptr), m_hCaption(nullptr), m_hToolBar(nullptr), m_hToolMenu(nullptr),
      m_hToolBtn(nullptr), m_hIcon12(nullptr), m_hIcon16(nullptr), m_hIcon24(nullptr), m_hIcon28(nullptr),
      m_hIcon48(nullptr), m_hBkg(nullptr), m_hOldPartsBitmap(nullptr)
{
    // The skin library joins the resource chain when it is loaded; it
    // stays loaded for the life of the process.
    AfxLoadLibrary("kemuidrw.dll");
}

CKemSkinEngine::~CKemSkinEngine()
{
    if (m_dcParts.GetSafeHdc()) {
        // The parts bitmap must leave the DC before the loop below deletes it, as GDI does not
        // delete a bitmap that is still selected.
        SelectObject(m_dcParts.GetSafeHdc(), m_hOldPartsBitmap);
        m_dcParts.DeleteDC();
    }
    // The engine owns these bitmaps, so a new cached slot has to be added here as well.
    HBITMAP* slots[] = {&m_hParts, &m_hCaption, &m_hToolBar, &m_hToolMenu, &m_hToolBtn, &m_hIcon12,
                        &m_hIcon16, &m_hIcon24, &m_hIcon28, &m_hIcon48, &m_hBkg};
    for (HBITMAP* s : slots)
        if (*s) {
            DeleteObject(*s);
            *s = nullptr;
        }
}

// Picks a single index when several flags are set: inactive beats pushed and pushed beats hot.
// Pushed and hot together give 2.
int CKemSkinEngine::StateIndex(DWORD state)
{
    if (state & KEMSKIN_INACTIVE)
        return 3;
    if (state & KEMSKIN_PUSHED)
        return 2;
    if (state & KEMSKIN_HOT)
        return 1;
    return 0;
}

// Uses the same indices as StateIndex, but hot beats pushed, so both flags together give 1 here.
int CKemSkinEngine::PushStateIndex(DWORD state)
{
    if (state & KEMSKIN_INACTIVE)
        return 3;
    if (state & KEMSKIN_HOT)
        return 1;
    if (state & KEMSKIN_PUSHED)
        return 2;
    return 0;
}

// Loads on first use and returns the same handle afterwards. The engine deletes it, so callers
// must not. A load that gave null is tried again on the next call.
HBITMAP CKemSkinEngine::LoadCachedBitmap(HBITMAP& slot, LPCSTR name)
{
    if (!slot)
        slot = KemLoadBitmap(name, LR_CREATEDIBSECTION);
    return slot;
}

HBITMAP CKemSkinEngine::GetPartsBitmap()
{
    return LoadCachedBitmap(m_hParts, "KEMUIB_PARTS");
}

HBITMAP CKemSkinEngine::GetBkgBitmap()
{
    return LoadCachedBitmap(m_hBkg, "KEMUIB_BKG");
}

HBITMAP CKemSkinEngine::GetCachedListBitmap(LPCSTR name)
{
    // An integer resource id is not a pointer to text, and strcmp would read from an invalid
    // address.
    if (!name || IS_INTRESOURCE(name))
        return nullptr;
    struct Slot {
        const char* name;
        // A pointer to a member, so one static table serves each engine object.
        HBITMAP CKemSkinEngine::*slot;
    };
    static const Slot slots[] = {
        {"KEMUIB_ICON12", &CKemSkinEngine::m_hIcon12}, {"KEMUIB_ICON16", &CKemSkinEngine::m_hIcon16},
        {"KEMUIB_ICON24", &CKemSkinEngine::m_hIcon24}, {"KEMUIB_ICON28", &CKemSkinEngine::m_hIcon28},
        {"KEMUIB_ICON48", &CKemSkinEngine::m_hIcon48}, {"KEMUIB_TOOLBAR", &CKemSkinEngine::m_hToolBar},
        {"KEMUIB_TOOLMENU", &CKemSkinEngine::m_hToolMenu}, {"KEMUIB_TOOLBTN", &CKemSkinEngine::m_hToolBtn},
        {"KEMUIB_CAPTION", &CKemSkinEngine::m_hCaption},
    };
    for (const Slot& s : slots)
        if (strcmp(s.name, name) == 0)
            return LoadCachedBitmap(this->*s.slot, s.name);
    return nullptr;
}

HDC CKemSkinEngine::PartsDC()
{
    if (!m_dcParts.GetSafeHdc()) {
        if (!m_dcParts.Attach(CreateCompatibleDC(nullptr)))
            return nullptr;
    }
    // A non-null m_hOldPartsBitmap also tells that the parts bitmap is selected. If loading fails
    // it stays null, the DC is returned without the bitmap and the next call tries again.
    if (!m_hOldPartsBitmap && GetPartsBitmap())
        m_hOldPartsBitmap = SelectObject(m_dcParts.GetSafeHdc(), m_hParts);
    return m_dcParts.GetSafeHdc();
}

CDC* CKemSkinEngine::GetPartsDC()
{
    return PartsDC() ? &m_dcParts : nullptr;
}

// --- sizes ---------------------------------------------------------------------

static SIZE Size(int cx, int cy)
{
    SIZE s = {cx, cy};
    return s;
}

static SIZE RectSize(const RECT& r)
{
    return Size(r.right - r.left, r.bottom - r.top);
}

// The row limit comes from the size of the table itself. A row outside it gives 0 by 0 instead of
// reading past the end.
template <size_t N>
static SIZE RowSize(const StatePart (&rows)[N], int row)
{
    if (row < 0 || row >= (int)N)
        return Size(0, 0);
    return Size(rows[row].cx, rows[row].cy);
}

SIZE CKemSkinEngine::GetScrollBarPartSize(int index, BOOL vertical) const
{
    // Checked before the offset is added, because a vertical index of 9 would otherwise land in
    // the horizontal rows.
    if (index < 0 || index > 8)
        return Size(0, 0);
    // Vertical parts take rows 0 to 8 and horizontal ones the next nine, so horizontal part 5 is
    // row 14.
    return RowSize(kScroll, vertical ? index : index + 9);
}

SIZE CKemSkinEngine::GetButtonSize(int row) const
{
    return RowSize(kPush, row);
}

SIZE CKemSkinEngine::GetCheckMarkSize(int row) const
{
    return RowSize(kCheck, row);
}

SIZE CKemSkinEngine::GetTabButtonSize(int row) const
{
    if (row < 0 || row > 5)
        return Size(0, 0);
    return Size(kTab[row].cx, kTab[row].cy);
}

SIZE CKemSkinEngine::GetBumpyButtonSize() const
{
    return Size(kBumpyCx, kBumpyCy);
}

SIZE CKemSkinEngine::GetSliderThumbSize(int row) const
{
    return RowSize(kSliderThumb, row);
}

SIZE CKemSkinEngine::GetEditPartSize(int row) const
{
    return RowSize(kEdit, row);
}

SIZE CKemSkinEngine::GetBorderPartSize(int row) const
{
    if (row < 0 || row > 7)
        return Size(0, 0);
    return Size(kBorder[row].cx, kBorder[row].cy);
}

SIZE CKemSkinEngine::GetPanelPartSize(int index) const
{
    if (index < 0 || index > 5)
        return Size(0, 0);
    // This table holds rectangles rather than sizes, so the size is the difference of the edges.
    return RectSize(kPanel[index]);
}

SIZE CKemSkinEngine::GetPopupFramePartSize(int index) const
{
    if (index < 0 || index > 12)
        return Size(0, 0);
    return RectSize(kPopupFrame[index]);
}

SIZE CKemSkinEngine::GetCaptionButtonSize(int type) const
{
    // Types 0 to 3 are rows of one table and 5 to 8 are single rectangles. Type 4 has no entry and
    // gives 0 by 0, like other unknown types.
    switch (type) {
    case 0: case 1: case 2: case 3:
        return RowSize(kCaptionButton, type);
    case 5:
        return RectSize(kFrameHeadActive);
    case 6:
        return RectSize(kFrameTileActive);
    case 7:
        return RectSize(kMenuBarHead);
    case 8:
        return RectSize(kMenuBarTile);
    default:
        return Size(0, 0);
    }
}

SIZE CKemSkinEngine::GetAlbumTabPartSize(int index) const
{
    if (index < 0 || index > 3)
        return Size(0, 0);
    return RectSize(kAlbumTab[index]);
}

SIZE CKemSkinEngine::GetProgressPartSize(int index) const
{
    if (index < 0 || index > 8)
        return Size(0, 0);
    return RectSize(kProgress[index]);
}

BOOL CKemSkinEngine::GetCornerRect(int corner, int index, RECT* rect) const
{
    // On FALSE the caller's rectangle is left unchanged, so the result must be checked before it
    // is used.
    if (corner < 0 || corner > 3 || index < 0 || index > 3 || !rect)
        return FALSE;
    *rect = Cell(kCorner[corner][index], kCornerSize, kCornerSize);
    return TRUE;
}
