// Reading a stream's frame header without decoding it.
#include "ijl_internal.h"
#include <string.h>
#include <algorithm>
#include <string>

// Walks a JPEG's marker segments as far as the frame header to learn its size, channels and
// subsampling, and keeps a file's bytes with the record so that later calls can reuse them.
// IjlFileHead reads a growing prefix until IjlParseFrame finds the frame or more bytes cannot
// help; IjlFileWhole adds the rest. Both get their IjlFile from KeptFor, through a pointer stored
// in the record. The data pointers they return point into its vector, so they last only until
// those bytes change or IjlFileRelease runs.
static inline unsigned Be16(const BYTE* p) { return (p[0] << 8) | p[1]; }

static bool IsStartOfFrame(BYTE m)
{
    // C4, C8 and CC lie inside the range but are not frame headers: C4 and CC define coding tables
    // and C8 is reserved.
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Each component takes three bytes, the second holding its horizontal and vertical sampling
// factors in the high and low four bits. Factors of 0x21, 0x11, 0x11 give IJL_422.
static IJL_JPGSUBSAMPLING Subsampling(const BYTE* comps, unsigned n)
{
    if (n != 3)
        return n == 1 ? IJL_NONE : IJL_SUBSAMPLING_OTHER;
    unsigned h0 = comps[1] >> 4, v0 = comps[1] & 15;
    for (unsigned i = 1; i < 3; i++)
        if (comps[i * 3 + 1] != 0x11)
            return IJL_SUBSAMPLING_OTHER;
    if (h0 == 1 && v0 == 1) return IJL_NONE;
    if (h0 == 2 && v0 == 2) return IJL_411;
    if (h0 == 2 && v0 == 1) return IJL_422;
    return IJL_SUBSAMPLING_OTHER;
}

// A false result with truncated set means that more bytes might still reveal a frame; with it
// clear, more bytes would not help. A zero width or height also returns false, but after info has
// been filled, so callers reset it.
bool IjlParseFrame(const BYTE* data, size_t size, IjlFrameInfo* info, bool* truncated)
{
    bool dummy;
    bool& cut = truncated ? *truncated : dummy;
    cut = false;
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        cut = data && size < 4;
        return false;
    }
    size_t pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF)
            return false;
        BYTE m = data[pos + 1];
        if (m == 0xFF) { pos++; continue; }           // fill byte
        // These markers carry no length field, so reading one would misplace every later segment.
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) { pos += 2; continue; }
        if (m == 0xD9 || m == 0xDA)
            return false;                               // image data before any frame
        // The length counts its own two bytes but not the marker, so a length of 16 moves pos on
        // by 18.
        size_t len = Be16(data + pos + 2);
        if (len < 2)
            return false;
        // The loop condition guarantees pos + 4 <= size, so this subtraction cannot wrap.
        if (len > size - pos - 2) {
            cut = true;
            return false;
        }
        if (IsStartOfFrame(m)) {
            const BYTE* f = data + pos + 4;
            if (len < 8)
                return false;
            unsigned n = f[5];
            // Eight bytes cover the length, precision, height, width and count; three components
            // therefore need at least 17.
            if (n == 0 || len < 8 + 3 * (size_t)n)
                return false;
            info->height = Be16(f + 1);
            info->width = Be16(f + 3);
            info->channels = n;
            info->color = n == 1 ? IJL_G : n == 3 ? IJL_YCBCR : IJL_OTHER;
            info->subsampling = Subsampling(f + 6, n);
            return info->width && info->height;
        }
        pos += 2 + len;
    }
    cut = true;
    return false;
}

