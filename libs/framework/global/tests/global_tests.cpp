// The framework's free functions: roots of paths, file titles, pixel
// turning, the version text, the first start of a user, the volume, the
// shell delete and the wait cursor's dropping of input.
#include <gtest/gtest.h>
#include <kemuifrw.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <string.h>
#include <string>
#include <vector>

// A root ends in a backslash, even where the share was given without one, and keeps the letter
// case of the path. A drive without a backslash or a server without a share has no root.
TEST(GlobalFunctions, PathRoots)
{
    struct Case {
        const char* path;
        const char* root;   // null: FALSE
    } cases[] = {
        {"C:\\Pictures\\a.jpg", "C:\\"},
        {"d:\\", "d:\\"},
        {"\\\\srv\\photos\\2003\\a.jpg", "\\\\srv\\photos\\"},
        {"\\\\srv\\photos", "\\\\srv\\photos\\"},
        {"\\\\srv", nullptr},
        {"\\\\srv\\", nullptr},
        {"Pictures\\a.jpg", nullptr},
        {"C:", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        char root[MAX_PATH] = "";
        EXPECT_EQ(KemPathStripToRoot(c.path, root), c.root != nullptr) << c.path;
        if (c.root) {
            EXPECT_STREQ(root, c.root) << c.path;
        }
    }
    // 3 + 260 characters: the path has a plain root, but it does not fit a MAX_PATH buffer and
    // must be refused.
    std::string longPath = "C:\\" + std::string(MAX_PATH, 'a');
    char root[MAX_PATH];
    EXPECT_FALSE(KemPathStripToRoot(longPath.c_str(), root));
}

// The title is cleaned in place even when it is then refused: a pair of quotes around a blank ends
// as an empty string and FALSE, while a lone quote is left standing and refused as it is.
TEST(GlobalFunctions, FileTitles)
{
    struct Case {
        const char* title;
        const char* cleaned;
        BOOL valid;
    } cases[] = {
        {"  \"Trip 2003\"  ", "Trip 2003", TRUE},
        {"a:b", "a:b", FALSE},
        {"  ", "", FALSE},
        {"\" \"", "", FALSE},
        {"\"", "\"", FALSE},
        {"x?", "x?", FALSE},
        {"a/b", "a/b", FALSE},
        {"a\\b", "a\\b", FALSE},
        {"<a>", "<a>", FALSE},
        {"a*", "a*", FALSE},
        {"a|b", "a|b", FALSE},
        {"Holiday", "Holiday", TRUE},
    };
    for (const Case& c : cases) {
        CString title = c.title;
        EXPECT_EQ(KemIsValidFileTitle(&title), c.valid) << c.title;
        EXPECT_STREQ(title, c.cleaned) << c.title;
    }
    CString sixty(std::string(60, 'a').c_str()), sixtyOne(std::string(61, 'a').c_str());
    EXPECT_TRUE(KemIsValidFileTitle(&sixty));
    EXPECT_FALSE(KemIsValidFileTitle(&sixtyOne));
}

namespace {

// Pixels of `bytes` each whose first byte is a letter, rows 4-byte aligned;
// `rows` lists the rows from the top, stored bottom-up unless topDown.
std::vector<BYTE> Letters(const std::vector<std::string>& rows, int bytes, bool topDown)
{
    int w = (int)rows[0].size(), h = (int)rows.size();
    // Rounds a row up to 4 bytes: 3 pixels of 3 bytes take 9 and become 12, 2 pixels take 6 and
    // become 8. The width comes from the first row, so the rows must be equally long.
    int row = (w * bytes + 3) / 4 * 4;
    std::vector<BYTE> bits(row * h, 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* p = &bits[(topDown ? y : h - 1 - y) * row + x * bytes];
            // The bytes of a pixel count up from its letter, A being 65, 66, 67, so a pixel torn
            // apart or shifted by a byte shows.
            for (int k = 0; k < bytes; ++k)
                p[k] = (BYTE)(rows[y][x] + k);
        }
    return bits;
}

}  // namespace

// Every Exif orientation, in both row orders and both pixel sizes: the
// stored picture ABC/DEF shown upright.
TEST(GlobalFunctions, RotateBitsByOrientation)
{
    const std::vector<std::string> stored = {"ABC", "DEF"};
    // Indexed by orientation, with entry 0 unused. For 6 the first upright row reads the stored
    // left column from the bottom up, which gives DA.
    const std::vector<std::string> upright[9] = {
        {}, {"ABC", "DEF"}, {"CBA", "FED"}, {"FED", "CBA"}, {"DEF", "ABC"},
        {"AD", "BE", "CF"}, {"DA", "EB", "FC"}, {"FC", "EB", "DA"}, {"CF", "BE", "AD"},
    };
    for (int bytes : {3, 4})
        for (bool topDown : {false, true})
            for (int o = 1; o <= 8; ++o) {
                const std::vector<std::string>& want = upright[o];
                // The header carries the upright size: for 5 to 8 it is 2 x 3 while the stored
                // picture stays 3 x 2, so at 24 bits source rows take 12 bytes and destination
                // rows 8.
                int w = (int)want[0].size(), h = (int)want.size();
                BITMAPINFOHEADER header = {sizeof header, w, topDown ? -h : h, 1, (WORD)(bytes * 8)};
                std::vector<BYTE> source = Letters(stored, bytes, topDown);
                std::vector<BYTE> dest(Letters(want, bytes, topDown).size(), 0);
                EXPECT_TRUE(KemRotateBits(dest.data(), &header, source.data(), o));
                int row = (w * bytes + 3) / 4 * 4;
                std::string got;
                for (int y = 0; y < h; ++y) {
                    if (y)
                        got += '/';
                    for (int x = 0; x < w; ++x) {
                        const BYTE* p = &dest[(topDown ? y : h - 1 - y) * row + x * bytes];
                        got += (char)p[0];
                        EXPECT_EQ(p[bytes - 1], (BYTE)(p[0] + bytes - 1));   // the whole pixel moves
                    }
                }
                std::string expected;
                for (size_t y = 0; y < want.size(); ++y)
                    expected += (y ? "/" : "") + want[y];
                EXPECT_EQ(got, expected) << "orientation " << o << (topDown ? " top-down" : " bottom-up") << ", "
                                         << bytes * 8 << " bits";
            }
}

TEST(GlobalFunctions, VersionText)
{
    CString text, format;
    EXPECT_TRUE(KemGetVersionString(text));
    KemGetString(20005, format);
    CString expected;
    expected.Format(format, "4.0.0.1");
    EXPECT_EQ(text, expected);
}

namespace {

CString Key()
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    return key;
}

// Sets the machine's installation id for the life of the object.
class MachineId {
public:
    explicit MachineId(const char* id)
    {
        // Read before it is overwritten; m_had tells a value that was missing from one that was
        // empty, so the destructor knows whether to restore or delete.
        m_had = KemGetRegValue(HKEY_LOCAL_MACHINE, Key(), "id", m_old);
        KemSetRegValue(HKEY_LOCAL_MACHINE, Key(), "id", id);
    }
    ~MachineId()
    {
        if (m_had)
            KemSetRegValue(HKEY_LOCAL_MACHINE, Key(), "id", m_old);
        else
            RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, Key(), "id");
    }

private:
    bool m_had;
    CString m_old;
};

}  // namespace

