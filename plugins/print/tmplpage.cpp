/*
 * The page window of the template modes and the drag, view and frame classes around it. The page
 * window owns the object manager, draws a page through it in layers, and maps page units to window
 * and printer pixels with two transforms that LayoutCells refreshes. A button press selects an
 * object, a cell or a page; on an object it then starts a drag that carries just a token. The drop
 * target checks that token, keeps the last valid frame in m_rcLast while the mouse moves, and
 * applies this frame on drop. The operation view creates the page window, and the main frame asks
 * before closing while the page is marked modified.
 */
#include "tmplpage.h"
#include "tmplset.h"
#include "calendarobj.h"
#include "printjob.h"
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <algorithm>

// The runtime class creates the view with the default constructor: a single page with fill on.
IMPLEMENT_DYNCREATE(CTmplPrintOperationView, CPrintOperationView)
IMPLEMENT_DYNCREATE(CTmplPrintMainFrame, CPrintMainFrame)

// ---- Drag source and target -----------------------------------------------------

SCODE CTemplateObjDropSource::GiveFeedback(DROPEFFECT effect)
{
    SCODE result = COleDropSource::GiveFeedback(effect);
    // S_OK tells OLE that the cursor is already set; passing the default code on would let OLE
    // replace the resize or move cursor with its own.
    if (result == DRAGDROP_S_USEDEFAULTCURSORS && m_pObject) {
        SetCursor(m_pObject->GetHitCursor(m_pObject->GetDragMode()));
        return S_OK;
    }
    return result;
}

CTemplateObjDropTarget::CTemplateObjDropTarget(CTmplPrintPageWnd* owner)
    : CImageAreaDropTarget(owner), m_pPage(owner), m_rcLast()
{
}

// Turns the dragged data back into an object without trusting a pointer from it: the data holds a
// token, and the object comes from the page window that issued the token. NULL means foreign,
// stale or unreadable data.
CFloatingObj* CTemplateObjDropTarget::DraggedObject(COleDataObject* data)
{
    CLIPFORMAT format = CTmplPrintPageWnd::GetTemplateObjFormat();
    if (!data || !data->IsDataAvailable(format))
        return NULL;
    HGLOBAL memory = data->GetGlobalData(format);
    if (!memory)
        return NULL;
    TEMPLATEOBJDRAG drag = {0};
    // A block that is too small or can't be locked leaves the token at 0, which the test below
    // refuses.
    if (GlobalSize(memory) >= sizeof drag) {
        if (const void* p = GlobalLock(memory)) {
            memcpy(&drag, p, sizeof drag);
            GlobalUnlock(memory);
        }
    }
    // GetGlobalData hands over a block that the caller must free, so it is released before the
    // returns below.
    GlobalFree(memory);
    // Only the drag this window runs now names an object, and only one the
    // manager still holds.
    CFloatingObj* object = m_pPage->GetDraggedObject();
    if (drag.dwToken == 0 || drag.dwToken != m_pPage->GetObjectDragToken() || !object ||
        !m_pPage->GetManager() || m_pPage->GetManager()->IndexOf(object) < 0)
        return NULL;
    return object;
}

// Computes where the object would land for the mouse at (x, y), in window pixels. A move keeps the
// grabbed point under the mouse: with left 100 and a drag offset of 30, x = 180 shifts the
// rectangle by 180 - 30 - 100 = 50, to left 150. The result is written only on success.
BOOL CTemplateObjDropTarget::FeedbackRect(CFloatingObj* o, int x, int y, RECT* result)
{
    RECT r;
    int mode = o->GetDragMode();
    if (mode == HIT_OUTSIDE || !o->GetDeviceRect(&r))
        return FALSE;
    if (mode == HIT_BODY) {
        POINT offset = o->GetDragOffset();
        OffsetRect(&r, x - offset.x - r.left, y - offset.y - r.top);
        // With one page shown, the frame is held inside the object's page. With several it stays
        // free, so that it can be carried over to another page.
        if (m_pPage->GetVisiblePageCount() == 1) {
            o->PullInsidePage(&r);
            if (!o->IsInsidePage(r))
                return FALSE;
        }
    } else {
        RECT sized;
        // A resize that would leave the page is refused, not pulled back, since shifting the
        // rectangle would move the edge or corner that has to stay fixed.
        if (!TmplResizeRect(mode, r, x, y, &sized) || !o->IsInsidePage(sized))
            return FALSE;
        r = sized;
    }
    *result = r;
    return TRUE;
}

