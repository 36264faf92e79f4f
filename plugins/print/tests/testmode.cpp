/*
 * Supports the print tests with a simple page window and helpers that drive the user interface and
 * inspect its output. The page window draws and prints through one shared cell calculation, so hit
 * testing, screen and paper agree on where a cell lies. The dialog helpers keep their state in
 * file-level variables and work from thread timers, so they act only while this thread dispatches
 * messages, in PumpUntil or in a dialog's own modal loop. The remaining functions save or measure
 * window pixels, and mark and list print jobs.
 */
#include "testmode.h"
#include <imgutil.h>
#include <printjob.h>
#include <kemuifrw/dialogs.h>
#include <kemgloss.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Lets MFC create the frame from the runtime class that CTestMainFrame::GetChildFrameClass
// returns.
IMPLEMENT_DYNCREATE(CTestChildFrame, CChildFrame)

CPrintPageWnd* CTestOperationView::CreatePageWnd()
{
    CTestPageWnd* page = new CTestPageWnd(1, TRUE);
    page->Create(CRect(0, 0, 100, 100), this, 100);
    page->SetOrientation(DMORIENT_PORTRAIT);
    return page;
}

RECT CTestPageWnd::CellIn(const RECT& printable, int index) const
{
    int width = printable.right - printable.left;
    RECT r = printable;
    // Multiplying before dividing makes neighbouring cells share an edge and the last one end
    // exactly at the right margin: a width of 100 in 3 cells gives edges at 0, 33, 66 and 100.
    r.left = printable.left + width * index / m_nCells;
    r.right = printable.left + width * (index + 1) / m_nCells;
    return r;
}

BOOL CTestPageWnd::GetCellRect(int cell, RECT* rect)
{
    RECT printable;
    // Cells are numbered across pages: with 3 cells per page, cell 7 is index 1 of page 2.
    // Negative numbers need their own test because division truncates towards zero, so -1 / 3
    // would pass as page 0.
    if (!rect || cell < 0 || !GetPrintableRect(cell / m_nCells, &printable))
        return FALSE;
    *rect = CellIn(printable, cell % m_nCells);
    return TRUE;
}

int CTestPageWnd::HitTestCell(int x, int y)
{
    // Searches just the cells of the pages now visible. PtInRect leaves out the right and bottom
    // edges, so a point on a shared edge belongs to the cell on its right.
    for (int cell = m_nFirstPage * m_nCells; cell < (m_nFirstPage + GetVisiblePageCount()) * m_nCells; ++cell) {
        RECT r;
        POINT pt = {x, y};
        if (GetCellRect(cell, &r) && PtInRect(&r, pt))
            return cell;
    }
    return -1;
}

BOOL CTestPageWnd::DrawPageContents(CDC* dc, int slot)
{
    // The slot counts from the first visible page, while cell numbers count from page 0.
    int page = m_nFirstPage + slot;
    for (int i = 0; i < m_nCells; ++i) {
        int cell = page * m_nCells + i;
        RECT r = CellIn(m_rcPrintableScreen, i);
        int image = GetImageAtCell(cell);
        DrawCellFrame(dc, r, image >= 0, IsCellSelected(cell));
        PRINTIMAGE* info = GetImage(image);
        if (info && info->pPreviewBits) {
            RECT picture = {0, 0, info->bmiPreview.bmiHeader.biWidth, info->bmiPreview.bmiHeader.biHeight};
            RECT to;
            FitImageRect(r, picture, &to, nullptr);
            StretchDIBits(dc->GetSafeHdc(), to.left, to.top, to.right - to.left, to.bottom - to.top, 0, 0,
                          picture.right, picture.bottom, info->pPreviewBits, &info->bmiPreview, DIB_RGB_COLORS,
                          SRCCOPY);
        }
    }
    return TRUE;
}

BOOL CTestPageWnd::PrintPageContents(CDC* dc, int page, const RECT& printable)
{
    DrawHeaderFooter(dc, printable, m_nHeaderHeight, page);
    // A picture that fails makes the result FALSE, but the remaining cells are still printed and
    // m_afterPage still runs.
    BOOL ok = TRUE;
    for (int i = 0; i < m_nCells; ++i) {
        int image = GetImageAtCell(page * m_nCells + i);
        if (image < 0)
            continue;
        // Empty cells were skipped above, so progress advances once per picture, in line with
        // GetProgressTotal, which counts images.
        if (m_pProgress) {
            m_pProgress->SetStatusItem(GetImage(image)->strFileName);
            m_pProgress->Next();
        }
        RECT cell = CellIn(printable, i);
        HBITMAP bitmap = GetImageBitmap(image, &cell);
        BITMAPINFO header;
        const BYTE* pixels = nullptr;
        // The bitmap belongs to this loop, so both the failure path and the normal path delete it,
        // the latter only after the pixels have been drawn.
        if (!DibBits(bitmap, &header, &pixels)) {
            if (bitmap)
                DeleteObject(bitmap);
            ok = FALSE;
            continue;
        }
        RECT picture = {0, 0, header.bmiHeader.biWidth, header.bmiHeader.biHeight}, to;
        FitImageRect(cell, picture, &to, nullptr);
        SetStretchBltMode(dc->GetSafeHdc(), HALFTONE);
        StretchDibBanded(dc->GetSafeHdc(), to, picture, pixels, &header, DIB_RGB_COLORS, SRCCOPY, TRUE, TRUE, TRUE);
        DeleteObject(bitmap);
    }
    if (m_afterPage)
        m_afterPage(page);
    return ok;
}

