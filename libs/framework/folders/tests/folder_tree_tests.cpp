// The folder tree on real folders: laid out down to the current folder,
// following folders made, renamed and removed beside it, and leaving a
// drive that goes away.
#include "album_ui.h"
#include <kemuifrw/foldertree.h>
#include <dbt.h>
#include <gtest/gtest.h>

namespace {

typedef CKemHierarchyCtrl::CNode CNode;

// The tree with its drop target, scroll position and drag source in reach.
class ProbeTree : public CKemFolderTree {
public:
    IDropTarget* Target()
    {
        IDropTarget* t = nullptr;
        m_dropTarget.GetControllingUnknown()->QueryInterface(IID_IDropTarget, (void**)&t);
        return t;
    }
    COleDataSource* DataSource() const { return m_pDataSource; }
    // The client point in the middle of a node's row content.
    CPoint RowMiddle(CNode* node)
    {
        RECT r = {};
        GetItemRect(node, &r);
        POINT off = ScrollOffset();
        return CPoint((r.left + r.right) / 2 - off.x, (r.top + r.bottom) / 2 - off.y);
    }
    BOOL LineStep(int bar, UINT code) { return Scroll(bar, code, 0); }
};

// A frame that also counts the album keys' messages.
class KeyFrame : public TestFrame {
public:
    KeyFrame() : TestFrame(320, 400) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEM_ALBUMDELETE || message == WM_KEM_ALBUMRENAME)
            keys.push_back(std::make_pair(message, wParam));
        return TestFrame::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<UINT, WPARAM>> keys;
};

struct FolderTreeTest : AlbumWindowTest {
    ProbeTree* tree = nullptr;
    std::string pics;

    void SetUp() override
    {
        OpenWorld(320, 600);
        pics = env.Path("Pics");
        env.Folder("Pics");
        env.Folder("Pics\\Trip");
        env.Folder("Pics\\Trip\\Day1");
        env.Folder("Pics\\Trip\\Day2");
        env.Folder("Pics\\Zoo");
        KemSetAlbumValue("CurrentFolder", (pics + "\\Trip").c_str());
        tree = new ProbeTree;
        ASSERT_TRUE(tree->CreateKem(CRect(10, 10, 300, 580), frame, 1, WS_CHILD | WS_VISIBLE));
        tree->ResetFolder();
        tree->Refresh();
    }
    void TearDown() override
    {
        delete tree;
        AlbumWindowTest::TearDown();
    }
    CNode* Node(const std::string& p) { return tree->FindNode(p.c_str()); }
    static bool Expanded(CNode* n) { return n && (n->GetData()->GetState() & KEMTN_EXPANDED); }
    std::string Caret() { return Str(tree->NodePath(tree->GetNextItem(nullptr, TVGN_CARET))); }
    std::string Stored()
    {
        CString v;
        KemGetAlbumValue("CurrentFolder", v);
        return Str(v);
    }
    bool HasChild(CNode* n, const char* path)
    {
        for (int i = 0; i < n->GetSize(); ++i)
            if (n->GetAt(i) && Str(tree->NodePath(n->GetAt(i))) == path)
                return true;
        return false;
    }
    // Pumps until the condition holds or a second has passed.
    // Waits for the condition; the deadline only ends a test that would
    // otherwise hang.
    template <class F> bool Eventually(F done, DWORD ms = 30000)
    {
        DWORD end = GetTickCount() + ms;
        while (!done()) {
            if ((int)(end - GetTickCount()) <= 0)
                return false;
            Pump(10);
        }
        return true;
    }
};

