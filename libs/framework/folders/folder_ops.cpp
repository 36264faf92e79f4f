// CKemFolderTree's file operations: delete, rename, copy, cut, paste and
// new folder on the highlighted node, its context menu and keys, dragging a
// folder out and dropping files onto a node.
#include <kemuifrw/foldertree.h>
#include "../global/recycle.h"
#include <kemuifrw/albummodel.h>
#include <kemuifrw/albumdlgs.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include <kemuifrw/messages.h>
#include <kemuifrw/renamefolder.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include "../core/resources.h"

typedef CKemHierarchyCtrl::CNode CNode;

namespace {

const tagKemImageList kMenuIcons = {nullptr, "KEMUIB_POPUPMENUEX", 16, 16};

// The context menu's commands: text, icon, the operation each runs and the
// question that enables it.
struct MenuCommand {
    // An id of 0 marks a separator. The rows appear in the menu in the order of the table.
    UINT id;
    UINT text;
    int icon;
    int operation;
    // Both the operation and the question are passed to DoManualOperate, which answers a question
    // with nonzero when the command may run.
    int capability;
};
const MenuCommand kCommands[] = {
    {102, 20115, 1, KEM_OP_COPY, KEM_OP_CANCOPY},
    {103, 20402, 3, KEM_OP_PASTE, KEM_OP_CANPASTE},
    {0, 0, 0, 0, 0},
    {104, 20160, 4, KEM_OP_DELETE, KEM_OP_CANDELETE},
    {101, 20446, 5, KEM_OP_RENAME, KEM_OP_CANRENAME},
    {0, 0, 0, 0, 0},
    {100, 20352, 18, KEM_OP_NEW, KEM_OP_CANNEW},
};

const MenuCommand* FindCommand(UINT id)
{
    // Testing c.id first keeps an id of 0 from matching a separator row.
    for (const MenuCommand& c : kCommands)
        if (c.id && c.id == id)
            return &c;
    return nullptr;
}

// Within this many pixels of an edge a drag scrolls: by a line in the
// inner half, by a page beyond it.
const int kScrollZone = 16;
const int kScrollLineZone = 8;

} // namespace

// The caller receives the block and has to hand it on, as the copy command does to the clipboard
// and OnBeginDrag to its data source.
HGLOBAL CKemFolderTree::GetFolderHDrop(const CString& path)
{
    CStringArray paths;
    paths.Add(path);
    return KemBuildHDrop(paths);
}

DROPEFFECT CKemFolderTree::PasteEffect()
{
    COleDataObject data;
    if (!data.AttachClipboard())
        return DROPEFFECT_NONE;
    CStringArray files;
    if (!CKemDropTarget::GetDropFiles(&data, files))
        return DROPEFFECT_NONE;
    // Files put on the clipboard without a preferred effect are pasted as a copy.
    DROPEFFECT effect = DROPEFFECT_COPY;
    HGLOBAL preferred = data.GetGlobalData(KemDropEffectClipFormat());
    if (preferred) {
        // The block comes from another program, so its size is checked before a DWORD is read from
        // it. GetGlobalData gives a handle that the caller has to free.
        if (::GlobalSize(preferred) >= sizeof(DWORD)) {
            effect = *(DWORD*)::GlobalLock(preferred);
            ::GlobalUnlock(preferred);
        }
        ::GlobalFree(preferred);
    }
    // Bits other than copy and move are dropped: 5, copy with link, becomes 1, while link alone
    // becomes 0 and nothing can be pasted.
    return effect & (DROPEFFECT_COPY | DROPEFFECT_MOVE);
}

