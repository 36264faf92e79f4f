// CTiffFormat: the TIFF structure read in place in either byte order, tag
// look-up by key path, value readers and the walk over every IFD. Every
// offset and count read from the data is checked against its size.
#include "tagread2_internal.h"
#include <tiffreader.h>
#include <algorithm>
#include <stdio.h>
#include <string>

using namespace IIF_EXIF;

// Both recursive functions measure themselves against this limit, so a long chain of crafted or
// damaged links ends in a failed look-up or a shortened walk instead of an exhausted stack.
static const int kMaxDepth = 256;          // nested IFDs and chain links of one walk

CTiffFormat::CTiffFormat() : m_bIntel(FALSE) {}
CTiffFormat::CTiffFormat(const CTiffFormat& other) = default;
CTiffFormat& CTiffFormat::operator=(const CTiffFormat& other) = default;
CTiffFormat::~CTiffFormat() {}

// Three results: E_INVALIDARG for a null address, S_FALSE for data that is no TIFF, S_OK for a
// header. S_FALSE passes SUCCEEDED, so callers have to compare with S_OK.
HRESULT CTiffFormat::IsTiffHeader(const void* addr, UINT64 size)
{
    if (!addr)
        return E_INVALIDARG;
    if (TooSmall(size, 8))
        return S_FALSE;
    const BYTE* b = (const BYTE*)addr;
    BOOL intel;
    if (b[0] == 'I' && b[1] == 'I') intel = TRUE;
    else if (b[0] == 'M' && b[1] == 'M') intel = FALSE;
    else return S_FALSE;
    // The 42 is read in the order the first two bytes name, so both II 2A 00 and MM 00 2A pass
    // while a mark that disagrees with its number does not.
    return Get16(b + 2, intel) == 42 ? S_OK : S_FALSE;
}

HRESULT CTiffFormat::SetImgFormat(const CImgFormat& format)
{
    return SetImgFormat(format.GetBaseAddr(), format.GetDataSize());
}

// The check comes before any member changes, so a refused block leaves the object as it was. The
// address is stored, not the bytes: the memory must outlive this object and whatever is set from
// it.
HRESULT CTiffFormat::SetImgFormat(void* addr, UINT64 size)
{
    if (IsTiffHeader(addr, size) != S_OK)
        return E_FAIL;
    m_pBaseAddr = addr;
    m_nDataSize = size;
    m_bIntel = ((const BYTE*)addr)[0] == 'I';
    return S_OK;
}

// The walk reads through the shared bounded reader: what it calls an IFD,
// a chain link, a maker note and a value's extent is what the writers and
// tagread see.
static CTiffReader ReaderOf(const CTiffFormat* tiff)
{
    return CTiffReader(tiff->GetTiffHeader(), tiff->GetDataSize());
}

// On false *count stays unset, so callers test the result before they use the count.
bool CTiffFormat::IfdAt(DWORD offset, WORD* count) const
{
    CTiffReader r = ReaderOf(this);
    const BYTE* ifd = r.Ifd(offset);
    if (!ifd)
        return false;
    *count = r.U16(ifd);
    return true;
}

// Returns 0 at the end of the chain. Offset 0 is the TIFF header itself, so it is free to mean "no
// directory".
DWORD CTiffFormat::NextIfdOffset(DWORD ifd, WORD) const
{
    CTiffReader r = ReaderOf(this);
    const BYTE* next = r.NextIfd(r.Ifd(ifd));
    return next ? r.OffsetOf(next) : 0;
}

DWORD CTiffFormat::MakerNoteIFD(const tagIFDE* entry) const
{
    CTiffReader r = ReaderOf(this);
    const BYTE* ifd = r.MakerNoteIfd(reinterpret_cast<const BYTE*>(entry));
    return ifd ? r.OffsetOf(ifd) : 0;
}

