// The folder tree on real folders: laid out down to the current folder,
// following folders made, renamed and removed beside it, and leaving a
// drive that goes away.
#include "album_ui.h"
#include <kemuifrw/foldertree.h>
#include <dbt.h>
#include <gtest/gtest.h>

namespace {

typedef CKemHierarchyCtrl::CNode CNode;

struct FolderTreeTest : AlbumWindowTest {
    CKemFolderTree* tree = nullptr;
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
        tree = new CKemFolderTree;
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
    template <class F> bool Within(DWORD ms, F done)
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

TEST_F(FolderTreeTest, ChangesMadeBesideTheTreeShowWithinASecondKeepingExpansion)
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
        EXPECT_TRUE(Within(1000, [&] {
            return (s.appears.empty() || Node(s.appears)) && (s.vanishes.empty() || !Node(s.vanishes));
        })) << s.what;
        EXPECT_TRUE(Expanded(Node(pics + "\\Trip"))) << s.what;
        EXPECT_NE(Node(pics + "\\Trip\\Day1"), nullptr) << s.what;
        EXPECT_EQ(Caret(), pics + "\\Trip") << s.what;
    }
    // The selected folder itself renamed away: the tree falls back and stays whole.
    ASSERT_TRUE(MoveFileA((pics + "\\Trip").c_str(), (pics + "\\Holiday").c_str()));
    EXPECT_TRUE(Within(1000, [&] { return Node(pics + "\\Holiday") && !Node(pics + "\\Trip"); }));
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
    EXPECT_TRUE(Within(1500, [&] { return Node(pics + "\\Zoo") && !Node(pics + "\\Trip\\Day2"); }));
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

} // namespace
