// Test helper shared by the test programs that need a removable drive.
#ifndef TESTS_REMOVABLE_DRIVE_H
#define TESTS_REMOVABLE_DRIVE_H

#include <windows.h>
#include <winioctl.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A drive letter that Wine reports as removable, mapped to a folder, made
// through Wine's mount manager as its configuration tool does; gone again
// with the object. `letter` stays 0 where that cannot be done (Windows).
// A folder holding a file "test-card" marks a drive of this kind: a run
// that ended before it let go of its drive has it taken away by the next.
struct RemovableDrive {
    struct Define {
        ULONG size, type, fsType;
        DWORD serial;
        ULONGLONG unixDevice;
        WCHAR letter;
        USHORT mountPointOffset, deviceOffset, labelOffset;
    };
    char letter = 0;

    static bool Send(char letter, UINT type, const char* unixPath)
    {
        HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (manager == INVALID_HANDLE_VALUE)
            return false;
        std::vector<char> block(sizeof(Define) + (unixPath ? strlen(unixPath) + 1 : 0), 0);
        auto* d = (Define*)block.data();
        d->size = (ULONG)block.size();
        d->type = type;
        d->letter = (WCHAR)(letter - 'A' + 'a');
        if (unixPath) {
            d->mountPointOffset = sizeof(Define);
            strcpy(block.data() + sizeof(Define), unixPath);
        }
        DWORD done = 0;
        BOOL ok = DeviceIoControl(manager, CTL_CODE(0x6D, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS),
                                  block.data(), d->size, nullptr, 0, &done, nullptr);
        CloseHandle(manager);
        return ok != FALSE;
    }

    explicit RemovableDrive(const std::string& folder)
    {
        typedef char*(CDECL * UnixName)(LPCWSTR);
        auto unixName = (UnixName)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
        WCHAR wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, folder.c_str(), -1, wide, MAX_PATH);
        char* path = unixName ? unixName(wide) : nullptr;
        if (!path)
            return;
        // Drives of earlier runs that ended before they let go of theirs
        // (their folder holds the mark) are taken away first, once: later
        // drives of this run hold the mark too.
        static bool swept = false;
        for (char c = 'R'; c <= 'W' && !swept; ++c) {
            char mark[16] = {c, ':', '\\', 0};
            strcat(mark, "test-card");
            if (GetFileAttributesA(mark) != INVALID_FILE_ATTRIBUTES)
                Send(c, DRIVE_NO_ROOT_DIR, nullptr);
        }
        swept = true;
        DWORD used = GetLogicalDrives();
        for (char c = 'R'; c <= 'W' && !letter; ++c) {
            char root[4] = {c, ':', '\\', 0};
            if (!(used & (1u << (c - 'A'))) && Send(c, DRIVE_REMOVABLE, path) && GetDriveTypeA(root) == DRIVE_REMOVABLE)
                letter = c;
        }
        HeapFree(GetProcessHeap(), 0, path);
    }
    ~RemovableDrive()
    {
        if (letter)
            Send(letter, DRIVE_NO_ROOT_DIR, nullptr);
    }
};

}  // namespace

#endif
