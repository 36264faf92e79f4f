/*
 * Lays out photographs in the cells of a chosen sheet, shows them in a preview and prints them. A
 * choice in the settings pane or its catalogue travels down through the frame and the operation
 * view to the page window, which works out one list of cell boxes for the screen and one for the
 * printer. Preview, hit testing and printing then read those lists. The layout and the settings
 * are handed on as plain pointers into the pane, so the pane must outlive their use. One call runs
 * the other way: laying out the preview tells the pane the largest box size, and the pane answers
 * with a posted message instead of starting another layout inside the first.
 */
#include "photomode.h"
#include "dialogform.h"
#include "imgutil.h"
#include "printjob.h"
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemuifrw/global.h>
#include <fnputil.h>
#include <algorithm>
#include <string.h>

IMPLEMENT_DYNCREATE(CPhotoOperationView, CPrintOperationView)
IMPLEMENT_DYNCREATE(CPhotoSettingView, CPrintSettingView)
IMPLEMENT_DYNCREATE(CPhotoChildFrame, CChildFrame)
IMPLEMENT_DYNCREATE(CPhotoMainFrame, CPrintMainFrame)

namespace {

const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
// Sent to the settings pane itself: apply the settings after a range change
// that happened while the page was being laid out.
const UINT WM_PHOTO_APPLY = WM_APP + 44;
// The pre-cut sheet whose small cells leave no room for a date.
const UINT kNoDateSheetName = 30004;

// Works on a copy, so the stored boxes stay relative to their own page and can be shifted afresh
// for every page in view.
RECT MovedBy(const RECT& r, int dx, int dy)
{
    RECT moved = r;
    OffsetRect(&moved, dx, dy);
    return moved;
}

}  // namespace

// ---- Page window ------------------------------------------------------------

CPhotoPageWnd::CPhotoPageWnd() : CPrintPageWnd(TRUE, TRUE), m_pLayout(NULL), m_pSettings(NULL) {}

// Keeps the pointer without copying the layout. If the recalculation fails, both box lists are
// emptied and the page is redrawn, so that no boxes of the previous layout can still be drawn or
// hit. The result is TRUE in either case.
BOOL CPhotoPageWnd::SetLayout(const PHOTO_LAYOUT* layout)
{
    m_pLayout = layout;
    if (!RecalcLayout()) {
        m_previewCells.clear();
        m_printerCells.clear();
        Redraw();
    }
    return TRUE;
}

// The pane passes the address of its own member, so later edits are visible here at once, but the
// boxes follow only when this is called again. NULL settings mean whole pictures, not filled
// boxes.
BOOL CPhotoPageWnd::SetPhotoSettings(const PHOTO_SETTINGS* settings)
{
    m_pSettings = settings;
    SetFillCells(settings && settings->bFitToFrame);
    RecalcLayout();
    return TRUE;
}

// Three columns and two rows give 6. A missing layout or a count that is not positive gives 0,
// which callers must test before dividing by it.
int CPhotoPageWnd::GetCellsPerPage()
{
    if (!m_pLayout || m_pLayout->nColumns <= 0 || m_pLayout->nRows <= 0)
        return 0;
    return m_pLayout->nColumns * m_pLayout->nRows;
}

CPhotoSettingView* CPhotoPageWnd::GetPhotoSettingView()
{
    CPrintMainFrame* frame = GetPrintMainFrame();
    return frame ? DYNAMIC_DOWNCAST(CPhotoSettingView, frame->GetSettingView()) : NULL;
}

BOOL CPhotoPageWnd::CalcStandardCells(const RECT& page, const RECT& printable, std::vector<RECT>& cells,
                                      BOOL printer)
{
    cells.clear();
    if (!m_pLayout)
        return FALSE;
    double firstBox[2] = {0, 0};
    if (!CalcStandardCellRects(*m_pLayout, page, printable, GetCurrentCaps(), m_pSettings, cells, firstBox))
        return FALSE;
    // Only the preview pass reports the largest box, so one layout reports once. The call reaches
    // the pane while the layout is still running, which is why SetSizeRange must not apply
    // settings directly.
    if (!printer)
        if (CPhotoSettingView* settings = GetPhotoSettingView())
            settings->SetSizeRange(firstBox[0], firstBox[1]);
    return TRUE;
}

// The cells of a pre-cut sheet depend on the sheet alone, so the printable area is ignored.
BOOL CPhotoPageWnd::CalcPrecutCells(const RECT& page, const RECT&, std::vector<RECT>& cells)
{
    cells.clear();
    return m_pLayout && CalcPrecutCellRects(*m_pLayout, page, cells);
}

// Fills both lists from the same layout, in screen and in printer units. An index stands for the
// same cell in both, since drawing and printing each add it to the first cell of the page. One
// successful list is enough for TRUE, so a caller cannot take both as filled.
BOOL CPhotoPageWnd::LayoutCells()
{
    m_previewCells.clear();
    m_printerCells.clear();
    if (!m_pLayout)
        return FALSE;
    BOOL preview, printer;
    if (m_pLayout->bPrecut) {
        preview = CalcPrecutCells(m_rcPaperScreen, m_rcPrintableScreen, m_previewCells);
        printer = CalcPrecutCells(m_rcPaperPrinter, m_rcPrintablePrinter, m_printerCells);
    } else {
        preview = CalcStandardCells(m_rcPaperScreen, m_rcPrintableScreen, m_previewCells, FALSE);
        printer = CalcStandardCells(m_rcPaperPrinter, m_rcPrintablePrinter, m_printerCells, TRUE);
    }
    return preview || printer;
}

