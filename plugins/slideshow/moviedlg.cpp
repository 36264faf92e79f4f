// The movie save dialog of Create Movie and its Movie Setting dialog.
#include "slidedlgs.h"
#include "slideshow.h"
#include <kemuifrw/global.h>

namespace {

const int kMovieHelp = 1435;

// Pairs a string number with the choice number stored behind the combo line. Callers exchange only
// the choice number, so the wording or the place of a line can change without touching a saved
// setting.
struct Item {
    UINT text;
    int data;
};
// The defaults 103 and 202 stand at positions 2 and 1 of these tables, and OnInitDialog passes
// those positions as fallbacks. Reordering the lines means changing the fallbacks too.
const Item kRates[8] = {{20374, 101}, {20373, 102}, {20365, 103}, {20368, 104},
                        {20371, 105}, {20366, 106}, {20367, 107}, {20369, 108}};
const Item kSizes[3] = {{30228, 201}, {30229, 202}, {30231, 203}};

// Fills a combo box and selects the item whose data is `preset` (else
// `fallback`).
void Fill(CKemComboBox& combo, const Item* items, int count, int preset, int fallback)
{
    // The fallback is a list position, while `preset` is a choice number. A preset of 0, which the
    // save dialog starts with for the size, matches no item, so position 1 (choice 202) stays
    // selected.
    int select = fallback;
    for (int i = 0; i < count; ++i) {
        int at = combo.AddString(SlideText(items[i].text));
        if (at < 0)
            break;
        combo.SetItemData(at, (DWORD_PTR)items[i].data);
        if (items[i].data == preset)
            select = at;
    }
    combo.SetCurSel(select);
}

// With nothing selected GetCurSel is negative and the earlier choice `keep` is returned.
int Selected(const CKemComboBox& combo, int keep)
{
    int sel = combo.GetCurSel();
    return sel >= 0 ? (int)combo.GetItemData(sel) : keep;
}

} // namespace

// Looks the template up in the module given by SlideInstance, not where MFC would search by
// itself. Each step runs only if the one before succeeded. InitModalIndirect merely notes the
// template; the window comes into being in DoModal, so the resource has to stay loaded until then.
BOOL InitSlideDialog(CDialog* dialog, UINT templateId, CWnd* parent)
{
    HINSTANCE module = SlideInstance();
    HRSRC res = ::FindResourceA(module, MAKEINTRESOURCEA(templateId), (LPCSTR)RT_DIALOG);
    HGLOBAL block = res ? ::LoadResource(module, res) : nullptr;
    const void* form = block ? ::LockResource(block) : nullptr;
    return form && dialog->InitModalIndirect((LPCDLGTEMPLATE)form, parent);
}

// ---- Movie Setting ----

CMovieSettingDlg::CMovieSettingDlg(CWnd* parent) : CKemDialog(), m_nRate(103), m_nSize(202)
{
    InitSlideDialog(this, IDD_MOVIE_SETTING, parent);
}

// Has to be called before DoModal, because OnInitDialog reads the member to preselect the line.
// Returns the choice it replaces.
int CMovieSettingDlg::SetFrameRateItem(int item)
{
    int old = m_nRate;
    m_nRate = item;
    return old;
}

int CMovieSettingDlg::SetFrameSizeItem(int item)
{
    int old = m_nSize;
    m_nSize = item;
    return old;
}

