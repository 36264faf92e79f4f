// The options: moving the album storage root on fixture trees of albums
// (same drive, another drive, interrupted, refused), checked by the hashes
// of every file before and after, and the options dialog driven as a user
// drives it.
#include <gtest/gtest.h>
#include "launcher.h"
#include "options.h"
#include <kemgloss.h>
#include <kemlwapi.h>
#include "../../libs/controls/tests/controls1/harness.h"
#include "../../libs/framework/dialogs/tests/modal.h"
#include <dbghelp.h>
#include <functional>
#include <map>
#include <string>

namespace {

CString Text(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

// The settings file of the data folder, which SetRoot writes and SettingsKept saves.
CString Ini()
{
    CString data;
    KemGetFolderPath(KEM_FOLDER_DATA, data);
    return data + "\\lm.ini";
}

// "lm.ini" as the test found it, given back at the end.
struct SettingsKept {
    std::string saved;
    // Tells a missing file from an empty one, as `saved` is empty for both.
    bool had;
    // Declare it first in a test: it is then destroyed last, also when an ASSERT leaves the test
    // early. Binary mode brings the bytes back unchanged.
    SettingsKept()
    {
        FILE* f = fopen(Ini(), "rb");
        had = f != nullptr;
        if (f) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0)
                saved.append(buf, n);
            fclose(f);
        }
    }
    ~SettingsKept()
    {
        // A file that was not there before was made by the test, so it is deleted.
        if (!had) {
            DeleteFileA(Ini());
            return;
        }
        FILE* f = fopen(Ini(), "wb");
        fwrite(saved.data(), 1, saved.size(), f);
        fclose(f);
    }
};

// Writes the root straight into the settings without touching any albums, which gives a test its
// starting point.
void SetRoot(const CString& root)
{
    WritePrivateProfileStringA("Album", "Migrate", "1", Ini());
    WritePrivateProfileStringA("Album", "RootPath", root, Ini());
}

// Asks the library for the root and does not read "lm.ini" back, so a test sees the folder the
// program would use.
CString RootInForce()
{
    CString root;
    KemGetFolderPath(KEM_FOLDER_ALBUM_ROOT, root);
    return root;
}