namespace {

// What a record keeps of its file between reads.
struct IjlFile {
    std::string path;
    std::vector<BYTE> bytes;    // the file's first bytes, or all of it
    bool whole = false;
    LONGLONG size = 0;          // the file's size and time when first read
    FILETIME written = {};
};

// The kept bytes hang off the library's own part of the record.
IjlFile* Kept(const JPEG_CORE_PROPERTIES* props)
{
    // Copied bytewise because the reserved area need not be aligned for a pointer. It must already
    // hold null or a pointer stored by Keep.
    IjlFile* f;
    memcpy(&f, props->jprops.abReserved, sizeof f);
    return f;
}

void Keep(JPEG_CORE_PROPERTIES* props, IjlFile* f)
{
    memcpy(props->jprops.abReserved, &f, sizeof f);
}

// The first head read; more is read while the frame header lies further.
const DWORD kHeadBytes = 64 * 1024;
// Files this large or larger are refused.
const LONGLONG kMaxFile = 0x7FFFFFFF;

HANDLE OpenFile(const char* path, LONGLONG* size, FILETIME* written)
{
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return h;
    LARGE_INTEGER sz;
    // Refusing empty files lets an empty bytes vector mean that nothing has been read yet.
    if (!GetFileSizeEx(h, &sz) || sz.QuadPart <= 0 || sz.QuadPart >= kMaxFile ||
        !GetFileTime(h, NULL, NULL, written)) {
        CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    *size = sz.QuadPart;
    return h;
}

// Reads from the file position until bytes holds `want` bytes in all; a
// file that ends sooner (it shrank meanwhile) fails.
bool ReadUpTo(HANDLE h, std::vector<BYTE>* bytes, size_t want)
{
    size_t have = bytes->size();
    if (want <= have)
        return true;
    try {
        bytes->resize(want);
    } catch (...) {
        bytes->resize(have);
        return false;
    }
    while (have < want) {
        DWORD got = 0;
        if (!ReadFile(h, bytes->data() + have, (DWORD)(want - have), &got, NULL) || got == 0) {
            bytes->resize(have);
            return false;
        }
        have += got;
    }
    return true;
}

// The record's kept file, emptied when it names another file.
IjlFile* KeptFor(JPEG_CORE_PROPERTIES* props)
{
    IjlFile* f = Kept(props);
    if (f && f->path == props->JPGFile)
        return f;
    if (!f) {
        try {
            f = new IjlFile;
        } catch (...) {
            return nullptr;
        }
        Keep(props, f);
    }
    f->path = props->JPGFile;
    f->bytes.clear();
    f->whole = false;
    return f;
}

}  // namespace

bool IjlFileHead(JPEG_CORE_PROPERTIES* props, const BYTE** data, size_t* size, IjlFrameInfo* info)
{
    IjlFile* f = KeptFor(props);
    if (!f)
        return false;
    *info = IjlFrameInfo();
    if (!f->bytes.empty()) {
        *data = f->bytes.data();
        *size = f->bytes.size();
        if (!IjlParseFrame(*data, *size, info))
            *info = IjlFrameInfo();
        // True means that bytes are available, even if no frame was found in them; info then holds
        // its defaults.
        return true;
    }
    HANDLE h = OpenFile(f->path.c_str(), &f->size, &f->written);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true, found = false;
    size_t want = (size_t)std::min<LONGLONG>(kHeadBytes, f->size);
    for (;;) {
        if (!ReadUpTo(h, &f->bytes, want)) {
            ok = false;
            break;
        }
        bool truncated = false;
        found = IjlParseFrame(f->bytes.data(), f->bytes.size(), info, &truncated);
        if (found || !truncated ||
            f->bytes.size() >= (size_t)f->size)
            break;
        // The prefix grows from 64 KB to 256 KB, then 1 MB, capped at the file's size.
        want = (size_t)std::min<LONGLONG>((LONGLONG)want * 4, f->size);
    }
    CloseHandle(h);
    if (!ok) {
        f->bytes.clear();
        return false;
    }
    if (!found)
        *info = IjlFrameInfo();
    f->whole = f->bytes.size() == (size_t)f->size;
    *data = f->bytes.data();
    *size = f->bytes.size();
    return true;
}

bool IjlFileWhole(JPEG_CORE_PROPERTIES* props, const BYTE** data, size_t* size)
{
    IjlFile* f = KeptFor(props);
    if (!f)
        return false;
    if (!f->whole) {
        LONGLONG now = 0;
        FILETIME written = {};
        HANDLE h = OpenFile(f->path.c_str(), &now, &written);
        if (h == INVALID_HANDLE_VALUE) {
            f->bytes.clear();
            return false;
        }
        // The head read before is kept only while the file is unchanged.
        LARGE_INTEGER at;
        at.QuadPart = (LONGLONG)f->bytes.size();
        // On a record's first read the stored size is 0, which never matches, so the size and time
        // are recorded here.
        if (now != f->size || CompareFileTime(&written, &f->written) != 0 ||
            !SetFilePointerEx(h, at, NULL, FILE_BEGIN)) {
            f->bytes.clear();
            f->size = now;
            f->written = written;
        }
        // Growing the vector may move it, which invalidates data pointers from an earlier
        // IjlFileHead.
        bool ok = ReadUpTo(h, &f->bytes, (size_t)now);
        CloseHandle(h);
        if (!ok) {
            f->bytes.clear();
            return false;
        }
        f->whole = true;
    }
    *data = f->bytes.data();
    *size = f->bytes.size();
    return true;
}

void IjlFileRelease(JPEG_CORE_PROPERTIES* props)
{
    delete Kept(props);
    // Clearing the pointer makes a second release harmless and lets a later read start afresh.
    Keep(props, nullptr);
}
