// The settings pane: the backup name, the destination (a drive, or a
// folder divided into parts of a size) and the start of a run.
#include "backup.h"
#include "xferfiles.h"
#include <kemlwapi.h>
#include <kemuifrw/global.h>
#include <kemuifrw/selectfolder.h>
#include <shellapi.h>

// Builds the pane's controls and turns their settings into one call of the engine's CopyFiles.
// WindowProc creates the controls on WM_CREATE and sends button clicks to the handlers; OnMedia
// and OnCreateFolder switch between the drive controls and the folder controls. FillDrives fills
// two arrays in step with the drive box, and OnBackup reads them by the selected row. The engine
// comes from m_pSelect, which starts null, so a click on the start button does nothing until it is
// set. The registry keeps a number for each backup name, and the next run of that name continues
// after it.
IMPLEMENT_DYNCREATE(CBackupSettingPane, CKemPaneWnd)

namespace {

// The backslash is added here, so callers pass a subkey without a leading one, such as
// "Backup\Name".
CString BackupKey(const char* sub)
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    return key + "\\" + sub;
}

int Warn(CWnd* owner, UINT id, UINT style = MB_ICONEXCLAMATION)
{
    return BackupMessageBox(owner, BackupText(id), style);
}

} // namespace

CBackupSettingPane::CBackupSettingPane() : m_pSelect(nullptr) {}

// Positions are fixed pixels, except that the start button hangs from the bottom edge. FillDrives
// and OnMedia come last because they work on controls that must exist by then.
int CBackupSettingPane::OnCreate()
{
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    m_wndNameLabel.Create(BackupText(20039), child, CRect(12, 14, 192, 30), this, 0xFFFF);
    m_wndName.CreateKem(12, 30, 180, this, (UINT)-1, child | WS_TABSTOP | ES_AUTOHSCROLL);
    // The names used before, in the registry's order.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, BackupKey("Backup\\Name"), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        // Ends at the first failure, which is normally the end of the values.
        for (DWORD i = 0;; ++i) {
            char name[257];
            // Set again on each pass, since RegEnumValueA overwrites it with the length of the
            // name it returned.
            DWORD size = sizeof name;
            if (RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            m_wndName.AddString(name);
        }
        RegCloseKey(key);
    }
    m_wndGroup.CreateKem(BackupText(20040), CRect(4, 91, 208, 349), this, (UINT)-1);
    m_wndMedia.CreateKem(BackupText(20319), CRect(12, 111, 192, 127), this, IDC_BACKUP_MEDIA, KEMBS_RADIO,
                         KEM_BUTTON_STYLE | WS_TABSTOP | WS_GROUP);
    m_wndDrives.CreateKem(30, 136, 162, this, (UINT)-1, child | WS_TABSTOP);
    m_wndFolder.CreateKem(BackupText(20121), CRect(12, 175, 192, 191), this, IDC_BACKUP_FOLDER, KEMBS_RADIO,
                          KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndSizeLabel.Create(BackupText(20505), child | SS_RIGHT, CRect(10, 212, 82, 228), this, 0xFFFF);
    m_wndSize.CreateKem(86, 207, 70, this, IDC_BACKUP_SIZE, child | WS_TABSTOP | ES_NUMBER);
    // OnBackup tests the same range of 1 to 999 again, because the text may be empty or 0 when the
    // run starts.
    m_wndSize.SetRange(1, 999);
    m_wndSize.SetLimitText(3);
    m_wndSize.SetWindowText("640");
    m_wndUnit.Create(BackupText(20571), child, CRect(160, 216, 192, 232), this, 0xFFFF);
    m_wndSaveIn.Create(BackupText(20467), child, CRect(30, 261, 110, 289), this, 0xFFFF);
    m_wndBrowse.CreateKem(BackupText(20053), CPoint(115, 257), 75, this, IDC_BACKUP_BROWSE, KEMBS_PUSH,
                          KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndFolders.CreateKem(30, 289, 162, this, (UINT)-1, child | WS_TABSTOP);
    CString last;
    if (KemGetRegValue(HKEY_CURRENT_USER, BackupKey("Backup"), "Path", last) && !last.IsEmpty())
        m_wndFolders.SetCurSel(m_wndFolders.AddString(last));
    CRect client;
    GetClientRect(&client);
    // The 48 pixels from the bottom are repeated in OnSize; the two must stay equal or the button
    // jumps at the first resize.
    m_wndStart.CreateKem(BackupText(20037), CPoint(8, client.Height() - 48), 197, this, IDC_BACKUP_START,
                         KEMBS_LARGEPUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 0, 0}, 35};
    m_wndStart.SetImage(&icon);
    FillDrives();
    // The mark alone leaves the other controls as created, so OnMedia follows to enable the set
    // that belongs to it.
    m_wndMedia.SetCheck(1);
    OnMedia();
    return 0;
}

// The removable and fixed drives of the computer, with their shell names
// and small icons.
void CBackupSettingPane::FillDrives()
{
    m_wndDrives.ResetContent();
    m_drivePaths.clear();
    m_driveKinds.clear();
    HIMAGELIST system = nullptr;
    // Bit i stands for the letter 'A' + i: a mask of 0x0C has bits 2 and 3 set and gives C and D.
    DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (!(mask & (1u << i)))
            continue;
        char root[4] = {(char)('A' + i), ':', '\\', 0};
        UINT type = GetDriveTypeA(root);
        if (type != DRIVE_REMOVABLE && type != DRIVE_FIXED)
            continue;
        SHFILEINFOA info = {};
        // Besides filling info, the call returns the system's image list, to which iIcon is an
        // index.
        HIMAGELIST list = (HIMAGELIST)SHGetFileInfoA(root, 0, &info, sizeof info,
                                                     SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_DISPLAYNAME);
        if (list)
            system = list;
        CString name = info.szDisplayName[0] ? CString(info.szDisplayName) : CString(root);
        COMBOBOXEXITEMA item = {};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
        // The current count as the index puts the row at the end, in the order of the arrays.
        item.iItem = m_wndDrives.GetCount();
        item.pszText = (LPSTR)(LPCSTR)name;
        item.iImage = item.iSelectedImage = info.iIcon;
        m_wndDrives.InsertItem(&item);
        // Stored as "E:" without the backslash; OnBackup puts it back.
        m_drivePaths.push_back(CString(root).Left(2));
        // 1 is a removable drive, 2 a fixed one; OnBackup treats a lack of space differently for
        // each.
        m_driveKinds.push_back(type == DRIVE_REMOVABLE ? 1 : 2);
    }
    if (system) {
        // The combo box destroys the list it is given: it gets a copy.
        CImageList* copy = new CImageList;
        // The system list is shared with the shell's other users in the process and must outlive
        // this box.
        copy->Attach(ImageList_Duplicate(system));
        delete m_wndDrives.SetImageList(copy);
    }
}

