// The copy-to-card window: its frame, the thumbnail pane with its Add
// button, the card list with its Remove button, and the card pane with the
// target drive, the picture size and Convert.
#include "cardcopy.h"
#include "find.h"
#include <kemdefs.h>
#include <kemlwapi.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <shellapi.h>
#include <shlobj.h>
#include <commctrl.h>
#include <algorithm>

// Gathers pictures in a list and copies them, at a chosen size, to a chosen drive. Pictures reach
// the list through the left pane's button or a shell drop, and both ways end in AddPicture, which
// takes only what the import plug-ins recognise as an image. Converting turns the list's records
// into CardItems and hands them to CopyPicturesToCard with the drive letter, the size and today's
// date. The panes do not hold each other: they meet through CConvFmtFrame::GetCurrent, which can
// be null, and the frame finds the list and the thumbnails by their splitter columns.
IMPLEMENT_DYNCREATE(CConvFmtFrame, CKemFnpFrameWnd)
IMPLEMENT_DYNCREATE(CConvFmtLeftPane, CKemThumbnailPaneWnd)
IMPLEMENT_DYNCREATE(CConvFmtCenterPaneWnd, CKemPaneWnd)

namespace {

// The frame constructed last, or null. Not owned: the frame's constructor sets it and its
// destructor clears it.
CConvFmtFrame* s_current;

const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
const UINT kHelpTopic = 1220;
// The Add, Remove and Convert handlers all test for the same ID_BUTTON. They do not clash because
// each sits in the WM_COMMAND case of a different pane.
enum { ID_PROPERTIES = 1000, ID_BUTTON = 1 };

// Gives 0 for a null or empty path and when there is no import manager. The supervisor reference
// is held only for the query, so the importer pointer must not be kept past Release.
DWORD PictureKind(LPCSTR path)
{
    if (!path || !*path)
        return 0;
    CPlgSupervisor* supervisor = CPlgSupervisor::GetInstance();
    supervisor->InitPluginManager();
    DWORD kind = 0;
    if (CMediaImportPlgMgr* importer = supervisor->GetMediaImportPlgMgrPtr(INFINITE))
        kind = importer->IsSupported(PLGMEDIA_IMAGE, path, nullptr, 0);
    supervisor->Release();
    return kind;
}

void Refuse(CWnd* owner, UINT glossaryId)
{
    ::MessageBeep(MB_ICONHAND);
    KemMessageBox(owner, BrowserText(glossaryId), nullptr, MB_ICONHAND);
}

}  // namespace

// The position in this table ties a row of the size box to its pixels: FillSizeList adds the rows
// in this order and OnConvert uses the selected row as the index. A change in the number of
// entries also has to reach the bound of 12 in OnConvert. All entries have the ratio 4:3.
const SIZE CConvFmtCardPane::s_sizes[12] = {{640, 480},   {1024, 768},  {1280, 960},  {1600, 1200},
                                            {1792, 1344}, {1984, 1488}, {2048, 1536}, {2240, 1680},
                                            {2272, 1704}, {2560, 1920}, {2816, 2112}, {3200, 2400}};

// ---------------------------------------------------------------- card list

BOOL CConvFmtCatalogCtrl::AddPicture(LPCSTR path)
{
    if (PictureKind(path) != PLGMEDIA_IMAGE)
        return FALSE;
    // The linked sound is only noted as a flag here; GetCardItems looks up the sound's path when
    // the copy starts.
    AddData(path, KemImageHasLinkSound(path) ? KEM_STORE_LINKSOUND : 0);
    return TRUE;
}

// Pictures that are refused are skipped and the rest still go in. The user is told once per call,
// however many were refused, and the result is 1 either way.
int CConvFmtCatalogCtrl::AddFiles(const CStringList& paths)
{
    CKemWaitCursor wait;
    BOOL told = FALSE;
    for (POSITION at = paths.GetHeadPosition(); at;) {
        const CString& path = paths.GetNext(at);
        if (!AddPicture(path) && !told) {
            told = TRUE;
            KemMessageBox(GetTopLevelParent(), BrowserText(10032), nullptr, MB_ICONINFORMATION);
        }
    }
    return 1;
}

