// The background sounds dialog: sound files of an album or folder on the
// left, the chosen sounds in play order on the right, stored as the values
// Sound1 to Sound10 of the slide show key.
#include "slidedlgs.h"
#include "slideshow.h"
#include <plghub1.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <kemuictl/draw.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/global.h>
#include <kemuifrw/messages.h>

namespace {

// WindowProc switches on these ids when a button is clicked. The OK and Cancel buttons carry the
// standard IDOK and IDCANCEL instead, which WindowProc leaves to the base class.
const UINT kIdAdd = 100, kIdUp = 103, kIdDown = 104, kIdRemove = 105, kIdHelp = 106;
const int kSoundHelp = 1432;
// The total time, right-aligned above the chosen list: from 507 on, the
// text "[Total Time : 00:00:10]" lost its start to the clipping.
const RECT kTotalRect = {380, 0, 645, 73};
// File names from the left, cut with an ellipsis at the end.
const UINT kNameFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

// Pairs of a button id and a string id. The zero pair ends the table, which is handed to
// SetToolTipIDTable without a count.
tagKemToolTipID s_panelTips[] = {{kIdUp, 20336}, {kIdDown, 20334}, {0, 0}};

// The path is relative to HKEY_CURRENT_USER. An empty result means the program's own key could not
// be found, and OnOK then writes nothing and leaves the dialog open.
CString SoundKey()
{
    CString key;
    if (!KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key))
        return CString();
    return key + "\\SlideShow";
}

// The file name and extension of a path.
const char* FileNameOf(const char* path)
{
    // "C:\Music\a.mp3" gives "a.mp3"; a path without a backslash is returned whole. The result
    // points into the argument and lives no longer than it.
    const char* slash = strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

// Returns null both for a path that SoundPathFits rejects and when memory runs out, so callers
// test the result before they count its length. The caller owns the item.
tagSoundItem* NewSound(const char* path, DWORD ms)
{
    if (!SoundPathFits(path))
        return nullptr;
    // The nothrow form turns a memory shortage into the null result the callers already handle,
    // instead of an exception.
    tagSoundItem* s = new (std::nothrow) tagSoundItem;
    if (!s)
        return nullptr;
    lstrcpynA(s->szPath, path, sizeof s->szPath);
    s->dwLength = ms;
    return s;
}

} // namespace

// ---- CSoundListCtrl ----

BOOL CSoundListCtrl::SelectItem(int row, int col)
{
    // The base class has to change the selection first, because UpdateButtons reads it back from
    // the lists.
    BOOL result = CKemReportCtrl::SelectItem(row, col);
    if (m_pDialog)
        m_pDialog->UpdateButtons();
    return result;
}

// Finds the first row whose first cell is marked as selected, or gives -1. The grids keep at least
// ten rows, so the row found may be a blank one; callers must still check it against m_files or
// m_slots.
int CSoundListCtrl::GetSelectedRow() const
{
    int rows = 0, cols = 0;
    GetSize(rows, cols);
    for (int r = 0; r < rows; ++r)
        if (GetItemState(r, 0) & STATE_SELECTED)
            return r;
    return -1;
}

// A new selection goes through SelectItem and so refreshes the buttons. If the row is already
// selected nothing happens, and callers that changed the slots must call UpdateButtons themselves.
void CSoundListCtrl::SelectRow(int row)
{
    if (GetSelectedRow() != row)
        SelectItem(row, 0);
}

// ---- CSelectSoundDlg ----

CSelectSoundDlg::CSelectSoundDlg(CWnd* parent)
    : CKemDialog(), m_slots(), m_dwTotal(0), m_pImport(nullptr), m_dwSavedType(0), m_bRemembered(FALSE)
{
    InitSlideDialog(this, IDD_SELECT_SOUND, parent);
}

// The dialog owns the items of both lists. OnAdd copies an item instead of sharing it, so no item
// is deleted twice.
CSelectSoundDlg::~CSelectSoundDlg()
{
    FreeFiles();
    for (tagSoundItem*& s : m_slots) {
        delete s;
        s = nullptr;
    }
}

// Clearing the vector after the deletes matters because FillFileList fills the same vector again.
void CSelectSoundDlg::FreeFiles()
{
    for (tagSoundItem* s : m_files)
        delete s;
    m_files.clear();
}

// Fails until OnInitDialog has set the import manager.
BOOL CSelectSoundDlg::GetSoundLength(const char* path, DWORD* ms)
{
    return m_pImport && ReadSoundLength(path, ms);
}