// Fits or crops the picture into the box and sends it to the screen or the printer. For the screen
// the source offset is turned round: with a picture 300 rows high and source rows 0 to 200 wanted,
// StretchDIBits is given 300 - 200 = 100 as its start.
void CPhotoPageWnd::DrawPicture(HDC dc, const RECT& box, const BITMAPINFO* header, const void* pixels,
                                BOOL printer)
{
    // The height in a DIB header is negative when the rows run from the top down, so its absolute
    // value is taken.
    RECT picture = {0, 0, header->bmiHeader.biWidth, abs(header->bmiHeader.biHeight)};
    if (picture.right <= 0 || picture.bottom <= 0)
        return;
    RECT to, from;
    if (GetFillCells())
        FillImageRect(box, picture, &to, &from);
    else
        FitImageRect(box, picture, &to, &from);
    if (printer) {
        // The printer gets 24-bit pixels, narrowed while the band before is
        // printed (a driver given 32 bits converts each band itself).
        StretchDibBanded(dc, to, from, pixels, header, DIB_RGB_COLORS, SRCCOPY, TRUE, TRUE, TRUE);
    } else {
        // Bottom-up rows: the source rectangle is counted from the last row.
        StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, from.left,
                      picture.bottom - from.bottom, from.right - from.left, from.bottom - from.top, pixels, header,
                      DIB_RGB_COLORS, SRCCOPY);
    }
}

// The slot counts pages from the first one in view. A cell without a picture, or whose preview
// pixels are not there, gets its frame but neither picture nor date.
BOOL CPhotoPageWnd::DrawPageContents(CDC* dc, int slot)
{
    const PRINTERCAPS* caps = GetCurrentCaps();
    if (!caps)
        return FALSE;
    HDC hdc = dc->GetSafeHdc();
    SetBkMode(hdc, TRANSPARENT);
    SetStretchBltMode(hdc, COLORONCOLOR);
    int first = FirstCellOfPage(m_nFirstPage + slot);
    // The date is 0.15 inch high, scaled like the preview: at 300 dpi and a scale of 0.25 this is
    // 0.15 * 75 = 11.25, cut to 11 pixels. Printing uses the same 0.15 without the scale, which
    // gives 45 dots.
    int textHeight = (int)(0.15 * (GetScale() * caps->nDpiY));
    for (size_t i = 0; i < m_previewCells.size(); ++i) {
        const RECT& box = m_previewCells[i];
        int image = GetImageAtCell(first + (int)i);
        DrawCellFrame(dc, box, image >= 0, FALSE);
        PRINTIMAGE* info = GetImage(image);
        if (!info || !info->pPreviewBits)
            continue;
        DrawPicture(hdc, box, &info->bmiPreview, info->pPreviewBits, FALSE);
        DrawPrintDate(dc, box, image, textHeight);
    }
    // Selection frames are drawn in a second pass, because a picture drawn later in the first pass
    // could cover the frame of its neighbour.
    for (size_t i = 0; i < m_previewCells.size(); ++i)
        if (IsCellSelected(first + (int)i))
            DrawCellFrame(dc, m_previewCells[i], TRUE, TRUE);
    return TRUE;
}

BOOL CPhotoPageWnd::PrintPageContents(CDC* dc, int page, const RECT&)
{
    const PRINTERCAPS* caps = GetCurrentCaps();
    if (!caps)
        return FALSE;
    HDC hdc = dc->GetSafeHdc();
    SetBkMode(hdc, TRANSPARENT);
    // HALFTONE averages source pixels when shrinking, which is slower than the COLORONCOLOR used
    // for the preview but keeps fine detail on paper.
    SetStretchBltMode(hdc, HALFTONE);
    int textHeight = (int)(0.15 * caps->nDpiY);
    // With no shared picture given, each cell's own picture is loaded. The pixels passed to the
    // lambda are valid only during that call.
    PrintCellPictures(this, page, m_printerCells, GetFillCells(), NULL, NULL,
                      [&](size_t i, int image, const BITMAPINFO* header, const BYTE* pixels) {
                          DrawPicture(hdc, m_printerCells[i], header, pixels, TRUE);
                          DrawPrintDate(dc, m_printerCells[i], image, textHeight);
                      });
    return TRUE;
}

