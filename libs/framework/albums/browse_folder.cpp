// CKemBrowseForFolder and its drop-down CKemAlbumSelectCtrl: a folder typed
// into an edit, or an album chosen from an album control or album tree that
// drops down below the face.
#include <kemuifrw/browsefolder.h>
#include <kemuifrw/selectfolder.h>
#include <kemuifrw/global.h>
#include <kemgloss.h>
#include "../core/resources.h"
#include <kemlwapi.h>

// The field shows either a drop-down face or an edit with a browse button, and SetPopupMode swaps
// them over the same space. A folder typed or browsed to goes through SetFolder into the
// drop-down's shell operator, is saved as "CurrentFolder" and is then announced to the owner by a
// posted WM_KEM_FOLDERSELECTCHANGED. When the field itself receives that message it rereads the
// album type, switches mode and passes the message to the drop-down, which closes its popup and
// reloads its folder from the saved values. Saving has to come before announcing, because
// receivers read the saved value and not the message.
IMPLEMENT_DYNCREATE(CKemBrowseForFolder, CKemPaneWnd)

namespace {

// Repeated as a plain 121 in s_browseTip, so the two must change together.
const UINT kIdBrowse = 121;
// Has the same value as IDOK, the command ID that dialog keyboard handling uses for Enter.
const UINT kIdEdit = 1;


// Passed on without a length, so the zero pair has to stay last.
tagKemToolTipID s_browseTip[] = {{121, 20052}, {0, 0}};

} // namespace

// ---- the drop-down ----

CKemAlbumSelectCtrl::CKemAlbumSelectCtrl() : m_pPopup(nullptr), m_nPopupKind(0)
{
}

// The popup goes first, while the window it was created under still exists. The own window is
// destroyed here and not left to the base destructor, where this class's WindowProc override would
// no longer be reached.
CKemAlbumSelectCtrl::~CKemAlbumSelectCtrl()
{
    if (m_pPopup) {
        if (m_pPopup->GetSafeHwnd())
            m_pPopup->DestroyWindow();
        delete m_pPopup;
    }
    if (m_hWnd)
        DestroyWindow();
}

LPCSTR CKemAlbumSelectCtrl::GetWndClassName() const
{
    return "KemAlbumSelectCtrl";
}

// Tells whether the popup's window exists. The popup object outlives its window: after a close
// m_pPopup stays set until the next ShowDropDown or the destructor.
BOOL CKemAlbumSelectCtrl::IsPopupVisible() const
{
    return m_pPopup && ::IsWindow(m_pPopup->GetSafeHwnd());
}

void CKemAlbumSelectCtrl::ShowDropDown()
{
    if (IsPopupVisible())
        return;
    // Left over from an earlier drop whose window is already gone. A new object is made for each
    // drop, so a changed popup kind takes effect here.
    if (m_pPopup) {
        delete m_pPopup;
        m_pPopup = nullptr;
    }
    if (m_nPopupKind == 1) {
        CRect r(10, 10, 210, 400);
        ClientToScreen(&r);
        KeepInWorkArea(r);
        auto* tree = new CKemFolderTree;
        m_pPopup = tree;
        CString path;
        GetFolderPath(path);
        // The start folder is set before the window exists, and the tree is filled only if
        // creation succeeds.
        tree->SetStartFolder(path);
        if (tree->CreateKemPopup(r, this, WS_POPUP | WS_VISIBLE))
            tree->Refresh();
        return;
    }
    CRect client;
    GetClientRect(&client);
    int v = KemGetSystemMetrics(2);
    // v is taken off before the calendar width is worked out and added back after, so the calendar
    // is measured without that strip. A face wider than the result widens the popup.
    int w = CKemDrawCalendar::GetCalenderWidth(210 - v) + v;
    if (client.Width() > w)
        w = client.Width();
    CRect r(10, 10, w, 400);
    ClientToScreen(&r);
    KeepInWorkArea(r);
    CKemAlbumCtrl* popup = m_nPopupKind == 2 ? new CKemAlbumTree : new CKemAlbumCtrl;
    m_pPopup = popup;
    popup->CreateKemPopup(r, this, WS_POPUP | WS_VISIBLE);
}

