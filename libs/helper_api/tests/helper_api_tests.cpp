/*
 * Checks the helper functions against the real system: registry values, folder paths, message
 * texts, disk space, volume access and window classes. The tests work on live state, so those that
 * write to the registry or the disk use names with the process id, or save the user's values and
 * put them back. Many outputs are preset before a call, which shows whether a failed call left
 * them alone or a successful one replaced them. The two fixtures clean up after their tests; the
 * other tests do so in their last lines.
 */
#include <gtest/gtest.h>
#include <classlib/core.h>
#include <kemlwapi.h>
#include <string>

namespace {

// Passes the length along, so the comparison covers the whole string and not just the part before
// a null character.
std::string Str(const CString& s) { return std::string((LPCSTR)s, s.GetLength()); }

// INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it must be ruled out first
// or a missing path would pass as a folder.
bool IsFolder(const CString& path)
{
    DWORD attr = GetFileAttributesA(path);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

class Registry : public ::testing::Test {
protected:
    // Removes the key with its subkeys, so the Sub key written by the test goes too. The process
    // id in the name keeps runs at the same time apart.
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, m_key.c_str()); }
    std::string m_key = "Software\\KemLwapiTest\\" + std::to_string(GetCurrentProcessId());
};

TEST_F(Registry, ValuesRoundTrip)
{
    const char* key = m_key.c_str();
    DWORD number = 7;
    CString text("preset");
    // Missing key, then missing value: the presets stay.
    EXPECT_FALSE(KemGetRegValue(HKEY_CURRENT_USER, key, "Number", &number));
    EXPECT_FALSE(KemGetRegValue(HKEY_CURRENT_USER, key, "Text", text));
    // Creating the subkey also creates its parent, which still has no values. The next read
    // therefore meets an existing key with a missing value, where the first reads met no key.
    EXPECT_TRUE(KemSetRegValue(HKEY_CURRENT_USER, (m_key + "\\Sub").c_str(), "Other", 1u));
    EXPECT_FALSE(KemGetRegValue(HKEY_CURRENT_USER, key, "Number", &number));
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(Str(text), "preset");

    // A number above the signed range; it must come back with all 32 bits intact.
    EXPECT_TRUE(KemSetRegValue(HKEY_CURRENT_USER, key, "Number", 0xFFFFFFFEu));
    // Much longer than MAX_PATH, so a read through a fixed buffer of that size could not return it
    // whole.
    std::string longText(1000, 'x');
    EXPECT_TRUE(KemSetRegValue(HKEY_CURRENT_USER, key, "Text", longText.c_str()));
    EXPECT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, key, "Number", &number));
    EXPECT_EQ(number, 0xFFFFFFFEu);
    EXPECT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, key, "Text", text));
    EXPECT_EQ(Str(text), longText);
    // An empty string is a stored value: the read succeeds and replaces the long text, unlike the
    // read of a missing value.
    EXPECT_TRUE(KemSetRegValue(HKEY_CURRENT_USER, key, "Text", ""));
    EXPECT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, key, "Text", text));
    EXPECT_EQ(Str(text), "");

    // A value of the other type is not read.
    number = 7;
    text = "preset";
    EXPECT_FALSE(KemGetRegValue(HKEY_CURRENT_USER, key, "Text", &number));
    EXPECT_FALSE(KemGetRegValue(HKEY_CURRENT_USER, key, "Number", text));
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(Str(text), "preset");
}