// Unlike AddFiles, a drop passes over unsupported files without a message. DragFinish frees the
// memory behind the handle, so it has to follow the last DragQueryFileA.
void CConvFmtCatalogCtrl::OnDropFiles(HDROP drop)
{
    {
        CKemWaitCursor wait;
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        UINT n = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            char path[MAX_PATH];
            if (::DragQueryFileA(drop, i, path, sizeof path))
                AddPicture(path);
        }
    }
    ::DragFinish(drop);
}

void CConvFmtCatalogCtrl::RemoveSelected()
{
    int i;
    // The search starts again from the top after each deletion because the rows behind the deleted
    // one move up. With rows 2 and 3 selected, deleting 2 makes the old 3 the new 2, which a
    // search going on from 2 would miss.
    while ((i = GetNextItem(-1, LVNI_SELECTED)) >= 0)
        DeleteItem(i, nullptr, TRUE);
    Invalidate();
}

// Keeps the rows and the records in m_store in step, since both are addressed by the same index.
// The base class removes the row first; if it reports failure, the record stays too.
int CConvFmtCatalogCtrl::DeleteItem(int nIndex, tagKemICItem* pItem, BOOL bRedraw)
{
    int result = CKemThumbnailCatalogCtrl::DeleteItem(nIndex, pItem, bRedraw);
    if (!result)
        return result;
    CStoreArray* records = m_store.Lock(0);
    if (nIndex >= 0 && nIndex < records->GetSize()) {
        // The record's contents are freed while it is still in the array; after RemoveAt the index
        // would name the next record.
        FreeStore(records->ElementAt(nIndex));
        records->RemoveAt(nIndex);
    }
    m_store.Unlock();
    return result;
}

// Works in two passes so that the store is not held while sound paths are looked up. The first
// copies what is needed out of the records, the second resolves the sounds after Release. Both
// vectors grow together, so index i means the same picture in each.
std::vector<CardItem> CConvFmtCatalogCtrl::GetCardItems()
{
    std::vector<CardItem> items;
    std::vector<std::pair<CString, LPITEMIDLIST>> linked;
    CStoreArray* records = m_store.GetData();
    for (INT_PTR i = 0; i < records->GetSize(); ++i) {
        const tagStore& r = records->ElementAt(i);
        CardItem item;
        item.path = r.lpszPath ? r.lpszPath : "";
        items.push_back(item);
        // The record's item list may not be used once the store is released, hence the clone,
        // which the second pass frees. A null entry marks a picture without a linked sound, and
        // its CardItem keeps an empty sound path.
        linked.push_back({CString(), (r.dwFlags & KEM_STORE_LINKSOUND) ? ::ILClone(r.pidl) : nullptr});
    }
    m_store.Release();
    for (size_t i = 0; i < items.size(); ++i) {
        if (!linked[i].second)
            continue;
        GetLinkSoundFilePath(linked[i].second, items[i].sound);
        ::CoTaskMemFree(linked[i].second);
    }
    return items;
}

void CConvFmtCatalogCtrl::DrawBkGround(CDC* pDC, const CRect& rcClient, const CPoint&)
{
    pDC->FillSolidRect(&rcClient, RGB(255, 255, 255));
}

BOOL CConvFmtCatalogCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE: {
        BOOL handled = CKemThumbnailCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
        // A result of -1 means the window is not being created, so nothing more is set up on it.
        if (handled && *pResult == -1)
            return TRUE;
        // Files come from the shell's drops only: no drop target of the
        // catalogue's own, which would copy them into a folder.
        DeleteDropTarget();
        // Makes the shell send WM_DROPFILES, which is handled below.
        DragAcceptFiles(TRUE);
        return handled;
    }
    case WM_DROPFILES:
        OnDropFiles((HDROP)wParam);
        *pResult = 0;
        return TRUE;
    case WM_KEYDOWN:
        // The key is not swallowed: after the removal it still goes on to the base class.
        if (wParam == VK_DELETE)
            RemoveSelected();
        break;
    case WM_MOUSEMOVE:
        // No drag starts from the card list.
        return CKemImgCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
    }
    return CKemThumbnailCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
}

