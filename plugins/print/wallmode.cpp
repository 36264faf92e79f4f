// The wallpaper: a template page shown on a picture of a monitor and, on
// Apply, rendered at the screen's size into a bitmap file that becomes the
// desktop wallpaper.
#include "tmplmodes.h"
#include "dialogform.h"
#include "imgutil.h"
#include "printjob.h"
#include <fnputil.h>
#include <kemdefs.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemuifrw/global.h>
#include <stdlib.h>
#include <vector>

IMPLEMENT_DYNCREATE(CWallpaperOperationView, CTmplPrintOperationView)
IMPLEMENT_DYNCREATE(CWallpaperSettingView, CTmplPrintSettingView)
IMPLEMENT_DYNCREATE(CWallpaperChildFrame, CChildFrame)
IMPLEMENT_DYNCREATE(CWallpaperMainFrame, CTmplPrintMainFrame)

namespace {
const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
// The monitor's screen in the 840 x 800 picture.
const int kScreenLeft = 70, kScreenTop = 61, kScreenWidth = 700, kScreenHeight = 525;

// Header and colour table as one block for the drawing calls.
std::vector<BYTE> InfoBlock(const BITMAPINFOHEADER* header, const RGBQUAD* colours)
{
    // Only depths up to 8 bits carry a colour table here, and biClrUsed 0 means a full one: an
    // 8-bit picture gets 256 entries, so 40 + 1024 = 1064 bytes. The drawing calls need the table
    // directly behind the header, while the loader delivers the two separately.
    int count = 0;
    if (header->biBitCount <= 8)
        count = header->biClrUsed ? (int)header->biClrUsed : 1 << header->biBitCount;
    // The vector starts zeroed, so a missing colour table reads as black.
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + count * sizeof(RGBQUAD));
    memcpy(block.data(), header, sizeof(BITMAPINFOHEADER));
    if (count && colours)
        memcpy(block.data() + sizeof(BITMAPINFOHEADER), colours, count * sizeof(RGBQUAD));
    return block;
}
}  // namespace

BOOL MonitorLayout(const RECT& client, int pictureWidth, int pictureHeight, RECT* monitor, RECT* screenArea)
{
    int cw = client.right - client.left, ch = client.bottom - client.top;
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return FALSE;
    // The smaller ratio makes the whole picture fit with at least 15 pixels around it. A 450 x 430
    // client and the 840 x 800 picture give s = 0.5: the monitor is 420 x 400 at (15, 15), and its
    // screen runs from (50, 45) to (400, 307), fractions being cut off.
    double s = std::min((double)(cw - 30) / pictureWidth, (double)(ch - 30) / pictureHeight);
    // A client of 30 pixels or less in either direction has no room. The output rectangles are
    // then left unwritten, so the caller must not use them after FALSE.
    if (s <= 0)
        return FALSE;
    int w = (int)(s * pictureWidth), h = (int)(s * pictureHeight);
    RECT m = {client.left + (cw - w) / 2, client.top + (ch - h) / 2, 0, 0};
    m.right = m.left + w;
    m.bottom = m.top + h;
    RECT a = {m.left + (int)(s * kScreenLeft), m.top + (int)(s * kScreenTop), 0, 0};
    a.right = a.left + (int)(s * kScreenWidth);
    a.bottom = a.top + (int)(s * kScreenHeight);
    if (monitor)
        *monitor = m;
    if (screenArea)
        *screenArea = a;
    return TRUE;
}

// ---- Page window ----------------------------------------------------------------

CWallpaperPageWnd::CWallpaperPageWnd(BOOL multiPage)
    : CTmplPrintPageWnd(multiPage), m_pMonitorHeader(NULL), m_pMonitorColours(NULL), m_pMonitorBits(NULL),
      m_pMaskHeader(NULL), m_pMaskColours(NULL), m_pMaskBits(NULL), m_rcMonitor()
{
}

CWallpaperPageWnd::~CWallpaperPageWnd()
{
    FreeMonitorBitmaps();
}

