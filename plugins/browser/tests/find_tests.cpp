// The file search by name, shooting date and comment over a tree of
// exiftool-tagged pictures, and the find window: its checks of the
// conditions, its stored conditions and the move of the results into the
// browse window.
#include <gtest/gtest.h>
#include "find.h"
#include <kemdefs.h>
#include <kemlwapi.h>
#include <kemuifrw/albummodel.h>
#include <plghub1.h>
#include <shlobj.h>
#include "../../../libs/controls/tests/controls1/harness.h"
#include "../../../libs/framework/dialogs/tests/modal.h"
#include "find_test_util.h"
#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(CKemThumbnailCatalogCtrl* catalog)
{
    std::vector<std::string> names;
    CKemThumbnailCatalogCtrl::CStoreArray* records = catalog->GetDataStore()->GetData();
    for (INT_PTR i = 0; i < records->GetSize(); ++i)
        names.push_back(records->ElementAt(i).lpszName ? records->ElementAt(i).lpszName : "");
    catalog->GetDataStore()->Release();
    std::sort(names.begin(), names.end());
    return names;
}

COleDateTime Day(int y, int m, int d)
{
    COleDateTime t;
    if (y)
        t.SetDate(y, m, d);
    else
        t.SetStatus(COleDateTime::null);
    return t;
}

std::string Joined(const std::vector<std::string>& v)
{
    std::string s;
    for (const std::string& n : v)
        s += (s.empty() ? "" : " ") + n;
    return s;
}

CString FindKey()
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    return key + "\\Find";
}

// Starts a search by name alone in one folder.
BOOL FindByName(CFindCondPaneWnd& pane, const char* name, const std::string& folder)
{
    pane.m_wndChkName.SetCheck(1);
    pane.m_wndName.SetWindowText(name);
    pane.m_wndChkDate.SetCheck(0);
    pane.m_wndChkComment.SetCheck(0);
    KemSelectInGroup(pane.m_wndFolder.m_hWnd, TRUE);
    pane.m_wndLocation.SetWindowText(folder.c_str());
    return pane.OnFind();
}

// A browse frame with a find window over it.
struct OpenFind {
    CMainFrame* browse;
    CFindFrame* find;
    HWND browseWnd, findWnd;
    OpenFind()
    {
        KemSetAlbumValue("AlbumType", (DWORD)1);
        browse = new CMainFrame;
        EXPECT_TRUE(browse->CreateFnpWnd("Browse", TestHost().m_hWnd));
        browseWnd = browse->m_hWnd;
        Pump(50);
        find = new CFindFrame;
        EXPECT_TRUE(find->CreateFnpWnd("Find", browse->m_hWnd));
        CFindFrame::SetCurrent(find);
        findWnd = find->m_hWnd;
        Pump(50);
    }
    ~OpenFind()
    {
        if (::IsWindow(findWnd))
            ::DestroyWindow(findWnd);
        if (::IsWindow(browseWnd))
            ::DestroyWindow(browseWnd);
        Pump(20);
    }
};

}  // namespace