// ---------------------------------------------------------------- left pane

BOOL CConvFmtLeftPane::GetApplyButtonName(CString& name) const
{
    name = BrowserText(20009);
    return TRUE;
}

void CConvFmtLeftPane::OnAdd()
{
    CConvFmtFrame* frame = CConvFmtFrame::GetCurrent();
    CConvFmtCatalogCtrl* list = frame ? frame->GetCardList() : nullptr;
    CStringArray selected;
    // The pointers are tested before the selection is asked for, so the order of these conditions
    // matters. A missing list, a failed query and an empty selection all end in the same refusal.
    if (!m_pCatalog || !list || !m_pCatalog->GetSelectedFilesArray(selected, FALSE) || selected.GetSize() == 0) {
        Refuse(this, 10130);
        return;
    }
    CStringList paths;
    for (INT_PTR i = 0; i < selected.GetSize(); ++i)
        paths.AddTail(selected[i]);
    list->AddFiles(paths);
}

// Only listens in: every notification still reaches the base class, whose result is returned.
BOOL CConvFmtLeftPane::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* header = (NMHDR*)lParam;
    if (header && m_pCatalog && header->hwndFrom == m_pCatalog->GetSafeHwnd()) {
        UINT code = header->code;
        // These are the events that can change the number of selected pictures or the focus, the
        // two things on which the Properties entry depends.
        if (code == (UINT)LVN_DELETEALLITEMS || code == (UINT)LVN_ITEMCHANGED || code == (UINT)NM_SETFOCUS ||
            code == (UINT)NM_KILLFOCUS)
            if (CConvFmtFrame* frame = CConvFmtFrame::GetCurrent())
                frame->UpdatePropertiesState(m_pCatalog->GetSelectedCount(), header);
    }
    return CKemThumbnailPaneWnd::OnNotify(wParam, lParam, pResult);
}

BOOL CConvFmtLeftPane::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE: {
        // The catalogue object has to exist before this window is created, as it is used here
        // without a test. The type is set before the base class handles WM_CREATE, so it already
        // holds while that runs.
        m_pCatalog->SetSupportType(PLGMEDIA_IMAGE);
        BOOL handled = CKemThumbnailPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        if (m_wndApply.GetSafeHwnd())
            m_wndApply.SetButtonType(KEMBS_DEFPUSH);
        return handled;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == ID_BUTTON && HIWORD(wParam) == BN_CLICKED) {
            OnAdd();
            *pResult = 0;
            return TRUE;
        }
        break;
    }
    return CKemThumbnailPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---------------------------------------------------------------- centre pane

int CConvFmtCenterPaneWnd::OnCreatePane()
{
    // The children start at zero size; Layout places them when WM_SIZE arrives.
    if (!m_wndList.CreateKem(CRect(0, 0, 0, 0), this, (UINT)-1, kChild))
        return -1;
    m_wndList.SetFrameStyle(0x20000002);
    m_wndList.SetInternalColor(RGB(255, 255, 255));
    m_wndList.SetManualOperationMode(0);
    // The panel comes before the Remove button because it is the button's parent. That is also why
    // Layout gives the button's position relative to the panel.
    if (!m_wndPanel.CreateKem(0, 0, 0, this, (UINT)-1, kChild))
        return -1;
    m_wndRemove.CreateKem(BrowserText(20445), CPoint(0, 0), 80, &m_wndPanel, ID_BUTTON, KEMBS_PUSH,
                          kChild | BS_OWNERDRAW);
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON12", 0, 0}, 1};
    m_wndRemove.SetImage(&icon);
    return 0;
}

