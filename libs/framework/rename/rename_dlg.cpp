// CKemRenameDlg: the single-file and batch forms over a catalogue's
// selection, and the path form that only asks for a name.
#include <kemuifrw/rename.h>
#include <kemuifrw/catalog.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include <kemuifrw/properties.h>
#include <kemgloss.h>
#include <plghub1.h>
#include "../core/resources.h"
#include "../dialogs/dlg_layout.h"
#include "rename_arrow.h"
#include <mbstring.h>
#include <string>

namespace {
// Runs one dialog in two shapes chosen by m_nCount: above 1 it is the batch form, otherwise the
// single form. A DoModal call stores the input, OnInitDialog builds the controls, and WindowProc
// routes their notifications and paints what lies outside them. In the batch form m_records is the
// shared state: SetSort orders it, Refill numbers it in that order and shows it, and OkBatch
// checks the names before a file is touched. OnOK closes the dialog only when OkSingle or OkBatch
// returns TRUE, so a refused name leaves it open for another try.
enum {
    IDC_BYBASE = 2210, IDC_BYDATE = 2211, IDC_FORMAT = 2212, IDC_BASE = 2213, IDC_START = 2214, IDC_DIGITS = 2215,
    IDC_OLDLIST = 2216, IDC_NEWLIST = 2217, IDC_HELPBTN = 2218, IDC_SORTDATE = 1318, IDC_SORTNAME = 1319,
};

void Warn(CWnd* owner, const CString& text, UINT icon = MB_ICONEXCLAMATION)
{
    KemMessageBox(owner, text, nullptr, MB_OK | icon);
}

// atoi reads an empty or non-numeric field as 0, which KemRenameCorrectNumbers treats as out of
// range for the start and for the digits.
int Number(CWnd& edit)
{
    CString text;
    edit.GetWindowText(text);
    return atoi(text);
}

// Writes only when the text differs, because setting an edit's text sends EN_CHANGE and moves the
// caret. The comparison is on text, not value: "01" reads as 1 and is rewritten as "1".
void SetNumber(CWnd& edit, int n)
{
    CString text, now;
    text.Format("%d", n);
    edit.GetWindowText(now);
    if (now != text)
        edit.SetWindowText(text);
}
} // namespace

CKemRenameDlg::CKemRenameDlg(CWnd* owner)
    : CKemDialog(KEMUIFRW_IDD_DIALOG, owner), m_pOwner(owner), m_nCount(0), m_bListReady(FALSE), m_bPathMode(FALSE),
      m_bBusy(FALSE), m_dwLink(0), m_hThumb(nullptr), m_bSortByDate(FALSE), m_dwOverlay(0)
{
}

// The dialog owns the records, made with new in InitBatch, and the thumbnail bitmap, so both go
// here.
CKemRenameDlg::~CKemRenameDlg()
{
    FreeRecords();
    if (m_hThumb)
        DeleteObject(m_hThumb);
}

// Emptying the vector after the deletes leaves no dangling pointers, so InitBatch can call this
// before it fills the list and the destructor can call it again.
void CKemRenameDlg::FreeRecords()
{
    for (tagKemRenameRecord* r : m_records)
        delete r;
    m_records.clear();
}

