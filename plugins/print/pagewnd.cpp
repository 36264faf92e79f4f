// CPrintPageWnd: creation, pages and their geometry on screen and paper,
// cells, the selection, scrolling, adding and removing pictures and pages,
// and the pictures and printer context of the print job. Drawing, input
// and the cell drag are in pagewnd_draw.cpp, pagewnd_input.cpp and
// pagewnd_drag.cpp.
#include "pagewnd.h"
#include "mainframe.h"
#include "printjob.h"
#include "pimctrl.h"
#include "imgutil.h"
#include <fnputil.h>
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>

namespace {
// Scroll positions are kept in hundredths of a page, so a thumb drag can rest between pages;
// ScrollToPage and OnVScroll round the position to the nearest whole page.
const int kUnitsPerPage = 100;  // scroll positions per page

// The list must be ascending, as SetMember keeps it, because this is a binary search.
bool Contains(const std::vector<int>& list, int value)
{
    return std::binary_search(list.begin(), list.end(), value);
}

// Inserts or removes keeping the list ascending; true when it changed.
bool SetMember(std::vector<int>& list, int value, bool member)
{
    // lower_bound yields either the value itself or the place where it belongs, so one search
    // serves the test, the insertion and the removal. A value already in the wanted state is left
    // alone, which also keeps duplicates out.
    auto at = std::lower_bound(list.begin(), list.end(), value);
    bool present = at != list.end() && *at == value;
    if (present == member)
        return false;
    if (member)
        list.insert(at, value);
    else
        list.erase(at);
    return true;
}

RECT Offset(RECT r, int dx, int dy)
{
    OffsetRect(&r, dx, dy);
    return r;
}
}  // namespace

// Fills the field with zeros and copies at most size - 1 bytes, so the text is always terminated
// and no old bytes remain behind it. NULL text gives an empty field, and a size of 0 writes
// nothing.
void CopyWholeChars(char* field, size_t size, const char* text)
{
    memset(field, 0, size);
    if (!text || !size)
        return;
    size_t n = 0;
    // Whole characters only: a lead byte whose trail byte would not fit ends the copy.
    while (text[n]) {
        // A lead byte directly before the terminator counts as one byte, so the loop cannot step
        // over the end of the text. With size 4 and two single-byte letters followed by a
        // double-byte character, n is 2 and 2 + 2 exceeds 3, so just the two letters are copied.
        size_t step = IsDBCSLeadByte((BYTE)text[n]) && text[n + 1] ? 2 : 1;
        if (n + step > size - 1)
            break;
        n += step;
    }
    memcpy(field, text, n);
}

// Taking the array by reference keeps its length in the type: sizeof yields 128 here, where a
// plain pointer parameter would yield the size of a pointer. At most 127 bytes of text fit.
void CopyHeaderText(char (&field)[128], const char* text)
{
    CopyWholeChars(field, sizeof field, text);
}

// ---- Page window ----------------------------------------------------------

CPrintPageWnd::CPrintPageWnd(BOOL multiPage, BOOL dragCells)
    : m_bMultiPage(multiPage), m_bDragCells(dragCells), m_nOrientation(DMORIENT_LANDSCAPE), m_nCopies(1),
      m_nViewMode(0), m_nPageCount(1), m_nFirstPage(0), m_rcPaperPrinter(), m_rcPaperScreen(),
      m_rcPrintableScreen(), m_rcPrintablePrinter(), m_pHeader(NULL), m_pFooter(NULL), m_pDropTarget(NULL),
      m_pProgress(NULL), m_caps(), m_bFill(FALSE), m_dwDragToken(0)
{
}

// The drop target is deleted here even when a mode supplied it, so a target put into m_pDropTarget
// must come from new and must not be deleted elsewhere. The header and footer pointers are not
// deleted here.
CPrintPageWnd::~CPrintPageWnd()
{
    delete m_pDropTarget;
}

// Creates the window, then sets up the scroll bar, the drop handling and the first layout. The
// result of RecalcLayout is ignored on purpose of order: without printer capabilities it fails,
// and SetPrinterCaps runs it again once they are given.
BOOL CPrintPageWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    if (!CreateKem(rect, parent, id, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN))
        return FALSE;
    if (m_bMultiPage) {
        SetFrameStyle(GetFrameStyle() | KEMFS_INNERBARS);
        KemScrollBarSetRange(SB_VERT, 0, 0, FALSE);
        KemScrollBarSetPos(SB_VERT, 0, FALSE);
        KemScrollBarEnable(SB_VERT, ESB_ENABLE_BOTH);
        KemScrollBarShow(SB_VERT, TRUE);
    } else {
        KemScrollBarEnable(SB_VERT, ESB_DISABLE_BOTH);
        KemScrollBarShow(SB_VERT, FALSE);
    }
    DragAcceptFiles(TRUE);
    if (m_bDragCells) {
        // OLE has to be initialised on the thread before a window can be registered as a drop
        // target.
        AfxOleInit();
        if (!m_pDropTarget)     // a mode may bring a target of its own
            m_pDropTarget = new CImageAreaDropTarget(this);
        m_pDropTarget->Register(this);
    }
    RecalcLayout();
    return TRUE;
}

