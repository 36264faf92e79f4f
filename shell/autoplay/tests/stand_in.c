/* Stands in for "Lumetra Duvuzo.exe" in the handler's tests: when started
   it writes the next free "run-<n>.txt" into its own folder, holding the
   command-line arguments it was given (UTF-16), and ends. Process ids are
   soon used again, so the file is numbered. The name is no longer than
   the program's, so it fits wherever the program does. */
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR args, int show)
{
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(NULL, path, MAX_PATH);
    wchar_t* name;
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD written = 0, bytes = (DWORD)(wcslen(args) * sizeof(wchar_t));
    int i;
    (void)instance;
    (void)previous;
    (void)show;
    if (n == 0 || n >= MAX_PATH || !(name = wcsrchr(path, L'\\')))
        return 1;
    name++;
    /* CREATE_NEW: of two programs started at once, each gets a file. */
    for (i = 1; i < 1000 && file == INVALID_HANDLE_VALUE; i++) {
        swprintf(name, MAX_PATH - (name - path), L"run-%d.txt", i);
        file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL);
    }
    if (file == INVALID_HANDLE_VALUE)
        return 2;
    WriteFile(file, args, bytes, &written, NULL);
    CloseHandle(file);
    return written == bytes ? 0 : 3;
}