BOOL CKemFolderTree::DoDelete(const CString& path)
{
    CNode* node = GetNextItem(nullptr, TVGN_DROPHILITE);
    CString stored;
    KemGetAlbumValue("CurrentFolder", stored);
    CNode* next = nullptr;
    // The replacement is looked up while the node is still in the tree, and only when the stored
    // current folder is the one to be deleted. The next sibling is preferred, then the visible row
    // before it.
    if (node && stored == path) {
        next = node->GetNextSibling(node);
        if (!next)
            next = GetNextItem(node, TVGN_PREVIOUSVISIBLE);
    }
    // The watch on the folder (or its parent) holds it open: let it go.
    CloseThreadFolderMonitor();
    int result = KemRecyclePaths(m_hWnd, {path}, true);
    // The watch is started again before the result is examined, so a failed delete gets it back
    // too. It is left off when the selected folder is the one that was to go.
    CString caret = NodePath(GetNextItem(nullptr, TVGN_CARET));
    if (!caret.IsEmpty() && caret != path && m_hWnd)
        CreateThreadFolderMonitor(caret);
    // An operation the shell calls aborted, or a folder still there, changed
    // nothing: the node and the stored folder stay.
    if (result != 0 || ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        return FALSE;
    if (next)
        KemSetAlbumValue("CurrentFolder", NodePath(next));
    // The menu node holds a reference of its own; it is dropped so that no later menu command
    // works on the removed node.
    if (node && node == m_pMenuNode)
        SetMenuNode(nullptr);
    if (node && node->GetParent()) {
        CNode* parent = node->GetParent();
        for (int i = 0; i < parent->GetSize(); ++i)
            if (parent->GetAt(i) == node)
                parent->RemoveAt(i);
        if (m_hWnd)
            Invalidate(FALSE);
    }
    return TRUE;
}

int CKemFolderTree::DoManualOperate(int operation)
{
    // Every operation works on the highlighted node, so a caller that means another node has to
    // move the highlight first, as PopupMenuCommand does. Questions, rename and new folder report
    // through the result; delete, copy, cut and paste return 0 even when they worked.
    CNode* node = GetNextItem(nullptr, TVGN_DROPHILITE);
    CFolderNode* data = node ? static_cast<CFolderNode*>(node->GetData()) : nullptr;
    if (!data)
        return 0;
    CString path;
    ResolvePath(path, data->m_list);
    // An item list that holds only its terminator is 2 bytes long, and that empty list stands for
    // the desktop.
    const BOOL desktop = data->m_list.GetSize() <= 2;
    int result = 0;
    switch (operation) {
    case KEM_OP_DELETE: {
        if (desktop || path.IsEmpty())
            break;
        CKemMessageBoxDlg box(this, KemFrwText(10018), KemFrwText(20160), MB_OKCANCEL);
        tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 18};
        box.SetAppIcon(&icon);
        if (box.DoModal() == IDOK) {
            DoDelete(path);
            // The message is posted, not sent, so the tree looks for changes only after this call
            // has finished with its node.
            PostMessage(WM_KEM_DETECTFOLDERCHANGED, 0, 0);
        }
        break;
    }
    case KEM_OP_RENAME: {
        CKemRenameFolderDlg dlg(this);
        result = dlg.DoModal((LPCITEMIDLIST)data->m_list) == IDOK;
        if (result)
            PostMessage(WM_KEM_DETECTFOLDERCHANGED, 0, 0);
        break;
    }
    case KEM_OP_COPY:
    case KEM_OP_CUT: {
        // OpenClipboard is the last test, so a refused command does not leave the clipboard open.
        if (desktop || path.IsEmpty() || !::OpenClipboard(m_hWnd))
            break;
        ::EmptyClipboard();
        ::SetClipboardData(CF_HDROP, GetFolderHDrop(path));
        // A cut is a copy with the wish for a move beside it. PasteEffect reads that value back,
        // and the folder stays where it is until then; only its node is drawn ghosted.
        if (operation == KEM_OP_CUT)
            ::SetClipboardData(KemDropEffectClipFormat(), KemDwordBlock(DROPEFFECT_MOVE));
        ::CloseClipboard();
        if (operation == KEM_OP_CUT) {
            data->SetState(data->GetState() | KEMTN_GHOSTED);
            PostMessage(WM_KEM_DETECTFOLDERCHANGED, 0, 0);
        }
        break;
    }
    case KEM_OP_PASTE: {
        DROPEFFECT effect = PasteEffect();
        COleDataObject clip;
        if (effect && !path.IsEmpty() && clip.AttachClipboard()) {
            // No destination is passed: DoDrop asks this window for it with WM_KEM_GETPATH.
            m_dropTarget.DoDrop(this, &clip, effect);
            PostMessage(WM_KEM_DETECTFOLDERCHANGED, 0, 0);
        }
        break;
    }
    // What has no folder of its own (My Computer) offers nothing that
    // would then do nothing.
    case KEM_OP_CANPASTE:
        result = !path.IsEmpty() && PasteEffect() != DROPEFFECT_NONE;
        break;
    case KEM_OP_NEW: {
        if (path.IsEmpty())
            break;
        CKemCreateAlbumDlg dlg(this);
        result = dlg.DoModal(0, path) == IDOK;
        if (result)
            PostMessage(WM_KEM_DETECTFOLDERCHANGED, 0, 0);
        break;
    }
    case KEM_OP_CANDELETE:
        // The path tests come first, so the shell is not asked about a node that could not be
        // deleted anyway. Comparing with 0 turns the attribute mask into 0 or 1.
        result = !desktop && !path.IsEmpty() && QueryCapability(data->m_list, SFGAO_CANDELETE) != 0;
        break;
    case KEM_OP_CANCOPY:
        result = !desktop && !path.IsEmpty() && QueryCapability(data->m_list, SFGAO_CANCOPY) != 0;
        break;
    case KEM_OP_CANRENAME:
        result = !path.IsEmpty() && QueryCapability(data->m_list, SFGAO_CANRENAME) != 0;
        break;
    case KEM_OP_CANNEW:
        result = QueryCapability(data->m_list, SFGAO_FILESYSTEM) != 0;
        break;
    default:
        return 0;
    }
    // Questions are asked while the menu is open, so they must not move the focus. The window is
    // tested too, because a dialog has its own message loop in which the tree may be destroyed.
    const BOOL question = operation == KEM_OP_CANPASTE || operation == KEM_OP_CANDELETE ||
                          operation == KEM_OP_CANCOPY || operation == KEM_OP_CANRENAME || operation == KEM_OP_CANNEW;
    if (m_hWnd && !question)
        SetFocus();
    return result;
}