// The panel keeps its height P at the bottom and the list takes the rest. For a pane of 300 x 400
// and P = 40, the panel is at y 352 and 284 wide, and the list runs from y 16 to 344, leaving 8
// pixels between them. A button 80 wide goes to x 196 in the panel, 8 pixels from its right edge.
// Sizes are held at 0 or more for a very small pane.
void CConvFmtCenterPaneWnd::Layout(int cx, int cy)
{
    // A size message can arrive before the children exist.
    if (!m_wndPanel.GetSafeHwnd() || !m_wndList.GetSafeHwnd())
        return;
    CRect panel, button;
    // Only the height is taken from this rectangle, so its screen coordinates need no conversion.
    m_wndPanel.GetWindowRect(&panel);
    int P = panel.Height();
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    m_wndPanel.SetWindowPos(nullptr, 8, cy - P - 8, std::max(0, cx - 16), P, flags);
    m_wndList.SetWindowPos(nullptr, 8, 16, std::max(0, cx - 16), std::max(0, cy - P - 32), flags);
    if (m_wndRemove.GetSafeHwnd()) {
        m_wndRemove.GetWindowRect(&button);
        m_wndRemove.SetWindowPos(nullptr, std::max(0, cx - 16 - 8 - button.Width()), (P - button.Height()) / 2, 0,
                                 0, flags | SWP_NOSIZE);
    }
}

BOOL CConvFmtCenterPaneWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE:
        *pResult = KemCreatePane(this, message, wParam, lParam, [&] { return OnCreatePane(); });
        return TRUE;
    case WM_SIZE:
        *pResult = DefWindowProc(message, wParam, lParam);
        Layout(LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == ID_BUTTON && HIWORD(wParam) == BN_CLICKED) {
            if (m_wndList.GetSelectedCount() > 0)
                m_wndList.RemoveSelected();
            else
                Refuse(this, 10147);
            *pResult = 0;
            return TRUE;
        }
        break;
    }
    return CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---------------------------------------------------------------- card pane

int CConvFmtCardPane::OnCreatePane()
{
    const DWORD listStyle = kChild | WS_TABSTOP;
    m_wndMediaGroup.CreateKem(BrowserText(20483), CRect(4, 17, 207, 73), this, (UINT)-1);
    m_wndDrives.CreateKem(11, 38, 190, this, (UINT)-1, listStyle);
    m_wndSizeGroup.CreateKem(BrowserText(20506), CRect(4, 89, 207, 145), this, (UINT)-1);
    m_wndSizes.CreateKem(11, 110, 134, this, (UINT)-1, listStyle);
    m_wndPixels.Create(BrowserText(20576), WS_CHILD | WS_VISIBLE, CRect(146, 116, 207, 140), this, 0xFFFF);
    m_wndConvert.CreateKem(BrowserText(20112), CPoint(8, 442), 197, this, ID_BUTTON, KEMBS_LARGEPUSH,
                           kChild | BS_OWNERDRAW);
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 0, 0}, 37};
    m_wndConvert.SetImage(&icon);
    // The lists are filled last, since both functions return without doing anything while their
    // combo box has no window.
    FillDriveList();
    FillSizeList();
    return 0;
}

