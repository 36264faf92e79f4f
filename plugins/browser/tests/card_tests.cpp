// Copying pictures onto a card in a camera's layout: the numbering after
// what the card holds, the fitting on white, the files on the card, and a
// card that goes away, fills up or is write-protected during the copy.
#include <gtest/gtest.h>
#include "cardcopy.h"
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include "../../../libs/controls/tests/controls1/harness.h"
#include "../../../libs/framework/dialogs/tests/modal.h"
#include "find_test_util.h"
#include <algorithm>
#include <string>
#include <vector>

namespace {

void MakeFolder(const std::string& path)
{
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
}

void Touch(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(h);
}

void RemoveTree(const std::string& path)
{
    std::string doubled = path + '\0';
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = doubled.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationA(&op);
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A fresh, empty card folder below the test folder.
std::string FreshCard(const char* name)
{
    std::string root = TestFolder() + "\\cards\\" + name;
    RemoveTree(root);
    MakeFolder(root);
    return root;
}

SYSTEMTIME FifthOfNovember()
{
    SYSTEMTIME t = {};
    t.wYear = 2026;
    t.wMonth = 11;
    t.wDay = 5;
    return t;
}

// The size of a picture as the import plug-ins read it; (0, 0) when it
// cannot be read.
SIZE PictureSize(const std::string& path)
{
    SIZE size = {0, 0};
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    sv->InitPluginManager();
    if (CMediaImportPlgMgr* m = sv->GetMediaImportPlgMgrPtr(INFINITE)) {
        if (void* h = m->OpenImage(path.c_str(), nullptr, 0)) {
            PLGIIP_IMAGEINFO info = {};
            if (m->GetImageInfo(h, &info)) {
                size.cx = (LONG)info.dwWidth;
                size.cy = (LONG)info.dwHeight;
            }
            m->CloseImage(h);
        }
    }
    sv->Release();
    return size;
}

std::vector<std::string> FilesIn(const std::string& folder, const char* pattern = "*")
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA f;
    HANDLE h = FindFirstFileA((folder + "\\" + pattern).c_str(), &f);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(f.cFileName);
    } while (FindNextFileA(h, &f));
    FindClose(h);
    return names;
}

std::vector<CardItem> Items(int count)
{
    std::vector<CardItem> items;
    for (int i = 0; i < count; ++i) {
        CardItem item;
        item.path = TestPictures(i % 2 ? "card\\portrait.jpg" : "card\\landscape.jpg").c_str();
        items.push_back(item);
    }
    return items;
}

// Every picture under a final name reads as a whole 640 x 480 picture, and
// no temporary file is left.
void ExpectOnlyWholePictures(const std::string& folder)
{
    for (const std::string& name : FilesIn(folder)) {
        SCOPED_TRACE(name);
        EXPECT_EQ(0u, name.find('P'));
        EXPECT_EQ(std::string::npos, name.find(".tmp"));
        if (name.size() > 4 && name.substr(name.size() - 4) == ".JPG") {
            SIZE s = PictureSize(folder + "\\" + name);
            EXPECT_EQ(640, s.cx);
            EXPECT_EQ(480, s.cy);
        }
    }
}

}  // namespace