TEST(FolderPath, EveryCode)
{
    CString program;
    ASSERT_TRUE(KemGetFolderPath(KEM_FOLDER_PROGRAM, program));
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // The expected folder ends before the last backslash: for C:\t\run.exe that is offset 4, which
    // gives C:\t.
    EXPECT_EQ(Str(program), std::string(self, strrchr(self, '\\') - self));

    CString key;
    ASSERT_TRUE(KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key));
    EXPECT_EQ(Str(key), "Software\\NORVANE\\Lumetra Duvuzo 4");

    for (int code : {KEM_FOLDER_INSTALL, KEM_FOLDER_DATA, KEM_FOLDER_ALBUMS,
                     KEM_FOLDER_MATERIALS, KEM_FOLDER_PRINT_TEMPLATES,
                     KEM_FOLDER_OVERLAY_TEMPLATES, KEM_FOLDER_CURRENT_ALBUM,
                     KEM_FOLDER_CALENDAR, KEM_FOLDER_CURRENT_FOLDER, KEM_FOLDER_ALBUM_ROOT}) {
        CString path;
        // The two ASSERT checks end the test on failure, so the indexing below them only sees a
        // path of at least three characters.
        ASSERT_TRUE(KemGetFolderPath(code, path)) << code;
        ASSERT_GT(path.GetLength(), 2) << code;
        EXPECT_EQ(path[1], ':') << code << " " << Str(path);
        EXPECT_NE(path[path.GetLength() - 1], '\\') << code << " " << Str(path);
    }
    CString data, root, albums, calendar;
    KemGetFolderPath(KEM_FOLDER_DATA, data);
    EXPECT_TRUE(IsFolder(data));
    KemGetFolderPath(KEM_FOLDER_ALBUM_ROOT, root);
    KemGetFolderPath(KEM_FOLDER_ALBUMS, albums);
    KemGetFolderPath(KEM_FOLDER_CALENDAR, calendar);
    EXPECT_EQ(Str(albums), Str(root) + "\\Album");
    EXPECT_EQ(Str(calendar), Str(root) + "\\Calendar");

    // Codes without a folder must fail and leave the caller's text untouched.
    for (int code : {1, 11, 16, -1}) {
        CString path("unchanged");
        EXPECT_FALSE(KemGetFolderPath(code, path)) << code;
        EXPECT_EQ(Str(path), "unchanged");
    }
}

TEST(FolderPath, WorkFolderExistsWhenHandedOut)
{
    CString work;
    ASSERT_TRUE(KemGetFolderPath(KEM_FOLDER_WORK, work));
    // This folder comes with its trailing backslash, unlike those in the loop of the test above;
    // the probe name below is appended to it directly.
    ASSERT_EQ(work[work.GetLength() - 1], '\\');
    // Only an empty folder can be removed. If it is gone, the next call has to create it again,
    // which the probe file then proves.
    RemoveDirectoryA(work);   // empty unless another program works there
    ASSERT_TRUE(KemGetFolderPath(KEM_FOLDER_WORK, work));
    CString file = work + "probe" + CString(std::to_string(GetCurrentProcessId()).c_str());
    // Closing the handle deletes the probe file, so the folder is left as it was found.
    HANDLE h = CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

TEST(FolderPath, CurrentChoicesFollowTheUserKey)
{
    const char* album = "Software\\NORVANE\\Lumetra Duvuzo 4\\Album";
    // These are the user's own settings. The two flags tell a missing value from an empty one,
    // which the restoring at the end depends on.
    CString savedAlbum, savedFolder;
    bool hadAlbum = KemGetRegValue(HKEY_CURRENT_USER, album, "CurrentAlbum", savedAlbum);
    bool hadFolder = KemGetRegValue(HKEY_CURRENT_USER, album, "CurrentFolder", savedFolder);

    KemSetRegValue(HKEY_CURRENT_USER, album, "CurrentAlbum", "C:\\Albums\\Trip");
    KemSetRegValue(HKEY_CURRENT_USER, album, "CurrentFolder", "C:\\Pictures");
    CString path;
    // From here on the checks are EXPECT and not ASSERT, so a failed one still reaches the lines
    // that restore the settings.
    EXPECT_TRUE(KemGetFolderPath(KEM_FOLDER_CURRENT_ALBUM, path));
    EXPECT_EQ(Str(path), "C:\\Albums\\Trip");
    EXPECT_TRUE(KemGetFolderPath(KEM_FOLDER_CURRENT_FOLDER, path));
    EXPECT_EQ(Str(path), "C:\\Pictures");

    // Empty: the defaults.
    KemSetRegValue(HKEY_CURRENT_USER, album, "CurrentAlbum", "");
    CString albums;
    KemGetFolderPath(KEM_FOLDER_ALBUMS, albums);
    EXPECT_TRUE(KemGetFolderPath(KEM_FOLDER_CURRENT_ALBUM, path));
    EXPECT_EQ(Str(path), Str(albums));

    // Values that were absent before are deleted; writing them back as empty strings would leave
    // the key different. Deleting needs a handle with KEY_SET_VALUE.
    HKEY hkey;
    RegOpenKeyExA(HKEY_CURRENT_USER, album, 0, KEY_SET_VALUE, &hkey);
    if (hadAlbum)
        KemSetRegValue(HKEY_CURRENT_USER, album, "CurrentAlbum", savedAlbum);
    else
        RegDeleteValueA(hkey, "CurrentAlbum");
    if (hadFolder)
        KemSetRegValue(HKEY_CURRENT_USER, album, "CurrentFolder", savedFolder);
    else
        RegDeleteValueA(hkey, "CurrentFolder");
    RegCloseKey(hkey);
}

// The data folder lies in the user's documents; here the shell folders of a
// user key of the test, so that the settings file is the test's own.
TEST(FolderPath, AlbumRootFollowsTheSettingsFile)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string pid = std::to_string(GetCurrentProcessId());
    // GetTempPathA ends its result with a backslash, so the name follows directly.
    std::string docs = std::string(temp) + "kemdocs." + pid;
    CreateDirectoryA(docs.c_str(), nullptr);
    std::string userKey = "Software\\KemLwapiTest\\user." + pid;
    HKEY user;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, userKey.c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &user, nullptr), ERROR_SUCCESS);
    for (const char* folders : {"User Shell Folders", "Shell Folders"})
        KemSetRegValue(user, (std::string("Software\\Microsoft\\Windows\\CurrentVersion\\"
                                          "Explorer\\") + folders).c_str(),
                       "Personal", docs.c_str());
    // From here on HKEY_CURRENT_USER means the test's key for this process, so lookups of the
    // documents folder find the entries just written.
    ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, user), ERROR_SUCCESS);

    CString data, root, albums;
    ASSERT_TRUE(KemGetFolderPath(KEM_FOLDER_DATA, data));
    EXPECT_EQ(Str(data), docs + "\\Lumetra Duvuzo");
    std::string ini = Str(data) + "\\lm.ini";
    struct { const char* migrate; const char* rootPath; std::string root; } cases[] = {
        {nullptr, nullptr, Str(data)},                    // no settings file
        {"0", "C:\\Other", Str(data)},
        {"1", "C:\\Photos\\Root\\", "C:\\Photos\\Root"},
        {"1", "", Str(data)},
        {"2", "D:\\", "D:"},
    };
    for (const auto& c : cases) {
        // Starts each case without the file, so no setting of the case before is left over. The
        // first case then runs with no file at all.
        DeleteFileA(ini.c_str());
        if (c.migrate) {
            // This call creates a missing file but not its folder, so the data folder has to exist
            // by now.
            WritePrivateProfileStringA("Album", "Migrate", c.migrate, ini.c_str());
            WritePrivateProfileStringA("Album", "RootPath", c.rootPath, ini.c_str());
        }
        ASSERT_TRUE(KemGetFolderPath(KEM_FOLDER_ALBUM_ROOT, root));
        EXPECT_EQ(Str(root), c.root) << (c.migrate ? c.migrate : "none");
        ASSERT_TRUE(KemGetFolderPath(KEM_FOLDER_ALBUMS, albums));
        EXPECT_EQ(Str(albums), c.root + "\\Album");
    }

    // The override must end before the key is deleted: userKey is a path below the real user key,
    // and would otherwise be looked up inside the test's own.
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(user);
    RegDeleteTreeA(HKEY_CURRENT_USER, userKey.c_str());
    // Goes from the inside out, since RemoveDirectoryA takes only empty folders.
    DeleteFileA(ini.c_str());
    RemoveDirectoryA(Str(data).c_str());
    RemoveDirectoryA(docs.c_str());
}

