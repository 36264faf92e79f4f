// CIFPPaneWnd: the pane every filter is: the record the host gave, the
// title, the two buttons at the bottom and the pane commands passed on to
// the editor.
#include "fltpane.h"
#include <kemgloss.h>
#include <kemuictl/draw.h>
#include <kemuifrw/global.h>
#include <kemuifrw/dialogs.h>
#include <new>

// Runs the child window that hosts a filter's controls, from creation to teardown. CreatePane
// stores the host's record and creates the window; WindowProc then routes its messages, and
// OnCreate takes the title and up to two owner-drawn buttons from that record. Button commands
// come back through OnCommand, which notes the command and sends it to the parent window. The
// button rectangles and the content rectangle are shared by creation, resizing and title painting.
// The free functions at the end fill the host's records and open and close a progress dialog.
CIFPPaneWnd::CIFPPaneWnd(HINSTANCE hResource)
    : CPFltBase(hResource), m_info(), m_pParentWnd(nullptr), m_pRightButton(nullptr), m_pLeftButton(nullptr),
      m_nLastCommand(-1), m_rcContent(0, 0, 0, 0), m_rcRightButton(0, 0, 120, 36), m_rcLeftButton(0, 0, 68, 20),
      m_nTitleFont(-1)
{
}

CIFPPaneWnd::~CIFPPaneWnd()
{
    // During destruction only this class's handlers are reached, not a derived pane's overrides,
    // so a derived pane that needs its own teardown must destroy the window earlier.
    if (GetSafeHwnd())
        DestroyWindow();
    // OnDestroy has already cleared both pointers if a window was destroyed above; these deletes
    // matter when it was not.
    delete m_pRightButton;
    delete m_pLeftButton;
}

// Clears only the fields with a common default. The title and button ids keep what the caller had
// there until FillPaneButtons or the filter sets them.
BOOL CIFPPaneWnd::QueryPane(_tagFltPaneWndInfo* info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SetRectEmpty(&info->rcPane);
    info->dwReserved = 0;
    info->pfnPaintHook = nullptr;
    info->lPaintHookValue = 0;
    return TRUE;
}

HWND CIFPPaneWnd::CreatePane(_tagFltPaneWndInfo* info)
{
    if (!info || GetSafeHwnd()) {
        // One pane at a time.
        SetLastError(info ? ERROR_ALREADY_EXISTS : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Must precede CreateKem: OnCreate runs inside that call and reads the title, button ids and
    // parent from m_info.
    m_info = *info;
    if (!CreateKem(info->rcPane, info->pParentWnd, 0, WS_CHILD | WS_VISIBLE))
        return nullptr;
    m_nLastCommand = -1;
    ShowWindow(SW_SHOW);
    UpdateWindow();
    return GetSafeHwnd();
}

// Having no window counts as success, so a second call does no harm.
BOOL CIFPPaneWnd::DestroyPane()
{
    if (!GetSafeHwnd())
        return TRUE;
    return DestroyWindow();
}

CString CIFPPaneWnd::GetResString(UINT id) const
{
    // Pane commands map to shared button texts; any other id is looked up as a string id itself.
    UINT text = id;
    switch (id) {
    case ID_FLT_APPLY:
    case ID_FLT_APPLY_OBJECT:
        text = 20026;
        break;
    case ID_FLT_SAVE:
        text = 20463;
        break;
    case ID_FLT_CANCEL:
        text = 20071;
        break;
    case ID_FLT_CLOSE:
        text = 20076;
        break;
    }
    CString s;
    KemGetString(text, s);
    return s;
}

// Posted rather than sent, so the calling handler finishes before the cancel is acted on. It then
// takes the same way through OnCommand as a click on the button; the 1 in the high word is not
// read there.
void CIFPPaneWnd::PostCancel()
{
    if (GetSafeHwnd())
        PostMessage(WM_COMMAND, MAKEWPARAM(ID_FLT_CANCEL, 1), 0);
}

void CIFPPaneWnd::CloseWindowByError()
{
    CString text;
    KemGetString(10080, text);
    // A control may hold the mouse when the error strikes; the message box needs it free.
    ReleaseCapture();
    KemMessageBox(this, text, nullptr, MB_ICONHAND);
    PostCancel();
}

// Moves the rectangle by the distance still missing, so its size stays and repeated calls are
// harmless. In a 200 x 300 client a 120 x 36 button moves to (72, 260)-(192, 296).
void CIFPPaneWnd::SetRightBottomRect(int cx, int cy, CRect& rc)
{
    rc.OffsetRect(cx - 8 - rc.right, cy - 4 - rc.bottom);
}

void CIFPPaneWnd::SetLeftBottomRect(int, int cy, CRect& rc)
{
    rc.OffsetRect(8 - rc.left, cy - 4 - rc.bottom);
}

void CIFPPaneWnd::CreateBoldFontIndirect(CFont& font, int size)
{
    LOGFONTA lf = {};
    CFont* base = KemGetFont(nullptr, size, FW_BOLD, FALSE);
    if (base)
        base->GetLogFont(&lf);
    // A negative height asks GDI for the character height without internal leading. The
    // assignments below also give a usable record when there was no base font.
    lf.lfHeight = -size;
    lf.lfWeight = FW_BOLD;
    lf.lfQuality = ANTIALIASED_QUALITY;
    // PaintTitle reuses one CFont for several sizes, and a new font cannot be attached while the
    // old one is.
    font.DeleteObject();
    font.CreateFontIndirect(&lf);
}

int CIFPPaneWnd::OnCreate(LPCREATESTRUCT cs)
{
    m_pParentWnd = cs && cs->hwndParent ? CWnd::FromHandle(cs->hwndParent) : m_info.pParentWnd;
    m_strTitle.Empty();
    if (m_info.nTitleID)
        KemGetString(m_info.nTitleID, m_strTitle);
    // Marks the title as not yet measured; PaintTitle looks for the size at its first paint.
    m_nTitleFont = -1;
    CRect client;
    GetClientRect(&client);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | BS_OWNERDRAW;
    m_rcRightButton.SetRect(0, 0, 120, 36);
    m_rcLeftButton.SetRect(0, 0, 68, 20);
    SetRightBottomRect(client.right, client.bottom, m_rcRightButton);
    SetLeftBottomRect(client.right, client.bottom, m_rcLeftButton);
    if (m_info.nRightButtonID) {
        m_pRightButton = new CKemPushButton;
        // Returning -1 makes window creation fail. The button object stays in its member, where
        // OnDestroy or the destructor frees it.
        if (!m_pRightButton->CreateKem(GetResString(m_info.nRightButtonID), m_rcRightButton.TopLeft(),
                                       m_rcRightButton.Width(), this, m_info.nRightButtonID, KEMBS_LARGEPUSH, style))
            return -1;
        tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 0, 0},
                                     m_info.nRightButtonID == ID_FLT_SAVE ? 17 : 5};
        m_pRightButton->SetImage(&icon);
    }
    if (m_info.nLeftButtonID) {
        m_pLeftButton = new CKemPushButton;
        if (!m_pLeftButton->CreateKem(GetResString(m_info.nLeftButtonID), m_rcLeftButton.TopLeft(),
                                      m_rcLeftButton.Width(), this, m_info.nLeftButtonID, KEMBS_PUSH, style))
            return -1;
    }
    // Starts 8 below the title band and ends 8 above the right button: (4, 48)-(192, 252) in a 200
    // x 300 client.
    m_rcContent.SetRect(4, 48, m_rcRightButton.right, m_rcRightButton.top - 8);
    return 0;
}