// Opens the form for a selection. A null array or a count below 1 gives IDCANCEL with nothing
// shown. The items are kept in m_items because the Init methods and OkSingle read them later.
INT_PTR CKemRenameDlg::DoModal(CKemShellOperator::CItemIDList** items, int count)
{
    if (!items || count < 1)
        return IDCANCEL;
    m_items.clear();
    for (int i = 0; i < count; ++i)
        m_items.push_back(*items[i]);
    m_nCount = count;
    CKemThumbnailCatalogCtrl* catalog = dynamic_cast<CKemThumbnailCatalogCtrl*>(m_pOwner);
    // A batch asks once, before the dialog opens, when a picture or its linked sound is read-only:
    // the MoveFileA calls of KemRenameFileList rename such files without a prompt.
    if (count > 1) {
        bool readOnly = false;
        for (auto& item : m_items) {
            CString path, sound;
            item.GetPath(path);
            BOOL linked = catalog ? catalog->GetLinkSoundFilePath(item, sound) : FALSE;
            // INVALID_FILE_ATTRIBUTES has all bits set, so a missing file would pass for a
            // read-only one if it were not ruled out first.
            DWORD a = GetFileAttributesA(path);
            if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY))
                readOnly = true;
            a = linked ? GetFileAttributesA(sound) : INVALID_FILE_ATTRIBUTES;
            if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY))
                readOnly = true;
        }
        if (readOnly && KemMessageBox(m_pOwner, KemFrwText(10070) + "\n" + KemFrwText(10028), nullptr,
                                      MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return IDCANCEL;
    }
    return CKemDialog::DoModal();
}

// Path form: nothing is renamed on disk. OkSingle only works out the new names, and the caller
// fetches them with GetRenamePath or GetRenamePathWithLinkSnd. A non-zero link asks for the
// sound's new name too.
INT_PTR CKemRenameDlg::DoModal(LPCSTR path, DWORD link)
{
    m_nCount = 1;
    m_bPathMode = TRUE;
    m_strPath = path;
    m_dwLink = link;
    return CKemDialog::DoModal();
}

// Sets the folder in which the path form looks for name clashes; null or empty means the folder of
// the path itself. The path handed back keeps its own folder either way.
int CKemRenameDlg::SetRenamePath(LPCSTR folder)
{
    m_strFolder = folder ? folder : "";
    return 0;
}

int CKemRenameDlg::GetRenamePath(CString& path) const
{
    path = m_strNewPath;
    return 1;
}

// The sound is filled in only by the path form with a non-zero link.
int CKemRenameDlg::GetRenamePathWithLinkSnd(CString& path, CString& sound) const
{
    path = m_strNewPath;
    sound = m_strNewSound;
    return 1;
}

// Returns FALSE because the focus is set here; TRUE would let the dialog manager move it to the
// first tab stop.
BOOL CKemRenameDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    if (m_nCount > 1)
        InitBatch();
    else
        InitSingle();
    KemFrwOkCancel(this, m_wndOK, m_wndCancel);
    KemFrwHelpButton(this, m_wndHelp, IDC_HELPBTN);
    CenterWindow();
    if (m_nCount > 1) {
        m_wndBase.SetFocus();
    } else {
        m_wndName.SetFocus();
        m_wndName.SetSel(0, -1);
    }
    return FALSE;
}

// Builds the single form and prepares m_strName, m_hThumb and m_dwOverlay, which WindowProc
// paints.
void CKemRenameDlg::InitSingle()
{
    KemFrwDialogFrame(this, 20446, 430, 268, false, 21);
    if (m_bPathMode) {
        // Without a backslash ReverseFind gives -1, so Mid(0) keeps the whole text.
        m_strName = m_strPath.Mid(m_strPath.ReverseFind('\\') + 1);
    } else if (!m_items.empty()) {
        CKemThumbnailCatalogCtrl::GetFileName(m_strName, m_items[0]);
        CKemThumbnailCatalogCtrl::GetFilePath(m_strPath, m_items[0]);
    }
    m_wndOriginal.CreateKem(KemFrwText(20389), CRect(9, 149, 192, 202), this, (UINT)-1);
    m_wndNewBox.CreateKem(KemFrwText(20354), CRect(216, 149, 419, 202), this, (UINT)-1);
    m_wndName.CreateKem(225, 173, 186, this, (UINT)-1, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL);
    m_wndName.SetLimitText(59);
    m_wndName.SetWindowText(m_strName);
    m_hThumb = KemGetThumbnail(m_strPath, CSize(160, 120), 0);
    // A sound shows the sound mark, a file no plug-in takes the "unsupported" one.
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    sv->InitPluginManager();
    CMediaImportPlgMgr* mgr = sv->GetMediaImportPlgMgrPtr(INFINITE);
    DWORD kind = mgr ? mgr->IsSupported(7, m_strPath, nullptr, 0) : 0;
    sv->Release();
    // With no plug-in manager kind is 0 as well, so the file gets the same mark as an unsupported
    // one.
    m_dwOverlay = kind == 0 ? 5 : kind == 4 ? 2 : 0;
}

