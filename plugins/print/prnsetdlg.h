// The printer settings dialog: the printer and its paper, the driver's own
// properties, equal margins, and automatic compensation with its kind.
#ifndef HARDCOPY_PRNSETDLG_H
#define HARDCOPY_PRNSETDLG_H

#include <kemuictl.h>
#include <vector>
#include "prnhelp.h"
#include "pimctrl.h"

// Dialog controls.
enum {
    IDC_PRN_PROPERTIES = 803,
    IDC_PRN_PRINTER = 804,
    IDC_PRN_PAPER = 805,
    IDC_PRN_MARGIN = 806,
    IDC_PRN_COMPENSATION = 811,
    IDC_PRN_PIM = 821,
    IDC_PRN_EXIF = 822,
    IDC_PRN_HELP = 9,
};

class CPrinterSettingsDlg : public CKemDialog {
public:
    typedef PRINTERENTRY PrinterEntry;

    CPrinterSettingsDlg(const DEVMODEA* devMode, BYTE marginEquivalent, CWnd* parent, BYTE autoCompensation,
                        int compensationKind, BOOL openProperties);
    ~CPrinterSettingsDlg() override;

    INT_PTR DoModal() override;

    virtual BOOL GetDevModes(DEVMODEA** devMode, DEVMODEA** pimDevMode);
    virtual BOOL GetPrinterNames(CString* name, CString* port, CString* driver);
    virtual BOOL GetMarginEquivalent(BYTE* margin);
    virtual BOOL GetCompensation(BYTE* enabled, int* kind);
    virtual BOOL GetPrinterKindIndex(int* index);
    virtual BOOL CreateControls();
    virtual BOOL LoadPrinterList();
    virtual BOOL EnumPrinterEntries(std::vector<PrinterEntry>* entries);
    virtual BOOL FillPrinterCombo();
    virtual int FindPaper(short paperId);
    virtual BOOL ShowDriverProperties();
    virtual BOOL CompleteDevMode();
    virtual BOOL LoadPapers();
    virtual BOOL GetPaperNames();
    virtual BOOL GetPaperIds();
    virtual BOOL FillPaperCombo();
    virtual BOOL ReloadPapers();
    virtual int FindPrinter(const char* name);
    virtual void UpdateCompensationControls(BOOL reopen);
    virtual BOOL MakePimDevMode();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // The dialog's current device mode (for tests and the frame).
    const DEVMODEA* GetCurrentDevMode() const { return m_pDevMode; }

protected:
    DEVMODEA* m_pDevMode;
    DEVMODEA* m_pPimDevMode;
    std::vector<PrinterEntry> m_printers;
    std::vector<CString> m_paperNames;
    std::vector<WORD> m_paperIds;
    CString m_strName, m_strPort, m_strDriver;
    BYTE m_bMargin;
    BYTE m_bCompensation;
    int m_nKind;
    BOOL m_bOpenProperties;
    BOOL m_bPrinterOpen;    // the driver settings control is open on the printer
    int m_nPrinterType;     // its printer type (EPDI_TYPE_...)
    CEpdiCtrl m_epdi;
    HBITMAP m_hLogo, m_hLogoMask;
    std::vector<BYTE> m_template;

    CKemStatic m_wndPrinterLabel, m_wndPaperLabel;
    CKemComboBox m_wndPrinter, m_wndPaper;
    CKemPushButton m_wndProperties, m_wndOK, m_wndCancel, m_wndHelp;
    CKemCheckButton m_wndMargin, m_wndCompensation;
    CKemRadioButton m_wndPim, m_wndExif;

    void OnPrinterChosen();
    void OnPaperChosen();
    void PaintLogo(HDC dc);
    void ShowError(UINT id);
    // DocumentProperties on the printer chosen in the list (without a choice
    // the one the device mode names), whose result replaces the device mode
    // on IDOK; the answer, -1 on failure.
    LONG RunDocumentProperties(DWORD mode);
    // DeviceCapabilities of the selected printer; the item count, 0 on failure.
    int PaperCapability(WORD what, std::vector<BYTE>* data, int itemSize);
};

#endif
