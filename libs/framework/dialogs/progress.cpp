// CKemProgressDlg: the modeless progress dialog of long operations on the
// main thread. Every position change and the Cancel query pump the
// thread's messages so the interface stays alive; the owner is disabled
// meanwhile so that nothing re-enters the operation.
#include <kemuifrw/dialogs.h>
#include "../core/resources.h"
#include <stdio.h>

namespace {

const int kWidth = 333;
const int kHeight = 165;
const UINT kIdBar = 1000;

CString TitleFromResource(UINT id)
{
    CString title;
    if (id != 0)
        title.LoadString(id);
    return title.IsEmpty() ? KemFrwText(30100) : title;
}

}  // namespace

CKemProgressDlg::CKemProgressDlg(const char* title)
    : m_wndProgress(1),
      m_strTitle(title ? CString(title) : KemFrwText(30100)),
      m_nLower(0),
      m_nUpper(100),
      m_nStep(10),
      m_bCancelled(FALSE),
      m_bParentDisabled(FALSE),
      m_pOwner(nullptr)
{
}

CKemProgressDlg::CKemProgressDlg(UINT titleId) : CKemProgressDlg((const char*)nullptr)
{
    m_strTitle = TitleFromResource(titleId);
}

CKemProgressDlg::~CKemProgressDlg()
{
    // Within a destructor the call resolves to this class's own DestroyWindow, so an owner
    // disabled by Create is enabled here too.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CKemProgressDlg::Create(CWnd* owner)
{
    m_pOwner = CWnd::GetSafeOwner(owner);
    // Only an owner found enabled is disabled and remembered in m_bParentDisabled; one that was
    // already disabled stays so after the dialog closes.
    if (m_pOwner && m_pOwner->IsWindowEnabled()) {
        m_pOwner->EnableWindow(FALSE);
        m_bParentDisabled = TRUE;
    }
    if (!CKemDialog::Create(KEMUIFRW_IDD_PROGRESS, m_pOwner)) {
        ReEnableParent();
        return FALSE;
    }
    // The form is created hidden; the dialog shows itself over its owner at
    // once, so a long operation is never without its Cancel button.
    if (!IsWindowVisible()) {
        CenterWindow(m_pOwner ? m_pOwner->GetTopLevelParent() : nullptr);
        ShowWindow(SW_SHOW);
        UpdateWindow();
    }
    return TRUE;
}

void CKemProgressDlg::ReEnableParent()
{
    if (m_bParentDisabled && m_pOwner && ::IsWindow(m_pOwner->m_hWnd))
        m_pOwner->EnableWindow(TRUE);
    // With the flag cleared a second call does nothing, so the failure paths and DestroyWindow may
    // each come here without enabling an owner that someone else has disabled in between.
    m_bParentDisabled = FALSE;
}

BOOL CKemProgressDlg::DestroyWindow()
{
    // The owner is enabled while the dialog still exists; destroying the dialog first would make
    // Windows activate some other window, since a disabled owner cannot take the activation.
    ReEnableParent();
    return CKemDialog::DestroyWindow();
}

BOOL CKemProgressDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    SetIcon(KemFrwAppIcon(TRUE), FALSE);
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);

    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    bool ok = m_wndStatus.Create("", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, CRect(14, 14, 315, 50), this) &&
              m_wndPercent.Create("0%", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX, CRect(0, 50, kWidth, 68),
                                  this) &&
              m_wndProgress.CreateKem(WS_CHILD | WS_VISIBLE | 1, CRect(62, 68, 266, 90), this, kIdBar) &&
              m_wndCancel.CreateKem(KemFrwText(20071), CPoint(120, 106), 90, this, IDCANCEL, KEMBS_PUSH,
                                    KEM_BUTTON_STYLE | WS_TABSTOP);
    if (!ok) {
        ReEnableParent();
        return FALSE;
    }
    m_wndStatus.SetFont(font, FALSE);
    m_wndPercent.SetFont(font, FALSE);
    // Range and step come from the members, so values given to SetRange and SetStep before Create
    // take effect here.
    m_wndProgress.SetRange((short)m_nLower, (short)m_nUpper);
    m_wndProgress.SetStep(m_nStep);
    m_wndProgress.SetPos(m_nLower);
    SetWindowText(m_strTitle);
    return TRUE;
}

void CKemProgressDlg::OnCancel()
{
    // The base handler is not called, so the window stays open; the running operation learns of
    // the flag at its next CheckCancelButton.
    m_bCancelled = TRUE;
}

// Enter can arrive as IDOK through IsDialogMessageA; the empty body keeps it from closing the
// dialog.
void CKemProgressDlg::OnOK()
{
}

void CKemProgressDlg::SetStatus(const char* text)
{
    if (m_wndStatus.m_hWnd)
        m_wndStatus.SetWindowText(text ? text : "");
}

void CKemProgressDlg::SetRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
    if (m_wndProgress.m_hWnd)
        m_wndProgress.SetRange((short)lower, (short)upper);
}

int CKemProgressDlg::SetStep(int step)
{
    m_nStep = step;
    return m_wndProgress.m_hWnd ? m_wndProgress.SetStep(step) : 0;
}

int CKemProgressDlg::SetPos(int position)
{
    PumpMessages();
    int previous = m_wndProgress.SetPos(position);
    UpdatePercent(position);
    return previous;
}

int CKemProgressDlg::OffsetPos(int delta)
{
    PumpMessages();
    int previous = m_wndProgress.OffsetPos(delta);
    UpdatePercent(previous + delta);
    return previous;
}

int CKemProgressDlg::StepIt()
{
    PumpMessages();
    int previous = m_wndProgress.StepIt();
    UpdatePercent(previous + m_nStep);
    return previous;
}

BOOL CKemProgressDlg::CheckCancelButton()
{
    PumpMessages();
    return m_bCancelled;
}

// Past a full range the count starts again: 250 in 0..200 gives 125 and shows 25, while exactly
// 100 stays 100. Below the range it wraps from the other side: -50 gives -25 and shows 75.
int CKemProgressDlg::PercentOf(int position, int lower, int upper)
{
    // 64 bits hold the span from INT_MIN to INT_MAX, 4294967295, and its product with 100.
    long long span = (long long)upper - lower;
    long long done = (long long)position - lower;
    // An empty range has nothing to divide by: it counts as complete from lower on and as 0 below
    // it.
    if (span == 0)
        return done >= 0 ? 100 : 0;
    long long percent = done * 100 / span;
    if (percent == 100)
        return 100;
    percent %= 100;
    return (int)(percent < 0 ? percent + 100 : percent);
}

void CKemProgressDlg::UpdatePercent(int position)
{
    if (!m_wndPercent.m_hWnd)
        return;
    char text[16];
    snprintf(text, sizeof text, "%d%c", PercentOf(position, m_nLower, m_nUpper), '%');
    CString shown;
    m_wndPercent.GetWindowText(shown);
    if (shown != text)
        m_wndPercent.SetWindowText(text);
}

void CKemProgressDlg::PumpMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The loop that owns the thread must see it.
            ::PostQuitMessage((int)msg.wParam);
            // Leaving at once matters: the next PeekMessageA would take the reposted WM_QUIT out
            // again, and the loop would never end.
            return;
        }
        // The handle is tested on each turn because a dispatched message may have destroyed the
        // dialog. Messages that IsDialogMessageA has handled, such as Tab between controls, must
        // not be dispatched again.
        if (m_hWnd && ::IsDialogMessageA(m_hWnd, &msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}