void CIFPPaneWnd::OnDestroy()
{
    // Goes through the members' addresses so that they are cleared too; a later CreatePane then
    // starts without stale buttons.
    for (CKemPushButton** b : {&m_pRightButton, &m_pLeftButton}) {
        if (*b) {
            if ((*b)->GetSafeHwnd())
                (*b)->DestroyWindow();
            delete *b;
            *b = nullptr;
        }
    }
}

void CIFPPaneWnd::OnSize(int cx, int cy)
{
    SetRightBottomRect(cx, cy, m_rcRightButton);
    SetLeftBottomRect(cx, cy, m_rcLeftButton);
    const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    // Either button may be absent because its id was zero or because creation has not got that
    // far.
    if (m_pRightButton && m_pRightButton->GetSafeHwnd())
        m_pRightButton->SetWindowPos(nullptr, m_rcRightButton.left, m_rcRightButton.top, 0, 0, flags);
    if (m_pLeftButton && m_pLeftButton->GetSafeHwnd())
        m_pLeftButton->SetWindowPos(nullptr, m_rcLeftButton.left, m_rcLeftButton.top, 0, 0, flags);
    m_rcContent.right = m_rcRightButton.right;
    m_rcContent.bottom = m_rcRightButton.top - 8;
}

void CIFPPaneWnd::PaintBackground(CDC* dc, const RECT& rc)
{
    POINT origin = {0, 0};
    KemDrawBkGround(dc, -1, &rc, &origin);
}