// Values of up to 4 bytes stand in the entry's own value field, larger ones at the offset held
// there: two SHORTs (4 bytes) are inline, one RATIONAL (8 bytes) is not. Size 0 also yields the
// inline address, so a result that is not null does not prove that a value exists.
const BYTE* CTiffFormat::ValueAddr(const tagIFDE* entry, UINT64 size) const
{
    if (size <= 4)
        return (const BYTE*)&entry->dwValue;
    return ReaderOf(this).At(Get32(&entry->dwValue, m_bIntel), size);
}

// The byte size of an entry's values, in 64 bits so that no count
// overflows; FLOAT is 4 bytes and DOUBLE 8 (the exported GetEntryValueSize
// keeps its documented table, where they count 0).
static UINT64 ValueBytes(WORD type, DWORD count)
{
    // The cast comes before the product: 0x20000000 values of 8 bytes give 0x100000000, which
    // would wrap to 0 in 32 bits and pass as an inline value.
    return (UINT64)CTiffReader::ElementSize(type) * count;
}

// The path is a stack with the wanted tag on top and the way to it beneath. It is taken by value
// because the search pops it empty.
HRESULT CTiffFormat::GetIFDEAddr(const tagIFDE** entry, KEYPATH path) const
{
    if (!entry)
        return E_INVALIDARG;
    *entry = NULL;
    if (!m_pBaseAddr || !InData(0, 8))
        return E_FAIL;
    DWORD ifd0 = Get32(&GetTiffHeader()->dwIFDOffset, m_bIntel);
    return GetIFDEAddrRecursive(entry, ifd0, path, 0);
}

// Resolves the path from the inside out. For Exif IFD, maker note, thumbnail, this call takes the
// thumbnail tag, the nested call the maker note and the innermost one the Exif IFD, which it seeks
// in IFD0. Each link found on the way back gives the directory that the caller then searches.
HRESULT CTiffFormat::GetIFDEAddrRecursive(const tagIFDE** entry, DWORD ifd, KEYPATH& path, int depth) const
{
    *entry = NULL;
    // top() on an empty stack is undefined, so this test has to come first.
    if (path.empty() || depth > kMaxDepth)
        return E_FAIL;
    DWORD key = path.top();
    path.pop();
    WORD count;
    // Each chain mark right under the tag moves one directory along: a tag above a single mark is
    // sought in IFD1.
    while (!path.empty() && path.top() == IFDKEY_NEXTIFD) {
        path.pop();
        if (!IfdAt(ifd, &count) || (ifd = NextIfdOffset(ifd, count)) == 0)
            return E_FAIL;
    }
    if (!path.empty()) {
        const tagIFDE* link;
        if (GetIFDEAddrRecursive(&link, ifd, path, depth + 1) != S_OK)
            return E_FAIL;
        // A maker note's entry holds a block with a directory inside it, not a plain pointer to
        // one, so it needs its own way to the offset.
        if (Get16(&link->wTag, m_bIntel) == TAG_MAKER_NOTE) {
            ifd = MakerNoteIFD(link);
        } else {
            CTiffReader reader = ReaderOf(this);
            const BYTE* sub = reader.SubIfd(reinterpret_cast<const BYTE*>(link));
            ifd = sub ? reader.OffsetOf(sub) : 0;
        }
    }
    if (!IfdAt(ifd, &count))
        return E_FAIL;
    // The entries follow the 2-byte count. The scan makes no bounds check of its own and relies on
    // IfdAt having accepted the directory.
    const tagIFDE* e = (const tagIFDE*)((const BYTE*)m_pBaseAddr + ifd + 2);
    // With duplicate tags the first entry wins.
    for (WORD i = 0; i < count; i++, e++)
        if (Get16(&e->wTag, m_bIntel) == key) {
            *entry = e;
            return S_OK;
        }
    return E_FAIL;
}