// ---- context menu ----

BOOL CKemFolderTree::IsAttached(CNode* node)
{
    // Climbs from the node to the root and checks at each step that the parent still lists the
    // child. A removed node may still know its old parent, so the parent pointer alone proves
    // nothing. The node must still be alive, which callers ensure by holding a reference.
    for (CNode* n = node; n; n = n->GetParent()) {
        if (n == &m_root)
            return TRUE;
        CNode* parent = n->GetParent();
        if (!parent)
            return FALSE;
        BOOL found = FALSE;
        for (int i = 0; i < parent->GetSize() && !found; ++i)
            found = parent->GetAt(i) == n;
        if (!found)
            return FALSE;
    }
    return FALSE;
}

void CKemFolderTree::SetMenuNode(CNode* node)
{
    // The new reference is taken before the old one is released, so setting the same node again
    // cannot destroy it in between.
    if (node)
        node->AddRef();
    if (m_pMenuNode)
        m_pMenuNode->Release();
    m_pMenuNode = node;
}

void CKemFolderTree::OpenPopupMenu(int x, int y)
{
    CNode* node = GetNextItem(nullptr, TVGN_DROPHILITE);
    if (!node || !node->GetData())
        return;
    // The chosen command arrives later through OnCmdMsg, so the node is remembered with a
    // reference and not just for the length of this call.
    SetMenuNode(node);
    // Windows reports a context menu opened from the keyboard with the position -1, -1.
    if (x == -1 && y == -1) {
        // From the keyboard: the middle of the highlighted row.
        RECT row;
        if (!GetItemRect(node, &row))
            return;
        POINT off = ScrollOffset();
        // The row's rectangle is in the coordinates of the whole tree. A row from 400 to 420 with
        // the tree scrolled by 300 has its middle at 410 and appears at 110 in the window.
        CPoint at((row.left + row.right) / 2 - off.x, (row.top + row.bottom) / 2 - off.y);
        ClientToScreen(&at);
        x = at.x;
        y = at.y;
    }
    // One entry more than the table has, for the end mark that AttachMenu's list needs.
    tagKemPopupMenuExItem items[sizeof(kCommands) / sizeof(kCommands[0]) + 1];
    int n = 0;
    for (const MenuCommand& c : kCommands) {
        if (c.id)
            items[n++] = tagKemPopupMenuExItem{0, c.id, 2, nullptr, 0, c.text, nullptr, &kMenuIcons, c.icon};
        else
            items[n++] = tagKemPopupMenuExItem{KEMPM_SEPARATOR, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0};
    }
    items[n] = tagKemPopupMenuExItem{KEMPM_END, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0};
    CKemPopupMenuBoxEx menu;
    menu.AttachMenu(items);
    menu.TrackPopupMenu(0, x, y, this);
}