// Rebuilds the list from the shell's computer folder, so names and icons are those the shell
// shows. It runs at creation, on F5 and on every device change, and each time the selection
// returns to the first drive.
void CConvFmtCardPane::FillDriveList()
{
    if (!m_wndDrives.GetSafeHwnd())
        return;
    m_wndDrives.ResetContent();
    IShellFolder* desktop = nullptr;
    LPITEMIDLIST drives = nullptr;
    IShellFolder* computer = nullptr;
    IEnumIDList* items = nullptr;
    HIMAGELIST system = nullptr;
    // Each step needs the one before it, and a failure at any point leaves the list empty. The
    // pointers start as null so that the clean-up below releases just what was obtained.
    // EnumObjects is compared with S_OK because S_FALSE also counts as success but brings no
    // enumerator.
    if (SUCCEEDED(::SHGetDesktopFolder(&desktop)) &&
        SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives)) &&
        SUCCEEDED(desktop->BindToObject(drives, nullptr, IID_IShellFolder, (void**)&computer)) &&
        computer->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, &items) == S_OK &&
        items) {
        LPITEMIDLIST child = nullptr;
        while (items->Next(1, &child, nullptr) == S_OK && child) {
            // The child's item list is relative to the computer folder, while SHGetFileInfoA with
            // SHGFI_PIDL needs one that starts at the desktop. The child is therefore appended to
            // the folder's own list.
            CKemShellOperator::CItemIDList full(drives);
            full = full + CKemShellOperator::CItemIDList(child);
            STRRET parsing = {}, display = {};
            CString parse, name;
            if (SUCCEEDED(computer->GetDisplayNameOf(child, SHGDN_FORPARSING | SHGDN_INFOLDER, &parsing)) &&
                full.STRRET2STR(parse, &parsing) &&
                SUCCEEDED(computer->GetDisplayNameOf(child, SHGDN_INFOLDER, &display)) &&
                full.STRRET2STR(name, &display) && parse.GetLength() >= 2 && parse[1] == ':') {
                // GetDriveTypeA expects a root with a trailing backslash, so a parsing name such
                // as "E:\" or "E:" becomes "E:\".
                CString root = parse.Left(2) + "\\";
                UINT type = ::GetDriveTypeA(root);
                // Leaves out network, optical and RAM drives, and also names that pass the colon
                // test without being a drive, such as one that begins with "::".
                if (type == DRIVE_REMOVABLE || type == DRIVE_FIXED) {
                    SHFILEINFOA info = {};
                    HIMAGELIST list = (HIMAGELIST)::SHGetFileInfoA(
                        (LPCSTR)(LPCITEMIDLIST)full, 0, &info, sizeof info,
                        SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_PIDL | SHGFI_SMALLICON);
                    if (list)
                        system = list;
                    COMBOBOXEXITEMA item = {};
                    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
                    // The current count as the index appends the item at the end, which keeps the
                    // shell's order.
                    item.iItem = m_wndDrives.GetCount();
                    item.pszText = (LPSTR)(LPCSTR)name;
                    item.iImage = item.iSelectedImage = info.iIcon;
                    // The drive letter travels with the row, as 69 for "E", and OnConvert reads it
                    // back from there. The displayed name cannot serve for this, since it is
                    // whatever the shell shows. The cast to BYTE keeps the value from being
                    // sign-extended.
                    item.lParam = (LPARAM)(BYTE)parse[0];
                    m_wndDrives.InsertItem(&item);
                }
            }
            ::CoTaskMemFree(child);
        }
    }
    if (items)
        items->Release();
    if (computer)
        computer->Release();
    if (drives)
        ::CoTaskMemFree(drives);
    if (desktop)
        desktop->Release();
    // The combo box destroys the list it is given: it gets a copy of the
    // shell's own.
    if (system) {
        CImageList copy;
        if (copy.Attach(ImageList_Duplicate(system)))
            m_wndDrives.SetImageList(&copy);
    }
    if (m_wndDrives.GetCount() > 0)
        m_wndDrives.SetCurSel(0);
    m_wndDrives.Invalidate();
}

void CConvFmtCardPane::FillSizeList()
{
    if (!m_wndSizes.GetSafeHwnd())
        return;
    m_wndSizes.ResetContent();
    for (const SIZE& s : s_sizes) {
        CString text;
        text.Format("%d x %d", (int)s.cx, (int)s.cy);
        m_wndSizes.AddString(text);
    }
    m_wndSizes.SetCurSel(0);
}

// Returns the result of CopyPicturesToCard, which may fill in error. Without a frame or a card
// list it is still called, with no items.
BOOL CConvFmtCardPane::CopyToCard(char letter, int w, int h, CString& error)
{
    CKemWaitCursor wait;
    CConvFmtFrame* frame = CConvFmtFrame::GetCurrent();
    CConvFmtCatalogCtrl* list = frame ? frame->GetCardList() : nullptr;
    std::vector<CardItem> items;
    if (list)
        items = list->GetCardItems();
    CString root;
    // The root goes out as "E:" without a backslash, unlike the one built in FillDriveList.
    root.Format("%c:", letter);
    SYSTEMTIME today = {};
    ::GetLocalTime(&today);
    return CopyPicturesToCard(items, root, w, h, today, this, error);
}

