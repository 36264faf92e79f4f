// CKemFileDialog: the skinned "Save As" dialog. The name is checked as a
// file title, the folder is the current album (or the current folder in the
// folder view; a calendar day without its folder gets one), the location
// must take a file, and an existing file is overwritten only when asked and
// allowed. The browsing values are saved the first time a view inside asks
// to record a choice and written back when the dialog ends.
#include <kemuifrw/filedlg.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/albumdlgs.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include <kemuifrw/fonts.h>
#include <kemlwapi.h>
#include "../core/resources.h"
#include "../dialogs/dlg_layout.h"

namespace {

// The pane's OnWndMsg writes the clicked file's name to control 2000 by number, so a change of
// kIdName has to be made there too.
const UINT kIdName = 2000;
const UINT kIdFormat = 2001;
const UINT kIdOptions = 2002;
const UINT kIdHelp = 9;

} // namespace

// ---- the pane ----

BOOL CKemFileDialog::CTumbnailCatalog::GetApplyButtonName(CString& name) const
{
    // The text follows the popup mode of the browse control, so it has to be asked for again
    // whenever that mode may have changed, as OnKemAlbumTabClick does.
    name = KemFrwText(m_wndBrowse.GetPopupMode() == 1 ? 20352 : 20350);
    return TRUE;
}

BOOL CKemFileDialog::CTumbnailCatalog::GetSelectedCalendarDate(int* year, int* month, int* day)
{
    return m_wndBrowse.GetSelectedCalendarDate(year, month, day);
}

LRESULT CKemFileDialog::CTumbnailCatalog::OnKemAlbumTabClick(WPARAM wParam, LPARAM lParam)
{
    // The base class handles the click first, so the button text below is read from the state
    // after the switch. The button is then fitted to its new text and the pane laid out again
    // around it.
    LRESULT r = CKemThumbnailPaneWnd::OnKemAlbumTabClick(wParam, lParam);
    CString name;
    if (m_wndApply.GetSafeHwnd() && GetApplyButtonName(name)) {
        m_wndApply.SetWindowText(name);
        m_wndApply.AutoExpandProc();
        RecalcLayout();
    }
    return r;
}

void CKemFileDialog::CTumbnailCatalog::OnApply()
{
    CString folder;
    GetSelectedFolder(folder);
    CKemCreateAlbumDlg dlg(this);
    // In album mode the dialog gets the group that the selected folder belongs to, worked out from
    // the album and calendar roots. In folder mode it gets the selected folder itself.
    if (IsAlbumMode()) {
        CString root, calendar;
        KemGetFolderPath(KEM_FOLDER_ALBUMS, root);
        KemGetFolderPath(KEM_FOLDER_CALENDAR, calendar);
        tagKemAlbumPlace place;
        KemFindAlbumPlace(folder, root, calendar, &place);
        dlg.DoModal(1, place.strGroup);
    } else {
        dlg.DoModal(0, folder);
    }
}

BOOL CKemFileDialog::CTumbnailCatalog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Command 1 is handled completely here. The dialog's Save button has the same number, IDOK,
    // but its commands go to the dialog, so the two do not meet.
    if (message == WM_COMMAND && LOWORD(wParam) == 1 && HIWORD(wParam) == BN_CLICKED) {
        OnApply();
        *pResult = 0;
        return TRUE;
    }
    // m_pCatalog is tested before its window handle is compared, as the pane may have no catalog.
    // The click is not used up: it goes on to the base class below.
    if (message == WM_NOTIFY && lParam && ((NMHDR*)lParam)->code == (UINT)NM_CLICK && m_pCatalog &&
        ((NMHDR*)lParam)->hwndFrom == m_pCatalog->GetSafeHwnd()) {
        // A click on a file gives the dialog its name.
        int item = ((NMLISTVIEW*)lParam)->iItem;
        CString name;
        // A click on empty space reports item -1, which gives no item list and leaves the name
        // field as it is.
        LPCITEMIDLIST pidl = item >= 0 ? m_pCatalog->GetItemIDList(item) : nullptr;
        if (pidl && CKemThumbnailCatalogCtrl::GetFileName(name, pidl)) {
            int dot = name.ReverseFind('.');
            // Only the last ending is cut, and a leading dot is kept: "a.b.jpg" becomes "a.b",
            // while ".jpg" stays whole.
            if (dot > 0)
                name = name.Left(dot);
            // This relies on the pane being a direct child of the dialog that owns the name field.
            if (CWnd* dialog = GetParent())
                ::SetDlgItemTextA(dialog->GetSafeHwnd(), 2000, name);
        }
    }
    return CKemThumbnailPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- the dialog ----