// Cut to the work area's size, then shifted into it.
void CKemAlbumSelectCtrl::KeepInWorkArea(CRect& r)
{
    RECT work;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    if (r.Width() > work.right - work.left)
        r.right = r.left + (work.right - work.left);
    if (r.Height() > work.bottom - work.top)
        r.bottom = r.top + (work.bottom - work.top);
    if (r.right > work.right)
        r.OffsetRect(work.right - r.right, 0);
    if (r.bottom > work.bottom)
        r.OffsetRect(0, work.bottom - r.bottom);
    if (r.left < work.left)
        r.OffsetRect(work.left - r.left, 0);
    if (r.top < work.top)
        r.OffsetRect(0, work.top - r.top);
}

CString CKemAlbumSelectCtrl::FaceText()
{
    CString text;
    if (m_nPopupKind == 1) {
        GetFolderName(text);
        return text;
    }
    CString current, calendar;
    KemGetFolderPath(KEM_FOLDER_CURRENT_ALBUM, current);
    KemGetFolderPath(KEM_FOLDER_CALENDAR, calendar);
    tagKemAlbumPlace place;
    KemFindAlbumPlace(current, CString(), calendar, &place);
    // A calendar day is shown as a date. The formatter takes the EXIF form, so 5 March 2024 is
    // passed as "2024:03:05 00:00:00".
    if (place.nKind == 2) {
        CString exif;
        exif.Format("%.4d:%.2d:%.2d 00:00:00", place.nYear, place.nMonth, place.nDay);
        return KemGetDateTimeFormat(exif, KEM_DTF_NOTIME);
    }
    CString path = current;
    // Without this, the text after the last backslash would be empty: "D:\Pics\" becomes "D:\Pics"
    // and gives "Pics".
    if (!path.IsEmpty() && path[path.GetLength() - 1] == '\\')
        path = path.Left(path.GetLength() - 1);
    // If the album folder no longer exists, the face stays blank and does not show a stale name.
    DWORD a = ::GetFileAttributesA(path);
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY))
        text = path.Mid(path.ReverseFind('\\') + 1);
    return text;
}

void CKemAlbumSelectCtrl::PaintFace(HDC dc, const RECT& client)
{
    CDC* pDC = CDC::FromHandle(dc);
    pDC->FillSolidRect(&client, RGB(255, 255, 255));
    CFont* old = pDC->SelectObject(KemGetFont(nullptr, 12, 0, FALSE));
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    CRect text = client;
    text.left += 4;
    // DT_NOPREFIX keeps an "&" in an album name from being drawn as an underline, and DT_VCENTER
    // works only together with DT_SINGLELINE.
    pDC->DrawText(FaceText(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    pDC->SelectObject(old);
}

BOOL CKemAlbumSelectCtrl::FaceKey(UINT)
{
    return FALSE;
}

LRESULT CKemAlbumSelectCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEM_FOLDERSELECTCHANGED) {
        // Posted, not sent, so that a popup which is itself the sender can finish its handler
        // before it closes.
        if (IsPopupVisible())
            m_pPopup->PostMessage(WM_CLOSE);
        // The folder-tree kind shows the folder, the others the album.
        CString current;
        if (KemGetAlbumValue(m_nPopupKind == 1 ? "CurrentFolder" : "CurrentAlbum", current) && !current.IsEmpty())
            CKemShellOperator::SetFolder(current);
        Invalidate();
        return 0;
    }
    return CKemDropDownCtrlWnd::WindowProc(message, wParam, lParam);
}

// ---- the field ----

CKemBrowseForFolder::CKemBrowseForFolder()
    : m_pDropDown(new CKemAlbumSelectCtrl), m_nBrowseWidth(64), m_nPopupMode(0)
{
}

// Destroying the field's window takes the drop-down's child window with it, so the object deleted
// afterwards no longer has a live window.
CKemBrowseForFolder::~CKemBrowseForFolder()
{
    if (m_hWnd)
        DestroyWindow();
    delete m_pDropDown;
}

LPCSTR CKemBrowseForFolder::GetWndClassName() const
{
    return "KemBrowseForFolder";
}

BOOL CKemBrowseForFolder::CreateKem(int x, int y, int width, CWnd* parent, UINT id, DWORD style)
{
    // The height of 50 is provisional; WM_CREATE replaces it with that of the tallest child.
    return CKemPaneWnd::CreateKem(CRect(x, y, x + width, y + 50), parent, id, style);
}

BOOL CKemBrowseForFolder::SetFolder(LPCITEMIDLIST folder)
{
    m_folder = CKemShellOperator::CItemIDList(folder);
    if (!m_pDropDown->CKemShellOperator::SetFolder(m_folder))
        return FALSE;
    CString path;
    m_folder.GetPath(path);
    if (m_wndEdit.m_hWnd)
        m_wndEdit.SetWindowText(path);
    return TRUE;
}