TEST(GlobalFunctions, FirstStartResetsTheUserOnce)
{
    // The user's id differs from the machine's, which makes this a first start. The object must
    // outlive both starts, or the second would see another machine id.
    MachineId machine("TEST-INSTALL-2");
    KemSetRegValue(HKEY_CURRENT_USER, Key(), "id", "TEST-INSTALL-1");
    KemSetRegValue(HKEY_CURRENT_USER, Key(), "Placement", "1 2 3 4 1");
    KemSetRegValue(HKEY_CURRENT_USER, Key(), "Startup", (DWORD)1900);
    KemSetRegValue(HKEY_CURRENT_USER, Key() + "\\Album", "SortType", (DWORD)5);

    EXPECT_TRUE(KemInitializeLM4());
    CString value;
    EXPECT_FALSE(KemGetRegValue(HKEY_CURRENT_USER, Key(), "Placement", value));
    DWORD number = 0;
    EXPECT_FALSE(KemGetRegValue(HKEY_CURRENT_USER, Key(), "Startup", &number));
    ASSERT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, Key(), "id", value));
    EXPECT_STREQ(value, "TEST-INSTALL-2");
    ASSERT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, Key() + "\\Album", "SortType", &number));
    EXPECT_EQ(number, 1u);
    ASSERT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, Key() + "\\Album", "AlbumType", &number));
    EXPECT_EQ(number, 0u);
    CString albums;
    KemGetFolderPath(KEM_FOLDER_ALBUMS, albums);
    ASSERT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, Key() + "\\Album", "CurrentAlbum", value));
    EXPECT_EQ(value, albums);
    // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would also accept a
    // missing folder.
    DWORD attr = GetFileAttributesA(albums);
    EXPECT_TRUE(attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY));

    // The second start of the same installation keeps the user's values.
    KemSetRegValue(HKEY_CURRENT_USER, Key(), "Placement", "1 2 3 4 1");
    EXPECT_TRUE(KemInitializeLM4());
    EXPECT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, Key(), "Placement", value));
    RegDeleteKeyValueA(HKEY_CURRENT_USER, Key(), "Placement");
}

