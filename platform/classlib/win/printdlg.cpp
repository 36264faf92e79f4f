// CPrintDialog.
#include "winstate.h"

IMPLEMENT_DYNAMIC(CPrintDialog, CCmdTarget)

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
{
    memset(&m_pd, 0, sizeof m_pd);
    m_pd.lStructSize = sizeof m_pd;
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
    m_pd.hwndOwner = pParentWnd->GetSafeHwnd();
    m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog()
{
    FreeHandles();
}

void CPrintDialog::FreeHandles()
{
    if (m_pd.hDevMode)
        ::GlobalFree(m_pd.hDevMode);
    if (m_pd.hDevNames)
        ::GlobalFree(m_pd.hDevNames);
    m_pd.hDevMode = m_pd.hDevNames = nullptr;
}

INT_PTR CPrintDialog::DoModal()
{
    HWND hWndTop = nullptr;
    if (!m_pd.hwndOwner)
        m_pd.hwndOwner = CWnd::GetSafeOwner(nullptr, &hWndTop)->GetSafeHwnd();
    BOOL bResult = ::PrintDlgA(&m_pd);
    if (hWndTop)
        ::EnableWindow(hWndTop, TRUE);
    return bResult ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults()
{
    FreeHandles();
    DWORD dwFlags = m_pd.Flags;
    m_pd.Flags = PD_RETURNDEFAULT;
    m_pd.hDC = nullptr;
    BOOL bResult = ::PrintDlgA(&m_pd);
    m_pd.Flags = dwFlags;
    return bResult;
}

// One of the three names in the DEVNAMES record, or an empty string.
static CString DevName(HGLOBAL hDevNames, int nWhich)
{
    CString s;
    if (!hDevNames)
        return s;
    LPDEVNAMES p = (LPDEVNAMES)::GlobalLock(hDevNames);
    if (p) {
        SIZE_T nSize = ::GlobalSize(hDevNames);
        WORD wOffset = nWhich == 0 ? p->wDeviceOffset : nWhich == 1 ? p->wDriverOffset : p->wOutputOffset;
        // The offset counts characters from the record's start; it must lie
        // inside the block, and the name ends inside it too.
        if (wOffset < nSize) {
            const char* pName = (const char*)p + wOffset;
            size_t nMax = nSize - wOffset;
            size_t n = strnlen(pName, nMax);
            if (n < nMax)
                s = pName;
        }
        ::GlobalUnlock(hDevNames);
    }
    return s;
}

CString CPrintDialog::GetDeviceName() const
{
    return DevName(m_pd.hDevNames, 0);
}

CString CPrintDialog::GetDriverName() const
{
    return DevName(m_pd.hDevNames, 1);
}

CString CPrintDialog::GetPortName() const
{
    return DevName(m_pd.hDevNames, 2);
}

LPDEVMODEA CPrintDialog::GetDevMode() const
{
    if (!m_pd.hDevMode)
        return nullptr;
    // The block does not move while the dialog keeps it; the lock count is
    // given back at once so repeated calls do not pile it up.
    LPDEVMODEA p = (LPDEVMODEA)::GlobalLock(m_pd.hDevMode);
    ::GlobalUnlock(m_pd.hDevMode);
    return p;
}

int CPrintDialog::GetCopies() const
{
    if (m_pd.Flags & PD_USEDEVMODECOPIES) {
        LPDEVMODEA pDevMode = GetDevMode();
        return pDevMode ? pDevMode->dmCopies : -1;
    }
    return m_pd.nCopies;
}

HDC CPrintDialog::CreatePrinterDC()
{
    CString strDevice = GetDeviceName();
    if (strDevice.IsEmpty())
        return nullptr;
    return ::CreateDCA(GetDriverName(), strDevice, nullptr, GetDevMode());
}
