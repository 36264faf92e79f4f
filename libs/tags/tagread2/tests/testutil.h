// Helpers shared by the tagread2 tests: fixture files, picture views and a
// small writer of TIFF structures for cases no fixture shows.
#ifndef TAGREAD2_TESTUTIL_H
#define TAGREAD2_TESTUTIL_H

#include <tagread2.h>
#include "getimage2param.h"
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

inline std::string FixturePath(const char* name)
{
    return std::string("tagread2_fixtures\\") + name;
}

inline std::vector<BYTE> ReadFixture(const char* name)
{
    std::vector<BYTE> data;
    HANDLE h = CreateFileA(FixturePath(name).c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return data;
    data.resize(GetFileSize(h, NULL));
    DWORD got = 0;
    ReadFile(h, data.data(), (DWORD)data.size(), &got, NULL);
    CloseHandle(h);
    return data;
}

inline IIF_EXIF::KEYPATH Path(std::initializer_list<DWORD> keys)
{
    IIF_EXIF::KEYPATH p;
    for (DWORD k : keys)
        p.push(k);
    return p;
}

// The pattern every generated picture holds: red, green, blue at (x, y).
inline void Pattern(int x, int y, int* r, int* g, int* b)
{
    *r = (x * 2) & 255;
    *g = (y * 4) & 255;
    *b = (x + y) & 255;
}

// A fixture in memory and the view on it.
struct View {
    std::vector<BYTE> data;
    CImgFormat f;
    explicit View(const char* name) : data(ReadFixture(name)), f(data.data(), data.size()) {}
};

// A DIB section's pixels, addressed from the top row.
struct Dib {
    BITMAP bm = {};
    explicit Dib(HBITMAP h) { GetObject(h, sizeof(bm), &bm); }
    const BYTE* Pixel(int x, int yFromTop) const
    {
        return (const BYTE*)bm.bmBits + (size_t)(bm.bmHeight - 1 - yFromTop) * bm.bmWidthBytes +
               x * (bm.bmBitsPixel / 8);
    }
};

// The main picture as the request asks it.
inline HBITMAP Decode(const CImgFormat& f, int bits, int rotation, int flags = 0,
                      CKemDecodeCallBack* cb = NULL)
{
    PLGIIP_GETIMAGE2PARAM req = {};
    req.dwSize = sizeof(req);
    req.dwBitCount = bits;
    req.dwRotation = rotation;
    req.dwFlags = flags;
    HBITMAP bmp = NULL;
    EXPECT_EQ(S_OK, f.GetPrimaryImage(&bmp, cb, &req));
    return bmp;
}

// A TIFF structure built entry by entry, in either byte order.
class TiffBlob {
public:
    struct Entry {
        WORD tag, type;
        DWORD count;
        std::vector<BYTE> value;    // encoded values; placed out of line when over 4 bytes
        DWORD raw = 0;              // the value field itself when value is empty
        bool useRaw = false;
    };

    explicit TiffBlob(bool intel) : m_intel(intel)
    {
        m_data = { (BYTE)(intel ? 'I' : 'M'), (BYTE)(intel ? 'I' : 'M') };
        Put16(42);
        Put32(8);
    }

    void Put16(unsigned v)
    {
        if (m_intel) { m_data.push_back((BYTE)v); m_data.push_back((BYTE)(v >> 8)); }
        else { m_data.push_back((BYTE)(v >> 8)); m_data.push_back((BYTE)v); }
    }
    void Put32(DWORD v)
    {
        if (m_intel) { Put16(v & 0xFFFF); Put16(v >> 16); }
        else { Put16(v >> 16); Put16(v & 0xFFFF); }
    }
    std::vector<BYTE> Words(std::initializer_list<unsigned> v, int size)
    {
        std::vector<BYTE> saved;
        saved.swap(m_data);
        for (unsigned x : v) {
            if (size == 2) Put16(x);
            else Put32(x);
        }
        saved.swap(m_data);
        return saved;
    }

    // Appends an IFD; returns its offset.
    DWORD Ifd(const std::vector<Entry>& entries, DWORD next = 0)
    {
        if (m_data.size() % 2) m_data.push_back(0);
        DWORD at = (DWORD)m_data.size();
        DWORD tail = at + 2 + 12 * (DWORD)entries.size() + 4;
        std::vector<BYTE> out;
        Put16((unsigned)entries.size());
        std::vector<std::vector<BYTE>> later;
        for (const Entry& e : entries) {
            Put16(e.tag);
            Put16(e.type);
            Put32(e.count);
            if (e.useRaw) { Put32(e.raw); continue; }
            if (e.value.size() <= 4) {
                std::vector<BYTE> v = e.value;
                v.resize(4);
                m_data.insert(m_data.end(), v.begin(), v.end());
            } else {
                Put32(tail);
                tail += (DWORD)e.value.size();
                later.push_back(e.value);
            }
        }
        Put32(next);
        for (auto& v : later)
            m_data.insert(m_data.end(), v.begin(), v.end());
        return at;
    }
    void SetIfd0(DWORD at)
    {
        std::vector<BYTE> v = Words({ at }, 4);
        std::copy(v.begin(), v.end(), m_data.begin() + 4);
    }
    std::vector<BYTE>& Data() { return m_data; }

private:
    bool m_intel;
    std::vector<BYTE> m_data;
};

inline TiffBlob::Entry E(WORD tag, WORD type, DWORD count, std::vector<BYTE> value)
{
    TiffBlob::Entry e;
    e.tag = tag;
    e.type = type;
    e.count = count;
    e.value = value;
    return e;
}

inline TiffBlob::Entry Raw(WORD tag, WORD type, DWORD count, DWORD field)
{
    TiffBlob::Entry e;
    e.tag = tag;
    e.type = type;
    e.count = count;
    e.raw = field;
    e.useRaw = true;
    return e;
}

#endif
