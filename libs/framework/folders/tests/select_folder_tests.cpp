// The select-folder dialog: which side it shows, what OK answers, and that
// a choice made inside it never reaches the owner's browsing values or its
// change notices.
#include "album_ui.h"
#include <kemuifrw/selectfolder.h>
#include <shlobj.h>
#include <gtest/gtest.h>

namespace {

typedef CKemHierarchyCtrl::CNode CNode;

// A frame that notes what "CurrentFolder" and "CurrentAlbum" hold when it is
// enabled again after a modal dialog, as a frame's catalogue reading them
// on activation would.
class WatchingFrame : public TestFrame {
public:
    WatchingFrame() : TestFrame(500, 500) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEM_ALBUMDELETE || message == WM_KEM_ALBUMRENAME)
            ++albumKeys;
        if ((message == WM_ENABLE && wParam) || (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE)) {
            CString v;
            KemGetAlbumValue("CurrentFolder", v);
            folderWhenBack = Str(v);
            KemGetAlbumValue("CurrentAlbum", v);
            albumWhenBack = Str(v);
        }
        return TestFrame::WindowProc(message, wParam, lParam);
    }
    std::string folderWhenBack, albumWhenBack;
    int albumKeys = 0;
};

struct SelectFolderTest : AlbumWindowTest {
    std::string pics, album;

    void SetUp() override
    {
        OpenWorld(500, 500);
        pics = env.Path("Pics");
        env.Folder("Pics");
        env.Folder("Pics\\Trip");
        env.Folder("Pics\\Zoo");
        env.Group("Family", {"Summer", "Winter"});
        album = env.albums + "\\Family\\Summer";
        KemSetAlbumValue("CurrentFolder", (pics + "\\Trip").c_str());
        KemSetAlbumValue("CurrentAlbum", album.c_str());
        KemSetAlbumValue("AlbumType", (DWORD)0);
        KemSetAlbumValue("AlbumMode", (DWORD)0);
    }
    std::string Value(const char* name)
    {
        CString v;
        KemGetAlbumValue(name, v);
        return Str(v);
    }
    static CNode* Node(CKemFolderTree& tree, const std::string& p) { return tree.FindNode(p.c_str()); }
    static bool Shown(CWnd& w) { return w.GetSafeHwnd() && w.IsWindowVisible(); }
    // Creates the dialog modeless and shows it.
    bool Open(CKemSelectFolderDlg& dlg)
    {
        if (!dlg.Create(KEMUIFRW_IDD_DIALOG, frame))
            return false;
        dlg.ShowWindow(SW_SHOW);
        Pump(30);
        return true;
    }
    // Presses OK on a modeless dialog; the text of a message box it shows
    // (answered with OK), or "" when none came.
    static std::string PressOK(CKemSelectFolderDlg& dlg)
    {
        std::string shown;
        WhenDialogShows([&](HWND box) {
            shown = DialogText(box);
            Press(box, IDOK);
        }, dlg.m_hWnd);
        dlg.OnOK();
        WhenDialogShows(nullptr);
        return shown;
    }
    // Clicks the swap part of the dialog's tab strip, as a user does.
    static void ClickTab(CKemSelectFolderDlg& dlg)
    {
        CRect r;
        dlg.m_wndTab.GetClientRect(&r);
        Click(&dlg.m_wndTab, r.right - 10, r.Height() / 2);
    }
};