TEST(FindSearch, NameDateAndCommentFindExactlyTheTaggedFiles)
{
    CBrowserCatalogCtrl catalog;
    ASSERT_TRUE(catalog.CreateKem(CRect(0, 0, 400, 300), &Parent(), 1, WS_CHILD | WS_VISIBLE));
    struct Case {
        const char* name;      // lower case, as the find window hands it on
        COleDateTime from, to;
        const char* comment;
        const char* expected;  // sorted, blank-separated
    } cases[] = {
        // Hidden files are never found; a picture's linked sound is not a
        // file of its own, a sound of its own is.
        {"beach", Day(0, 0, 0), Day(0, 0, 0), "",
         "beach_01.jpg beach_02.jpg beach_deep.jpg beach_plain.jpg beach_song.wav"},
        {"cat", Day(0, 0, 0), Day(0, 0, 0), "", "cat.jpg"},
        {"mountain", Day(0, 0, 0), Day(0, 0, 0), "", "mountain_view.jpg"},
        // Days count whole: the 14th at 9:30 lies in a range ending on the
        // 14th. Files without a readable date (none, impossible, all zero)
        // and sounds are not found.
        {"", Day(2025, 7, 14), Day(2025, 7, 20), "", "beach_01.jpg beach_02.jpg beach_deep.jpg"},
        {"", Day(2025, 7, 14), Day(2025, 7, 14), "", "beach_01.jpg"},
        {"", Day(2025, 2, 1), Day(2025, 3, 31), "", ""},
        {"", Day(2024, 1, 1), Day(2024, 12, 31), "", "cat.jpg"},
        // Comments are matched as typed.
        {"", Day(0, 0, 0), Day(0, 0, 0), "Sunset", "beach_01.jpg impossible.jpg zero_date.jpg"},
        {"", Day(0, 0, 0), Day(0, 0, 0), "sunset", "beach_deep.jpg"},
        {"", Day(0, 0, 0), Day(0, 0, 0), "picnic", "beach_02.jpg"},
        {"", Day(0, 0, 0), Day(0, 0, 0), "PICNIC", ""},
        // All three conditions together.
        {"beach", Day(2025, 7, 1), Day(2025, 7, 31), "Sunset", "beach_01.jpg"},
        {"beach", Day(2025, 7, 1), Day(2025, 7, 31), "Family", "beach_02.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.comment + "|" + (LPCSTR)c.from.Format("%Y-%m-%d"));
        catalog.m_dwSearchKinds = PLGMEDIA_IMAGE | PLGMEDIA_MOVIE | PLGMEDIA_SOUND;
        catalog.m_strName = c.name;
        catalog.m_strComment = c.comment;
        catalog.m_dtFrom = c.from;
        catalog.m_dtTo = c.to;
        LPITEMIDLIST* folders = new LPITEMIDLIST[1];
        ASSERT_EQ(S_OK, FolderListOf(TestPictures("find"), &folders[0]));
        catalog.StartSearch(folders, 1);
        ASSERT_TRUE(PumpWhile([&] { return catalog.IsSearching(); }, 60000));
        Pump(50);
        std::vector<std::string> found = Names(&catalog);
        EXPECT_EQ(c.expected, Joined(found));
        EXPECT_EQ((int)found.size(), catalog.GetItemCount());
    }
    catalog.DestroyWindow();
}

TEST(FindFrame, MissingConditionsAreRefusedWithTheirMessages)
{
    OpenFind f;
    CFindCondPaneWnd& pane = f.find->GetCondPane();
    ASSERT_TRUE(pane.GetSafeHwnd());
    CBrowserCatalogCtrl* spare = f.browse->GetSpareCatalog();
    // The results pane shows the borrowed spare catalogue.
    EXPECT_TRUE(::IsChild(f.findWnd, spare->m_hWnd));
    struct Case {
        int name, date, comment;
        const char* nameText;
        const char* commentText;
        UINT radio;
        const char* location;
        UINT message;
    } cases[] = {
        {0, 0, 0, "x", "x", FIND_ID_RDOFOLDER, "", 10203},
        {1, 0, 0, "", "", FIND_ID_RDOFOLDER, "", 10204},
        {0, 0, 1, "", "", FIND_ID_RDOFOLDER, "", 10202},
        {1, 1, 0, "cat", "", FIND_ID_RDOFOLDER, "", 10205},
        {1, 0, 0, "cat", "", FIND_ID_RDOFOLDER, "Q:\\no such folder\\at all", 10120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        pane.m_wndChkName.SetCheck(c.name);
        pane.m_wndChkDate.SetCheck(c.date);
        pane.m_wndChkComment.SetCheck(c.comment);
        pane.m_wndName.SetWindowText(c.nameText);
        pane.m_wndComment.SetWindowText(c.commentText);
        KemSelectInGroup(pane.GetDlgItem(c.radio)->m_hWnd, TRUE);
        pane.m_wndLocation.SetWindowText(c.location);
        CString shown;
        CloseNextMessageBox(&shown);
        EXPECT_FALSE(pane.OnFind());
        EXPECT_EQ(BrowserText(c.message), shown);
        EXPECT_FALSE(pane.IsSearching());
        EXPECT_TRUE(pane.m_wndFind.IsWindowEnabled());
        EXPECT_FALSE(f.find->IsSearched());
    }
    // The enabling rules follow the check boxes.
    pane.m_wndChkName.SetCheck(0);
    pane.m_wndChkDate.SetCheck(1);
    pane.m_wndChkComment.SetCheck(0);
    pane.ApplyEnabling();
    EXPECT_FALSE(pane.m_wndName.IsWindowEnabled());
    EXPECT_TRUE(pane.m_wndFrom.IsWindowEnabled());
    EXPECT_TRUE(pane.m_wndTo.IsWindowEnabled());
    EXPECT_FALSE(pane.m_wndComment.IsWindowEnabled());
}

TEST(FindFrame, BrowseChoosesTheFolderPlace)
{
    OpenFind f;
    CFindCondPaneWnd& pane = f.find->GetCondPane();
    KemSelectInGroup(pane.m_wndAlbums.m_hWnd, TRUE);
    std::string start = TestPictures("find");
    pane.m_wndLocation.SetWindowText(start.c_str());
    // The select-folder dialog opens at the typed folder; OK keeps it.
    bool opened = false;
    WhenDialogShows([&](HWND dialog) {
        opened = true;
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    pane.SendMessage(WM_COMMAND, MAKEWPARAM(FIND_ID_BROWSE, BN_CLICKED));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(pane.m_wndFolder.GetCheck());
    EXPECT_FALSE(pane.m_wndAlbums.GetCheck());
    CString location;
    pane.m_wndLocation.GetWindowText(location);
    EXPECT_STREQ(start.c_str(), location);
    // A click in the folder edit chooses the folder place too.
    KemSelectInGroup(pane.m_wndComputer.m_hWnd, TRUE);
    pane.m_wndLocation.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    pane.m_wndLocation.SendMessage(WM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(pane.m_wndFolder.GetCheck());
    EXPECT_FALSE(pane.m_wndComputer.GetCheck());
}

TEST(FindFrame, ConditionsAreKeptAndAnUnknownLocationMeansMyAlbums)
{
    CString key = FindKey();
    KemSetRegValue(HKEY_CURRENT_USER, key, "RdoLocation", (DWORD)4711);
    KemSetRegValue(HKEY_CURRENT_USER, key, "ChkComment", (DWORD)1);
    KemSetRegValue(HKEY_CURRENT_USER, key, "EdtComment", "Summit");
    {
        OpenFind f;
        CFindCondPaneWnd& pane = f.find->GetCondPane();
        EXPECT_TRUE(pane.m_wndAlbums.GetCheck());
        EXPECT_FALSE(pane.m_wndComputer.GetCheck());
        EXPECT_TRUE(pane.m_wndChkComment.GetCheck());
        EXPECT_TRUE(pane.m_wndComment.IsWindowEnabled());
        CString text;
        pane.m_wndComment.GetWindowText(text);
        EXPECT_STREQ("Summit", text);
        KemSelectInGroup(pane.m_wndComputer.m_hWnd, TRUE);
        pane.m_wndName.SetWindowText("cat");
    }
    DWORD location = 0;
    CString name;
    EXPECT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, key, "RdoLocation", &location));
    EXPECT_EQ((DWORD)FIND_ID_RDOCOMPUTER, location);
    EXPECT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, key, "EdtFileName", name));
    EXPECT_STREQ("cat", name);
    RegDeleteTreeA(HKEY_CURRENT_USER, key);
}

TEST(FindFrame, ASearchClosesTheWindowAndTheBrowserShowsWhatItFound)
{
    RegDeleteTreeA(HKEY_CURRENT_USER, FindKey());
    OpenFind f;
    CFindCondPaneWnd& pane = f.find->GetCondPane();
    CBrowserCatalogCtrl* shared = f.browse->GetCatalog();
    CBrowserCatalogCtrl* spare = f.browse->GetSpareCatalog();
    // Capitals find the same names; the to-date before the from-date is
    // searched as the exchanged range.
    pane.m_wndChkName.SetCheck(1);
    pane.m_wndName.SetWindowText("BEACH");
    pane.m_wndChkDate.SetCheck(1);
    pane.m_wndFrom.SetCurSel(Day(2025, 7, 31));
    pane.m_wndTo.SetCurSel(Day(2025, 7, 1));
    pane.m_wndChkComment.SetCheck(0);
    KemSelectInGroup(pane.m_wndFolder.m_hWnd, TRUE);
    pane.m_wndLocation.SetWindowText(TestPictures("find").c_str());
    ASSERT_TRUE(pane.OnFind());
    EXPECT_TRUE(f.find->IsSearched());
    EXPECT_FALSE(pane.m_wndFind.IsWindowEnabled());
    EXPECT_FALSE(pane.m_wndName.IsWindowEnabled());
    CString shown;
    CloseNextMessageBox(&shown);
    ASSERT_TRUE(PumpWhile([&] { return ::IsWindow(f.findWnd) != FALSE; }, 60000));
    ASSERT_TRUE(PumpWhile([&] { return shown.IsEmpty(); }, 15000));
    EXPECT_EQ(BrowserText(10119), shown);
    // The spare catalogue is back, hidden, in the browse frame.
    EXPECT_EQ(f.browseWnd, ::GetParent(spare->m_hWnd));
    EXPECT_FALSE(spare->IsWindowVisible());
    EXPECT_EQ(0, spare->GetItemCount());
    EXPECT_EQ("beach_01.jpg beach_02.jpg beach_deep.jpg", Joined(Names(shared)));
    EXPECT_EQ(3, shared->GetItemCount());
    Pump(50);
    EXPECT_TRUE(shared->IsResults());
    DWORD stored = 0;
    EXPECT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, FindKey(), "RdoLocation", &stored));
    EXPECT_EQ((DWORD)FIND_ID_RDOFOLDER, stored);
}