// The highlight moves to the menu's node for the operation and back to the
// selected node afterwards; a node the operation removed is left alone.
int CKemFolderTree::PopupMenuCommand(int operation)
{
    CNode* node = m_pMenuNode;
    if (!node || !IsAttached(node))
        return 0;
    CNode* caret = GetNextItem(nullptr, TVGN_CARET);
    // Both nodes are held across the operation, which may take either of them out of the tree and,
    // through DoDelete, clear m_pMenuNode.
    node->AddRef();
    if (caret)
        caret->AddRef();
    SetHotItem(node);
    int result = DoManualOperate(operation);
    // If the selected node went with the operation, the highlight is cleared, provided the menu's
    // node is still there to carry it.
    if (caret && IsAttached(caret))
        SetHotItem(caret);
    else if (IsAttached(node))
        SetHotItem(nullptr);
    if (caret)
        caret->Release();
    node->Release();
    if (m_hWnd)
        Invalidate(FALSE);
    return result;
}

BOOL CKemFolderTree::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const MenuCommand* command = FindCommand(nID);
    // With pHandlerInfo set, MFC only asks who would handle the command, so nothing may be run
    // here.
    if (!command || pHandlerInfo)
        return CKemTreeCtrl::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    if (nCode == (int)CN_UPDATE_COMMAND_UI) {
        // Asked while the menu opens, with its node still highlighted.
        auto* ui = (CCmdUI*)pExtra;
        if (ui) {
            BOOL shown = m_pMenuNode && GetNextItem(nullptr, TVGN_DROPHILITE) == m_pMenuNode;
            // While the menu's node is still highlighted the question can be asked directly.
            // Otherwise PopupMenuCommand moves the highlight there for the question and back
            // again.
            ui->Enable((shown ? DoManualOperate(command->capability) : PopupMenuCommand(command->capability)) != 0);
        }
        return TRUE;
    }
    if (nCode == CN_COMMAND) {
        PopupMenuCommand(command->operation);
        return TRUE;
    }
    return CKemTreeCtrl::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- keys ----

void CKemFolderTree::OnKeyDown(UINT key)
{
    // GetKeyState is negative while a key is held down, so Control with Delete or F2 is left
    // alone, as is every key while the tree has a popup owner.
    if (m_pPopupOwner || ::GetKeyState(VK_CONTROL) < 0 || (key != VK_DELETE && key != VK_F2))
        return;
    // The frame decides; a tree inside a dialog asks the dialog, never the
    // frame behind it.
    CWnd* frame = GetParentOwner();
    if (!frame || frame == this)
        return;
    if (key == VK_DELETE)
        frame->SendMessage(WM_KEM_ALBUMDELETE, 0, 0);
    else
        frame->SendMessage(WM_KEM_ALBUMRENAME, 1, 0);
}

// ---- dragging out ----

