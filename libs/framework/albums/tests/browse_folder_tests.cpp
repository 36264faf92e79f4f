// The folder browse field: its modes follow "AlbumType", the face names the
// current album or calendar day, the drop-down opens one popup, and a typed
// bare drive becomes its root folder.
#include "album_ui.h"
#include <kemuifrw/browsefolder.h>
#include <kemuifrw/selectfolder.h>
#include <kemgloss.h>
#include <gtest/gtest.h>

namespace {

struct BrowseField : AlbumWindowTest {
    void SetUp() override
    {
        // The world must be open before groups and album values are written, and the frame it
        // makes is the parent of each field.
        OpenWorld(360, 200);
        env.Group("Family", {"Trip"});
        ASSERT_TRUE(KemSetAlbumType(env.calendar.c_str(), KEM_ALBUMTYPE_CALENDAR));
        KemSetAlbumValue("CurrentAlbum", (env.albums + "\\Family\\Trip").c_str());
    }
};

TEST_F(BrowseField, ModesFaceAndPopup)
{
    CKemBrowseForFolder field;
    ASSERT_TRUE(field.CreateKem(10, 10, 300, frame, 5, WS_CHILD | WS_VISIBLE));
    CRect r;
    field.GetWindowRect(&r);
    EXPECT_LT(r.Height(), 50);   // as tall as its tallest child
    // Type 1 shows the edit and the browse button; types 0 and 2 hide both and show the drop-down
    // instead. Type 2 comes last, so the face text below is read with the drop-down in view.
    struct Case {
        DWORD type;
        int mode;
        bool edit;
    } cases[] = {{1, 1, true}, {0, 0, false}, {2, 2, false}};
    for (const Case& c : cases) {
        KemSetAlbumValue("AlbumType", c.type);
        // The message is sent straight to the field after each write, so the checks see the mode
        // it settles on while handling it.
        field.SendMessage(WM_KEM_FOLDERSELECTCHANGED, 0, 0);
        EXPECT_EQ(field.GetPopupMode(), c.mode);
        EXPECT_EQ(field.m_wndEdit.IsWindowVisible() != 0, c.edit) << c.type;
        EXPECT_EQ(field.m_wndBrowse.IsWindowVisible() != 0, c.edit) << c.type;
        EXPECT_EQ(field.m_pDropDown->IsWindowVisible() != 0, !c.edit) << c.type;
    }
    EXPECT_EQ(Str(field.m_pDropDown->FaceText()), "Trip");
    KemSetAlbumValue("CurrentAlbum", KemCalendarDayPath(env.calendar.c_str(), 2003, 5, 7));
    // No message is sent after the album changes, so the face has to be worked out from the stored
    // value when it is asked for. The day 2003-05-07 must read as the library's own date text
    // without a time.
    EXPECT_EQ(Str(field.m_pDropDown->FaceText()), Str(KemGetDateTimeFormat("2003:05:07 00:00:00", KEM_DTF_NOTIME)));
    // Opening twice while the popup is open makes no second popup.
    KemSetAlbumValue("AlbumType", (DWORD)0);
    field.SendMessage(WM_KEM_FOLDERSELECTCHANGED, 0, 0);
    field.m_pDropDown->ShowDropDown();
    CWnd* first = field.m_pDropDown->GetPopup();
    // Stops the test here when there is no popup, as it is used through this pointer further down.
    ASSERT_TRUE(first && first->GetSafeHwnd());
    Pump(50);
    SaveScreen(frame->m_hWnd, "browse-field");
    field.m_pDropDown->ShowDropDown();
    EXPECT_EQ(field.m_pDropDown->GetPopup(), first);
    int y, m, d;
    EXPECT_TRUE(field.GetSelectedCalendarDate(&y, &m, &d));
    // The date packs into one number: 2003 * 10000 + 5 * 100 + 7 = 20030507, the day stored as the
    // current album above.
    EXPECT_EQ(y * 10000 + m * 100 + d, 20030507);
    // The popup is closed before the field changes to folder mode.
    first->DestroyWindow();
    // Folder mode: a bare drive typed with Enter is its root.
    KemSetAlbumValue("AlbumType", (DWORD)1);
    field.SendMessage(WM_KEM_FOLDERSELECTCHANGED, 0, 0);
    field.m_wndEdit.SetWindowText("C:");
    // No message loop runs here, so the key is handed to PreTranslateMessage directly; TRUE means
    // that the field used it up. To Windows a bare "C:" means the current directory of that drive,
    // hence the backslash expected in the stored folder.
    MSG msg = {field.m_wndEdit.m_hWnd, WM_KEYDOWN, VK_RETURN, 0};
    EXPECT_TRUE(field.PreTranslateMessage(&msg));
    CString folder;
    KemGetAlbumValue("CurrentFolder", folder);
    EXPECT_EQ(Str(folder), "C:\\");
}

TEST_F(BrowseField, GermanBrowseButtonShowsAnIcon)
{
    // The string language outlasts the field, so it is kept here and put back before the second
    // field is made. That field's label is compared with English text, so the test expects to
    // start in English.
    LANGID before = KemGetStringLangID();
    KemSetStringLangID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN));
    CKemBrowseForFolder field;
    ASSERT_TRUE(field.CreateKem(10, 10, 300, frame, 5, WS_CHILD | WS_VISIBLE));
    CString text;
    field.m_wndBrowse.GetWindowText(text);
    EXPECT_EQ(Str(text), "");
    field.DestroyWindow();
    KemSetStringLangID(before);
    CKemBrowseForFolder english;
    ASSERT_TRUE(english.CreateKem(10, 10, 300, frame, 6, WS_CHILD | WS_VISIBLE));
    english.m_wndBrowse.GetWindowText(text);
    EXPECT_EQ(Str(text), "Browse...");
}

} // namespace

