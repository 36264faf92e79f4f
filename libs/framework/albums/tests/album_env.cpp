/*
 * Builds and removes the registry key, scratch folder and album tree that a test works in. Open
 * must run first: it redirects the user's registry root and only then asks the library for its
 * album and calendar roots, which the tree helpers build on. Paths given to the file helpers go
 * through Path, so a relative name lands in the scratch folder. Close undoes the redirection
 * before it deletes the key and the folder. Loading the plug-ins is separate from this and happens
 * once per process, with its first measurement kept in two static variables.
 */
#include "album_env.h"
#include <gtest/gtest.h>

std::string Str(const CString& s)
{
    return std::string((LPCSTR)s);
}

// The queue is emptied at least once, even for 0 ms. The signed difference in the loop condition
// keeps the wait right when the tick count wraps: with end at 0x10 and the clock at 0xFFFFFFF0 it
// gives 32 ms to go.
void Pump(DWORD ms)
{
    DWORD end = GetTickCount() + ms;
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(1);
    } while ((int)(end - GetTickCount()) > 0);
}

// Stays 2 until LoadTestPlugins has stored the real answer.
static int s_beforeLoad = 2;
static DWORD s_beforeLoadMs = 0;

void LoadTestPlugins()
{
    static CPlgSupervisor* sv = nullptr;
    if (!sv) {
        // What a media test answers before the plug-ins exist, and how fast.
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        std::string dir = std::string(temp) + "kemalbums.early." + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(dir.c_str(), nullptr);
        HANDLE h = CreateFileA((dir + "\\a.tsa").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(h);
        DWORD start = GetTickCount();
        // This has to come before InitPluginManager, because the state without plug-ins cannot be
        // had again in this process.
        s_beforeLoad = KemFolderHasMedia(dir.c_str(), 50);
        s_beforeLoadMs = GetTickCount() - start;
        AlbumEnv::RemoveTree(dir);
        sv = CPlgSupervisor::GetInstance();
        sv->InitPluginManager();
    }
}

int MediaAnswerBeforeLoad(DWORD* ms)
{
    *ms = s_beforeLoadMs;
    return s_beforeLoad;
}

void AlbumEnv::Open()
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The process id keeps parallel runs apart, and the tick count separates the tests within one
    // process.
    std::string pid = std::to_string(GetCurrentProcessId()) + "." + std::to_string(GetTickCount());
    scratch = std::string(temp) + "kemalbums." + pid;
    CreateDirectoryA(scratch.c_str(), nullptr);
    std::string docs = scratch + "\\docs";
    CreateDirectoryA(docs.c_str(), nullptr);
    userKey = "Software\\KemAlbumTest\\user." + pid;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, userKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &user, nullptr), ERROR_SUCCESS);
    // These values are written through the key's own handle, before the override. KemGetFolderPath
    // is called after it, when HKEY_CURRENT_USER already means this key.
    for (const char* folders : {"User Shell Folders", "Shell Folders"})
        KemSetRegValue(user, (std::string("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\") + folders).c_str(),
                       "Personal", docs.c_str());
    ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, user), ERROR_SUCCESS);
    CString a, c;
    ASSERT_TRUE(KemGetFolderPath(KEM_FOLDER_ALBUMS, a));
    ASSERT_TRUE(KemGetFolderPath(KEM_FOLDER_CALENDAR, c));
    albums = Str(a);
    calendar = Str(c);
    CreateDirectoryA(albums.c_str(), nullptr);
    CreateDirectoryA(calendar.c_str(), nullptr);
}

void AlbumEnv::Close()
{
    // The override goes first; otherwise userKey would be looked up below the test key itself and
    // the real key would stay. The checks on user and scratch let Close run after an Open that
    // stopped halfway.
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    if (user)
        RegCloseKey(user);
    user = nullptr;
    RegDeleteTreeA(HKEY_CURRENT_USER, userKey.c_str());
    if (!scratch.empty())
        RemoveTree(scratch);
}

std::string AlbumEnv::Path(const std::string& p) const
{
    return p.size() > 1 && p[1] == ':' ? p : scratch + "\\" + p;
}

void AlbumEnv::Folder(const std::string& p, int type)
{
    std::string full = Path(p);
    // The search starts behind the drive's "C:\" and creates each parent in turn: C:\T\a\b makes
    // C:\T, then C:\T\a, and the last folder follows below. Folders that exist already make the
    // call fail harmlessly. Only the last folder gets the type.
    for (size_t i = full.find('\\', 3); i != std::string::npos; i = full.find('\\', i + 1))
        CreateDirectoryA(full.substr(0, i).c_str(), nullptr);
    CreateDirectoryA(full.c_str(), nullptr);
    if (type >= 0) {
        ASSERT_TRUE(KemSetAlbumType(full.c_str(), (UINT)type)) << full;
    }
}

void AlbumEnv::File(const std::string& p, const std::string& bytes, DWORD attributes)
{
    std::string full = Path(p);
    // The parent folder must exist, since nothing here creates it.
    HANDLE h = CreateFileA(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << full;
    DWORD done;
    WriteFile(h, bytes.data(), (DWORD)bytes.size(), &done, nullptr);
    CloseHandle(h);
    if (attributes)
        SetFileAttributesA(full.c_str(), attributes);
}

bool AlbumEnv::Exists(const std::string& p) const
{
    return GetFileAttributesA(Path(p).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A missing file and an empty one both give an empty string; Exists tells them apart.
std::string AlbumEnv::Read(const std::string& p) const
{
    std::string out;
    HANDLE h = CreateFileA(Path(p).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return out;
    char buf[65536];
    DWORD n;
    while (ReadFile(h, buf, sizeof(buf), &n, nullptr) && n)
        out.append(buf, n);
    CloseHandle(h);
    return out;
}

void AlbumEnv::Group(const std::string& name, const std::vector<std::string>& list)
{
    Folder(albums + "\\" + name, KEM_ALBUMTYPE_GROUP);
    for (const std::string& a : list)
        Folder(albums + "\\" + name + "\\" + a, KEM_ALBUMTYPE_ALBUM);
}

void AlbumEnv::Day(int y, int m, int d, bool withMedia)
{
    CString day;
    ASSERT_TRUE(KemCreateCalendarAlbum(calendar.c_str(), y, m, d, day));
    if (withMedia)
        File(Str(day) + "\\IMG_0001.tsa");
}

void AlbumEnv::RemoveTree(const std::string& p)
{
    // Only scratch folders of the temp folder are ever removed.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The temp path ends with a backslash, so a sibling folder whose name merely begins alike does
    // not match, and the temp folder itself is too short to pass.
    if (p.size() <= strlen(temp) || _strnicmp(p.c_str(), temp, strlen(temp)) != 0)
        return;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((p + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string full = p + "\\" + name;
            // DeleteFile refuses read-only files, and the tests create some.
            SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full);
            else
                DeleteFileA(full.c_str());
        } while (FindNextFileA(h, &fd));
        // The search must be closed first, because an open handle would keep the folder from being
        // removed.
        FindClose(h);
    }
    RemoveDirectoryA(p.c_str());
}