TEST_F(SelectFolderTest, ShowsTheSidesItsFlagsAllow)
{
    struct Case {
        DWORD flags;
        bool albumFirst, folderTreeShown;
    };
    for (const Case& c : {Case{1, false, true}, Case{2, true, false}, Case{3, true, false}, Case{0, true, false}}) {
        CKemSelectFolderDlg dlg(pics.c_str(), c.flags, frame);
        ASSERT_TRUE(Open(dlg));
        EXPECT_EQ(Shown(dlg.m_wndFolderTree), c.folderTreeShown) << c.flags;
        EXPECT_EQ(Shown(dlg.m_wndAlbumCtrl), c.albumFirst) << c.flags;
        EXPECT_FALSE(Shown(dlg.m_wndAlbumTree)) << c.flags;
        CString title;
        dlg.GetWindowText(title);
        EXPECT_EQ(Str(title), "Select Folder");
        CRect w;
        dlg.GetWindowRect(&w);
        EXPECT_EQ(w.Width(), 400);
        EXPECT_EQ(w.Height(), 443);
        // The folder tree starts at the start folder, not at "CurrentFolder".
        EXPECT_EQ(Str(dlg.m_wndFolderTree.NodePath(dlg.m_wndFolderTree.GetNextItem(nullptr, TVGN_CARET))), pics)
            << c.flags;
        if (c.flags == 3) {
            SaveScreen(dlg.m_hWnd, "select-folder-albums");
            // The strip's swap part goes to the folder tree and back.
            ClickTab(dlg);
            EXPECT_TRUE(Shown(dlg.m_wndFolderTree));
            EXPECT_FALSE(Shown(dlg.m_wndAlbumCtrl));
            KemSetAlbumValue("AlbumMode", (DWORD)2);
            ClickTab(dlg);
            EXPECT_FALSE(Shown(dlg.m_wndFolderTree));
            EXPECT_TRUE(Shown(dlg.m_wndAlbumTree));
            KemSetAlbumValue("AlbumMode", (DWORD)0);
        }
        dlg.DestroyWindow();
    }
}

TEST_F(SelectFolderTest, OkAnswersTheChosenDestinationOrRefusesWhatIsNoFolder)
{
    env.Folder("Pics\\Zoo\\Lions");
    {
        // Nothing touched: the start path.
        CKemSelectFolderDlg dlg(pics.c_str(), 1, frame);
        ASSERT_TRUE(Open(dlg));
        EXPECT_EQ(PressOK(dlg), "");
        CString chosen;
        EXPECT_TRUE(dlg.GetFolderPath(chosen));
        EXPECT_EQ(Str(chosen), pics);
        dlg.DestroyWindow();
    }
    {
        // No start path and nothing chosen: the invalid-path message.
        CKemSelectFolderDlg dlg(nullptr, 1, frame);
        ASSERT_TRUE(Open(dlg));
        EXPECT_NE(PressOK(dlg), "");
        EXPECT_TRUE(dlg.IsWindowVisible());
        dlg.DestroyWindow();
    }
    {
        // A folder chosen in the tree; then My Computer, which is no folder.
        CKemSelectFolderDlg dlg(pics.c_str(), 3, frame);
        ASSERT_TRUE(Open(dlg));
        ClickTab(dlg);
        CKemFolderTree& tree = dlg.m_wndFolderTree;
        tree.Expand((HTREEITEM)Node(tree, pics), TVE_EXPAND);
        ASSERT_NE(Node(tree, pics + "\\Zoo"), nullptr);
        ASSERT_TRUE(tree.SelectItem((HTREEITEM)Node(tree, pics + "\\Zoo")));
        EXPECT_EQ(PressOK(dlg), "");
        CString chosen;
        dlg.GetFolderPath(chosen);
        EXPECT_EQ(Str(chosen), pics + "\\Zoo");
        CNode* computer = Node(tree, "C:\\") ? Node(tree, "C:\\")->GetParent() : nullptr;
        ASSERT_NE(computer, nullptr);
        ASSERT_TRUE(tree.SelectItem((HTREEITEM)computer));
        std::string refusal = PressOK(dlg);
        EXPECT_EQ(refusal, Str(GetSystemErrMsg(ERROR_BAD_PATHNAME)));
        EXPECT_NE(refusal, "");
        // The desktop is a folder of the file system.
        ASSERT_TRUE(tree.SelectItem((HTREEITEM)tree.m_root.GetAt(0)));
        EXPECT_EQ(PressOK(dlg), "");
        dlg.GetFolderPath(chosen);
        char desktop[MAX_PATH] = "";
        ::SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE);
        EXPECT_EQ(Str(chosen), desktop);
        dlg.DestroyWindow();
    }
    {
        // The album side answers the album the album views recorded.
        CKemSelectFolderDlg dlg(pics.c_str(), 3, frame);
        ASSERT_TRUE(Open(dlg));
        std::string winter = env.albums + "\\Family\\Winter";
        ASSERT_TRUE(dlg.m_wndAlbumCtrl.RecordChoice(winter.c_str()));
        EXPECT_EQ(PressOK(dlg), "");
        CString chosen;
        dlg.GetFolderPath(chosen);
        EXPECT_EQ(Str(chosen), winter);
        dlg.DestroyWindow();
    }
    // Every value went back as it was.
    EXPECT_EQ(Value("CurrentFolder"), pics + "\\Trip");
    EXPECT_EQ(Value("CurrentAlbum"), album);
}