CKemFileDialog::CKemFileDialog(CWnd* owner) : CKemFileDialog(FALSE, nullptr, nullptr, 0, nullptr, owner)
{
}

CKemFileDialog::CKemFileDialog(BOOL, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags, LPCSTR filter,
                               CWnd* owner)
    : CKemDialog(KEMUIFRW_IDD_DIALOG, owner), m_dwSavedType(0), m_bSaved(FALSE), m_nCompRatio(0), m_dwHelpID(0),
      m_bOptionState(TRUE)
{
    memset(&m_ofn, 0, sizeof(m_ofn));
    memset(m_szFile, 0, sizeof(m_szFile));
    memset(m_szTitle, 0, sizeof(m_szTitle));
    // The bars become NULs, the form GetPatterns walks: "JPEG|*.jpg||" turns into "JPEG", NUL,
    // "*.jpg", NUL, NUL. The extra NUL closes the list even for a filter that does not end in
    // bars.
    if (filter) {
        m_strFilter = filter;
        for (char& c : m_strFilter)
            if (c == '|')
                c = '\0';
        m_strFilter.push_back('\0');
    }
    m_strDefExt = defaultExtension ? defaultExtension : "";
    CString name = fileName ? fileName : "";
    int slash = name.ReverseFind('\\');
    // "C:\Pics\a.b.jpg" gives the folder "C:\Pics" and the title "a.b". A name without a folder is
    // taken whole as the title, and m_szFile then stays empty.
    if (slash >= 0) {
        m_strInitialFolder = name.Left(slash);
        CString last = name.Mid(slash + 1);
        int dot = last.ReverseFind('.');
        m_strFileTitle = dot >= 0 ? last.Left(dot) : last;
        lstrcpynA(m_szFile, name, sizeof(m_szFile));
    } else {
        m_strFileTitle = name;
    }
    m_ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;   // 76 bytes in the 32-bit build
    m_ofn.Flags = flags | OFN_ENABLESIZING | OFN_ENABLEHOOK;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.nMaxFileTitle = 256;
    // From here on m_ofn points into this object's own strings and buffers. Changing m_strDefExt,
    // m_strInitialFolder or m_strFilter later would leave it with stale pointers unless they are
    // set again.
    m_ofn.lpstrDefExt = m_strDefExt.IsEmpty() ? nullptr : (LPCSTR)m_strDefExt;
    m_ofn.lpstrInitialDir = m_strInitialFolder.IsEmpty() ? nullptr : (LPCSTR)m_strInitialFolder;
    m_ofn.lpstrFilter = m_strFilter.empty() ? nullptr : m_strFilter.c_str();
    m_ofn.lpstrFile = m_szFile;
    m_ofn.lpstrFileTitle = m_szTitle;
}

CKemFileDialog::~CKemFileDialog()
{
}

void CKemFileDialog::OnOption()
{
    CKemJpegSettingDlg dialog(this);
    dialog.SetIndex(m_nCompRatio);
    // The ratio is taken over only on OK; cancelling keeps the earlier one.
    if (dialog.DoModal() == IDOK)
        m_nCompRatio = dialog.GetIndex();
}

int CKemFileDialog::SetCompRatio(int ratio)
{
    int old = m_nCompRatio;
    m_nCompRatio = ratio;
    return old;
}

void CKemFileDialog::GetPatterns(CStringArray& texts, CStringArray& patterns) const
{
    const char* p = m_strFilter.c_str();
    const char* end = p + m_strFilter.size();
    // Reads the filter as pairs of text and pattern, and stops at an empty string or at the end. A
    // text without a pattern is dropped, so both arrays keep the same length and one index fits
    // both.
    while (p < end && *p) {
        const char* text = p;
        p += strlen(p) + 1;
        if (p >= end || !*p)
            break;
        texts.Add(text);
        patterns.Add(p);
        p += strlen(p) + 1;
    }
}