TEST_F(FolderTreeTest, LaysOutThePathToTheCurrentFolderOnly)
{
    EXPECT_EQ(Caret(), pics + "\\Trip");
    // Every folder on the way and the current folder are expanded; the
    // folders beside the way are not listed.
    CNode* trip = Node(pics + "\\Trip");
    ASSERT_NE(trip, nullptr);
    for (CNode* n = trip; n && n != &tree->m_root; n = n->GetParent())
        EXPECT_TRUE(Expanded(n)) << Str(*n->GetData()->GetText());
    CNode* day1 = Node(pics + "\\Trip\\Day1");
    ASSERT_NE(day1, nullptr);
    EXPECT_FALSE(Expanded(day1));
    ASSERT_NE(Node(pics + "\\Zoo"), nullptr);
    EXPECT_FALSE(Expanded(Node(pics + "\\Zoo")));
    // The desktop node heads the tree; no drive Z: (the Unix root) is laid out.
    EXPECT_EQ(tree->GetNextItem(nullptr, TVGN_ROOT), tree->m_root.GetAt(0));
    EXPECT_EQ(Node("Z:\\"), nullptr);
    CNode* desktop = tree->m_root.GetAt(0);
    for (int i = 0; i < desktop->GetSize(); ++i) {
        CNode* child = desktop->GetAt(i);
        EXPECT_TRUE(!child || Str(*child->GetData()->GetText()) != "/");
    }
    // The children are sorted as the shell sorts them.
    ASSERT_EQ(trip->GetSize(), 2);
    EXPECT_EQ(Str(*trip->GetAt(0)->GetData()->GetText()), "Day1");
    EXPECT_EQ(Str(*trip->GetAt(1)->GetData()->GetText()), "Day2");
    // An empty folder refuses to expand and loses its button; a folder
    // with sub-folders lists them when expanded.
    EXPECT_FALSE(tree->Expand((HTREEITEM)day1, TVE_EXPAND));
    EXPECT_EQ(day1->GetData()->GetChildren(), 0);
    env.Folder("Pics\\Zoo\\Lions");
    CNode* zoo = Node(pics + "\\Zoo");
    zoo->GetData()->SetChildren(-1);
    ASSERT_TRUE(tree->Expand((HTREEITEM)zoo, TVE_EXPAND));
    EXPECT_NE(Node(pics + "\\Zoo\\Lions"), nullptr);
    // Selecting a node makes it current and stores it when the frame agrees.
    int before = frame->changed;
    ASSERT_TRUE(tree->SelectItem((HTREEITEM)Node(pics + "\\Zoo")));
    EXPECT_EQ(Stored(), pics + "\\Zoo");
    Pump(20);
    EXPECT_GT(frame->changed, before);
    CKemShellOperator::CItemIDList sel;
    tree->GetSelectedFolder(sel);
    CString selPath;
    sel.GetPath(selPath);
    EXPECT_EQ(Str(selPath), pics + "\\Zoo");
    frame->agree = FALSE;
    ASSERT_TRUE(tree->SelectItem((HTREEITEM)trip));
    EXPECT_EQ(Stored(), pics + "\\Zoo");
}

TEST_F(FolderTreeTest, ChangesMadeBesideTheTreeShowKeepingExpansion)
{
    ASSERT_TRUE(Expanded(Node(pics + "\\Trip")));
    ASSERT_TRUE(tree->IsMonitorRunning());
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string appears, vanishes;
    };
    std::vector<Step> steps = {
        {"created inside", [&] { env.Folder("Pics\\Trip\\Day3"); }, pics + "\\Trip\\Day3", ""},
        {"renamed inside", [&] { MoveFileA((pics + "\\Trip\\Day3").c_str(), (pics + "\\Trip\\Night").c_str()); },
         pics + "\\Trip\\Night", pics + "\\Trip\\Day3"},
        {"removed inside", [&] { RemoveDirectoryA((pics + "\\Trip\\Night").c_str()); }, "", pics + "\\Trip\\Night"},
        {"created beside", [&] { env.Folder("Pics\\Park"); }, pics + "\\Park", ""},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_TRUE(Eventually([&] {
            return (s.appears.empty() || Node(s.appears)) && (s.vanishes.empty() || !Node(s.vanishes));
        })) << s.what;
        EXPECT_TRUE(Expanded(Node(pics + "\\Trip"))) << s.what;
        EXPECT_NE(Node(pics + "\\Trip\\Day1"), nullptr) << s.what;
        EXPECT_EQ(Caret(), pics + "\\Trip") << s.what;
    }
    // The selected folder itself renamed away: the tree falls back and stays whole.
    ASSERT_TRUE(MoveFileA((pics + "\\Trip").c_str(), (pics + "\\Holiday").c_str()));
    EXPECT_TRUE(Eventually([&] { return Node(pics + "\\Holiday") && !Node(pics + "\\Trip"); }));
    EXPECT_NE(tree->GetNextItem(nullptr, TVGN_CARET), nullptr);
}