// Takes the value field as an offset whatever the size, unlike ValueAddr, so it suits values of
// more than 4 bytes. The address points into the mapped data and is not the caller's to free.
HRESULT CTiffFormat::GetIFDEDataAddr(void** addr, const tagIFDE* entry) const
{
    if (!addr || !entry || !m_pBaseAddr)
        return E_FAIL;
    DWORD at = Get32(&entry->dwValue, m_bIntel);
    UINT64 size = ValueBytes(Get16(&entry->wType, m_bIntel), Get32(&entry->dwCount, m_bIntel));
    // The whole value must lie in the data, not only its first byte.
    if (at >= m_nDataSize || !InData(at, size))
        return E_FAIL;
    *addr = (BYTE*)m_pBaseAddr + at;
    return S_OK;
}

int CTiffFormat::GetEntryValueSize(const tagIFDE* entry) const
{
    return ::GetEntryValueSize(Get16(&entry->wType, m_bIntel), Get32(&entry->dwCount, m_bIntel));
}

// Reads the first value only. 0 also stands for an unreadable value or a type that is not an
// integer, and a LONG of 0xFFFFFFFF comes back as -1.
int CTiffFormat::GetValueInteger(const tagIFDE* entry) const
{
    WORD type = Get16(&entry->wType, m_bIntel);
    const BYTE* p = ValueAddr(entry, ValueBytes(type, Get32(&entry->dwCount, m_bIntel)));
    if (!p)
        return 0;
    switch (type) {
    case IFDE_TYPE_BYTE: return p[0];
    case IFDE_TYPE_SBYTE: return (signed char)p[0];
    case IFDE_TYPE_SHORT: return Get16(p, m_bIntel);
    case IFDE_TYPE_SSHORT: return (short)Get16(p, m_bIntel);
    case IFDE_TYPE_LONG:
    case IFDE_TYPE_SLONG: return (int)Get32(p, m_bIntel);
    }
    return 0;
}

double CTiffFormat::GetValueFloat(const tagIFDE* entry) const
{
    WORD type = Get16(&entry->wType, m_bIntel);
    DWORD count = Get32(&entry->dwCount, m_bIntel);
    // A count of 0 would make the size 0, and ValueAddr would return the 4-byte inline field where
    // 8 bytes are read below.
    if ((type != IFDE_TYPE_RATIONAL && type != IFDE_TYPE_SRATIONAL) || count == 0)
        return 0.0;
    const BYTE* p = ValueAddr(entry, ValueBytes(type, count));
    if (!p)
        return 0.0;
    DWORD num = Get32(p, m_bIntel), den = Get32(p + 4, m_bIntel);
    if (type == IFDE_TYPE_RATIONAL)
        return (double)num / (double)den;
    // The bits pass through LONG first, so 0xFFFFFFFF over 2 gives -0.5 and not about
    // 2147483647.5.
    return (double)(LONG)num / (double)(LONG)den;
}

// The returned pointer belongs to out and lasts until out changes. Number lists keep a blank after
// the last item ("8 8 8 "); an unreadable or empty value gives an empty text.
const char* CTiffFormat::GetValueString(CString& out, const tagIFDE* entry, BOOL quote) const
{
    WORD type = Get16(&entry->wType, m_bIntel);
    DWORD count = Get32(&entry->dwCount, m_bIntel);
    std::string text;
    const BYTE* p = count ? ValueAddr(entry, ValueBytes(type, count)) : NULL;
    // The longest item, two signed 32-bit numbers with slash, blank and terminator, takes 25
    // characters.
    char item[48];
    if (p) {
        switch (type) {
        case IFDE_TYPE_BYTE:
        case IFDE_TYPE_SBYTE:
        case IFDE_TYPE_UNDEFINED:
            text.reserve((size_t)count * 5);
            for (DWORD i = 0; i < count; i++) {
                sprintf(item, "0x%.2X ", p[i]);
                text += item;
            }
            break;
        case IFDE_TYPE_ASCII: {
            const char* s = (const char*)p;
            // Ends at the first NUL or after count characters, as the data need not hold a
            // terminator.
            std::string value(s, std::find(s, s + count, '\0'));
            text = quote ? "\"" + value + "\"" : value;
            break;
        }
        case IFDE_TYPE_SHORT:
        case IFDE_TYPE_SSHORT:
            for (DWORD i = 0; i < count; i++) {
                WORD v = Get16(p + i * 2, m_bIntel);
                if (type == IFDE_TYPE_SHORT) sprintf(item, "%u ", v);
                else sprintf(item, "%d ", (short)v);
                text += item;
            }
            break;
        case IFDE_TYPE_LONG:
        case IFDE_TYPE_SLONG:
            for (DWORD i = 0; i < count; i++) {
                DWORD v = Get32(p + i * 4, m_bIntel);
                if (type == IFDE_TYPE_LONG) sprintf(item, "%lu ", (unsigned long)v);
                else sprintf(item, "%ld ", (long)(LONG)v);
                text += item;
            }
            break;
        case IFDE_TYPE_RATIONAL:
        case IFDE_TYPE_SRATIONAL:
            for (DWORD i = 0; i < count; i++) {
                DWORD n = Get32(p + i * 8, m_bIntel), d = Get32(p + i * 8 + 4, m_bIntel);
                if (type == IFDE_TYPE_RATIONAL) sprintf(item, "%lu/%lu ", (unsigned long)n, (unsigned long)d);
                else sprintf(item, "%ld/%ld ", (long)(LONG)n, (long)(LONG)d);
                text += item;
            }
            break;
        default:
            // Types without a case show the raw value field, which for a larger value is its
            // offset.
            sprintf(item, "0x%.8lx", (unsigned long)Get32(&entry->dwValue, m_bIntel));
            text = item;
            break;
        }
    }
    out = text.c_str();
    return (const char*)out;
}