void CKemFolderTree::OnBeginDrag(CNode* node)
{
    CString path = NodePath(node);
    // No drag for the desktop and drive roots.
    if (path.GetLength() <= 3) {
        SetFocus();
        return;
    }
    HGLOBAL files = GetFolderHDrop(path);
    if (!files)
        return;
    // The drag loop captures the mouse itself, so the tree gives up its own capture before the
    // loop starts.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    delete m_pDataSource;
    m_pDataSource = new COleDataSource;
    m_pDataSource->CacheGlobalData(CF_HDROP, files);
    // The watch holds the selected folder and its parent open: let them go
    // while the folder may be moved.
    CloseThreadFolderMonitor();
    // The reference keeps the node alive while the drag runs its own message loop, in which the
    // tree may be refreshed. m_pDragNode is set only for that time, so OntoDraggedNode can
    // recognise a drop of the folder onto itself.
    node->AddRef();
    m_pDragNode = node;
    m_pDataSource->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    m_pDragNode = nullptr;
    node->Release();
    // The window may have been destroyed during the drag; nothing below may run without it.
    if (!m_hWnd)
        return;
    CString caret = NodePath(GetNextItem(nullptr, TVGN_CARET));
    // A drop inside this tree may already have started the watch again, so it is started only when
    // none is running.
    if (!caret.IsEmpty() && !IsMonitorRunning())
        CreateThreadFolderMonitor(caret);
    PostMessage(WM_KEM_DETECTFOLDERCHANGED, 0, 0);
    SetFocus();
}

// ---- dropping in ----

DROPEFFECT CKemFolderTree::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD keyState, CPoint point)
{
    if (::GetFocus() != m_hWnd)
        SetFocus();
    POINT off = ScrollOffset();
    TVHITTESTINFO info = {};
    info.pt.x = point.x + off.x;
    info.pt.y = point.y + off.y;
    // Over empty space there is no node, so the highlight stays on the last one the mouse crossed.
    if (CNode* node = HitTest(&info)) {
        if (node != GetNextItem(nullptr, TVGN_DROPHILITE)) {
            SetHotItem(node);
            UpdateWindow();
        }
    }
    // Asked only after the highlight has moved, because the highlighted node is the one that
    // counts as the drop's folder; AfterDrop reads it too.
    return m_dropTarget.GetDropEffect(pWnd, pDataObject, keyState);
}

BOOL CKemFolderTree::DragScroll(CPoint point)
{
    CRect inner;
    GetClientRect(&inner);
    inner.DeflateRect(kScrollZone, kScrollZone);
    BOOL scrolled = FALSE;
    // Distances from 1 to 7 scroll by a line, 8 and more by a page.
    auto step = [](int by) { return by < kScrollLineZone ? 0 : 1; };
    const UINT lines[2][2] = {{SB_LINEUP, SB_PAGEUP}, {SB_LINEDOWN, SB_PAGEDOWN}};
    // Positive means inside the scroll zone or beyond the edge. In a window 300 high the inner
    // area runs from 16 to 284: y 10 gives 6 and a line up, y 4 gives 12 and a page up, y 284
    // gives 1 and a line down.
    int outside[2] = {inner.top - point.y, point.y - inner.bottom + 1};
    for (int side = 0; side < 2; ++side)
        if (outside[side] > 0) {
            Scroll(SB_VERT, lines[side][step(outside[side])], 0);
            scrolled = TRUE;
        }
    int across[2] = {inner.left - point.x, point.x - inner.right + 1};
    for (int side = 0; side < 2; ++side)
        if (across[side] > 0) {
            // The vertical codes serve here as well, since Windows gives SB_LINELEFT and
            // SB_PAGELEFT the same values as SB_LINEUP and SB_PAGEUP, and likewise for right and
            // down.
            Scroll(SB_HORZ, lines[side][step(across[side])], 0);
            scrolled = TRUE;
        }
    return scrolled;
}