void CWallpaperPageWnd::FreeMonitorBitmaps()
{
    // The blocks are released with free, so whatever fills these pointers has to allocate with
    // malloc. Clearing them afterwards lets the method run again, from a reload or the destructor.
    for (void* block : {(void*)m_pMonitorHeader, (void*)m_pMonitorColours, (void*)m_pMonitorBits,
                        (void*)m_pMaskHeader, (void*)m_pMaskColours, (void*)m_pMaskBits})
        free(block);
    m_pMonitorHeader = m_pMaskHeader = NULL;
    m_pMonitorColours = m_pMaskColours = NULL;
    m_pMonitorBits = m_pMaskBits = NULL;
}

BOOL CWallpaperPageWnd::LoadMonitorBitmaps()
{
    // Releases an earlier set first, so loading twice does not leak. The result does not report a
    // failed load; RecalcLayout and DrawPaper test the pointers themselves.
    FreeMonitorBitmaps();
    LoadLibraryBitmapBits(NULL, "IDB_MONITOR_C", &m_pMonitorHeader, &m_pMonitorColours, &m_pMonitorBits);
    LoadLibraryBitmapBits(NULL, "IDB_MONITOR_M", &m_pMaskHeader, &m_pMaskColours, &m_pMaskBits);
    return TRUE;
}

BOOL CWallpaperPageWnd::GetScreenRect(RECT* rect)
{
    // These metrics describe the primary monitor. The rectangle starts at 0, 0, so right and
    // bottom are also width and height, which ReadPrinterCaps relies on.
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    if (!rect || w == 0 || h == 0)
        return FALSE;
    *rect = RECT{0, 0, w, h};
    return TRUE;
}

CString CWallpaperPageWnd::GetWallpaperPath()
{
    CString folder;
    // An empty string tells Print that there is no place to save, and it reports that like a
    // failed save.
    if (!KemGetFolderPath(KEM_FOLDER_DATA, folder) || folder.IsEmpty())
        return CString();
    StripTrailingBackslash(folder);
    folder += "\\Wallpaper";
    CreateFolderTree(folder);
    return folder + "\\Lumetra Duvuzo Wallpaper.bmp";
}

BOOL CWallpaperPageWnd::SetWallpaper(const char* path)
{
    BOOL ok = SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, (void*)path, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
    DWORD_PTR answer = 0;
    // The broadcast waits up to 1000 ms for each top-level window, so one that hangs does not
    // block the call for good. Its outcome is ignored; the result is that of SystemParametersInfo.
    SendMessageTimeoutA(HWND_BROADCAST, WM_WININICHANGE, SPI_SETDESKWALLPAPER, 0, SMTO_NORMAL, 1000, &answer);
    return ok;
}

BOOL CWallpaperPageWnd::CreatePrinterDC(CDC* dc)
{
    HDC screen = ::GetDC(NULL);
    HDC memory = screen ? CreateCompatibleDC(screen) : NULL;
    if (screen)
        ::ReleaseDC(NULL, screen);
    // After Attach the CDC owns the memory context; Print releases it through DeleteDC.
    return memory && dc->Attach(memory);
}

BOOL CWallpaperPageWnd::RecalcLayout()
{
    RECT screen;
    if (!GetScreenRect(&screen))
        return FALSE;
    // The "printer" is the screen whatever the window's size, so that Apply
    // works from a window too small to show the monitor.
    m_rcPaperPrinter = m_rcPrintablePrinter = screen;
    RECT client = {};
    // Without a window the client stays empty, MonitorLayout returns FALSE and the screen
    // rectangles below are zeroed, while the printer rectangles set above remain valid.
    if (GetSafeHwnd())
        ::GetClientRect(m_hWnd, &client);
    int pw = m_pMonitorHeader ? m_pMonitorHeader->biWidth : 840;
    // A top-down bitmap has a negative height, hence abs. The picture's standard size stands in
    // until the bitmap is loaded.
    int ph = m_pMonitorHeader ? abs(m_pMonitorHeader->biHeight) : 800;
    RECT area;
    BOOL shown = MonitorLayout(client, pw, ph, &m_rcMonitor, &area);
    if (shown) {
        RECT page;
        FitImageRect(area, screen, &page, NULL);
        m_rcPaperScreen = m_rcPrintableScreen = page;
    } else {
        m_rcMonitor = m_rcPaperScreen = m_rcPrintableScreen = RECT{0, 0, 0, 0};
    }
    // Runs in both cases, so the cells follow the printer rectangles even when the monitor cannot
    // be shown.
    LayoutCells();
    Redraw();
    return shown;
}