// A file counts as usable if the import manager reports it as a sound, type 4, and its format is
// not "*.dss".
BOOL CSelectSoundDlg::IsUsableSound(const char* path)
{
    if (!m_pImport || m_pImport->IsSupported(4, path, nullptr, 0) != 4)
        return FALSE;
    // A supported file that cannot be opened still passes here. FillFileList drops it afterwards
    // if its length cannot be read.
    void* sound = m_pImport->OpenSound(path, nullptr, 0);
    if (!sound)
        return TRUE;
    PLGSIP_FORMATINFO format = {};
    format.dwSize = sizeof format;
    // The format's extension is written with its wildcard, so the comparison needs the "*." too.
    // If the format cannot be read, the file is kept.
    BOOL speech = m_pImport->GetSoundFormatInfo(sound, &format) && format.lpszExtension &&
                  _stricmp(format.lpszExtension, "*.dss") == 0;
    m_pImport->CloseSound(sound);
    return !speech;
}

// The order matters: the import manager is needed to list and measure sounds, the controls must
// exist before they are filled, and the selection and button states come last because they depend
// on both lists.
BOOL CSelectSoundDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    m_pImport = SlideImportMgr();
    m_dwTotal = 0;
    KemGetFolderPath(KEM_FOLDER_CURRENT_ALBUM, m_strAlbum);
    KemGetFolderPath(KEM_FOLDER_CURRENT_FOLDER, m_strFolder);
    SetWindowPos(nullptr, 0, 0, 659, 380, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    SetWindowText(SlideText(20486));
    static const tagKemImageListIndex caption = {{nullptr, "KEMUIB_ICON16", 0, 0}, 34};
    SetAppIcon(&caption);

    // Types 0 and 2 open the dialog on the album side and are passed on as the selector's popup
    // mode; other values open the folder side, which is mode 1.
    DWORD type = 0;
    KemGetAlbumValue("AlbumType", &type);
    BOOL albums = type == 0 || type == 2;
    // These strings are held in locals because the tab information below stores bare pointers to
    // their text, which must stay valid until CreateKem has run.
    CString albumTitle = SlideText(20343), mediaTitle = SlideText(20318);
    CKemAlbumTabCtrl::tagInfo info = {};
    info.imageList = {nullptr, "KEMUIB_ICON28", 0, 0};
    info.pszTitle = albums ? (LPCSTR)albumTitle : (LPCSTR)mediaTitle;
    info.pszTitle2 = albums ? (LPCSTR)mediaTitle : (LPCSTR)albumTitle;
    info.nImage = albums ? 10 : 11;
    info.nImage2 = albums ? 11 : 10;
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    // As wide as the selector below it: at 220 pixels the bold "My Albums"
    // beside the swap part was cut to "My Album".
    m_wndTab.CreateKem(&info, 10, 12, 267, this, (UINT)-1, child);
    m_wndSelector.CreateKem(8, 49, 269, this, (UINT)-1, child | WS_TABSTOP);
    if (albums) {
        m_wndSelector.SetPopupMode((int)type);
        m_wndSelector.SetFolder(m_strAlbum);
    } else {
        m_wndSelector.SetPopupMode(1);
        m_wndSelector.SetFolder(m_strFolder);
    }

    // Set before the window is created, so that a selection made at any time can reach the dialog.
    m_wndFiles.m_pDialog = this;
    m_wndFiles.SetReportStyle(0x19, FALSE);
    m_wndFiles.CreateKem(CRect(7, 76, 276, 285), this, (UINT)-1, child | WS_TABSTOP);
    m_wndFiles.SetSize(10, 2);
    m_wndFiles.SetHeaderText(0, TRUE, SlideText(20203), FALSE);
    m_wndFiles.SetHeaderText(1, TRUE, SlideText(20412), FALSE);
    m_wndFiles.SetColumnWidth(0, 167, FALSE);
    m_wndFiles.SetColumnWidth(1, 76, FALSE);

    m_wndChosen.m_pDialog = this;
    m_wndChosen.SetReportStyle(0x1B, FALSE);
    m_wndChosen.CreateKem(CRect(380, 76, 649, 285), this, (UINT)-1, child | WS_TABSTOP);
    m_wndChosen.SetSize(10, 2);
    m_wndChosen.SetHeaderText(-1, FALSE, SlideText(20375), FALSE);
    m_wndChosen.SetHeaderText(0, TRUE, SlideText(20203), FALSE);
    m_wndChosen.SetHeaderText(1, TRUE, SlideText(20412), FALSE);
    // The row numbers 1 to 10 match the numbers in the value names Sound1 to Sound10 that OnOK
    // writes.
    for (int i = 0; i < 10; ++i) {
        char n[8];
        wsprintfA(n, "%d", i + 1);
        m_wndChosen.SetHeaderText(i, FALSE, n, FALSE);
    }
    // Three widths for two data columns: here index 0 is the column of row numbers, so the name is
    // column 1 and the time column 2. The header and item texts above and below count the name as
    // column 0.
    m_wndChosen.SetColumnWidth(0, 32, FALSE);
    m_wndChosen.SetColumnWidth(1, 157, FALSE);
    m_wndChosen.SetColumnWidth(2, 75, FALSE);

    const DWORD btn = KEM_BUTTON_STYLE | WS_TABSTOP;
    static const tagKemImageListIndex addIcon = {{nullptr, "KEMUIB_ICON12", 0, 0}, 7};
    static const tagKemImageListIndex removeIcon = {{nullptr, "KEMUIB_ICON12", 0, 0}, 1};
    static const tagKemImageListIndex helpIcon = {{nullptr, "KEMUIB_ICON16", 0, 0}, 62};
    m_wndAdd.CreateKem(SlideText(20009), CPoint(290, 160), 77, this, kIdAdd, KEMBS_PUSH | KEMBS_AUTOSIZE, btn);
    m_wndAdd.SetImage(&addIcon);
    // A caption wider than the button moves it left by half the excess.
    CRect add;
    m_wndAdd.GetWindowRect(&add);
    // A button 97 pixels wide goes to 290 - 20 / 2 = 280, which keeps its centre where a 77-pixel
    // button has it.
    if (add.Width() > 77)
        m_wndAdd.SetWindowPos(nullptr, 290 - (add.Width() - 77) / 2, 160, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_wndPanel.CreateKem(380, 290, 270, this, (UINT)-1, child);
    m_wndPanel.SetWindowPos(nullptr, 0, 0, 270, 25, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_wndPanel.SetToolTipInstanceHandle(SlideInstance());
    m_wndPanel.SetToolTipIDTable(s_panelTips);
    // Up, Down and Remove are children of the panel, so their positions count from the panel's
    // corner and not from the dialog's.
    m_wndUp.CreateKem(25u, 10, 2, &m_wndPanel, kIdUp, btn);
    m_wndDown.CreateKem(24u, 30, 2, &m_wndPanel, kIdDown, btn);
    m_wndRemove.CreateKem(SlideText(20445), CPoint(170, 2), 84, &m_wndPanel, kIdRemove, KEMBS_PUSH, btn);
    m_wndRemove.SetImage(&removeIcon);
    m_wndHelp.CreateKem("", CPoint(10, 323), 20, this, kIdHelp, KEMBS_PUSH, btn);
    m_wndHelp.SetImage(&helpIcon);
    m_wndOK.CreateKem(SlideText(20378), CPoint(486, 323), 74, this, IDOK, KEMBS_DEFPUSH, btn);
    m_wndCancel.CreateKem(SlideText(20071), CPoint(576, 322), 74, this, IDCANCEL, KEMBS_PUSH, btn);

    ListCurrent(albums);
    LoadSelectedSounds();
    m_wndFiles.SelectRow(0);
    m_wndChosen.SelectRow(0);
    UpdateButtons();
    CenterWindow();
    return TRUE;
}

void CSelectSoundDlg::ListCurrent(BOOL albums)
{
    // Both alternatives are CString members, so the conditional yields the member itself and the
    // call stores the path in it.
    KemGetFolderPath(albums ? KEM_FOLDER_CURRENT_ALBUM : KEM_FOLDER_CURRENT_FOLDER,
                     albums ? m_strAlbum : m_strFolder);
    FillFileList(albums ? m_strAlbum : m_strFolder);
}

// Fills the slots from the stored paths and measures each file again. A sound whose length cannot
// be read is left out and its gap closed: if Sound2 of three is gone, Sound3 moves to the second
// slot, and OnOK would then delete the value Sound3.
BOOL CSelectSoundDlg::LoadSelectedSounds()
{
    CString paths[10];
    if (!ReadBackgroundSoundValues(paths))
        return FALSE;
    for (int i = 0; i < 10; ++i) {
        DWORD ms = 0;
        // A slot already filled is not overwritten, since that would lose its item and count its
        // time twice.
        if (paths[i].IsEmpty() || m_slots[i] || !GetSoundLength(paths[i], &ms))
            continue;
        m_slots[i] = NewSound(paths[i], ms);
        if (m_slots[i])
            m_dwTotal += ms;
    }
    CompactSounds();
    ShowSlots();
    return TRUE;
}

// The other methods rely on the filled slots standing in front without gaps: UpdateButtons takes
// their count as the end of the list, and the move methods swap direct neighbours.
void CSelectSoundDlg::CompactSounds()
{
    CompactSlots((void**)m_slots, 10);
}

// An empty slot is written as empty text, which clears a row that a removal has vacated. The
// callers repaint the list themselves.
void CSelectSoundDlg::ShowSlot(int i)
{
    if (!m_wndChosen.m_hWnd)
        return;
    const tagSoundItem* s = m_slots[i];
    m_wndChosen.SetItemText(i, 0, s ? FileNameOf(s->szPath) : "", FALSE);
    m_wndChosen.SetItemFormat(i, 0, kNameFormat, FALSE);
    m_wndChosen.SetItemText(i, 1, s ? (const char*)FormatSoundTime(s->dwLength) : "", FALSE);
}

void CSelectSoundDlg::ShowSlots()
{
    for (int i = 0; i < 10; ++i)
        ShowSlot(i);
    if (m_wndChosen.m_hWnd)
        m_wndChosen.Invalidate(FALSE);
    PaintTotal();
}

// Row n of the list shows m_files[n], and OnAdd uses the row as an index, so both must grow
// together. A null folder is treated like an empty one and leaves the list blank.
void CSelectSoundDlg::FillFileList(const char* folder)
{
    CKemWaitCursor wait;
    FreeFiles();
    if (!m_wndFiles.m_hWnd)
        return;
    // Going through zero rows drops the old items, after which the ten blank rows and the headers
    // are set up again.
    m_wndFiles.SetSize(0, 2);
    m_wndFiles.SetSize(10, 2);
    m_wndFiles.SetHeaderText(0, TRUE, SlideText(20203), FALSE);
    m_wndFiles.SetHeaderText(1, TRUE, SlideText(20412), FALSE);
    CString base = folder ? folder : "";
    // "C:\" is cut to "C:", so the search pattern below becomes "C:\*.*" with a single backslash.
    while (!base.IsEmpty() && base.Right(1) == "\\")
        base = base.Left(base.GetLength() - 1);
    if (base.IsEmpty()) {
        m_wndFiles.Invalidate(FALSE);
        return;
    }
    WIN32_FIND_DATAA fd;
    HANDLE find = ::FindFirstFileA(base + "\\*.*", &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // Opening and measuring each file can take long, so pending painting is done on every
            // pass to keep the dialog drawn.
            UpdateWindow();
            if (!strcmp(fd.cFileName, ".") || !strcmp(fd.cFileName, "..") ||
                (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                continue;
            CString path = base + "\\" + fd.cFileName;
            DWORD ms = 0;
            if (!IsUsableSound(path) || !GetSoundLength(path, &ms))
                continue;
            tagSoundItem* s = NewSound(path, ms);
            if (!s)
                continue;
            // The row is taken after the last check that can skip a file, so skipped files leave
            // no blank rows.
            int row = (int)m_files.size();
            m_files.push_back(s);
            int rows = 0, cols = 0;
            m_wndFiles.GetSize(rows, cols);
            // The ten rows made above serve the first ten files; the eleventh, row 10, is the
            // first to enlarge the grid.
            if (row >= rows)
                m_wndFiles.SetSize(row + 1, 2);
            m_wndFiles.SetItemText(row, 0, fd.cFileName, FALSE);
            m_wndFiles.SetItemFormat(row, 0, kNameFormat, FALSE);
            m_wndFiles.SetItemText(row, 1, FormatSoundTime(ms), FALSE);
        } while (::FindNextFileA(find, &fd));
        ::FindClose(find);
    }
    m_wndFiles.RecalcLayout(TRUE);
}

// Does nothing until the Add button exists, since the lists are created earlier and could already
// report a selection.
void CSelectSoundDlg::UpdateButtons()
{
    if (!m_wndAdd.m_hWnd)
        return;
    int chosen = 0;
    for (tagSoundItem* s : m_slots)
        chosen += s != nullptr;
    int file = m_wndFiles.GetSelectedRow();
    m_wndAdd.EnableWindow(file >= 0 && file < (int)m_files.size() && chosen < 10);
    int s = m_wndChosen.GetSelectedRow();
    // With three chosen sounds and row 2 selected, Up is enabled and Down is not, because 2 < 3 -
    // 1 is false.
    BOOL has = s >= 0 && s < 10 && m_slots[s] && chosen > 0;
    m_wndRemove.EnableWindow(has);
    m_wndUp.EnableWindow(has && s > 0);
    m_wndDown.EnableWindow(has && s < chosen - 1);
}

// Copies the selected file into the first empty slot, so the chosen sound survives when another
// folder is listed. The same file may be added more than once; with ten sounds chosen nothing
// changes.
void CSelectSoundDlg::OnAdd()
{
    int file = m_wndFiles.GetSelectedRow();
    if (file < 0 || file >= (int)m_files.size())
        return;
    for (int i = 0; i < 10; ++i)
        if (!m_slots[i]) {
            m_slots[i] = NewSound(m_files[file]->szPath, m_files[file]->dwLength);
            if (m_slots[i])
                m_dwTotal += m_slots[i]->dwLength;
            ShowSlot(i);
            m_wndChosen.Invalidate(FALSE);
            PaintTotal();
            break;
        }
    UpdateButtons();
}

// Swaps the two pointers and rewrites both rows. The total stays the same, and the selection
// follows the moved sound so that repeated clicks carry it on.
void CSelectSoundDlg::OnMoveUp()
{
    int s = m_wndChosen.GetSelectedRow();
    if (s <= 0 || s >= 10 || !m_slots[s] || !m_slots[s - 1])
        return;
    std::swap(m_slots[s], m_slots[s - 1]);
    ShowSlot(s);
    ShowSlot(s - 1);
    m_wndChosen.SelectRow(s - 1);
    m_wndChosen.Invalidate(FALSE);
    UpdateButtons();
}

void CSelectSoundDlg::OnMoveDown()
{
    int s = m_wndChosen.GetSelectedRow();
    // Slot 9 is the last, so a sound there has no neighbour below to swap with.
    if (s < 0 || s >= 9 || !m_slots[s] || !m_slots[s + 1])
        return;
    std::swap(m_slots[s], m_slots[s + 1]);
    ShowSlot(s);
    ShowSlot(s + 1);
    m_wndChosen.SelectRow(s + 1);
    m_wndChosen.Invalidate(FALSE);
    UpdateButtons();
}

void CSelectSoundDlg::OnRemove()
{
    int s = m_wndChosen.GetSelectedRow();
    if (s < 0 || s >= 10 || !m_slots[s])
        return;
    // The length must be taken off before the item that holds it is deleted.
    m_dwTotal -= m_slots[s]->dwLength;
    delete m_slots[s];
    m_slots[s] = nullptr;
    CompactSounds();
    ShowSlots();
    UpdateButtons();
}

// Writes all ten values in slot order and closes the dialog if every one succeeded. The first
// failure ends the loop and leaves the dialog open; values written before it stay written.
void CSelectSoundDlg::OnOK()
{
    CString key = SoundKey();
    HKEY h = nullptr;
    if (key.IsEmpty() ||
        ::RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) != ERROR_SUCCESS)
        return;
    BOOL ok = TRUE;
    for (int i = 0; i < 10 && ok; ++i) {
        char name[16];
        wsprintfA(name, "Sound%d", i + 1);
        if (m_slots[i]) {
            // The size of a REG_SZ value includes the terminating null, hence the + 1.
            ok = ::RegSetValueExA(h, name, 0, REG_SZ, (const BYTE*)m_slots[i]->szPath,
                                  (DWORD)strlen(m_slots[i]->szPath) + 1) == ERROR_SUCCESS;
        } else {
            // An empty slot deletes its value, so a shortened list leaves no old entries behind. A
            // value that was not there counts as success.
            LONG r = ::RegDeleteValueA(h, name);
            ok = r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
        }
    }
    ::RegCloseKey(h);
    if (ok)
        EndDialog(IDOK);
}

// Only marks the area; the text is drawn in WM_PAINT. The background must be erased as well,
// because the text is drawn transparently and would otherwise cover the old one.
void CSelectSoundDlg::PaintTotal()
{
    if (!m_hWnd)
        return;
    ::InvalidateRect(m_hWnd, &kTotalRect, TRUE);
}

LRESULT CSelectSoundDlg::OnAlbumTabClick()
{
    // The current album, folder and type must be remembered before AlbumType is changed below, so
    // that OnDestroy can put them back.
    SendMessage(WM_KEM_REGISTERLASTFOLDER);
    DWORD type;
    // Mode 1 is the folder side, so this branch switches to the albums, in the mode stored as
    // AlbumMode; the other branch switches to the folders.
    if (m_wndSelector.GetPopupMode() == 1) {
        DWORD mode = 0;
        KemGetAlbumValue("AlbumMode", &mode);
        type = mode;
        m_wndSelector.SetPopupMode((int)mode);
        KemGetFolderPath(KEM_FOLDER_CURRENT_ALBUM, m_strAlbum);
        m_wndSelector.SetFolder(m_strAlbum);
        FillFileList(m_strAlbum);
    } else {
        type = 1;
        m_wndSelector.SetPopupMode(1);
        KemGetFolderPath(KEM_FOLDER_CURRENT_FOLDER, m_strFolder);
        m_wndSelector.SetFolder(m_strFolder);
        FillFileList(m_strFolder);
    }
    KemSetAlbumValue("AlbumType", type);
    UpdateButtons();
    return 0;   // the strip swaps its titles

}

LRESULT CSelectSoundDlg::OnRegisterLastFolder()
{
    // Only the first call saves. Later ones would record folders already changed by this dialog.
    if (!m_bRemembered) {
        KemGetAlbumValue("CurrentAlbum", m_strSavedAlbum);
        KemGetAlbumValue("CurrentFolder", m_strSavedFolder);
        KemGetAlbumValue("AlbumType", &m_dwSavedType);
        m_bRemembered = TRUE;
    }
    return 1;
}

void CSelectSoundDlg::OnDestroy()
{
    // Choosing sound folders here leaves the album or folder shown
    // elsewhere in the program as it was.
    if (m_bRemembered) {
        KemSetAlbumValue("CurrentAlbum", m_strSavedAlbum);
        KemSetAlbumValue("CurrentFolder", m_strSavedFolder);
        KemSetAlbumValue("AlbumType", m_dwSavedType);
        m_bRemembered = FALSE;
    }
}

LRESULT CSelectSoundDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case kIdAdd:
                OnAdd();
                return 0;
            case kIdUp:
                OnMoveUp();
                return 0;
            case kIdDown:
                OnMoveDown();
                return 0;
            case kIdRemove:
                OnRemove();
                return 0;
            case kIdHelp:
                KemHelp(m_hWnd, kSoundHelp);
                return 0;
            }
        }
        break;
    case WM_HELP:
        KemHelp(m_hWnd, kSoundHelp);
        return TRUE;
    case WM_PAINT: {
        // The base class paints first and validates the window, so the total is then drawn over
        // the result through a client DC.
        LRESULT r = CKemDialog::WindowProc(message, wParam, lParam);
        CClientDC dc(this);
        CString text;
        // The cast is needed because Format takes variable arguments and expects a plain string
        // pointer for them.
        text.Format(SlideText(20522), (const char*)FormatSoundTime(m_dwTotal));
        RECT rect = kTotalRect;
        CFont* old = dc.SelectObject(KemGetFont(nullptr, 12, 0, FALSE));
        dc.SetBkMode(TRANSPARENT);
        dc.DrawText(text, &rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        dc.SelectObject(old);
        return r;
    }
    case WM_KEM_ALBUMTABCLICK:
        return OnAlbumTabClick();
    // The selector's mode tells which side changed. After relisting, the message goes on to each
    // direct child with this dialog's handle as lParam.
    case WM_KEM_FOLDERSELECTCHANGED: {
        BOOL folders = m_wndSelector.GetPopupMode() == 1;
        ListCurrent(!folders);
        UpdateButtons();
        for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
            c->SendMessage(WM_KEM_FOLDERSELECTCHANGED, wParam, (LPARAM)m_hWnd);
        return 0;
    }
    case WM_KEM_REGISTERLASTFOLDER:
        return OnRegisterLastFolder();
    case WM_DESTROY:
        OnDestroy();
        // Leaves the switch instead of returning, so the base class still gets its WM_DESTROY.
        break;
    }
    return CKemDialog::WindowProc(message, wParam, lParam);
}
