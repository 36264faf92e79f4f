// CKemAlbumCtrl's operations on albums and groups: new, rename, copy, cut,
// paste and delete, the context menu and the view commands, dragging an
// album out, and drops of files and albums onto the control.
#include <kemuifrw/albumctrl.h>
#include "../global/recycle.h"
#include <kemuifrw/albumdlgs.h>
#include <kemuifrw/renamefolder.h>
#include <kemuifrw/global.h>
#include <kemuifrw/dialogs.h>
#include <kemgloss.h>
#include "../core/resources.h"
#include <kemlwapi.h>

namespace {


// Resolves the control's selection to a folder path and carries out creation, renaming, clipboard
// work, recycling and drops on it. DoManualOperate takes both the real commands and the KEM_OP_CAN
// queries by which the context menu disables its entries, and gets its path from OperationTarget.
// Paste and drop meet in CAlbumDropTarget::Perform, which reads m_strDestination, so the
// destination has to be settled before that call: PasteFromClipboard writes it, while OnDrop runs
// GetDragEffect again for the drop point. A Refresh may delete groups, so a group pointer must not
// be used across one; DoDelete finds its group again by folder.
bool IsFolderPath(const CString& path)
{
    DWORD a = ::GetFileAttributesA(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // pass as a directory.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// One folder is enough: the callers then treat the whole list as albums and ask for
// KemAlbumClipFormat beside it. An empty list gives false.
bool HoldsFolder(const CStringArray& files)
{
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
        if (IsFolderPath(files[i]))
            return true;
    return false;
}

// Has static lifetime because Item stores its address in the entries it builds.
const tagKemImageList kMenuIcons = {nullptr, "KEMUIB_POPUPMENUEX", 16, 16};

// The entry keeps sub as a bare pointer, so the submenu must live as long as the menu that shows
// it.
tagKemPopupMenuExItem Item(UINT id, UINT text, int icon, CKemPopupMenuBoxEx* sub = nullptr)
{
    return tagKemPopupMenuExItem{0, id, 2, nullptr, 0, text, sub, &kMenuIcons, icon};
}

// Carries id 0, which the enabling loop in OpenPopupMenu passes over.
tagKemPopupMenuExItem Separator()
{
    return tagKemPopupMenuExItem{KEMPM_SEPARATOR, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0};
}

// Marks the length of the entry array, which is handed to AttachMenu without a count.
tagKemPopupMenuExItem End()
{
    return tagKemPopupMenuExItem{KEMPM_END, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0};
}

} // namespace

// ---- clipboard formats ----

HGLOBAL CKemAlbumCtrl::GetAlbumHDrop(CString path)
{
    CStringArray one;
    one.Add(path);
    return KemBuildHDrop(one);
}

// Works from the point of the last press, m_ptPress, and not from the selected group. The result
// is 0 or 1, as one album at a time can be pressed.
int CKemAlbumCtrl::GetSelectedCount()
{
    CAlbumGroup* g = GetGroup(ItemHitTest(m_ptPress));
    return g && g->GetPressedAlbum() >= 0 ? 1 : 0;
}

// On failure the array holds one empty string rather than nothing, so callers must go by the
// return value and not by the size, as GetSelectedFilesHDrop does.
BOOL CKemAlbumCtrl::GetSelectedFilesArray(CStringArray& files)
{
    files.RemoveAll();
    CAlbumGroup* g = GetGroup(ItemHitTest(m_ptPress));
    CString name;
    if (!g || !g->GetItemFolder(g->GetPressedAlbum(), name)) {
        files.Add(CString());
        return FALSE;
    }
    files.Add(g->GetFolder() + "\\" + name);
    return TRUE;
}

HGLOBAL CKemAlbumCtrl::GetSelectedFilesHDrop()
{
    CStringArray files;
    if (!GetSelectedFilesArray(files))
        return nullptr;
    return KemBuildHDrop(files);
}

// The drop target here tests for the presence of this format and does not read the value 1.
HGLOBAL CKemAlbumCtrl::SetLMAlbumReg()
{
    return KemDwordBlock(1);
}

// ---- operations ----

CKemAlbumCtrl::CAlbumGroup* CKemAlbumCtrl::OperationTarget(BOOL groupOnly, CString& path, CString& name, BOOL* album)
{
    // With no group selected the result is null and path and name stay untouched; album is FALSE
    // by then in any case.
    CAlbumGroup* g = GetGroup(GetSelectedItem());
    *album = FALSE;
    if (!g)
        return nullptr;
    CString albumName;
    // An album counts as the target only while its group is expanded. With "Rome" selected in the
    // group at C:\Albums\Trips, the path is C:\Albums\Trips\Rome when the group is open and
    // C:\Albums\Trips when it is collapsed or groupOnly is set.
    if (!groupOnly && (g->GetState() & KEM_GROUP_EXPANDED) && g->GetItemFolder(g->GetSelectedAlbum(), albumName)) {
        path = g->GetFolder() + "\\" + albumName;
        name = albumName;
        *album = TRUE;
    } else {
        path = g->GetFolder();
        g->GetGroupName(name);
    }
    return g;
}

// The result carries meaning for rename, paste and the KEM_OP_CAN queries. Delete, copy and cut
// leave it at 0, and new returns TRUE even when the dialog is cancelled.
int CKemAlbumCtrl::DoManualOperate(int operation, BOOL groupOnly)
{
    CString path, name;
    BOOL album;
    CAlbumGroup* g = OperationTarget(groupOnly, path, name, &album);
    if (operation == KEM_OP_NEW) {
        CKemCreateAlbumDlg dlg(this);
        CString group;
        if (g && !g->IsCalendar())
            g->GetGroupName(group);
        CString created;
        if (dlg.DoModal(1, group) == IDOK && dlg.GetCreatedFolderName(created)) {
            // Show what was made at once: the new group, or the new album's
            // group opened.
            Refresh(TRUE);
            // A new album is found through its parent folder, a new group through its own path.
            // For C:\Albums\Trips\Rome the parent is C:\Albums\Trips, so that group is expanded
            // and scrolled into view; a created group matches in the second comparison and is
            // scrolled to without being expanded.
            int slash = created.ReverseFind('\\');
            CString parent = slash > 0 ? created.Left(slash) : CString();
            for (int i = 0; i < GetGroupCount(); ++i) {
                CAlbumGroup* shown = GetGroup(i);
                if (!shown || shown->IsCalendar())
                    continue;
                if (KemCompareAlbumNames(shown->GetFolder(), parent) == 0) {
                    if (!IsExpand(i))
                        Expand(i, TRUE);
                } else if (KemCompareAlbumNames(shown->GetFolder(), created) != 0) {
                    continue;
                }
                ScrollGroupIntoView(i);
                Invalidate(FALSE);
                break;
            }
        }
        return TRUE;
    }
    // Answered before the group test below, because something new can be made with no group, or
    // the calendar, selected.
    if (operation == KEM_OP_CANNEW)
        return TRUE;
    // Depends on the numeric order of the KEM_OP constants: an operation numbered above
    // KEM_OP_CANRENAME is turned away here and never reaches the switch.
    if (!g || g->IsCalendar() || operation < 0 || operation > KEM_OP_CANRENAME)
        return 0;
    int result = 0;
    switch (operation) {
    case KEM_OP_DELETE: {
        CKemMessageBoxDlg box(this, KemFrwText(album ? 10014 : 10019), KemFrwText(20160), MB_OKCANCEL);
        tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 18};
        box.SetAppIcon(&icon);
        // DoDelete refreshes the list and may destroy the group behind g, so g must not be touched
        // after this call.
        if (box.DoModal() == IDOK)
            DoDelete(path, g, album);
        break;
    }
    case KEM_OP_RENAME: {
        CKemRenameFolderDlg dlg(this);
        result = dlg.DoModal(path, name) == IDOK;
        if (result) {
            // Refresh has to come first, so that SetAlbumFolder works on the list as it stands
            // after the rename.
            Refresh(TRUE);
            SetAlbumFolder();
        }
        break;
    }
    case KEM_OP_COPY:
    case KEM_OP_CUT: {
        // Copy and cut apply to albums. For a group the case ends before the clipboard is opened,
        // so its present contents survive. Once SetClipboardData accepts a block the system owns
        // it, which is why nothing is freed here.
        if (!album || !::OpenClipboard(m_hWnd))
            break;
        ::EmptyClipboard();
        ::SetClipboardData(CF_HDROP, GetAlbumHDrop(path));
        ::SetClipboardData(KemAlbumClipFormat(), SetLMAlbumReg());
        // GetPasteEffect reads this block back at paste time; without it a paste falls back to
        // copying.
        if (operation == KEM_OP_CUT)
            ::SetClipboardData(KemDropEffectClipFormat(), KemDwordBlock(DROPEFFECT_MOVE));
        ::CloseClipboard();
        break;
    }
    case KEM_OP_PASTE:
        result = PasteFromClipboard(FALSE, groupOnly);
        break;
    // Uses the same routine as the paste itself, so the menu state and the command follow one set
    // of rules.
    case KEM_OP_CANPASTE:
        result = PasteFromClipboard(TRUE, groupOnly);
        break;
    case KEM_OP_CANDELETE:
    case KEM_OP_CANCOPY:
    case KEM_OP_CANRENAME:
        result = TRUE;
        break;
    default:
        break;
    }
    // A dialog above ran its own message loop, during which the window can go away, hence the test
    // before taking the focus back.
    if (m_hWnd)
        SetFocus();
    return result;
}

// Takes the target from the selection and the effect from the clipboard, then hands both to the
// drop target's Perform, so that a paste and a drop end in the same copy or move code.
BOOL CKemAlbumCtrl::PasteFromClipboard(BOOL queryOnly, BOOL groupOnly)
{
    CString path, name;
    BOOL album;
    CAlbumGroup* g = OperationTarget(groupOnly, path, name, &album);
    if (!g)
        return FALSE;
    COleDataObject data;
    if (!data.AttachClipboard())
        return FALSE;
    BOOL filesOnly = TRUE;
    DROPEFFECT effect = m_dropTarget.GetPasteEffect(&data, &filesOnly);
    if (!effect)
        return FALSE;
    // Plain files need an album to go into, while folders can be pasted with just a group
    // selected. The query returns before m_strDestination is changed.
    if (queryOnly)
        return album || !filesOnly;
    if (filesOnly && !album)
        return FALSE;
    // Albums pasted onto an album go into its group.
    m_dropTarget.m_strDestination = !filesOnly ? g->GetFolder() : path;
    return m_dropTarget.Perform(this, &data, effect);
}

void CKemAlbumCtrl::DoDelete(CString path, CAlbumGroup* group, BOOL isAlbum)
{
    // What the selection was, taken now: the wait cursor lets pending
    // messages run, and a refresh among them may change or delete groups.
    CString groupFolder = group->GetFolder();
    int selected = group->GetSelectedAlbum();
    // The group's position is needed to choose a neighbour after the delete; at stays -1 if the
    // group has already left the list.
    int at = -1, index = 0;
    for (POSITION pos = m_groups.GetHeadPosition(); pos; ++index)
        if (m_groups.GetNext(pos) == group)
            at = index;
    int result = KemRecyclePaths(m_hWnd, {path}, true);
    // A zero result alone is not enough: the path must really be gone, otherwise the selection and
    // the recorded album stay as they were.
    if (result != 0 || ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        return;
    CString current;
    Refresh(FALSE);
    if (isAlbum) {
        // Searched again by folder, since the Refresh above may have replaced the object that
        // group points to.
        CAlbumGroup* g = SearchGroup(groupFolder);
        if (g) {
            // The index is kept, so the album that followed the deleted one becomes selected.
            // Deleting index 2 of 3 leaves count 2 and selects 1; deleting the last remaining
            // album gives -1, no selection.
            int count = g->GetItemCount();
            if (selected >= count)
                selected = count - 1;
            g->SetSelectedAlbum(selected);
            CString folder;
            if (g->GetSelectedItemFolder(folder))
                current = folder;
        }
    } else if (GetGroupCount() > 1) {
        // Moves to the group before the deleted one: at 3 gives 2, while at 0 or -1 gives 0. The
        // clamp covers a list that shrank by more than one group.
        int next = at > 0 ? at - 1 : 0;
        if (next >= GetGroupCount())
            next = GetGroupCount() - 1;
        SelectGroup(next, FALSE, FALSE, FALSE);
        CAlbumGroup* g = GetGroup(next);
        // The calendar is not recorded as the current album, so current stays empty for it.
        if (g && !g->IsCalendar())
            current = g->GetFolder();
    }
    // The member and the stored value are both written before the refresh and the posted message,
    // so that whoever reads them then finds the new choice.
    m_strFolder = current;
    KemSetAlbumValue("CurrentAlbum", current);
    Refresh(TRUE);
    CWnd* frame = GetFrameWnd();
    if (frame && frame != this)
        ::PostMessageA(frame->GetSafeHwnd(), WM_KEM_FOLDERSELECTCHANGED, 0, 0);
}

// Any mode other than 2 counts as the icon view. Command 105 therefore acts in mode 2 alone and
// 106 outside it; choosing the view already shown changes nothing and sends no message.
void CKemAlbumCtrl::OnViewCommand(UINT id)
{
    DWORD mode = 0;
    KemGetAlbumValue("AlbumMode", &mode);
    DWORD next = mode;
    if (mode == 2 && id == 105)
        next = 0;
    else if (mode != 2 && id == 106)
        next = 2;
    if (next == mode)
        return;
    // Stored before the message goes out, because CKemAlbumPaneWnd answers the same message by
    // rereading AlbumMode.
    KemSetAlbumValue("AlbumMode", next);
    CWnd* frame = GetParentOwner();
    if (frame && frame != this)
        frame->SendMessage(WM_KEM_FOLDERSELECTCHANGED, 0, 0);
}

// ---- context menu ----

void CKemAlbumCtrl::OpenPopupMenu(POINT screen)
{
    if (IsPopup())
        return;
    int index;
    CAlbumGroup* g;
    CPoint at = screen;
    // Windows passes -1, -1 when the menu is asked for from the keyboard. The menu then opens at
    // the centre of the selected album, or at the top middle of the group.
    if (screen.x == -1 && screen.y == -1) {
        index = GetSelectedItem();
        g = GetGroup(index);
        if (!g)
            return;
        CRect r;
        GetItemRect(index, r);
        CRect cell;
        if (g->GetSelectedAlbum() >= 0 && g->GetItemRect(g->GetSelectedAlbum(), cell))
            at = CPoint(r.left + cell.CenterPoint().x, r.top + cell.CenterPoint().y);
        else
            at = CPoint(r.CenterPoint().x, r.top);
        // Item rectangles are in list coordinates, so the scroll offset comes off before the
        // conversion to the screen: an item at 300 with the list scrolled by 120 is at client y
        // 180. The mouse branch adds the offset for the opposite reason.
        at.y -= GetScrollY();
        ClientToScreen(&at);
        m_nMenuContext = g->GetSelectedAlbum() >= 0 && (g->GetState() & KEM_GROUP_EXPANDED) ? 2 : 1;
    } else {
        CPoint client = screen;
        ScreenToClient(&client);
        client.y += GetScrollY();
        index = ItemHitTest(client);
        g = GetGroup(index);
        // 0 stands for empty space, 1 for a group and 2 for an album; the value decides which
        // entries are built below.
        m_nMenuContext = 0;
        if (g) {
            CRect r;
            GetItemRect(index, r);
            // The group's hit test expects a point relative to its own corner. A miss, or an index
            // past the last album, counts as a hit on the group.
            int hit = g->IsCalendar() ? -1 : g->ItemHitTest(CPoint(client.x - r.left, client.y - r.top));
            m_nMenuContext = hit >= 0 && hit < g->GetItemCount() ? 2 : 1;
            if (m_nMenuContext == 2)
                g->SetSelectedAlbum(hit);
            if (!(g->GetState() & KEM_GROUP_SELECTED))
                SelectGroup(index, FALSE, FALSE, TRUE);
        }
    }
    if (g && g->IsCalendar())
        return;
    DWORD mode = 0;
    KemGetAlbumValue("AlbumMode", &mode);
    tagKemPopupMenuExItem view[] = {Item(105, 20017, 29), Item(106, 20019, 30), End()};
    view[mode == 2 ? 1 : 0].dwFlags |= KEMPM_CHECKED | KEMPM_RADIO;
    CKemPopupMenuBoxEx sub;
    sub.AttachMenu(view);
    // The longest menu, for a group, takes 11 entries including the end mark; keep the array ahead
    // of new commands.
    tagKemPopupMenuExItem items[16];
    int n = 0;
    if (m_nMenuContext != 2) {
        items[n++] = Item(100, 20350, 17);
        items[n++] = Separator();
        items[n++] = Item(0, 20173, 28, &sub);
    }
    if (m_nMenuContext == 1)
        items[n++] = Separator();
    if (m_nMenuContext != 0) {
        items[n++] = Item(102, 20115, 1);
        items[n++] = Item(103, 20402, 3);
        items[n++] = Separator();
        items[n++] = Item(104, 20160, 4);
        items[n++] = Separator();
        items[n++] = Item(101, 20446, 5);
    }
    items[n++] = End();
    // Commands that cannot run now are shown disabled.
    for (int i = 0; i < n; ++i) {
        // Stays -1 for separators, the view submenu and the end mark, which are not queried.
        int query = -1;
        switch (items[i].nID) {
        case 101: query = KEM_OP_CANRENAME; break;
        case 102: query = KEM_OP_CANCOPY; break;
        case 103: query = KEM_OP_CANPASTE; break;
        case 104: query = KEM_OP_CANDELETE; break;
        case 100: query = KEM_OP_CANNEW; break;
        default: break;
        }
        // For a group menu the query ignores an album still selected inside the group, so Paste is
        // disabled there when the clipboard holds plain files.
        if (query >= 0 && !DoManualOperate(query, m_nMenuContext == 1))
            items[i].dwFlags |= KEMPM_DISABLED;
    }
    CKemPopupMenuBoxEx menu;
    menu.AttachMenu(items);
    menu.TrackPopupMenu(0, at.x, at.y, this);
}

// ---- dragging out ----

void CKemAlbumCtrl::OnBeginDrag()
{
    m_bDragging = TRUE;
    HGLOBAL files = GetSelectedFilesHDrop();
    if (files) {
        // The drag loop tracks the mouse itself, so the control must give up its capture first.
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        delete m_pDataSource;
        m_pDataSource = new COleDataSource;
        // The data source takes over the memory blocks, so they are not freed here.
        m_pDataSource->CacheGlobalData(CF_HDROP, files);
        m_pDataSource->CacheGlobalData(KemAlbumClipFormat(), SetLMAlbumReg());
        m_pDataSource->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    }
    SetFocus();
}

// ---- drops ----

DROPEFFECT CKemAlbumCtrl::CAlbumDropTarget::GetDragEffect(COleDataObject* pDataObject, DWORD keyState, CPoint point)
{
    // Folders are accepted only together with KemAlbumClipFormat, which OnBeginDrag and the copy
    // command supply; a directory dragged without that format is refused.
    CStringArray files;
    if (!GetDropFiles(pDataObject, files))
        return DROPEFFECT_NONE;
    BOOL folders = HoldsFolder(files);
    if (folders && !pDataObject->IsDataAvailable(KemAlbumClipFormat()))
        return DROPEFFECT_NONE;
    // Has to precede GetVolumeEffect below, which reads m_strDestination. The first argument is 1
    // for plain files and 0 for folders.
    if (!::SendMessageA(m_pCtrl->GetSafeHwnd(), WM_KEM_GETPATH, folders ? 0 : 1, MAKELPARAM(point.x, point.y)))
        return DROPEFFECT_NONE;
    // Tested before Shift, so holding both keys copies.
    if (keyState & MK_CONTROL)
        return DROPEFFECT_COPY;
    if (keyState & MK_SHIFT)
        return DROPEFFECT_MOVE;
    return GetVolumeEffect(files[0], m_strDestination);
}

DROPEFFECT CKemAlbumCtrl::CAlbumDropTarget::GetPasteEffect(COleDataObject* pDataObject, BOOL* filesOnly)
{
    CStringArray files;
    if (!GetDropFiles(pDataObject, files))
        return DROPEFFECT_NONE;
    // Copy is the default when the clipboard carries no preferred effect.
    DROPEFFECT effect = DROPEFFECT_COPY;
    HGLOBAL preferred = pDataObject->GetGlobalData(KemDropEffectClipFormat());
    if (preferred) {
        // The block comes from another program as a rule, so its size is checked before a DWORD is
        // read from it.
        if (::GlobalSize(preferred) >= sizeof(DWORD)) {
            effect = *(DWORD*)::GlobalLock(preferred);
            ::GlobalUnlock(preferred);
        }
        ::GlobalFree(preferred);
    }
    BOOL folders = HoldsFolder(files);
    if (folders && !pDataObject->IsDataAvailable(KemAlbumClipFormat()))
        return DROPEFFECT_NONE;
    if (filesOnly)
        *filesOnly = !folders;
    // Drops other bits: copy with link, 1 | 4, becomes copy, and a link alone becomes
    // DROPEFFECT_NONE, which PasteFromClipboard takes as nothing to paste.
    return effect & (DROPEFFECT_COPY | DROPEFFECT_MOVE);
}

BOOL CKemAlbumCtrl::CAlbumDropTarget::Perform(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT effect)
{
    // Data without a file list counts as handled, so OnDrop does not restore the selection for it.
    if (!pDataObject->IsDataAvailable(CF_HDROP))
        return TRUE;
    if (pWnd && pWnd->GetSafeHwnd())
        ::SetForegroundWindow(pWnd->GetSafeHwnd());
    CStringArray files;
    if (!GetDropFiles(pDataObject, files) || m_strDestination.IsEmpty())
        return FALSE;
    // Dropped albums: the choice follows the first of them.
    CString destination = m_strDestination;
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        // Mid starts at the backslash, so D:\Old\Rome dropped on C:\Albums\Trips gives
        // C:\Albums\Trips\Rome. Without a folder in the list the destination stays the album
        // itself.
        if (IsFolderPath(files[i])) {
            destination += files[i].Mid(files[i].ReverseFind('\\'));
            break;
        }
    }
    if (!ShellCopyOrMove(pWnd, files, m_strDestination, effect, TRUE))
        return FALSE;
    CKemAlbumCtrl* ctrl = m_pCtrl;
    CString current;
    // A copy leaves the current album as it was, while a move follows the files to their
    // destination.
    if (effect & DROPEFFECT_COPY)
        KemGetFolderPath(KEM_FOLDER_CURRENT_ALBUM, current);
    else
        current = destination;
    ctrl->RecordChoice(current);
    if (effect & DROPEFFECT_COPY) {
        ctrl->Refresh(TRUE);
        ctrl->SetAlbumFolder();
    }
    ctrl->Invalidate(FALSE);
    return TRUE;
}

DROPEFFECT CKemAlbumCtrl::CAlbumDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                                        CPoint point)
{
    m_dwKeyStateAtEnter = dwKeyState;
    return m_pCtrl->OnDragOver(pWnd, pDataObject, dwKeyState, point);
}

