// What the backup's test programs share: the program's folder, folders and
// files of the kinds the import plug-ins recognise, and the message boxes
// of a run answered from a script.
#ifndef BACKUP_TESTS_HARNESS_H
#define BACKUP_TESTS_HARNESS_H

#include "engine.h"
#include <functional>
#include <string>
#include <vector>

namespace {

std::string Here()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.rfind('\\'));
}

void RemoveTree(const std::string& dir)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string p = dir + "\\" + name;
            SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(p);
            else
                DeleteFileA(p.c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
}

// The separators of a path, stepping over double-byte characters (whose
// second byte may read as "\\").
std::vector<size_t> Separators(const std::string& full)
{
    std::vector<size_t> at;
    for (const char* p = full.c_str(); *p; p = CharNextA(p))
        if (*p == '\\')
            at.push_back(p - full.c_str());
    return at;
}

void MakeFolders(const std::string& full)
{
    for (size_t i : Separators(full))
        if (i > 2)
            CreateDirectoryA(full.substr(0, i).c_str(), nullptr);
    CreateDirectoryA(full.c_str(), nullptr);
}

// A picture, movie or sound the import plug-ins recognise, or other bytes.
std::string Bytes(char kind, size_t size)
{
    std::string head;
    if (kind == 'j')
        head = std::string("\xFF\xD8\xFF\xE0", 4);
    else if (kind == 'a')
        head = std::string("RIFF\0\0\0\0AVI LIST", 16);
    else if (kind == 'w') {
        // A whole wave file: format chunk and a data chunk of the rest.
        size_t total = size < 44 ? 44 : size;
        auto le = [](size_t v) {
            std::string s(4, '\0');
            for (int i = 0; i < 4; ++i)
                s[i] = (char)((v >> (8 * i)) & 0xFF);
            return s;
        };
        std::string s = "RIFF" + le(total - 8) + "WAVEfmt " + le(16) +
                        std::string("\x01\x00\x01\x00\x40\x1F\x00\x00\x40\x1F\x00\x00\x01\x00\x08\x00", 16) +
                        "data" + le(total - 44);
        s.resize(total, '\x80');
        return s;
    } else
        head = "plain text";
    std::string s = head;
    while (s.size() < size)
        s += (char)('a' + s.size() % 26);
    s.resize(size < head.size() ? head.size() : size);
    return s;
}

// The message boxes of a run: each text with its style, answered in turn
// from a script (OK when the script runs out); a step may act first.
struct Boxes {
    struct Shown {
        std::string text;
        UINT style;
    };
    std::vector<Shown> shown;
    std::vector<std::pair<int, std::function<void()>>> script;
    static Boxes*& Current()
    {
        static Boxes* b = nullptr;
        return b;
    }
    static int Answer(CWnd*, const char* text, UINT style)
    {
        Boxes* b = Current();
        b->shown.push_back({text, style});
        size_t i = b->shown.size() - 1;
        if (i < b->script.size()) {
            if (b->script[i].second)
                b->script[i].second();
            return b->script[i].first;
        }
        return IDOK;
    }
    Boxes() { Current() = this; SetBackupMessageBox(&Answer); }
    ~Boxes() { SetBackupMessageBox(nullptr); Current() = nullptr; }
};

inline void WriteBytes(const std::string& full, const std::string& bytes)
{
    MakeFolders(full.substr(0, Separators(full).back()));
    HANDLE h = CreateFileA(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done;
    WriteFile(h, bytes.data(), (DWORD)bytes.size(), &done, nullptr);
    CloseHandle(h);
}

// Every file below a folder, by its path relative to it.
inline void FilesBelow(const std::string& folder, std::vector<std::string>& files, const std::string& rel = "")
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\" + rel + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = fd.cFileName;
        if (name == "." || name == "..")
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            FilesBelow(folder, files, rel + name + "\\");
        else
            files.push_back(rel + name);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(files.begin(), files.end());
}

inline std::string ReadBytes(const std::string& full)
{
    HANDLE h = CreateFileA(full.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string s(GetFileSize(h, nullptr), '\0');
    DWORD done = 0;
    if (!s.empty())
        ReadFile(h, &s[0], (DWORD)s.size(), &done, nullptr);
    CloseHandle(h);
    return s;
}

} // namespace

#endif
