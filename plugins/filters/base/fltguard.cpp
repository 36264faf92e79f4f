// CFltRunGuard: a correction's state and its progress dialog.
#include "fltguard.h"
#include "fltpane.h"
#include <kemuifrw/dialogs.h>

// Step opens the dialog on demand and polls it; PaneDestroyed during a correction only sets
// m_bGone, which the next Step turns into a stop.
CFltRunGuard::CFltRunGuard(UINT title, UINT status, DWORD options)
    : m_nTitle(title), m_nStatus(status), m_dwOptions(options), m_pDialog(nullptr), m_bRunning(FALSE),
      m_bGone(FALSE)
{
}

CFltRunGuard::~CFltRunGuard()
{
    Close();
}

BOOL CFltRunGuard::Busy() const
{
    if (m_bRunning)
        SetLastError(ERROR_BUSY);
    return m_bRunning;
}

BOOL CFltRunGuard::PaneDestroyed()
{
    if (m_bRunning) {
        m_bGone = TRUE;
        return TRUE;
    }
    Close();
    return FALSE;
}

BOOL CFltRunGuard::Close()
{
    return FltCloseProgress(m_pDialog);
}

int CFltRunGuard::Step(CWnd* pane, int position, int total)
{
    if (m_bGone)
        return 1;
    if (total > 0 && !m_pDialog) {
        m_pDialog = FltOpenProgress(pane, m_nTitle, m_nStatus, total);
        if (m_pDialog && (m_dwOptions & kActivate))
            m_pDialog->SetActiveWindow();
    }
    if (!m_pDialog)
        return 0;
    // CheckCancelButton can pump messages and so run PaneDestroyed, which is why m_bGone is read
    // again after the call.
    if (m_pDialog->CheckCancelButton() || m_bGone)
        return 1;
    // With a total of 10, position 11 steps the bar only without kStepWithinTotal; position 0
    // never does.
    const bool step = (m_dwOptions & kStepWithinTotal) ? position > 0 && position <= total : position != 0;
    if (step)
        m_pDialog->StepIt();
    return 0;
}