BOOL CKemBrowseForFolder::SetFolder(const char* path)
{
    // m_folder and the edit are touched only after the drop-down has accepted the path, so a null
    // or rejected path leaves both as they were.
    if (!path || !m_pDropDown->CKemShellOperator::SetFolder(path))
        return FALSE;
    if (m_wndEdit.m_hWnd)
        m_wndEdit.SetWindowText(path);
    m_folder = m_pDropDown->GetFolder();
    return TRUE;
}

void CKemBrowseForFolder::SetPopupMode(int mode)
{
    // Wraps any number into 0 to 2, negatives included: 4 gives 1, and -1 gives (-1 + 3) % 3 = 2.
    // Before the windows exist only the mode and kind are stored; WM_CREATE calls this again to
    // show the right controls.
    m_nPopupMode = ((mode % 3) + 3) % 3;
    BOOL folderMode = m_nPopupMode == 1;
    // Mode 1 uses the edit and button, so the hidden drop-down keeps the kind it had.
    if (!folderMode)
        m_pDropDown->SetPopupKind(m_nPopupMode);
    if (m_pDropDown->m_hWnd)
        m_pDropDown->ShowWindow(folderMode ? SW_HIDE : SW_SHOW);
    if (m_wndEdit.m_hWnd)
        m_wndEdit.ShowWindow(folderMode ? SW_SHOW : SW_HIDE);
    if (m_wndBrowse.m_hWnd)
        m_wndBrowse.ShowWindow(folderMode ? SW_SHOW : SW_HIDE);
}

BOOL CKemBrowseForFolder::GetSelectedCalendarDate(int* year, int* month, int* day)
{
    // The kind check guards the cast below, since a popup of kind 1 is a folder tree and no album
    // control. The outputs are written only on success.
    if (m_pDropDown->GetPopupKind() != 0 || !m_pDropDown->GetPopup())
        return FALSE;
    CKemDrawCalendar::CDate d;
    if (!static_cast<CKemAlbumCtrl*>(m_pDropDown->GetPopup())->GetSelectedCalendarDate(d))
        return FALSE;
    *year = d.year;
    *month = d.month;
    *day = d.day;
    return TRUE;
}

// Heights are kept, only widths and positions change. At width 300 with a 64 wide button, the edit
// gets 300 - 64 - 8 = 228 and the button starts at 236, leaving a gap of 8.
void CKemBrowseForFolder::Layout(int width)
{
    if (m_pDropDown->m_hWnd) {
        CRect r;
        m_pDropDown->GetWindowRect(&r);
        m_pDropDown->MoveWindow(0, 0, width, r.Height());
    }
    if (m_wndEdit.m_hWnd) {
        CRect r;
        m_wndEdit.GetWindowRect(&r);
        m_wndEdit.MoveWindow(0, 0, width - m_nBrowseWidth - 8, r.Height());
    }
    if (m_wndBrowse.m_hWnd) {
        CRect r;
        m_wndBrowse.GetWindowRect(&r);
        m_wndBrowse.MoveWindow(width - m_nBrowseWidth, 0, m_nBrowseWidth, r.Height());
    }
}

void CKemBrowseForFolder::Message(DWORD error)
{
    CString caption;
    if (CWnd* owner = GetParentOwner())
        owner->GetWindowText(caption);
    KemMessageBox(this, GetSystemErrMsg(error), caption, MB_OK);
}

void CKemBrowseForFolder::OnEnter()
{
    CString text;
    m_wndEdit.GetWindowText(text);
    // A bare "C:" means the current directory on that drive, so it is completed to the root "C:\".
    if (text.GetLength() == 2 && text[1] == ':')
        text += "\\";
    // Checked before SetFolder so that a drive without a medium is reported as not ready and not
    // as a missing path.
    if (!KemIsDriveReady(text)) {
        Message(ERROR_NOT_READY);
        return;
    }
    if (!SetFolder((LPCSTR)text)) {
        Message(ERROR_PATH_NOT_FOUND);
        return;
    }
    CString path;
    m_folder.GetPath(path);
    // The typed text is the fallback when the folder's item list yields no file system path.
    KemSetAlbumValue("CurrentFolder", path.IsEmpty() ? text : path);
    if (CWnd* owner = GetParentOwner())
        owner->PostMessage(WM_KEM_FOLDERSELECTCHANGED, 0, 0);
}