DROPEFFECT CTemplateObjDropTarget::OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keys, CPoint point)
{
    // An empty m_rcLast means that no frame is on screen yet: OnDragOver then passes no previous
    // rectangle to erase, and OnDrop has nothing to apply.
    SetRectEmpty(&m_rcLast);
    return CImageAreaDropTarget::OnDragEnter(wnd, data, keys, point);
}

DROPEFFECT CTemplateObjDropTarget::OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keys, CPoint point)
{
    CFloatingObj* o = DraggedObject(data);
    if (!o) {
        if (data && data->IsDataAvailable(CTmplPrintPageWnd::GetTemplateObjFormat()))
            return DROPEFFECT_NONE;     // another window's or process's object data
        return CImageAreaDropTarget::OnDragOver(wnd, data, keys, point);
    }
    if (o->GetDragMode() == HIT_OUTSIDE)
        return DROPEFFECT_NONE;
    RECT r;
    // When the new position is refused, the old frame stays on screen and in m_rcLast, and the
    // effect is still a move. A drop there therefore uses the last valid position.
    if (FeedbackRect(o, point.x, point.y, &r) && m_pPage->GetSafeHwnd()) {
        CDC* dc = m_pPage->GetDC();
        SIZE one = {1, 1};
        dc->DrawDragRect(&r, one, IsRectEmpty(&m_rcLast) ? NULL : &m_rcLast, one);
        m_pPage->ReleaseDC(dc);
        m_rcLast = r;
    }
    return DROPEFFECT_MOVE;
}

void CTemplateObjDropTarget::OnDragLeave(CWnd* wnd)
{
    if (!IsRectEmpty(&m_rcLast) && m_pPage->GetSafeHwnd()) {
        RECT r = m_rcLast;
        // The margin of 10 pixels matches HANDLE_OUTSIDE, so the handle ring is repainted along
        // with the body.
        InflateRect(&r, 10, 10);
        ::InvalidateRect(m_pPage->GetSafeHwnd(), &r, TRUE);
        ::UpdateWindow(m_pPage->GetSafeHwnd());
    }
    CImageAreaDropTarget::OnDragLeave(wnd);
}

// Applies m_rcLast, the frame the user saw last, and not the drop point, so the limits checked in
// FeedbackRect hold for the result too.
BOOL CTemplateObjDropTarget::OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point)
{
    CFloatingObj* o = DraggedObject(data);
    if (!o) {
        if (data && data->IsDataAvailable(CTmplPrintPageWnd::GetTemplateObjFormat()))
            return FALSE;
        return CImageAreaDropTarget::OnDrop(wnd, data, effect, point);
    }
    if (!(effect & DROPEFFECT_MOVE))
        return TRUE;
    if (IsRectEmpty(&m_rcLast))
        return FALSE;
    // Taken before the change, because afterwards the object reports only its new place and the
    // old one would stay painted.
    RECT before = {};
    o->GetDeviceRect(&before);
    BOOL ok;
    if (o->GetDragMode() == HIT_BODY) {
        ok = o->MoveToWindowPoint(m_rcLast.left, m_rcLast.top);
        // A refused move leaves the frame drawn at a place the object didn't take; the full redraw
        // removes it.
        if (!ok) {
            m_pPage->Ask(10059, MB_ICONSTOP);
            m_pPage->Redraw();
        }
    } else {
        ok = o->SetDeviceRect(m_rcLast.left, m_rcLast.top, m_rcLast.right, m_rcLast.bottom);
    }
    RECT after = {};
    o->GetDeviceRect(&after);
    HWND hwnd = m_pPage->GetSafeHwnd();
    for (RECT r : {before, after, m_rcLast}) {
        InflateRect(&r, 10, 10);
        ::InvalidateRect(hwnd, &r, TRUE);
    }
    ::UpdateWindow(hwnd);
    SetRectEmpty(&m_rcLast);
    return ok;
}