CTestHost::CTestHost()
{
    // Low on the right, away from where other tests drag with the real mouse
    // (their windows lie above y = 480).
    m_wnd.CreateEx(0, AfxRegisterWndClass(0), "hardcopy test", WS_POPUP | WS_VISIBLE, 700, 560, 500, 400, nullptr, 0);
}

CTestHost::~CTestHost()
{
    m_wnd.DestroyWindow();
}

BOOL CTestHost::Place(CPrintPageWnd* page, int width, int height)
{
    RECT r = {0, 0, width, height};
    if (!page->Create(r, &m_wnd, 100))
        return FALSE;
    // Create took the outer size, so the borders are now added: if a width of 500 leaves a client
    // of 484, the new outer width is 2 * 500 - 484 = 516.
    RECT client;
    ::GetClientRect(page->m_hWnd, &client);
    page->SetWindowPos(nullptr, 0, 0, 2 * width - client.right, 2 * height - client.bottom,
                       SWP_NOZORDER | SWP_NOMOVE);
    page->RecalcLayout();
    return TRUE;
}

namespace {
CDialogAnswers* s_answers = nullptr;

BOOL CALLBACK CollectText(HWND child, LPARAM text)
{
    char buffer[512];
    if (GetWindowTextA(child, buffer, sizeof buffer) > 0)
        *(std::string*)text += std::string(buffer) + "\n";
    return TRUE;
}

struct Find {
    HWND found;
};

// A skinned message box of this thread that is up and waits for an answer.
BOOL CALLBACK FindBox(HWND wnd, LPARAM data)
{
    // The permanent map yields the real C++ object, which the dynamic_cast needs, and no temporary
    // wrapper. A box disabled by another modal window above it is passed over.
    CWnd* box = CWnd::FromHandlePermanent(wnd);
    if (box && dynamic_cast<CKemMessageBoxDlg*>(box) && IsWindowVisible(wnd) && IsWindowEnabled(wnd)) {
        ((Find*)data)->found = wnd;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

CDialogAnswers::CDialogAnswers(std::vector<int> answers) : m_answers(std::move(answers))
{
    // The timer callback receives no object pointer, so it finds the instance here; only one
    // CDialogAnswers may therefore exist at a time.
    s_answers = this;
    m_timer = SetTimer(nullptr, 0, 50, Tick);
}

CDialogAnswers::~CDialogAnswers()
{
    KillTimer(nullptr, m_timer);
    s_answers = nullptr;
}

void CALLBACK CDialogAnswers::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    if (!s_answers)
        return;
    Find find = {nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindBox, (LPARAM)&find);
    if (!find.found)
        return;
    std::string text;
    EnumChildWindows(find.found, CollectText, (LPARAM)&text);
    s_answers->m_texts.push_back(text);
    // A box nobody expected is closed too, so a test fails instead of waiting.
    int answer = IDCANCEL;
    if (!s_answers->m_answers.empty()) {
        // Answers are used in order: with {IDYES, IDNO}, the third box gets IDCANCEL.
        answer = s_answers->m_answers.front();
        s_answers->m_answers.erase(s_answers->m_answers.begin());
    }
    // Posted rather than sent, so the timer callback returns before the box handles its button.
    PostMessageA(find.found, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), (LPARAM)GetDlgItem(find.found, answer));
}

bool PumpUntil(std::function<bool()> condition)
{
    // 6000 rounds of at least 10 ms give a limit of about a minute or more.
    for (int i = 0; i < 6000; ++i) {
        if (condition())
            return true;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
    return condition();
}

bool WaitForDefaultPrinter()
{
    return PumpUntil([] {
        CString name, port, driver;
        DEVMODEA* mode = nullptr;
        bool ok = GetDefaultPrinter(name, port, driver, &mode) && name == "PDF";
        // Each poll frees its own DEVMODE; the pointer starts as null, so free is harmless if none
        // was supplied.
        free(mode);
        return ok;
    });
}

namespace {
std::function<bool(CWnd*)> s_matches;
std::function<void(CWnd*)> s_action;
UINT_PTR s_dialogTimer;

BOOL CALLBACK FindMatchingDialog(HWND wnd, LPARAM data)
{
    CWnd* w = CWnd::FromHandlePermanent(wnd);
    if (w && IsWindowVisible(wnd) && s_matches && s_matches(w)) {
        *(CWnd**)data = w;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK DialogTick(HWND, UINT, UINT_PTR, DWORD)
{
    CWnd* found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindMatchingDialog, (LPARAM)&found);
    if (!found)
        return;
    // The timer is stopped and the state cleared before the action runs, because the action may
    // dispatch messages or call WhenDialogShows for a following dialog. Clearing afterwards would
    // wipe that new request.
    KillTimer(nullptr, s_dialogTimer);
    auto action = std::move(s_action);
    s_action = nullptr;
    s_matches = nullptr;
    if (action)
        action(found);
}
}  // namespace

void WhenDialogShows(std::function<bool(CWnd*)> matches, std::function<void(CWnd*)> action)
{
    s_matches = std::move(matches);
    s_action = std::move(action);
    s_dialogTimer = SetTimer(nullptr, 0, 50, DialogTick);
}

CString Fixture(const char* name)
{
    char full[MAX_PATH];
    // Resolved against the current directory, without checking that the file exists.
    GetFullPathNameA(CString("fixtures\\") + name, MAX_PATH, full, nullptr);
    return full;
}

std::string Glossary(UINT id)
{
    CString text;
    KemGetString(id, text);
    return (const char*)text;
}


// Saves the window as it shows on the screen into a BMP file.
void SaveWindow(HWND wnd, const char* path)
{
    RECT r;
    GetWindowRect(wnd, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // A positive height means bottom-up rows, the order a BMP file uses, so the bits can be
    // written unchanged.
    BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB}};
    void* bits = nullptr;
    HBITMAP shot = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, shot);
    // Copies from the screen, so anything covering the window appears in the picture too.
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // GDI may batch the copy; it must be finished before the bits are read directly.
    GdiFlush();
    // Rows are padded to 4 bytes: a width of 5 needs 15 bytes and takes 16.
    DWORD size = ((w * 3 + 3) & ~3) * h;
    BITMAPFILEHEADER file = {0x4D42, (DWORD)(sizeof file + sizeof(BITMAPINFOHEADER) + size), 0, 0,
                             (DWORD)(sizeof file + sizeof(BITMAPINFOHEADER))};
    FILE* f = fopen(path, "wb");
    if (f) {
        fwrite(&file, sizeof file, 1, f);
        fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, f);
        fwrite(bits, size, 1, f);
        fclose(f);
    }
    // A bitmap cannot be deleted while it is selected into a device context.
    SelectObject(memory, old);
    DeleteObject(shot);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}


