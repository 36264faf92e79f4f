// The backup window over its own album world: the plug-in object, the
// trees and their counts, the checks before a run and whole runs into a
// folder and onto a removable letter.
#include "backup.h"
#include "harness.h"
#include "album_env.h"
#include "../../common/tests/fnpframetest.h"
#include "removable_drive.h"
#include <dbt.h>
#include <gtest/gtest.h>
#include <plgfnc.h>
#include <kemuifrw/albummodel.h>
#include <algorithm>
#include <fstream>
#include <map>

// The plug-in's entry point, declared by hand because the tests call it directly. They use it in
// two ways: with null just for the object, and with a pointer to read back the plug-in's type as
// well.
extern "C" CPBase* GetInstance(PLG_PLGTYPE* type);

namespace {

// Waits by handling messages, not by sleeping: a count of the folder tree starts from a posted
// message, so a plain sleep would never see it begin. The result tells whether the condition came
// true, and a caller that depends on it has to assert it.
bool PumpUntil(const std::function<bool()>& cond, DWORD ms = 20000)
{
    return FnpPumpUntil(cond, ms, [] { Pump(5); });
}
CWnd& Host() { return FnpTestHost(); }
CMainFrame* FindFrame() { return FnpFindThreadFrame<CMainFrame>(); }

// Gives each test an album world of its own and answered message boxes. The window is not opened
// by SetUp: a test first writes its files and then calls Open, so the trees are built over a
// finished world. Until then frame, select and setting are null.
class Window : public ::testing::Test {
protected:
    AlbumEnv env;
    CMainFrame* frame = nullptr;
    CBackupSelectPane* select = nullptr;
    CBackupSettingPane* setting = nullptr;
    // Installed while the fixture is built, so a box raised during a run is answered at once and
    // cannot block the test. Its script position is the number of boxes shown so far, which means
    // that clearing "shown" also starts the script from its first step again.
    Boxes boxes;

    static void SetUpTestSuite()
    {
        // Scratch worlds lie below the program's folder, where the record
        // check finds the last one after the run.
        std::string scratch = Here() + "\\env";
        RemoveTree(scratch);
        CreateDirectoryA(scratch.c_str(), nullptr);
        // Set before any world is opened, so that temporary folders asked of Windows land in the
        // scratch folder. GetTempPath looks at TMP first and then at TEMP, so both are set.
        SetEnvironmentVariableA("TMP", (scratch + "\\").c_str());
        SetEnvironmentVariableA("TEMP", (scratch + "\\").c_str());
        // Manifest only appends, so the lines of an earlier run have to go before the first test
        // writes.
        DeleteFileA((Here() + "\\manifest-window.txt").c_str());
        LoadTestPlugins();
    }

    void SetUp() override { env.Open(); }
    void TearDown() override
    {
        // The window goes first, while the albums and the registry it works on still exist.
        CloseFrame();
        if (!keepWorld)
            env.Close();
        else
            RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    }
    // When a test sets this, TearDown leaves the world's files on disk for the outside check and
    // skips env.Close. Just the redirection of HKEY_CURRENT_USER is undone then, so that the
    // process sees the user's real key again.
    bool keepWorld = false;