void CConvFmtCardPane::OnConvert()
{
    int drive = m_wndDrives.GetCurSel(), size = m_wndSizes.GetCurSel();
    // A letter of 0 stands for no drive chosen and leads to the refusal below.
    char letter = drive >= 0 ? (char)m_wndDrives.GetItemData(drive) : 0;
    CString error;
    if (!letter || size < 0 || size >= 12) {
        Refuse(this, 10094);
        return;
    }
    // There are three outcomes: success is announced, a failure with a text shows that text, and a
    // failure with an empty text ends without a message.
    if (CopyToCard(letter, s_sizes[size].cx, s_sizes[size].cy, error)) {
        KemMessageBox(this, BrowserText(10012), nullptr, MB_ICONINFORMATION);
    } else if (!error.IsEmpty()) {
        ::MessageBeep(MB_ICONHAND);
        KemMessageBox(this, error, nullptr, MB_ICONHAND);
    }
}

BOOL CConvFmtCardPane::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE:
        *pResult = KemCreatePane(this, message, wParam, lParam, [&] { return OnCreatePane(); });
        return TRUE;
    case WM_SIZE:
        // Keeps the Convert button 16 pixels above the bottom edge: in a pane 500 high, a button
        // 30 high goes to y 454. Its left edge is read back from the window, which is why the
        // rectangle is converted to client coordinates first.
        if (m_wndConvert.GetSafeHwnd()) {
            CRect r;
            m_wndConvert.GetWindowRect(&r);
            ScreenToClient(&r);
            m_wndConvert.SetWindowPos(nullptr, r.left, HIWORD(lParam) - 16 - r.Height(), 0, 0,
                                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == ID_BUTTON && HIWORD(wParam) == BN_CLICKED) {
            OnConvert();
            *pResult = 0;
            return TRUE;
        }
        break;
    }
    return CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---------------------------------------------------------------- client pane

CConvFmtClientPane::CConvFmtClientPane()
{
    // The 150 here is the same minimum that LeftWidth enforces; the two have to change together.
    m_wndSplitter.SetColMinWidth(0, 150);
    m_wndSplitter.SetColMinWidth(1, 160);
}

// The stored width of left panes, never below the column's minimum: a
// stored 0 would leave the thumbnail pane out of sight for good.
int CConvFmtClientPane::LeftWidth()
{
    // A stored 0 gives 150, a stored 220 stays 220.
    return std::max(CKemFnpSplitterWnd::GetDefaultLeftWidth(), 150);
}

// Thumbnails go in column 0 and the card list in column 1, and GetLeftPane and GetCardList rely on
// these positions. The card pane stands outside the splitter, as the right child. The two outputs
// are set only when everything was created.
BOOL CConvFmtClientPane::GetChildren(CWnd** left, CWnd** right)
{
    if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST) ||
        !m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CConvFmtLeftPane), CSize(LeftWidth(), 0), nullptr) ||
        !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CConvFmtCenterPaneWnd), CSize(0, 0), nullptr))
        return FALSE;
    if (!m_wndCard.CreateKem(CRect(0, 0, 0, 0), this, (UINT)-1, WS_CHILD | WS_VISIBLE))
        return FALSE;
    *left = &m_wndSplitter;
    *right = &m_wndCard;
    return TRUE;
}

// ---------------------------------------------------------------- frame

CConvFmtFrame::CConvFmtFrame()
{
    // Set before any window exists, so panes can already find the frame while they are being
    // created.
    s_current = this;
}

CConvFmtFrame::~CConvFmtFrame()
{
    // If a newer frame has taken the place, destroying the older one must not clear it.
    if (s_current == this)
        s_current = nullptr;
}

CConvFmtFrame* CConvFmtFrame::GetCurrent()
{
    return s_current;
}

CConvFmtLeftPane* CConvFmtFrame::GetLeftPane()
{
    if (!m_wndClient.m_wndSplitter.GetSafeHwnd())
        return nullptr;
    return dynamic_cast<CConvFmtLeftPane*>(m_wndClient.m_wndSplitter.GetPane(0, 0));
}