// Draws nothing and returns FALSE when the date is switched off, the image is unknown, the text
// height has shrunk to 0 or the date gives an empty text.
BOOL CPhotoPageWnd::DrawPrintDate(CDC* dc, const RECT& box, int image, int textHeight)
{
    PRINTIMAGE* info = GetImage(image);
    if (!m_pSettings || !m_pSettings->bPrintDate || !info || textHeight <= 0)
        return FALSE;
    COleDateTime when = ParseExifDate(info->details.strDate);
    CString text = FormatDateTime(&when, m_pSettings->bDateOnly != 0);
    if (text.IsEmpty())
        return FALSE;
    CFont font;
    if (!CreateHeaderFont(&font, textHeight, FW_NORMAL, FALSE))
        return FALSE;
    // The margin is a share of the box, larger on pre-cut sheets. A box of 400 by 300 gets margins
    // of 8 and 6 on ordinary paper, 20 and 15 on a pre-cut sheet. With a text height of 20 the
    // ordinary band runs from 274 to 294 below the top of the box.
    double inset = m_pLayout && m_pLayout->bPrecut ? 0.05 : 0.02;
    int dx = (int)((box.right - box.left) * inset), dy = (int)((box.bottom - box.top) * inset);
    RECT band = {box.left, box.bottom - dy - textHeight, box.right - dx, box.bottom - dy};
    HDC hdc = dc->GetSafeHdc();
    HGDIOBJ oldFont = SelectObject(hdc, (HFONT)font.GetSafeHandle());
    COLORREF oldColour = SetTextColor(hdc, RGB(0, 0, 0));
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    const UINT format = DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;
    // A black copy one pixel down and to the right goes first and the white text over it, so the
    // date can be read on bright and dark pictures alike.
    RECT shadow = MovedBy(band, 1, 1);
    DrawTextA(hdc, text, -1, &shadow, format);
    SetTextColor(hdc, RGB(255, 255, 255));
    DrawTextA(hdc, text, -1, &band, format);
    SetBkMode(hdc, oldMode);
    SetTextColor(hdc, oldColour);
    // The font has to leave the device context before the local CFont is destroyed, because GDI
    // does not delete a font that is still selected.
    SelectObject(hdc, oldFont);
    return TRUE;
}

// Box i of page `at` shows the cell numbered first + i. Cells without an image are skipped and do
// not move the progress. Shared pixels remain the caller's and are not freed here.
void PrintCellPictures(CPrintPageWnd* page, int at, const std::vector<RECT>& boxes, BOOL fill,
                       const BITMAPINFO* shared, const BYTE* sharedPixels,
                       const std::function<void(size_t box, int image, const BITMAPINFO*, const BYTE*)>& draw)
{
    CPrintProgressDlg* progress = page->GetProgressDlg();
    int first = page->FirstCellOfPage(at);
    for (size_t i = 0; i < boxes.size(); ++i) {
        int image = page->GetImageAtCell(first + (int)i);
        if (image < 0)
            continue;
        if (progress)
            progress->SetStatusItem(page->GetImage(image)->strFileName);
        if (sharedPixels) {
            draw(i, image, shared, sharedPixels);
        } else {
            // Printed from the decoded picture itself: a copy of a camera
            // picture costs as much as a tenth of the print.
            HBITMAP picture = page->GetImageBitmap(image, &boxes[i], fill);
            // The pixels belong to the bitmap, so drawing has to finish before DeleteObject. The
            // bitmap is deleted even when its pixels could not be reached.
            BITMAPINFO header;
            const BYTE* pixels;
            if (DibBits(picture, &header, &pixels))
                draw(i, image, &header, pixels);
            if (picture)
                DeleteObject(picture);
        }
        // The step is taken for a picture that could not be loaded too, because the total counts
        // images and not successes. Cancelling is looked at after the step, so a picture already
        // begun is finished.
        if (progress) {
            progress->Next();
            if (progress->IsCancelled())
                break;
        }
    }
}

// Shifts the boxes to the page under the point and numbers the cell across pages: with 4 cells to
// a page, box 1 on page 2 is cell 1 + 2 * 4 = 9. PtInRect leaves out the right and bottom edges,
// so of two touching boxes only one matches. A point between boxes gives -1.
int HitTestCellBoxes(CPrintPageWnd* page, const std::vector<RECT>& boxes, int x, int y)
{
    POINT origin;
    int at = page->HitTestPage(x, y, &origin);
    if (at < 0)
        return -1;
    POINT pt = {x, y};
    for (size_t i = 0; i < boxes.size(); ++i) {
        RECT r = MovedBy(boxes[i], origin.x, origin.y);
        if (PtInRect(&r, pt))
            return (int)i + at * page->GetCellsPerPage();
    }
    return -1;
}

// The reverse of HitTestCellBoxes: with 4 cells to a page, cell 9 uses box 9 % 4 = 1, moved to the
// slot of its page. The test for a positive count comes before the remainder is taken, and the
// size test covers a box list shorter than the layout promises, as after a failed layout. The
// rectangle is left alone on FALSE.
BOOL GetCellBoxRect(CPrintPageWnd* page, const std::vector<RECT>& boxes, int cell, RECT* rect)
{
    int perPage = page->GetCellsPerPage();
    if (!rect || perPage <= 0 || !page->IsCellVisible(cell) || cell % perPage >= (int)boxes.size())
        return FALSE;
    RECT slot = page->GetSlotRect(page->PageOfCell(cell) - page->GetFirstVisiblePage());
    *rect = MovedBy(boxes[cell % perPage], slot.left, slot.top);
    return TRUE;
}

int CPhotoPageWnd::HitTestCell(int x, int y)
{
    return HitTestCellBoxes(this, m_previewCells, x, y);
}