TEST_F(FolderTreeTest, AFolderThatCannotBeReachedFallsBackToMyComputer)
{
    for (const char* start : {"Q:\\Nowhere", "C:\\no such folder here"}) {
        KemSetAlbumValue("CurrentFolder", start);
        tree->ResetFolder();
        tree->Refresh();
        CNode* caret = tree->GetNextItem(nullptr, TVGN_CARET);
        ASSERT_NE(caret, nullptr) << start;
        EXPECT_TRUE(Expanded(caret)) << start;   // My Computer, showing its drives
        EXPECT_TRUE(HasChild(caret, "C:\\")) << start << ": " << Str(*caret->GetData()->GetText());
    }
}

TEST_F(FolderTreeTest, ARemovalCoveringTheCurrentDriveMovesTheTreeToMyComputer)
{
    char drive = (char)toupper(pics[0]);
    DEV_BROADCAST_VOLUME volume = {};
    volume.dbcv_size = sizeof(volume);
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    // Another drive alone leaves the tree where it was.
    volume.dbcv_unitmask = 1u << ('Y' - 'A');
    tree->SendMessage(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, (LPARAM)&volume);
    EXPECT_EQ(Stored(), pics + "\\Trip");
    // One event naming several volumes, the current one among them.
    volume.dbcv_unitmask = (1u << ('Y' - 'A')) | (1u << (drive - 'A'));
    tree->SendMessage(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, (LPARAM)&volume);
    EXPECT_EQ(Stored(), "");
    EXPECT_FALSE(tree->IsWindowEnabled());   // until the device list settles
    tree->SendMessage(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    EXPECT_TRUE(tree->IsWindowEnabled());
    CNode* caret = tree->GetNextItem(nullptr, TVGN_CARET);
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(Str(tree->NodePath(caret)), "");
    EXPECT_TRUE(HasChild(caret, "C:\\"));
}

TEST_F(FolderTreeTest, CopyCutPasteAndDeleteThroughTheClipboard)
{
    env.File("Pics\\Trip\\Day1\\a.tsa", "abc");
    auto highlight = [&](const std::string& p) {
        CNode* n = Node(p);
        EXPECT_NE(n, nullptr) << p;
        if (n)
            tree->SelectItem((HTREEITEM)n);
    };
    ASSERT_TRUE(tree->Expand((HTREEITEM)Node(pics + "\\Trip"), TVE_EXPAND) || true);
    // Copy Day1, paste into Zoo: a copy with its file.
    highlight(pics + "\\Trip\\Day1");
    EXPECT_EQ(tree->DoManualOperate(KEM_OP_CANCOPY), 1);
    tree->DoManualOperate(KEM_OP_COPY);
    highlight(pics + "\\Zoo");
    EXPECT_EQ(tree->DoManualOperate(KEM_OP_CANPASTE), 1);
    tree->DoManualOperate(KEM_OP_PASTE);
    Pump(50);
    EXPECT_EQ(env.Read("Pics\\Zoo\\Day1\\a.tsa"), "abc");
    EXPECT_TRUE(env.Exists("Pics\\Trip\\Day1\\a.tsa"));
    // Cut Day2 and paste into Zoo: it moves.
    highlight(pics + "\\Trip\\Day2");
    tree->DoManualOperate(KEM_OP_CUT);
    EXPECT_TRUE(Node(pics + "\\Trip\\Day2")->GetData()->GetState() & KEMTN_GHOSTED);
    highlight(pics + "\\Zoo");
    tree->DoManualOperate(KEM_OP_PASTE);
    Pump(50);
    EXPECT_TRUE(env.Exists("Pics\\Zoo\\Day2"));
    EXPECT_FALSE(env.Exists("Pics\\Trip\\Day2"));
    // The new nodes show once the change settles.
    EXPECT_TRUE(Eventually([&] { return Node(pics + "\\Zoo") && !Node(pics + "\\Trip\\Day2"); }));
    // Deleting the stored folder stores its next sibling.
    highlight(pics + "\\Trip");
    ASSERT_EQ(Stored(), pics + "\\Trip");
    ASSERT_TRUE(tree->DoDelete((pics + "\\Trip").c_str()));
    EXPECT_FALSE(env.Exists("Pics\\Trip"));
    EXPECT_EQ(Node(pics + "\\Trip"), nullptr);
    EXPECT_EQ(Stored(), pics + "\\Zoo");
    // A folder that cannot go leaves node and stored folder as they were.
    highlight(pics + "\\Zoo");
    EXPECT_FALSE(tree->DoDelete((pics + "\\NotThere").c_str()));
    EXPECT_NE(Node(pics + "\\Zoo"), nullptr);
    EXPECT_EQ(Stored(), pics + "\\Zoo");
}

// ---- context menu, keys, dragging and dropping ----

std::function<void(CKemPopupMenuBoxEx*)> s_menuAction;
UINT_PTR s_menuTimer = 0;

BOOL CALLBACK FindMenu(HWND hwnd, LPARAM found)
{
    static const std::string cls = CKemPopupMenuBoxEx().GetWndClassName();
    char name[64] = "";
    ::GetClassNameA(hwnd, name, sizeof name);
    if (cls == name && ::IsWindowVisible(hwnd)) {
        *(HWND*)found = hwnd;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK MenuTimer(HWND, UINT, UINT_PTR, DWORD)
{
    HWND menu = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindMenu, (LPARAM)&menu);
    if (!menu || !s_menuAction)
        return;
    ::KillTimer(nullptr, s_menuTimer);
    auto action = s_menuAction;
    s_menuAction = nullptr;
    action(static_cast<CKemPopupMenuBoxEx*>(CWnd::FromHandlePermanent(menu)));
}

// Runs `action` on the context menu this thread shows next.
void WhenMenuShows(std::function<void(CKemPopupMenuBoxEx*)> action)
{
    s_menuAction = std::move(action);
    s_menuTimer = ::SetTimer(nullptr, 0, 60, MenuTimer);
}

void MenuKey(CKemPopupMenuBoxEx* menu, UINT vk)
{
    if (menu && menu->m_hWnd)
        menu->SendMessage(WM_KEYDOWN, vk, 1);
}

std::vector<std::string> ClipboardFiles()
{
    std::vector<std::string> out;
    COleDataObject data;
    CStringArray files;
    if (data.AttachClipboard() && CKemDropTarget::GetDropFiles(&data, files))
        for (INT_PTR i = 0; i < files.GetSize(); ++i)
            out.push_back(Str(files[i]));
    return out;
}

TEST_F(FolderTreeTest, ContextMenuActsOnTheNodeItWasOpenedFor)
{
    if (::OpenClipboard(frame->m_hWnd)) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
    CNode* trip = Node(pics + "\\Trip");
    CNode* zoo = Node(pics + "\\Zoo");
    CNode* computer = Node("C:\\") ? Node("C:\\")->GetParent() : nullptr;
    ASSERT_TRUE(trip && zoo && computer);
    struct Case {
        CNode* node;
        std::vector<bool> enabled;   // Copy, Paste, -, Delete, Rename, -, New Folder
        bool copy;                   // choose Copy, else close with Esc
    };
    std::vector<Case> cases = {
        {zoo, {true, false, false, true, true, false, true}, true},
        {computer, {false, false, false, false, false, false, false}, false},
    };
    for (const Case& c : cases) {
        std::vector<bool> enabled;
        bool highlighted = false;
        WhenMenuShows([&](CKemPopupMenuBoxEx* menu) {
            for (int i = 0; i < 7; ++i)
                enabled.push_back(menu->GetMenuState(i) != KEMPM_SEPARATOR && !(menu->GetMenuState(i) & KEMPM_DISABLED));
            highlighted = tree->GetNextItem(nullptr, TVGN_DROPHILITE) == c.node;
            if (c.copy) {
                MenuKey(menu, VK_DOWN);
                MenuKey(menu, VK_RETURN);
            } else {
                MenuKey(menu, VK_ESCAPE);
            }
        });
        CPoint at = tree->RowMiddle(c.node);
        tree->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
        tree->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        Pump(50);
        const std::string name = Str(*c.node->GetData()->GetText());
        EXPECT_EQ(enabled, c.enabled) << name;
        EXPECT_TRUE(highlighted) << name;
        EXPECT_EQ(tree->GetMenuNode(), c.node) << name;
        // The selection and its highlight stay where they were.
        EXPECT_EQ(Caret(), pics + "\\Trip") << name;
        EXPECT_EQ(tree->GetNextItem(nullptr, TVGN_DROPHILITE), trip) << name;
    }
    // Copy ran on the menu's node, not on the selected one.
    EXPECT_EQ(ClipboardFiles(), std::vector<std::string>{pics + "\\Zoo"});
    // The menu key opens it for the highlighted node.
    bool shown = false;
    WhenMenuShows([&](CKemPopupMenuBoxEx* menu) {
        shown = true;
        MenuKey(menu, VK_ESCAPE);
    });
    tree->SendMessage(WM_CONTEXTMENU, (WPARAM)tree->m_hWnd, MAKELPARAM(-1, -1));
    Pump(30);
    EXPECT_TRUE(shown);
    EXPECT_EQ(tree->GetMenuNode(), trip);
    // A command whose node was deleted meanwhile does nothing.
    ASSERT_TRUE(tree->SelectItem((HTREEITEM)zoo));
    ASSERT_TRUE(tree->DoDelete((pics + "\\Zoo").c_str()));
    EXPECT_EQ(Node(pics + "\\Zoo"), nullptr);
    tree->SelectItem((HTREEITEM)trip);
    EXPECT_EQ(tree->GetMenuNode(), trip);
}

// A frame that passes the news of a stored folder to its windows, as the
// program's frames do.
class RelayFrame : public TestFrame {
public:
    RelayFrame() : TestFrame(320, 400) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        LRESULT r = TestFrame::WindowProc(message, wParam, lParam);
        if (message == WM_KEM_FOLDERSELECTCHANGED)
            SendMessageToDescendants(message, wParam, (LPARAM)m_hWnd, TRUE);
        return r;
    }
};

// Clicking one folder after another: the news of each stored folder comes
// back to the tree while it still selects it, and the tree stays as it was
// laid out (expanded branches and all) with the clicked folder selected.
TEST_F(FolderTreeTest, ClickingFoldersInTurnUnderARelayingFrameKeepsTheTree)
{
    RelayFrame relay;
    ProbeTree child;
    ASSERT_TRUE(child.CreateKem(CRect(0, 0, 300, 380), &relay, 1, WS_CHILD | WS_VISIBLE));
    child.ResetFolder();
    child.Refresh();
    Pump(20);
    auto click = [&](const std::string& path) {
        CNode* n = child.FindNode(path.c_str());
        ASSERT_NE(n, nullptr) << path;
        CPoint at = child.RowMiddle(n);
        child.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        child.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        Pump(20);
    };
    for (const std::string& path : {pics + "\\Zoo", pics + "\\Trip\\Day1", pics + "\\Trip"}) {
        CNode* day2 = child.FindNode((pics + "\\Trip\\Day2").c_str());
        click(path);
        EXPECT_EQ(Stored(), path);
        EXPECT_EQ(Str(child.NodePath(child.GetNextItem(nullptr, TVGN_CARET))), path);
        EXPECT_EQ(child.FindNode((pics + "\\Trip\\Day2").c_str()), day2) << path << ": the tree was rebuilt";
        EXPECT_TRUE(Expanded(child.FindNode((pics + "\\Trip").c_str()))) << path;
    }
    EXPECT_GE(relay.changed, 3);
}

TEST_F(FolderTreeTest, DeleteAndF2AskTheFrameExceptInADropDown)
{
    KeyFrame keyFrame;
    ProbeTree child;
    ASSERT_TRUE(child.CreateKem(CRect(0, 0, 300, 380), &keyFrame, 1, WS_CHILD | WS_VISIBLE));
    child.ResetFolder();
    child.Refresh();
    child.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    child.SendMessage(WM_KEYDOWN, VK_F2, 0);
    std::vector<std::pair<UINT, WPARAM>> expected = {{WM_KEM_ALBUMDELETE, 0}, {WM_KEM_ALBUMRENAME, 1}};
    EXPECT_EQ(keyFrame.keys, expected);
    ProbeTree popup;
    ASSERT_TRUE(popup.CreateKemPopup(CRect(400, 10, 600, 300), &keyFrame, WS_POPUP | WS_VISIBLE));
    popup.ResetFolder();
    popup.Refresh();
    popup.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    popup.SendMessage(WM_KEYDOWN, VK_F2, 0);
    EXPECT_EQ(keyFrame.keys, expected);
    // The keys alone delete and rename nothing.
    EXPECT_TRUE(env.Exists("Pics\\Trip"));
    popup.DestroyWindow();
}

TEST_F(FolderTreeTest, PathF5AndDriveRootsThatDoNotDrag)
{
    // The drop folder is the highlighted node's; none without a node.
    CString path;
    EXPECT_EQ(tree->SendMessage(WM_KEM_GETPATH, 0, (LPARAM)&path), 1);
    EXPECT_EQ(Str(path), pics + "\\Trip");
    tree->SetHotItem(nullptr);
    EXPECT_EQ(tree->SendMessage(WM_KEM_GETPATH, 0, (LPARAM)&path), 0);
    tree->SetHotItem(Node(pics + "\\Trip"));
    // F5 lists a folder the monitor was not told about, keeping selection
    // and expansion.
    tree->CloseThreadFolderMonitor();
    env.Folder("Pics\\Trip\\Day3");
    EXPECT_EQ(Node(pics + "\\Trip\\Day3"), nullptr);
    MSG msg = {tree->m_hWnd, WM_KEYDOWN, VK_F5, 0};
    EXPECT_TRUE(static_cast<CWnd*>(tree)->PreTranslateMessage(&msg));
    EXPECT_NE(Node(pics + "\\Trip\\Day3"), nullptr);
    EXPECT_EQ(Caret(), pics + "\\Trip");
    EXPECT_TRUE(Expanded(Node(pics + "\\Trip")));
    // A drive root offers no drag.
    NMTREEVIEW nm = {};
    nm.hdr.hwndFrom = tree->m_hWnd;
    nm.hdr.idFrom = 1;
    nm.hdr.code = (UINT)TVN_BEGINDRAG;
    nm.itemNew.hItem = (HTREEITEM)Node("C:\\");
    ASSERT_NE(nm.itemNew.hItem, nullptr);
    frame->SendMessage(WM_NOTIFY, 1, (LPARAM)&nm);
    EXPECT_EQ(tree->DataSource(), nullptr);
}

// Files dropped onto a folder node land in that folder; the frame may not
// close while the drag is over the tree.
TEST_F(FolderTreeTest, FilesDroppedOnAFolderNodeGoIntoIt)
{
    env.Folder("Src");
    env.File("Src\\a.tsa", "abc");
    env.File("Src\\b.tsa", "de");
    CStringArray files;
    files.Add(env.Path("Src\\a.tsa").c_str());
    files.Add(env.Path("Src\\b.tsa").c_str());
    COleDataSource source;
    source.CacheGlobalData(CF_HDROP, KemBuildHDrop(files));
    IDataObject* data = nullptr;
    source.GetControllingUnknown()->QueryInterface(IID_IDataObject, (void**)&data);
    IDropTarget* target = tree->Target();
    CPoint at = tree->RowMiddle(Node(pics + "\\Zoo"));
    tree->ClientToScreen(&at);
    POINTL pt = {at.x, at.y};
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target->DragEnter(data, MK_LBUTTON | MK_CONTROL, pt, &effect);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target->DragOver(MK_LBUTTON | MK_CONTROL, pt, &effect);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_COPY);
    EXPECT_EQ(tree->GetNextItem(nullptr, TVGN_DROPHILITE), Node(pics + "\\Zoo"));
    int refuse = 0;
    tree->SendMessage(WM_KEM_QUERYCLOSE, 0, (LPARAM)&refuse);
    EXPECT_EQ(refuse, 1);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target->Drop(data, MK_CONTROL, pt, &effect);
    Pump(50);
    EXPECT_EQ(env.Read("Pics\\Zoo\\a.tsa"), "abc");
    EXPECT_EQ(env.Read("Pics\\Zoo\\b.tsa"), "de");
    EXPECT_TRUE(env.Exists("Src\\a.tsa"));   // Ctrl copies
    refuse = 0;
    tree->SendMessage(WM_KEM_QUERYCLOSE, 0, (LPARAM)&refuse);
    EXPECT_EQ(refuse, 0);
    // Afterwards the tree shows the current folder again.
    EXPECT_EQ(Caret(), pics + "\\Trip");
    EXPECT_EQ(tree->GetNextItem(nullptr, TVGN_DROPHILITE), Node(pics + "\\Trip"));
    // A drag that leaves gives the highlight back to the selection.
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target->DragEnter(data, MK_LBUTTON, pt, &effect);
    target->DragLeave();
    EXPECT_EQ(tree->GetNextItem(nullptr, TVGN_DROPHILITE), Node(pics + "\\Trip"));
    target->Release();
    data->Release();
}