bool HasPrintQueue()
{
    char name[16] = "";
    return GetEnvironmentVariableA("KEM_PRINT_QUEUE", name, sizeof name) && strcmp(name, "PDF") == 0;
}

std::string JobMark(const char* name)
{
    // Test runs of other build folders share the queue, and their Wine
    // processes may have the same ids: the time of this run's first mark
    // tells them apart.
    static const DWORD started = GetTickCount() % 1000000;
    char mark[96];
    // The time is padded to six digits so that it always splits cleanly from the process id: id 40
    // and time 1234 give kemjob_40001234_ before the name.
    snprintf(mark, sizeof mark, "kemjob_%lu%06lu_%s", (unsigned long)GetCurrentProcessId(), (unsigned long)started,
             name);
    return mark;
}

void ListJob(const char* name, int pages, const char* list)
{
    CreateDirectoryA("out", nullptr);
    // Appends, so the jobs of one run collect in the same list.
    FILE* f = fopen(list, "a");
    if (!f) {
        fprintf(stderr, "cannot list the job %s in %s\n", name, list);
        return;
    }
    fprintf(f, "%s %d %s\n", name, pages, JobMark(name).c_str());
    fclose(f);
}

// A window as it draws itself for WM_PRINTCLIENT (its background and what
// it draws between its controls), and its pixels darker than mid grey
// in a rectangle of it.
int DarkPixels(CWnd* pane, const RECT& area)
{
    CRect client;
    pane->GetClientRect(&client);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    void* bits = nullptr;
    HBITMAP target = CreateDib(memory, client.Width(), client.Height(), 32, &bits);
    HGDIOBJ old = ::SelectObject(memory, target);
    pane->SendMessage(WM_PRINTCLIENT, (WPARAM)memory, PRF_CLIENT | PRF_ERASEBKGND);
    ::GdiFlush();
    int dark = 0;
    for (int y = area.top; y < area.bottom && y < client.Height(); ++y)
        for (int x = area.left; x < area.right && x < client.Width(); ++x) {
            // Rows are stored bottom-up: at height 100, y = 0 reads row 99. At 32 bits a row has
            // no padding. The area is clipped at the right and bottom only, so its left and top
            // must not be negative.
            DWORD p = ((const DWORD*)bits)[(size_t)(client.Height() - 1 - y) * client.Width() + x];
            // Compares the average of the three channels with 128: (200, 100, 50) sums to 350 and
            // counts as dark, while (128, 128, 128) sums to 384 and does not.
            if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128)
                ++dark;
        }
    ::SelectObject(memory, old);
    ::DeleteObject(target);
    ::DeleteDC(memory);
    return dark;
}