void CWallpaperPageWnd::DrawPaper(CDC* dc, const RECT& paper, const RECT&, BOOL selected, BOOL, int, int)
{
    if (!m_pMonitorHeader || !m_pMonitorBits || !m_pMaskHeader || !m_pMaskBits)
        return;
    HDC hdc = dc->GetSafeHdc();
    SetBkMode(hdc, TRANSPARENT);
    // COLORONCOLOR drops surplus rows and columns when shrinking; the default mode would combine
    // them with AND and darken the picture.
    int oldMode = SetStretchBltMode(hdc, COLORONCOLOR);
    const RECT& m = m_rcMonitor;
    std::vector<BYTE> mask = InfoBlock(m_pMaskHeader, m_pMaskColours);
    std::vector<BYTE> picture = InfoBlock(m_pMonitorHeader, m_pMonitorColours);
    // Two passes give the monitor its outline. With SRCAND, white mask pixels keep the background
    // and black ones clear it; SRCPAINT then ORs the picture in. In the opposite order the mask
    // would cut into the picture.
    StretchDIBits(hdc, m.left, m.top, m.right - m.left, m.bottom - m.top, 0, 0, m_pMaskHeader->biWidth,
                  abs(m_pMaskHeader->biHeight), m_pMaskBits, (BITMAPINFO*)mask.data(), DIB_RGB_COLORS, SRCAND);
    StretchDIBits(hdc, m.left, m.top, m.right - m.left, m.bottom - m.top, 0, 0, m_pMonitorHeader->biWidth,
                  abs(m_pMonitorHeader->biHeight), m_pMonitorBits, (BITMAPINFO*)picture.data(), DIB_RGB_COLORS,
                  SRCPAINT);
    SetStretchBltMode(hdc, oldMode);
    if (selected) {
        // A COLORREF holds red in its low byte, so this is a red pen. The null brush keeps
        // Rectangle from filling the page.
        HPEN pen = CreatePen(PS_SOLID, 2, 0x0000FF);
        HGDIOBJ oldPen = SelectObject(hdc, pen);
        HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
        Rectangle(hdc, paper.left - 2, paper.top - 2, paper.right + 2, paper.bottom + 2);
        // The old objects go back first because a pen must not be deleted while it is selected.
        SelectObject(hdc, oldBrush);
        SelectObject(hdc, oldPen);
        DeleteObject(pen);
    }
}

BOOL CWallpaperPageWnd::PrintPageContents(CDC* dc, int page, const RECT& printable)
{
    return DrawLayers(dc, m_dPrintScale, m_ptPrintOffset, page, printable, TRUE, TRUE);
}

