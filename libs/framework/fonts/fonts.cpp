// CKemFontComboBox and CKemJpegSettingDlg.
#include <kemuifrw/fonts.h>
#include <kemuifrw/dialogs.h>
#include "../core/resources.h"
#include "../dialogs/dlg_layout.h"
#include <mbstring.h>
#include <string.h>

// Fills a drop-down list with the installed TrueType families and runs a small dialog that picks
// one of three JPEG quality positions. On WM_CREATE the list enumerates the fonts, hangs a heap
// record on each item and selects the default text face through SetFont; the list owns the records
// and FreeList deletes them. The dialog shows its index when it opens and stores the choice only
// in OnOK, so callers set the index before running it.
CKemFontComboBox::CKemFontComboBox()
{
}

CKemFontComboBox::~CKemFontComboBox()
{
    FreeList();
}

LPCSTR CKemFontComboBox::GetWndClassName() const
{
    return "KemFontComboBox";
}

// Gives null when nothing is selected. The list keeps ownership, so the pointer is dead once
// FreeList has run.
_tagFontData* CKemFontComboBox::GetFontData() const
{
    int i = GetCurSel();
    return i >= 0 ? (_tagFontData*)GetItemDataPtr(i) : nullptr;
}

int CALLBACK CKemFontComboBox::EnumFontFamiliesExProc(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type,
                                                      LPARAM self)
{
    CKemFontComboBox* box = (CKemFontComboBox*)self;
    const ENUMLOGFONTEXA* elf = (const ENUMLOGFONTEXA*)lf;
    // A family can be reported once per character set, so a face already listed is skipped;
    // returning 1 keeps the enumeration going.
    if (type != TRUETYPE_FONTTYPE || elf->elfFullName[0] == '@' || lf->lfFaceName[0] == '@' ||
        box->FindStringExact(-1, lf->lfFaceName) >= 0)
        return 1;
    // Finds the first item that sorts after the new name, ignoring case: with Arial and Tahoma
    // listed, Courier New goes in at 1. With no such item it goes to the end.
    int count = box->GetCount(), at = count;
    for (int i = 0; i < count; ++i) {
        CString text;
        box->GetLBText(i, text);
        if (_mbsicmp((const unsigned char*)(LPCSTR)text, elf->elfFullName) > 0) {
            at = i;
            break;
        }
    }
    _tagFontData* data = new _tagFontData();
    data->dwFontType = TRUETYPE_FONTTYPE;
    data->elfex = *elf;
    data->ntmex = *(const NEWTEXTMETRICEXA*)tm;
    COMBOBOXEXITEMA item = {};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
    item.iItem = at;
    item.pszText = (LPSTR)lf->lfFaceName;
    item.lParam = (LPARAM)data;
    if (box->InsertItem(&item) < 0)
        delete data;
    return 1;
}

int CALLBACK CKemFontComboBox::EnumFontFamiliesExProc2(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM self)
{
    CKemFontComboBox* box = (CKemFontComboBox*)self;
    int i = box->FindStringExact(-1, lf->lfFaceName);
    if (i >= 0)
        box->SetCurSel(i);
    return 0;   // the first answer decides
}

void CKemFontComboBox::FillList()
{
    if (!m_maxDropHeight)
        m_maxDropHeight = 250;
    CClientDC dc(this);
    LOGFONTA lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(dc.m_hDC, &lf, (FONTENUMPROCA)EnumFontFamiliesExProc, (LPARAM)this, 0);
    LOGFONTA def;
    GetDefTextFont(&def);
    SetFont(&def);
}

void CKemFontComboBox::FreeList()
{
    for (int i = 0; i < GetCount(); ++i)
        delete (_tagFontData*)GetItemDataPtr(i);
    if (GetCount())
        ResetContent();
}

// Selects the list item for the given face. The result is 1 even when the face is not listed, so
// it tells a caller nothing.
int CKemFontComboBox::SetFont(LOGFONTA* font)
{
    if (!font || !m_hWnd)
        return 1;
    CClientDC dc(this);
    EnumFontFamiliesExA(dc.m_hDC, font, (FONTENUMPROCA)EnumFontFamiliesExProc2, (LPARAM)this, 0);
    return 1;
}

void CKemFontComboBox::GetDefTextFont(LOGFONTA* font)
{
    LOGFONTA lf = {};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lstrcpynA(lf.lfFaceName, KemFrwText(20302), LF_FACESIZE);
    // The stock font's own character set would otherwise narrow the enumeration that SetFont makes
    // with this result.
    lf.lfCharSet = DEFAULT_CHARSET;
    HFONT made = CreateFontIndirectA(&lf);
    if (made) {
        GetObjectA(made, sizeof lf, &lf);
        DeleteObject(made);
    }
    *font = lf;
}

LRESULT CKemFontComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The records are reached through the items, so they are freed before the base class handles
    // the message.
    if (message == WM_DESTROY)
        FreeList();
    LRESULT r = CKemComboBox::WindowProc(message, wParam, lParam);
    if (message == WM_CREATE && r != -1)
        FillList();
    return r;
}

CKemJpegSettingDlg::CKemJpegSettingDlg(CWnd* owner) : CKemDialog(KEMUIFRW_IDD_DIALOG, owner), m_wndQuality(), m_nIndex(1)
{
}

CKemJpegSettingDlg::~CKemJpegSettingDlg()
{
}

int CKemJpegSettingDlg::SetIndex(int index)
{
    int previous = m_nIndex;
    m_nIndex = index;
    return previous;
}

BOOL CKemJpegSettingDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    KemFrwDialogFrame(this, 20286, 321, 180, true, 17);
    m_wndLabel.Create(KemFrwText(20285), WS_CHILD | WS_VISIBLE, CRect(31, 31, 250, 50), this);
    m_wndQuality.CreateKem(31, 51, 250, this, 1001, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    // An item's position is the index callers get, so the order of these three calls matters.
    m_wndQuality.AddString(KemFrwText(20430));
    m_wndQuality.AddString(KemFrwText(20432));
    m_wndQuality.AddString(KemFrwText(20431));
    // An index outside 0 to 2 is shown as 1, but m_nIndex itself stays as it was until OK.
    m_wndQuality.SetCurSel(m_nIndex >= 0 && m_nIndex <= 2 ? m_nIndex : 1);
    m_wndOK.CreateKem(KemFrwText(20378), CPoint(146, 122), 74, this, IDOK, KEMBS_DEFPUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndCancel.CreateKem(KemFrwText(20071), CPoint(236, 122), 74, this, IDCANCEL, KEMBS_PUSH,
                          KEM_BUTTON_STYLE | WS_TABSTOP);
    return TRUE;
}

void CKemJpegSettingDlg::OnOK()
{
    int i = m_wndQuality.GetCurSel();
    if (i >= 0)
        m_nIndex = i;
    EndDialog(IDOK);
}
