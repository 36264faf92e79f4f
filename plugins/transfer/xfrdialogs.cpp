// The transfer's progress dialog with its end state, and the date question.
#include "xfrthread.h"
#include <kemgloss.h>
#include <kemuictl/draw.h>
#include <kemuifrw/global.h>
#include <commctrl.h>

namespace {

// Two dialogs drive this part of a transfer, both laid out in code with pixel positions. The
// progress dialog has two phases split by m_bEnd: while the run lasts, Cancel raises the flag
// m_lCancel; after SetEndState its buttons record a choice, which WaitForEndChoice returns from a
// message loop of its own. The date dialog keeps m_date and the month calendar in step:
// ReadCalendar takes over the selection before a button uses it. Its answer is the code given to
// EndDialog, and the chosen day stays in m_date for the caller.
const UINT kIdHelp = 100;
const UINT kIdBrowse = 101;
const UINT kIdPrevious = 102;
const UINT kIdNext = 103;
const UINT kIdYesAll = 104;
const UINT kIdCalendar = 105;

const tagKemImageListIndex kHelpImage = {{nullptr, "KEMUIB_ICON16", 16, 16}, 62};
const tagKemImageListIndex kAppIcon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 53};

void Help(HWND window, DWORD topic) { KemHelp(window, topic); }

}  // namespace

