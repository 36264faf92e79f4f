// The progress dialog of a print job. Each job has its own cancel
// request: it is cleared when the job starts and set only by that job's
// Cancel button, so no repaint and no other window's job touches it.
#ifndef HARDCOPY_PRINTJOB_H
#define HARDCOPY_PRINTJOB_H

#include <kemuifrw/dialogs.h>

class CPrintProgressDlg : public CKemProgressDlg {
public:
    // NULL: the product name (glossary 30100) as title.
    explicit CPrintProgressDlg(const char* title = NULL);

    virtual void SetRange(int lower, int upper);
    virtual void SetProgress(int value);
    virtual void Reset();
    virtual BOOL SetTotal(int steps);
    virtual void SetCurrent(int step);
    virtual void Next();
    virtual BOOL SetSubProgress(int percent);
    virtual void SetStatusFormat(UINT id);
    virtual void SetStatusItem(const char* text);
    virtual void ClearCancel();
    // Pumps messages through the Cancel check; TRUE once Cancel was pressed.
    virtual BOOL IsCancelled();
    virtual BOOL PumpAndCheck();
    // The request as it stands, without pumping.
    BOOL CancelRequested() const { return m_bCancelRequest; }

    int GetCurrent() const { return m_nCurrent; }
    int GetTotal() const { return m_nTotal; }

protected:
    int m_nTotal;
    int m_nCurrent;
    UINT m_nStatusFormat;
    int m_nRawLower, m_nRawUpper;
    BOOL m_bCancelRequest;
};

#endif