TEST(FindFrame, NothingFoundAndClosingDuringTheSearch)
{
    {
        OpenFind f;
        CFindCondPaneWnd& pane = f.find->GetCondPane();
        ASSERT_TRUE(FindByName(pane, "no file has this name", TestPictures("find")));
        CString shown;
        CloseNextMessageBox(&shown);
        ASSERT_TRUE(PumpWhile([&] { return ::IsWindow(f.findWnd) != FALSE; }, 60000));
        ASSERT_TRUE(PumpWhile([&] { return shown.IsEmpty(); }, 15000));
        EXPECT_EQ(BrowserText(10197), shown);
        EXPECT_EQ(0, f.browse->GetCatalog()->GetItemCount());
    }
    {
        // Closed at once: the thread stops, and whatever it found so far is
        // in the browser (every record with its cell).
        OpenFind f;
        CFindCondPaneWnd& pane = f.find->GetCondPane();
        ASSERT_TRUE(FindByName(pane, "j", TestPictures("find")));
        CString shown;
        CloseNextMessageBox(&shown);
        // The progress window's Cancel.
        pane.SendMessage(WM_COMMAND, IDCANCEL);
        ASSERT_TRUE(PumpWhile([&] { return ::IsWindow(f.findWnd) != FALSE; }, 60000));
        ASSERT_TRUE(PumpWhile([&] { return shown.IsEmpty(); }, 15000));
        CBrowserCatalogCtrl* shared = f.browse->GetCatalog();
        EXPECT_EQ((int)Names(shared).size(), shared->GetItemCount());
        EXPECT_FALSE(f.browse->GetSpareCatalog()->IsSearching());
    }
}