    // Opens the window the way a host program would, through Init and ExecuteCommand, and then
    // finds the frame among the windows because the command does not hand it back. The pane
    // pointers are taken from the frame's view and must not be used after CloseFrame.
    void Open()
    {
        CPBase* base = GetInstance(nullptr);
        auto* plugin = dynamic_cast<CPFncBase*>(base);
        ASSERT_TRUE(plugin);
        ASSERT_TRUE(plugin->Init(nullptr, nullptr, nullptr));
        ASSERT_TRUE(plugin->ExecuteCommand(Host().m_hWnd, 0, 0, nullptr, 0));
        frame = FindFrame();
        ASSERT_TRUE(frame);
        select = frame->m_wndView.m_pSelect;
        setting = frame->m_wndView.m_pSetting;
        ASSERT_TRUE(select->m_hWnd && setting->m_hWnd);
    }
    void CloseFrame()
    {
        // A test may have closed the window itself, as the plug-in test does before Exit. The null
        // check and IsWindow make the second call from TearDown do nothing.
        if (frame && ::IsWindow(frame->m_hWnd)) {
            frame->SendMessage(WM_CLOSE);
            PumpUntil([&] { return !FindFrame(); });
        }
        frame = nullptr;
    }
    void Picture(const std::string& folder, const std::string& name, size_t size = 1000)
    {
        WriteBytes(folder + "\\" + name, Bytes('j', size));
    }
    // The album world: a group with an album and a loose picture, a second
    // album, and calendar days 2024-06-02, 2024-06-10 and 2024-07-01.
    void MakeAlbums()
    {
        env.Group("Trips", {"Rome", "Paris"});
        env.Folder(env.albums + "\\Family", KEM_ALBUMTYPE_ALBUM);
        Picture(env.albums + "\\Trips\\Rome", "a.jpg", 1500);
        Picture(env.albums + "\\Trips\\Rome", "b.jpg", 2500);
        WriteBytes(env.albums + "\\Trips\\Paris\\clip.avi", Bytes('a', 4000));
        Picture(env.albums + "\\Family", "c.jpg", 3000);
        // This picture lies directly in the group and not in an album. It is the file that must be
        // missing from the counts and from the copies.
        Picture(env.albums + "\\Trips", "loose.jpg");
        ASSERT_TRUE(KemSetAlbumType(env.calendar.c_str(), KEM_ALBUMTYPE_CALENDAR));
        // The days 2 and 10 are chosen for their order: as numbers 2 comes first, as text "10"
        // does, so the tree's labels show which order is in use.
        for (int d : {2, 10}) {
            CString day;
            ASSERT_TRUE(KemCreateCalendarAlbum(env.calendar.c_str(), 2024, 6, d, day));
            Picture(Str(day), "IMG_" + std::to_string(d) + ".jpg", 700);
        }
        CString day;
        ASSERT_TRUE(KemCreateCalendarAlbum(env.calendar.c_str(), 2024, 7, 1, day));
        WriteBytes(Str(day) + "\\voice.wav", Bytes('w', 800));
    }
    CKemHierarchyCtrl::CNode* Root(CKemHierarchyCtrl& tree) { return tree.GetNextItem(nullptr, TVGN_ROOT); }
    // Finds a direct child by its exact label and gives null when there is none. A null parent
    // also gives null, so calls can be nested, as in Child(Child(all, "Trips"), "Rome"), with one
    // check at the end.
    CKemHierarchyCtrl::CNode* Child(CKemHierarchyCtrl::CNode* parent, const char* label)
    {
        for (int i = 0; parent && i < parent->GetSize(); ++i)
            if (auto* c = parent->GetAt(i))
                if (c->GetData() && *c->GetData()->GetText() == label)
                    return c;
        return nullptr;
    }
    // The labels in the order the tree holds them, so a comparison with a list checks the sorting
    // too. A null parent gives an empty list.
    std::vector<std::string> Labels(CKemHierarchyCtrl::CNode* parent)
    {
        std::vector<std::string> out;
        for (int i = 0; parent && i < parent->GetSize(); ++i)
            if (auto* c = parent->GetAt(i))
                out.push_back((const char*)*c->GetData()->GetText());
        return out;
    }
    void Tick(CKemHierarchyCtrl& tree, CKemHierarchyCtrl::CNode* node, int check)
    {
        tree.SetCheck(node, check);
    }
    void WaitCounted()
    {
        // A tick of the folder tree posts its count: it starts here.
        Pump(5);
        // Both halves are awaited: the end of the count itself and the start button coming back
        // on, since the tests go on to press it.
        ASSERT_TRUE(PumpUntil([&] { return !select->IsCounting() && setting->m_wndStart.IsWindowEnabled(); }));
    }
    // Label 6 holds the total number of files and label 7 their size. Labels 0, 2 and 4 hold the
    // pictures, movies and sounds.
    std::string Total() { return Str(select->GetLabelText(6)); }
    // Sends the button's command straight to the pane, so it arrives even while the button is
    // disabled. The whole run, with its message boxes, takes place inside this call: tests look at
    // the copies and the registry right after it.
    void Press() { setting->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BACKUP_START, BN_CLICKED), 0); }
    // Chooses a folder as the target, with the volume size in MB as the text a user would type.
    // Setting a check by code sends no click, so the handler is called by hand. With an empty
    // folder nothing is added or selected, which is how the "no folder" case is made.
    void UseFolder(const std::string& folder, const char* size)
    {
        setting->m_wndFolder.SetCheck(1);
        setting->m_wndMedia.SetCheck(0);
        setting->OnCreateFolder();
        if (!folder.empty())
            setting->m_wndFolders.SetCurSel(setting->m_wndFolders.AddString(folder.c_str()));
        setting->m_wndSize.SetWindowText(size);
    }
    // The last volume number stored for a backup name, read from the registry. 0xFFFFFFFF stands
    // for "no such value", so a name that was never run can be told from a number.
    DWORD NameValue(const char* name)
    {
        CString key;
        KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
        DWORD v = 0;
        return KemGetRegValue(HKEY_CURRENT_USER, key + "\\Backup\\Name", name, &v) ? v : 0xFFFFFFFF;
    }
    // The drive of a letter below "My Computer" in the folder tree.
    CKemHierarchyCtrl::CNode* DriveNode(char letter)
    {
        // The letter is compared with an upper-case one, so the caller has to pass it in upper
        // case. The result is null when the drive is not in the tree, and it should be fetched
        // again after the drives have changed.
        CBackupFolderTree& tree = select->GetFolderTree();
        auto* computer = Root(tree);
        for (int i = 0; computer && i < computer->GetSize(); ++i) {
            CString path = tree.PathOf(computer->GetAt(i));
            if (path.GetLength() >= 2 && toupper(path[0]) == letter && path[1] == ':')
                return computer->GetAt(i);
        }
        return nullptr;
    }
    // The tab message switches between the two views, so it is sent only when the other view is
    // showing. Sending it regardless would turn an open media view back to the albums.
    void ShowMedia()
    {
        if (select->GetView() != CBackupSelectPane::VIEW_MEDIA)
            select->SendMessage(WM_KEM_ALBUMTABCLICK);
        ASSERT_EQ(select->GetView(), (int)CBackupSelectPane::VIEW_MEDIA);
    }
    void UseDrive(char letter)
    {
        setting->m_wndMedia.SetCheck(1);
        setting->m_wndFolder.SetCheck(0);
        setting->OnMedia();
        // Drives made by the test are newer than the window's list may be, so the list is filled
        // again before the letter is looked up.
        setting->FillDrives();
        // The entries of m_drivePaths and of the drive list run in the same order, so the index of
        // a path serves as the selection.
        for (size_t i = 0; i < setting->m_drivePaths.size(); ++i)
            if (toupper(setting->m_drivePaths[i][0]) == letter)
                setting->m_wndDrives.SetCurSel((int)i);
        ASSERT_GE(setting->m_wndDrives.GetCurSel(), 0) << letter;
    }
};