TEST(CardLayout, NumbersContinueAfterWhatTheCardHolds)
{
    struct Case {
        const char* folders;   // blank-separated, below DCIM
        const char* files;     // blank-separated "folder\\name"
        int folder, file;
    } cases[] = {
        {"", "", 100, 1},
        {"100NORVA 105NORVA", "105NORVA\\PA010042.JPG 100NORVA\\PA010900.JPG", 105, 43},
        {"105NORVA 107ABCDE", "105NORVA\\PA010042.JPG", 108, 1},
        {"101norva", "101norva\\P1010007.JPG 101norva\\P1010007.wav", 101, 8},
        // Any name of eight characters with digits in the second half
        // counts; the first four characters are not looked at.
        {"100NORVA", "100NORVA\\IMG_0100.JPG 100NORVA\\DSC_0200 100NORVA\\notes.txt 100NORVA\\IMG_12.JPG",
         100, 201},
        {"103NORVA", "103NORVA\\P1010009.JPG 103NORVA\\P1019999.JPG", 104, 1},
        // Folders whose names do not fit are not numbers.
        {"99NORVA 0123NORVA ABCNORVA 100NORVA_", "", 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folders) + " | " + c.files);
        std::string dcim = FreshCard("numbering") + "\\DCIM";
        MakeFolder(dcim);
        std::string list = c.folders;
        for (size_t at = 0; at < list.size();) {
            size_t end = list.find(' ', at);
            if (end == std::string::npos)
                end = list.size();
            MakeFolder(dcim + "\\" + list.substr(at, end - at));
            at = end + 1;
        }
        list = c.files;
        for (size_t at = 0; at < list.size();) {
            size_t end = list.find(' ', at);
            if (end == std::string::npos)
                end = list.size();
            Touch(dcim + "\\" + list.substr(at, end - at));
            at = end + 1;
        }
        int f = 0, k = 0;
        NextCardNumbers(dcim.c_str(), &f, &k);
        EXPECT_EQ(c.folder, f);
        EXPECT_EQ(c.file, k);
    }
    // A card whose last folder is full ends with "Failed to create folder(s).".
    std::string root = FreshCard("full_numbers");
    MakeFolder(root + "\\DCIM\\999NORVA");
    Touch(root + "\\DCIM\\999NORVA\\P1019999.JPG");
    CString error;
    EXPECT_FALSE(CopyPicturesToCard(Items(1), root.c_str(), 640, 480, FifthOfNovember(), nullptr, error));
    EXPECT_EQ(BrowserText(10094), error);
    // Nothing to copy.
    EXPECT_FALSE(CopyPicturesToCard({}, root.c_str(), 640, 480, FifthOfNovember(), nullptr, error));
    EXPECT_EQ(BrowserText(10056), error);
}

TEST(CardLayout, MonthCharactersAndFittingOnWhite)
{
    const char months[] = "123456789ABC";
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(months[m - 1], CardMonthChar(m));

    // A 3 x 4 portrait, red on the left and blue on the right, into 8 x 6:
    // scale 2/3, the picture takes the middle 4 columns (top-down and
    // bottom-up sources alike).
    const int sw = 3, sh = 4, row = 12;
    BYTE source[row * sh];
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            BYTE* p = source + y * row + x * 3;
            p[0] = x < 2 ? 0 : 200;   // B
            p[1] = (BYTE)(y * 10);    // G: the row from the top (top-down)
            p[2] = x < 2 ? 200 : 0;   // R
        }
    for (int sign : {-1, 1}) {
        SCOPED_TRACE(sign);
        BYTE* out = FitPicture(source, sw, sign * sh, 8, 6, 24);
        ASSERT_NE(nullptr, out);
        const int outRow = 24;
        auto at = [&](int x, int yFromTop) { return out + (5 - yFromTop) * outRow + x * 3; };
        for (int y = 0; y < 6; ++y) {
            for (int x : {0, 1, 6, 7})
                EXPECT_EQ(255, at(x, y)[0] & at(x, y)[1] & at(x, y)[2]) << x << "," << y;
            EXPECT_EQ(200, at(2, y)[2]);
            EXPECT_EQ(200, at(5, y)[0]);
        }
        // Nearest rows: target row r takes source row floor(r * 4 / 6).
        int expectedRow[6] = {0, 0, 1, 2, 2, 3};
        for (int y = 0; y < 6; ++y) {
            int sourceRow = sign < 0 ? expectedRow[y] : sh - 1 - expectedRow[y];
            EXPECT_EQ(sourceRow * 10, at(3, y)[1]) << y;
        }
        free(out);
    }
}