// A choice made in the dialog and then cancelled: the owner hears nothing,
// and by the time it is enabled again the values are its own.
TEST_F(SelectFolderTest, ACancelledChoiceNeverReachesTheOwner)
{
    WatchingFrame owner;
    CKemSelectFolderDlg dlg(pics.c_str(), 3, &owner);
    std::string storedInside, albumInside;
    bool asked = false;
    WhenDialogShows([&](HWND) {
        ClickTab(dlg);
        CKemFolderTree& tree = dlg.m_wndFolderTree;
        if (CNode* zoo = Node(tree, pics + "\\Zoo"))
            tree.SelectItem((HTREEITEM)zoo);
        // Delete and F2 in the dialog's tree are no business of the owner.
        tree.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
        tree.SendMessage(WM_KEYDOWN, VK_F2, 0);
        ClickTab(dlg);
        dlg.m_wndAlbumCtrl.RecordChoice((env.albums + "\\Family\\Winter").c_str());
        Pump(50);
        storedInside = Value("CurrentFolder");
        albumInside = Value("CurrentAlbum");
        asked = owner.asked != 0;
        Press(dlg.m_hWnd, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    Pump(50);
    // The views did record their choices while the dialog was open...
    EXPECT_EQ(storedInside, pics + "\\Zoo");
    EXPECT_EQ(albumInside, env.albums + "\\Family\\Winter");
    // ...but asked and told only the dialog.
    EXPECT_FALSE(asked);
    EXPECT_EQ(owner.asked, 0);
    EXPECT_EQ(owner.changed, 0);
    EXPECT_EQ(owner.albumKeys, 0);
    EXPECT_TRUE(env.Exists("Pics\\Zoo"));
    EXPECT_EQ(owner.folderWhenBack, pics + "\\Trip");
    EXPECT_EQ(owner.albumWhenBack, album);
    EXPECT_EQ(Value("CurrentFolder"), pics + "\\Trip");
    EXPECT_EQ(Value("CurrentAlbum"), album);
    DWORD type = 9;
    KemGetAlbumValue("AlbumType", &type);
    EXPECT_EQ(type, 0u);
}

TEST_F(SelectFolderTest, F5RebuildsTheFolderTreeKeepingTheSelection)
{
    CKemSelectFolderDlg dlg(pics.c_str(), 1, frame);
    ASSERT_TRUE(Open(dlg));
    CKemFolderTree& tree = dlg.m_wndFolderTree;
    tree.CloseThreadFolderMonitor();   // only the key may bring the new folder
    env.Folder("Pics\\New");
    EXPECT_EQ(Node(tree, pics + "\\New"), nullptr);
    MSG msg = {dlg.m_wndAlbumCtrl.GetSafeHwnd() ? dlg.m_wndAlbumCtrl.m_hWnd : tree.m_hWnd, WM_KEYDOWN, VK_F5, 0};
    EXPECT_TRUE(dlg.PreTranslateMessage(&msg));
    EXPECT_NE(Node(tree, pics + "\\New"), nullptr);
    EXPECT_EQ(Str(tree.NodePath(tree.GetNextItem(nullptr, TVGN_CARET))), pics);
    dlg.DestroyWindow();
}

} // namespace