TEST(GlobalFunctions, VolumeLevel)
{
    // Without a stored value the level is 100; the delete keeps an earlier one from deciding the
    // result.
    RegDeleteKeyValueA(HKEY_CURRENT_USER, Key(), "Volume");
    EXPECT_EQ(KemGetSoundVolumeLevel(), 100);
    KemSetRegValue(HKEY_CURRENT_USER, Key(), "Volume", (DWORD)40);
    EXPECT_EQ(KemGetSoundVolumeLevel(), 40);
    RegDeleteKeyValueA(HKEY_CURRENT_USER, Key(), "Volume");
}

TEST(GlobalFunctions, DeleteGoesSilently)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    char file[MAX_PATH];
    GetTempFileNameA(folder, "kfw", 0, file);
    // Two extra zero bytes leave room for the double null that must end pFrom, however long the
    // path is.
    char from[MAX_PATH + 2] = {};
    strcpy(from, file);
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from;
    op.fFlags = 0;   // would ask; the function sets its own flags
    EXPECT_EQ(KemSHFileOperation(&op), 0);
    EXPECT_EQ(op.fFlags, FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT);
    EXPECT_EQ(GetFileAttributesA(file), INVALID_FILE_ATTRIBUTES);
}

TEST(GlobalFunctions, TemporaryFilesInAFolder)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // A folder of 200 characters, far more than 260 bytes where a character
    // takes two; in other code pages an ASCII one of the same length.
    std::string folder = std::string(temp) + "kfwtemp";
    // The second byte equals an ASCII backslash, so a search for separators byte by byte would
    // stop inside a name.
    std::string unit = GetACP() == 932 ? "\x95\x5C" : "t";
    CreateDirectoryA(folder.c_str(), nullptr);
    // CreateDirectoryA makes only the last folder of a path, hence one level at a time. Three
    // levels add 3 x 56 = 168 characters, or 3 x 111 = 333 bytes when a character takes two.
    for (int level = 0; level < 3; ++level) {
        folder += "\\";
        for (int i = 0; i < 55; ++i)
            folder += unit;
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    CString first, second;
    // Of the prefix only three characters count, so abcd and abc lead to names of the same form,
    // and a closing backslash on the folder must not be doubled.
    ASSERT_TRUE(KemCreateTempFileIn(folder.c_str(), "abcd", first));
    ASSERT_TRUE(KemCreateTempFileIn((folder + "\\").c_str(), "abc", second));
    EXPECT_STRNE(first, second);
    for (const CString& path : {first, second}) {
        std::string p = (LPCSTR)path;
        EXPECT_EQ(p.compare(0, folder.size() + 4, folder + "\\abc"), 0) << p;
        EXPECT_EQ(p.size(), folder.size() + 12) << p;   // "\abcXXXX.tmp"
        WIN32_FILE_ATTRIBUTE_DATA a;
        ASSERT_TRUE(GetFileAttributesExA(p.c_str(), GetFileExInfoStandard, &a)) << p;
        EXPECT_EQ(a.nFileSizeLow, 0u);
        DeleteFileA(p.c_str());
    }
    CString none;
    EXPECT_FALSE(KemCreateTempFileIn((folder + "\\missing").c_str(), "abc", none));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(KemCreateTempFileIn("", "abc", none));
    // A folder must be empty to be removed, so the deepest goes first. Each round cuts one name
    // and its backslash, 56 bytes or 111.
    for (int level = 0; level < 3; ++level) {
        RemoveDirectoryA(folder.c_str());
        folder = folder.substr(0, folder.size() - 55 * unit.size() - 1);
    }
    RemoveDirectoryA(folder.c_str());
}