// Folders that stand for cards: a mark lets a later run take away a drive
// that an earlier one left behind.
std::string Card(const std::string& name)
{
    std::string folder = Here() + "\\cards\\" + name;
    // Emptied first, since copies and records of an earlier run in the same folder would change
    // what is counted and found.
    RemoveTree(folder);
    MakeFolders(folder);
    WriteBytes(folder + "\\test-card", "card");
    return folder;
}

// Lines for the check with outside tools after the tests (sha256 of the
// copies, the records read by Python's configparser, whole trees): paths
// relative to the program's folder.
void Manifest(const std::string& kind, const std::string& a, const std::string& b = "", const std::string& c = "")
{
    std::string here = Here() + "\\";
    // Cuts the program's folder from the front of a path and leaves other paths as they are. For
    // example, a copy on the test card is written as "cards\dest\Card#1\...". Columns are parted
    // by tabs, and an empty second or third value gets no column.
    auto rel = [&](const std::string& p) { return p.compare(0, here.size(), here) == 0 ? p.substr(here.size()) : p; };
    std::ofstream out(here + "manifest-window.txt", std::ios::app);
    out << kind << "\t" << rel(a) << (b.empty() ? "" : "\t" + rel(b)) << (c.empty() ? "" : "\t" + c) << "\n";
}

// The last write time, or a zero time when the file's attributes cannot be read.
FILETIME WriteTime(const std::string& path)
{
    FILETIME t = {};
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a))
        t = a.ftLastWriteTime;
    return t;
}

bool operator==(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Shifts just the last write time; the creation and access times are passed as null and stay. The
// tests use it to make a file look changed without touching its bytes, or to set a rewritten file
// clearly apart from its recorded time.
void MoveTime(const std::string& path, int seconds)
{
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME t;
    GetFileTime(h, nullptr, nullptr, &t);
    // The two 32-bit halves are joined to add in 64 bits, so that a carry from the low half
    // reaches the high one.
    ULARGE_INTEGER u = {{t.dwLowDateTime, t.dwHighDateTime}};
    // File times count in steps of 100 nanoseconds, ten million to a second: 5 seconds add
    // 50,000,000.
    u.QuadPart += (ULONGLONG)seconds * 10000000ULL;
    t.dwLowDateTime = u.LowPart;
    t.dwHighDateTime = u.HighPart;
    SetFileTime(h, nullptr, nullptr, &t);
    CloseHandle(h);
}

// Bytes of a kind with a mark of their own, so that no two files are equal.
std::string Distinct(char kind, size_t size, int mark)
{
    std::string b = Bytes(kind, size);
    // Writes the low 16 bits of the mark over the last four bytes, four bits to a character
    // counted up from '0'. Mark 13 gives "000=", as 13 places after '0' is '='. Sizes must be
    // large enough that these bytes do not reach the file's header.
    for (int i = 0; i < 4; ++i)
        b[b.size() - 1 - i] = (char)('0' + (mark >> (4 * i) & 15));
    return b;
}

TEST_F(Window, ThePluginOffersOneCommandThatOpensTheWindowWhateverItIsGiven)
{
    auto* plugin = dynamic_cast<CPFncBase*>(GetInstance(nullptr));
    ASSERT_TRUE(plugin);
    PLG_PLGTYPE type = (PLG_PLGTYPE)0;
    GetInstance(&type);
    EXPECT_EQ(type, PLGTYPE_FUNCTION);
    ASSERT_TRUE(plugin->Init(nullptr, nullptr, nullptr));
    int count = 0;
    PLGFNC_COMMANDINFO* list = nullptr;
    ASSERT_TRUE(plugin->GetCommandInfoList(&count, &list));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].nCommandID, 1200);
    EXPECT_STREQ(list[0].lpszName, Str(BackupText(20037)).c_str());
    EXPECT_FALSE(plugin->ShowPluginDialog(nullptr));
    const char* paths[2] = {"C:\\a.jpg", "C:\\b.jpg"};
    // An unlisted command number and two picture paths: the window has to open all the same.
    ASSERT_TRUE(plugin->ExecuteCommand(Host().m_hWnd, 7, 2, paths, 0));
    frame = FindFrame();
    ASSERT_TRUE(frame);
    CRect r;
    frame->GetWindowRect(&r);
    // Zeroed before it is sent, so the minimum sizes read afterwards can come only from the
    // frame's own handler.
    MINMAXINFO mmi = {};
    frame->SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    EXPECT_EQ(mmi.ptMinTrackSize.x, 800);
    EXPECT_EQ(mmi.ptMinTrackSize.y, 572);
    CloseFrame();
    EXPECT_TRUE(plugin->Exit());
}