BOOL CMovieSettingDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    static const tagKemImageListIndex caption = {{nullptr, "KEMUIB_ICON16", 0, 0}, 42};
    SetAppIcon(&caption);
    SetWindowPos(nullptr, 0, 0, 370, 180, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    SetWindowText(SlideText(20339));
    const DWORD btn = KEM_BUTTON_STYLE | WS_TABSTOP;
    m_wndOK.CreateKem(SlideText(20378), CPoint(186, 123), 73, this, IDOK, KEMBS_DEFPUSH, btn);
    m_wndCancel.CreateKem(SlideText(20071), CPoint(277, 123), 73, this, IDCANCEL, KEMBS_PUSH, btn);
    m_wndHelp.CreateKem("", CPoint(6, 123), 19, this, 100, KEMBS_PUSH, btn);
    static const tagKemImageListIndex help = {{nullptr, "KEMUIB_ICON16", 0, 0}, 62};
    m_wndHelp.SetImage(&help);
    const DWORD combo = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP;
    m_wndRate.CreateKem(141, 32, 110, this, 101, combo);
    m_wndSize.CreateKem(141, 76, 110, this, 102, combo);
    const DWORD label = WS_CHILD | WS_VISIBLE | SS_NOPREFIX;
    m_wndRateLabel.Create(SlideText(20232), label | SS_RIGHT, CRect(0, 34, 138, 47), this);
    m_wndSizeLabel.Create(SlideText(20234), label | SS_RIGHT, CRect(0, 81, 138, 95), this);
    m_wndUnit.Create(SlideText(20566), label, CRect(262, 38, 370, 60), this);
    Fill(m_wndRate, kRates, 8, m_nRate, 2);
    Fill(m_wndSize, kSizes, 3, m_nSize, 1);
    // Centred last, since the result depends on the size set above.
    CenterWindow();
    return TRUE;
}

void CMovieSettingDlg::OnOK()
{
    // The combos are read before the base class ends the dialog; afterwards their windows are gone
    // and only the members remain for the getters. Cancel never comes here, so it leaves both
    // choices as they were.
    m_nRate = Selected(m_wndRate, m_nRate);
    m_nSize = Selected(m_wndSize, m_nSize);
    CKemDialog::OnOK();
}

BOOL CMovieSettingDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // F1 and the help button (id 100) open the same topic.
    if ((message == WM_COMMAND && LOWORD(wParam) == 100 && HIWORD(wParam) == BN_CLICKED) || message == WM_HELP) {
        KemHelp(m_hWnd, kMovieHelp);
        *pResult = TRUE;
        return TRUE;
    }
    return CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- movie save dialog ----

CMovieSaveDialog::CMovieSaveDialog(LPCSTR fileName, DWORD flags, LPCSTR filter, CWnd* owner)
    : CKemFileDialog(FALSE, nullptr, fileName, flags, filter, owner), m_setting{103, 0}
{
}

BOOL CMovieSaveDialog::OnInitDialog()
{
    // The base class goes first: the controls hidden below must already have windows.
    BOOL result = CKemFileDialog::OnInitDialog();
    // No format to choose and no JPEG setting: the movie's own Options.
    for (CWnd* w : {(CWnd*)&m_wndFormatLabel, (CWnd*)&m_wndFormat, (CWnd*)&m_wndOptions})
        if (w->m_hWnd)
            w->ShowWindow(SW_HIDE);
    // Id 100 is the one WindowProc waits for.
    m_wndMovieOptions.CreateKem(SlideText(20385), CPoint(369, 80), 78, this, 100, KEMBS_PUSH,
                                KEM_BUTTON_STYLE | WS_TABSTOP);
    if (CKemThumbnailCatalogCtrl* catalog = m_wndPane.GetCatalog())
        catalog->SetSupportType(2);
    m_setting = {103, 0};
    return result;
}

void CMovieSaveDialog::OnOptions()
{
    CMovieSettingDlg dialog(this);
    // A cancelled dialog leaves m_setting alone, because the choices are copied back only on IDOK.
    dialog.SetFrameRateItem(m_setting.nRateChoice);
    dialog.SetFrameSizeItem(m_setting.nSizeChoice);
    if (dialog.DoModal() == IDOK)
        m_setting = {dialog.GetFrameRateItem(), dialog.GetFrameSizeItem()};
}

LRESULT CMovieSaveDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == 100 && HIWORD(wParam) == BN_CLICKED) {
        OnOptions();
        return 0;
    }
    return CKemFileDialog::WindowProc(message, wParam, lParam);
}