BOOL CKemFileDialog::CreateFolder(CString path)
{
    return KemCreateFolderPath(path);
}

BOOL CKemFileDialog::CreateCalendarFolder(COleDateTime date, CString& out)
{
    CString root;
    // Without a calendar root there is nowhere to put the day's album, so the call fails and the
    // caller keeps its folder.
    if (!KemGetFolderPath(KEM_FOLDER_CALENDAR, root) || root.IsEmpty())
        return FALSE;
    return KemCreateCalendarAlbum(root, date.GetYear(), date.GetMonth(), date.GetDay(), out);
}

BOOL CKemFileDialog::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    KemFrwDialogFrame(this, 20465, 472, 440, true, 17);
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    // WS_EX_CONTROLPARENT lets the dialog's Tab handling step into the controls inside the pane.
    if (m_wndPane.CreateKem(CRect(0, 0, 250, 410), this, (UINT)-1, WS_CHILD | WS_VISIBLE))
        m_wndPane.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    const DWORD label = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
    m_wndNameLabel.Create(KemFrwText(20203), label | WS_GROUP, CRect(263, 30, 400, 44), this);
    m_wndNameLabel.SetFont(font, FALSE);
    m_wndFileName.CreateKem(264, 45, 198, this, kIdName, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL);
    m_wndFileName.SetLimitText(59);
    m_wndFileName.SetWindowText(m_strFileTitle);
    m_wndFormatLabel.Create(KemFrwText(20200), label, CRect(263, 78, 400, 94), this);
    m_wndFormatLabel.SetFont(font, FALSE);
    m_wndFormat.CreateKem(264, 95, 198, this, kIdFormat, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    CStringArray texts, patterns;
    GetPatterns(texts, patterns);
    // The texts are added in filter order, because the selected row is later used as an index into
    // the patterns.
    for (INT_PTR i = 0; i < texts.GetSize(); ++i)
        m_wndFormat.AddString(texts[i]);
    // nFilterIndex counts from 1 and 0 means none given: 3 selects row 2, and both 0 and 1 select
    // row 0. An index beyond the list selects nothing here.
    int index = m_ofn.nFilterIndex > 0 ? (int)m_ofn.nFilterIndex - 1 : 0;
    if (index < m_wndFormat.GetCount())
        m_wndFormat.SetCurSel(index);
    m_wndOptions.CreateKem(KemFrwText(20385), CPoint(388, 127), 74, this, kIdOptions, KEMBS_PUSH,
                           KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndSave.CreateKem(KemFrwText(20463), CPoint(298, 382), 74, this, IDOK, KEMBS_DEFPUSH,
                        KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndCancel.CreateKem(KemFrwText(20071), CPoint(388, 382), 74, this, IDCANCEL, KEMBS_PUSH,
                          KEM_BUTTON_STYLE | WS_TABSTOP | WS_GROUP);
    m_wndHelp.CreateKem("", CPoint(260, 382), 20, this, kIdHelp, KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    tagKemImageListIndex help = {{nullptr, "KEMUIB_ICON16", 16, 16}, 62};
    m_wndHelp.SetImage(&help);
    // Sets the first state of the options button, so it has to come after the format list is
    // filled and the button created.
    OnFormatChanged();
    m_wndFileName.SetFocus();
    // FALSE tells the dialog manager that the focus has been set here. With TRUE it would move the
    // focus to its own choice of control.
    return FALSE;
}

void CKemFileDialog::OnFormatChanged()
{
    CStringArray texts, patterns;
    GetPatterns(texts, patterns);
    int sel = m_wndFormat.GetCurSel();
    // Only the start of the pattern is compared, without regard to case: "*.JPG;*.jpeg" counts as
    // JPEG, "*.bmp;*.jpg" does not. With no row selected, sel is negative and the button is
    // disabled.
    BOOL jpeg = sel >= 0 && sel < patterns.GetSize() && _strnicmp(patterns[sel], "*.jpg", 5) == 0;
    m_wndOptions.EnableWindow(m_bOptionState && jpeg);
}

void CKemFileDialog::Message(const CString& text, UINT style, const char* caption)
{
    KemMessageBox(this, text, caption, MB_OK | style);
}

void CKemFileDialog::OnOK()
{
    CString title;
    m_wndFileName.GetWindowText(title);
    // The check gets a pointer to the title and may change it, so the field is written back before
    // the verdict is acted on. The user then sees the text that was judged.
    BOOL valid = KemIsValidFileTitle(&title);
    m_wndFileName.SetWindowText(title);
    if (!valid) {
        if (title.IsEmpty())
            Message(KemFrwText(10213), MB_ICONEXCLAMATION);
        else
            Message(KemFrwText(10126) + "\n" + KemFrwText(20281), MB_ICONEXCLAMATION);
        return;
    }
    // The ending comes from the chosen format, so a typed one is cut: "trip.jpg" becomes "trip". A
    // dot at position 0 is not taken for an ending.
    int dot = title.ReverseFind('.');
    if (dot > 0)
        title = title.Left(dot);
    // The folder: the current folder in the folder view, else the current
    // album; a calendar day without its folder gets one.
    DWORD type = 0;
    KemGetAlbumValue("AlbumType", &type);
    CString folder;
    KemGetFolderPath(type == 1 ? KEM_FOLDER_CURRENT_FOLDER : KEM_FOLDER_CURRENT_ALBUM, folder);
    DWORD a = ::GetFileAttributesA(folder);
    // Only the album view may get a new folder here. In the folder view a missing folder goes on
    // to the write probe and is reported there.
    if ((a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) && type != 1) {
        CString calendar;
        KemGetFolderPath(KEM_FOLDER_CALENDAR, calendar);
        tagKemAlbumPlace place;
        KemFindAlbumPlace(folder, CString(), calendar, &place);
        CString day;
        int y = 0, m = 0, d = 0;
        // The day selected in the pane comes first. Only when there is none does the date come
        // from the stored album's path, and only for a place of kind 2.
        if (!(m_wndPane.GetSafeHwnd() && m_wndPane.GetSelectedCalendarDate(&y, &m, &d)) && place.nKind == 2) {
            y = place.nYear;
            m = place.nMonth;
            d = place.nDay;
        }
        // A zero in any part means that no day is known. The folder is replaced only when the
        // day's album was really made.
        if (y && m && d && CreateCalendarFolder(COleDateTime(y, m, d, 0, 0, 0), day))
            folder = day;
    }
    char probe[MAX_PATH];
    // With 0 as its number, GetTempFileNameA creates the file, which shows that the folder takes
    // one. The probe therefore has to be deleted afterwards. The test for an empty folder also
    // protects the look at its last character further down.
    if (folder.IsEmpty() || !::GetTempFileNameA(folder, "$$$", 0, probe)) {
        Message(KemFrwText(10170), MB_ICONSTOP);
        return;
    }
    ::DeleteFileA(probe);
    CStringArray texts, patterns;
    GetPatterns(texts, patterns);
    int sel = m_wndFormat.GetCurSel();
    CString pattern = sel >= 0 && sel < patterns.GetSize() ? patterns[sel] : CString("*");
    // "*.jpg;*.jpeg" loses its star, the semicolon is then found at 4, and ".jpg" is added to the
    // path. With no format selected the pattern is "*" and the extension is empty.
    CString extension = pattern.Mid(1);
    int semicolon = extension.Find(';');
    // A drive root such as "D:\" already ends in a backslash and must not get a second one.
    CString path = folder + (folder[folder.GetLength() - 1] == '\\' ? "" : "\\") + title;
    int extensionAt = path.GetLength();
    path += semicolon >= 0 ? extension.Left(semicolon) : extension;
    if (path.GetLength() > MAX_PATH) {
        CString caption;
        GetWindowText(caption);
        Message(GetSystemErrMsg(ERROR_FILENAME_EXCED_RANGE), MB_ICONEXCLAMATION, caption);
        return;
    }
    DWORD existing = ::GetFileAttributesA(path);
    if (existing != INVALID_FILE_ATTRIBUTES) {
        CString shown = path.Mid(path.ReverseFind('\\') + 1);
        CString text;
        // Without OFN_OVERWRITEPROMPT an existing file is refused outright and no question is
        // asked. With it, a read-only file is still refused after the user has said yes.
        if (!(m_ofn.Flags & OFN_OVERWRITEPROMPT)) {
            text.Format(KemFrwText(10081), (LPCSTR)shown);
            Message(text, MB_ICONEXCLAMATION);
            return;
        }
        text.Format(KemFrwText(10082), (LPCSTR)shown);
        if (KemMessageBox(this, text, nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        if (existing & FILE_ATTRIBUTE_READONLY) {
            Message(KemFrwText(10118), MB_ICONSTOP);
            return;
        }
    }
    // The results are written only once every check has passed, so a refused attempt leaves the
    // earlier values alone and the dialog open.
    m_strFilePath = path;
    m_strFileTitle = title;
    lstrcpynA(m_szFile, path, sizeof(m_szFile));
    lstrcpynA(m_szTitle, path.Mid(path.ReverseFind('\\') + 1), sizeof(m_szTitle));
    // Both offsets count from 0. For "D:\Pics\a.jpg" the dot is at 9, so the extension starts at
    // 10, and the file name starts at 8.
    m_ofn.nFileExtension = (WORD)(extension.IsEmpty() ? 0 : extensionAt + 1);
    m_ofn.nFileOffset = (WORD)(path.ReverseFind('\\') + 1);
    // Back to counting from 1; with no format selected, sel is -1 and the index becomes 0.
    m_ofn.nFilterIndex = (DWORD)(sel + 1);
    EndDialog(IDOK);
}

LRESULT CKemFileDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kIdFormat && HIWORD(wParam) == CBN_SELCHANGE) {
            OnFormatChanged();
            return 0;
        }
        if (LOWORD(wParam) == kIdHelp && HIWORD(wParam) == BN_CLICKED) {
            KemHelp(m_hWnd, m_dwHelpID);
            return 0;
        }
        if (LOWORD(wParam) == kIdOptions && HIWORD(wParam) == BN_CLICKED) {
            OnOption();
            return 0;
        }
        break;
    case WM_HELP:
        if (m_dwHelpID)
            KemHelp(m_hWnd, m_dwHelpID);
        return TRUE;
    case WM_KEM_REGISTERLASTFOLDER:
        // The views inside record their choices; the values are given back
        // when the dialog ends, whatever they were (an empty album too).
        if (!m_bSaved) {
            KemGetAlbumValue("CurrentAlbum", m_strSavedAlbum);
            KemGetAlbumValue("CurrentFolder", m_strSavedFolder);
            KemGetAlbumValue("AlbumType", &m_dwSavedType);
            m_bSaved = TRUE;
        }
        return 1;
    case WM_KEM_FOLDERSELECTCHANGED:
        // Passes the change on to the windows inside the dialog, with the dialog's own handle as
        // lParam.
        SendMessageToDescendants(WM_KEM_FOLDERSELECTCHANGED, 0, (LPARAM)m_hWnd);
        return 0;
    // Runs however the dialog is closed. OnOK reads AlbumType while choosing its folder, so the
    // old values may come back only after it has finished.
    case WM_DESTROY:
        if (m_bSaved) {
            KemSetAlbumValue("CurrentAlbum", m_strSavedAlbum);
            KemSetAlbumValue("CurrentFolder", m_strSavedFolder);
            KemSetAlbumValue("AlbumType", m_dwSavedType);
            m_bSaved = FALSE;
        }
        break;
    default:
        break;
    }
    LRESULT r = CKemDialog::WindowProc(message, wParam, lParam);
    // The line is drawn after the base class has painted, or it would be painted over. It stands
    // at x 250, where the pane ends, and leaves 8 pixels free at the top and the bottom.
    if (message == WM_PAINT && m_hWnd) {
        CClientDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(250, 8, 2, client.Height() - 16, RGB(180, 180, 180));
    }
    return r;
}