// ---- Pages and geometry -------------------------------------------------------

int CPrintPageWnd::AddPage()
{
    // The count goes up first and the scroll range follows, because ScrollToPage, reached through
    // EnsurePageVisible, clamps to that range; with the old range the new page could not be
    // scrolled into view. Returns the new page count, not the new page's index.
    ++m_nPageCount;
    UpdateScrollRange();
    EnsurePageVisible(m_nPageCount - 1);
    RecalcLayout();
    return m_nPageCount;
}

BOOL CPrintPageWnd::CanAddPages()
{
    CPrintMainFrame* frame = GetPrintMainFrame();
    return frame && frame->CanAddPages();
}

// Counts below 1 become 1, so there is always a page to show. The first visible page is not moved
// here; FitPageCount scrolls back to page 0 itself after a change.
BOOL CPrintPageWnd::SetPageCount(int count)
{
    count = std::max(count, 1);
    if (count != m_nPageCount) {
        m_nPageCount = count;
        UpdateScrollRange();
        Redraw();
    }
    return TRUE;
}

// Sets the page count to what the highest used cell needs: with 4 cells per page and a last used
// cell of 7, 7 / 4 + 1 gives 2 pages. Empty pages before that cell stay. Without placed pictures,
// or without cells, one page remains.
BOOL CPrintPageWnd::FitPageCount()
{
    if (!CanAddPages())
        return FALSE;
    int perPage = GetCellsPerPage();
    int last = GetLastUsedCell();
    int count = perPage > 0 && last >= 0 ? last / perPage + 1 : 1;
    if (count != m_nPageCount) {
        SetPageCount(count);
        ScrollToPage(0);
    }
    EnsureSelectionVisible();
    return TRUE;
}

BOOL CPrintPageWnd::SetModeValue(int)
{
    return FALSE;
}

// Copies both structures, so the caller's need not outlive the call. Index 0 is portrait and index
// 1 landscape, the order GetCurrentCaps relies on.
BOOL CPrintPageWnd::SetPrinterCaps(const PRINTERCAPS* portrait, const PRINTERCAPS* landscape)
{
    if (!portrait || !landscape)
        return FALSE;
    m_caps[0] = *portrait;
    m_caps[1] = *landscape;
    RecalcLayout();
    return TRUE;
}

// Returns NULL while both physical sizes are 0, which is the state the constructor leaves; callers
// must test for it.
const PRINTERCAPS* CPrintPageWnd::GetCurrentCaps() const
{
    const PRINTERCAPS& caps = m_caps[m_nOrientation == DMORIENT_PORTRAIT ? 0 : 1];
    return caps.nPhysicalWidth || caps.nPhysicalHeight ? &caps : NULL;
}

BOOL CPrintPageWnd::SetOrientation(int orientation)
{
    if (orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE)
        return FALSE;
    if (orientation != m_nOrientation) {
        m_nOrientation = (short)orientation;
        RecalcLayout();
    }
    return TRUE;
}

// Only the pointers are kept, so both structures must outlive their use by this window.
BOOL CPrintPageWnd::SetHeaderFooter(HEADERFOOTER* header, HEADERFOOTER* footer)
{
    if (!header || !footer)
        return FALSE;
    m_pHeader = header;
    m_pFooter = footer;
    RecalcLayout();
    return TRUE;
}

BOOL CPrintPageWnd::SetCopies(int copies)
{
    if (copies < 1)
        return FALSE;
    m_nCopies = copies;
    return TRUE;
}

// Mode 0 shows one page, 1 shows two and 2 shows four. The scroll range and the slot size depend
// on that number, so both are recomputed before scrolling. The final call then brings the
// selection back into view, since the view has returned to page 0.
BOOL CPrintPageWnd::SetViewMode(int mode)
{
    if (mode < 0 || mode > 2)
        return FALSE;
    if (mode != m_nViewMode) {
        m_nViewMode = mode;
        m_nFirstPage = 0;
        UpdateScrollRange();
        RecalcLayout();
        ScrollToPage(0);
        EnsureSelectionVisible();
    }
    return TRUE;
}

int CPrintPageWnd::GetSelectedImage()
{
    int cell = GetFirstSelectedCell();
    return cell < 0 ? -1 : GetImageAtCell(cell);
}

int CPrintPageWnd::GetFirstSelectedPage()
{
    return m_selectedPages.empty() ? -1 : m_selectedPages.front();
}

int CPrintPageWnd::GetVisiblePageCount() const
{
    return m_nViewMode == 2 ? 4 : m_nViewMode == 1 ? 2 : 1;
}