TEST_F(Window, AlbumTreeCountsAlbumsAndCalendarButNotLooseGroupFiles)
{
    MakeAlbums();
    Open();
    CBackupAlbumTree& tree = select->GetAlbumTree();
    auto* all = Root(tree);
    ASSERT_TRUE(all);
    auto* cal = Child(all, Str(BackupText(20069)).c_str());
    ASSERT_TRUE(cal);
    auto* year = Child(cal, "2024");
    ASSERT_TRUE(year);
    // Months by their names' order, days as text.
    EXPECT_EQ(Labels(year), (std::vector<std::string>{"July", "June"}));
    EXPECT_EQ(Labels(Child(year, "June")), (std::vector<std::string>{"10", "2"}));
    EXPECT_EQ(Str(select->GetLabelText(6)), "0 files");
    EXPECT_EQ(Str(select->GetLabelText(7)), "0.00KB");

    Tick(tree, all, 1);
    WaitCounted();
    // The loose picture in Trips would make it 8, so this total also proves that it is left out.
    EXPECT_EQ(Total(), "7 files");   // Rome 2, Paris 1, Family 1, calendar 3
    EXPECT_EQ(Str(select->GetLabelText(0)), "5 files");
    EXPECT_EQ(Str(select->GetLabelText(2)), "1 files");
    EXPECT_EQ(Str(select->GetLabelText(4)), "1 files");
    // 11,000 bytes of albums and 2,200 of the calendar; 13,200 / 1024 is 12.89.
    EXPECT_EQ(Str(select->GetLabelText(7)), "12.89KB");   // 13,200 bytes

    // Ticking quickly: only the last count's result stays.
    Tick(tree, all, 0);
    Tick(tree, Child(all, "Family"), 1);
    Tick(tree, all, 0);
    Tick(tree, Child(Child(all, "Trips"), "Rome"), 1);
    WaitCounted();
    EXPECT_EQ(Total(), "2 files");

    // Each view keeps its own counts.
    select->SendMessage(WM_KEM_ALBUMTABCLICK);
    EXPECT_EQ(select->GetView(), (int)CBackupSelectPane::VIEW_MEDIA);
    EXPECT_EQ(Total(), "0 files");
    select->SendMessage(WM_KEM_ALBUMTABCLICK);
    EXPECT_EQ(Total(), "2 files");
}

TEST_F(Window, BackupRefusesWhatCannotBeRunWithItsMessage)
{
    MakeAlbums();
    // Just over 2 MB, so at a volume size of 1 MB it cannot fit, and the message has to round up
    // and ask for 3 MB.
    Picture(env.albums + "\\Family", "big.jpg", 2 * 1048576 + 5000);
    Open();
    std::string out = env.Path("out");
    CreateDirectoryA(out.c_str(), nullptr);
    auto text = [](UINT id) { return Str(BackupText(id)); };
    // The cases build on each other and must stay in this order: each step puts right what the one
    // before was refused for, and what it sets stays for the later ones. The steps run in the loop
    // below, while the expected messages are made as the table is built.
    struct Case {
        const char* what;
        std::function<void()> set;
        std::string message;
    } cases[] = {
        {"nothing counted", [] {}, text(10035)},
        {"empty name",
         [&] {
             Tick(select->GetAlbumTree(), Root(select->GetAlbumTree()), 1);
             WaitCounted();
         },
         text(10210)},
        {"bad letter", [&] { setting->m_wndName.SetWindowText("a:b"); }, text(10126) + "\n" + text(20281)},
        {"no folder", [&] { setting->m_wndName.SetWindowText("Test. 1"); UseFolder("", "640"); }, text(10201)},
        {"size 0", [&] { UseFolder(out, "0"); }, text(10036)},
        {"size empty", [&] { UseFolder(out, ""); }, text(10036)},
        {"file over the size", [&] { UseFolder(out, "1"); }, text(10052) + "\nPlease set the size to be more than 3 MB."},
    };
    for (const Case& c : cases) {
        c.set();
        boxes.shown.clear();
        Press();
        ASSERT_EQ(boxes.shown.size(), 1u) << c.what;
        EXPECT_EQ(boxes.shown[0].text, c.message) << c.what;
        // The bare exclamation style means a single OK button, as MB_OK is zero: the user is told
        // and offered no choice.
        EXPECT_EQ(boxes.shown[0].style, (UINT)MB_ICONEXCLAMATION) << c.what;
    }
    // The folder was remembered before the size was refused.
    CString key, path;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    KemGetRegValue(HKEY_CURRENT_USER, key + "\\Backup", "Path", path);
    EXPECT_EQ(Str(path), out);
    // No case got as far as a run, so no number was stored for the name.
    EXPECT_EQ(NameValue("Test. 1"), 0xFFFFFFFFu);
}