BOOL CPhotoPageWnd::GetCellRect(int cell, RECT* rect)
{
    return GetCellBoxRect(this, m_previewCells, cell, rect);
}

// The turn comes after the base class has added the image, since only then is its size known.
// Square pictures stay as they are, and the base's result is returned even when no image record
// exists.
int CPhotoPageWnd::AddImage(const char* path, int cell, int page)
{
    int image = CPrintPageWnd::AddImage(path, cell, page);
    PRINTIMAGE* info = GetImage(image);
    // Portraits are turned so that they fill the landscape boxes.
    if (info && info->nHeight > info->nWidth)
        RotateImage(image, 90);
    return image;
}

// ---- Operation view ---------------------------------------------------------

CPrintPageWnd* CPhotoOperationView::CreatePageWnd()
{
    // An existing page window is returned again, so a repeated call does not make a second child
    // with the same id.
    return m_pPageWnd ? m_pPageWnd : CreateModePageWnd<CPhotoPageWnd>(this);
}

BOOL CPhotoOperationView::SetLayout(const PHOTO_LAYOUT* layout)
{
    // The page window class declares no MFC runtime class, so dynamic_cast is used here where the
    // views use DYNAMIC_DOWNCAST. A missing window or one of another type gives FALSE.
    CPhotoPageWnd* page = dynamic_cast<CPhotoPageWnd*>(m_pPageWnd);
    return page && page->SetLayout(layout);
}

BOOL CPhotoOperationView::SetPhotoSettings(const PHOTO_SETTINGS* settings)
{
    CPhotoPageWnd* page = dynamic_cast<CPhotoPageWnd*>(m_pPageWnd);
    return page && page->SetPhotoSettings(settings);
}

// ---- Frame ------------------------------------------------------------------

BOOL CPhotoMainFrame::SetLayout(const PHOTO_LAYOUT* layout)
{
    CPhotoOperationView* view = DYNAMIC_DOWNCAST(CPhotoOperationView, GetOperationView());
    return view && view->SetLayout(layout);
}

BOOL CPhotoMainFrame::SetPhotoSettings(const PHOTO_SETTINGS* settings)
{
    CPhotoOperationView* view = DYNAMIC_DOWNCAST(CPhotoOperationView, GetOperationView());
    return view && view->SetPhotoSettings(settings);
}

BOOL CPhotoMainFrame::EnablePrintDate(BOOL enable)
{
    CPhotoSettingView* view = DYNAMIC_DOWNCAST(CPhotoSettingView, GetSettingView());
    if (!view)
        return FALSE;
    view->EnablePrintDate(enable);
    return TRUE;
}

BOOL CPhotoMainFrame::SetModeValue(int value)
{
    return value == 0 ? SetLayout(NULL) : FALSE;
}

LRESULT CPhotoMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class handles the message first, as its call is an argument. The caption helper
    // then receives the finished result.
    return CaptionImageOnCreate(message, CPrintMainFrame::WindowProc(message, wParam, lParam), 8);
}

// ---- Layout catalogue -------------------------------------------------------

const PHOTO_LAYOUT* CPhotoLayoutCatalog::GetLayoutAt(int item)
{
    if (!m_pTable || item < 0 || item >= GetItemCount())
        return NULL;
    // The data is unsigned, so the single comparison below also rejects a negative value, which
    // would arrive here as a very large one.
    DWORD index = GetItemData(item);
    return index < m_pTable->size() ? (*m_pTable)[index] : NULL;
}

int CPhotoLayoutCatalog::InsertLayout(int item, int index)
{
    if (!m_pTable || index < 0 || index >= (int)m_pTable->size())
        return -1;
    // A missing picture leaves the cell empty; the layout can still be chosen.
    HBITMAP picture = LoadModuleBitmap(MAKEINTRESOURCEA((*m_pTable)[index]->nPicture), FALSE);
    tagKemICItem entry = {0, 0, (DWORD)index};
    int at = InsertItem(item, entry, TRUE);
    // Without an item nothing would hold the picture, so it is deleted here.
    if (at < 0) {
        if (picture)
            DeleteObject(picture);
        return -1;
    }
    // The bitmap list runs parallel to the items, so the picture goes in at the place the item
    // really got. The limit keeps the iterator inside the list: place 5 in a list of 3 becomes 3.
    m_bitmaps.insert(m_bitmaps.begin() + std::min<size_t>(at, m_bitmaps.size()), picture);
    return at;
}

void CPhotoLayoutCatalog::ChooseItem(int item)
{
    SetItemFocus(item);
    SetItemSingleSelect(item);
}

// The layout is set first, then the orientation and the date box, and the page count is fitted
// last, when the new number of cells per page is in force.
BOOL CPhotoLayoutCatalog::OnItemChosen(int index)
{
    const PHOTO_LAYOUT* layout = GetLayoutAt(index);
    CPhotoMainFrame* frame = DYNAMIC_DOWNCAST(CPhotoMainFrame, FrameAbove(this));
    if (!layout || !frame)
        return FALSE;
    frame->SetLayout(layout);
    frame->SetOrientation(layout->nOrientation);
    // Any other layout enables the date box again, but a check cleared for the small cells does
    // not come back by itself.
    BOOL smallCells = layout->bPrecut && layout->pSheet && GlossaryText(kNoDateSheetName) == layout->pSheet->szName;
    frame->EnablePrintDate(!smallCells);
    if (CPrintPageWnd* page = frame->GetPageWnd())
        page->FitPageCount();
    return TRUE;
}