// A slot is the share of the client area given to one visible page. Two portrait pages stand side
// by side and two landscape pages lie one above the other. Without a window the size is 0 by 0.
SIZE CPrintPageWnd::GetSlotSize()
{
    RECT client = {};
    if (GetSafeHwnd())
        ::GetClientRect(m_hWnd, &client);
    int w = client.right, h = client.bottom;
    if (m_nViewMode == 1)
        return m_nOrientation == DMORIENT_PORTRAIT ? SIZE{w / 2, h} : SIZE{w, h / 2};
    if (m_nViewMode == 2)
        return SIZE{w / 2, h / 2};
    return SIZE{w, h};
}

// Slots count from 0 at the first visible page. In the last branch they run left to right, then
// down: slot 3 lands in the second column of the second row. Two portrait pages use the same
// formula, as slot / 2 is 0 for both of them.
RECT CPrintPageWnd::GetSlotRect(int slot)
{
    SIZE s = GetSlotSize();
    RECT client = {};
    if (GetSafeHwnd())
        ::GetClientRect(m_hWnd, &client);
    int x = 0, y = 0;
    if (m_nViewMode == 0) {
        y = client.bottom * slot;
    } else if (m_nViewMode == 1 && m_nOrientation != DMORIENT_PORTRAIT) {
        y = s.cy * slot;
    } else {
        x = s.cx * (slot % 2);
        y = s.cy * (slot / 2);
    }
    return RECT{x, y, x + s.cx, y + s.cy};
}

// Works out the paper and its printable area twice, in window pixels relative to a slot and in
// printer units, then lays out the cells and redraws. If there are no capabilities or no usable
// scale it returns FALSE before changing any rectangle, so the previous layout stays.
BOOL CPrintPageWnd::RecalcLayout()
{
    SIZE slot = GetSlotSize();
    const PRINTERCAPS* caps = GetCurrentCaps();
    if (!caps)
        return FALSE;
    int pw = caps->nPhysicalWidth, ph = caps->nPhysicalHeight, ox = caps->nOffsetX, oy = caps->nOffsetY;
    int rw = caps->nPrintableWidth, rh = caps->nPrintableHeight;
    double s = FitScale(pw, ph, slot.cx, slot.cy);
    if (s <= 0)
        return FALSE;
    int paperW = (int)(pw * s), paperH = (int)(ph * s);
    m_rcPaperScreen.left = (slot.cx - paperW) / 2;
    m_rcPaperScreen.top = (slot.cy - paperH) / 2;
    m_rcPaperScreen.right = m_rcPaperScreen.left + paperW;
    m_rcPaperScreen.bottom = m_rcPaperScreen.top + paperH;
    // Printer coordinates have their origin at the corner of the printable area, not of the paper,
    // so the paper's own corner lies at minus the offsets.
    m_rcPaperPrinter = RECT{-ox, -oy, pw - ox, ph - oy};
    // Opposite margins made equal when the margin flag is set.
    int offX = 0, offY = 0, width = rw, height = rh;
    if (caps->bMarginEquality) {
        // The smaller margin grows to match the larger one. With a paper width of 1000, a
        // printable width of 900 and a left offset of 40, the right margin is 60; w becomes 880
        // and x 20, leaving 60 on both sides. If the left margin is the larger one, the width
        // shrinks and x stays 0.
        int right = pw - rw - ox, bottom = ph - rh - oy;
        int w = rw, x = 0, h = rh, y = 0;
        if (right < ox)
            w = pw - 2 * ox;
        else if (ox < right) {
            w = rw - (right - ox);
            x = right - ox;
        }
        if (bottom < oy)
            h = rh - (oy - bottom);
        else if (oy < bottom) {
            h = rh - (bottom - oy);
            y = bottom - oy;
        }
        // The equal margins are taken for both directions together, and dropped when they would
        // leave less than one unit of width or height.
        if (w >= 1 && h >= 1) {
            width = w;
            offX = x;
            height = h;
            offY = y;
        }
    }
    m_rcPrintableScreen.left = m_rcPaperScreen.left + (int)(s * (ox + offX));
    m_rcPrintableScreen.top = m_rcPaperScreen.top + (int)(s * (oy + offY));
    m_rcPrintableScreen.right = m_rcPrintableScreen.left + (int)(s * width);
    m_rcPrintableScreen.bottom = m_rcPrintableScreen.top + (int)(s * height);
    m_rcPrintablePrinter = RECT{offX, offY, width + offX, height + offY};
    // The cells come after the rectangles because a mode's layout can then build on the new paper
    // and printable areas.
    LayoutCells();
    Redraw();
    return TRUE;
}

// Without a mode's own layout there are no cells to place; RecalcLayout does not look at the
// result.
BOOL CPrintPageWnd::LayoutCells()
{
    return FALSE;
}

// Screen pixels per printer unit, taken from the laid-out paper widths: 500 pixels for 5000 units
// give 0.1. It is 0 until a layout has succeeded, so callers must not divide by it unchecked.
double CPrintPageWnd::GetScale() const
{
    int printer = m_rcPaperPrinter.right - m_rcPaperPrinter.left;
    int screen = m_rcPaperScreen.right - m_rcPaperScreen.left;
    return printer && screen ? (double)screen / printer : 0;
}