// Goes depth first, because RemoveDirectoryA takes only empty folders. A path that does not exist
// is no error, so tests call this before they build a tree as well.
void RemoveTree(const std::string& path)
{
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((path + "\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string child = path + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            // DeleteFileA refuses read-only files, so the attributes are reset first. For a
            // subfolder the recursion has already removed, both calls merely fail.
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(child.c_str());
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    RemoveDirectoryA(path.c_str());
}

void Write(const std::string& path, const std::string& bytes)
{
    std::string folder = path.substr(0, path.rfind('\\'));
    // MakeSureDirectoryPathExists takes the text after the last backslash for a file name, so the
    // folder needs a closing one to be created itself.
    MakeSureDirectoryPathExists((folder + "\\").c_str());
    FILE* f = fopen(path.c_str(), "wb");
    // In a helper the assertion leaves only Write: the test is marked as failed, but its caller
    // goes on.
    ASSERT_TRUE(f) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// FNV-1a over a file's bytes.
unsigned long long HashOf(const std::string& path)
{
    unsigned long long h = 1469598103934665603ull;
    FILE* f = fopen(path.c_str(), "rb");
    // A file that cannot be opened, such as one held without sharing, gives 0. An empty file gives
    // the start value, so the two stay apart.
    if (!f)
        return 0;
    // An int, so that a byte of 0xFF is not taken for EOF.
    int c;
    while ((c = fgetc(f)) != EOF)
        h = (h ^ (unsigned char)c) * 1099511628211ull;
    fclose(f);
    return h;
}

// Keys leave the root out, so the trees of two different roots compare equal with == when they
// hold the same files with the same bytes.
typedef std::map<std::string, unsigned long long> Hashes;   // path below the root -> hash

// `below` starts with a backslash and grows with the recursion: root "C:\options-roots\old" and
// below "\Album\Family" give the key "\Album\Family\MVI_0003.MOV". A missing folder adds nothing,
// and an empty one leaves no trace either.
void Collect(const std::string& root, const std::string& below, Hashes& out)
{
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((root + below + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            Collect(root, below + "\\" + name, out);
        else
            out[below + "\\" + name] = HashOf(root + below + "\\" + name);
    } while (FindNextFileA(h, &found));
    FindClose(h);
}

// Every file of the album tree and the calendar of a root.
Hashes AlbumsOf(const CString& root)
{
    // Files elsewhere below the root are not counted. An empty result means that there are no
    // files, not that the folders are gone.
    Hashes out;
    Collect((LPCSTR)root, "\\Album", out);
    Collect((LPCSTR)root, "\\Calendar", out);
    return out;
}

// A small tree of albums: groups, albums with their description files,
// pictures with linked sounds, and calendar days.
Hashes MakeAlbums(const CString& root)
{
    std::string r = (LPCSTR)root;
    // Clears what an earlier case left, so the result holds exactly the nine files below.
    RemoveTree(r);
    const char* files[] = {
        "\\Album\\Travel\\Alps 2003\\kemalbum.inf", "\\Album\\Travel\\Alps 2003\\IMG_0001.JPG",
        "\\Album\\Travel\\Alps 2003\\IMG_0001.wav", "\\Album\\Travel\\Alps 2003\\IMG_0002.JPG",
        "\\Album\\Family\\kemalbum.inf",             "\\Album\\Family\\MVI_0003.MOV",
        "\\Calendar\\2003\\05\\01\\IMG_0004.JPG",    "\\Calendar\\2003\\05\\02\\IMG_0005.JPG",
        "\\Calendar\\2004\\12\\24\\IMG_0006.JPG",
    };
    int n = 0;
    for (const char* f : files) {
        // The sizes run from 4096 bytes for the first file to 4096 + 977 * 8 = 11912 for the
        // ninth, so a cut or exchanged file shows in the hashes.
        std::string bytes(4096 + 977 * n, '\0');
        // The product alone would repeat after 256 bytes; the XOR with i >> 7 changes the pattern
        // every 128 bytes, so blocks copied to the wrong place show too.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = (char)((i * 131 + n * 17) ^ (i >> 7));
        Write(r + f, bytes);
        ++n;
    }
    // Hashed from the disk, so what the tests compare with is what was really written.
    return AlbumsOf(root);
}

// The parent of the test roots on a drive. Tests add "\old" or "\new" to it and remove the whole
// parent at their end.
std::string Where(const char* drive)
{
    // C: is the prefix's own disk, Y: the build folder: two volumes.
    return drive[0] == 'Y' ? "Y:\\tests\\options-roots" : "C:\\options-roots";
}

}  // namespace

TEST(AlbumRoot, NestedRootsAreRefused)
{
    const CString old = "C:\\users\\me\\Documents\\Lumetra Duvuzo";
    // What is refused is a target in or above the folders that move, not simply one below the old
    // root: "Elsewhere" lies beside "Album" and "Calendar" and is allowed. The root with " 2"
    // added shares the old root's text but is a sibling folder.
    struct Case {
        CString newRoot;
        BOOL may;
    } cases[] = {
        {old + "\\Album\\Trips", FALSE},
        {old + "\\ALBUM", FALSE},
        {old + "\\Calendar\\2003\\", FALSE},
        {"C:\\users\\me\\Documents", FALSE},   // holds the old root
        {"C:\\", FALSE},
        {old, FALSE},                          // onto itself
        {old + "\\Elsewhere", TRUE},
        {old + " 2", TRUE},
        {"Y:\\LumetraImages", TRUE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlbumRootMayTransfer(old, c.newRoot), c.may) << (LPCSTR)c.newRoot;
}

TEST(AlbumRoot, OnlyFullPathsOfPlainFolderNamesAreRoots)
{
    // A drive root needs its backslash: "Y:\" is a full path, while "C:" alone means the current
    // folder of that drive. A colon is valid only after the drive letter, which rules out a second
    // drive in the middle.
    struct Case {
        const char* path;
        BOOL valid;
    } cases[] = {
        {"C:\\Pictures\\LumetraImages", TRUE},
        {"Y:\\", TRUE},
        {"\\\\server\\share\\Albums", TRUE},
        {"C:\\Trip.2003\\\x93\xfa\x96\x7b", TRUE},   // double-byte name
        {"C:\\users\\DocumentsY:\\albums", FALSE},   // a drive typed into a path
        {"C:\\a\\\\b", FALSE},
        {"C:\\a?b", FALSE},
        {"C:\\a<b>", FALSE},
        {"C:\\a|b", FALSE},
        {"C:\\a\"b", FALSE},
        {"relative\\path", FALSE},
        {"C:", FALSE},
        {"", FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlbumRootIsValidPath(c.path), c.valid) << c.path;
}

TEST(AlbumRoot, CopiesAndMovesEveryAlbumOnceAndNamesTheNewRootAfterwards)
{
    SettingsKept kept;
    struct Case {
        const char* what;
        const char* to;       // drive of the new root
        int choice;
        bool lockAFile;       // a file that cannot be read stops the copy
        // The result expected of TransferAlbumRoot; it also selects which end state is checked
        // below.
        bool ok;
        bool lockSettings = false;   // "lm.ini" cannot be replaced
    } cases[] = {
        {"copy to another drive", "Y", OPTIONS_ALBUMS_COPY, false, true},
        {"move on the same drive", "C", OPTIONS_ALBUMS_MOVE, false, true},
        {"move to another drive", "Y", OPTIONS_ALBUMS_MOVE, false, true},
        {"interrupted move to another drive", "Y", OPTIONS_ALBUMS_MOVE, true, false},
        {"interrupted copy on the same drive", "C", OPTIONS_ALBUMS_COPY, true, false},
        {"do nothing", "Y", OPTIONS_ALBUMS_LEAVE, false, true},
        {"move on the same drive, settings locked", "C", OPTIONS_ALBUMS_MOVE, false, false, true},
        {"move to another drive, settings locked", "Y", OPTIONS_ALBUMS_MOVE, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts afresh: the new root is removed here, and MakeAlbums clears the old
        // one, so the order of the cases does not matter.
        CString oldRoot = (Where("C") + "\\old").c_str(), newRoot = (Where(c.to) + "\\new").c_str();
        RemoveTree((LPCSTR)newRoot);
        Hashes before = MakeAlbums(oldRoot);
        ASSERT_EQ(before.size(), 9u);
        SetRoot(oldRoot);
        HANDLE locked = INVALID_HANDLE_VALUE;
        // Share mode 0 makes any other open of this file fail. The remaining eight files stay
        // readable, so the transfer can get part of the way before it has to undo its work.
        if (c.lockAFile)
            locked = CreateFileA(oldRoot + "\\Calendar\\2003\\05\\02\\IMG_0005.JPG", GENERIC_READ, 0, nullptr,
                                 OPEN_EXISTING, 0, nullptr);

        // Held without sharing, "lm.ini" cannot take the new root. The albums themselves can be
        // moved in these cases, so the move has to be taken back for the checks below to hold.
        HANDLE settings = c.lockSettings ? CreateFileA(Ini(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                                         : INVALID_HANDLE_VALUE;
        BOOL ok = TransferAlbumRoot(nullptr, c.choice, 1, newRoot);
        // Read at once, before CloseHandle or the checks can change it.
        DWORD error = GetLastError();
        // Both must be closed before the checks: HashOf gives 0 for a locked file, and the root in
        // force is read from the settings. The next case also writes "lm.ini" again.
        for (HANDLE h : {locked, settings})
            if (h != INVALID_HANDLE_VALUE)
                CloseHandle(h);

        EXPECT_EQ(ok != FALSE, c.ok) << error;
        Hashes atOld = AlbumsOf(oldRoot), atNew = AlbumsOf(newRoot);
        if (!c.ok) {
            // Nothing changed: the settings name the old root, which holds
            // every album; no partial copy is left at the new one.
            EXPECT_EQ(RootInForce(), oldRoot);
            EXPECT_EQ(atOld, before);
            EXPECT_TRUE(atNew.empty());
            // AlbumsOf sees files only, so an empty folder left behind needs this check of its
            // own.
            EXPECT_EQ(GetFileAttributesA(newRoot + "\\Album"), INVALID_FILE_ATTRIBUTES);
            continue;
        }
        EXPECT_EQ(RootInForce(), newRoot);
        // Leaving the albums still changes the root in force, but the files stay where they were
        // and the new root holds none.
        if (c.choice == OPTIONS_ALBUMS_LEAVE) {
            EXPECT_EQ(atOld, before);
            EXPECT_TRUE(atNew.empty());
        } else {
            EXPECT_EQ(atNew, before);
            // A copy keeps the old files, while a move leaves none: the old root then gives an
            // empty map.
            EXPECT_EQ(atOld, c.choice == OPTIONS_ALBUMS_COPY ? before : Hashes());
        }
        // The album tree root in force exists, empty or not.
        DWORD a = GetFileAttributesA(newRoot + "\\Album");
        EXPECT_TRUE(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY));
    }
    RemoveTree(Where("C"));
    RemoveTree(Where("Y"));
}

TEST(AlbumRoot, ANestedTargetIsRefusedBeforeAnythingMoves)
{
    SettingsKept kept;
    CString oldRoot = (Where("C") + "\\old").c_str();
    Hashes before = MakeAlbums(oldRoot);
    SetRoot(oldRoot);
    // The target lies inside the "Album" folder that would have to move, so the tree would end up
    // within itself.
    EXPECT_FALSE(TransferAlbumRoot(nullptr, OPTIONS_ALBUMS_MOVE, 1, oldRoot + "\\Album\\Inside"));
    EXPECT_EQ(RootInForce(), oldRoot);
    Hashes after = AlbumsOf(oldRoot);
    EXPECT_EQ(after, before);
    RemoveTree(Where("C"));
}

namespace {

// The options dialog run modally over the test parent; `step` drives it.
struct OptionsRun {
    COptionsDlg dlg{&Parent()};
    INT_PTR result = 0;
    void Run(std::function<void(HWND)> step)
    {
        // Set before DoModal, which returns only once the dialog is closed; the step therefore has
        // to close it on every path.
        WhenDialogShows(step, Parent().m_hWnd);
        result = dlg.DoModal();
    }
};

// The pages are child dialogs, of window class "#32770", and the albums page is the one with
// control 102, its path field. Hidden pages are found too, so a test can fill in the path without
// switching to them. Null when no page fits.
HWND PageOf(HWND dialog, bool albums)
{
    HWND page = nullptr;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[32];
        GetClassNameA(child, name, sizeof name);
        if (strcmp(name, "#32770") == 0 && (GetDlgItem(child, 102) != nullptr) == albums)
            page = child;
    }
    return page;
}

// Sends the messages straight to the control, so neither the real mouse pointer nor the place of
// the window on the screen matters.
void Click(HWND button)
{
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

// Takes the direct children only, one line for each, cut at 511 characters. The tests search the
// result for a glossary text, so the order of the controls does not matter.
std::string TextsOf(HWND window)
{
    std::string all;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char text[512] = "";
        GetWindowTextA(child, text, sizeof text);
        all += std::string(text) + "\n";
    }
    return all;
}

// Types a new root on the albums page and presses OK: the question that
// comes (its texts into *question where given) is answered with `choice`,
// and a refusal that follows is read into *refusal and closed. True when
// the dialog closed; one still open is cancelled.
bool AnswerNewRoot(HWND d, const CString& typed, UINT choice, std::string* question, std::string* refusal)
{
    SetDlgItemTextA(PageOf(d, true), 102, typed);
    // Set before OK is sent, because that SendMessageA does not return until the question has been
    // answered.
    WhenDialogShows([&](HWND moved) {
        if (question)
            *question = TextsOf(moved);
        Click(GetDlgItem(moved, choice));
        // Set from within the question for the same reason: a refusal appears while the OK sent to
        // the question is still being handled.
        WhenDialogShows([&](HWND box) {
            *refusal = TextsOf(box);
            SendMessageA(box, WM_COMMAND, IDCANCEL, 0);
        }, d);
        SendMessageA(moved, WM_COMMAND, IDOK, 0);
    }, d);
    SendMessageA(d, WM_COMMAND, IDOK, 0);
    // When no refusal came, the last step set has not run, and it holds references to variables of
    // this call. An empty step is set after it.
    WhenDialogShows([](HWND) {}, d);
    // Ending a dialog hides it at once, though DoModal returns only after this step, so visibility
    // tells whether OK was accepted.
    bool closed = IsWindowVisible(d) == FALSE;
    // A dialog left open would keep DoModal from returning. Cancelling also makes its result
    // IDCANCEL, which the tests expect for a refused root.
    if (!closed)
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    return closed;
}

}  // namespace

TEST(OptionsDialog, TheSameRootWrittenDifferentlyClosesWithoutAsking)
{
    SettingsKept kept;
    CString root = (Where("C") + "\\Same Root").c_str();
    // The folder has to exist, because GetShortPathNameA looks the names up on the disk.
    MakeSureDirectoryPathExists(root + "\\");
    SetRoot(root);
    char shortName[MAX_PATH] = "";
    GetShortPathNameA(root, shortName, MAX_PATH);
    CString upper = root;
    upper.MakeUpper();
    // Three spellings of one folder: with a closing backslash, in its 8.3 form and in capitals.
    // "Same Root" has a space, which no 8.3 name may have, so its short form differs where the
    // volume keeps one.
    const CString forms[] = {root + "\\", CString(shortName), upper};
    for (const CString& typed : forms) {
        OptionsRun run;
        bool asked = false;
        run.Run([&](HWND d) {
            HWND page = PageOf(d, true);
            SetDlgItemTextA(page, 102, typed);
            // Any dialog that appears counts as a question. It is cancelled so that the test fails
            // on `asked` and does not hang.
            WhenDialogShows([&](HWND box) {
                asked = true;
                SendMessageA(box, WM_COMMAND, IDCANCEL, 0);
            }, d);
            SendMessageA(d, WM_COMMAND, IDOK, 0);
            WhenDialogShows([](HWND) {}, d);
            if (IsWindowVisible(d))
                SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(run.result, IDOK) << (LPCSTR)typed;
        EXPECT_FALSE(asked) << (LPCSTR)typed;
        // Without a question the choice has to be "leave", or the caller would transfer a root
        // onto itself.
        EXPECT_EQ(run.dlg.GetMoveChoice(), OPTIONS_ALBUMS_LEAVE);
        EXPECT_EQ(run.dlg.GetMigrate(), 1);
    }
    RemoveTree(Where("C"));
}

TEST(OptionsDialog, ANewRootAsksWhatBecomesOfTheAlbums)
{
    SettingsKept kept;
    CString oldRoot = (Where("C") + "\\old").c_str();
    MakeAlbums(oldRoot);
    SetRoot(oldRoot);
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    // The nested target is refused for a move but accepted when the albums stay, as nothing would
    // then move into itself. The refused case must come before the accepted one: that one creates
    // the folder, which the check for a leftover folder would otherwise find.
    struct Case {
        CString typed;
        UINT choice;            // radio pressed in the question
        bool closes;
        UINT refusal;           // glossary id of the message shown, 0 none
    } cases[] = {
        {(Where("Y") + "\\new").c_str(), OPTIONS_ALBUMS_LEAVE, true, 0},
        {(Where("Y") + "\\new").c_str(), OPTIONS_ALBUMS_MOVE, true, 0},
        {oldRoot + "\\Album\\Inside", OPTIONS_ALBUMS_MOVE, false, 10221},
        {oldRoot + "\\Album\\Inside", OPTIONS_ALBUMS_LEAVE, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((LPCSTR)c.typed);
        // Planted again for each case, because a case that closes the dialog removes it.
        KemSetRegValue(HKEY_CURRENT_USER, key + "\\Album", "CurrentAlbum", "C:\\somewhere");
        OptionsRun run;
        std::string question, refusal;
        run.Run([&](HWND d) { EXPECT_EQ(AnswerNewRoot(d, c.typed, c.choice, &question, &refusal), c.closes); });
        // The question has to come in all four cases, also where its answer is refused afterwards.
        EXPECT_NE(question.find((LPCSTR)Text(10145)), std::string::npos) << question;
        EXPECT_EQ(run.result, c.closes ? IDOK : IDCANCEL);
        if (c.refusal)
            EXPECT_NE(refusal.find((LPCSTR)Text(c.refusal)), std::string::npos) << refusal;
        else
            EXPECT_EQ(refusal, "");
        CString album;
        // An accepted root drops the stored current album, while a refused one keeps it.
        EXPECT_EQ(KemGetRegValue(HKEY_CURRENT_USER, key + "\\Album", "CurrentAlbum", album) != 0, !c.closes);
        if (c.closes) {
            EXPECT_EQ(run.dlg.GetMoveChoice(), (int)c.choice);
            EXPECT_EQ(run.dlg.GetNewRoot(), c.typed);
        }
        // Nothing was copied or moved by the dialog itself, and a refused
        // root leaves no folder behind.
        EXPECT_EQ(AlbumsOf(oldRoot).size(), 9u);
        // The dialog creates an accepted root itself, even though the transfer is left to its
        // caller.
        EXPECT_EQ(GetFileAttributesA(c.typed) != INVALID_FILE_ATTRIBUTES, c.closes);
    }
    RemoveTree(Where("C"));
    RemoveTree(Where("Y"));
}

TEST(OptionsDialog, PagesPathClickAndScreens)
{
    SettingsKept kept;
    // With "Migrate" at 0 the albums page opens on the default settings, which the first check of
    // control 100 relies on.
    WritePrivateProfileStringA("Album", "Migrate", "0", Ini());
    OptionsRun run;
    run.Run([&](HWND d) {
        // Both pages exist from the start, and switching only shows one and hides the other.
        HWND colours = PageOf(d, false), albums = PageOf(d, true);
        EXPECT_TRUE(IsWindowVisible(colours));
        EXPECT_FALSE(IsWindowVisible(albums));
        Pump(200);
        SaveScreen(Grab(d, true), "options-background.png");
        // Sent to the dialog, 101 selects the albums page. On that page the same number is the
        // button for the user's own settings, checked further down.
        SendMessageA(d, WM_COMMAND, 101, 0);
        EXPECT_FALSE(IsWindowVisible(colours));
        EXPECT_TRUE(IsWindowVisible(albums));
        // Default settings at first; a click into the path picks the user's.
        EXPECT_EQ(SendDlgItemMessageA(albums, 100, BM_GETCHECK, 0, 0), 1);
        Click(GetDlgItem(albums, 102));
        EXPECT_EQ(SendDlgItemMessageA(albums, 101, BM_GETCHECK, 0, 0), 1);
        EXPECT_EQ(SendDlgItemMessageA(albums, 100, BM_GETCHECK, 0, 0), 0);
        Pump(200);
        SaveScreen(Grab(d, true), "options-albums.png");
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(run.result, IDCANCEL);
}

TEST(OptionsDialog, FreeSpaceDecidesACopyOrAMoveToAnotherDrive)
{
    // An album holding a sparse 8 TiB movie needs more than any drive here
    // has free, but moving it within its drive needs nothing.
    SettingsKept kept;
    CString oldRoot = (Where("C") + "\\old").c_str();
    MakeAlbums(oldRoot);
    HANDLE big = CreateFileA(oldRoot + "\\Album\\Family\\huge.mov", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                             nullptr);
    ASSERT_NE(big, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    // 8 * 2^40 = 8796093022208 bytes. The ll suffix matters, as shifting a 32-bit int by 40 is
    // undefined.
    size.QuadPart = 8ll << 40;
    // SetEndOfFile sets the size at the file pointer, so the pointer has to move first. No data is
    // written.
    ASSERT_TRUE(SetFilePointerEx(big, size, nullptr, FILE_BEGIN) && SetEndOfFile(big));
    CloseHandle(big);
    SetRoot(oldRoot);
    CString full;
    // The refusal is expected to carry the system's own text for a full disk.
    KemFormatMessage(full, ERROR_DISK_FULL);
    struct Case {
        CString typed;
        UINT choice;
        bool closes;
    } cases[] = {
        {(Where("Y") + "\\new").c_str(), OPTIONS_ALBUMS_COPY, false},
        {(Where("Y") + "\\new").c_str(), OPTIONS_ALBUMS_MOVE, false},
        {(Where("C") + "\\new").c_str(), OPTIONS_ALBUMS_COPY, false},
        {(Where("C") + "\\new").c_str(), OPTIONS_ALBUMS_MOVE, true},
        {(Where("Y") + "\\new").c_str(), OPTIONS_ALBUMS_LEAVE, true},
    };
    // The dialog alone runs here, without a transfer, so the huge file stays at the old root for
    // all the cases.
    for (const Case& c : cases) {
        SCOPED_TRACE((LPCSTR)c.typed);
        SCOPED_TRACE(c.choice);
        OptionsRun run;
        std::string refusal;
        run.Run([&](HWND d) { AnswerNewRoot(d, c.typed, c.choice, nullptr, &refusal); });
        EXPECT_EQ(run.result, c.closes ? IDOK : IDCANCEL);
        // The text has to be there exactly when the dialog stayed open, so a refusal for another
        // reason fails as well.
        EXPECT_EQ(refusal.find((LPCSTR)full) != std::string::npos, !c.closes) << refusal;
    }
    RemoveTree(Where("C"));
    RemoveTree(Where("Y"));
}

TEST(OptionsDialog, BrowseStartsAtTheNearestFolderThatExists)
{
    SettingsKept kept;
    std::string existing = Where("Y") + "\\browse\\here";
    MakeSureDirectoryPathExists((existing + "\\").c_str());
    struct Case {
        std::string typed;
        std::string start;   // where the folder dialog opens
    } cases[] = {
        {existing + "\\missing\\deeper", existing},
        {existing + "\\", existing},
        {existing, existing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        OptionsRun run;
        CString start, result;
        BOOL user = FALSE;
        run.Run([&](HWND d) {
            HWND page = PageOf(d, true);
            SendMessageA(d, WM_COMMAND, 101, 0);
            SetDlgItemTextA(page, 102, c.typed.c_str());
            WhenDialogShows([&](HWND select) {
                // If another kind of dialog appears, the cast gives null, `start` stays empty and
                // the comparison below fails.
                if (auto* dlg = dynamic_cast<CKemSelectFolderDlg*>(CWnd::FromHandlePermanent(select)))
                    dlg->GetFolderPath(start);
                SendMessageA(select, WM_COMMAND, IDOK, 0);
            }, d);
            // The browse button belongs to the page, so its command goes there and not to the
            // dialog. The call returns after the folder dialog has closed, so the field can be
            // read right away.
            SendMessageA(page, WM_COMMAND, 103, 0);
            char text[MAX_PATH] = "";
            GetDlgItemTextA(page, 102, text, sizeof text);
            result = text;
            user = SendDlgItemMessageA(page, 101, BM_GETCHECK, 0, 0) == 1;
            SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
        });
        // Windows paths ignore case, so the spelling may differ from the one typed.
        EXPECT_EQ(start.CompareNoCase(c.start.c_str()), 0) << (LPCSTR)start;
        // Browsing adds a folder of its own to the one picked:
        // "Y:\tests\options-roots\browse\here" comes back with "\LumetraImages" at its end.
        EXPECT_EQ(result.CompareNoCase((c.start + "\\LumetraImages").c_str()), 0) << (LPCSTR)result;
        // Picking a folder also switches the page to the user's own settings, as a click into the
        // path does.
        EXPECT_TRUE(user);
    }
    RemoveTree(Where("Y"));
}

// The whole road a user takes: the options over the launcher's place, a
// new root on another drive, "Move", and the albums found there once.
TEST(OptionsDialog, MovingTheRootToAnotherDriveThroughTheDialog)
{
    SettingsKept kept;
    CString oldRoot = (Where("C") + "\\old").c_str(), newRoot = (Where("Y") + "\\moved").c_str();
    RemoveTree((LPCSTR)newRoot);
    Hashes before = MakeAlbums(oldRoot);
    SetRoot(oldRoot);
    WhenDialogShows([&](HWND d) {
        SetDlgItemTextA(PageOf(d, true), 102, newRoot);
        WhenDialogShows([&](HWND moved) {
            Click(GetDlgItem(moved, OPTIONS_ALBUMS_MOVE));
            SendMessageA(moved, WM_COMMAND, IDOK, 0);
        }, d);
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    }, Parent().m_hWnd);
    // Unlike OptionsRun, which stops at the dialog's answers, this call also carries out the
    // transfer, so the files can be checked once it returns.
    EXPECT_TRUE(RunOptions(&Parent()));
    EXPECT_EQ(RootInForce(), newRoot);
    Hashes atNew = AlbumsOf(newRoot);
    // The same nine files with the same bytes are at the new root and none at the old, so nothing
    // was lost or left double.
    EXPECT_EQ(atNew, before);
    EXPECT_TRUE(AlbumsOf(oldRoot).empty());
    RemoveTree(Where("C"));
    RemoveTree(Where("Y"));
}