// May be called before the button exists; the call then has no effect.
void CBackupSettingPane::EnableBackup(BOOL enable)
{
    if (m_wndStart.m_hWnd)
        m_wndStart.EnableWindow(enable);
}

// The size is disabled too, since a run to a drive is not divided.
void CBackupSettingPane::OnMedia()
{
    m_wndDrives.EnableWindow(TRUE);
    m_wndFolders.EnableWindow(FALSE);
    m_wndBrowse.EnableWindow(FALSE);
    m_wndSize.EnableWindow(FALSE);
}

// Creates nothing on disk: it only enables the folder controls and disables the drive box.
void CBackupSettingPane::OnCreateFolder()
{
    m_wndDrives.EnableWindow(FALSE);
    m_wndFolders.EnableWindow(TRUE);
    m_wndBrowse.EnableWindow(TRUE);
    m_wndSize.EnableWindow(TRUE);
}

void CBackupSettingPane::OnBrowse()
{
    CString start;
    int sel = m_wndFolders.GetCurSel();
    if (sel >= 0)
        m_wndFolders.GetLBText(sel, start);
    // The backup goes to a plain folder (a card, another drive): the folder tab.
    CKemSelectFolderDlg dlg(start, KEM_SELFOLDER_FOLDER, this);
    if (dlg.DoModal() != IDOK)
        return;
    CString chosen;
    dlg.GetFolderPath(chosen);
    int index = m_wndFolders.FindStringExact(-1, chosen);
    // The row found may differ in case, so its text is read back and compared exactly. The lambda
    // runs only for a valid index.
    if (index < 0 || ([&] { CString t; m_wndFolders.GetLBText(index, t); return t != chosen; })())
        index = m_wndFolders.AddString(chosen);
    m_wndFolders.SetCurSel(index);
}