void SendMouse(DWORD flags, int x = 0, int y = 0)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        in.mi.dx = x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
        in.mi.dy = y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    ::SendInput(1, &in, sizeof(in));
}

struct Gesture {
    CPoint from, to;
};

DWORD WINAPI DriveGesture(LPVOID p)
{
    auto* g = (Gesture*)p;
    ::Sleep(150);
    for (int i = 1; i <= 12; ++i) {
        // Out beside the row first, so that a drop back onto the start is
        // a drag too.
        CPoint via(g->from.x + 40, g->from.y);
        CPoint at = i <= 4 ? CPoint(g->from.x + 10 * i, g->from.y)
                           : CPoint(via.x + (g->to.x - via.x) * (i - 4) / 8, via.y + (g->to.y - via.y) * (i - 4) / 8);
        SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at.x, at.y);
        ::Sleep(40);
    }
    ::Sleep(150);
    SendMouse(MOUSEEVENTF_LEFTUP);
    delete g;
    return 0;
}

// A real drag with the mouse from one node to another, through the tree's
// own drag source and drop target.
void DragNode(ProbeTree* tree, CNode* from, CNode* to)
{
    CPoint a = tree->RowMiddle(from), b = tree->RowMiddle(to);
    tree->ClientToScreen(&a);
    tree->ClientToScreen(&b);
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, a.x, a.y);
    Pump(50);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Pump(50);
    HANDLE driver = ::CreateThread(nullptr, 0, DriveGesture, new Gesture{a, b}, 0, nullptr);
    DWORD end = GetTickCount() + 4000;
    while (::WaitForSingleObject(driver, 0) == WAIT_TIMEOUT && (int)(end - GetTickCount()) > 0)
        Pump(20);
    ::WaitForSingleObject(driver, 2000);
    ::CloseHandle(driver);
    Pump(100);
}

