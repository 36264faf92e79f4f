// Postcard Print and Album Print: their frames, panes and setting views.
#include "tmplmodes.h"
#include "dialogform.h"
#include "tipdlg.h"

// Supplies what differs between two template print modes on top of a shared settings view and main
// frame. Each view sets its starting template type in its constructor; CreateModeControls then
// builds the controls and ends with Layout, which moves the catalogue and the command buttons with
// the client size. The Postcard view also has a combo box that switches the template type and
// reloads the templates. Both views let the base class handle WM_PAINT before they draw their
// icons.
IMPLEMENT_DYNCREATE(CCardSettingView, CTmplPrintSettingView)
IMPLEMENT_DYNCREATE(CAlbumSettingView, CTmplPrintSettingView)
IMPLEMENT_DYNCREATE(CCardChildFrame, CChildFrame)
IMPLEMENT_DYNCREATE(CAlbumChildFrame, CChildFrame)
IMPLEMENT_DYNCREATE(CCardMainFrame, CTmplPrintMainFrame)
IMPLEMENT_DYNCREATE(CAlbumMainFrame, CTmplPrintMainFrame)

namespace {
const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
}  // namespace

// ---- Postcard -------------------------------------------------------------------

CCardSettingView::CCardSettingView()
{
    // Matches entry 0 of CategoryType, which CreateModeControls selects in the combo box; the
    // three have to change together.
    m_nTemplateType = 21;
}

// Maps a combo box entry to a template type, so entry 1 gives 22. An index outside 0 to 2, such as
// the -1 of no selection, gives 0, which OnWndMsg takes as no change.
int CCardSettingView::CategoryType(int entry)
{
    static const int kTypes[3] = {21, 22, 29};
    return entry >= 0 && entry < 3 ? kTypes[entry] : 0;
}

BOOL CCardSettingView::CreateModeControls()
{
    CreateOrientation();
    CreateTemplatesLabel(CRect(7, 85, 205, 101));
    m_wndCombo.CreateKem(7, 101, 198, this, IDC_TMPL_COMBO, kChild | WS_TABSTOP);
    // The strings go in the order of kTypes, because CategoryType finds the type by position.
    for (UINT name : {20044u, 20249u, 20391u})
        m_wndCombo.AddString(GlossaryText(name));
    m_wndCombo.SetCurSel(0);
    if (!CreateCatalog(7, 125))
        return FALSE;
    CreateCommand(IDC_TMPL_TEXT, 20543);
    CreateCommand(IDC_TMPL_STAMP, 20527);
    CRect client;
    GetClientRect(&client);
    Layout(client.Width(), client.Height());
    return TRUE;
}

void CCardSettingView::OnFirstShow()
{
    COpeningTipDlg(20415, "NoOpeningMsg_Card", this).DoModal();
}

void CCardSettingView::Layout(int cx, int cy)
{
    CTmplPrintSettingView::Layout(cx, cy);
    // The catalogue ends at cy - 135, 20 pixels above the text button: with cy = 600 it is 340
    // high and ends at 465, and the button is placed at 485. Below cy = 270 the height stays at
    // 10.
    if (m_wndCatalog.GetSafeHwnd())
        m_wndCatalog.SetWindowPos(NULL, 7, 125, 198, std::max(cy - 260, 10), SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceCommand(IDC_TMPL_TEXT, cx - 138, cy - 115);
    PlaceCommand(IDC_TMPL_STAMP, cx - 138, cy - 83);
}

BOOL CCardSettingView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_TMPL_COMBO && HIWORD(wParam) == CBN_SELCHANGE) {
        int type = CategoryType(m_wndCombo.GetCurSel());
        // Choosing the type already in use does not reload the templates.
        if (type && type != m_nTemplateType) {
            m_nTemplateType = type;
            ReloadTemplates(FALSE);
        }
        *pResult = 0;
        return TRUE;
    }
    BOOL handled = CTmplPrintSettingView::OnWndMsg(message, wParam, lParam, pResult);
    // Drawn after the base class, whose own painting could otherwise cover the icons. The last
    // numbers, 119 and 88, go with the button offsets 115 and 83 in Layout.
    if (message == WM_PAINT)
        PaintPaneIcons(TRUE, {{5, 32, 119}, {7, 32, 88}});
    return handled;
}

// ---- Album ----------------------------------------------------------------------

CAlbumSettingView::CAlbumSettingView()
{
    m_nTemplateType = 30;
}

BOOL CAlbumSettingView::CreateModeControls()
{
    CreateOrientation();
    CreateTemplatesLabel(CRect(7, 96, 205, 112));
    if (!CreateCatalog(7, 111))
        return FALSE;
    CreateCommand(IDC_TMPL_TEXT, 20543);
    CreateCommand(IDC_TMPL_FRAME, 20229);
    CreateCommand(IDC_TMPL_STAMP, 20527);
    CreateCommand(IDC_TMPL_BACKGROUND, 20036);
    CRect client;
    GetClientRect(&client);
    Layout(client.Width(), client.Height());
    return TRUE;
}

void CAlbumSettingView::OnFirstShow()
{
    COpeningTipDlg(20015, "NoOpeningMsg_Album", this).DoModal();
}

BOOL CAlbumSettingView::LoadTemplates()
{
    // The base class has to fill m_templates first; nRead is then cleared in the entries found
    // there, whatever the result.
    BOOL result = CTmplPrintSettingView::LoadTemplates();
    for (INT_PTR i = 0; i < m_templates.GetSize(); ++i)
        ((TEMPLATE_INFO*)m_templates[i])->nRead = 0;
    return result;
}

void CAlbumSettingView::Layout(int cx, int cy)
{
    CTmplPrintSettingView::Layout(cx, cy);
    // Four buttons take more room than Postcard's two, so 310 is taken off instead of 260. The
    // catalogue ends at cy - 199, again 20 pixels above the first button.
    if (m_wndCatalog.GetSafeHwnd())
        m_wndCatalog.SetWindowPos(NULL, 7, 111, 198, std::max(cy - 310, 10), SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceCommand(IDC_TMPL_TEXT, cx - 138, cy - 179);
    PlaceCommand(IDC_TMPL_FRAME, cx - 138, cy - 147);
    PlaceCommand(IDC_TMPL_STAMP, cx - 138, cy - 116);
    PlaceCommand(IDC_TMPL_BACKGROUND, cx - 138, cy - 83);
}

BOOL CAlbumSettingView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    BOOL handled = CTmplPrintSettingView::OnWndMsg(message, wParam, lParam, pResult);
    if (message == WM_PAINT)
        PaintPaneIcons(TRUE, {{5, 32, 182}, {6, 32, 150}, {7, 32, 119}, {8, 32, 88}});
    return handled;
}

// ---- Frames ---------------------------------------------------------------------

LRESULT CCardMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base call is an argument, so the frame has handled the message before
    // CaptionImageOnCreate runs.
    return CaptionImageOnCreate(message, CTmplPrintMainFrame::WindowProc(message, wParam, lParam), 9);
}

LRESULT CAlbumMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CaptionImageOnCreate(message, CTmplPrintMainFrame::WindowProc(message, wParam, lParam), 5);
}