// The base class draws the item first, so that the sheet name lies on top of it. Only pre-cut
// layouts with a sheet get a name.
void CPhotoLayoutCatalog::DrawItem(CDC* pDC, tagKemICDrawItem* pDraw, const CPoint& ptScroll)
{
    CPrintCatalogCtrl::DrawItem(pDC, pDraw, ptScroll);
    const PHOTO_LAYOUT* layout = pDraw ? GetLayoutAt(pDraw->nItem) : NULL;
    if (!layout || !layout->bPrecut || !layout->pSheet)
        return;
    CFont* font = KemGetFont(NULL, 16, FW_BOLD, FALSE);
    HDC dc = pDC->GetSafeHdc();
    HGDIOBJ old = font ? SelectObject(dc, (HFONT)font->GetSafeHandle()) : NULL;
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(dc, RGB(255, 255, 255));
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    const char* name = layout->pSheet->szName;
    // Four white copies shifted diagonally by one pixel form an outline round the black text drawn
    // last, which keeps the name legible on any picture.
    const POINT outline[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const POINT& d : outline) {
        RECT r = MovedBy(pDraw->rcItem, d.x, d.y);
        DrawTextA(dc, name, -1, &r, format);
    }
    SetTextColor(dc, RGB(0, 0, 0));
    RECT r = pDraw->rcItem;
    DrawTextA(dc, name, -1, &r, format);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (old)
        SelectObject(dc, old);
}

// ---- Settings pane ----------------------------------------------------------

CPhotoSettingView::CPhotoSettingView() : m_bPrecut(FALSE), m_bInch(FALSE), m_bQuiet(FALSE)
{
    // CreateControls shows these values and the check box handlers compare against them, so they
    // must be set before the window exists.
    InitPhotoSettings(&m_settings);
}

// The tables own their layouts, while the catalogue and the page window only point into them.
// FreeLayouts is virtual, but called from here it is this class's version that runs, even for a
// derived pane.
CPhotoSettingView::~CPhotoSettingView()
{
    FreeLayouts(m_standard);
    FreeLayouts(m_precut);
}

void CPhotoSettingView::FreeLayouts(std::vector<PHOTO_LAYOUT*>& table)
{
    FreeLayoutTable(table);
}

void CPhotoSettingView::BuildLayouts()
{
    BuildStandardLayouts();
    BuildPrecutLayouts();
}

void CPhotoSettingView::BuildStandardLayouts()
{
    BuildStandardLayoutTable(m_standard);
}

void CPhotoSettingView::BuildPrecutLayouts()
{
    BuildPrecutLayoutTable(m_precut);
}

BOOL CPhotoSettingView::IsChecked(UINT id)
{
    CWnd* w = GetDlgItem(id);
    return w && w->SendMessage(BM_GETCHECK) == BST_CHECKED;
}

BOOL CPhotoSettingView::IsKeepAspect()
{
    return IsChecked(IDC_PHOTO_ASPECT);
}