// ---- Page window ----------------------------------------------------------------

CTmplPrintPageWnd::CTmplPrintPageWnd(BOOL multiPage)
    : CPrintPageWnd(multiPage, TRUE), m_pDropSource(new CTemplateObjDropSource), m_pObjectTarget(NULL),
      m_pTemplate(NULL), m_pManager(NULL), m_pModeSettings(NULL), m_dScreenScale(0), m_ptScreenOffset(),
      m_dPrintScale(0), m_ptPrintOffset(), m_bModified(FALSE), m_dwObjectToken(0), m_pDragObject(NULL)
{
    // The object target is kept under its own type here, while the base sees the same pointer as
    // its drop target.
    m_pObjectTarget = new CTemplateObjDropTarget(this);
    m_pDropTarget = m_pObjectTarget;    // registered and deleted by the base
    m_pManager = new CTemplateObjMgr(this);
}

CTmplPrintPageWnd::~CTmplPrintPageWnd()
{
    // The drop target isn't deleted here, as the base owns it.
    delete m_pManager;
    delete m_pDropSource;
}

CLIPFORMAT CTmplPrintPageWnd::GetTemplateObjFormat()
{
    // Registered once per process. Windows returns the same number for the same name in every
    // process, so a matching format alone doesn't prove that the data came from this window.
    static CLIPFORMAT format = (CLIPFORMAT)RegisterClipboardFormatA(CF_NAME_TEMPLATEOBJ);
    return format;
}

// Top left of the page's slot in the window: with first page 2, page 3 is in slot 1. A page out of
// view gives (0, 0), which can't be told from a real origin, so check visibility where it matters.
POINT CTmplPrintPageWnd::GetPageOrigin(int page)
{
    if (!IsPageVisible(page))
        return POINT{0, 0};
    RECT slot = GetSlotRect(page - m_nFirstPage);
    return POINT{slot.left, slot.top};
}

int CTmplPrintPageWnd::AddImage(const char* path, int cell, int page)
{
    int image = CPrintPageWnd::AddImage(path, cell, page);
    if (image >= 0)
        SetModified(TRUE);
    return image;
}

int CTmplPrintPageWnd::AddPage()
{
    SetModified(TRUE);
    return CPrintPageWnd::AddPage();
}

// Sets the page count to what pictures and objects need. Pictures round up: 4 cells per page and
// last used cell 8 give (8 + 1 + 3) / 4 = 3 pages. If an object is on page 3, counted from 0, that
// needs 4 pages, and the larger number wins.
BOOL CTmplPrintPageWnd::FitPageCount()
{
    if (CanAddPages()) {
        int perPage = GetCellsPerPage(), last = GetLastUsedCell();
        int forPictures = perPage > 0 && last >= 0 ? (last + 1 + perPage - 1) / perPage : 0;
        int forObjects = m_pManager->GetLastUsedPage() + 1;
        int count = std::max(forPictures, forObjects);
        if (count != m_nPageCount) {
            SetPageCount(count);
            ScrollToPage(0);
        }
    }
    Redraw();
    return TRUE;
}

// Keeps the pointer, not a copy, so the template must outlive its use here. The manager gets it
// before the layout is recalculated, because LayoutCells takes both transforms from the manager.
BOOL CTmplPrintPageWnd::SetTemplate(TEMPLATE_INFO* info)
{
    if (!info)
        return FALSE;
    m_pTemplate = info;
    m_pManager->SetTemplate(info);
    RecalcLayout();
    return TRUE;
}

// Like SetTemplate, this keeps the caller's pointer and informs the manager before the layout;
// unlike it, the page is marked modified.
BOOL CTmplPrintPageWnd::SetModeSettings(CALENDAR_PAGE_SETTINGS* settings)
{
    if (!settings)
        return FALSE;
    m_pModeSettings = settings;
    m_pManager->SetCalendarSettings(settings);
    RecalcLayout();
    SetModified(TRUE);
    return TRUE;
}