TEST_F(Window, RunsIntoAFolderContinueTheNumberAndAnEmptyRunKeepsIt)
{
    MakeAlbums();
    Open();
    std::string out = env.Path("out");
    CreateDirectoryA(out.c_str(), nullptr);
    Tick(select->GetAlbumTree(), Root(select->GetAlbumTree()), 1);
    WaitCounted();
    setting->m_wndName.SetWindowText("Test");
    UseFolder(out, "640");
    Press();
    EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : boxes.shown[0].text);
    EXPECT_EQ(NameValue("Test"), 1u);
    // The album root's tree below Test#1, the calendar's days below it too.
    EXPECT_EQ(ReadBytes(out + "\\Test#1\\Trips\\Rome\\b.jpg"), Bytes('j', 2500));
    // Not counted because it lies loose in a group, and so not copied either.
    EXPECT_EQ(ReadBytes(out + "\\Test#1\\Trips\\loose.jpg"), "<missing>");
    EXPECT_EQ(ReadBytes(env.albums + "\\Trips\\Rome\\b.jpg"), Bytes('j', 2500));

    // Differences only after touching one file: that file, in Test#2.
    select->GetDlgItem(IDC_BACKUP_DIFFERENCE)->SendMessage(BM_SETCHECK, BST_CHECKED);
    select->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BACKUP_DIFFERENCE, BN_CLICKED), 0);
    EXPECT_EQ(Total(), "0 files");
    Picture(env.albums + "\\Family", "c.jpg", 3100);
    // Records hold whole seconds: the change is dated clearly later.
    MoveTime(env.albums + "\\Family\\c.jpg", 5);
    // Unticked and ticked again to force a new count, which compares the files on disk with the
    // records of the first run.
    Tick(select->GetAlbumTree(), Root(select->GetAlbumTree()), 0);
    Tick(select->GetAlbumTree(), Root(select->GetAlbumTree()), 1);
    WaitCounted();
    EXPECT_EQ(Total(), "1 files");
    Press();
    EXPECT_EQ(NameValue("Test"), 2u);
    EXPECT_EQ(ReadBytes(out + "\\Test#2\\Family\\c.jpg"), Bytes('j', 3100));
    // The run has recorded the new state of c.jpg, so the count falls to zero without another
    // tick.
    EXPECT_EQ(Total(), "0 files");

    // Nothing left to copy: refused, and the number stays.
    boxes.shown.clear();
    Press();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, Str(BackupText(10035)));
    EXPECT_EQ(NameValue("Test"), 2u);
}

// A card in "Media" view onto a removable letter: the card's drive ticked
// in the folder tree is counted whole; every copy equals its source, the
// sources keep their bytes and times, and after three files are touched
// "Differences only" copies those three into the next volume.
TEST_F(Window, ACardOntoARemovableLetterInMediaView)
{
    // Both cards are plain folders that RemovableDrive puts behind a letter. The test writes and
    // reads through the folders, and the window works through the letters.
    std::string card = Card("card"), dest = Card("dest");
    std::map<std::string, std::string> files;   // path on the card: bytes
    for (int i = 1; i <= 12; ++i) {
        char name[32];
        snprintf(name, sizeof name, "DCIM\\100NORVA\\IMG_%04d.JPG", i);
        files[name] = Distinct('j', 20000 + 3000 * i, i);
    }
    files["DCIM\\100NORVA\\MVI_0013.AVI"] = Distinct('a', 90000, 13);
    files["DCIM\\100NORVA\\SND_0014.WAV"] = Distinct('w', 30000, 14);
    // The name holds "=", a space and square brackets, characters with a meaning of their own in
    // ini-style records, so it has to survive being recorded and found again.
    files["DCIM\\101NORVA\\a=b [1].JPG"] = Distinct('j', 5000, 15);
    for (const auto& f : files)
        WriteBytes(card + "\\" + f.first, f.second);
    // This file has the bytes of a picture but another extension, and the next is plain text.
    // Neither may appear among the 15 counted files or in the copies.
    WriteBytes(card + "\\DCIM\\100NORVA\\IMG_0001.THM", Bytes('j', 900));
    WriteBytes(card + "\\MISC\\notes.txt", "not a picture");
    std::map<std::string, FILETIME> times;
    // Taken before the window opens, to show later that reading and recording the card changed no
    // source's time.
    for (const auto& f : files)
        times[f.first] = WriteTime(card + "\\" + f.first);
    RemovableDrive from(card), to(dest);
    if (!from.letter || !to.letter)
        GTEST_SKIP() << "no removable drive can be made here";
    // Copies from a drive lie below a folder named by its letter, without the colon, inside the
    // volume.
    const std::string inCopy = std::string(1, from.letter) + "\\";

    Open();
    ShowMedia();
    auto* drive = DriveNode(from.letter);
    ASSERT_TRUE(drive) << from.letter;
    Tick(select->GetFolderTree(), drive, 1);
    WaitCounted();
    EXPECT_EQ(Total(), "15 files");
    EXPECT_EQ(Str(select->GetLabelText(2)), "1 files");
    EXPECT_EQ(Str(select->GetLabelText(4)), "1 files");
    setting->m_wndName.SetWindowText("Card");
    UseDrive(to.letter);
    Press();
    EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : boxes.shown[0].text);
    EXPECT_EQ(NameValue("Card"), 1u);
    std::vector<std::string> copied;
    FilesBelow(dest + "\\Card#1\\" + inCopy, copied);
    // Checked before the contents: the loop below looks only for the expected files and would not
    // notice an extra one.
    ASSERT_EQ(copied.size(), files.size());
    for (const auto& f : files) {
        std::string copy = dest + "\\Card#1\\" + inCopy + f.first;
        EXPECT_EQ(ReadBytes(copy), f.second) << copy;
        EXPECT_EQ(ReadBytes(card + "\\" + f.first), f.second) << f.first;
        EXPECT_TRUE(WriteTime(card + "\\" + f.first) == times[f.first]) << f.first;
        Manifest("copy", copy, card + "\\" + f.first);
    }
    Manifest("records", card + "\\DCIM\\100NORVA");
    Manifest("records", card + "\\DCIM\\101NORVA");

    // Three files touched: "Differences only" counts and copies those.
    select->GetDlgItem(IDC_BACKUP_DIFFERENCE)->SendMessage(BM_SETCHECK, BST_CHECKED);
    select->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BACKUP_DIFFERENCE, BN_CLICKED), 0);
    const char* touched[] = {"DCIM\\100NORVA\\IMG_0003.JPG", "DCIM\\100NORVA\\MVI_0013.AVI", "DCIM\\101NORVA\\a=b [1].JPG"};
    for (const char* t : touched)
        MoveTime(card + "\\" + t, 10);
    Tick(select->GetFolderTree(), drive, 0);
    Tick(select->GetFolderTree(), drive, 1);
    WaitCounted();
    EXPECT_EQ(Total(), "3 files");
    Press();
    EXPECT_EQ(NameValue("Card"), 2u);
    copied.clear();
    FilesBelow(dest + "\\Card#2\\" + inCopy, copied);
    // FilesBelow sorts its result, so the touched files are listed in sorted order above for this
    // comparison to hold.
    EXPECT_EQ(copied, (std::vector<std::string>{touched[0], touched[1], touched[2]}));
    for (const char* t : touched)
        Manifest("copy", dest + "\\Card#2\\" + inCopy + t, card + "\\" + t);
    EXPECT_EQ(Total(), "0 files");
}