BOOL CPhotoSettingView::CreateControls()
{
    const DWORD button = KEM_BUTTON_STYLE | WS_TABSTOP;
    CFont* font = KemGetFont(NULL, 12, 0, FALSE);
    m_wndLayoutLabel.Create(GlossaryText(20295), kChild | SS_LEFT | SS_NOPREFIX, CRect(7, 12, 205, 28), this);
    m_wndLayoutLabel.SetFont(font, FALSE);
    m_wndPaper.CreateKem(7, 28, 198, this, IDC_PHOTO_PAPER, kChild | WS_TABSTOP);
    // The order matters: OnPaperChosen takes entry 0 as ordinary paper and entry 1 as pre-cut. The
    // unit list is read in the same way, with entry 1 as inches.
    m_wndPaper.AddString(GlossaryText(20407));
    m_wndPaper.AddString(GlossaryText(20417));
    m_wndPaper.SetCurSel(0);
    if (!m_wndCatalog.CreateKem(CRect(7, 52, 205, 152), this, IDC_PHOTO_CATALOG, kChild | WS_TABSTOP))
        return FALSE;
    m_wndCatalog.KemScrollBarSetRange(SB_VERT, 0, 100, FALSE);
    m_wndCatalog.KemScrollBarShow(SB_VERT, TRUE);
    m_wndSize.CreateKem(GlossaryText(20506), CRect(7, 0, 128, 16), this, IDC_PHOTO_SIZE, KEMBS_CHECKBOX, button);
    m_wndUnit.CreateKem(122, 0, 74, this, IDC_PHOTO_UNIT, kChild | WS_TABSTOP);
    m_wndUnit.AddString(GlossaryText(20573));
    m_wndUnit.AddString(GlossaryText(20567));
    m_wndUnit.SetCurSel(0);
    m_wndWidth.CreateKem(17, 0, 77, this, IDC_PHOTO_WIDTH, kChild | WS_TABSTOP | ES_RIGHT);
    m_wndTimes.Create(GlossaryText(20306), kChild | SS_CENTER | SS_NOPREFIX, CRect(94, 0, 119, 16), this);
    m_wndTimes.SetFont(font, FALSE);
    m_wndHeight.CreateKem(119, 0, 77, this, IDC_PHOTO_HEIGHT, kChild | WS_TABSTOP | ES_RIGHT);
    // Without the flag, a change notice from the width edit would make OnSizeEdited store whatever
    // the height edit holds, overwriting dHeight before it is shown.
    m_bQuiet = TRUE;
    m_wndWidth.SetRange(0.1, 1600.0, FALSE);
    m_wndHeight.SetRange(0.1, 1600.0, FALSE);
    m_wndWidth.SetValue(m_settings.dWidth);
    m_wndHeight.SetValue(m_settings.dHeight);
    m_bQuiet = FALSE;
    m_wndAspect.CreateKem(GlossaryText(20311), CRect(22, 0, 205, 28), this, IDC_PHOTO_ASPECT,
                          KEMBS_CHECKBOX | KEMBS_WORDWRAP, button);
    m_wndAspect.SetCheck(1);
    m_wndFit.CreateKem(GlossaryText(20216), CRect(7, 0, 205, 16), this, IDC_PHOTO_FIT, KEMBS_CHECKBOX, button);
    m_wndDate.CreateKem(GlossaryText(20421), CRect(7, 0, 205, 16), this, IDC_PHOTO_DATE, KEMBS_CHECKBOX, button);
    m_wndDateOnly.CreateKem(GlossaryText(20144), CRect(22, 0, 205, 16), this, IDC_PHOTO_DATEONLY, KEMBS_RADIO,
                            button | WS_GROUP);
    m_wndDateTime.CreateKem(GlossaryText(20145), CRect(22, 0, 205, 16), this, IDC_PHOTO_DATETIME, KEMBS_RADIO,
                            button);
    m_wndDateOnly.SetCheck(1);
    CRect client;
    GetClientRect(&client);
    Layout(client.Width(), client.Height());
    return TRUE;
}

// The handlers first copy the initial check states into the settings. ApplySettings is then called
// outright, because the handlers call it only on a difference and the page needs the pointer
// before a layout is chosen. The tables must be built before the catalogue is filled, and the
// saved choice needs the filled catalogue.
int CPhotoSettingView::OnCreateView()
{
    CPrintSettingView::OnCreateView();
    if (!CreateControls())
        return -1;
    OnSizeBox();
    OnDateBox();
    OnDateKind();
    OnFitBox();
    ApplySettings();
    BuildLayouts();
    FillLayoutCatalog();
    RestoreChoice();
    return 0;
}

void CPhotoSettingView::Layout(int cx, int cy)
{
    CPrintSettingView::Layout(cx, cy);
    if (!m_wndCatalog.GetSafeHwnd())
        return;
    // Everything below the catalogue is placed from the bottom edge, and the catalogue takes the
    // rest. At a height of 600 it is 284 high and ends at 336, above the size box at 358. At 300
    // the difference would be -16, so the minimum of 10 applies.
    const int h = cy;
    struct Place {
        CWnd* wnd;
        int x, y, w, h;
    } places[] = {
        {&m_wndCatalog, 7, 52, 198, std::max(h - 316, 10)},
        {&m_wndSize, 7, h - 242, 121, 16},
        {&m_wndUnit, 122, h - 244, 0, 0},
        {&m_wndWidth, 17, h - 214, 0, 0},
        {&m_wndTimes, 94, h - 207, 25, 16},
        {&m_wndHeight, 119, h - 214, 0, 0},
        {&m_wndAspect, 22, h - 183, 183, 28},
        {&m_wndFit, 7, h - 154, 198, 16},
        {&m_wndDate, 7, h - 126, 198, 16},
        {&m_wndDateOnly, 22, h - 106, 183, 16},
        {&m_wndDateTime, 22, h - 82, 183, 16},
    };
    // A width of 0 in the table means move only: those combo boxes and edits keep the size they
    // were created with.
    for (const Place& p : places)
        if (p.wnd->GetSafeHwnd())
            p.wnd->SetWindowPos(NULL, p.x, p.y, p.w, p.h, SWP_NOZORDER | (p.w ? 0 : SWP_NOSIZE));
    Invalidate();
}

// Draws a bracket under the two size edits, joining their centres. With edits at 17 to 94 and 119
// to 196 it runs from x = 55 to 157. LineTo leaves out its end point, so the last stroke aims one
// pixel higher to reach the edge of the edit.
void CPhotoSettingView::DrawPaneMarks(CDC* pDC)
{
    HDC dc = pDC->GetSafeHdc();
    if (!m_wndWidth.GetSafeHwnd() || !m_wndHeight.GetSafeHwnd())
        return;
    CRect width, height;
    m_wndWidth.GetWindowRect(&width);
    m_wndHeight.GetWindowRect(&height);
    ScreenToClient(&width);
    ScreenToClient(&height);
    int x1 = width.CenterPoint().x, x2 = height.CenterPoint().x;
    int y = width.bottom + 3;
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, x1, width.bottom, NULL);
    LineTo(dc, x1, y);
    LineTo(dc, x2, y);
    LineTo(dc, x2, height.bottom - 1);
    SelectObject(dc, old);
}