BOOL CPrintPageWnd::IsValidPage(int page) const
{
    return page >= 0 && page < m_nPageCount;
}

// The page must exist as well as fall in the visible range, since a four-page view may have fewer
// than four pages to show.
BOOL CPrintPageWnd::IsPageVisible(int page) const
{
    return IsValidPage(page) && page >= m_nFirstPage && page < m_nFirstPage + GetVisiblePageCount();
}

BOOL CPrintPageWnd::IsCellVisible(int cell)
{
    return cell >= 0 && IsPageVisible(PageOfCell(cell));
}

// Cells are numbered through the whole job, page after page: with 4 cells per page, cell 9 is on
// page 2. Gives -1 for a negative cell or when pages have no cells.
int CPrintPageWnd::PageOfCell(int cell)
{
    int perPage = GetCellsPerPage();
    return perPage > 0 && cell >= 0 ? cell / perPage : -1;
}

int CPrintPageWnd::FirstCellOfPage(int page)
{
    return page * GetCellsPerPage();
}

// The paper rectangle is stored once, relative to a slot, and is the same for each page; the
// slot's corner moves it into place. Fails for pages scrolled out of view.
BOOL CPrintPageWnd::GetPageRect(int page, RECT* rect)
{
    if (!rect || !IsPageVisible(page))
        return FALSE;
    RECT slot = GetSlotRect(page - m_nFirstPage);
    *rect = Offset(m_rcPaperScreen, slot.left, slot.top);
    return TRUE;
}

BOOL CPrintPageWnd::GetCellRect(int, RECT*)
{
    return FALSE;
}

BOOL CPrintPageWnd::GetPrintableRect(int page, RECT* rect)
{
    if (!rect || !IsPageVisible(page))
        return FALSE;
    RECT slot = GetSlotRect(page - m_nFirstPage);
    *rect = Offset(m_rcPrintableScreen, slot.left, slot.top);
    return TRUE;
}

// Finds the visible page whose paper lies under the point; the gap around the paper gives -1. The
// slot origin handed back lets the caller turn the point into slot coordinates, in which the
// layout rectangles are kept.
int CPrintPageWnd::HitTestPage(int x, int y, POINT* slotOrigin)
{
    for (int i = 0; i < GetVisiblePageCount(); ++i) {
        int page = m_nFirstPage + i;
        if (!IsValidPage(page))
            break;
        RECT slot = GetSlotRect(i);
        RECT paper = Offset(m_rcPaperScreen, slot.left, slot.top);
        POINT pt = {x, y};
        if (PtInRect(&paper, pt)) {
            if (slotOrigin)
                *slotOrigin = POINT{slot.left, slot.top};
            return page;
        }
    }
    return -1;
}

int CPrintPageWnd::HitTestCell(int, int)
{
    return -1;
}

// ---- Cells and images -------------------------------------------------------

int CPrintPageWnd::GetCellsPerPage()
{
    return 0;
}

// Searches the pictures one by one, and the first with a matching cell wins. Negative cells are
// refused at once, so that a picture without a place is never taken for the occupant of a cell.
int CPrintPageWnd::GetImageAtCell(int cell)
{
    if (cell < 0)
        return -1;
    for (int i = 0; i < GetImageCount(); ++i)
        if (GetImage(i)->nCell == cell)
            return i;
    return -1;
}

int CPrintPageWnd::GetLastUsedCell()
{
    int last = -1;
    for (int i = 0; i < GetImageCount(); ++i)
        last = std::max(last, GetImage(i)->nCell);
    return last;
}

// The search does not stop at the last page: when the pages are full it returns a cell beyond
// them, which AddImage takes as the sign that another page is needed.
int CPrintPageWnd::GetNextFreeCell(int cell)
{
    int c = std::max(cell, 0);
    while (GetImageAtCell(c) >= 0)
        ++c;
    return c;
}

BOOL CPrintPageWnd::IsPageEmpty(int page)
{
    int perPage = GetCellsPerPage();
    for (int i = 0; i < GetImageCount(); ++i) {
        int cell = GetImage(i)->nCell;
        if (cell >= 0 && perPage > 0 && cell / perPage == page)
            return FALSE;
    }
    return TRUE;
}

// Exchanges the contents of two cells, either of which may be empty, and lets the selection travel
// with them. The result tells whether a picture moved; swapping two empty cells returns FALSE
// though their selection is exchanged. Redrawing is left to the caller.
BOOL CPrintPageWnd::SwapCells(int a, int b)
{
    if (a == b)
        return FALSE;
    // Both pictures are looked up before either is moved. After the first move two pictures share
    // cell b, and a later search could find the wrong one.
    int imageA = GetImageAtCell(a), imageB = GetImageAtCell(b);
    if (imageA >= 0)
        GetImage(imageA)->nCell = b;
    if (imageB >= 0)
        GetImage(imageB)->nCell = a;
    // Both states are read before the list changes, or the second update would see the result of
    // the first.
    bool selectedA = IsCellSelected(a) != FALSE, selectedB = IsCellSelected(b) != FALSE;
    SetMember(m_selectedCells, a, selectedB);
    SetMember(m_selectedCells, b, selectedA);
    return imageA >= 0 || imageB >= 0;
}

