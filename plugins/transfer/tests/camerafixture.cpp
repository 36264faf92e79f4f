/*
 * Builds the files a simulated camera serves and switches that camera on and off for tests. Byte
 * builders make the contents, CameraFolder::Put writes them below TransferDir, and Attach names
 * the folder in the current user's registry, where Detach removes it. That registry value is
 * shared state: one folder is attached at a time, and it stays attached after the object is gone
 * until Detach is called. A camera folder is emptied when its object is made, not when it ends.
 */
#include "camerafixture.h"
#include "../../common/tests/fnpframetest.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <set>

std::string TransferDir()
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string dir = exe;
    dir = dir.substr(0, dir.rfind('\\') + 1) + "transfer\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

Bytes ReadBytes(const std::string& path)
{
    Bytes data;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // A missing file and an empty one both give no bytes; FilesIn tells them apart.
    if (h == INVALID_HANDLE_VALUE)
        return data;
    DWORD size = GetFileSize(h, nullptr), got = 0;
    data.resize(size);
    if (size && !ReadFile(h, data.data(), size, &got, nullptr))
        got = 0;
    data.resize(got);
    CloseHandle(h);
    return data;
}

void WriteBytes(const std::string& path, const Bytes& data)
{
    // Every folder on the way.
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A failed ASSERT leaves only this function, which must return void for it; the calling test
    // goes on.
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(h, data.data(), (DWORD)data.size(), &written, nullptr);
    CloseHandle(h);
}

Bytes Fixture(const char* name) { return ReadBytes(TransferDir() + "fixtures\\" + name); }

void PumpAll()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

bool PumpAllUntil(const std::function<bool()>& cond, DWORD ms)
{
    // The idle step ends after 5 ms even when no message comes, so a condition that changes
    // without one is not missed.
    return FnpPumpUntil(cond, ms, [] {
        PumpAll();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    });
}

namespace {
void Put16(Bytes& b, WORD v)
{
    b.push_back((BYTE)v);
    b.push_back((BYTE)(v >> 8));
}
void Put32(Bytes& b, DWORD v)
{
    Put16(b, (WORD)v);
    Put16(b, (WORD)(v >> 16));
}
// One 12-byte directory entry. The last field holds the value itself or, when that needs more than
// four bytes, its offset from the start of the TIFF header.
void Entry(Bytes& b, WORD tag, WORD type, DWORD count, DWORD value)
{
    Put16(b, tag);
    Put16(b, type);
    Put32(b, count);
    Put32(b, value);
}
} // namespace

// The offsets are fixed, so every part before the thumbnail must keep its size: a directory with
// one entry takes 2 + 12 + 4 = 18 bytes, which puts the Exif IFD at 8 + 18 = 26 and the date at
// 44. The 16-bit segment length counts 8 + 94 bytes besides the thumbnail, which can thus have at
// most 65433.
Bytes CameraJpeg(const char* date, const Bytes& thumbnail)
{
    // II header, IFD0 (Exif pointer) at 8, the Exif IFD (DateTimeOriginal)
    // at 26, the date at 44, IFD1 (thumbnail) at 64, the thumbnail at 94.
    Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    Put16(tiff, 1);
    Entry(tiff, 0x8769, 4, 1, 26);
    // A zero link ends the chain of directories, so a reader does not reach IFD1 although its
    // bytes still follow.
    Put32(tiff, thumbnail.empty() ? 0 : 64);
    // Without a date the directory has no entries, but twelve zero bytes keep the place so that
    // later offsets stay right.
    Put16(tiff, date ? 1 : 0);
    if (date)
        Entry(tiff, 0x9003, 2, 20, 44);
    else
        tiff.insert(tiff.end(), 12, 0);
    Put32(tiff, 0);
    // At most 19 characters are copied in, so the last byte stays the zero that the entry's count
    // of 20 includes.
    char text[20] = {};
    if (date)
        strncpy(text, date, 19);
    tiff.insert(tiff.end(), text, text + 20);
    Put16(tiff, 2);
    Entry(tiff, 0x0201, 4, 1, 94);
    Entry(tiff, 0x0202, 4, 1, (DWORD)thumbnail.size());
    Put32(tiff, 0);
    tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());
    Bytes out = {0xFF, 0xD8, 0xFF, 0xE1};
    // The length counts its own two bytes and the six of the Exif mark, and is stored high byte
    // first, unlike the TIFF data inside.
    WORD length = (WORD)(2 + 6 + tiff.size());
    out.push_back((BYTE)(length >> 8));
    out.push_back((BYTE)length);
    out.insert(out.end(), {'E', 'x', 'i', 'f', 0, 0});
    out.insert(out.end(), tiff.begin(), tiff.end());
    Bytes picture = Fixture("picture.jpg");
    // The picture's own start marker is skipped, since one already opens the output.
    out.insert(out.end(), picture.begin() + 2, picture.end());
    return out;
}

Bytes WaveBytes(const std::string& samples)
{
    Bytes b;
    auto put32 = [&](DWORD v) { b.insert(b.end(), (BYTE*)&v, (BYTE*)&v + 4); };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    // Besides the samples, 36 bytes follow this field: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header. Nine samples give 45.
    put32(36 + (DWORD)samples.size());
    tag("WAVE");
    tag("fmt ");
    put32(16);
    const BYTE format[16] = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0};
    b.insert(b.end(), format, format + 16);
    tag("data");
    put32((DWORD)samples.size());
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

void RemoveTree(const std::string& path)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((path + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            // Following these two entries would recurse without end.
            if (name == "." || name == "..")
                continue;
            std::string full = path + "\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full);
            else {
                // DeleteFile refuses read-only files, so the attribute goes first.
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(h, &fd));
        // An open search keeps the folder in use, so it must be closed before RemoveDirectory.
        FindClose(h);
    }
    RemoveDirectoryA(path.c_str());
}

void Note(const char* group, const std::string& line)
{
    // A list starts afresh with the first line of a run.
    static std::set<std::string> started;
    std::string path = TransferDir() + "manifest-" + group + ".txt";
    if (started.insert(group).second)
        DeleteFileA(path.c_str());
    // With append access alone, the write lands at the end of the file.
    HANDLE h = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    std::string text = line + "\n";
    DWORD written;
    WriteFile(h, text.data(), (DWORD)text.size(), &written, nullptr);
    CloseHandle(h);
}

CameraFolder::CameraFolder(const char* name)
{
    std::string cameras = TransferDir() + "cameras";
    CreateDirectoryA(cameras.c_str(), nullptr);
    m_root = cameras + "\\" + name;
    // RemoveTree adds its own backslash, so the closing one is appended to the root only
    // afterwards.
    RemoveTree(m_root);
    CreateDirectoryA(m_root.c_str(), nullptr);
    m_root += "\\";
}

void CameraFolder::Put(const std::string& path, const Bytes& data) const { WriteBytes(m_root + path, data); }

void CameraFolder::Settings(const std::string& text) const
{
    Put("camera.ini", Bytes(text.begin(), text.end()));
}

void CameraFolder::Attach() const
{
    // The size of a REG_SZ value includes the closing zero, hence the + 1.
    RegSetKeyValueA(HKEY_CURRENT_USER, "Software\\camlink", "CameraFolder", REG_SZ, m_root.c_str(),
                    (DWORD)m_root.size() + 1);
}

void CameraFolder::Detach() { RegDeleteKeyValueA(HKEY_CURRENT_USER, "Software\\camlink", "CameraFolder"); }

void NoWait(DWORD) {}