TEST(ErrorText, SystemMessages)
{
    CString text("preset");
    EXPECT_GT(KemFormatMessage(text, ERROR_NOT_READY), 0u);
    ASSERT_FALSE(text.IsEmpty());
    char last = text[text.GetLength() - 1];
    EXPECT_TRUE(last != '\n' && last != '\r') << Str(text);
    // Bit 29 is set, which marks codes defined by applications, so the system has no text for this
    // one. The text of the call before must be cleared, not kept.
    EXPECT_EQ(KemFormatMessage(text, 0xE0001234), 0u);
    EXPECT_TRUE(text.IsEmpty());
}

class DiskSpace : public ::testing::Test {
protected:
    // Builds a tree with one file at the top and one in a subfolder, 1000 and 2345 bytes. A walk
    // that stopped at the top level would report 1000 instead of 3345.
    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        m_root = std::string(temp) + "kemspace." + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(m_root.c_str(), nullptr);
        CreateDirectoryA((m_root + "\\src").c_str(), nullptr);
        CreateDirectoryA((m_root + "\\src\\sub").c_str(), nullptr);
        Write(m_root + "\\src\\a.bin", 1000);
        Write(m_root + "\\src\\sub\\b.bin", 2345);
    }
    void TearDown() override
    {
        // Files go first and then the folders from the inside out, as a folder must be empty to be
        // removed.
        DeleteFileA((m_root + "\\src\\sub\\b.bin").c_str());
        DeleteFileA((m_root + "\\src\\a.bin").c_str());
        RemoveDirectoryA((m_root + "\\src\\sub").c_str());
        RemoveDirectoryA((m_root + "\\src").c_str());
        RemoveDirectoryA(m_root.c_str());
    }
    static void Write(const std::string& path, DWORD size)
    {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        std::string bytes(size, 'k');
        DWORD done;
        WriteFile(h, bytes.data(), size, &done, nullptr);
        CloseHandle(h);
    }
    std::string m_root;
};

