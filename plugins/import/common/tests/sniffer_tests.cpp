// The sniffer over small files and blocks written here, each showing one
// rule: the magic numbers, the sizes each test needs, the Wave chunk walk
// and the QuickTime atom walk.
#include <gtest/gtest.h>
#include <mediasniffer.h>
#include <string>
#include <vector>
#include "testfiles.h"

namespace {


Bytes Text(const char* s, size_t pad = 0)
{
    Bytes b(s, s + strlen(s));
    b.resize(b.size() + pad, 0);
    return b;
}

void Put32LE(Bytes& b, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((BYTE)(v >> (8 * i)));
}

void Put32BE(Bytes& b, DWORD v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back((BYTE)(v >> (8 * i)));
}

void Append(Bytes& b, const char* s) { b.insert(b.end(), s, s + strlen(s)); }

// A RIFF WAVE file: "fmt " of 16 bytes, the extra chunks, then "data".
Bytes Wave(const std::vector<std::pair<std::string, DWORD>>& extra, DWORD dataSize)
{
    Bytes body;
    Append(body, "WAVE");
    Append(body, "fmt ");
    Put32LE(body, 16);
    body.resize(body.size() + 16, 1);
    for (auto& c : extra) {
        Append(body, c.first.c_str());
        Put32LE(body, c.second);
        body.resize(body.size() + c.second + (c.second & 1), 'x');
    }
    Append(body, "data");
    Put32LE(body, dataSize);
    body.resize(body.size() + dataSize + 4, 0);
    Bytes b;
    Append(b, "RIFF");
    Put32LE(b, (DWORD)body.size());
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Top-level atoms of a QuickTime file; a size of 1 writes a 64-bit size.
Bytes Atoms(const std::vector<std::pair<std::string, UINT64>>& atoms)
{
    Bytes b;
    for (auto& a : atoms) {
        size_t start = b.size();
        if (a.second == 1) {
            Put32BE(b, 1);
            Append(b, a.first.c_str());
            Put32BE(b, 0);
            Put32BE(b, 40);
            b.resize(start + 40, 0);
        } else {
            Put32BE(b, (DWORD)a.second);
            Append(b, a.first.c_str());
            b.resize(start + (a.second >= 8 ? a.second : 8), 0);
        }
    }
    return b;
}

// A little TIFF with one IFD of 8-bit samples and the given compression
// (none: no Compression entry).
Bytes Tiff(int compression)
{
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    std::vector<std::pair<WORD, WORD>> entries = {{256, 1}, {257, 1}, {258, 8}};
    if (compression >= 0)
        entries.push_back({259, (WORD)compression});
    entries.push_back({262, 1});
    b.push_back((BYTE)entries.size());
    b.push_back(0);
    for (auto& e : entries) {
        BYTE ent[12] = {(BYTE)e.first, (BYTE)(e.first >> 8), 3, 0, 1, 0, 0, 0,
                        (BYTE)e.second, (BYTE)(e.second >> 8), 0, 0};
        b.insert(b.end(), ent, ent + 12);
    }
    Put32LE(b, 0);
    b.push_back(0x80);
    return b;
}

Bytes Cut(Bytes b, size_t n)
{
    b.resize(n);
    return b;
}


WORD FromFile(const std::string& name, const Bytes& b)
{
    CMediaTypeSniffer s;
    return s.Identify(WriteTestFile(name, b).c_str(), NULL, 0);
}

WORD FromBlock(const Bytes& b)
{
    CMediaTypeSniffer s;
    return s.Identify(NULL, b.empty() ? NULL : b.data(), (DWORD)b.size());
}

struct Case {
    const char* name;
    Bytes bytes;
    WORD file;      // the answer for the file
    WORD block;     // the answer for the same bytes as a block
};

}

TEST(Sniffer, MagicNumbersAndTheBytesEachTestNeeds)
{
    const Case cases[] = {
        {"jpeg", {0xFF, 0xD8}, 6, 6},
        {"jpeg1", {0xFF}, 0, 0},
        {"bmp", Text("BM", 12), 4, 4},
        {"bmp_short", Text("BM", 11), 0, 0},
        {"png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 5, 5},
        {"png_bad", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0B}, 0, 0},
        {"psd", Text("8BPS"), 8, 8},
        {"raw_ii_ro", Text("IIRO", 4), 17, 17},
        {"raw_ii_rs", Text("IIRS", 4), 17, 17},
        {"raw_mm_or", Text("MMOR", 4), 17, 17},
        {"raw_mm_sr", Text("MMSR", 4), 17, 17},
        {"raw_ii_or", Text("IIOR", 4), 0, 0},
        {"avi", {'R', 'I', 'F', 'F', 16, 0, 0, 0, 'A', 'V', 'I', ' '}, 1, 1},
        {"midi", Text("MThd", 12), 3, 3},
        {"midi_short", Text("MThd", 11), 0, 0},
        {"tiff_none", Tiff(1), 7, 7},
        {"tiff_lzw", Tiff(5), 0, 0},
        {"tiff_nocompression", Tiff(-1), 0, 0},
        {"empty", {}, 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromFile(c.name, c.bytes), c.file) << c.name;
        EXPECT_EQ(FromBlock(c.bytes), c.block) << c.name;
    }
}

TEST(Sniffer, WaveChunkWalk)
{
    // A block is taken for Wave on its first 20 bytes; a file needs a
    // non-empty "data" chunk, found past chunks padded to even lengths.
    const Case cases[] = {
        {"plain", Wave({}, 100), 2, 2},
        {"after_list", Wave({{"LIST", 26}}, 100), 2, 2},
        {"after_odd_chunk", Wave({{"LIST", 25}, {"fact", 4}}, 100), 2, 2},
        {"empty_data", Wave({}, 0), 0, 2},
        {"empty_chunk", Wave({{"junk", 0}}, 100), 0, 2},
        {"cut", Cut(Wave({}, 100), 40), 0, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromFile(std::string("wave_") + c.name, c.bytes), c.file) << c.name;
        EXPECT_EQ(FromBlock(c.bytes), c.block) << c.name;
    }
}

TEST(Sniffer, QuickTimeAtomWalk)
{
    const Case cases[] = {
        {"moov_first", Atoms({{"moov", 16}}), 9, 9},
        {"after_mdat", Atoms({{"ftyp", 20}, {"mdat", 64}, {"moov", 16}}), 9, 9},
        {"after_large_mdat", Atoms({{"ftyp", 20}, {"mdat", 1}, {"moov", 16}}), 9, 9},
        {"zero_size", Atoms({{"mdat", 0}, {"moov", 16}}), 0, 0},
        {"past_end", Atoms({{"mdat", 4096}}), 0, 0},
        {"no_moov", Atoms({{"ftyp", 20}, {"free", 8}}), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromFile(std::string("qt_") + c.name, c.bytes), c.file) << c.name;
        EXPECT_EQ(FromBlock(c.bytes), c.block) << c.name;
    }
    // A 64-bit size that reaches past the file ends the walk.
    Bytes huge = Atoms({{"mdat", 1}, {"moov", 16}});
    huge[8] = 0x7F;
    EXPECT_EQ(FromFile("qt_huge", huge), 0);
}

TEST(Sniffer, PathAndBlockTogether)
{
    const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0};
    CMediaTypeSniffer s;
    EXPECT_EQ(s.Identify("mediasniff_files\\missing.bin", jpeg.data(), (DWORD)jpeg.size()), 6);
    EXPECT_EQ(s.Identify("mediasniff_files\\missing.bin", NULL, 0), 0xFFFF);
    EXPECT_EQ(s.Identify("", jpeg.data(), 0), 0xFFFF);
    // The file wins over the block when it opens.
    std::string png = WriteTestFile("png_file", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
    EXPECT_EQ(s.Identify(png.c_str(), jpeg.data(), (DWORD)jpeg.size()), 5);
    // A TIFF block behind an empty path is a TIFF too.
    Bytes tiff = Tiff(1);
    EXPECT_EQ(s.Identify("", tiff.data(), (DWORD)tiff.size()), 7);
    // The file is closed again: it can be deleted at once.
    EXPECT_TRUE(DeleteFileA(png.c_str()));
}