// Overwrites the value in place, so the mapped memory must be writable. Type and count of the
// entry stay, and the text is cut to fit them because the conversion below knows no limit.
void CTiffFormat::SetValueString(const CString& text, const tagIFDE* entry)
{
    WORD type = Get16(&entry->wType, m_bIntel);
    DWORD count = Get32(&entry->dwCount, m_bIntel);
    BYTE* dst = const_cast<BYTE*>(ValueAddr(entry, ValueBytes(type, count)));
    if (!dst || count == 0)
        return;
    std::string value((const char*)text);
    if (type == IFDE_TYPE_ASCII) {
        // One byte is left for the terminator that the conversion copies too: a count of 20 takes
        // 19 characters.
        if (value.size() > count - 1)
            value.resize(count - 1);
    } else {
        // Keep the first count values.
        std::string kept;
        size_t pos = 0;
        // The conversion writes one value per token, so extra tokens would run past the entry: "1
        // 2 3" with a count of 2 becomes "1 2 ". With fewer tokens the later values keep their old
        // bytes.
        for (DWORD n = 0; n < count; n++) {
            size_t start = value.find_first_not_of(' ', pos);
            if (start == std::string::npos)
                break;
            size_t end = value.find(' ', start);
            if (end == std::string::npos)
                end = value.size();
            kept += value.substr(start, end - start) + " ";
            pos = end;
        }
        value = kept;
    }
    ::SetValueString(CString(value.c_str()), type, dst, m_bIntel);
}

// Returns 1 when the callback stopped the walk by returning zero, else 0. The visited list is
// shared by the whole walk, so a directory reached by two ways is reported once.
int CTiffFormat::TraceIFD(TRACEPROC callback, const void* context) const
{
    if (!callback || !m_pBaseAddr || !InData(0, 8))
        return 0;
    KEYLIST path;
    std::deque<DWORD> visited;
    return TraceIFDRecursive(callback, context, Get32(&GetTiffHeader()->dwIFDOffset, m_bIntel), path, visited);
}