BOOL CWallpaperPageWnd::Print()
{
    if (GetPageCount() < 1 || !CheckEmptyPages(TRUE))
        return FALSE;
    RECT screen;
    if (!GetScreenRect(&screen))
        return FALSE;
    // The screen's resolution may have changed since the last layout. The bitmap takes the current
    // size, so the printer rectangles have to match it before the page is drawn.
    if (!EqualRect(&screen, &m_rcPaperPrinter))
        RecalcLayout();
    int width = screen.right - screen.left, height = screen.bottom - screen.top;
    CDC dc;
    if (width <= 0 || height <= 0 || !CreatePrinterDC(&dc))
        return FALSE;
    void* bits = NULL;
    HBITMAP dib = CreateDib(dc.GetSafeHdc(), width, height, 24, &bits);
    // A set m_pProgress means that a job is already under way, so a second call gives back what it
    // has made and stops.
    if (!dib || m_pProgress) {
        if (dib)
            DeleteObject(dib);
        dc.DeleteDC();
        return FALSE;
    }
    CPrintProgressDlg progress;
    m_pProgress = &progress;
    progress.Create(this);
    progress.Reset();
    progress.SetStatusFormat(10159);
    int total = GetProgressTotal();
    // Keeps the progress total at 1 or more.
    progress.SetTotal(total > 0 ? total : 1);
    progress.ClearCancel();

    HGDIOBJ old = SelectObject(dc.GetSafeHdc(), dib);
    // Only the first page is drawn, since there is one wallpaper.
    PrintPage(&dc, 0, m_rcPrintablePrinter);
    SelectObject(dc.GetSafeHdc(), old);
    BOOL ok = FALSE;
    // After a cancel nothing is saved or set, but the cleanup below still runs and the result is
    // FALSE.
    if (!progress.CancelRequested()) {
        BITMAPINFO header = {};
        header.bmiHeader.biSize = sizeof header.bmiHeader;
        header.bmiHeader.biWidth = width;
        // The positive height declares the rows as stored bottom-up, which has to agree with the
        // bitmap from CreateDib.
        header.bmiHeader.biHeight = height;
        header.bmiHeader.biPlanes = 1;
        header.bmiHeader.biBitCount = 24;
        header.bmiHeader.biCompression = BI_RGB;
        // Bitmap rows are padded to a multiple of 4 bytes. For 1366 x 768 a row of 4098 bytes
        // becomes 4100, and the image 3,148,800 bytes.
        header.bmiHeader.biSizeImage = ((width * 3 + 3) & ~3) * height;
        // GDI may hold drawing calls back in a batch. Flushing completes them before the bits are
        // read directly; otherwise the file could lack the last ones.
        GdiFlush();
        CString path = GetWallpaperPath();
        if (path.IsEmpty() || !SavePictureAsBmp(path, &header, (const BYTE*)bits)) {
            CString text, caption;
            KemGetString(10099, text);
            KemGetString(30100, caption);
            KemMessageBox(this, text, caption, MB_ICONSTOP);
        } else if (!SetWallpaper(path))
            AskUser(10112, MB_ICONSTOP);
        else
            ok = TRUE;
    }
    if (progress.GetSafeHwnd())
        progress.DestroyWindow();
    // The dialog is a local object, so the shared pointer must be cleared before the method
    // returns. It also lets the next job start.
    m_pProgress = NULL;
    DeleteObject(dib);
    dc.DeleteDC();
    // A cancelled or failed run leaves the page marked as modified.
    if (ok)
        SetModified(FALSE);
    return ok;
}

BOOL CWallpaperPageWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_CREATE) {
        BOOL handled = CTmplPrintPageWnd::OnWndMsg(message, wParam, lParam, pResult);
        // Loaded once the base has handled the creation; a layout made before that uses the
        // standard 840 x 800.
        LoadMonitorBitmaps();
        return handled;
    }
    return CTmplPrintPageWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- Views and frame ------------------------------------------------------------

CPrintPageWnd* CWallpaperOperationView::CreatePageWnd()
{
    if (m_pPageWnd)
        return m_pPageWnd;
    CWallpaperPageWnd* page = new CWallpaperPageWnd(m_bMultiPage);
    if (!page->Create(CRect(0, 0, 0, 0), this, 0)) {
        // The page window belongs to the view only when it is returned, so after a failed Create
        // it is deleted here. The view then works with a NULL page.
        delete page;
        return NULL;
    }
    page->SetFrameStyle(0);
    return page;
}

CWallpaperSettingView::CWallpaperSettingView()
{
    // MapTemplateTypeCode keeps 60 as it is, so templates of that type can match this pane.
    m_nTemplateType = 60;
    m_bScreenMode = 1;
}

BOOL CWallpaperSettingView::CreateModeControls()
{
    CreateTemplatesLabel(CRect(7, 13, 205, 29));
    // Without the catalogue the pane cannot offer templates, so the failure is reported before the
    // other controls are made.
    if (!CreateCatalog(7, 29))
        return FALSE;
    CreateCommand(IDC_TMPL_TEXT, 20543);
    CreateCommand(IDC_TMPL_BACKGROUND, 20036);
    m_wndApply.CreateKem(GlossaryText(20026), CPoint(7, 0), 198, this, IDC_WALL_APPLY, KEMBS_LARGEPUSH,
                         KEM_BUTTON_STYLE | WS_TABSTOP);
    tagKemImageListIndex icon = {{NULL, "KEMUIB_ICON16", 16, 16}, 48};
    m_wndApply.SetImage(&icon);
    return TRUE;
}