// The browse button opens the select-folder dialog on the typed folder, on
// its folder side only; a folder chosen there becomes the field's folder and
// "CurrentFolder", a cancelled dialog changes nothing.
TEST_F(BrowseField, BrowseButtonTakesTheFolderChosenInTheSelectFolderDialog)
{
    env.Folder("Pics");
    env.Folder("Pics\\Zoo");
    std::string pics = env.Path("Pics");
    // The stored folder differs from the typed one, so the dialog's starting folder shows which of
    // the two it was opened on.
    KemSetAlbumValue("CurrentFolder", "C:\\");
    KemSetAlbumValue("AlbumType", (DWORD)1);
    CKemBrowseForFolder field;
    ASSERT_TRUE(field.CreateKem(10, 10, 300, frame, 5, WS_CHILD | WS_VISIBLE));
    field.m_wndEdit.SetWindowText(pics.c_str());
    // The cancelled round goes first: it must leave the typed folder and the stored "C:\" as they
    // were, and the second round starts from both.
    for (bool ok : {false, true}) {
        int changes = frame->changed;
        std::string start;
        DWORD flags = 0;
        WhenDialogShows([&](HWND d) {
            // The permanent map gives the dialog's own C++ object, which the cast needs;
            // FromHandle could return a temporary plain CWnd.
            auto* dlg = static_cast<CKemSelectFolderDlg*>(CWnd::FromHandlePermanent(d));
            flags = dlg->GetFlags();
            CKemFolderTree& tree = dlg->m_wndFolderTree;
            // The caret item is read before the tree is touched, so it is the folder the dialog
            // opened on.
            start = Str(tree.NodePath(tree.GetNextItem(nullptr, TVGN_CARET)));
            if (ok) {
                Pump(50);
                SaveScreen(d, "select-folder-from-browse");
            }
            // The parent is expanded before the child is looked up, so that the node for "Zoo" can
            // be there to find.
            tree.Expand((HTREEITEM)tree.FindNode(pics.c_str()), TVE_EXPAND);
            tree.SelectItem((HTREEITEM)tree.FindNode((pics + "\\Zoo").c_str()));
            Press(d, ok ? IDOK : IDCANCEL);
        });
        // This call returns only when the modal dialog has ended, so the action above can hold the
        // locals by reference.
        field.SendMessage(WM_COMMAND, MAKEWPARAM(121, BN_CLICKED), (LPARAM)field.m_wndBrowse.m_hWnd);
        Pump(30);
        EXPECT_EQ(flags, (DWORD)KEM_SELFOLDER_FOLDER);
        EXPECT_EQ(start, pics);
        CString edit, stored, folder;
        field.m_wndEdit.GetWindowText(edit);
        KemGetAlbumValue("CurrentFolder", stored);
        field.GetFolder(folder);
        // After a cancel the edit keeps the typed folder while the stored value stays "C:\"; after
        // OK both become the chosen "Zoo".
        std::string want = ok ? pics + "\\Zoo" : pics;
        EXPECT_EQ(Str(edit), want) << ok;
        EXPECT_EQ(Str(stored), ok ? want : "C:\\") << ok;
        // Compares two truths: OK must bring at least one broadcast to the frame, a cancel none.
        EXPECT_EQ(frame->changed > changes, ok) << ok;
        if (ok) {
            EXPECT_EQ(Str(folder), want);
        }
    }
}
