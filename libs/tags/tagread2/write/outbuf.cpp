/*
 * Keeps a growing output block in one reserved address range and commits its pages as bytes are
 * appended. The block never moves, so pointers from OutAppend hold until OutRelease. An append
 * that fails sets bOverflow, after which every later one fails too, so a writer may check once at
 * the end.
 */
#include "outbuf.h"
#include <string.h>
#include <algorithm>

namespace {
const DWORD COMMIT_STEP = 0x10000;
}

bool OutReserve(tagOUTBUF* out, DWORD size)
{
    memset(out, 0, sizeof *out);
    out->pBase = static_cast<BYTE*>(VirtualAlloc(NULL, size, MEM_RESERVE, PAGE_READWRITE));
    if (!out->pBase)
        return false;
    out->dwReserved = size;
    return true;
}

void OutRelease(tagOUTBUF* out)
{
    if (out->pBase)
        VirtualFree(out->pBase, 0, MEM_RELEASE);
    // Clearing the fields makes a second release do nothing. Only the block from OutReserve may be
    // released, not one from OutSub, whose base lies inside the reservation.
    memset(out, 0, sizeof *out);
}

BYTE* OutAppend(tagOUTBUF* out, DWORD n, bool even)
{
    DWORD step = even ? n + (n & 1) : n;
    // Compared with the room left, since dwUsed + step could wrap around.
    if (out->bOverflow || !out->pBase || step > out->dwReserved - out->dwUsed) {
        out->bOverflow = TRUE;
        return NULL;
    }
    DWORD end = out->dwUsed + step;
    if (end > out->dwCommitted) {
        // Commit in large steps; freshly committed pages are zero. Whole
        // pages are committed, so count up to the next page boundary.
        DWORD want = std::max(end - out->dwCommitted, COMMIT_STEP);
        want = std::min(want, out->dwReserved - out->dwCommitted);
        BYTE* from = out->pBase + out->dwCommitted;
        if (!VirtualAlloc(from, want, MEM_COMMIT, PAGE_READWRITE)) {
            out->bOverflow = TRUE;
            return NULL;
        }
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        UINT_PTR page = si.dwPageSize;
        UINT_PTR last = (reinterpret_cast<UINT_PTR>(from) + want + page - 1) / page * page;
        out->dwCommitted = static_cast<DWORD>(
            std::min<UINT_PTR>(last - reinterpret_cast<UINT_PTR>(out->pBase), out->dwReserved));
    }
    // Only newly committed pages are zero, so code that lowers dwUsed must clear the bytes it
    // gives back, as CopyTiff does.
    BYTE* at = out->pBase + out->dwUsed;
    out->dwUsed = end;
    return at;
}

tagOUTBUF OutSub(const tagOUTBUF* out)
{
    tagOUTBUF sub;
    sub.pBase = out->pBase + out->dwUsed;
    sub.dwUsed = 0;
    sub.dwReserved = out->dwReserved - out->dwUsed;
    sub.dwCommitted = out->dwCommitted > out->dwUsed ? out->dwCommitted - out->dwUsed : 0;
    sub.bOverflow = out->bOverflow;
    return sub;
}

void OutJoin(tagOUTBUF* out, const tagOUTBUF& sub)
{
    // This is the value dwUsed had at OutSub, so nothing may be appended to out between the two
    // calls.
    DWORD start = static_cast<DWORD>(sub.pBase - out->pBase);
    out->dwUsed = start + sub.dwUsed;
    out->dwCommitted = std::max(out->dwCommitted, start + sub.dwCommitted);
    out->bOverflow |= sub.bOverflow;
}

bool OutWriteFile(const tagOUTBUF* out, const char* path)
{
    return KemReplaceFileBytes(path, "tr2", out->pBase, out->dwUsed) != FALSE;
}