CConvFmtCatalogCtrl* CConvFmtFrame::GetCardList()
{
    if (!m_wndClient.m_wndSplitter.GetSafeHwnd())
        return nullptr;
    // A pane of another class gives null here, which callers have to expect just like a splitter
    // not yet created.
    auto* centre = dynamic_cast<CConvFmtCenterPaneWnd*>(m_wndClient.m_wndSplitter.GetPane(0, 1));
    return centre ? &centre->GetCardList() : nullptr;
}

// Properties is enabled only for exactly one selected picture while the focus is in the catalogue
// or has just passed to the tool bar. Without a notification it is greyed.
void CConvFmtFrame::UpdatePropertiesState(UINT selected, const NMHDR* notification)
{
    if (!m_wndToolBar.GetSafeHwnd())
        return;
    BOOL enable = FALSE;
    if (selected == 1 && notification) {
        HWND focus = ::GetFocus();
        // When the catalogue loses the focus, the question is whether the tool bar took it. If so,
        // the entry stays enabled and can still be used; if the focus went to the card list, for
        // example, it is greyed.
        HWND asked = notification->code == (UINT)NM_KILLFOCUS ? m_wndToolBar.m_hWnd : notification->hwndFrom;
        enable = focus == asked;
    }
    UINT flags = enable ? 0 : MF_GRAYED;
    // Both sides are either 0 or MF_GRAYED, so the comparison is exact. The tool bar is changed
    // and redrawn only when the state differs, as these notifications can come in quick
    // succession.
    if ((m_wndToolBar.GetMenuState(0) & MF_GRAYED) != flags) {
        m_wndToolBar.ModifyMenu(0, 0x01 | 0x02, flags, ID_PROPERTIES, nullptr, nullptr, 0);
        m_wndToolBar.Invalidate(FALSE);
    }
}

int CConvFmtFrame::OnCreateFrame()
{
    SetToolCaptionImg(nullptr, nullptr, 14);
    tagKemImageList bar = {nullptr, "KEMUIB_TOOLBAR", 0, 0};
    // Properties has to stay at position 0, where UpdatePropertiesState looks for it. It starts
    // greyed because nothing is selected yet.
    m_wndToolBar.InsertMenu(0, MF_GRAYED, ID_PROPERTIES, BrowserText(20429), &bar, 0);
    BrowserInsertHelpMenu(m_wndToolBar, 1);
    if (!m_wndClient.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, (UINT)-1))
        return -1;
    RecalcLayout();
    return 0;
}

BOOL CConvFmtFrame::PreTranslateMessage(MSG* pMsg)
{
    // Caught before the message is dispatched, so F5 works while a child window has the focus. The
    // key goes no further.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F5) {
        GetCardPane().FillDriveList();
        return TRUE;
    }
    return CKemFnpFrameWnd::PreTranslateMessage(pMsg);
}

LRESULT CConvFmtFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        LRESULT r = CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
        // The frame's own children are created only after the base class has succeeded.
        if (r == -1)
            return r;
        return OnCreateFrame();
    }
    case WM_DEVICECHANGE:
        // The kind of event is not examined: any device change refills the list, so a card put in
        // or taken out shows up without F5.
        GetCardPane().FillDriveList();
        return 0;
    case WM_HELP:
        // The message still goes on to the base class after the help command.
        BrowserHelpCommand(this, 0, kHelpTopic);
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == ID_PROPERTIES) {
            // Properties acts on the thumbnail pane's catalogue, not on the card list. If that
            // pane or its catalogue is missing, the command counts as handled and does nothing.
            if (CConvFmtLeftPane* left = GetLeftPane())
                if (CKemThumbnailCatalogCtrl* catalog = left->GetCatalog())
                    catalog->DoManualOperate(KEM_CATOP_PROPERTY);
            return 0;
        }
        // Commands that the help menu does not claim fall through to the base class.
        if (LOWORD(wParam) && BrowserHelpCommand(this, LOWORD(wParam), kHelpTopic))
            return 0;
        break;
    }
    return CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
}