// Builds the batch form in a fixed order: first the controls, then one record for each item, then
// the sort that fills both lists. m_bListReady stays FALSE until the end, as setting the edits'
// texts already sends EN_CHANGE.
void CKemRenameDlg::InitBatch()
{
    KemFrwDialogFrame(this, 20447, 390, 400, false, 22);
    m_wndByBase.CreateKem(KemFrwText(20043), CRect(12, 18, 115, 35), this, IDC_BYBASE, 0,
                          KEM_BUTTON_STYLE | WS_GROUP | WS_TABSTOP);
    m_wndByDate.CreateKem(KemFrwText(20499), CRect(12, 43, 115, 76), this, IDC_BYDATE, 0, KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndByBase.SetCheck(1);
    m_wndBase.CreateKem(120, 15, 140, this, IDC_BASE, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL);
    // 54 characters plus the longest suffix, "_" and four digits, make 59, the limit of the single
    // form's name.
    m_wndBase.SetLimitText(54);
    m_wndFormat.CreateKem(120, 48, 140, this, IDC_FORMAT, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    // The index in this list goes to KemRenameMakeNames as dateFormat, so the order here must
    // match the cases of its switch.
    static const UINT formats[] = {20149, 20150, 20147, 20148, 20151, 20152};
    for (UINT f : formats)
        m_wndFormat.AddString(KemFrwText(f));
    char order[4] = "";
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ILDATE, order, sizeof order);
    // LOCALE_ILDATE is "0" for month-day-year, "1" for day-month-year and "2" for year-month-day.
    // These select entries 0, 2 and 4, the two-digit-year forms; a failed query leaves order empty
    // and also selects 4.
    m_wndFormat.SetCurSel(order[0] == '0' ? 0 : order[0] == '1' ? 2 : 4);
    m_wndFormat.EnableWindow(FALSE);
    m_wndLabels[0].Create(KemFrwText(20376), WS_CHILD | WS_VISIBLE | SS_RIGHT, CRect(20, 85, 115, 100), this);
    m_wndStart.CreateKem(120, 80, 92, this, IDC_START, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_NUMBER);
    m_wndStart.SetRange(1, 9999);
    m_wndStart.SetLimitText(4);
    m_wndStart.SetWindowText("1");
    m_wndLabels[1].Create(KemFrwText(20172), WS_CHILD | WS_VISIBLE | SS_RIGHT, CRect(220, 85, 270, 100), this);
    m_wndDigits.CreateKem(275, 80, 92, this, IDC_DIGITS, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_NUMBER);
    m_wndDigits.SetRange(1, 4);
    m_wndDigits.SetLimitText(1);
    m_wndDigits.SetWindowText("4");
    m_wndLabels[2].Create(KemFrwText(20390), WS_CHILD | WS_VISIBLE, CRect(17, 125, 173, 140), this);
    m_wndLabels[3].Create(KemFrwText(20355), WS_CHILD | WS_VISIBLE, CRect(211, 125, 375, 140), this);
    DWORD listStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
    m_wndOld.CreateKem(CRect(17, 144, 187, 309), this, IDC_OLDLIST, listStyle);
    m_wndNew.CreateKem(CRect(211, 144, 380, 309), this, IDC_NEWLIST, listStyle);
    static tagKemImageListIndex sortDate = {{nullptr, "KEMUIB_TOOLBTN", 0, 0}, 26};
    static tagKemImageListIndex sortName = {{nullptr, "KEMUIB_TOOLBTN", 0, 0}, 27};
    m_wndSortDate.CreateKem(&sortDate, 17 + 70, 308 + 3, this, IDC_SORTDATE, KEM_BUTTON_STYLE);
    m_wndSortName.CreateKem(&sortName, 17 + 106, 308 + 3, this, IDC_SORTNAME, KEM_BUTTON_STYLE);

    CKemThumbnailCatalogCtrl* catalog = dynamic_cast<CKemThumbnailCatalogCtrl*>(m_pOwner);
    FreeRecords();
    for (auto& item : m_items) {
        tagKemRenameRecord* r = new tagKemRenameRecord();
        CKemThumbnailCatalogCtrl::GetFileName(r->strName, item);
        CKemThumbnailCatalogCtrl::GetFilePath(r->strPath, item);
        // Zero stands for "no date": KemRenameSort puts such a record after the dated ones, and
        // KemRenameMakeNames falls back to the file's creation time.
        r->date = COleDateTime(0.0);
        CString text;
        // Only the date text is wanted here, hence the 1 x 1 size.
        HBITMAP thumb = KemGetThumbnailAndCreatedDate(r->strPath, text, CSize(1, 1), 1);
        if (thumb)
            GlobalFree((HGLOBAL)thumb);
        KemExifDateToText(text, &r->date);
        // The catalogue knows the sound of its own items; under another owner the sound is found
        // from the picture's path.
        if (catalog)
            r->dwLinked = catalog->GetLinkSoundFilePath(item, r->strSound) ? 0x20 : 0;
        else {
            r->strSound = CKemThumbnailCatalogCtrl::LinkSoundPath(r->strPath);
            r->dwLinked = KemImageHasLinkSound(r->strPath) ? 0x20 : 0;
        }
        m_records.push_back(r);
    }
    SetSort();
    m_bListReady = TRUE;
}

// Numbers follow the record order, so a new sort gives the files other numbers, and Refill must
// run after it.
int CKemRenameDlg::SetSort()
{
    KemRenameSort(m_records, m_bSortByDate);
    Refill();
    return 1;
}

// Recomputes the new names from the current fields and rewrites both lists. Row i of each list is
// m_records[i], which lets the selection be mirrored by index.
void CKemRenameDlg::Refill()
{
    if (!m_wndOld.m_hWnd)
        return;
    CString base;
    m_wndBase.GetWindowText(base);
    // -1 tells KemRenameMakeNames to use the typed base name instead of a date.
    int format = m_wndByDate.GetCheck() ? m_wndFormat.GetCurSel() : -1;
    KemRenameMakeNames(m_records, base, format, Number(m_wndStart), Number(m_wndDigits));
    // ResetContent scrolls the lists back to the top, so the position is saved first and restored
    // after the refill.
    int top = m_wndOld.GetTopIndex();
    m_wndOld.ResetContent();
    m_wndNew.ResetContent();
    for (tagKemRenameRecord* r : m_records) {
        m_wndOld.AddString(r->strName);
        m_wndNew.AddString(r->strNewName);
    }
    m_wndOld.SetTopIndex(top);
    m_wndNew.SetTopIndex(top);
}

// Corrects start and digits after each edit, tells the user what changed and refills the lists.
// With 20 files and a start of 9990 the last number would be 10009, so the start goes back to 1.
void CKemRenameDlg::CheckNumbers()
{
    // SetNumber sends EN_CHANGE, which leads back here; m_bBusy stops that recursion, and also the
    // one from messages handled while a warning is open.
    if (!m_bListReady || m_bBusy)
        return;
    m_bBusy = TRUE;
    int start = Number(m_wndStart), digits = Number(m_wndDigits);
    int flags = KemRenameCorrectNumbers((int)m_records.size(), start, digits);
    if (flags & KEM_RENAME_START_RANGE) {
        CString text;
        text.Format(KemFrwText(10058), 1, 9999);
        Warn(this, text);
    } else if (flags & KEM_RENAME_START_RESET) {
        Warn(this, KemFrwText(10190));
    }
    SetNumber(m_wndStart, start);
    if (flags & KEM_RENAME_DIGITS_WIDENED) {
        Warn(this, KemFrwText(10042), MB_ICONINFORMATION);
    } else if (flags & KEM_RENAME_DIGITS_RANGE) {
        CString text;
        text.Format(KemFrwText(10043), 1, 4);
        Warn(this, text);
    }
    // The digits are written even without a warning, which tidies text such as an entry with a
    // leading sign.
    SetNumber(m_wndDigits, digits);
    m_bBusy = FALSE;
    Refill();
}

BOOL CKemRenameDlg::CheckTitle(CString& title)
{
    if (KemIsValidFileTitle(&title))
        return TRUE;
    // The + binds tighter than ?:, so an empty name in the single form gets one text, and the
    // other cases get the two joined lines.
    Warn(this, title.IsEmpty() && m_nCount == 1 ? KemFrwText(10214) : KemFrwText(10126) + "\n" + KemFrwText(20281));
    return FALSE;
}

// TRUE means the name is free. A failed attribute query counts as free, whatever the reason for
// the failure.
BOOL CKemRenameDlg::CheckExist(const CString& path)
{
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return TRUE;
    CString text;
    text.Format(KemFrwText(10081), (LPCSTR)path.Mid(path.ReverseFind('\\') + 1));
    Warn(this, text);
    return FALSE;
}

// Like CheckExist, but a taken name is accepted when its holder is a picture or linked sound of
// this batch, since that file may move away. If a.jpg is to become b.jpg and b.jpg is to become
// c.jpg, b.jpg exists now but is in m_records, so it passes.
BOOL CKemRenameDlg::CheckListExist(const CString& path)
{
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return TRUE;
    for (tagKemRenameRecord* r : m_records)
        if (_mbsicoll((const unsigned char*)(LPCSTR)r->strPath, (const unsigned char*)(LPCSTR)path) == 0 ||
            (r->dwLinked && _mbsicoll((const unsigned char*)(LPCSTR)r->strSound, (const unsigned char*)(LPCSTR)path) == 0))
            return TRUE;
    Warn(this, KemFrwText(10189));
    return FALSE;
}

// Renames through the shell. Returns 0 on success, the shell's error code, or -1 when the
// operation was aborted, which the shell can report together with a result of 0.
static int ShellRename(CWnd* owner, const CString& from, const CString& to)
{
    std::string f((LPCSTR)from), t((LPCSTR)to);
    // SHFILEOPSTRUCT takes lists of names closed by a double null; f and t must live until the
    // call returns, because op only points into them.
    f.append(2, '\0');
    t.append(2, '\0');
    SHFILEOPSTRUCTA op = {};
    op.hwnd = owner->m_hWnd;
    op.wFunc = FO_RENAME;
    op.pFrom = f.c_str();
    op.pTo = t.c_str();
    CKemWaitCursor wait;
    int result = KemSHFileOperation(&op);
    return result ? result : (op.fAnyOperationsAborted ? -1 : 0);
}

// Checks the typed title, then either hands back names (path form) or renames the picture and its
// sound. FALSE keeps the dialog open.
BOOL CKemRenameDlg::OkSingle()
{
    CString title;
    m_wndName.GetWindowText(title);
    if (!CheckTitle(title))
        return FALSE;
    if (m_bPathMode) {
        // Moves the candidate into m_strFolder for the check alone. Mid keeps the backslash, so
        // "D:\Out" and "C:\P\b.jpg" give "D:\Out\b.jpg"; the folder must come without a trailing
        // backslash.
        auto target = [this](const CString& p) {
            return m_strFolder.IsEmpty() ? p : m_strFolder + p.Mid(p.ReverseFind('\\'));
        };
        CString path = KemRenameNewFilePath(m_strPath, title, FALSE);
        if (!CheckExist(target(path)))
            return FALSE;
        m_strNewPath = path;
        if (m_dwLink) {
            CString sound = KemRenameNewFilePath(m_strPath, title, TRUE);
            if (!CheckExist(target(sound)))
                return FALSE;
            m_strNewSound = sound;
        }
        return TRUE;
    }
    CKemThumbnailCatalogCtrl* catalog = dynamic_cast<CKemThumbnailCatalogCtrl*>(m_pOwner);
    CString sound;
    BOOL linked = catalog && !m_items.empty() ? catalog->GetLinkSoundFilePath(m_items[0], sound)
                                              : KemImageHasLinkSound(m_strPath);
    // Without a path from the catalogue, the sound is the one that belongs to the picture's path
    // by name.
    if (sound.IsEmpty())
        sound = CKemThumbnailCatalogCtrl::LinkSoundPath(m_strPath);
    // A sound that is not there is not renamed.
    linked = linked && GetFileAttributesA(sound) != INVALID_FILE_ATTRIBUTES;
    CString path = KemRenameNewFilePath(m_strPath, title, FALSE);
    CString newSound = KemRenameNewFilePath(sound, title, TRUE);
    // Both names must be free before the first rename; the sound's name is checked even when the
    // picture has no sound.
    if (!CheckExist(path) || !CheckExist(newSound))
        return FALSE;
    if (ShellRename(this, m_strPath, path) != 0)
        return FALSE;
    if (linked && ShellRename(this, sound, newSound) != 0) {
        // Picture and sound keep one name: the picture goes back.
        ShellRename(this, path, m_strPath);
        return FALSE;
    }
    m_strRenamed = path;
    m_strNewPath = path;
    return TRUE;
}

// Validates the whole batch before the first rename, so a bad or taken name stops it with the
// files unchanged.
BOOL CKemRenameDlg::OkBatch()
{
    CString base;
    // This text serves only the check for emptiness; the names themselves come from Refill.
    if (m_wndByDate.GetCheck())
        m_wndFormat.GetLBText(m_wndFormat.GetCurSel(), base);
    else
        m_wndBase.GetWindowText(base);
    base.Trim();
    if (base.IsEmpty()) {
        Warn(this, KemFrwText(10211));
        return FALSE;
    }
    // Brings strNewName in line with the fields as they stand now, before the paths are built from
    // it.
    Refill();
    for (tagKemRenameRecord* r : m_records) {
        // The extension is cut off for the title check: "Trip_0001.jpg" is tested as "Trip_0001".
        int dot = r->strNewName.Find('.');
        CString title = dot >= 0 ? r->strNewName.Left(dot) : r->strNewName;
        if (!CheckTitle(title))
            return FALSE;
        r->strNewPath = KemRenameNewFilePath(r->strPath, r->strNewName, FALSE);
        if (!CheckListExist(r->strNewPath))
            return FALSE;
        r->strNewSound = KemRenameNewFilePath(r->strSound, r->strNewName, TRUE);
        if (r->dwLinked && !CheckListExist(r->strNewSound))
            return FALSE;
    }
    CStringArray failed;
    {
        CKemWaitCursor wait;
        KemRenameFileList(m_records, failed);
    }
    if (failed.GetSize()) {
        CString text;
        // Lists at most 20 failures, so that the message box stays on the screen; "..." marks the
        // rest.
        for (INT_PTR i = 0; i < failed.GetSize() && i < 20; ++i)
            text += failed[i] + "\n";
        if (failed.GetSize() > 20)
            text += "...";
        Warn(this, text);
    }
    // Single failures do not keep the dialog open, because other files may already bear their new
    // names.
    return TRUE;
}

void CKemRenameDlg::OnOK()
{
    if (m_nCount > 1 ? OkBatch() : OkSingle())
        EndDialog(IDOK);
}

// F1 is caught here, before the focused edit or list receives the key.
BOOL CKemRenameDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
        KemHelp(m_hWnd, m_nCount > 1 ? 1210 : 1209);
        return TRUE;
    }
    return CKemDialog::PreTranslateMessage(msg);
}