BOOL CTmplPrintPageWnd::SetPrinterCaps(const PRINTERCAPS* portrait, const PRINTERCAPS* landscape)
{
    if (!CPrintPageWnd::SetPrinterCaps(portrait, landscape))
        return FALSE;
    // Runs only after the base has accepted the capabilities, so the texts are fitted against the
    // new printer.
    m_pManager->RefitTexts();
    return TRUE;
}

BOOL CTmplPrintPageWnd::SetOrientation(int orientation)
{
    if (!CPrintPageWnd::SetOrientation(orientation))
        return FALSE;
    // The turned page has other bounds, so objects that fitted before may now lie outside and are
    // pulled back in.
    m_pManager->PullAllInside();
    return TRUE;
}

int CTmplPrintPageWnd::HitTestCell(int x, int y)
{
    POINT origin = {};
    int page = HitTestPage(x, y, &origin);
    if (page < 0)
        return -1;
    return m_pManager->HitTestPhotoArea(x, y, origin, m_dScreenScale, m_ptScreenOffset, page);
}

// Window rectangle of a cell. Cells are numbered through all pages while the template knows the
// areas of one page, so with 4 per page cell 9 is area 9 % 4 = 1. The test for perPage comes first
// to keep the remainder from dividing by zero; rect is written only on success.
BOOL CTmplPrintPageWnd::GetCellRect(int cell, RECT* rect)
{
    int perPage = GetCellsPerPage();
    CPhotoAreaObj* areas = m_pManager->GetPhotoAreaObj();
    if (!rect || !areas || perPage <= 0 || !IsCellVisible(cell))
        return FALSE;
    int page = PageOfCell(cell);
    RECT target;
    if (!areas->GetAreaDeviceRect(cell % perPage, m_dScreenScale, m_ptScreenOffset, m_rcPrintableScreen, &target,
                                  NULL))
        return FALSE;
    POINT origin = GetPageOrigin(page);
    OffsetRect(&target, origin.x, origin.y);
    *rect = target;
    return TRUE;
}

// Refreshes the screen and printer transforms together. The screen offset is relative to a page's
// slot; whoever needs window coordinates adds GetPageOrigin.
BOOL CTmplPrintPageWnd::LayoutCells()
{
    if (m_pManager) {
        m_pManager->CalcPageTransform(m_rcPrintableScreen, &m_dScreenScale, &m_ptScreenOffset);
        m_pManager->CalcPageTransform(m_rcPrintablePrinter, &m_dPrintScale, &m_ptPrintOffset);
    }
    return TRUE;
}

// Draws one page for screen and printer alike, so both show the same stacking. The order of the
// calls is the stacking order: each layer covers the ones before it, with texts on top. Without a
// template nothing is drawn, and that counts as success.
BOOL CTmplPrintPageWnd::DrawLayers(CDC* dc, double scale, POINT offset, int page, const RECT& printable,
                                   BOOL printing, BOOL dibBackground)
{
    if (!m_pTemplate)
        return TRUE;
    HDC hdc = dc->GetSafeHdc();
    SetBkMode(hdc, TRANSPARENT);
    // COLORONCOLOR drops surplus rows and columns when shrinking; the default mode would AND them
    // together and darken colour pictures.
    SetStretchBltMode(hdc, COLORONCOLOR);
    m_pManager->DrawBackground(dc, scale, offset, page, printable, printing, dibBackground);
    m_pManager->DrawPhotoAreas(dc, scale, offset, page, printable, printing);
    m_pManager->DrawCalendar(dc, scale, offset, page, printing);
    m_pManager->DrawStamps(dc, scale, offset, page, printable, printing);
    m_pManager->DrawTexts(dc, scale, offset, page, printable, printing);
    return TRUE;
}

BOOL CTmplPrintPageWnd::DrawPageContents(CDC* dc, int slot)
{
    return DrawLayers(dc, m_dScreenScale, m_ptScreenOffset, m_nFirstPage + slot, m_rcPrintableScreen, FALSE);
}