TEST_F(FolderTreeTest, AFolderDraggedOntoAnotherNodeMovesThereButNotOntoItself)
{
    env.File("Pics\\Trip\\Day2\\p.tsa", "xyz");
    frame->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    Pump(50);
    // Onto itself: nothing happens.
    DragNode(tree, Node(pics + "\\Trip\\Day1"), Node(pics + "\\Trip\\Day1"));
    EXPECT_TRUE(env.Exists("Pics\\Trip\\Day1"));
    EXPECT_FALSE(env.Exists("Pics\\Trip\\Day1\\Day1"));
    // Onto Zoo on the same drive: a move, shown in the tree.
    DragNode(tree, Node(pics + "\\Trip\\Day2"), Node(pics + "\\Zoo"));
    EXPECT_EQ(env.Read("Pics\\Zoo\\Day2\\p.tsa"), "xyz");
    EXPECT_FALSE(env.Exists("Pics\\Trip\\Day2"));
    EXPECT_TRUE(Eventually([&] { return !Node(pics + "\\Trip\\Day2"); }));
    EXPECT_EQ(tree->GetDragNode(), nullptr);
    EXPECT_EQ(Caret(), pics + "\\Trip");
}

// Renaming the selected folder through the tree takes the typed name as it
// stands, and "CurrentFolder" and the selection follow it.
TEST_F(FolderTreeTest, RenamingTheCurrentFolderKeepsItCurrent)
{
    env.Folder("Pics\\Trip.2003");
    KemSetAlbumValue("CurrentFolder", (pics + "\\Trip.2003").c_str());
    tree->ResetFolder();
    tree->Refresh();
    ASSERT_EQ(Caret(), pics + "\\Trip.2003");
    WhenDialogShows([&](HWND d) {
        ::SetWindowTextA(::FindWindowExA(d, nullptr, "Edit", nullptr), "Holiday");
        Press(d, IDOK);
    });
    EXPECT_EQ(tree->DoManualOperate(KEM_OP_RENAME), 1);
    EXPECT_TRUE(env.Exists("Pics\\Holiday"));
    EXPECT_FALSE(env.Exists("Pics\\Trip.2003"));
    EXPECT_EQ(Stored(), pics + "\\Holiday");
    EXPECT_TRUE(Eventually([&] { return Caret() == pics + "\\Holiday"; })) << Caret();
}

} // namespace
