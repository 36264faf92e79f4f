// Small builders of information blocks for the tests: a TIFF structure with
// hand-placed IFDs, and JPEG heads with chosen segments.
#ifndef TAGREAD_TESTBLOCKS_H
#define TAGREAD_TESTBLOCKS_H

#include <windows.h>
#include <fstream>
#include <string>
#include <vector>

typedef std::vector<BYTE> Bytes;

// Appends numbers in one byte order and patches them in place.
class TiffWriter {
public:
    explicit TiffWriter(bool intel, WORD magic = 42) : m_intel(intel)
    {
        Text(intel ? "II" : "MM");
        U16(magic);
        U32(8);
    }
    size_t Size() const { return m_out.size(); }
    const Bytes& Data() const { return m_out; }
    void U16(WORD v) { Put(v, 2); }
    void U32(DWORD v) { Put(v, 4); }
    void Raw(const Bytes& b) { m_out.insert(m_out.end(), b.begin(), b.end()); }
    void Text(const char* s) { m_out.insert(m_out.end(), s, s + strlen(s)); }
    // One entry; the value field is given as a 32-bit number or as the
    // first bytes of the field.
    void Entry(WORD tag, WORD type, DWORD count, DWORD field)
    {
        U16(tag);
        U16(type);
        U32(count);
        U32(field);
    }
    void EntryShort(WORD tag, WORD value)
    {
        U16(tag);
        U16(3);
        U32(1);
        U16(value);
        U16(0);
    }
    void Patch32(size_t at, DWORD v)
    {
        for (int i = 0; i < 4; ++i)
            m_out[at + i] = static_cast<BYTE>(m_intel ? v >> (8 * i) : v >> (8 * (3 - i)));
    }

private:
    void Put(DWORD v, int n)
    {
        for (int i = 0; i < n; ++i)
            m_out.push_back(static_cast<BYTE>(m_intel ? v >> (8 * i) : v >> (8 * (n - 1 - i))));
    }
    bool m_intel;
    Bytes m_out;
};

inline Bytes Segment(BYTE marker, const Bytes& payload)
{
    Bytes s = {0xFF, marker, static_cast<BYTE>((payload.size() + 2) >> 8),
               static_cast<BYTE>(payload.size() + 2)};
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

inline Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// SOI, an APP1 Exif segment with the TIFF block, a DQT and EOI.
inline Bytes ExifJpeg(const Bytes& tiff)
{
    return Bytes{0xFF, 0xD8} + Segment(0xE1, Str(std::string("Exif\0\0", 6)) + tiff) +
           Segment(0xDB, Bytes(65, 1)) + Bytes{0xFF, 0xD9};
}

inline Bytes ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline bool WriteAll(const std::string& path, const Bytes& data)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), data.size());
    return static_cast<bool>(f);
}

#endif