BOOL CTmplPrintPageWnd::PrintPageContents(CDC* dc, int page, const RECT& printable)
{
    return DrawLayers(dc, m_dPrintScale, m_ptPrintOffset, page, printable, TRUE);
}

// A page is empty only if the manager has nothing on it and the base finds it empty as well.
BOOL CTmplPrintPageWnd::IsPageEmpty(int page)
{
    if (!m_pManager->IsPageFree(page))
        return FALSE;
    return CPrintPageWnd::IsPageEmpty(page);
}

// Removes selected objects, images and pages in one go. Each removal is its own statement, so a
// success of one doesn't skip the others; the message appears only if none of them removed
// anything.
BOOL CTmplPrintPageWnd::RemoveSelection()
{
    BOOL objects = m_pManager->DeleteSelected();
    if (objects)
        Redraw();
    BOOL images = RemoveSelectedImages();
    BOOL pages = RemoveSelectedPages();
    // Once no cell is in use, the frames go too.
    if ((images || pages) && GetLastUsedCell() < 0)
        m_pManager->RemoveAllFrames();
    if (!objects && !images && !pages) {
        AskUser(10147, MB_ICONSTOP);
        return FALSE;
    }
    SetModified(TRUE);
    return TRUE;
}

BOOL CTmplPrintPageWnd::RemovePage(int page)
{
    // Pages the user deleted: asks about a background of the user's.
    return RemovePage(page, FALSE);
}

BOOL CTmplPrintPageWnd::RemovePage(int page, BOOL quiet)
{
    BOOL changed = m_pManager->DeletePage(page, quiet);
    if (changed) {
        Redraw();
        SetModified(TRUE);
    }
    // The base call stands first in the condition so that it runs even when the manager has
    // already changed something.
    return CPrintPageWnd::RemovePage(page) || changed;
}

// Goes from the last page down, so that removing one doesn't shift pages still to be checked. At
// least one page is kept, even if it is empty. The quiet flag spares the user a question per page.
int CTmplPrintPageWnd::RemoveEmptyPages()
{
    int removed = 0;
    for (int page = m_nPageCount - 1; page >= 0 && m_nPageCount > 1; --page)
        if (IsPageEmpty(page) && RemovePage(page, TRUE))
            ++removed;
    return removed;
}

// Gives 0 without a template, so callers must test it before dividing.
int CTmplPrintPageWnd::GetCellsPerPage()
{
    return m_pTemplate ? std::max(m_pTemplate->nPhotoCount, 0) : 0;
}

int CTmplPrintPageWnd::GetProgressTotal()
{
    int count = 0;
    // Images with a negative cell aren't placed on a page and don't count towards the progress.
    for (int i = 0; i < GetImageCount(); ++i)
        if (GetImage(i)->nCell >= 0)
            ++count;
    return count;
}

// Runs a whole drag of a stamp or text. DoDragDrop returns only when the drag is over, so a drop
// on this window is handled inside that call, and the mode, offset, token and object must all be
// set before it.
DROPEFFECT CTmplPrintPageWnd::StartObjectDrag(CFloatingObj* o, int x, int y)
{
    RECT r;
    if (!o || !o->GetDeviceRect(&r))
        return DROPEFFECT_NONE;
    o->SetDragMode(o->HitTest(x, y));
    o->SetDragOffset(x - r.left, y - r.top);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof(TEMPLATEOBJDRAG));
    if (!memory)
        return DROPEFFECT_NONE;
    TEMPLATEOBJDRAG* drag = (TEMPLATEOBJDRAG*)GlobalLock(memory);
    drag->dwToken = NewDragToken(this);
    // DraggedObject compares the dropped data with this value; a new token per drag keeps data
    // from an earlier drag from matching.
    m_dwObjectToken = drag->dwToken;
    GlobalUnlock(memory);
    m_pDragObject = o;
    COleDataSource source;
    // From here on the data source owns the memory, so it isn't freed here.
    source.CacheGlobalData(GetTemplateObjFormat(), memory);
    m_pDropSource->m_pObject = o;
    DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_MOVE, NULL, m_pDropSource);
    // Clears the drag state whatever the outcome. With token 0 and no object, DraggedObject
    // refuses anything that still carries the old token.
    m_pDropSource->m_pObject = NULL;
    o->SetDragMode(0);
    o->SetDragOffset(0, 0);
    source.Empty();
    m_dwObjectToken = 0;
    m_pDragObject = NULL;
    return effect;
}

