/*
 * Runs a page window's print job and the progress dialog that goes with it. Print checks disk
 * space and empty pages, writes orientation and copies into the printer settings, opens the device
 * context and sends the pages between StartDoc and EndDoc. Messages are dispatched during the job
 * so that the cancel button works, and the spooler's callback finds the dialog through a map keyed
 * by device context. The dialog lives on Print's stack, so the map entry and m_pProgress must both
 * be cleared before Print returns.
 */
#include "printjob.h"
#include "dialogform.h"
#include "pagewnd.h"
#include "mainframe.h"
#include <fnputil.h>
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <map>

namespace {
const ULONGLONG kPrintSpace = 52428800;  // 50 MiB in the work folder

CString Title(const char* title)
{
    if (title)
        return title;
    CString text;
    KemGetString(30100, text);
    return text;
}

// The job of each printer device context, for the spooler's abort
// procedure (all on the main thread).
std::map<HDC, CPrintProgressDlg*>& Jobs()
{
    static std::map<HDC, CPrintProgressDlg*> jobs;
    return jobs;
}

// Handles messages for every window of the thread, not just the dialog, so other commands can run
// while a job is under way.
void DispatchPending()
{
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

BOOL CALLBACK AbortProc(HDC dc, int code)
{
    DispatchPending();
    // SP_OUTOFDISK only says that the spooler is short of space for now, so printing goes on; any
    // other error code stops it. A device context without a job is not cancelled either.
    if (code != 0 && code != SP_OUTOFDISK)
        return FALSE;
    auto job = Jobs().find(dc);
    return job == Jobs().end() || !job->second->CancelRequested();
}
}  // namespace

CPrintProgressDlg::CPrintProgressDlg(const char* title)
    : CKemProgressDlg((const char*)Title(title)), m_nTotal(0), m_nCurrent(0), m_nStatusFormat(0), m_nRawLower(0),
      m_nRawUpper(100), m_bCancelRequest(FALSE)
{
    // The bar itself stays at 0 to 100. The qualified call is needed because this class's own
    // SetRange only records the raw bounds that SetProgress scales by.
    CKemProgressDlg::SetRange(0, 100);
    SetStep(10);
}

void CPrintProgressDlg::SetRange(int lower, int upper)
{
    m_nRawLower = lower;
    m_nRawUpper = upper;
}

void CPrintProgressDlg::SetProgress(int value)
{
    int span = m_nRawUpper - m_nRawLower;
    // With four steps the raw range is 0 to 400, so value 150, halfway through the second step,
    // gives position 37. An empty range gives 0 instead of a division by zero.
    SetPos(span ? (int)((double)value / span * 100) : 0);
    if (m_wndProgress.GetSafeHwnd())
        m_wndProgress.UpdateWindow();
    // Called for its effect: a press of the cancel button is noted at every progress update.
    IsCancelled();
}

void CPrintProgressDlg::Reset()
{
    SetRange(0, 100);
    SetProgress(0);
    SetStep(1);
}

BOOL CPrintProgressDlg::SetTotal(int steps)
{
    if (steps == 0)
        return FALSE;
    m_nTotal = steps;
    // Each step is 100 units wide, which lets SetSubProgress add a percentage directly to the
    // current step.
    SetRange(0, steps * 100);
    return TRUE;
}

void CPrintProgressDlg::SetCurrent(int step)
{
    m_nCurrent = step;
    SetProgress(step * 100);
}

void CPrintProgressDlg::Next()
{
    SetCurrent(m_nCurrent + 1);
}

BOOL CPrintProgressDlg::SetSubProgress(int percent)
{
    if (percent < 0 || percent > 100)
        return FALSE;
    SetProgress(m_nCurrent * 100 + percent);
    return TRUE;
}

void CPrintProgressDlg::SetStatusFormat(UINT id)
{
    m_nStatusFormat = id;
}

void CPrintProgressDlg::SetStatusItem(const char* text)
{
    CString status = text ? text : "";
    if (m_nStatusFormat) {
        CString format;
        KemGetString(m_nStatusFormat, format);
        FormatWithInsert(format, text ? text : "", &status);
    }
    SetStatus(status);
}

void CPrintProgressDlg::ClearCancel()
{
    m_bCancelRequest = FALSE;
}

BOOL CPrintProgressDlg::IsCancelled()
{
    // Once seen, a cancel sticks until ClearCancel, even after the window is gone.
    if (m_bCancelRequest)
        return TRUE;
    if (GetSafeHwnd() && CheckCancelButton())
        m_bCancelRequest = TRUE;
    return m_bCancelRequest;
}

BOOL CPrintProgressDlg::PumpAndCheck()
{
    DispatchPending();
    return IsCancelled();
}

// ---- The job of a page window ---------------------------------------------------

BOOL CPrintPageWnd::CheckEmptyPages(BOOL templateMode)
{
    int empty = 0;
    for (int page = 0; page < m_nPageCount; ++page)
        empty += IsPageEmpty(page) ? 1 : 0;
    // A window with no pages also passes here, before the test for all pages being empty.
    if (empty == 0)
        return TRUE;
    if (empty == m_nPageCount) {
        AskUser(templateMode ? 10000 : 10149, MB_ICONSTOP);
        return FALSE;
    }
    switch (AskUser(10150, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
        RemoveEmptyPages();
        return TRUE;
    // No keeps the empty pages, and they are printed as well; Cancel gives up the job.
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CPrintPageWnd::PrintPage(CDC* dc, int page, const RECT& printable)
{
    if (page >= m_nPageCount)
        return FALSE;
    return PrintPageContents(dc, page, printable);
}

BOOL CPrintPageWnd::PrintPageContents(CDC*, int, const RECT&)
{
    return FALSE;
}

// FALSE means only that there was no usable device context. A failing EndPage is reported through
// `failed` and `error`, and `printed` is counted up from the caller's value, so all three must be
// initialised.
BOOL CPrintPageWnd::PrintPages(CDC* dc, int* printed, BOOL* failed, int* error)
{
    if (!dc || !dc->GetSafeHdc())
        return FALSE;
    HDC hdc = dc->GetSafeHdc();
    for (int page = 0; page < m_nPageCount; ++page) {
        if (StartPage(hdc) > 0) {
            PrintPage(dc, page, m_rcPrintablePrinter);
            int result = EndPage(hdc);
            if (result < 1) {
                *failed = TRUE;
                *error = result;
                break;
            }
            ++*printed;
        }
        if (m_pProgress && m_pProgress->IsCancelled())
            break;
    }
    return TRUE;
}

BOOL CPrintPageWnd::Print()
{
    if (!HasFreeSpace(kPrintSpace)) {
        ShowStop(10044, GetDrivePart(GetWorkFolder(), FALSE));
        return FALSE;
    }
    if (!CheckEmptyPages(FALSE))
        return FALSE;
    CPrintMainFrame* frame = GetPrintMainFrame();
    if (!frame)
        return FALSE;
    DEVMODEA* mode = NULL;
    frame->GetPrinter(NULL, NULL, NULL, &mode, NULL, NULL, NULL);
    if (mode) {
        if (m_nOrientation == DMORIENT_PORTRAIT || m_nOrientation == DMORIENT_LANDSCAPE) {
            // Done before the device context is created, since that is when a driver reads its
            // settings; it heeds a field only when its dmFields bit is set.
            mode->dmOrientation = m_nOrientation;
            mode->dmFields |= DM_ORIENTATION;
        }
        if (m_nCopies > 0) {
            mode->dmCopies = (short)m_nCopies;
            mode->dmFields |= DM_COPIES;
        }
    }
    CDC dc;
    if (!CreatePrinterDC(&dc)) {
        frame->ShowPrintError(0);
        return FALSE;
    }
    // A job is already running, which can happen because its message loop dispatches commands. The
    // new device context is given back and the first job is left alone.
    if (m_pProgress) {
        frame->DeletePrinterDC(&dc);
        return FALSE;
    }
    CPrintProgressDlg progress;
    m_pProgress = &progress;
    progress.Create(this);
    HDC hdc = dc.GetSafeHdc();
    // Entered before the abort procedure is installed, so its first call already finds the dialog.
    Jobs()[hdc] = &progress;
    SetAbortProc(hdc, AbortProc);
    progress.Reset();
    progress.SetStatusFormat(10165);
    int total = GetProgressTotal();
    // SetTotal refuses 0 and would leave the range unchanged, hence at least one step.
    progress.SetTotal(total > 0 ? total : 1);
    progress.ClearCancel();

    int printed = 0, error = 0;
    BOOL failed = FALSE, ended = TRUE;
    CString name;
    KemGetString(30102, name);
    DOCINFOA doc = {};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = name;
    if (StartDocA(hdc, &doc) < 1) {
        frame->ShowPrintError(0);
    } else {
        if (!PrintPages(&dc, &printed, &failed, &error))
            failed = TRUE;
        // A cancel takes precedence over a failure: the document is aborted either way, but the
        // user who cancelled gets no error message.
        BOOL cancelled = progress.CancelRequested();
        if (cancelled || failed) {
            AbortDoc(hdc);
            if (failed && !cancelled)
                frame->ShowPrintError(error);
        } else {
            // The spooler's last call decides: a document it did not take is
            // not printed, whatever the pages said.
            int end = EndDoc(hdc);
            if (end <= 0) {
                ended = FALSE;
                if (!progress.CancelRequested())
                    frame->ShowPrintError(end);
            }
        }
    }
    // The entry goes before the dialog and the device context do, because Windows may reuse the
    // handle for a later context.
    Jobs().erase(hdc);
    progress.DestroyWindow();
    m_pProgress = NULL;
    frame->DeletePrinterDC(&dc);
    // Every page has to be counted: if one of five could not be started, `printed` is 4 and the
    // result is FALSE even though EndDoc succeeded.
    return ended && printed == m_nPageCount;
}