void CIFPPaneWnd::PaintTitle(CDC* dc, const RECT& update)
{
    CRect title(4, 16, m_rcContent.right, 40);
    if (m_strTitle.IsEmpty())
        return;
    CFont font;
    if (m_nTitleFont < 0) {
        // The largest bold size from 18 down whose one line fits.
        m_nTitleFont = 0;
        for (int size = 18; size >= 1; --size) {
            CreateBoldFontIndirect(font, size);
            CFont* old = dc->SelectObject(&font);
            CRect measure(0, 0, 0, 0);
            dc->DrawText(m_strTitle, &measure, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
            // The font must leave the device context before the next round deletes it.
            dc->SelectObject(old);
            if (measure.Width() <= title.Width() && measure.Height() <= title.Height()) {
                m_nTitleFont = size;
                break;
            }
        }
    }
    CRect meet;
    // A size of 0 records that not even size 1 fitted, so the search is not repeated at each
    // paint.
    if (!m_nTitleFont || !meet.IntersectRect(&title, &update))
        return;
    CreateBoldFontIndirect(font, m_nTitleFont);
    CFont* old = dc->SelectObject(&font);
    dc->SetTextColor(RGB(100, 100, 100));
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(m_strTitle, &title, DT_SINGLELINE | DT_NOPREFIX | DT_BOTTOM | DT_LEFT);
    dc->SelectObject(old);
}

void CIFPPaneWnd::DoPaint(CDC* dc)
{
    CRect update;
    dc->GetClipBox(&update);
    PaintTitle(dc, update);
}

void CIFPPaneWnd::OnPaint()
{
    CPaintDC dc(this);
    DoPaint(&dc);
}

BOOL CIFPPaneWnd::OnCommand(UINT id, UINT, HWND)
{
    // Relies on the pane command ids being consecutive from apply to close.
    if (id >= ID_FLT_APPLY && id <= ID_FLT_CLOSE) {
        // The buttons act in the editor.
        m_nLastCommand = (int)id;
        // SendMessage returns only after the parent has handled the command, so m_nLastCommand is
        // set beforehand and is current during that handling.
        if (m_pParentWnd && m_pParentWnd->GetSafeHwnd())
            m_pParentWnd->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        return TRUE;
    }
    return FALSE;
}

LRESULT CIFPPaneWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // The base class sets itself up before any child button is created.
        if (CKemPaneWnd::WindowProc(message, wParam, lParam) == -1)
            return -1;
        return OnCreate((LPCREATESTRUCT)lParam);
    }
    case WM_DESTROY:
        // Buttons go first, then the base class sees the message as well.
        OnDestroy();
        break;
    case WM_SIZE:
        CKemPaneWnd::WindowProc(message, wParam, lParam);
        OnSize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_COMMAND:
        if (OnCommand(LOWORD(wParam), HIWORD(wParam), (HWND)lParam))
            return 0;
        break;
    case WM_HSCROLL:
        // The cast keeps a negative position negative.
        OnHScroll(LOWORD(wParam), (short)HIWORD(wParam), (HWND)lParam);
        return 0;
    case WM_FLT_VIEWUPDATE:
        return OnUpdate(wParam, lParam);
    }
    return CKemPaneWnd::WindowProc(message, wParam, lParam);
}

BOOL FillFilterInfo(PLGFLT_FILTERINFO* info, const FltIdentity& id, HINSTANCE hResource)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->dwIcon = id.dwIcon;
    info->dwKind = id.dwKind;
    info->dwGroup = id.dwGroup;
    info->hResource = hResource;
    info->nNameID = id.nName;
    info->dwReserved2 = 0;
    info->dwFlags = id.dwFlags;
    return TRUE;
}

// info must point to a record; the result is TRUE in every case.
BOOL FillPaneButtons(_tagFltPaneWndInfo* info, HINSTANCE hResource, UINT nTitle)
{
    info->hResource = hResource;
    info->nTitleID = nTitle;
    info->nRightButtonID = ID_FLT_APPLY;
    info->nLeftButtonID = ID_FLT_CANCEL;
    return TRUE;
}

// Returns NULL when the dialog cannot be allocated or created. Otherwise the caller owns it,
// advances it up to total in steps of 1 and ends it with FltCloseProgress.
CKemProgressDlg* FltOpenProgress(CWnd* pane, UINT title, UINT status, int total)
{
    CKemProgressDlg* dlg = new (std::nothrow) CKemProgressDlg(title);
    if (!dlg || !dlg->Create(pane && pane->GetSafeHwnd() ? pane : nullptr)) {
        delete dlg;
        return nullptr;
    }
    CString text;
    KemGetString(status, text);
    dlg->SetStatus(text);
    dlg->SetRange(0, total);
    dlg->SetPos(0);
    dlg->SetStep(1);
    return dlg;
}

void FltDestroyControls(std::initializer_list<CWnd*> controls)
{
    // Only the windows are destroyed; the control objects stay with their owners. Entries must not
    // be null.
    for (CWnd* w : controls)
        if (w->GetSafeHwnd())
            w->DestroyWindow();
}

BOOL FltCloseProgress(CKemProgressDlg*& dialog)
{
    if (!dialog)
        return FALSE;
    // The cancel state is read while the dialog still exists. As the caller's pointer is cleared
    // below, a second call just returns FALSE.
    BOOL cancelled = dialog->CheckCancelButton();
    if (dialog->GetSafeHwnd())
        dialog->DestroyWindow();
    delete dialog;
    dialog = nullptr;
    return cancelled;
}