// Albums and the calendar into a folder: whole, and divided at 1 MB into
// volumes that each stay below it.
TEST_F(Window, AlbumsAndCalendarIntoAFolderWholeAndDivided)
{
    env.Group("Trips", {"Rome", "Paris"});
    env.Folder(env.albums + "\\Family", KEM_ALBUMTYPE_ALBUM);
    ASSERT_TRUE(KemSetAlbumType(env.calendar.c_str(), KEM_ALBUMTYPE_CALENDAR));
    std::map<std::string, size_t> sizes;   // path below the volume: size
    std::map<std::string, std::string> sources;
    int mark = 0;
    auto put = [&](const std::string& folder, const std::string& name, size_t size) {
        char kind = name.find(".avi") != std::string::npos ? 'a' : name.find(".wav") != std::string::npos ? 'w' : 'j';
        WriteBytes(folder + "\\" + name, Distinct(kind, size, ++mark));
        // Below the volume as below the album root, or the calendar's.
        std::string path = folder + "\\" + name;
        // Finds which root the file lies under, so that its key is the path below that root, such
        // as "Trips\Rome\a.jpg". The same key is what FilesBelow gives for the copy in a volume.
        size_t root = path.compare(0, env.albums.size() + 1, env.albums + "\\") == 0 ? env.albums.size()
                                                                                   : env.calendar.size();
        sizes[path.substr(root + 1)] = size;
        sources[path.substr(root + 1)] = path;
    };
    put(env.albums + "\\Trips\\Rome", "a.jpg", 300000);
    put(env.albums + "\\Trips\\Rome", "b.jpg", 450000);
    put(env.albums + "\\Trips\\Paris", "clip.avi", 600000);
    put(env.albums + "\\Family", "c.jpg", 250000);
    put(env.albums + "\\Family", "d.JPG", 350000);
    for (int d : {2, 10}) {
        CString day;
        ASSERT_TRUE(KemCreateCalendarAlbum(env.calendar.c_str(), 2024, 6, d, day));
        put(Str(day), "IMG_" + std::to_string(d) + ".jpg", 200000 + d * 10000);
    }
    CString day;
    ASSERT_TRUE(KemCreateCalendarAlbum(env.calendar.c_str(), 2024, 7, 1, day));
    put(Str(day), "voice.wav", 150000);
    Open();
    Tick(select->GetAlbumTree(), Root(select->GetAlbumTree()), 1);
    WaitCounted();
    EXPECT_EQ(Total(), "8 files");
    std::string out = env.Path("out");
    CreateDirectoryA(out.c_str(), nullptr);

    setting->m_wndName.SetWindowText("Whole");
    UseFolder(out, "640");
    Press();
    EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : boxes.shown[0].text);
    EXPECT_EQ(NameValue("Whole"), 1u);
    // The albums' tree whole, the calendar's days beside it.
    Manifest("tree", env.albums, out + "\\Whole#1", "2024");
    Manifest("tree", env.calendar + "\\2024", out + "\\Whole#1\\2024");

    setting->m_wndName.SetWindowText("Parts");
    UseFolder(out, "1");
    Press();
    EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : boxes.shown[0].text);
    DWORD last = NameValue("Parts");
    // The eight files come to 2,620,000 bytes, and a volume holds at most 1,048,576, so two
    // volumes cannot be enough.
    EXPECT_GE(last, 3u);
    size_t found = 0;
    for (DWORD v = 1; v <= last; ++v) {
        std::string volume = out + "\\Parts#" + std::to_string(v);
        std::vector<std::string> in;
        FilesBelow(volume, in);
        ULONGLONG total = 0;
        for (const std::string& f : in) {
            auto s = sizes.find(f);
            // A file in a volume that was not put there by the test ends the check here.
            ASSERT_NE(s, sizes.end()) << f;
            total += s->second;
            EXPECT_EQ(ReadBytes(volume + "\\" + f), ReadBytes(sources[f])) << f;
            Manifest("copy", volume + "\\" + f, sources[f]);
            ++found;
        }
        EXPECT_FALSE(in.empty()) << volume;
        EXPECT_LT(total, 1048576u) << volume;
    }
    EXPECT_EQ(found, sizes.size());
    for (const char* folder : {"Trips\\Rome", "Family"})
        Manifest("records", env.albums + "\\" + folder);
    // Set at the very end, since the manifest lines name files of this world that the outside
    // check reads after the program has ended.
    keepWorld = true;
}