// Chooses the target from the top layer down: a floating object, then a cell, then the page
// itself. A plain click replaces the selection; with Ctrl an object or cell is toggled and the
// other selected objects and cells stay. Page selection is cleared in each of these cases.
void CTmplPrintPageWnd::OnTemplateLButtonDown(UINT flags, CPoint point)
{
    POINT origin = {};
    int page = HitTestPage(point.x, point.y, &origin);
    if (page < 0) {
        m_pManager->DeselectAll(NULL);
        SelectCell(-1, FALSE);
        SelectPage(-1, FALSE);
        SetFocus();
        return;
    }
    BOOL toggle = (flags & MK_CONTROL) != 0;
    CFloatingObj* object =
        m_pManager->HitTestObject(point.x, point.y, origin, m_dScreenScale, m_ptScreenOffset, page);
    if (object) {
        SelectPage(-1, FALSE);
        if (toggle) {
            object->Select(!object->IsSelected());
        } else {
            SelectCell(-1, FALSE);
            m_pManager->DeselectAll(object);
            object->Select(TRUE);
        }
        SetFocus();
        StartObjectDrag(object, point.x, point.y);
        return;
    }
    int cell = HitTestCell(point.x, point.y);
    // On a page but on neither object nor cell: the page alone becomes selected, with or without
    // Ctrl.
    if (cell < 0) {
        m_pManager->DeselectAll(NULL);
        SelectCell(-1, FALSE);
        SelectPage(-1, FALSE);
        SelectPage(page, TRUE);
    } else {
        SelectPage(-1, FALSE);
        if (toggle) {
            SelectCell(cell, !IsCellSelected(cell));
        } else {
            m_pManager->DeselectAll(NULL);
            SelectCell(-1, FALSE);
            SelectCell(cell, TRUE);
        }
        SetFocus();
        // Only a cell that holds an image can start a drag; an empty one is just selected.
        if (GetImageAtCell(cell) >= 0)
            StartCellDrag(cell);
        return;
    }
    SetFocus();
}

// Shows the cursor for the part of the object under the mouse, the same hit code a press there
// would use as drag mode.
void CTmplPrintPageWnd::OnTemplateMouseMove(CPoint point)
{
    POINT origin = {};
    int page = HitTestPage(point.x, point.y, &origin);
    if (page < 0)
        return;
    if (CFloatingObj* object =
            m_pManager->HitTestObject(point.x, point.y, origin, m_dScreenScale, m_ptScreenOffset, page))
        SetCursor(object->GetHitCursor(object->HitTest(point.x, point.y)));
}

// Opens the editor for the text or stamp under the mouse. It does nothing unless the frame's
// setting view is the template kind, as the editors belong to that view.
void CTmplPrintPageWnd::OnTemplateDoubleClick(CPoint point)
{
    CMainFrame* frame = GetPrintMainFrame();
    CTmplPrintSettingView* view = frame ? DYNAMIC_DOWNCAST(CTmplPrintSettingView, frame->GetSettingView()) : NULL;
    POINT origin = {};
    int page = HitTestPage(point.x, point.y, &origin);
    if (!view || page < 0)
        return;
    CFloatingObj* object = m_pManager->HitTestObject(point.x, point.y, origin, m_dScreenScale, m_ptScreenOffset, page);
    if (object && object->IsKindOf(RUNTIME_CLASS(CTextObj)))
        view->EditText(object);
    else if (object && object->IsKindOf(RUNTIME_CLASS(CStampObj)))
        view->EditStamp(object);
}

