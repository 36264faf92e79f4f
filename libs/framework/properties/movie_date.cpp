// The creation time of a QuickTime movie, patched in its 'mvhd' atom.
#include <kemuifrw/properties.h>
#include <stdio.h>
#include <string.h>

namespace {
ULONGLONG Be(const BYTE* p, int n)
{
    ULONGLONG v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

void PutBe(BYTE* p, ULONGLONG v, int n)
{
    for (int i = n - 1; i >= 0; --i, v >>= 8)
        p[i] = (BYTE)v;
}

bool ReadAt(HANDLE h, ULONGLONG at, BYTE* buffer, DWORD n)
{
    LARGE_INTEGER pos;
    pos.QuadPart = (LONGLONG)at;
    DWORD got = 0;
    return SetFilePointerEx(h, pos, nullptr, FILE_BEGIN) && ReadFile(h, buffer, n, &got, nullptr) && got == n;
}

bool WriteAt(HANDLE h, ULONGLONG at, const BYTE* buffer, DWORD n)
{
    LARGE_INTEGER pos;
    pos.QuadPart = (LONGLONG)at;
    DWORD put = 0;
    return SetFilePointerEx(h, pos, nullptr, FILE_BEGIN) && WriteFile(h, buffer, n, &put, nullptr) && put == n;
}

// Size and header length of the atom at `at` ending no later than `end`;
// false when no sound atom header is there.
bool Atom(HANDLE h, ULONGLONG at, ULONGLONG end, BYTE type[4], ULONGLONG& size, ULONGLONG& header)
{
    BYTE b[16];
    if (end - at < 8 || !ReadAt(h, at, b, 8))
        return false;
    memcpy(type, b + 4, 4);
    size = Be(b, 4);
    header = 8;
    if (size == 1) {
        if (end - at < 16 || !ReadAt(h, at + 8, b + 8, 8))
            return false;
        size = Be(b + 8, 8);
        header = 16;
    } else if (size == 0) {
        size = end - at;
    }
    return size >= header && size <= end - at;
}
} // namespace

BOOL KemPatchMovieCreationDate(const char* path, const char* exifDate)
{
    int Y = 0, M = 0, D = 0, hh = 0, mm = 0, ss = 0;
    if (!path || !exifDate || strnlen(exifDate, 8) < 8 || exifDate[4] != ':' || exifDate[7] != ':' ||
        sscanf(exifDate, "%d:%d:%d %d:%d:%d", &Y, &M, &D, &hh, &mm, &ss) < 3)
        return FALSE;
    COleDateTime when(Y, M, D, hh, mm, ss);
    if (!Y || !M || !D || when.GetStatus() != COleDateTime::valid)
        return FALSE;
    // The local wall-clock time counted from 1904-01-01 00:00; the same in
    // summer and winter, whatever the daylight-saving state of today.
    COleDateTime epoch(1904, 1, 1, 0, 0, 0);
    double days = (double)when - (double)epoch;
    if (days < 0)
        return FALSE;
    ULONGLONG seconds = (ULONGLONG)(days * 86400.0 + 0.5);

    HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    LARGE_INTEGER length;
    BOOL done = FALSE;
    if (GetFileSizeEx(h, &length)) {
        ULONGLONG end = (ULONGLONG)length.QuadPart, at = 0, size = 0, header = 0;
        BYTE type[4];
        while (!done && at < end && Atom(h, at, end, type, size, header)) {
            if (memcmp(type, "moov", 4) == 0) {
                // The movie header is the first child of 'moov'.
                ULONGLONG child = at + header, childSize = 0, childHeader = 0;
                BYTE childType[4];
                if (Atom(h, child, at + size, childType, childSize, childHeader) && memcmp(childType, "mvhd", 4) == 0) {
                    BYTE v[36];
                    ULONGLONG body = child + childHeader;
                    if (childSize - childHeader >= 4 && ReadAt(h, body, v, 4)) {
                        int bytes = v[0] == 1 ? 8 : 4;   // version 1: 64-bit times
                        if ((v[0] == 0 || v[0] == 1) && childSize - childHeader >= 4 + (ULONGLONG)bytes &&
                            (bytes == 8 || seconds <= 0xFFFFFFFFull)) {
                            PutBe(v + 4, seconds, bytes);
                            done = WriteAt(h, body + 4, v + 4, (DWORD)bytes);
                        }
                    }
                }
                break;   // one movie atom per file
            }
            at += size;
        }
    }
    CloseHandle(h);
    return done;
}