namespace {

struct Counter : CWnd {
    int keys = 0, clicks = 0, others = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYDOWN || message == WM_CHAR)
            ++keys;
        else if (message == WM_LBUTTONDOWN)
            ++clicks;
        else if (message == WM_APP + 5)
            ++others;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

TEST(GlobalFunctions, WaitCursorDropsInputMadeMeanwhile)
{
    Counter w;
    ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), "counter", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    {
        // The block ends the object's life before the counters are checked: its destructor drops
        // the waiting key and click. The test runs no message loop, so the WM_APP message can be
        // counted only because the wait cursor delivers it.
        CKemWaitCursor wait;
        w.PostMessage(WM_KEYDOWN, 'A', 0);
        w.PostMessage(WM_LBUTTONDOWN, 0, 0);
        w.PostMessage(WM_APP + 5, 0, 0);
    }
    EXPECT_EQ(w.keys, 0);
    EXPECT_EQ(w.clicks, 0);
    EXPECT_EQ(w.others, 1);
    w.DestroyWindow();
}

namespace {

// Creates the file empty, or empties it, and closes it at once so that others can open it. The
// names share one folder, which lets a sound find its picture by title.
std::string TempFile(const char* name)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string dir = std::string(folder) + "kemfrw-media";
    CreateDirectoryA(dir.c_str(), nullptr);
    std::string path = dir + "\\" + name;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(f);
    return path;
}

}  // namespace

// The test folder's import plug-ins take ".tsa" pictures (every one with
// the Exif orientation 6), ".tss" sounds and ".wav" sounds.
TEST(GlobalFunctions, ThumbnailsTurnedUprightAndLinkedSounds)
{
    std::string picture = TempFile("IMG_0001.tsa");
    // With fast at 0 the result is a DIB section that GetObject can measure and DeleteObject
    // frees; the fast way returns global memory instead.
    HBITMAP thumb = KemGetThumbnail(picture.c_str(), CSize(160, 120), 0);
    ASSERT_NE(thumb, nullptr);
    BITMAP bm = {};
    GetObject(thumb, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 160);   // read as 120 x 160 and turned
    EXPECT_EQ(bm.bmHeight, 120);
    DeleteObject(thumb);
    // An empty path is turned away before the import manager is asked; a text file reaches it and
    // is of no supported kind.
    EXPECT_EQ(KemGetThumbnail("", CSize(160, 120), 0), nullptr);
    EXPECT_EQ(KemGetThumbnail(TempFile("note.txt").c_str(), CSize(160, 120), 0), nullptr);

    std::string sound = TempFile("IMG_0001.tss");
    // Looks for IMG_0001.* beside the sound and finds the .tsa picture. The next sound has no
    // picture under its title, and the picture itself fails as it is no sound.
    EXPECT_TRUE(KemIsLinkSound(sound.c_str()));
    EXPECT_FALSE(KemIsLinkSound(TempFile("alone.tss").c_str()));
    EXPECT_FALSE(KemIsLinkSound(picture.c_str()));
    // A picture's linked sound is the ".wav" of its title.
    std::string wave = TempFile("IMG_0001.wav");
    EXPECT_TRUE(KemImageHasLinkSound(picture.c_str()));
    // The .wav is there for this title too, so what fails here is the demand that the path itself
    // be a picture.
    EXPECT_FALSE(KemImageHasLinkSound(sound.c_str()));
    DeleteFileA(wave.c_str());
    EXPECT_FALSE(KemImageHasLinkSound(picture.c_str()));
}