// Called from the middle of a preview layout. The quiet flag keeps the edits' change notices from
// reaching OnSizeEdited, which would apply the settings and lay the page out again from within.
void CPhotoSettingView::SetSizeRange(double maxWidth, double maxHeight)
{
    if (!m_wndWidth.GetSafeHwnd())
        return;
    BOOL take = !m_settings.bSize;
    m_bQuiet = TRUE;
    m_wndWidth.SetRange(0.1, maxWidth, take);
    m_wndHeight.SetRange(0.1, maxHeight, take);
    m_bQuiet = FALSE;
    // The page is being laid out now: a size the new range changed reaches
    // it afterwards.
    double w = m_wndWidth.GetValue(), h = m_wndHeight.GetValue();
    // The edits are read back because the new range may have altered them. With the size box off
    // the values are only remembered. Once edits and settings agree nothing is posted, so the
    // exchange comes to rest.
    if (w != m_settings.dWidth || h != m_settings.dHeight) {
        m_settings.dWidth = w;
        m_settings.dHeight = h;
        if (m_settings.bSize)
            PostMessage(WM_PHOTO_APPLY);
    }
}

// The check is cleared before OnDateBox runs, as that method reads it, sets the two radio buttons
// to match and passes a change on to the page.
void CPhotoSettingView::EnablePrintDate(BOOL enable)
{
    if (!m_wndDate.GetSafeHwnd())
        return;
    if (!enable)
        m_wndDate.SetCheck(0);
    m_wndDate.EnableWindow(enable);
    OnDateBox();
}

BOOL CPhotoSettingView::ApplySettings()
{
    CPhotoMainFrame* frame = DYNAMIC_DOWNCAST(CPhotoMainFrame, GetPrintMainFrame());
    return frame && frame->SetPhotoSettings(&m_settings);
}

BOOL CPhotoSettingView::FillLayoutCatalog()
{
    CKemWaitCursor wait;
    const std::vector<PHOTO_LAYOUT*>& table = m_bPrecut ? m_precut : m_standard;
    // The items go before the table is changed, because each holds an index that would otherwise
    // be looked up in the wrong table.
    m_wndCatalog.DeleteAllItems(TRUE);
    m_wndCatalog.SetTable(&table);
    for (int i = 0; i < (int)table.size(); ++i)
        if (m_wndCatalog.InsertLayout(i, i) < 0)
            return FALSE;
    if (m_wndCatalog.GetItemCount() > 0)
        m_wndCatalog.ChooseItem(0);
    return TRUE;
}

// The stored size is the one before the edit, so it supplies the proportions. An edit that leaves
// both values as stored causes no new layout.
void CPhotoSettingView::OnSizeEdited(BOOL widthChanged)
{
    if (m_bQuiet)
        return;
    double w = m_wndWidth.GetValue(), h = m_wndHeight.GetValue();
    if (IsKeepAspect() && m_settings.dWidth > 0 && m_settings.dHeight > 0) {
        m_bQuiet = TRUE;
        // From a stored 80 by 60, a new width of 100 gives a height of 60 * 100 / 80 = 75. The
        // other edit is read back afterwards, since it may hold a limited or rounded value.
        if (widthChanged) {
            m_wndHeight.SetValue(m_settings.dHeight * w / m_settings.dWidth);
            h = m_wndHeight.GetValue();
        } else {
            m_wndWidth.SetValue(m_settings.dWidth * h / m_settings.dHeight);
            w = m_wndWidth.GetValue();
        }
        m_bQuiet = FALSE;
    }
    if (w == m_settings.dWidth && h == m_settings.dHeight)
        return;
    m_settings.dWidth = w;
    m_settings.dHeight = h;
    ApplySettings();
}

void CPhotoSettingView::OnPaperChosen()
{
    int choice = m_wndPaper.GetCurSel();
    if (choice != 0 && choice != 1)
        return;
    // The catalogue is refilled only when the kind of paper changes, so choosing the same paper
    // again keeps the selected layout.
    if ((choice == 1) != (m_bPrecut != 0)) {
        m_bPrecut = choice == 1;
        FillLayoutCatalog();
    }
    // Pre-cut cells have their own size.
    if (m_bPrecut)
        m_wndSize.SetCheck(0);
    m_wndSize.EnableWindow(!m_bPrecut);
    OnSizeBox();
}

// Also called by OnPaperChosen after it has cleared the check, which is how a pre-cut sheet
// switches the chosen size off in the settings.
void CPhotoSettingView::OnSizeBox()
{
    BOOL checked = IsChecked(IDC_PHOTO_SIZE);
    m_wndWidth.EnableWindow(checked);
    m_wndHeight.EnableWindow(checked);
    m_wndAspect.EnableWindow(checked);
    if ((m_settings.bSize != 0) != (checked != 0)) {
        m_settings.bSize = checked ? 1 : 0;
        ApplySettings();
    }
}