// An IFD met a second time (a loop in the links) is not walked again.
int CTiffFormat::TraceIFDRecursive(TRACEPROC callback, const void* context, DWORD ifd,
                                   KEYLIST& path, std::deque<DWORD>& visited) const
{
    WORD count;
    if (path.size() > (size_t)kMaxDepth || std::find(visited.begin(), visited.end(), ifd) != visited.end() ||
        !IfdAt(ifd, &count))
        return 0;
    // Entered before any descent, so that a link back to this directory is already known.
    visited.push_back(ifd);
    tagIFDE* e = (tagIFDE*)((BYTE*)m_pBaseAddr + ifd + 2);
    // The key is on the path only while its directory is walked. Chain links add a key as well, so
    // entries of a third IFD are reported under two chain marks.
    auto walk = [&](DWORD key, DWORD sub) {
        path.push_back(key);
        int r = TraceIFDRecursive(callback, context, sub, path, visited);
        path.pop_back();
        return r;
    };
    for (WORD i = 0; i < count; i++, e++) {
        if (!callback(this, e, path, context))
            return 1;
        WORD tag = Get16(&e->wTag, m_bIntel);
        int r = 0;
        // Exif and GPS pointers count in IFD0 alone, where the path is empty; the interoperability
        // pointer is followed wherever it stands.
        if (tag == TAG_INTEROP_IFD || ((tag == TAG_EXIF_IFD || tag == TAG_GPS_IFD) && path.empty())) {
            // Only an entry of a pointer's form naming a directory is one.
            CTiffReader reader = ReaderOf(this);
            const BYTE* sub = reader.SubIfd(reinterpret_cast<const BYTE*>(e));
            if (sub)
                r = walk(tag, reader.OffsetOf(sub));
        } else if (tag == TAG_MAKER_NOTE) {
            DWORD sub = MakerNoteIFD(e);
            if (sub)
                r = walk(tag, sub);
        }
        if (r)
            return r;
    }
    // For an empty maker note directory under the Exif IFD the four bytes after the count are not
    // taken as a link.
    if (count == 0 && path.size() == 2 && path.front() == TAG_EXIF_IFD && path.back() == TAG_MAKER_NOTE)
        return 0;
    DWORD next = NextIfdOffset(ifd, count);
    return next ? walk(IFDKEY_NEXTIFD, next) : 0;
}

// The entry's count is used as the length in bytes. Both results are written only on success, and
// the address points into the mapped data.
HRESULT CTiffFormat::GetSecondaryImagePtr(void** addr, int* size)
{
    const tagIFDE* e;
    void* data;
    if (GetIFDEAddr(&e, MakePath({ TAG_EXIF_IFD, TAG_MAKER_NOTE, TAG_MN_THUMBNAIL })) != S_OK || GetIFDEDataAddr(&data, e) != S_OK)
        return E_FAIL;
    DWORD count = Get32(&e->dwCount, m_bIntel);
    if (count > 0x7FFFFFFF)
        return E_FAIL;
    *addr = data;
    *size = (int)count;
    return S_OK;
}

// Hands out the entry that points to the Exif IFD, not the directory. SubIfd is asked only to
// confirm that the pointer leads to one.
HRESULT CTiffFormat::GetExifIFDPtr(void** addr)
{
    const tagIFDE* e;
    if (GetIFDEAddr(&e, MakePath({ TAG_EXIF_IFD })) != S_OK ||
        !ReaderOf(this).SubIfd(reinterpret_cast<const BYTE*>(e)))
        return E_FAIL;
    *addr = const_cast<tagIFDE*>(e);
    return S_OK;
}

// The target views the same memory; nothing is copied. Without data the null address makes
// SetImgFormat fail.
HRESULT CTiffFormat::GetTiffFormat(CTiffFormat& target)
{
    return target.SetImgFormat(m_pBaseAddr, m_nDataSize);
}

// The four version bytes in file order, whatever the byte order.
HRESULT CTiffFormat::GetExifVersion(DWORD* version)
{
    const tagIFDE* e;
    if (GetIFDEAddr(&e, MakePath({ TAG_EXIF_IFD, TAG_EXIF_VERSION })) != S_OK)
        return E_FAIL;
    // At least 4 bytes are asked for because 4 are copied, however small the entry's count is.
    const BYTE* p = ValueAddr(e, std::max<UINT64>(4, ValueBytes(Get16(&e->wType, m_bIntel), Get32(&e->dwCount, m_bIntel))));
    if (!p)
        return E_FAIL;
    memcpy(version, p, 4);
    return S_OK;
}