void CKemBrowseForFolder::OnBrowse()
{
    CString text, chosen;
    m_wndEdit.GetWindowText(text);
    {
        // The inner scope ends the wait cursor and the dialog before a message box can appear
        // below. Cancelling leaves the field and the saved folder unchanged.
        CKemWaitCursor wait;
        CKemSelectFolderDlg dlg(text, KEM_SELFOLDER_FOLDER, this);
        if (dlg.DoModal() != IDOK || !dlg.GetFolderPath(chosen))
            return;
    }
    if (!KemIsDriveReady(chosen)) {
        Message(ERROR_NOT_READY);
        return;
    }
    if (!SetFolder((LPCSTR)chosen)) {
        Message(ERROR_PATH_NOT_FOUND);
        return;
    }
    KemSetAlbumValue("CurrentFolder", chosen);
    if (CWnd* owner = GetParentOwner())
        owner->PostMessage(WM_KEM_FOLDERSELECTCHANGED, 0, 0);
}

BOOL CKemBrowseForFolder::PreTranslateMessage(MSG* pMsg)
{
    // Keys other than Esc go to the tab order of the field first.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam != VK_ESCAPE) {
        // Has to come before IsDialogMessage, which would otherwise consume Enter as a press of
        // the default button.
        if (pMsg->wParam == VK_RETURN && pMsg->hwnd == m_wndEdit.m_hWnd) {
            OnEnter();
            return TRUE;
        }
        if (::IsDialogMessageA(m_hWnd, pMsg))
            return TRUE;
    }
    return CKemPaneWnd::PreTranslateMessage(pMsg);
}

BOOL CKemBrowseForFolder::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE: {
        *pResult = DefWindowProc(message, wParam, lParam);
        // Passing -1 on makes window creation fail, so no children are made.
        if (*pResult == -1)
            return TRUE;
        int w = ((CREATESTRUCT*)lParam)->cx;
        m_pDropDown->CreateKem(0, 0, w, this, (UINT)-1,
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP);
        // The edit and the button are created without WS_VISIBLE; SetPopupMode at the end decides
        // which controls show.
        m_wndEdit.CreateKem(0, 0, w - m_nBrowseWidth - 8, this, kIdEdit,
                            WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | ES_AUTOHSCROLL);
        LANGID lang = PRIMARYLANGID(KemGetStringLangID());
        BOOL iconOnly = lang == LANG_GERMAN || lang == LANG_SPANISH || lang == LANG_FRENCH || lang == LANG_ITALIAN;
        m_wndBrowse.CreateKem(iconOnly ? "" : (LPCSTR)KemFrwText(20053), CPoint(w - m_nBrowseWidth, 0), m_nBrowseWidth,
                              this, kIdBrowse, KEMBS_PUSH, (KEM_BUTTON_STYLE & ~WS_VISIBLE) | WS_TABSTOP);
        // With no caption in these four languages, the button gets an icon and a tooltip in its
        // place.
        if (iconOnly) {
            tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 30};
            m_wndBrowse.SetImage(&icon);
            SetToolTipIDTable(s_browseTip);
        }
        int tallest = 0;
        for (CWnd* c : {(CWnd*)m_pDropDown, (CWnd*)&m_wndEdit, (CWnd*)&m_wndBrowse}) {
            CRect r;
            // A child that could not be created is left out of the height. Heights of 24, 22 and
            // 25 give a field 25 high.
            if (c->GetSafeHwnd()) {
                c->GetWindowRect(&r);
                tallest = r.Height() > tallest ? r.Height() : tallest;
            }
        }
        SetWindowPos(nullptr, 0, 0, w, tallest, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetPopupMode(m_nPopupMode);
        return TRUE;
    }
    case WM_SIZE:
        CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        Layout(LOWORD(lParam));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == kIdBrowse) {
            OnBrowse();
            *pResult = 0;
            return TRUE;
        }
        // Notifications from the edit carry its window handle in lParam; only a command without
        // one counts as Enter.
        if (LOWORD(wParam) == kIdEdit && HIWORD(wParam) == 0 && lParam == 0) {
            OnEnter();
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_KEM_FOLDERSELECTCHANGED: {
        DWORD type = 0;
        KemGetAlbumValue("AlbumType", &type);
        // The mode is set before the message is passed on, because the drop-down's kind decides
        // which saved value it reloads and what its face shows.
        SetPopupMode((int)type);
        m_pDropDown->SendMessage(WM_KEM_FOLDERSELECTCHANGED, wParam, lParam);
        *pResult = 0;
        return TRUE;
    }
    default:
        break;
    }
    return CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}
