// CKemFolderTree: the shell namespace as a lazily listed tree, its monitor
// thread and its handling of drives that come and go.
#include <kemuifrw/foldertree.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/global.h>
#include <kemuifrw/messages.h>
#include <kemlwapi.h>
#include <dbt.h>
#include <windowsx.h>
#include <process.h>
#include <vector>

// Lists the shell folders below the desktop as tree nodes, reading a level when a node is expanded
// or when it lies on the way to the current folder. TraceFolder does the listing for a full
// rebuild (Refresh), an update that keeps existing nodes (Refresh2) and a single expansion. The
// current folder, m_folder, decides what is opened and selected, and FinishWalk then points the
// monitor thread at the selected node's path. That thread only posts messages; the window thread
// counts them, lets a timer settle and then updates the tree. Volume changes take a similar timed
// route but end in a full rebuild.
IMPLEMENT_DYNAMIC(CKemFolderTree, CKemTreeCtrl)

typedef CKemShellOperator::CItemIDList CItemIDList;
typedef CKemHierarchyCtrl::CNode CNode;

namespace {

const UINT_PTR kTimerFolder = 1;
const UINT_PTR kTimerDevice = 2;
// Both settle times are timer intervals in milliseconds: how long the tree must stay quiet before
// it is listed again.
const UINT kFolderSettle = 250;
const UINT kDeviceSettle = 10000;
// Files are left out of the listing, so every node stands for a folder; hidden folders are
// included.
const DWORD kContents = SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN;

// The cast holds because CreateNode gives the nodes it makes a CFolderNode as their data. A null
// node yields null, so callers need only one test.
CKemFolderTree::CFolderNode* Payload(CNode* node)
{
    return node ? static_cast<CKemFolderTree::CFolderNode*>(node->GetData()) : nullptr;
}

BOOL SameElement(IShellFolder* folder, LPCITEMIDLIST a, LPCITEMIDLIST b)
{
    HRESULT hr = folder->CompareIDs(0, a, b);
    // CompareIDs returns the order as a signed 16-bit number in the low word of the result, hence
    // the cast to short. A failed comparison counts as different.
    return SUCCEEDED(hr) && (short)HRESULT_CODE(hr) == 0;
}

// The has-children mark: one empty slot that shows the expand button.
void MarkChildren(CNode* node, BOOL has)
{
    // The slot holds a null child until the folder is listed, so code that goes through the
    // children must skip nulls. Passing FALSE also drops whatever children the node had.
    node->SetSize(has ? 1 : 0);
    node->GetData()->SetChildren(has ? -1 : 0);
}

BOOL IsReparsePoint(const CString& path)
{
    if (path.IsEmpty())
        return FALSE;
    // A path whose attributes cannot be read counts as an ordinary folder, and so does a shell
    // folder without a path.
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The Unix root that the platform layer offers beside the drives: walking
// it would list the whole host, so the tree leaves it out.
BOOL IsHostRoot(IShellFolder* folder, LPCITEMIDLIST element)
{
    STRRET ret = {};
    if (FAILED(folder->GetDisplayNameOf(element, SHGDN_FORPARSING, &ret)))
        return FALSE;
    CString name;
    // The name may be returned as an offset into the item itself, so the conversion needs the
    // element as well as the STRRET.
    CKemShellOperator::CItemIDList(element).STRRET2STR(name, &ret);
    if (ret.uType == STRRET_WSTR)
        CoTaskMemFree(ret.pOleStr);
    CString lower = name;
    lower.MakeLower();
    return name.Left(1) == "/" || lower.Find("\\\\?\\unix") == 0;
}

// On failure the output list is left as it was, so callers must cope with a special folder that
// does not exist on this system.
void SpecialFolder(int csidl, CItemIDList& out)
{
    LPITEMIDLIST pidl = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, csidl, &pidl)) && pidl)
        out.Attach(pidl);
}

} // namespace

// ---- payload ----

CKemFolderTree::CFolderNode::CFolderNode(const CItemIDList& list, IShellFolder* parent)
    : m_list(list), m_pParentFolder(parent)
{
    m_dwValue = (DWORD)-1;
    // Each node holds its own reference to the parent folder, because Compare and OnItemExpanding
    // use it long after the walk that created the node has released its own.
    if (m_pParentFolder)
        m_pParentFolder->AddRef();
}

CKemFolderTree::CFolderNode::~CFolderNode()
{
    if (m_pParentFolder)
        m_pParentFolder->Release();
}