BOOL CPrintPageWnd::RotateSelected(int degrees)
{
    BOOL ok = TRUE;
    // Runs over a copy, so the loop stays valid if turning a picture changes the selection. A
    // failure is remembered but the remaining pictures are still turned.
    for (int cell : std::vector<int>(m_selectedCells)) {
        int image = GetImageAtCell(cell);
        if (image >= 0 && !RotateImage(image, degrees))
            ok = FALSE;
    }
    return ok;
}

// ---- Selection -----------------------------------------------------------------

BOOL CPrintPageWnd::IsPageSelected(int page) const
{
    return Contains(m_selectedPages, page);
}

BOOL CPrintPageWnd::IsCellSelected(int cell) const
{
    return Contains(m_selectedCells, cell);
}

int CPrintPageWnd::GetFirstSelectedCell() const
{
    return m_selectedCells.empty() ? -1 : m_selectedCells.front();
}

// Returns the first selected cell above the given one, which itself need not be selected. Starting
// with -1 and passing each result back walks the selection in ascending order until -1 comes back.
int CPrintPageWnd::GetNextSelectedCell(int cell) const
{
    auto at = std::upper_bound(m_selectedCells.begin(), m_selectedCells.end(), cell);
    return at == m_selectedCells.end() ? -1 : *at;
}

// Repaints just the band from 1 to 3 pixels outside the rectangle, where the selection mark lies,
// so the picture inside is not drawn again. UpdateWindow paints it at once instead of waiting for
// the message queue.
void CPrintPageWnd::InvalidateRing(const RECT& rect)
{
    if (!GetSafeHwnd())
        return;
    RECT outer = rect, inner = rect;
    InflateRect(&outer, 3, 3);
    InflateRect(&inner, 1, 1);
    HRGN ring = CreateRectRgnIndirect(&outer);
    HRGN hole = CreateRectRgnIndirect(&inner);
    CombineRgn(ring, ring, hole, RGN_DIFF);
    ::InvalidateRgn(m_hWnd, ring, TRUE);
    DeleteObject(ring);
    DeleteObject(hole);
    ::UpdateWindow(m_hWnd);
}

// The result tells whether anything changed, and the window is redrawn only then. Indexes from 0
// to count - 1 are selected; deselecting empties the whole list whatever the count.
BOOL CPrintPageWnd::SelectAll(std::vector<int>& list, int count, BOOL select)
{
    bool changed = false;
    if (select) {
        for (int i = 0; i < count; ++i)
            changed |= SetMember(list, i, true);
    } else {
        changed = !list.empty();
        list.clear();
    }
    if (changed)
        Redraw();
    return changed;
}

// A cell of -1 stands for all cells of all pages. Returns TRUE only if the state changed. The
// range is tested before SetMember in the same condition, so an invalid cell never enters the
// list.
BOOL CPrintPageWnd::SelectCell(int cell, BOOL select)
{
    if (cell == -1)
        return SelectAll(m_selectedCells, GetCellsPerPage() * m_nPageCount, select);
    if (cell < 0 || cell >= GetCellsPerPage() * m_nPageCount || !SetMember(m_selectedCells, cell, select != FALSE))
        return FALSE;
    RECT rect;
    if (GetCellRect(cell, &rect))
        InvalidateRing(rect);
    return TRUE;
}

// Follows SelectCell, with -1 for all pages. A page out of view is still selected; it merely has
// no rectangle to repaint.
BOOL CPrintPageWnd::SelectPage(int page, BOOL select)
{
    if (page == -1)
        return SelectAll(m_selectedPages, m_nPageCount, select);
    if (!IsValidPage(page) || !SetMember(m_selectedPages, page, select != FALSE))
        return FALSE;
    RECT rect;
    if (GetPageRect(page, &rect))
        InvalidateRing(rect);
    return TRUE;
}

// ---- Scrolling ----------------------------------------------------------------

void CPrintPageWnd::UpdateScrollRange()
{
    if (!m_bMultiPage || !GetSafeHwnd())
        return;
    // The range ends where the last page fills the last slot: 5 pages with 4 visible give (5 - 4)
    // * 100 = 100, so the first page shown is 0 or 1. If all pages fit, the range is 0.
    int max = std::max(0, (m_nPageCount - GetVisiblePageCount()) * kUnitsPerPage);
    KemScrollBarSetRange(SB_VERT, 0, max, TRUE);
}

// Clamps the wanted page to the scroll range, so callers may pass a page before the first or
// beyond the last. Without a scroll bar the same limit is computed directly. The redraw is skipped
// when the first visible page stays the same.
void CPrintPageWnd::ScrollToPage(int page)
{
    int min = 0, max = 0;
    if (m_bMultiPage && GetSafeHwnd())
        KemScrollBarGetRange(SB_VERT, &min, &max);
    else
        max = std::max(0, (m_nPageCount - GetVisiblePageCount()) * kUnitsPerPage);
    int position = std::min(std::max(page * kUnitsPerPage, min), max);
    if (m_bMultiPage && GetSafeHwnd())
        KemScrollBarSetPos(SB_VERT, position, TRUE);
    int first = (position + kUnitsPerPage / 2) / kUnitsPerPage;
    if (first != m_nFirstPage) {
        m_nFirstPage = first;
        Redraw();
    }
}

