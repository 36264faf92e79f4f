// Movie files as the movie editor and the movie filters handle them.
#include "moviefile.h"
#include <string.h>

namespace {

// Reads a big-endian number, the byte order of QuickTime files: 00 00 01 02 gives 258.
DWORD Be32(const BYTE* p)
{
    return ((DWORD)p[0] << 24) | ((DWORD)p[1] << 16) | ((DWORD)p[2] << 8) | p[3];
}

// The offset travels in the OVERLAPPED structure, so no separate seek is needed. Fewer than n
// bytes read is a failure.
bool ReadAt(HANDLE h, ULONGLONG at, void* buf, DWORD n)
{
    OVERLAPPED o = {};
    o.Offset = (DWORD)at;
    o.OffsetHigh = (DWORD)(at >> 32);
    DWORD got = 0;
    return ReadFile(h, buf, n, &got, &o) && got == n;
}

bool WriteAt(HANDLE h, ULONGLONG at, const void* buf, DWORD n)
{
    OVERLAPPED o = {};
    o.Offset = (DWORD)at;
    o.OffsetHigh = (DWORD)(at >> 32);
    DWORD done = 0;
    return WriteFile(h, buf, n, &done, &o) && done == n;
}

} // namespace

BOOL PatchMovieHeader(const char* path, ULONGLONG creationTime)
{
    if (!path || !*path)
        return FALSE;
    HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    LARGE_INTEGER size = {};
    BOOL done = FALSE;
    if (GetFileSizeEx(h, &size)) {
        const ULONGLONG end = (ULONGLONG)size.QuadPart;
        ULONGLONG at = 0;
        BYTE b[32];
        // Comparing end - at instead of at + 24 avoids overflow, and at never passes end because
        // each atom's size is checked before it is added.
        while (at < end && end - at >= 24 && ReadAt(h, at, b, 24)) {
            ULONGLONG atomSize = Be32(b), header = 8;
            if (atomSize == 1) {
                // A size of 1 says that the real size follows the type as 64 bits, so the header
                // is 16 bytes long and the first child starts there.
                if (end - at < 32 || !ReadAt(h, at, b, 32))
                    break;
                atomSize = ((ULONGLONG)Be32(b + 8) << 32) | Be32(b + 12);
                header = 16;
            }
            if (atomSize < header || atomSize > end - at)
                break;      // 0, 2-7, or past the end: no atom to trust
            if (memcmp(b + 4, "moov", 4) == 0) {
                // The movie header must be the first child and lie inside.
                BYTE m[20];
                ULONGLONG child = at + header;
                if (atomSize - header < 20 || !ReadAt(h, child, m, 20) || memcmp(m + 4, "mvhd", 4) != 0)
                    break;
                ULONGLONG mvhdSize = Be32(m);
                bool wide = m[8] == 1;
                // The size must cover the creation field, which ends at byte 16, or at byte 20 in
                // the wide form, and the header must not reach beyond its parent.
                if (mvhdSize < (wide ? 28u : 24u) || mvhdSize > atomSize - header)
                    break;
                BYTE t[8];
                DWORD n = wide ? 8 : 4;
                // Stores the high byte first; with n = 4, 0x12345678 becomes 12 34 56 78, and
                // anything above 32 bits is dropped.
                for (DWORD i = 0; i < n; ++i)
                    t[i] = (BYTE)(creationTime >> (8 * (n - 1 - i)));
                // The field follows the size, the type, and the version with its flags, 4 bytes
                // each, hence 12.
                done = WriteAt(h, child + 12, t, n);
                break;
            }
            at += atomSize;
        }
    }
    CloseHandle(h);
    return done;
}