DROPEFFECT CKemAlbumCtrl::CAlbumDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                                       CPoint point)
{
    return m_pCtrl->OnDragOver(pWnd, pDataObject, dwKeyState, point);
}

BOOL CKemAlbumCtrl::CAlbumDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect,
                                             CPoint point)
{
    m_dwKeyStateAtEnter = 0;
    return m_pCtrl->OnDrop(pWnd, pDataObject, dropEffect, point);
}

// OnDragOver moves the focus and selection to whatever lies under the pointer; a drag that leaves
// without a drop has to put the recorded album back.
void CKemAlbumCtrl::CAlbumDropTarget::OnDragLeave(CWnd*)
{
    m_dwKeyStateAtEnter = 0;
    m_pCtrl->SetAlbumFolder();
    m_pCtrl->Invalidate(FALSE);
}

DROPEFFECT CKemAlbumCtrl::OnDragOver(CWnd*, COleDataObject* pDataObject, DWORD keyState, CPoint point)
{
    if (::GetFocus() != m_hWnd)
        SetFocus();
    DragScroll(point);
    // Hit testing uses list coordinates, so the scroll offset is added here. GetDragEffect below
    // still receives the point as it came.
    CPoint at(point.x, point.y + GetScrollY());
    int index = ItemHitTest(at);
    FocusGroup(index);
    CAlbumGroup* g = GetGroup(index);
    if (g && !g->IsCalendar()) {
        CRect r;
        GetItemRect(index, r);
        int hit = g->ItemHitTest(CPoint(at.x - r.left, at.y - r.top));
        // The album under the pointer is selected as feedback; over the header or blank space the
        // group's earlier album selection stays.
        if (hit >= 0 && hit < g->GetItemCount())
            g->SetSelectedAlbum(hit);
    }
    return m_dropTarget.GetDragEffect(pDataObject, keyState, point);
}

BOOL CKemAlbumCtrl::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT effect, CPoint point)
{
    // Exactly one of the two effects is accepted; a combination of both bits is refused as well.
    if (effect != DROPEFFECT_COPY && effect != DROPEFFECT_MOVE)
        return FALSE;
    // The destination of the point the drop happened at.
    if (!m_dropTarget.GetDragEffect(pDataObject, 0, point))
        return FALSE;
    BOOL done = m_dropTarget.Perform(pWnd, pDataObject, effect);
    // A failed drop also has to undo the selection that OnDragOver moved.
    if (!done) {
        SetAlbumFolder();
        Invalidate(FALSE);
    }
    return done;
}