// Scrolls no further than needed: a page above the view becomes the first one shown, a page below
// becomes the last. With 4 visible pages, showing page 5 makes page 2 the first.
void CPrintPageWnd::EnsurePageVisible(int page)
{
    if (IsPageVisible(page))
        return;
    if (page < m_nFirstPage)
        ScrollToPage(page);
    else
        ScrollToPage(page - GetVisiblePageCount() + 1);
}

// A selected cell takes precedence over a selected page, and only the first of several is
// considered.
void CPrintPageWnd::EnsureSelectionVisible()
{
    int cell = GetFirstSelectedCell();
    if (cell >= 0)
        EnsurePageVisible(PageOfCell(cell));
    else if (GetFirstSelectedPage() >= 0)
        EnsurePageVisible(GetFirstSelectedPage());
}

// Limits are not checked here because ScrollToPage clamps. A drag to 149 rounds to page 1, and one
// to 150 to page 2.
void CPrintPageWnd::OnVScroll(UINT code)
{
    SCROLLINFO info = {sizeof info, SIF_ALL};
    KemScrollBarGetInfo(SB_VERT, &info);
    int position = info.nPos;
    switch (code) {
    case SB_LINEUP: position -= kUnitsPerPage; break;
    case SB_LINEDOWN: position += kUnitsPerPage; break;
    case SB_PAGEUP: position -= GetVisiblePageCount() * kUnitsPerPage; break;
    case SB_PAGEDOWN: position += GetVisiblePageCount() * kUnitsPerPage; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: return;
    }
    ScrollToPage((position + kUnitsPerPage / 2) / kUnitsPerPage);
}

// ---- Adding and removing -------------------------------------------------------

int CPrintPageWnd::AskUser(UINT id, UINT style)
{
    CString text;
    KemGetString(id, text);
    return KemMessageBox(GetSafeHwnd() ? this : NULL, text, NULL, style);
}

int CPrintPageWnd::RemoveUnsupportedFiles(CStringList& paths)
{
    int removed = 0;
    for (POSITION pos = paths.GetHeadPosition(); pos;) {
        // GetNext moves pos on before the entry is removed, so pos never refers to a deleted node.
        POSITION at = pos;
        if (!IsSupportedPicture(paths.GetNext(pos))) {
            paths.RemoveAt(at);
            ++removed;
        }
    }
    return removed;
}