TEST(CardCopy, PicturesAndTheirSoundsGoIntoTheCameraLayout)
{
    std::string root = FreshCard("copy");
    std::vector<CardItem> items = Items(2);
    items[0].sound = TestPictures("card\\landscape.wav").c_str();
    CString error;
    ASSERT_TRUE(CopyPicturesToCard(items, root.c_str(), 640, 480, FifthOfNovember(), &Parent(), error))
        << (LPCSTR)error;
    EXPECT_TRUE(error.IsEmpty());
    std::string folder = root + "\\DCIM\\100NORVA";
    EXPECT_TRUE(Exists(folder + "\\PB050001.JPG"));
    EXPECT_TRUE(Exists(folder + "\\PB050001.wav"));
    EXPECT_TRUE(Exists(folder + "\\PB050002.JPG"));
    EXPECT_FALSE(Exists(folder + "\\PB050002.wav"));
    ExpectOnlyWholePictures(folder);
    // The progress dialog is gone and its owner can be used again.
    EXPECT_EQ(nullptr, FindThreadDialog());
    EXPECT_TRUE(Parent().IsWindowEnabled());

    // A second copy goes on numbering in the same folder.
    ASSERT_TRUE(CopyPicturesToCard(Items(1), root.c_str(), 1024, 768, FifthOfNovember(), nullptr, error));
    SIZE s = PictureSize(folder + "\\PB050003.JPG");
    EXPECT_EQ(1024, s.cx);
    EXPECT_EQ(768, s.cy);

    // A file that is not a picture stops the copy with the system's text;
    // nothing is left under its name.
    std::vector<CardItem> bad = Items(1);
    bad[0].path = TestPictures("card\\landscape.wav").c_str();
    EXPECT_FALSE(CopyPicturesToCard(bad, root.c_str(), 640, 480, FifthOfNovember(), &Parent(), error));
    EXPECT_NE(-1, error.Find(GetSystemErrMsg(ERROR_OPEN_FAILED).Left(10)));
    EXPECT_FALSE(Exists(folder + "\\PB050004.JPG"));
    EXPECT_EQ(nullptr, FindThreadDialog());
    EXPECT_TRUE(Parent().IsWindowEnabled());
    // The pictures stay where the outside checks find them.
    std::string shown = TestFolder() + "\\card_out";
    RemoveTree(shown);
    MoveFileA(root.c_str(), shown.c_str());
}

namespace {

std::string s_watched, s_gone;
UINT_PTR s_timer;
bool s_progressShown;

// Takes the card away once the first picture is on it, noting whether the
// progress dialog is on the screen meanwhile.
void CALLBACK TakeCardAway(HWND, UINT, UINT_PTR, DWORD)
{
    if (FindThreadDialog())
        s_progressShown = true;
    if (!Exists(s_watched + "\\DCIM\\100NORVA\\PB050001.JPG"))
        return;
    KillTimer(nullptr, s_timer);
    s_timer = 0;
    MoveFileA(s_watched.c_str(), s_gone.c_str());
}

}  // namespace

TEST(CardCopy, ACardTakenAwayMidwayGivesAMessageAndNoHalfPicture)
{
    s_watched = FreshCard("taken_away");
    s_gone = TestFolder() + "\\cards\\taken_away_gone";
    RemoveTree(s_gone);
    s_progressShown = false;
    s_timer = SetTimer(nullptr, 0, 1, TakeCardAway);
    CString error;
    BOOL ok = CopyPicturesToCard(Items(40), s_watched.c_str(), 640, 480, FifthOfNovember(), &Parent(), error);
    if (s_timer)
        KillTimer(nullptr, s_timer);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(s_progressShown);
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_NE(-1, error.Find("\\DCIM\\100NORVA")) << (LPCSTR)error;
    EXPECT_EQ(nullptr, FindThreadDialog());
    EXPECT_TRUE(Parent().IsWindowEnabled());
    ASSERT_TRUE(Exists(s_gone + "\\DCIM\\100NORVA\\PB050001.JPG"));
    ExpectOnlyWholePictures(s_gone + "\\DCIM\\100NORVA");
}

// The fixture script mounts small file systems here when it may: one that
// fills after a few pictures and one that is read-only.
TEST(CardCopy, AFullOrWriteProtectedCardGivesAClearMessage)
{
    std::string full = TestFolder() + "\\cards_mounted\\full";
    std::string locked = TestFolder() + "\\cards_mounted\\locked";
    if (!Exists(full + "\\mounted") || !Exists(locked + "\\mounted"))
        GTEST_SKIP() << "no small or read-only file system mounted for the test";
    CString error;
    EXPECT_FALSE(CopyPicturesToCard(Items(60), full.c_str(), 1600, 1200, FifthOfNovember(), &Parent(), error));
    EXPECT_NE(-1, error.Find(GetSystemErrMsg(ERROR_DISK_FULL).Left(12))) << (LPCSTR)error;
    EXPECT_EQ(nullptr, FindThreadDialog());
    std::vector<std::string> written = FilesIn(full + "\\DCIM\\100NORVA");
    EXPECT_FALSE(written.empty());
    for (const std::string& name : written) {
        SCOPED_TRACE(name);
        EXPECT_EQ(std::string::npos, name.find(".tmp"));
        SIZE s = PictureSize(full + "\\DCIM\\100NORVA\\" + name);
        EXPECT_EQ(1600, s.cx);
    }

    EXPECT_FALSE(CopyPicturesToCard(Items(2), locked.c_str(), 640, 480, FifthOfNovember(), &Parent(), error));
    // Windows names a write-protected card; Wine reports a read-only file
    // system as a denied access.
    EXPECT_TRUE(error.Find(GetSystemErrMsg(ERROR_WRITE_PROTECT).Left(12)) >= 0 ||
                error.Find(GetSystemErrMsg(ERROR_ACCESS_DENIED).Left(12)) >= 0)
        << (LPCSTR)error;
    EXPECT_NE(-1, error.Find("\\locked\\DCIM\\100NORVA\\PB050001.JPG")) << (LPCSTR)error;
    EXPECT_TRUE(FilesIn(locked + "\\DCIM\\100NORVA").empty());
    EXPECT_TRUE(Parent().IsWindowEnabled());
}

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* type);