CString XfrText(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

const DLGTEMPLATE* XfrEmptyTemplate()
{
    // Static, so that the returned pointer stays good after the call. The three zero words are the
    // empty menu, class and title that must follow the header of a dialog template; it has no
    // controls, as OnInitDialog creates them.
    static struct {
        DLGTEMPLATE head;
        WORD menu, cls, title;
    } form = {{DS_MODALFRAME | WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU, 0, 0, 0, 0, 160, 60}, 0, 0, 0};
    return &form.head;
}

//
// CTransferProgressDlg
//

CTransferProgressDlg::CTransferProgressDlg()
    : CKemProgressDlg(XfrText(10208)), m_nBase(0), m_bHalfItem(FALSE), m_bEnd(FALSE), m_nEndChoice(0), m_lCancel(0)
{
}

BOOL CTransferProgressDlg::OnInitDialog()
{
    if (!CKemProgressDlg::OnInitDialog())
        return FALSE;
    SetAppIcon(&kAppIcon);
    SetWindowPos(nullptr, 0, 0, 436, 164, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    m_wndProgress.MoveWindow(87, 39, 262, 22, FALSE);
    m_wndPercent.MoveWindow(87, 18, 262, 18, FALSE);
    m_wndStatus.MoveWindow(90, 70, 310, 32, FALSE);
    // The rectangle is in screen coordinates, which does no harm here because just its width and
    // height are used.
    CRect cancel;
    m_wndCancel.GetWindowRect(&cancel);
    m_wndCancel.MoveWindow(330, 105, cancel.Width(), cancel.Height(), FALSE);
    // Centred after the resize above, since the position depends on the final size.
    CenterWindow();
    ShowWindow(SW_SHOW);   // the form is made hidden
    return TRUE;
}

void CTransferProgressDlg::SetEndState(BOOL cancelled)
{
    // Set first: from here OnOK, OnCancel, F1 and WM_CLOSE record an end choice and no longer act
    // on the run.
    m_bEnd = TRUE;
    // The end texts are longer than a run's status: the whole width.
    m_wndStatus.MoveWindow(20, 68, 396, 34, FALSE);
    SetStatus(XfrText(cancelled ? 10007 : 10207));
    SetWindowText(XfrText(20557));
    m_wndCancel.ShowWindow(SW_HIDE);
    m_wndOK.CreateKem(XfrText(20378), CPoint(336, 104), 80, this, IDOK, KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndHelp.CreateKem("", CPoint(5, 105), 20, this, kIdHelp, KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndHelp.SetImage(&kHelpImage);
    // 218 is half of the dialog's width of 436: the button starts at 140, is 156 wide and so has
    // its middle at 218.
    m_wndBrowse.CreateKem(XfrText(20054), CPoint(218 - 78, 105), 156, this, kIdBrowse, KEMBS_PUSH,
                          KEM_BUTTON_STYLE | WS_TABSTOP);
    SetDefID(IDOK);
    m_wndOK.SetFocus();
    Invalidate();
}

void CTransferProgressDlg::ShowPosition(int position)
{
    m_wndProgress.SetPos(position);
    UpdatePercent(position);
    // Painted at once, so the new numbers show without waiting for a WM_PAINT from the queue.
    m_wndProgress.UpdateWindow();
    m_wndPercent.UpdateWindow();
}

// The first choice wins and later ones are ignored. 0 means that none was made, so a choice must
// be nonzero to end the loop in WaitForEndChoice.
void CTransferProgressDlg::Choose(int choice)
{
    if (!m_nEndChoice)
        m_nEndChoice = choice;
}

void CTransferProgressDlg::OnCancel()
{
    if (m_bEnd) {
        Choose(2);
        return;
    }
    // The flag is shared with the worker thread, hence the interlocked write. It is raised before
    // the base class handles the button.
    InterlockedExchange(&m_lCancel, 1);
    CKemProgressDlg::OnCancel();
}

// During the run this does nothing, so Enter cannot close the dialog under the worker.
void CTransferProgressDlg::OnOK()
{
    if (m_bEnd)
        Choose(1);
}

BOOL CTransferProgressDlg::PreTranslateMessage(MSG* msg)
{
    if (m_bEnd && msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
        Help(m_hWnd, 1073);
        return TRUE;
    }
    return CKemProgressDlg::PreTranslateMessage(msg);
}

LRESULT CTransferProgressDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && m_bEnd) {
        switch (LOWORD(wParam)) {
        case kIdBrowse: Choose(XFR_END_BROWSE); return 0;
        case kIdHelp: Help(m_hWnd, 1073); return 0;
        }
    }
    if (message == WM_CLOSE && m_bEnd) {
        Choose(1);   // closing the finished dialog counts as OK
        return 0;
    }
    return CKemProgressDlg::WindowProc(message, wParam, lParam);
}

// Behaves like a modal loop for a dialog that was created modeless. It ends with the first choice
// or when the window is gone; without a choice the answer is 2, the same as Cancel.
int CTransferProgressDlg::WaitForEndChoice()
{
    MSG msg;
    while (!m_nEndChoice && m_hWnd && ::IsWindow(m_hWnd)) {
        BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        // 0 is WM_QUIT and -1 an error. Either way a quit message is posted again, because this
        // loop has swallowed the one meant for the loop outside.
        if (got <= 0) {
            ::PostQuitMessage(got == 0 ? (int)msg.wParam : 0);
            Choose(2);
            break;
        }
        // F1 is tried before IsDialogMessage, as this loop calls PreTranslateMessage for no other
        // key.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1 && PreTranslateMessage(&msg))
            continue;
        if (::IsDialogMessageA(m_hWnd, &msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return m_nEndChoice ? m_nEndChoice : 2;
}

//
// CSelectDateDlg
//

CSelectDateDlg::CSelectDateDlg(CWnd* owner, const CString& path)
    : CKemDialog(), m_strPath(path), m_date(COleDateTime::GetCurrentTime()), m_hCalendar(nullptr),
      m_hThumb(nullptr), m_nMark(0)
{
    InitModalIndirect(XfrEmptyTemplate(), owner);
}

CSelectDateDlg::~CSelectDateDlg()
{
    // The dialog owns the thumbnail memory; the handle is still null when OnInitDialog never ran.
    if (m_hThumb)
        GlobalFree((HGLOBAL)m_hThumb);
}

INT_PTR CSelectDateDlg::DoModal() { return CKemDialog::DoModal(); }

// Counts in whole months and cuts the day to the length of the new month. 31 January 2024 plus 1:
// 2024 * 12 + 0 + 1 = 24289, which is year 2024, remainder 1, so February with 29 days, and the
// result is 29 February. The time of day becomes midnight.
COleDateTime CSelectDateDlg::AddMonths(const COleDateTime& date, int months)
{
    int month = date.GetYear() * 12 + (date.GetMonth() - 1) + months;
    int year = month / 12, m = month % 12 + 1;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int last = kDays[m - 1] + (m == 2 && (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)));
    return COleDateTime(year, m, std::min(date.GetDay(), last), 0, 0, 0);
}

BOOL CSelectDateDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    SetAppIcon(&kAppIcon);
    SetWindowText(XfrText(20479));
    // The month calendar's window class must be registered before CreateWindowExA can use it.
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_DATE_CLASSES};
    InitCommonControlsEx(&icc);
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);

    // Made with no size, because the size it needs can be asked from the existing window alone.
    // Everything below is placed from that answer.
    m_hCalendar = CreateWindowExA(0, MONTHCAL_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 20, 44,
                                  0, 0, m_hWnd, (HMENU)(UINT_PTR)kIdCalendar, nullptr, nullptr);
    RECT need = {0, 0, 0, 0};
    if (m_hCalendar) {
        ::SendMessageA(m_hCalendar, MCM_GETMINREQRECT, 0, (LPARAM)&need);
        ::SetWindowPos(m_hCalendar, nullptr, 20, 44, need.right, need.bottom, SWP_NOZORDER);
        SYSTEMTIME range[2] = {};
        range[0].wYear = 1970;
        range[0].wMonth = 1;
        range[0].wDay = 1;
        range[1].wYear = 2037;
        range[1].wMonth = 12;
        range[1].wDay = 31;
        ::SendMessageA(m_hCalendar, MCM_SETRANGE, GDTR_MIN | GDTR_MAX, (LPARAM)range);
        // The first selection has to lie inside the range just set, so a clock outside it starts
        // at 1 January 2000.
        if (m_date.GetYear() < 1970 || m_date.GetYear() > 2037)
            m_date = COleDateTime(2000, 1, 1, 0, 0, 0);
        SYSTEMTIME day = {};
        m_date.GetAsSystemTime(day);
        ::SendMessageA(m_hCalendar, MCM_SETCURSEL, 0, (LPARAM)&day);
    }
    // Wider by what the calendar needs beyond its usual 230 pixels.
    int extra = std::max(0, (int)need.right - 230);
    int width = 452 + extra, height = 296;
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
    // Read after the resize, since the buttons are placed from the bottom right corner.
    CRect client;
    GetClientRect(&client);

    m_wndText.Create(XfrText(10209), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, CRect(20, 14, client.right - 20, 38),
                     this);
    m_wndText.SetFont(font, FALSE);
    // WM_PAINT works out the picture's left edge in the same way; change both together, or the
    // name no longer sits under the picture.
    int thumbX = 20 + (int)need.right + 24;
    // Without a backslash ReverseFind gives -1, so Mid starts at 0 and the whole path is shown.
    m_wndName.Create(CString(m_strPath.Mid(m_strPath.ReverseFind('\\') + 1)),
                     WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX | SS_ENDELLIPSIS,
                     CRect(thumbX, 170, thumbX + 160, 188), this);
    m_wndName.SetFont(font, FALSE);

    int below = 44 + (int)need.bottom + 8;
    m_wndPrev.CreateKem("<", CPoint(20, below), 30, this, kIdPrevious, KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndNext.CreateKem(">", CPoint(56, below), 30, this, kIdNext, KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);

    int y = client.bottom - 32;
    // Placed from right to left in steps of 100: 90 for the button and 10 for the gap.
    int x = client.right - 12 - 90;
    m_wndCancel.CreateKem(XfrText(20071), CPoint(x, y), 90, this, IDCANCEL, KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    x -= 100;
    m_wndYesAll.CreateKem(XfrText(20598), CPoint(x, y), 90, this, kIdYesAll, KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    x -= 100;
    m_wndYes.CreateKem(XfrText(20597), CPoint(x, y), 90, this, IDOK, KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndHelp.CreateKem("", CPoint(8, y), 20, this, kIdHelp, KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndHelp.SetImage(&kHelpImage);
    SetDefID(IDOK);

    // 160 x 120 is the size of the cell that WM_PAINT draws into (44 to 164 in height).
    m_hThumb = KemGetThumbnail(m_strPath, CSize(160, 120), 1);
    m_nMark = CKemOverWriteDlg::SetIconFlag(m_strPath);
    CenterWindow();
    return TRUE;
}

// Sets m_date to midnight of the selected day; when the calendar is missing or gives no answer,
// the date stays as it was.
void CSelectDateDlg::ReadCalendar()
{
    SYSTEMTIME day = {};
    if (m_hCalendar && ::SendMessageA(m_hCalendar, MCM_GETCURSEL, 0, (LPARAM)&day))
        m_date = COleDateTime(day.wYear, day.wMonth, day.wDay, 0, 0, 0);
}

void CSelectDateDlg::OnOK()
{
    // Read while the calendar window still exists; the caller takes the date after the dialog has
    // closed.
    ReadCalendar();
    EndDialog(XFR_DATE_YES);
}

void CSelectDateDlg::OnCancel() { EndDialog(IDCANCEL); }

BOOL CSelectDateDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
        Help(m_hWnd, 1075);
        return TRUE;
    }
    return CKemDialog::PreTranslateMessage(msg);
}

LRESULT CSelectDateDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case kIdYesAll:
            ReadCalendar();
            EndDialog(XFR_DATE_YESALL);
            return 0;
        case kIdPrevious:
        case kIdNext: {
            ReadCalendar();
            COleDateTime moved = AddMonths(m_date, LOWORD(wParam) == kIdNext ? 1 : -1);
            // A step out of the calendar's range is dropped: from January 1970 back would be
            // December 1969, so date and selection stay.
            if (moved.GetYear() >= 1970 && moved.GetYear() <= 2037) {
                m_date = moved;
                SYSTEMTIME day = {};
                m_date.GetAsSystemTime(day);
                ::SendMessageA(m_hCalendar, MCM_SETCURSEL, 0, (LPARAM)&day);
            }
            return 0;
        }
        case kIdHelp: Help(m_hWnd, 1075); return 0;
        }
    }
    if (message == WM_PAINT) {
        LRESULT r = CKemDialog::WindowProc(message, wParam, lParam);
        // The skin painted the background; the thumbnail goes on top.
        HDC dc = ::GetDC(m_hWnd);
        // The width of 230 stands in when there is no calendar to ask.
        RECT need = {0, 0, 230, 160};
        if (m_hCalendar)
            ::SendMessageA(m_hCalendar, MCM_GETMINREQRECT, 0, (LPARAM)&need);
        int x = 20 + need.right + 24;
        RECT cell = {x, 44, x + 160, 164};
        if (m_hThumb)
            KemDrawThumbnailImage(dc, &cell, m_hThumb, (DWORD)m_nMark, 1);
        ::ReleaseDC(m_hWnd, dc);
        return r;
    }
    return CKemDialog::WindowProc(message, wParam, lParam);
}
