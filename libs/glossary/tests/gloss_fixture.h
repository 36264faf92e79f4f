// Helpers of the glossary tests: UTF-16 table files in a scratch folder.
#ifndef GLOSS_FIXTURE_H
#define GLOSS_FIXTURE_H

#include <windows.h>
#include <string>

// A folder of its own below the temporary folder, removed with its files.
// Process ids come round again, so files an earlier run left are removed
// first.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* name)
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        m_path = std::string(temp) + name + "." + std::to_string(GetCurrentProcessId());
        Remove();
        CreateDirectoryA(m_path.c_str(), nullptr);
    }
    ~ScratchFolder() { Remove(); }
    std::string File(const char* name) const { return m_path + "\\" + name; }
private:
    void Remove()
    {
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((m_path + "\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do
                DeleteFileA((m_path + "\\" + fd.cFileName).c_str());
            while (FindNextFileA(h, &fd));
            FindClose(h);
        }
        RemoveDirectoryA(m_path.c_str());
    }
    std::string m_path;
};

// Writes `text` as UTF-16 little-endian, with the byte-order mark unless
// `bom` is false.
inline void WriteTable(const std::string& path, const std::wstring& text, bool bom = true)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD done;
    if (bom) {
        WORD mark = 0xFEFF;
        WriteFile(f, &mark, 2, &done, nullptr);
    }
    WriteFile(f, text.data(), (DWORD)(text.size() * 2), &done, nullptr);
    CloseHandle(f);
}

#endif