void CPhotoSettingView::OnUnitChosen()
{
    int choice = m_wndUnit.GetCurSel();
    if (choice != 0 && choice != 1)
        return;
    BOOL inch = choice == 1;
    if (inch == m_bInch)
        return;
    m_bInch = inch;
    // Changing the unit alters how the size is shown, not the size itself, so the notices are held
    // back and m_settings stays as it is.
    m_bQuiet = TRUE;
    m_wndWidth.SetInchUnit(inch);
    m_wndHeight.SetInchUnit(inch);
    m_bQuiet = FALSE;
}

void CPhotoSettingView::OnFitBox()
{
    BYTE fit = IsChecked(IDC_PHOTO_FIT) ? 1 : 0;
    if (fit != m_settings.bFitToFrame) {
        m_settings.bFitToFrame = fit;
        ApplySettings();
    }
}

void CPhotoSettingView::OnDateBox()
{
    BOOL checked = IsChecked(IDC_PHOTO_DATE);
    m_wndDateOnly.EnableWindow(checked);
    m_wndDateTime.EnableWindow(checked);
    if ((m_settings.bPrintDate != 0) != (checked != 0)) {
        m_settings.bPrintDate = checked ? 1 : 0;
        ApplySettings();
    }
}

void CPhotoSettingView::OnDateKind()
{
    // Only a checked date-and-time button gives 0, so with neither button checked the date alone
    // is printed.
    BYTE dateOnly = IsChecked(IDC_PHOTO_DATETIME) ? 0 : 1;
    if (dateOnly != m_settings.bDateOnly) {
        m_settings.bDateOnly = dateOnly;
        ApplySettings();
    }
}

// The paper kind is restored first, because the layout index counts within that kind's list. Both
// values start as the largest DWORD, so one missing from the registry fails the same range test as
// one that is too large: with two kinds of paper, a type of 2 or more becomes 0.
void CPhotoSettingView::RestoreChoice()
{
    CString key = CPrintMainFrame::GetSettingsKey();
    DWORD type = (DWORD)-1, index = (DWORD)-1;
    KemGetRegValue(HKEY_CURRENT_USER, key, PHOTO_REG_LAYOUTTYPE, &type);
    KemGetRegValue(HKEY_CURRENT_USER, key, PHOTO_REG_LAYOUTINDEX, &index);
    // A missing value or one beyond its list means the first entry.
    if (type >= (DWORD)m_wndPaper.GetCount())
        type = 0;
    m_wndPaper.SetCurSel((int)type);
    OnPaperChosen();
    if (index >= (DWORD)m_wndCatalog.GetItemCount())
        index = 0;
    if (m_wndCatalog.GetItemCount() > 0) {
        m_wndCatalog.ChooseItem((int)index);
        m_wndCatalog.EnsureVisible((int)index, FALSE);
    }
}

// A missing control or an empty selection gives -1, which is stored as 0, the first entry.
void CPhotoSettingView::SaveChoice()
{
    CString key = CPrintMainFrame::GetSettingsKey();
    int type = m_wndPaper.GetSafeHwnd() ? m_wndPaper.GetCurSel() : -1;
    int index = m_wndCatalog.GetSafeHwnd() ? m_wndCatalog.GetSelectedItem() : -1;
    KemSetRegValue(HKEY_CURRENT_USER, key, PHOTO_REG_LAYOUTTYPE, (DWORD)std::max(type, 0));
    KemSetRegValue(HKEY_CURRENT_USER, key, PHOTO_REG_LAYOUTINDEX, (DWORD)std::max(index, 0));
}

BOOL CPhotoSettingView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    // By the time this posted message is handled the layout that caused it has returned, so a new
    // one can start.
    case WM_PHOTO_APPLY:
        ApplySettings();
        *pResult = 0;
        return TRUE;
    // A parent receives WM_DESTROY before its children are destroyed, so the selections can still
    // be read. The message then goes on to the base class.
    case WM_DESTROY:
        SaveChoice();
        break;
    case WM_COMMAND: {
        UINT id = LOWORD(wParam), code = HIWORD(wParam);
        // The second of two quick clicks can arrive as a double click, and ignoring it would leave
        // the settings behind the box shown. The aspect box needs no branch below, as its state is
        // read when a size is edited.
        BOOL click = code == BN_CLICKED || code == BN_DOUBLECLICKED;
        if (id == IDC_PHOTO_PAPER && code == CBN_SELCHANGE)
            OnPaperChosen();
        else if (id == IDC_PHOTO_UNIT && code == CBN_SELCHANGE)
            OnUnitChosen();
        else if ((id == IDC_PHOTO_WIDTH || id == IDC_PHOTO_HEIGHT) && code == EN_CHANGE)
            OnSizeEdited(id == IDC_PHOTO_WIDTH);
        else if (id == IDC_PHOTO_SIZE && click)
            OnSizeBox();
        else if (id == IDC_PHOTO_FIT && click)
            OnFitBox();
        else if (id == IDC_PHOTO_DATE && click)
            OnDateBox();
        else if ((id == IDC_PHOTO_DATEONLY || id == IDC_PHOTO_DATETIME) && click)
            OnDateKind();
        else
            break;
        *pResult = 0;
        return TRUE;
    }
    }
    return CPrintSettingView::OnWndMsg(message, wParam, lParam, pResult);
}
