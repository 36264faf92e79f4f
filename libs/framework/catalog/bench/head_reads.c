/* The platform layer's share of the catalogue's benchmark: one Windows
 * process, run under the same Wine as the catalogue, that only opens each
 * file of a folder, reads its first 64 KB and closes it (CreateFile,
 * ReadFile, CloseHandle), as the catalogue's read-ahead must, and decodes
 * nothing. Each of the three calls is a request to the Wine server. Prints:
 * files, heads read, milliseconds.
 * Built by run_bench.sh with the cross compiler.
 * Usage: head_reads FOLDER */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: head_reads FOLDER\n");
        return 2;
    }
    static BYTE head[64 * 1024];
    char pattern[MAX_PATH], path[MAX_PATH];
    if (snprintf(pattern, sizeof pattern, "%s\\*", argv[1]) >= (int)sizeof pattern)
        return 1;
    LARGE_INTEGER frequency, t0, t1;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&t0);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE)
        return 1;
    int files = 0, read = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        if (snprintf(path, sizeof path, "%s\\%s", argv[1], found.cFileName) >= (int)sizeof path)
            continue;
        ++files;
        HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (file == INVALID_HANDLE_VALUE)
            continue;
        DWORD got = 0;
        if (ReadFile(file, head, sizeof head, &got, NULL))
            ++read;
        CloseHandle(file);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    QueryPerformanceCounter(&t1);
    printf("head reads files %d read %d ms %.0f\n", files, read,
           (double)(t1.QuadPart - t0.QuadPart) * 1000.0 / (double)frequency.QuadPart);
    return 0;
}
