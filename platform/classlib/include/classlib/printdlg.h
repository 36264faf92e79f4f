// The system's print dialog: the default printer's names and settings
// without showing anything (GetDefaults), or the dialog itself (DoModal).
#ifndef CLASSLIB_PRINTDLG_H
#define CLASSLIB_PRINTDLG_H

#include <classlib/wnd.h>
#include <commdlg.h>

class CLASSLIB_API CPrintDialog : public CCmdTarget {
    DECLARE_DYNAMIC(CPrintDialog)
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    ~CPrintDialog() override;

    virtual INT_PTR DoModal();
    // Fills the record with the default printer's settings; FALSE when
    // there is no printer.
    BOOL GetDefaults();

    CString GetDeviceName() const;
    CString GetDriverName() const;
    CString GetPortName() const;
    // The settings of the chosen printer (owned by the dialog), or null.
    LPDEVMODEA GetDevMode() const;
    int GetCopies() const;
    // A DC for the chosen printer, owned by the caller; null on failure.
    HDC CreatePrinterDC();

    PRINTDLGA m_pd;

private:
    void FreeHandles();
};

#endif