int CWallpaperSettingView::OnCreateView()
{
    int result = CTmplPrintSettingView::OnCreateView();
    if (result == -1)
        return -1;
    // The base creates the copies and Print controls and goes on positioning them, so they are
    // hidden here, not left out. Apply takes their place.
    for (CWnd* wnd : {(CWnd*)&m_wndCopiesLabel, (CWnd*)&m_wndCopies, (CWnd*)&m_wndPrint})
        if (wnd->GetSafeHwnd())
            wnd->ShowWindow(SW_HIDE);
    CRect client;
    GetClientRect(&client);
    // Places the controls at once instead of waiting for the next WM_SIZE.
    Layout(client.Width(), client.Height());
    return result;
}

void CWallpaperSettingView::Layout(int cx, int cy)
{
    CTmplPrintSettingView::Layout(cx, cy);
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // The catalogue takes the height left over, but at least 10 pixels. With cy = 500 it covers 29
    // to 365, the commands start at 385 and 417, and Apply at 456.
    if (m_wndCatalog.GetSafeHwnd())
        m_wndCatalog.SetWindowPos(NULL, 7, 29, 198, std::max(cy - 164, 10), flags);
    PlaceCommand(IDC_TMPL_TEXT, cx - 138, cy - 115);
    PlaceCommand(IDC_TMPL_BACKGROUND, cx - 138, cy - 83);
    if (m_wndApply.GetSafeHwnd())
        m_wndApply.SetWindowPos(NULL, 7, cy - 44, 0, 0, flags | SWP_NOSIZE);
}

BOOL CWallpaperSettingView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_WALL_APPLY && HIWORD(wParam) == BN_CLICKED) {
        if (CPrintMainFrame* frame = GetPrintMainFrame())
            frame->Print();
        *pResult = 0;
        return TRUE;
    }
    BOOL handled = CTmplPrintSettingView::OnWndMsg(message, wParam, lParam, pResult);
    // The icons follow the base's painting, whose background erase would otherwise cover them. The
    // last number is the distance above the bottom edge: with a height of 500 the tops are at 381
    // and 412, beside the commands at 385 and 417.
    if (message == WM_PAINT)
        PaintPaneIcons(FALSE, {{5, 32, 119}, {8, 32, 88}});
    return handled;
}

BOOL CWallpaperMainFrame::BuildMenus()
{
    return BuildToolBar(FALSE);
}

BOOL CWallpaperMainFrame::ReadPrinterCaps()
{
    CWallpaperPageWnd* page = dynamic_cast<CWallpaperPageWnd*>(GetPageWnd());
    RECT screen;
    if (!page || !page->GetScreenRect(&screen))
        return FALSE;
    int w = screen.right, h = screen.bottom;
    // The screen's size stands in for a printer's, and the same record serves as both arguments.
    // The page window has to exist by now, or the method returns FALSE.
    PRINTERCAPS caps = {w, h, 0, 0, w, h, 100, 100, 0x3B9F, 1, 0};
    page->SetPrinterCaps(&caps, &caps);
    return TRUE;
}

BOOL CWallpaperMainFrame::Print()
{
    CPrintOperationView* view = dynamic_cast<CPrintOperationView*>(GetOperationView());
    // The view passes the call to its page window, whose Print renders and sets the wallpaper.
    return view && view->Print();
}

LRESULT CWallpaperMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // No printer: the frame's own creation, then the screen as "printer".
        LRESULT result = CMainFrame::WindowProc(message, wParam, lParam);
        if (result == -1)
            return -1;
        // This path skips CTmplPrintMainFrame's handling of WM_CREATE, so the toolbar and the
        // capabilities are set up here. The capabilities come after creation because they are
        // stored in the page window.
        BuildMenus();
        ReadPrinterCaps();
        return result;
    }
    case WM_DESTROY:
        // No printer settings to keep.
        return CMainFrame::WindowProc(message, wParam, lParam);
    case WM_WININICHANGE:
        // SetWallpaper's own broadcast also arrives at this frame. Default handling keeps it, like
        // other setting changes, away from the base frames.
        return DefWindowProc(message, wParam, lParam);
    }
    return CTmplPrintMainFrame::WindowProc(message, wParam, lParam);
}