// A full removable medium for real: a small memory volume holding a filler.
// Asked for a new disk, the filler is deleted (a fresh medium) and the run
// goes on in the next volume; once the medium is also pulled first, so
// that the device is not ready until it is put back. Nothing truncated,
// nothing left under a temporary name.
TEST_F(Window, AFullRemovableMediumIsReplacedAndTheRunGoesOn)
{
    std::string small = Here() + "\\small";
    // The file "mounted" marks that the small volume is really there. Without it the filler below
    // would be written to the ordinary disk until that was full.
    if (GetFileAttributesA((small + "\\mounted").c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no small memory volume at " << small
                     << ": small_volume.sh mounts one only where it may (as root)";
    std::string source = Card("fullsource");
    std::map<std::string, std::string> files;
    for (int i = 1; i <= 6; ++i)
        files["DCIM\\IMG_000" + std::to_string(i) + ".JPG"] = Distinct('j', 500000, i);
    for (const auto& f : files)
        WriteBytes(source + "\\" + f.first, f.second);
    std::string medium = small + "\\card";
    RemoveTree(medium);
    RemoveTree(medium + ".out");
    MakeFolders(medium);
    WriteBytes(medium + "\\test-card", "card");
    RemovableDrive from(source), to(medium);
    if (!from.letter || !to.letter)
        GTEST_SKIP() << "no removable drive can be made here";
    const std::string root = std::string(1, to.letter) + ":\\";
    const std::string inCopy = std::string(1, from.letter) + "\\";

    Open();
    ShowMedia();
    auto* drive = DriveNode(from.letter);
    ASSERT_TRUE(drive);
    Tick(select->GetFolderTree(), drive, 1);
    WaitCounted();
    ASSERT_EQ(Total(), "6 files");
    UseDrive(to.letter);

    struct Case {
        const char* name;
        ULONGLONG leave;   // free bytes the filler leaves
        bool pull;
        // With 1,100,000 bytes free two pictures of 500,000 fit and a third does not; with nothing
        // free none does.
        size_t inFirst;    // files that fit before the medium is replaced
    } cases[] = {{"Full", 0, false, 0}, {"Pulled", 1100000, true, 2}};
    for (const Case& c : cases) {
        // A fresh medium, then the filler: the rest of the volume, cut to
        // what is to stay free.
        RemoveTree(medium);
        MakeFolders(medium);
        WriteBytes(medium + "\\test-card", "card");
        std::string filler = medium + "\\filler.bin";
        HANDLE h = CreateFileA(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        std::string chunk(65536, 'f');
        DWORD done = 0;
        // Writes until the volume takes no full chunk any more. The file's size is then all the
        // space there was, and cutting it by "leave" frees that much.
        while (WriteFile(h, chunk.data(), (DWORD)chunk.size(), &done, nullptr) && done == chunk.size()) {
        }
        LARGE_INTEGER at;
        GetFileSizeEx(h, &at);
        at.QuadPart = at.QuadPart > (LONGLONG)c.leave ? at.QuadPart - (LONGLONG)c.leave : 0;
        SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
        SetEndOfFile(h);
        CloseHandle(h);
        ULARGE_INTEGER free;
        ASSERT_TRUE(GetDiskFreeSpaceExA(root.c_str(), &free, nullptr, nullptr));
        // The six pictures need 3,000,000 bytes, so with less than that free the run has to meet a
        // full medium.
        ASSERT_LT(free.QuadPart, 3000000u) << c.name;

        // Acts while the second box is open. The filler is deleted before the folder is renamed,
        // because its path leads through that folder. The renaming takes away what the drive
        // letter points to, so the device is not ready.
        auto replace = [&] {
            DeleteFileA(filler.c_str());
            if (c.pull)
                MoveFileA(medium.c_str(), (medium + ".out").c_str());
        };
        auto putBack = [&] { MoveFileA((medium + ".out").c_str(), medium.c_str()); };
        // Clearing the boxes also sets the script back to its first step for this case.
        boxes.shown.clear();
        boxes.script = {{IDYES, nullptr}, {IDOK, replace}};
        // Only a pulled medium brings a third box; its answer first puts the folder back, so that
        // the retry finds the drive.
        if (c.pull)
            boxes.script.push_back({IDOK, putBack});
        setting->m_wndName.SetWindowText(c.name);
        Press();
        std::vector<std::pair<std::string, UINT>> expected = {
            {Str(BackupText(10044) + BackupText(10026)), MB_YESNO | MB_ICONEXCLAMATION},
            {Str(BackupText(10023)), MB_OKCANCEL | MB_ICONINFORMATION}};
        if (c.pull)
            expected.push_back({Str(BackupText(10020)), MB_OKCANCEL | MB_ICONEXCLAMATION});
        ASSERT_EQ(boxes.shown.size(), expected.size()) << c.name;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(boxes.shown[i].text, expected[i].first) << c.name << " " << i;
            EXPECT_EQ(boxes.shown[i].style, expected[i].second) << c.name << " " << i;
        }
        // One replacement, one volume more; each file once, whole.
        EXPECT_EQ(NameValue(c.name), 2u) << c.name;
        std::vector<std::string> first, second, all;
        FilesBelow(medium + "\\" + c.name + "#1\\" + inCopy, first);
        FilesBelow(medium + "\\" + c.name + "#2\\" + inCopy, second);
        EXPECT_EQ(first.size(), c.inFirst) << c.name;
        // Together with the comparison of contents below, this shows that the files already copied
        // were not lost when the medium was changed.
        EXPECT_EQ(first.size() + second.size(), files.size()) << c.name;
        for (int v = 1; v <= 2; ++v)
            for (const std::string& f : v == 1 ? first : second) {
                std::string copy = medium + "\\" + c.name + "#" + std::to_string(v) + "\\" + inCopy + f;
                EXPECT_EQ(ReadBytes(copy), files[f]) << copy;
            }
        FilesBelow(medium, all);
        for (const std::string& f : all)
            EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
        for (const auto& f : files)
            EXPECT_EQ(ReadBytes(source + "\\" + f.first), f.second);
    }
    RemoveTree(medium);
}

// A card pulled while its drive is counted: the count stops at once, the
// counts show zero, and ticking the drive again counts it whole.
TEST_F(Window, ACardPulledWhileCountedStopsTheCount)
{
    std::string card = Card("pulled");
    for (int i = 1; i <= 1000; ++i) {
        char name[48];
        // Spreads the files over eleven folders: number 99 goes to 100NORVA, 100 to 101NORVA and
        // 1000 to 110NORVA.
        snprintf(name, sizeof name, "DCIM\\%03dNORVA\\IMG_%04d.JPG", 100 + i / 100, i);
        WriteBytes(card + "\\" + name, Bytes('j', 200));
    }
    RemovableDrive drive(card);
    if (!drive.letter)
        GTEST_SKIP() << "no removable drive can be made here";
    Open();
    ShowMedia();
    auto* node = DriveNode(drive.letter);
    ASSERT_TRUE(node);
    Tick(select->GetFolderTree(), node, 1);
    // The posted count starts; the card goes before it can end.
    MSG msg;
    // Handles just what is waiting and then stops, where Pump or WaitCounted might let the count
    // run to its end.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    ASSERT_TRUE(select->IsCounting());
    // Sent and not posted, so the tree has dealt with the removal by the time the next line looks.
    select->GetFolderTree().SendMessage(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
    EXPECT_FALSE(select->IsCounting());
    EXPECT_EQ(Total(), "0 files");
    EXPECT_TRUE(setting->m_wndStart.IsWindowEnabled());
    // Gives messages left over from the stopped count the chance to arrive; they must not bring
    // its numbers back.
    Pump(20);
    EXPECT_EQ(Total(), "0 files");

    // Looked up again, as the node from before the removal is not relied on afterwards.
    node = DriveNode(drive.letter);
    ASSERT_TRUE(node);
    Tick(select->GetFolderTree(), node, 1);
    WaitCounted();
    EXPECT_EQ(Total(), "1000 files");
}

// The controls clicked by messages while a count of 2,000 files runs: the
// box, the tab and Backup are off, what arrives anyway reads nothing of the
// engine being filled (run again with the heap checks, which fill freed
// blocks), and the count ends whole with the box's last state.
TEST_F(Window, ClicksWhileCountingReadNothingTheCountFills)
{
    std::string album = env.albums + "\\Big";
    env.Folder(album, KEM_ALBUMTYPE_ALBUM);
    for (int i = 1; i <= 2000; ++i)
        Picture(album, "IMG_" + std::to_string(i) + ".jpg", 100);
    Open();
    CBackupAlbumTree& tree = select->GetAlbumTree();
    auto* all = Root(tree);
    ASSERT_TRUE(all);
    HWND box = select->GetDifferencesBox().m_hWnd;
    int rounds = 0;
    for (int count = 0; count < 3; ++count) {
        // The first tick starts a count and the second comes while it may still run. Both end with
        // the root ticked, so each round has to finish with the whole album.
        Tick(tree, all, count % 2 ? 0 : 1);
        Tick(tree, all, 1);
        // The album tree starts its count within the tick itself, unlike the folder tree, so no
        // pumping is needed first.
        ASSERT_TRUE(select->IsCounting());
        while (select->IsCounting()) {
            EXPECT_FALSE(select->GetDifferencesBox().IsWindowEnabled());
            EXPECT_FALSE(select->GetTab().IsWindowEnabled());
            EXPECT_FALSE(setting->m_wndStart.IsWindowEnabled());
            // Switches the box on and off from round to round, so that the command below brings a
            // changed state each time.
            select->GetDifferencesBox().SetCheck(rounds % 2);
            select->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BACKUP_DIFFERENCE, BN_CLICKED), (LPARAM)box);
            // The pane answers 1 when it refuses to turn the view and 0 when it has turned it, as
            // the end of the test shows.
            EXPECT_EQ(select->SendMessage(WM_KEM_ALBUMTABCLICK), 1);
            EXPECT_EQ(select->GetView(), (int)CBackupSelectPane::VIEW_ALBUMS);
            select->ShowCounts();
            Press();
            // A press during a count is dropped silently, without even the message that nothing is
            // counted.
            EXPECT_TRUE(boxes.shown.empty());
            ++rounds;
            Pump(1);
        }
    }
    // Each of the three counts gives at least one round; more than three shows that clicks came in
    // again within a count.
    EXPECT_GT(rounds, 3);
    EXPECT_TRUE(select->GetDifferencesBox().IsWindowEnabled());
    EXPECT_TRUE(select->GetTab().IsWindowEnabled());
    select->GetDifferencesBox().SetCheck(0);
    select->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BACKUP_DIFFERENCE, BN_CLICKED), (LPARAM)box);
    EXPECT_EQ(Total(), "2000 files");
    // Once counted, the tab turns the view again.
    EXPECT_EQ(select->SendMessage(WM_KEM_ALBUMTABCLICK), 0);
    EXPECT_EQ(select->GetView(), (int)CBackupSelectPane::VIEW_MEDIA);
}

} // namespace

