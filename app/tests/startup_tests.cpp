// The start-up steps that need no launcher: the required outside files,
// the work folder that may be deleted, web addresses, the movie toolbox's
// version and the command line.
#include <gtest/gtest.h>
#include "launcher.h"
#include <kemlwapi.h>
#include <string>
#include <vector>

namespace {

// The registry path, asked for through the same folder call as the directories; the command line
// test uses it below HKEY_CURRENT_USER.
CString Key()
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    return key;
}

// GetTempPathA ends its path with a backslash, so the name is appended directly; the result has
// none, and callers add it. A folder left by an earlier run is used again with what it holds,
// because the failure of CreateDirectoryA is ignored.
std::string TempFolder(const char* name)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// CREATE_ALWAYS empties a file that exists. The handle allows no sharing, so it is closed at once
// to let the code under test open or delete the file.
void Touch(const std::string& path)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(f);
}

}  // namespace

TEST(Startup, MissingNecessaryFilesAreNamedInOrder)
{
    std::string folder = TempFolder("kem-necessary");
    CreateDirectoryA((folder + "\\Plugins").c_str(), nullptr);
    const char* names[] = {"EPPIM2.DLL", "EpExifUtil.dll", "EpTiffUtil.dll", "Plugins\\speechcore.dll",
                           "Plugins\\ijl15.dll", "Plugins\\camlink.dll"};
    // Creating the whole set first also puts back what an earlier run deleted.
    for (const char* n : names)
        Touch(folder + "\\" + n);
    EXPECT_TRUE(MissingNecessaryFiles(folder.c_str()).empty());

    DeleteFileA((folder + "\\Plugins\\ijl15.dll").c_str());
    EXPECT_EQ(MissingNecessaryFiles(folder.c_str()), std::vector<std::string>{"Plugins\\ijl15.dll"});
    DeleteFileA((folder + "\\EPPIM2.DLL").c_str());
    DeleteFileA((folder + "\\Plugins\\camlink.dll").c_str());
    // The names come in the order of the table above, not in that of deletion: ijl15.dll went
    // first, yet it stands second.
    std::vector<std::string> expected = {"EPPIM2.DLL", "Plugins\\ijl15.dll", "Plugins\\camlink.dll"};
    EXPECT_EQ(MissingNecessaryFiles(folder.c_str()), expected);

    // The program folder as it is built holds every one of them.
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    // The text up to the last backslash is the program's folder, so C:\out\tests\x.exe gives
    // C:\out\tests\..\bin.
    std::string bin = std::string(exe, strrchr(exe, '\\')) + "\\..\\bin";
    EXPECT_TRUE(MissingNecessaryFiles(bin.c_str()).empty());
}

TEST(Startup, OnlyTheWorkFolderMayBeDeleted)
{
    CString work, data, install;
    // Most cases and the deletion below are built on this path, so the test ends here without it.
    ASSERT_TRUE(KemGetFolderPath(KEM_FOLDER_WORK, work));
    KemGetFolderPath(KEM_FOLDER_DATA, data);
    KemGetFolderPath(KEM_FOLDER_INSTALL, install);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    struct Case {
        CString path;
        bool ok;
    } cases[] = {
        {work, true},
        {"", false},
        {"C:\\", false},
        {work.Left(work.GetLength() - 1), false},   // no trailing backslash
        {temp, false},                              // the temporary folder itself
        {CString(temp) + "..\\", false},
        {CString(temp) + "a\\..\\..\\", false},
        {data + "\\", false},
        {data + "\\Work\\", true},
        {install + "\\", false},
        {"C:\\windows\\", false},
        {"\\\\srv\\share\\", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDeletableWorkFolder(c.path), c.ok) << (const char*)c.path;

    // Deleting takes the folder with what it holds; a missing one is no error.
    std::string inside = std::string(work) + "left-over.tmp";
    Touch(inside);
    // A subfolder beside the file makes the deletion deal with both kinds of entry.
    CreateDirectoryA((std::string(work) + "movie").c_str(), nullptr);
    EXPECT_EQ(DeleteWorkFolder(), 0);
    EXPECT_EQ(GetFileAttributesA(inside.c_str()), INVALID_FILE_ATTRIBUTES);
    // The trailing backslash is cut off to ask about the folder itself.
    EXPECT_EQ(GetFileAttributesA(work.Left(work.GetLength() - 1)), INVALID_FILE_ATTRIBUTES);
}

// The scheme counts in either case, something must follow the slashes, and a blank or a leading
// quote spoils the address.
TEST(Startup, WebAddresses)
{
    struct Case {
        const char* address;
        bool ok;
    } cases[] = {
        {"https://www.norvane.example/lumetra/", true}, {"http://example.org", true}, {"HTTPS://X.EXAMPLE", true},
        {"file:///c:/windows/system32/calc.exe", false}, {"C:\\windows\\notepad.exe", false},
        {"https://", false}, {"http://a b", false}, {"javascript:alert(1)", false}, {"", false},
        {"\"https://x\" -arg", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWebAddress(c.address), c.ok) << c.address;
    EXPECT_FALSE(IsWebAddress(nullptr));
}

TEST(Startup, MovieToolboxVersion)
{
    EXPECT_TRUE(CheckQuickTimeVersion(TRUE));
}

TEST(Startup, CommandLineSchedulesTheViewOfAnExistingFile)
{
    CString album = Key() + "\\Album";
    // The values outlast a run in the user's registry. Old ones could satisfy the first checks
    // without ParseParam writing anything, and would fail the later ones that expect none.
    auto clear = [&] {
        for (const char* v : {"BrowseOrView", "AlbumType", "CurrentFolder", "SelectFile"})
            RegDeleteKeyValueA(HKEY_CURRENT_USER, album, v);
        RegDeleteKeyValueA(HKEY_CURRENT_USER, Key(), "RunOnce");
    };
    std::string folder = TempFolder("kem-cmdline");
    std::string picture = folder + "\\IMG_0001.JPG";
    Touch(picture);

    clear();
    CLauncherCommandLineInfo info;
    // This parameter is not the last, so only the picture given after it may decide the values.
    info.ParseParam("C:\\first.jpg", FALSE, FALSE);
    info.ParseParam(picture.c_str(), FALSE, TRUE);
    CString text;
    DWORD number = 0;
    ASSERT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, album, "CurrentFolder", text));
    // The folder is stored with its trailing backslash, the file name apart from it.
    EXPECT_EQ(std::string(text), folder + "\\");
    ASSERT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, album, "SelectFile", text));
    EXPECT_STREQ(text, "IMG_0001.JPG");
    ASSERT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, album, "BrowseOrView", &number));
    EXPECT_EQ(number, 1u);
    ASSERT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, album, "AlbumType", &number));
    EXPECT_EQ(number, 1u);
    ASSERT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, Key(), "RunOnce", &number));
    EXPECT_EQ(number, 1900u);

    // A parameter that names nothing, or one that is not the last, writes nothing.
    clear();
    info.ParseParam((folder + "\\missing.jpg").c_str(), FALSE, TRUE);
    // This picture exists, so only its place and its being a switch can keep it from being
    // written.
    info.ParseParam(picture.c_str(), TRUE, FALSE);
    EXPECT_FALSE(KemGetRegValue(HKEY_CURRENT_USER, album, "CurrentFolder", text));
    EXPECT_FALSE(KemGetRegValue(HKEY_CURRENT_USER, Key(), "RunOnce", &number));
    clear();
}