// Every check returns before CopyFiles, so a refused run leaves the name's number untouched. The
// folder path, however, is stored as soon as it is read.
void CBackupSettingPane::OnBackup()
{
    // The button is off while a count fills the engine; a click that
    // arrives all the same waits for the count's end.
    if (!m_pSelect || m_pSelect->IsCounting())
        return;
    CBackupEngine* engine = m_pSelect->GetEngine();
    if (!engine || engine->GetCopyCount() == 0) {
        Warn(this, 10035);
        return;
    }
    CString prefix;
    m_pSelect->GetStripPrefix(prefix);
    CString name;
    m_wndName.GetWindowText(name);
    if (name.IsEmpty()) {
        Warn(this, 10210);
        return;
    }
    // The name becomes part of a folder name, where Windows allows none of these characters; a
    // backslash would also split it into two levels.
    if (name.FindOneOf("?\"/\\<>*|:") >= 0) {
        BackupMessageBox(this, BackupText(10126) + "\n" + BackupText(20281), MB_ICONEXCLAMATION);
        return;
    }
    const CString nameKey = BackupKey("Backup\\Name");
    DWORD previous = 0;
    BOOL known = KemGetRegValue(HKEY_CURRENT_USER, nameKey, name, &previous);
    // The stored number is the last volume used: with 3 stored the run starts at 4, and an unknown
    // name starts at 1.
    int start = known ? (int)previous + 1 : 1;
    CString base;
    if (m_wndMedia.GetCheck() == 1) {
        int sel = m_wndDrives.GetCurSel();
        if (sel < 0 || sel >= (int)m_drivePaths.size())
            return;
        CString drive = m_drivePaths[sel];
        // "E:" alone would mean the current folder of that drive, not its root.
        if (drive.GetLength() == 2 && drive[1] == ':')
            drive += "\\";
        if (!KemIsDriveReady(drive)) {
            Warn(this, 10020);
            return;
        }
        if (!IsFolderWritable(drive)) {
            Warn(this, 10170);
            return;
        }
        ULONGLONG freeBytes = 0;
        engine->GetFreeSpace(drive, &freeBytes);
        if (engine->GetCopySize() > freeBytes) {
            // A fixed drive without enough room ends the run; for a removable one the user may go
            // on.
            if (m_driveKinds[sel] == 2) {
                Warn(this, 10044);
                return;
            }
            if (BackupMessageBox(this, BackupText(10044) + BackupText(10026), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
                return;
        }
        base = drive + name;
        // Zero means no limit, so all files go into one volume.
        engine->SetDivision(0);
    } else {
        int sel = m_wndFolders.GetCurSel();
        CString folder;
        if (sel >= 0)
            m_wndFolders.GetLBText(sel, folder);
        if (sel < 0 || folder.IsEmpty()) {
            Warn(this, 10201);
            return;
        }
        KemSetRegValue(HKEY_CURRENT_USER, BackupKey("Backup"), "Path", folder);
        if (folder[folder.GetLength() - 1] != '\\')
            folder += "\\";
        base = folder + name;
        CString sizeText;
        m_wndSize.GetWindowText(sizeText);
        int size = atoi(sizeText);
        if (size < 1 || size > 999) {
            Warn(this, 10036);
            return;
        }
        // Megabytes become bytes: 640 gives 671,088,640. The call fails when the largest file
        // exceeds the limit.
        if (!engine->SetDivision((ULONGLONG)size * 1048576ULL)) {
            CString text = BackupText(10052);
            ULONGLONG kb = engine->GetLargestSize() / 1024;
            // Rounds up so that the suggested size holds the file: 717,312 KB is 700 MB with 512
            // KB over, which gives 701. From 1000 on there is no suggestion, as the box takes
            // three digits.
            ULONGLONG mb = kb / 1024 + (kb % 1024 ? 1 : 0);
            if (mb < 1000) {
                CString more;
                more.Format(BackupText(10075), (int)mb);
                text += more;
            }
            BackupMessageBox(this, text, MB_ICONEXCLAMATION);
            return;
        }
        char root[MAX_PATH];
        // The root is tested because the volume folders below it may not exist yet.
        if (!KemPathStripToRoot(base, root) || !IsFolderWritable(root)) {
            Warn(this, 10170);
            return;
        }
        ULONGLONG freeBytes = 0;
        if (!engine->GetFreeSpace(base, &freeBytes) || freeBytes < engine->GetCopySize()) {
            Warn(this, 10044);
            return;
        }
    }
    // Goes in as the first volume number and comes back as the last one written, or one below the
    // start if nothing was copied.
    int volume = start;
    if (!engine->CopyFiles(prefix, base, &volume) && !engine->WasErrorShown()) {
        // Read before a message box can change it.
        DWORD error = GetLastError();
        if (error)
            BackupMessageBox(this, GetSystemErrMsg(error), MB_ICONEXCLAMATION);
        else
            Warn(this, 10086);
    }
    m_pSelect->ShowCounts();
    // A run that copied nothing leaves the name's number as it was.
    if (volume >= start) {
        // A run that failed halfway is stored as well: started at 4 and broken off in 5, it leaves
        // 5, so the next run begins at 6 and does not mix with it.
        KemSetRegValue(HKEY_CURRENT_USER, nameKey, name, (DWORD)volume);
        if (m_wndName.FindStringExact(-1, name) < 0)
            m_wndName.AddString(name);
    }
}

void CBackupSettingPane::OnSize(int, int cy)
{
    // A size message that arrives before OnCreate has made the button is passed over.
    if (m_wndStart.m_hWnd)
        m_wndStart.SetWindowPos(nullptr, 8, cy - 48, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CBackupSettingPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        LRESULT r = CKemPaneWnd::WindowProc(message, wParam, lParam);
        // The base class refused the window, so no child controls may be made.
        if (r == -1)
            return r;
        return OnCreate();
    }
    case WM_SIZE:
        CKemPaneWnd::WindowProc(message, wParam, lParam);
        OnSize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case IDC_BACKUP_MEDIA:
                OnMedia();
                return 0;
            case IDC_BACKUP_FOLDER:
                OnCreateFolder();
                return 0;
            case IDC_BACKUP_BROWSE:
                OnBrowse();
                return 0;
            case IDC_BACKUP_START:
                OnBackup();
                return 0;
            }
        }
        break;
    }
    return CKemPaneWnd::WindowProc(message, wParam, lParam);
}
