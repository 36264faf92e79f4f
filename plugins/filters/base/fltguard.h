// The re-entry guard of a pane whose correction runs under a progress
// dialog (Instant Fix, Distortion). The dialog pumps messages while the
// correction runs, so the pane may be asked for a second correction, or be
// destroyed, in the middle of one: the guard knows that a correction runs,
// that the pane went meanwhile, and owns the dialog.
#ifndef IFP_FLTGUARD_H
#define IFP_FLTGUARD_H

#include <windows.h>

class CKemProgressDlg;
class CWnd;

class CFltRunGuard {
public:
    enum {
        // The dialog is made the active window when it opens.
        kActivate = 1,
        // Only positions 1..total step the bar (not every nonzero one).
        kStepWithinTotal = 2,
    };
    // The dialog's title and status glossary ids.
    CFltRunGuard(UINT title, UINT status, DWORD options);
    ~CFltRunGuard();

    BOOL IsRunning() const { return m_bRunning; }
    // TRUE with the last error ERROR_BUSY while a correction runs.
    BOOL Busy() const;
    BOOL IsPaneGone() const { return m_bGone; }
    CKemProgressDlg* Dialog() const { return m_pDialog; }

    // The pane's window is made (again).
    void PaneCreated() { m_bGone = FALSE; }
    // The pane's window goes. While a correction runs, the correction stops
    // at its next step and touches nothing of the pane after that, and the
    // dialog is closed where it was opened: TRUE, the pane leaves what the
    // correction works on to it. Otherwise the dialog is closed: FALSE.
    BOOL PaneDestroyed();
    // Destroys the dialog; TRUE when its Cancel had been pressed.
    BOOL Close();

    // Around a correction.
    void Begin() { m_bRunning = TRUE; }
    void End() { m_bRunning = FALSE; }
    // After End: closes the dialog; TRUE when the correction counts as
    // cancelled (Cancel pressed, or the pane went while it ran).
    BOOL Cancelled() { return Close() || m_bGone; }

    // The progress callback's work for the pane: opens the dialog over it
    // on the first call with a total, steps it; 1 when the correction is
    // to stop.
    int Step(CWnd* pane, int position, int total);

private:
    UINT m_nTitle, m_nStatus;
    DWORD m_dwOptions;
    CKemProgressDlg* m_pDialog;
    BOOL m_bRunning;                // a correction runs (the progress dialog pumps messages)
    BOOL m_bGone;                   // the pane went while a correction ran
};

#endif