// Handles the controls' commands before the base class and paints after it. Cases that return 0
// end the message; those that break still pass it on.
LRESULT CKemRenameDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        UINT id = LOWORD(wParam), code = HIWORD(wParam);
        switch (id) {
        case IDC_HELPBTN:
            KemHelp(m_hWnd, m_nCount > 1 ? 1210 : 1209);
            return 0;
        case IDC_BYBASE:
        case IDC_BYDATE:
            // The two buttons are kept exclusive by hand, and only the field of the chosen one is
            // enabled.
            m_wndByBase.SetCheck(id == IDC_BYBASE);
            m_wndByDate.SetCheck(id == IDC_BYDATE);
            m_wndBase.EnableWindow(id == IDC_BYBASE);
            m_wndFormat.EnableWindow(id == IDC_BYDATE);
            Refill();
            return 0;
        case IDC_SORTDATE:
        case IDC_SORTNAME:
            m_bSortByDate = id == IDC_SORTDATE;
            SetSort();
            return 0;
        case IDC_FORMAT:
            Refill();
            break;
        case IDC_BASE:
            // While InitBatch is still creating controls, the change is ignored.
            if (code == EN_CHANGE && m_bListReady)
                Refill();
            break;
        case IDC_START:
        case IDC_DIGITS:
            if (code == EN_CHANGE)
                CheckNumbers();
            break;
        case IDC_OLDLIST:
        case IDC_NEWLIST:
            if (code == LBN_SELCHANGE) {
                CKemListBox& from = id == IDC_OLDLIST ? m_wndOld : m_wndNew;
                CKemListBox& to = id == IDC_OLDLIST ? m_wndNew : m_wndOld;
                // SetCurSel sends no LBN_SELCHANGE, so mirroring the selection does not bounce
                // back. The top index follows the selection, as SetCurSel may scroll.
                to.SetCurSel(from.GetCurSel());
                to.SetTopIndex(from.GetTopIndex());
            }
            break;
        }
    }
    if (message == WM_VSCROLL && m_wndOld.m_hWnd)
        m_wndNew.SetTopIndex(m_wndOld.GetTopIndex());
    LRESULT r = CKemDialog::WindowProc(message, wParam, lParam);
    // Drawn after the base class has handled the paint, so that its output cannot cover the
    // thumbnail, arrow and name. A client DC is used because that handling has already ended the
    // paint cycle.
    if ((message == WM_PAINT || message == WM_PRINTCLIENT) && m_nCount <= 1) {
        CClientDC dc(this);
        CRect cell(13, 4, 186, 137);
        if (m_hThumb || m_dwOverlay)
            KemDrawThumbnailImage(dc.m_hDC, &cell, m_hThumb, m_dwOverlay, 0);
        KemDrawRenameArrow(dc.m_hDC, 195, 165);
        CFont* old = dc.SelectObject(KemGetFont(nullptr, 12, 0, FALSE));
        dc.SetBkMode(TRANSPARENT);
        CRect box(15, 175, 183, 190);
        CSize size = dc.GetTextExtent(m_strName);
        // A name up to 160 pixels wide is centred; a longer one starts at the left and ends in an
        // ellipsis if it overruns the 168-pixel box.
        dc.DrawText(m_strName, &box,
                    (size.cx < 161 ? DT_CENTER : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        dc.SelectObject(old);
    } else if ((message == WM_PAINT || message == WM_PRINTCLIENT) && m_nCount > 1) {
        CClientDC dc(this);
        CPen pen(PS_SOLID, 1, RGB(180, 180, 180));
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(10, 115);
        dc.LineTo(375, 115);
        // The pen must leave the DC before its destructor deletes it; GDI does not delete a
        // selected pen.
        dc.SelectObject(old);
        KemDrawRenameArrow(dc.m_hDC, 189, 210);
    }
    return r;
}