BOOL CTmplPrintPageWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE: {
        BOOL handled = CPrintPageWnd::OnWndMsg(message, wParam, lParam, pResult);
        // Needs the window to exist, so the base handles the creation first.
        SetFillCells(TRUE);
        return handled;
    }
    case WM_LBUTTONDOWN:
        // The casts to short keep the sign: a point left of or above the window arrives as 0xFFF6,
        // for example, and must become -10, not 65526.
        OnTemplateLButtonDown((UINT)wParam, CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
        *pResult = 0;
        // The press ends here: the base would otherwise apply its own selection and drag on top.
        // Moves and double clicks do go on to the base.
        return TRUE;
    case WM_MOUSEMOVE:
        OnTemplateMouseMove(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
        break;
    case WM_LBUTTONDBLCLK:
        OnTemplateDoubleClick(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
        break;
    }
    return CPrintPageWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- Operation view -------------------------------------------------------------

CTmplPrintOperationView::CTmplPrintOperationView() : m_bMultiPage(FALSE), m_bFill(TRUE) {}

CTmplPrintOperationView::CTmplPrintOperationView(BOOL multiPage, BOOL fill)
    : m_bMultiPage((BYTE)!!multiPage), m_bFill((BYTE)!!fill)
{
}

// Returns the existing page window if there is one, otherwise a new one that is handed back
// without being stored here. NULL if the window can't be created.
CPrintPageWnd* CTmplPrintOperationView::CreatePageWnd()
{
    if (m_pPageWnd)
        return m_pPageWnd;
    CTmplPrintPageWnd* page = new CTmplPrintPageWnd(m_bMultiPage);
    if (!page->Create(CRect(0, 0, 0, 0), this, 0)) {
        delete page;
        return NULL;
    }
    page->SetFrameStyle(0);
    // Must follow Create, since handling WM_CREATE turns fill on and would overwrite this view's
    // choice.
    page->SetFillCells(m_bFill);
    return page;
}

int CTmplPrintOperationView::OnCreateView()
{
    int result = CPrintOperationView::OnCreateView();
    // With a single page, zooming and adding pages make no sense, so both controls are hidden if
    // they exist.
    if (!m_bMultiPage) {
        if (m_wndZoom.GetSafeHwnd())
            m_wndZoom.ShowWindow(SW_HIDE);
        if (m_wndAddPage.GetSafeHwnd())
            m_wndAddPage.ShowWindow(SW_HIDE);
    }
    return result;
}

BOOL CTmplPrintOperationView::SetModeSettings(CALENDAR_PAGE_SETTINGS* settings)
{
    // The cast gives NULL both for a missing page window and for one of another kind; either way
    // the result is FALSE.
    CTmplPrintPageWnd* page = dynamic_cast<CTmplPrintPageWnd*>(m_pPageWnd);
    return page && page->SetModeSettings(settings);
}

// ---- Main frame -----------------------------------------------------------------

CTmplPrintPageWnd* CTmplPrintMainFrame::GetTmplPageWnd()
{
    return dynamic_cast<CTmplPrintPageWnd*>(GetPageWnd());
}

BOOL CTmplPrintMainFrame::SetModeSettings(CALENDAR_PAGE_SETTINGS* settings)
{
    CTmplPrintOperationView* view = dynamic_cast<CTmplPrintOperationView*>(GetOperationView());
    return view && view->SetModeSettings(settings);
}

void CTmplPrintMainFrame::SetModified(BOOL modified)
{
    if (CTmplPrintPageWnd* page = GetTmplPageWnd())
        page->SetModified(modified);
}

// TRUE means the window may close: at once if there is no template page or nothing was modified,
// otherwise only if the user answers OK.
BOOL CTmplPrintMainFrame::ConfirmClose()
{
    CTmplPrintPageWnd* page = GetTmplPageWnd();
    if (!page || !page->IsModified())
        return TRUE;
    CString text;
    KemGetString(10022, text);
    return KemMessageBox(this, text, NULL, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

LRESULT CTmplPrintMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Returning without calling the base swallows the message, which keeps the window open.
    if (message == WM_CLOSE && !ConfirmClose())
        return 0;
    return CPrintMainFrame::WindowProc(message, wParam, lParam);
}