int CKemFolderTree::CFolderNode::Compare(const CNodeData* other) const
{
    auto* o = static_cast<const CFolderNode*>(other);
    // The desktop node is created without a parent folder and falls back to the base class order.
    if (!m_pParentFolder)
        return CNodeData::Compare(other);
    CItemIDList a = m_list.GetLast(), b = o->m_list.GetLast();
    HRESULT hr = m_pParentFolder->CompareIDs(0, a, b);
    // The low word is signed: 0xFFFF, for example, reads as -1, meaning this item comes first. If
    // the shell cannot compare the two, they count as equal.
    return SUCCEEDED(hr) ? (short)HRESULT_CODE(hr) : 0;
}

// ---- construction ----

CKemFolderTree::CKemFolderTree()
    : m_hMonitor(nullptr), m_pDataSource(nullptr), m_dropTarget(this), m_nFolderChanges(0), m_nDeviceChanges(0),
      m_bDeviceMode(FALSE), m_pMenuNode(nullptr), m_pDragNode(nullptr)
{
    m_monitor.hWnd = nullptr;
    m_monitor.bRun = 0;
    m_monitor.phThread = &m_hMonitor;
    // A manual-reset event stays signalled until CreateThreadFolderMonitor resets it, so a stop
    // request is not lost when the thread has not reached its wait yet.
    m_monitor.hWake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SpecialFolder(CSIDL_CONTROLS, m_controlPanel);
    SpecialFolder(CSIDL_BITBUCKET, m_recycleBin);
    SpecialFolder(CSIDL_DRIVES, m_myComputer);
    SpecialFolder(CSIDL_DESKTOP, m_desktop);
    SpecialFolder(CSIDL_NETWORK, m_network);
    SHFILEINFOA info = {};
    // This is the system image list, which belongs to the shell and must not be destroyed here.
    // The icon indexes fetched in CreateNode refer to it.
    m_hImageList = (HIMAGELIST)SHGetFileInfoA("C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
}

CKemFolderTree::~CKemFolderTree()
{
    // The thread reads m_monitor and waits on hWake, so it must have ended before the event is
    // closed and the members go away.
    CloseThreadFolderMonitor();
    if (m_monitor.hWake)
        CloseHandle(m_monitor.hWake);
    if (m_hWnd)
        DestroyWindow();
    SetMenuNode(nullptr);
    delete m_pDataSource;
    m_root.RemoveAll();
}

LPCSTR CKemFolderTree::GetWndClassName() const
{
    return "KemFolderTree";
}

// ---- current folder ----

BOOL CKemFolderTree::SetStartFolder(LPCSTR path)
{
    // The start folder counts only while no folder is set; a later call changes nothing and
    // returns FALSE.
    if ((LPCITEMIDLIST)m_folder)
        return FALSE;
    return CKemShellOperator::SetFolder(path);
}

BOOL CKemFolderTree::ResetFolder()
{
    CString path;
    KemGetFolderPath(KEM_FOLDER_CURRENT_FOLDER, path);
    if (CKemShellOperator::SetFolder(path))
        return TRUE;
    // Unparsable (a drive without medium, a folder gone): no current
    // folder, so that Refresh falls back to My Computer.
    m_folder.Attach(nullptr);
    return FALSE;
}

BOOL CKemFolderTree::GetSelectedFolder(CItemIDList& list)
{
    list = m_folder;
    return TRUE;
}

BOOL CKemFolderTree::IsCurrentFolderReady(const CString& path)
{
    // The order matters: the file system is asked for the attributes only once the drive has
    // reported ready.
    return !path.IsEmpty() && KemIsDriveReady(path) && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// Empty for a null node and for folders without a file system path, such as My Computer. Callers
// use the empty result to tell that there is nothing to watch.
CString CKemFolderTree::NodePath(CNode* node) const
{
    CString path;
    if (CFolderNode* data = Payload(node))
        data->m_list.GetPath(path);
    return path;
}

CNode* CKemFolderTree::FindNode(const CString& path)
{
    // An explicit stack replaces recursion. Only nodes already listed are searched, so a folder
    // below a branch that was never opened is not found. Pass a real path: an empty one would
    // match the first node that has none.
    std::vector<CNode*> stack(1, &m_root);
    while (!stack.empty()) {
        CNode* n = stack.back();
        stack.pop_back();
        for (int i = 0; i < n->GetSize(); ++i) {
            CNode* c = n->GetAt(i);
            if (!c || !c->GetData())
                continue;
            if (NodePath(c).CompareNoCase(path) == 0)
                return c;
            stack.push_back(c);
        }
    }
    return nullptr;
}

// ---- building ----

CNode* CKemFolderTree::CreateNode(CNode* parent, IShellFolder* folder, const CItemIDList& list, DWORD state)
{
    auto* data = new CFolderNode(list, folder);
    SHFILEINFOA info = {};
    // With SHGFI_PIDL the first argument is an item list rather than a path, hence the cast. The
    // list must be absolute, counted from the desktop.
    SHGetFileInfoA((LPCSTR)(LPCITEMIDLIST)list, 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_PIDL | SHGFI_SMALLICON);
    data->SetImage(info.iIcon);
    SHFILEINFOA open = {};
    SHGetFileInfoA((LPCSTR)(LPCITEMIDLIST)list, 0, &open, sizeof(open),
                   SHGFI_SYSICONINDEX | SHGFI_PIDL | SHGFI_SMALLICON | SHGFI_OPENICON);
    data->SetSelectedImage(open.iIcon);
    CItemIDList last = list.GetLast();
    STRRET ret = {};
    CString text;
    if (folder && SUCCEEDED(folder->GetDisplayNameOf(last, SHGDN_INFOLDER, &ret))) {
        last.STRRET2STR(text, &ret);
        if (ret.uType == STRRET_WSTR)
            CoTaskMemFree(ret.pOleStr);
    }
    data->SetText(text);
    // Below a parent whose check state is 1, a new child starts with check state 1 too, whatever
    // state was passed in.
    if (parent && parent->GetData() && (parent->GetData()->GetState() & KEMTN_CHECKMASK) == 1)
        state = (state & ~KEMTN_CHECKMASK) | 1;
    data->SetState(state);
    data->SetChildren(0);
    auto* node = new CNode;
    node->AddRef();
    node->SetData(data);
    return node;
}

// Lists one folder into parent and calls itself for the subfolders that are expanded or lead to
// the target. parentList and target are absolute lists; with an empty target only branches already
// expanded are followed. FALSE means the folder could not be listed or lies too deep; the children
// are then untouched and the caller decides how to mark the node.
BOOL CKemFolderTree::TraceFolder(CNode* parent, IShellFolder* folder, const CItemIDList& parentList,
                                 const CItemIDList& target, int depth)
{
    if (!folder || depth > MAX_DEPTH)
        return FALSE;
    IEnumIDList* items = nullptr;
    // The test is for S_OK and not for success in general, since the shell may answer S_FALSE
    // without an enumerator when there is nothing to list.
    if (folder->EnumObjects(nullptr, kContents, &items) != S_OK || !items)
        return FALSE;
    // The existing children, each taken when the shell still lists it.
    std::vector<CNode*> old;
    for (int i = 0; i < parent->GetSize(); ++i)
        if (CNode* c = parent->GetAt(i))
            if (c->GetData())
                old.push_back(c);
    std::vector<CNode*> keep;
    LPITEMIDLIST pidl = nullptr;
    ULONG fetched = 0;
    // An item list without elements is just its two-byte terminator, so a size of 2 or less means
    // the desktop. Its elements are already absolute and need no prefix.
    const BOOL fromDesktop = parentList.GetSize() <= 2;
    while (items->Next(1, &pidl, &fetched) == S_OK && fetched >= 1 && pidl) {
        CItemIDList element;
        element.Attach(pidl);
        LPCITEMIDLIST el = element;
        ULONG attributes = SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER;
        // Purely virtual folders are skipped: only those in the file system, or leading to it as
        // My Computer does, become nodes.
        if (FAILED(folder->GetAttributesOf(1, &el, &attributes)) ||
            !(attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR)))
            continue;
        if (fromDesktop && IsHostRoot(folder, el))
            continue;
        CItemIDList list = fromDesktop ? element : parentList + element;
        CString path;
        list.GetPath(path);
        // A junction or link is shown but never walked into.
        BOOL reparse = IsReparsePoint(path);
        BOOL hasSub = (attributes & SFGAO_HASSUBFOLDER) && !reparse;
        BOOL onPath = !reparse && target.GetSize() > 2 && target.IsContain2(list);
        CNode* node = nullptr;
        for (size_t i = 0; i < old.size(); ++i) {
            if (!old[i])
                continue;
            CItemIDList last = Payload(old[i])->m_list.GetLast();
            // Both sides are single elements relative to the same folder, so that folder can
            // compare them. A matched entry is cleared so that no second element can claim the
            // same node.
            if (SameElement(folder, last, element)) {
                node = old[i];
                old[i] = nullptr;
                break;
            }
        }
        CNodeData* data = nullptr;
        if (node) {
            // Gives a reused node the same extra reference that CreateNode puts on a new one, so
            // both kinds go through the RemoveAll below on equal terms.
            node->AddRef();
            data = node->GetData();
            if (!hasSub) {
                MarkChildren(node, FALSE);
                data->SetState(data->GetState() & ~KEMTN_EXPANDED);
            } else if (data->GetChildren() == 0 || node->GetSize() == 0) {
                // The folder has gained subfolders since it was last listed, so the expand button
                // comes back. A node that already has its slot or its children keeps them.
                MarkChildren(node, TRUE);
            }
        } else {
            DWORD state = 0;
            // Both lists are absolute, so the desktop has to compare them. Only a new node is
            // selected here; a reused one keeps the selection state it had.
            if (target.GetSize() > 2 && SameElement(m_pDesktop, list, target))
                state = KEMTN_SELECTED | KEMTN_HIGHLIGHTED;
            node = CreateNode(parent, folder, list, state);
            data = node->GetData();
            MarkChildren(node, hasSub);
        }
        keep.push_back(node);
        // This keeps the listing lazy: a closed folder off the path to the target gets only its
        // mark, and its contents are not read.
        BOOL walk = hasSub && (onPath || (data->GetState() & KEMTN_EXPANDED));
        if (!walk)
            continue;
        IShellFolder* sub = nullptr;
        if (SUCCEEDED(folder->BindToObject(element, nullptr, IID_IShellFolder, (void**)&sub)) && sub) {
            if (onPath)
                data->SetState(data->GetState() | KEMTN_EXPANDED);
            // A subfolder that cannot be listed loses its button and its expanded state, so it
            // does not stand open with nothing in it.
            if (!TraceFolder(node, sub, list, target, depth + 1)) {
                MarkChildren(node, FALSE);
                data->SetState(data->GetState() & ~KEMTN_EXPANDED);
            }
            sub->Release();
        }
    }
    items->Release();
    // The children are rebuilt from the kept nodes alone, so folders the shell no longer reports
    // drop out here. This must wait until the recursion is done, as the old children are matched
    // by then.
    parent->RemoveAll();
    for (CNode* n : keep) {
        n->SetParent(parent);
        parent->Append(n);
    }
    parent->Sort();
    if (parent->GetData())
        parent->GetData()->SetChildren(keep.empty() ? 0 : -1);
    return TRUE;
}

void CKemFolderTree::FinishWalk()
{
    AdjustScrollBar();
    if (m_hWnd)
        Invalidate(FALSE);
    // The walk may have moved or removed the selection, so the monitor is started anew for
    // whatever node holds it now, or stopped if that node has no path.
    CNode* caret = GetNextItem(nullptr, TVGN_CARET);
    CString path = NodePath(caret);
    if (!path.IsEmpty() && m_hWnd)
        CreateThreadFolderMonitor(path);
    else
        CloseThreadFolderMonitor();
}

BOOL CKemFolderTree::Refresh()
{
    // Every node is thrown away, so branches the user had opened close again, except those leading
    // to the current folder. Refresh2 is the variant that keeps them.
    m_root.RemoveAll();
    if (!m_pDesktop)
        return 1;
    CString path;
    // The stored path is read only when no folder is set at all. A current folder without a path
    // leaves path empty and is kept below, while a path that is not ready gives way to My
    // Computer.
    if (!m_folder.GetPath(path) && !(LPCITEMIDLIST)m_folder)
        KemGetFolderPath(KEM_FOLDER_CURRENT_FOLDER, path);
    if (!path.IsEmpty() && IsCurrentFolderReady(path))
        CKemShellOperator::SetFolder(path);
    else if (path.IsEmpty() && (LPCITEMIDLIST)m_folder)
        ;   // a folder without a path (My Computer) stays
    else
        CKemShellOperator::SetFolder(m_myComputer);
    CItemIDList target = m_folder;
    DWORD state = KEMTN_EXPANDED;
    // The current folder is the desktop itself, so no child will match the target and the top node
    // takes the selection.
    if (target.GetSize() <= 2)
        state |= KEMTN_SELECTED | KEMTN_HIGHLIGHTED;
    CNode* desktop = CreateNode(&m_root, nullptr, m_desktop, state);
    STRRET ret = {};
    CString name;
    // Two zero bytes form an empty item list, which asks the desktop for its own name.
    USHORT empty = 0;
    if (SUCCEEDED(m_pDesktop->GetDisplayNameOf((LPCITEMIDLIST)&empty, SHGDN_NORMAL, &ret))) {
        m_desktop.STRRET2STR(name, &ret);
        if (ret.uType == STRRET_WSTR)
            CoTaskMemFree(ret.pOleStr);
    }
    desktop->GetData()->SetText(name);
    desktop->SetParent(&m_root);
    m_root.Append(desktop);
    TraceFolder(desktop, m_pDesktop, CItemIDList(), target, 0);
    FinishWalk();
    return 1;
}

BOOL CKemFolderTree::Refresh2()
{
    CNode* desktop = m_root.GetAt(0);
    if (!desktop || !m_pDesktop)
        return Refresh();
    CString path;
    // Only a folder that has a path can turn out unready; one without a path stays current.
    if (m_folder.GetPath(path) && !IsCurrentFolderReady(path))
        CKemShellOperator::SetFolder(m_myComputer);
    TraceFolder(desktop, m_pDesktop, CItemIDList(), m_folder, 0);
    // The selection may have gone with its folder: the current folder's
    // node, or the desktop, takes it.
    if (!GetNextItem(nullptr, TVGN_CARET)) {
        CNode* node = nullptr;
        if (m_folder.GetPath(path))
            node = FindNode(path);
        if (!node)
            node = desktop;
        node->GetData()->SetState(node->GetData()->GetState() | KEMTN_SELECTED | KEMTN_HIGHLIGHTED);
    }
    FinishWalk();
    return 1;
}

// ---- selection and expansion ----

BOOL CKemFolderTree::OwnerAllowsStoring(CWnd** owner)
{
    CWnd* from = m_pPopupOwner ? m_pPopupOwner : this;
    CWnd* frame = from->GetSafeHwnd() ? from->GetParentOwner() : nullptr;
    // The frame is handed out even when the answer is no, so callers must go by the return value.
    // The question is sent, not posted, because the reply is needed at once.
    if (owner)
        *owner = frame;
    if (!frame || !frame->GetSafeHwnd() || frame == this)
        return FALSE;
    return ::SendMessageA(frame->GetSafeHwnd(), WM_KEM_REGISTERLASTFOLDER, 0, 0) != 0;
}

BOOL CKemFolderTree::SelectItem(HTREEITEM hItem)
{
    if (!CKemTreeCtrl::SelectItem(hItem))
        return FALSE;
    // The monitor moves only after the base class has accepted the selection, so a refused one
    // leaves the old folder watched.
    CString path = NodePath((CNode*)hItem);
    if (!path.IsEmpty() && m_hWnd)
        CreateThreadFolderMonitor(path);
    else
        CloseThreadFolderMonitor();
    return TRUE;
}

// Returning FALSE refuses the selection, which OnChildNotify passes on through the action field.
// An unready drive is refused before m_folder or the stored path changes.
BOOL CKemFolderTree::OnSelChanging(CNode* node)
{
    CFolderNode* data = Payload(node);
    if (!data)
        return FALSE;
    CKemWaitCursor wait;
    CString path = NodePath(node);
    if (!path.IsEmpty() && !KemIsDriveReady(path)) {
        CWnd* top = GetTopLevelOwner();
        CString caption;
        if (top)
            top->GetWindowText(caption);
        KemMessageBox(top, GetSystemErrMsg(ERROR_NOT_READY), caption, MB_ICONEXCLAMATION);
        SetFocus();
        return FALSE;
    }
    CKemShellOperator::SetFolder(data->m_list);
    CWnd* owner = nullptr;
    if (OwnerAllowsStoring(&owner)) {
        KemSetAlbumValue("CurrentFolder", path);
        // Posted, so the owner deals with the news after this notification has returned. wParam 0
        // marks a newly stored folder; the refresh after a monitored change posts 1.
        owner->PostMessage(WM_KEM_FOLDERSELECTCHANGED, 0, 0);
    }
    return TRUE;
}

BOOL CKemFolderTree::OnItemExpanding(CNode* node)
{
    CFolderNode* data = Payload(node);
    if (!data)
        return FALSE;
    CKemWaitCursor wait;
    int before = node->GetSize();
    BOOL allow = TRUE;
    if (data->m_list.GetSize() > 2) {
        ULONG attributes = SFGAO_HASSUBFOLDER | SFGAO_REMOVABLE;
        CItemIDList last = data->m_list.GetLast();
        LPCITEMIDLIST el = last;
        // The element is relative, so its own parent folder must be asked; the desktop stands in
        // when the node has none.
        IShellFolder* parent = data->m_pParentFolder ? data->m_pParentFolder : m_pDesktop;
        if (FAILED(parent->GetAttributesOf(1, &el, &attributes)))
            attributes = 0;
        if (!(attributes & SFGAO_HASSUBFOLDER) || IsReparsePoint(NodePath(node))) {
            allow = FALSE;
        } else if (!(attributes & SFGAO_REMOVABLE)) {
            // A removable medium is taken at the shell's word, unread.
            CKemShellOperator probe(*this);
            probe.SetFolder(data->m_list);
            if (probe.GetCountSubfolder() == 0)
                allow = FALSE;
        }
        if (!allow)
            MarkChildren(node, FALSE);
    }
    // A node already marked expanded is not listed again; Refresh2 is what brings open branches up
    // to date.
    if (allow && !(data->GetState() & KEMTN_EXPANDED)) {
        IShellFolder* folder = nullptr;
        if (data->m_list.GetSize() <= 2) {
            folder = m_pDesktop;
            // Takes a reference so that the one Release below is right for both ways of getting
            // the folder.
            folder->AddRef();
        } else if (FAILED(m_pDesktop->BindToObject(data->m_list, nullptr, IID_IShellFolder, (void**)&folder))) {
            folder = nullptr;
        }
        // Counts the ancestors below m_root so that MAX_DEPTH applies as in a full walk. C: under
        // My Computer under the desktop gives 2, the depth Refresh reaches for it from 0 at the
        // desktop.
        int depth = 0;
        for (CNode* p = node->GetParent(); p && p != &m_root; p = p->GetParent())
            ++depth;
        if (!folder || !TraceFolder(node, folder, data->m_list, CItemIDList(), depth))
            allow = FALSE;
        if (folder)
            folder->Release();
    }
    if (node->GetSize() != before) {
        AdjustScrollBar();
        if (m_hWnd)
            Invalidate(FALSE);
    }
    return allow;
}

// ---- monitor ----

BOOL CKemFolderTree::CreateThreadFolderMonitor(CString path)
{
    // There is one parameter block for all monitor threads, so the previous thread must have ended
    // before the block is filled again.
    CloseThreadFolderMonitor();
    if (path.IsEmpty() || !m_hWnd)
        return FALSE;
    m_monitor.hWnd = m_hWnd;
    m_monitor.strPath = path;
    // The flag and the event are set up before the thread starts; otherwise it could find the old
    // stop request and end at once.
    InterlockedExchange(&m_monitor.bRun, 1);
    ResetEvent(m_monitor.hWake);
    unsigned id = 0;
    m_hMonitor = (HANDLE)_beginthreadex(nullptr, 0, FolderMonitorThreadProc, &m_monitor, 0, &id);
    if (!m_hMonitor)
        InterlockedExchange(&m_monitor.bRun, 0);
    return m_hMonitor != nullptr;
}

// Only this side (the window thread) clears and closes the thread's handle.
BOOL CKemFolderTree::CloseThreadFolderMonitor()
{
    if (!m_hMonitor)
        return TRUE;
    // The flag drops before the event is set, so the thread finds it cleared when it wakes.
    InterlockedExchange(&m_monitor.bRun, 0);
    SetEvent(m_monitor.hWake);
    // Waiting without a limit cannot deadlock on messages, because the thread only posts to the
    // window and never waits for this side to answer.
    WaitForSingleObject(m_hMonitor, INFINITE);
    CloseHandle(m_hMonitor);
    m_hMonitor = nullptr;
    return TRUE;
}

// Watches the folder and its parent for folder-name changes and posts
// WM_KEM_DETECTFOLDERCHANGED (wParam 0 the folder, 1 its parent). It reads
// its block and posts, nothing else; it ends when the run flag drops or a
// watch cannot be kept.
unsigned __stdcall CKemFolderTree::FolderMonitorThreadProc(void* param)
{
    auto* block = (tagTreeMonitorParam*)param;
    CString path = block->strPath;
    // The wake event comes first because the wait reports the lowest signalled index, so a stop
    // request wins over a pending change.
    HANDLE watches[3] = {block->hWake, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
    watches[1] = FindFirstChangeNotificationA(path, FALSE, FILE_NOTIFY_CHANGE_DIR_NAME);
    if (watches[1] == INVALID_HANDLE_VALUE)
        return 0;
    DWORD count = 2;
    CString parent = path;
    int cut = parent.ReverseFind('\\');
    if (cut > 0 && parent.GetLength() > 3) {
        parent = parent.Left(cut);
        // For C:\Photos the cut leaves C:, which would mean the current directory on that drive;
        // the backslash makes it the root.
        if (parent.GetLength() == 2)
            parent += "\\";
        watches[2] = FindFirstChangeNotificationA(parent, FALSE, FILE_NOTIFY_CHANGE_DIR_NAME);
        if (watches[2] == INVALID_HANDLE_VALUE) {
            FindCloseChangeNotification(watches[1]);
            return 0;
        }
        count = 3;
    }
    while (block->bRun) {
        DWORD which = WaitForMultipleObjects(count, watches, FALSE, INFINITE);
        // Only indexes of real watches pass: 1 and 2 when count is 3. The wake event and a failed
        // wait both end the loop.
        if (!block->bRun || which < WAIT_OBJECT_0 + 1 || which >= WAIT_OBJECT_0 + count)
            break;
        DWORD index = which - WAIT_OBJECT_0;
        ::PostMessageA(block->hWnd, WM_KEM_DETECTFOLDERCHANGED, index - 1, 0);
        // A watch reports once and must be armed again before it can signal the next change.
        if (!FindNextChangeNotification(watches[index]))
            break;
    }
    for (DWORD i = 1; i < count; ++i)
        FindCloseChangeNotification(watches[i]);
    return 0;
}

// ---- devices ----

void CKemFolderTree::OnDeviceChange(UINT event, DWORD_PTR data)
{
    auto* header = (DEV_BROADCAST_HDR*)data;
    switch (event) {
    case DBT_DEVICEARRIVAL:
    case DBT_DEVICEREMOVECOMPLETE:
        if (header && header->dbch_devicetype == DBT_DEVTYP_VOLUME)
            PreDevChageDetect(event, ((DEV_BROADCAST_VOLUME*)header)->dbcv_unitmask);
        break;
    case DBT_DEVICEREMOVEPENDING:
        // An open change watch keeps a handle on the volume, which could block its removal, so the
        // monitor lets go first.
        CloseThreadFolderMonitor();
        break;
    case DBT_DEVNODES_CHANGED:
        PostDevChangeDetect();
        break;
    default:
        break;
    }
}

void CKemFolderTree::PreDevChageDetect(UINT event, DWORD unitmask)
{
    // Only the first event of a burst locks the tree. The timer clears the counter while the mode
    // is still on, so m_bDeviceMode keeps later events from locking it twice.
    if (m_nDeviceChanges++ == 0 && !m_bDeviceMode && m_hWnd) {
        m_bDeviceMode = TRUE;
        EnableWindow(FALSE);
        if (CWnd* top = GetTopLevelOwner())
            top->SetCapture();
        ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    }
    // The immediate tick finds the counter set, clears it and starts the long settle time. If no
    // further volume event or node change arrives, the tree is rebuilt after those ten seconds.
    if (m_hWnd)
        SetTimer(kTimerDevice, 0, nullptr);
    if (event != DBT_DEVICEREMOVECOMPLETE)
        return;
    // One removal may name several volumes: any of them holding the current
    // folder moves the tree off it.
    CString path;
    if (!m_folder.GetPath(path) || path.GetLength() < 2 || path[1] != ':')
        return;
    // Bit 0 of the mask stands for A:. For a current folder on E: the letter is 4, and the removal
    // concerns it if bit 0x10 is set.
    int letter = toupper((unsigned char)path[0]) - 'A';
    if (letter < 0 || letter > 25 || !(unitmask & (1u << letter)))
        return;
    // Only the current folder changes here; the nodes are rebuilt later, by PostDevChangeDetect.
    CKemShellOperator::SetFolder(m_myComputer);
    CWnd* owner = nullptr;
    if (OwnerAllowsStoring(&owner)) {
        KemSetAlbumValue("CurrentFolder", "");
        owner->PostMessage(WM_KEM_FOLDERSELECTCHANGED, 0, 0);
    }
}

void CKemFolderTree::PostDevChangeDetect()
{
    // The rebuild happens for every call, even when no volume event locked the tree. What follows
    // only undoes the lock.
    Refresh();
    if (!m_bDeviceMode)
        return;
    m_bDeviceMode = FALSE;
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    ReleaseCapture();
    if (m_hWnd) {
        EnableWindow(TRUE);
        KillTimer(kTimerDevice);
    }
    m_nDeviceChanges = 0;
}

// ---- messages ----

BOOL CKemFolderTree::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_NOTIFY && lParam) {
        auto* nm = (NMTREEVIEW*)lParam;
        if (nm->hdr.hwndFrom == m_hWnd && nm->hdr.code == (UINT)NM_RCLICK) {
            POINT at;
            ::GetCursorPos(&at);
            OpenPopupMenu(at.x, at.y);
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
        if (nm->hdr.hwndFrom == m_hWnd && nm->hdr.code == (UINT)TVN_BEGINDRAG) {
            OnBeginDrag((CNode*)nm->itemNew.hItem);
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
        if (nm->hdr.hwndFrom == m_hWnd && (nm->hdr.code == (UINT)TVN_SELCHANGING || nm->hdr.code == (UINT)TVN_ITEMEXPANDING)) {
            CNode* node = (CNode*)nm->itemNew.hItem;
            BOOL ok = nm->hdr.code == (UINT)TVN_SELCHANGING ? OnSelChanging(node) : OnItemExpanding(node);
            // Clearing action is how the refusal gets back to the tree control; the notification
            // itself still counts as handled.
            if (!ok)
                nm->action = 0;
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
    }
    return CKemTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CKemFolderTree::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd && pMsg->wParam == VK_F5) {
        Refresh();
        return TRUE;
    }
    return CKemTreeCtrl::PreTranslateMessage(pMsg);
}

BOOL CKemFolderTree::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_KEM_DETECTFOLDERCHANGED:
        ++m_nFolderChanges;
        // The immediate tick only moves the work to the timer handler, which then waits for the
        // changes to settle.
        SetTimer(kTimerFolder, 0, nullptr);
        *pResult = 0;
        return TRUE;
    case WM_KEM_FOLDERSELECTCHANGED: {
        CString path;
        KemGetFolderPath(KEM_FOLDER_CURRENT_FOLDER, path);
        // The folder this tree is selecting and has just stored needs no
        // rebuild (the news can come back while the selection is asked for).
        CNode* shown = GetSelectingItem() ? GetSelectingItem() : GetNextItem(nullptr, TVGN_CARET);
        if (path.CompareNoCase(NodePath(shown)) != 0) {
            CKemShellOperator::SetFolder(path);
            Refresh();
        }
        *pResult = 0;
        return TRUE;
    }
    // lParam points to the caller's CString, which receives the path of the folder under a drag.
    // The result stays 0, and the string untouched, when no node is marked as drop target.
    case WM_KEM_GETPATH: {
        CNode* node = GetNextItem(nullptr, TVGN_DROPHILITE);
        *pResult = 0;
        if (node && lParam) {
            *(CString*)lParam = NodePath(node);
            *pResult = 1;
        }
        return TRUE;
    }
    case WM_CREATE:
        *pResult = CKemTreeCtrl::OnWndMsg(message, wParam, lParam, pResult) ? *pResult : 0;
        AfxOleInit();
        m_dropTarget.SetAcceptFolders(TRUE);
        m_dropTarget.SetDropMenu(TRUE);
        m_dropTarget.Register(this);
        return TRUE;
    case WM_KEM_DOMANUALOPERATE:
        *pResult = DoManualOperate((int)wParam);
        return TRUE;
    case WM_KEYDOWN:
        if (::GetKeyState(VK_CONTROL) < 0 && (wParam == 'C' || wParam == 'V' || wParam == 'X')) {
            DoManualOperate(wParam == 'C' ? KEM_OP_COPY : wParam == 'V' ? KEM_OP_PASTE : KEM_OP_CUT);
            *pResult = 0;
            return TRUE;
        }
        OnKeyDown((UINT)wParam);
        break;
    case WM_CONTEXTMENU:
        // Only the keyboard's menu key is ours; a right click opened the
        // menu already.
        if (GET_X_LPARAM(lParam) == -1 && GET_Y_LPARAM(lParam) == -1) {
            OpenPopupMenu(-1, -1);
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_KEM_QUERYCLOSE:
        // Writes 1 through lParam while a drag is over the tree, and otherwise leaves the caller's
        // value alone.
        if (lParam && m_dropTarget.IsDragging())
            *(int*)lParam = 1;
        *pResult = 0;
        return TRUE;
    case WM_DEVICECHANGE:
        OnDeviceChange((UINT)wParam, (DWORD_PTR)lParam);
        *pResult = TRUE;
        return TRUE;
    case WM_TIMER:
        if (wParam == kTimerFolder) {
            // Changes still arriving put the refresh off by another 250 ms.
            if (m_nFolderChanges) {
                // A single change takes two ticks: the first clears the counter and waits 250 ms,
                // the second finds it still 0 and refreshes. A change in between sets the counter
                // again and restarts the wait.
                m_nFolderChanges = 0;
                SetTimer(kTimerFolder, kFolderSettle, nullptr);
            } else {
                KillTimer(kTimerFolder);
                // The stored folder may be the one that was renamed or deleted, so it is parsed
                // again before the nodes are updated.
                ResetFolder();
                Refresh2();
                CWnd* owner = nullptr;
                if (OwnerAllowsStoring(&owner))
                    owner->PostMessage(WM_KEM_FOLDERSELECTCHANGED, 1, 0);
            }
            *pResult = 0;
            return TRUE;
        }
        if (wParam == kTimerDevice) {
            if (m_nDeviceChanges) {
                m_nDeviceChanges = 0;
                // Works like the folder timer, only with the longer wait; a DBT_DEVNODES_CHANGED
                // event ends it early through PostDevChangeDetect.
                SetTimer(kTimerDevice, kDeviceSettle, nullptr);
            } else {
                KillTimer(kTimerDevice);
                PostDevChangeDetect();
            }
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_DESTROY:
        // The thread posts to this window, so it has to end while the handle is still valid. A
        // later call from the destructor finds no thread and returns at once.
        CloseThreadFolderMonitor();
        break;
    default:
        break;
    }
    return CKemTreeCtrl::OnWndMsg(message, wParam, lParam, pResult);
}