int CPrintPageWnd::AddFiles(const CStringList& given, int cell, int page)
{
    // A target must be a cell of the pages or of the one page that adding
    // may append, and a page that exists.
    int perPage = GetCellsPerPage();
    // With 2 pages of 4 cells, cells 0 to 11 pass, the last four being on the page still to be
    // added. A cell of -1 means any free cell, a page of -1 any page.
    if (cell < -1 || (cell >= 0 && (perPage <= 0 || cell >= perPage * (m_nPageCount + 1))) || page < -1 ||
        page >= m_nPageCount)
        return 0;
    // Works on a copy, as the unsupported files are taken out of the list and the caller's is
    // const.
    CStringList paths;
    paths.AddTail((CStringList*)&given);
    if (RemoveUnsupportedFiles(paths) > 0)
        AskUser(10032, MB_ICONEXCLAMATION);
    int added = 0;
    // Without a target cell, pictures go into free cells from the given page on, so nothing is
    // replaced and no question is asked. The first failure ends the loop, and the pictures already
    // added stay.
    if (cell < 0) {
        CKemWaitCursor wait;
        for (POSITION pos = paths.GetHeadPosition(); pos;) {
            if (AddImage(paths.GetNext(pos), -1, page) < 0)
                break;
            ++added;
        }
        return added;
    }
    // Files go into consecutive cells: three files dropped on cell 5 take 5, 6 and 7. The user is
    // asked once for the whole range before any picture is replaced, so cancelling leaves the
    // pages as they were.
    bool occupied = false;
    for (int i = 0; i < (int)paths.GetCount(); ++i)
        occupied |= GetImageAtCell(cell + i) >= 0;
    if (occupied && AskUser(10001, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return 0;
    int i = 0;
    for (POSITION pos = paths.GetHeadPosition(); pos; ++i) {
        if (AddImage(paths.GetNext(pos), cell + i, page) < 0)
            break;
        ++added;
    }
    return added;
}

// Puts a picture into a cell and returns its index, or -1. The former occupant goes before the new
// picture is registered, so the index obtained is not affected by that removal. A negative cell
// picks the next free one, starting at the given page or at cell 0.
int CPrintPageWnd::AddImage(const char* path, int cell, int page)
{
    int previous = GetImageAtCell(cell);
    if (previous >= 0)
        RemoveImage(previous, FALSE);
    int image = RegisterImage(path);
    if (image < 0)
        return -1;
    if (cell < 0)
        cell = GetNextFreeCell(page >= 0 ? FirstCellOfPage(page) : 0);
    int perPage = GetCellsPerPage();
    // One new page is enough for an automatically chosen cell: the occupied cells lie on existing
    // pages, so the first free one is at most the first cell after them. If no page may be added,
    // the registration is undone.
    if (perPage > 0 && cell >= perPage * m_nPageCount) {
        if (!CanAddPages()) {
            AskUser(10031, MB_ICONSTOP);
            RemoveImage(image, TRUE);
            return -1;
        }
        AddPage();
    }
    // The cell is assigned after AddPage has drawn the new page still empty, hence the further
    // redraw.
    GetImage(image)->nCell = cell;
    Redraw();
    return image;
}

BOOL CPrintPageWnd::DeleteSelection()
{
    return RemoveSelection();
}

BOOL CPrintPageWnd::RemoveSelectedImages()
{
    BOOL removed = FALSE;
    std::vector<int> cells(m_selectedCells);
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
        int image = GetImageAtCell(*it);
        if (image >= 0 && RemoveImage(image, TRUE))
            removed = TRUE;
    }
    return removed;
}

BOOL CPrintPageWnd::RemoveSelectedPages()
{
    BOOL removed = FALSE;
    // Pages are removed from the highest down, on a copy of the list. Removing page 1 first would
    // turn a selected page 3 into page 2, and RemovePage itself edits m_selectedPages.
    std::vector<int> pages(m_selectedPages);
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        if (RemovePage(*it))
            removed = TRUE;
    return removed;
}

// Pictures must go before pages: removing a page renumbers the cells behind it, and the selected
// cell numbers would then point at other pictures. The user gets a message when neither step
// removed anything.
BOOL CPrintPageWnd::RemoveSelection()
{
    BOOL images = RemoveSelectedImages();
    BOOL pages = RemoveSelectedPages();
    if (!images && !pages) {
        AskUser(10147, MB_ICONSTOP);
        return FALSE;
    }
    return TRUE;
}

// Removes the page's pictures and moves those behind it up by one page: with 4 cells per page,
// removing page 1 takes a picture from cell 9 to cell 5. The only page is emptied but remains, and
// the call still returns TRUE.
BOOL CPrintPageWnd::RemovePage(int page)
{
    if (!IsValidPage(page))
        return FALSE;
    int perPage = GetCellsPerPage();
    // Runs from the last picture down, so a removal cannot shift the indexes still to be visited.
    for (int i = GetImageCount() - 1; i >= 0; --i) {
        int cell = GetImage(i)->nCell;
        if (perPage > 0 && cell >= 0 && cell / perPage == page)
            RemoveImage(i, FALSE);
    }
    for (int i = 0; i < GetImageCount(); ++i) {
        PRINTIMAGE* info = GetImage(i);
        if (perPage > 0 && info->nCell >= 0 && info->nCell / perPage > page)
            info->nCell -= perPage;
    }
    m_nPageCount = std::max(1, m_nPageCount - 1);
    // Drops selected page numbers that no longer exist after the count went down.
    for (auto it = m_selectedPages.begin(); it != m_selectedPages.end();)
        it = *it >= m_nPageCount ? m_selectedPages.erase(it) : it + 1;
    UpdateScrollRange();
    if (m_nFirstPage + GetVisiblePageCount() > m_nPageCount)
        EnsurePageVisible(m_nPageCount - 1);
    Redraw();
    return TRUE;
}

// Going from the last page down, a removal renumbers only pages already examined. At least one
// page is kept, even if it is empty.
int CPrintPageWnd::RemoveEmptyPages()
{
    int removed = 0;
    for (int page = m_nPageCount - 1; page >= 0 && m_nPageCount > 1; --page)
        if (IsPageEmpty(page) && RemovePage(page))
            ++removed;
    return removed;
}

namespace {
// The print job's cancel check, between the rows of a correction.
BOOL PimAborted(void* progress)
{
    // Without a progress dialog there is nothing to cancel and the correction runs through. The
    // pointer is the m_pProgress that GetPrintBitmap registers with the callback.
    return progress && ((CPrintProgressDlg*)progress)->PumpAndCheck();
}
}  // namespace

// Produces the corrected picture for printing, turned upright. NULL means there is none, whether
// because compensation is off, the file cannot be opened or the correction failed. The caller
// receives the bitmap and has to delete it.
HBITMAP CPrintPageWnd::GetPrintBitmap(const char* path, int flag)
{
    // Rendering through print matching or Exif Print needs compensation on.
    BYTE compensation = FALSE;
    int kind = COMPENSATION_NONE, kindIndex = PRINTER_KIND_OTHER;
    CPrintMainFrame* frame = GetPrintMainFrame();
    if (!path || !frame || !frame->GetPrinter(NULL, NULL, NULL, NULL, &compensation, &kind, &kindIndex) ||
        !compensation)
        return NULL;
    CPimCtrl pim;
    if (!pim.Open(path))
        return NULL;
    pim.SetAbortCallback(PimAborted, m_pProgress);
    pim.SetSourceKind(GetFileTypeCode(path));
    // Code 4 covers printers of none of the three named kinds, and is the only one for which
    // IsDarkExposure examines the file.
    int printer = kindIndex == PRINTER_KIND_PIM_READY ? 1 : kindIndex == PRINTER_KIND_PIM_NOT_READY ? 2
                : kindIndex == PRINTER_KIND_NO_PIM ? 3 : 4;
    pim.SetPrinterKind(printer);
    pim.SetCompensationMode(kind == COMPENSATION_PIM ? 2 : kind == COMPENSATION_EXIF ? 3 : 1);
    int use = flag ? 1 : 2;
    HBITMAP picture = pim.CanEnhanceFile() != TRUE || IsDarkExposure(path, printer) ? pim.EnhanceLoadedImage(use, TRUE)
                                                                                  : pim.EnhanceFile(use, TRUE);
    pim.Close();
    if (!picture)
        return NULL;
    // Upright by the file's orientation, a quarter turn clockwise at a time.
    int degrees = 0;
    CImageTagReader tags;
    if (tags.Open(path))
        tags.GetOrientationDegrees(&degrees);
    // A rotation of 270 degrees gives three turns. Each turn makes a new bitmap and the old one is
    // deleted; if a turn fails, the loop ends and NULL is returned.
    for (int turn = 0; picture && turn < ((degrees / 90) & 3); ++turn) {
        HBITMAP turned = QuarterTurnBitmap(picture);
        DeleteObject(picture);
        picture = turned;
    }
    return picture;
}

// Gives 0 for a file that cannot be read or has no format name, 1 for JPG, 2 for TIF and 3 for any
// other format. The format comes from the reader, not from the file's extension.
int CPrintPageWnd::GetFileTypeCode(const char* path)
{
    CImageTagReader reader;
    if (!path || !reader.Open(path))
        return 0;
    CString format = reader.GetFormatName();
    if (format.IsEmpty())
        return 0;
    if (format.CompareNoCase("JPG") == 0)
        return 1;
    if (format.CompareNoCase("TIF") == 0)
        return 2;
    return 3;
}

// Judges from the Exif data whether the scene was dark. It answers FALSE whenever the data is
// missing or unsuitable; the tests for positive values also keep the logarithms below defined.
BOOL CPrintPageWnd::IsDarkExposure(const char* path, int printerCode)
{
    if (printerCode != 4)
        return FALSE;
    CImageTagReader reader;
    EXPOSUREINFO info;
    if (!path || !reader.Open(path) || !reader.GetExposureInfo(&info))
        return FALSE;
    const char* maker = KEM_CAMERA_MAKER;
    // The Exif version is four digits of text, so comparing strings also orders the versions.
    if (strncmp(info.strMaker, maker, 7) != 0 || strcmp(info.strExifVersion, "0220") < 0 || info.dwISO == 0 ||
        info.dAperture <= 0 || info.dExposureTime <= 0)
        return FALSE;
    // Below ISO 400 a picture is considered only if its gain control tag reports gain up, low (1)
    // or high (2).
    if (info.dwISO < 400 && info.dwGainControl != 1 && info.dwGainControl != 2)
        return FALSE;
    // Aperture, time and speed as APEX values; aperture plus time minus speed is the scene
    // brightness. At f/2, 1/15 s and ISO 800 this is 2 + 3.9 - 8 = -2.1, which is dark. At f/2.8,
    // 1/30 s and ISO 400 it is about 0.9, which is not.
    double av = 2 * log2(info.dAperture), tv = -log2(info.dExposureTime), sv = log2(info.dwISO * 0.32);
    return av + tv - sv < 0;
}

// The class check makes the cast valid; with another kind of main frame, or none, the result is
// NULL and callers must handle it.
CPrintMainFrame* CPrintPageWnd::GetPrintMainFrame()
{
    CMainFrame* frame = GetMainFrame();
    return frame && frame->IsKindOf(RUNTIME_CLASS(CPrintMainFrame)) ? (CPrintMainFrame*)frame : NULL;
}

int CPrintPageWnd::GetProgressTotal()
{
    return -1;
}

// Needs the printer's name, port, driver and device mode together; if one of them is missing, it
// returns FALSE and leaves dc untouched.
BOOL CPrintPageWnd::CreatePrinterDC(CDC* dc)
{
    CPrintMainFrame* frame = GetPrintMainFrame();
    CString name, port, driver;
    DEVMODEA* mode = NULL;
    if (!frame || !frame->GetPrinter(&name, &port, &driver, &mode, NULL, NULL, NULL) || name.IsEmpty() ||
        port.IsEmpty() || driver.IsEmpty() || !mode)
        return FALSE;
    return frame->CreatePrinterDC(dc, name, port, driver, mode);
}