TEST_F(DiskSpace, CopyMoveAndErrors)
{
    std::string src = m_root + "\\src";
    std::string dest = m_root + "\\not\\yet";   // measured at its parent
    // Presets that no successful call can leave behind.
    __int64 freeBytes = -1, needed = -1;
    ASSERT_TRUE(KemGetDiskSpace(dest.c_str(), src.c_str(), &freeBytes, &needed, 0));
    EXPECT_GT(freeBytes, 0);
    EXPECT_EQ(needed, 3345);
    ASSERT_TRUE(KemGetDiskSpace(dest.c_str(), src.c_str(), &freeBytes, &needed, 1));
    EXPECT_EQ(needed, 0);   // same volume: renamed, not copied

    // Clears the error, so the code checked below must come from this call.
    SetLastError(0);
    EXPECT_FALSE(KemGetDiskSpace(dest.c_str(), (m_root + "\\missing").c_str(),
                                 &freeBytes, &needed, 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(KemGetDiskSpace(dest.c_str(), src.c_str(), nullptr, &needed, 0));
}

TEST(DeviceAccess, ReadyAndMissingVolumes)
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    EXPECT_TRUE(KemDeviceQueryAccess(windows));
    // Only the root of the volume is asked, so a folder that does not exist makes no difference.
    EXPECT_TRUE(KemDeviceQueryAccess((std::string(windows) + "\\no\\such\\folder").c_str()));
    // A drive letter that is not mapped.
    DWORD drives = GetLogicalDrives();
    // Bit 0 stands for drive A, so P is bit 15 and W bit 22. The first clear bit in that range
    // gives the letter; with all eight in use the ASSERT below ends the test.
    char letter = 0;
    for (char c = 'P'; c <= 'W' && !letter; ++c)
        if (!(drives & (1u << (c - 'A'))))
            letter = c;
    ASSERT_NE(letter, 0);
    std::string missing = std::string(1, letter) + ":\\folder";
    SetLastError(0);
    EXPECT_FALSE(KemDeviceQueryAccess(missing.c_str()));
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_FALSE(KemDeviceQueryAccess(""));
}

TEST(WindowClass, RegisteredOnceAndAcceptedAgain)
{
    HINSTANCE inst = GetModuleHandleA(nullptr);
    HICON icon = LoadIcon(nullptr, IDI_APPLICATION);
    HCURSOR cross = LoadCursor(nullptr, IDC_CROSS);
    HBRUSH brush = (HBRUSH)GetStockObject(WHITE_BRUSH);
    // The size must be set before GetClassInfoExA is given the structure.
    WNDCLASSEXA wc = {sizeof(wc)};

    ASSERT_TRUE(KemRegisterClass("KemTestPlain", inst, DefWindowProcA, CS_DBLCLKS,
                                 nullptr, nullptr, nullptr));
    // The same name again must succeed, although Windows itself refuses a second registration.
    EXPECT_TRUE(KemRegisterClass("KemTestPlain", inst, DefWindowProcA, CS_DBLCLKS,
                                 nullptr, nullptr, nullptr));
    ASSERT_TRUE(GetClassInfoExA(inst, "KemTestPlain", &wc));
    EXPECT_EQ(wc.style, (UINT)CS_DBLCLKS);
    EXPECT_EQ(wc.hCursor, LoadCursor(nullptr, IDC_ARROW));

    // Icon, brush, small icon.
    ASSERT_TRUE(KemRegisterClass("KemTestIcon", inst, DefWindowProcA, 0, icon, brush, icon));
    ASSERT_TRUE(GetClassInfoExA(inst, "KemTestIcon", &wc));
    EXPECT_EQ(wc.hIcon, icon);
    EXPECT_EQ(wc.hbrBackground, brush);
    // Cursor, brush, icon.
    ASSERT_TRUE(KemRegisterClass("KemTestCursor", inst, DefWindowProcA, 0, cross, brush, icon));
    // Here the third handle has to arrive as the main icon, not as the small one.
    ASSERT_TRUE(GetClassInfoExA(inst, "KemTestCursor", &wc));
    EXPECT_EQ(wc.hCursor, cross);
    EXPECT_EQ(wc.hIcon, icon);
}

} // namespace