void CKemFolderTree::AfterDrop()
{
    CString current;
    KemGetFolderPath(KEM_FOLDER_CURRENT_FOLDER, current);
    if (!current.IsEmpty() && ::GetFileAttributesA(current) == INVALID_FILE_ATTRIBUTES) {
        // The current folder moved away with the drop: the drop's folder
        // takes its place.
        CString target = NodePath(GetNextItem(nullptr, TVGN_DROPHILITE));
        CWnd* owner = nullptr;
        // The new folder is stored only when the owner allows it, and the owner is told
        // afterwards, so that it finds the new value when it handles the message.
        if (!target.IsEmpty() && OwnerAllowsStoring(&owner)) {
            KemSetAlbumValue("CurrentFolder", target);
            owner->PostMessage(WM_KEM_FOLDERSELECTCHANGED, 0, 0);
        }
    }
    ResetFolder();
    Refresh();
}

BOOL CKemFolderTree::CFolderDropTarget::OntoDraggedNode() const
{
    // m_pDragNode is null unless this tree started the drag, so files coming from elsewhere are
    // never taken for the dragged folder.
    return m_pTree->m_pDragNode && m_pTree->GetNextItem(nullptr, TVGN_DROPHILITE) == m_pTree->m_pDragNode;
}

DROPEFFECT CKemFolderTree::CFolderDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD keyState,
                                                           CPoint point)
{
    // The base class's OnDragEnter is not called, so the key state that OnDropEx needs has to be
    // kept here.
    m_dwKeyStateAtEnter = keyState;
    return m_pTree->OnDragOver(pWnd, pDataObject, keyState, point);
}

DROPEFFECT CKemFolderTree::CFolderDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD keyState,
                                                          CPoint point)
{
    return m_pTree->OnDragOver(pWnd, pDataObject, keyState, point);
}

DROPEFFECT CKemFolderTree::CFolderDropTarget::OnDragScroll(CWnd* pWnd, DWORD keyState, CPoint point)
{
    // Without the scroll bit in the result MFC goes on to OnDragOver, so outside the scroll zone
    // the ordinary handling follows.
    if (!m_pTree->DragScroll(point))
        return DROPEFFECT_NONE;
    COleDataObject data;
    // FALSE leaves the data object with the drop target; the local wrapper must not release it.
    data.Attach(m_lpDataObject, FALSE);
    // After scrolling, another row lies under a mouse that has not moved, so the highlight and the
    // effect are worked out again.
    return DROPEFFECT_SCROLL | m_pTree->OnDragOver(pWnd, &data, keyState, point);
}

void CKemFolderTree::CFolderDropTarget::OnDragLeave(CWnd* pWnd)
{
    // The drag moved the highlight along with the mouse; on leaving it returns to the selected
    // node.
    m_pTree->SetHotItem(m_pTree->GetNextItem(nullptr, TVGN_CARET));
    if (m_pTree->m_hWnd)
        m_pTree->UpdateWindow();
    CKemDropTarget::OnDragLeave(pWnd);
}

BOOL CKemFolderTree::CFolderDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT effect,
                                               CPoint point)
{
    if (OntoDraggedNode()) {
        // The base class's OnDrop, which would clear the key state, is not reached on this path.
        m_dwKeyStateAtEnter = 0;
        return FALSE;
    }
    BOOL done = CKemDropTarget::OnDrop(pWnd, pDataObject, effect, point);
    // Runs after a failed drop as well, since part of the files may have been moved before it
    // stopped. It needs the highlight still on the target node.
    m_pTree->AfterDrop();
    return done;
}

DROPEFFECT CKemFolderTree::CFolderDropTarget::OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                                                       DROPEFFECT dropList, CPoint point)
{
    // Passing -1 sends MFC on to OnDrop, which makes the same test and refuses, so no menu appears
    // for a folder dropped onto itself.
    if (OntoDraggedNode())
        return (DROPEFFECT)-1;
    DROPEFFECT effect = CKemDropTarget::OnDropEx(pWnd, pDataObject, dropDefault, dropList, point);
    // After -1, OnDrop follows and calls AfterDrop itself. Any other value means the menu has
    // dealt with the drop, and the tree has to be brought up to date here.
    if (effect != (DROPEFFECT)-1)
        m_pTree->AfterDrop();
    return effect;
}