namespace {

HGLOBAL DropOf(const std::vector<std::string>& paths)
{
    size_t bytes = sizeof(DROPFILES) + 1;
    for (const std::string& p : paths)
        bytes += p.size() + 1;
    HGLOBAL block = GlobalAlloc(GHND, bytes);
    auto* header = (DROPFILES*)GlobalLock(block);
    header->pFiles = sizeof(DROPFILES);
    char* at = (char*)(header + 1);
    for (const std::string& p : paths) {
        memcpy(at, p.c_str(), p.size() + 1);
        at += p.size() + 1;
    }
    GlobalUnlock(block);
    return block;
}

}  // namespace

TEST(CardWindow, TheSelectionTheDropsAndTheButtons)
{
    // A stored left width of 0 still shows the thumbnail pane.
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    KemSetRegValue(HKEY_CURRENT_USER, key, "splt_w", (DWORD)0);
    EXPECT_EQ(150, CConvFmtClientPane::LeftWidth());
    KemSetRegValue(HKEY_CURRENT_USER, key, "splt_w", (DWORD)300);
    EXPECT_EQ(300, CConvFmtClientPane::LeftWidth());
    auto* plugin = dynamic_cast<CPFncBase*>(GetInstance(nullptr));
    ASSERT_NE(nullptr, plugin);
    PLGFNC_CLIENTMGRPTR managers = {};
    ASSERT_TRUE(plugin->Init(nullptr, &managers, nullptr));
    // The selection holds two sounds: the pictures are added, and the
    // files it cannot use are named once.
    std::string landscape = TestPictures("card\\landscape.jpg"), portrait = TestPictures("card\\portrait.jpg");
    std::string sound = TestPictures("card\\landscape.wav"), song = TestPictures("find\\home\\beach_song.wav");
    const char* selection[4] = {landscape.c_str(), sound.c_str(), song.c_str(), portrait.c_str()};
    CString shown;
    CloseNextMessageBox(&shown);
    ASSERT_TRUE(plugin->ExecuteCommand(TestHost().m_hWnd, 2, 4, selection, 0));
    EXPECT_EQ(BrowserText(10032), shown);
    CConvFmtFrame* frame = CConvFmtFrame::GetCurrent();
    ASSERT_NE(nullptr, frame);
    HWND hwnd = frame->m_hWnd;
    Pump(100);
    CConvFmtCatalogCtrl* list = frame->GetCardList();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(2, list->GetItemCount());
    std::vector<CardItem> items = list->GetCardItems();
    ASSERT_EQ(2u, items.size());
    EXPECT_STREQ(landscape.c_str(), items[0].path);
    // The landscape picture's sound goes with it.
    EXPECT_STREQ(sound.c_str(), items[0].sound);
    EXPECT_TRUE(items[1].sound.IsEmpty());

    // Drops add pictures only, silently: not a folder, not a sound.
    std::string folder = TestPictures("find");
    std::string cat = TestPictures("find\\home\\cat.jpg");
    list->SendMessage(WM_DROPFILES, (WPARAM)DropOf({folder, song, cat}));
    EXPECT_EQ(3, list->GetItemCount());
    EXPECT_EQ(nullptr, FindThreadDialog());

    // Remove without a selection says so; with one, it removes it.
    CWnd* centre = list->GetParent();
    CloseNextMessageBox(&shown);
    centre->SendMessage(WM_COMMAND, MAKEWPARAM(1, BN_CLICKED));
    EXPECT_EQ(BrowserText(10147), shown);
    list->SetHotItem(0);
    list->SendMessage(WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(2, list->GetItemCount());
    items = list->GetCardItems();
    ASSERT_EQ(2u, items.size());
    EXPECT_STREQ(portrait.c_str(), items[0].path);

    // Add without a selection in the left pane.
    CloseNextMessageBox(&shown);
    frame->GetLeftPane()->SendMessage(WM_COMMAND, MAKEWPARAM(1, BN_CLICKED));
    EXPECT_EQ(BrowserText(10130), shown);

    // The card pane lists fixed and removable drives by letter, and the
    // twelve sizes; F5 fills the drive list again.
    CConvFmtCardPane& card = frame->GetCardPane();
    int drives = card.GetDriveList().GetCount();
    EXPECT_GE(drives, 1);
    for (int i = 0; i < drives; ++i) {
        char letter = (char)card.GetDriveList().GetItemData(i);
        char root[4] = {letter, ':', '\\', 0};
        UINT type = GetDriveTypeA(root);
        EXPECT_TRUE(type == DRIVE_FIXED || type == DRIVE_REMOVABLE) << root;
    }
    EXPECT_EQ(12, card.GetSizeList().GetCount());
    EXPECT_EQ(0, card.GetSizeList().GetCurSel());
    MSG f5 = {hwnd, WM_KEYDOWN, VK_F5, 0};
    EXPECT_TRUE(frame->PreTranslateMessage(&f5));
    EXPECT_EQ(drives, card.GetDriveList().GetCount());
    ::DestroyWindow(hwnd);
    Pump(20);
    EXPECT_EQ(nullptr, CConvFmtFrame::GetCurrent());

    // An unknown command says that something went wrong.
    CloseNextMessageBox(&shown);
    EXPECT_FALSE(plugin->ExecuteCommand(TestHost().m_hWnd, 3, 0, nullptr, 0));
    EXPECT_EQ(BrowserText(10079), shown);
}

#include "removable_drive.h"

TEST(CardWindow, ConvertOntoARemovableDriveGoesOnNumbering)
{
    std::string folder = FreshCard("removable");
    MakeFolder(folder + "\\DCIM\\100NORVA");
    Touch(folder + "\\DCIM\\100NORVA\\P1010041.JPG");
    Touch(folder + "\\test-card");
    RemovableDrive drive(folder);
    if (!drive.letter)
        GTEST_SKIP() << "no removable drive can be made here";
    auto* plugin = dynamic_cast<CPFncBase*>(GetInstance(nullptr));
    ASSERT_NE(nullptr, plugin);
    std::string landscape = TestPictures("card\\landscape.jpg"), portrait = TestPictures("card\\portrait.jpg");
    const char* selection[2] = {landscape.c_str(), portrait.c_str()};
    ASSERT_TRUE(plugin->ExecuteCommand(TestHost().m_hWnd, 2, 2, selection, 0));
    CConvFmtFrame* frame = CConvFmtFrame::GetCurrent();
    ASSERT_NE(nullptr, frame);
    HWND hwnd = frame->m_hWnd;
    CConvFmtCardPane& card = frame->GetCardPane();
    // The drive list takes the new drive in when it is filled again.
    card.FillDriveList();
    int at = -1;
    for (int i = 0; i < card.GetDriveList().GetCount(); ++i)
        if ((char)card.GetDriveList().GetItemData(i) == drive.letter)
            at = i;
    ASSERT_GE(at, 0) << drive.letter;
    card.GetDriveList().SetCurSel(at);
    card.GetSizeList().SetCurSel(1);
    CString shown;
    CloseNextMessageBox(&shown);
    card.OnConvert();
    EXPECT_EQ(BrowserText(10012), shown);
    std::vector<std::string> written = FilesIn(folder + "\\DCIM\\100NORVA", "P*.JPG");
    std::sort(written.begin(), written.end());
    ASSERT_EQ(3u, written.size());
    SYSTEMTIME today;
    GetLocalTime(&today);
    char expected[16];
    snprintf(expected, sizeof expected, "P%c%.2d0042.JPG", CardMonthChar(today.wMonth), today.wDay);
    EXPECT_EQ(expected, written[1]);
    SIZE s = PictureSize(folder + "\\DCIM\\100NORVA\\" + written[2]);
    EXPECT_EQ(1024, s.cx);
    EXPECT_EQ(768, s.cy);
    ::DestroyWindow(hwnd);
    Pump(20);
}