// Run in the Japanese locale (code page 932): names are lowered and
// searched character by character, never by single bytes.
TEST(FindDbcs, DoubleByteNamesAreLoweredAndMatchedByCharacter)
{
    if (GetACP() != 932)
        GTEST_SKIP() << "runs in the Japanese locale";
    const char* album = "\x83\x41\x83\x8b\x83\x6f\x83\x80";   // "album" in katakana; 0x41 is 'A'
    struct Case {
        const char* typed;
        const char* expected;
    } cases[] = {
        {album, "\x83\x41\x83\x8b\x83\x6f\x83\x80.jpg"},
        // 0x61 ('a') is the second byte of the other file's first character.
        {"a", ""},
        {".JPG", "\x83\x41\x83\x8b\x83\x6f\x83\x80.jpg \x83\x61\x83\x8b\x83\x6f\x83\x80.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        OpenFind f;
        CFindCondPaneWnd& pane = f.find->GetCondPane();
        ASSERT_TRUE(FindByName(pane, c.typed, TestPictures("find_dbcs")));
        CString shown;
        CloseNextMessageBox(&shown);
        ASSERT_TRUE(PumpWhile([&] { return ::IsWindow(f.findWnd) != FALSE; }, 60000));
        ASSERT_TRUE(PumpWhile([&] { return shown.IsEmpty(); }, 15000));
        EXPECT_EQ(c.expected, Joined(Names(f.browse->GetCatalog())));
    }
}
