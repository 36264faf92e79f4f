/*
 * Tests PatchMovieHeader, which writes a time into the movie header of a file. Small files are put
 * together in memory from atoms, written to the current folder, patched and read back. The whole
 * content is compared, so a stray write shows as surely as a missing one.
 */
#include <gtest/gtest.h>
#include "moviefile.h"
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// Appends the low n bytes of v, highest first: 0x1234 with n = 4 adds 00 00 12 34.
void Be(Bytes& b, unsigned long long v, int n)
{
    for (int i = n - 1; i >= 0; --i)
        b.push_back((unsigned char)(v >> (8 * i)));
}

// An atom: 32-bit size (or 1 and a 64-bit size when wide), type, body.
Bytes Atom(const char* type, const Bytes& body, bool wide = false)
{
    Bytes b;
    if (wide) {
        // A 32-bit size of 1 says that the real size follows the type in 64 bits. The header then
        // takes 16 bytes instead of 8, so a body of 30 gives an atom of 46.
        Be(b, 1, 4);
        b.insert(b.end(), type, type + 4);
        Be(b, body.size() + 16, 8);
    } else {
        Be(b, body.size() + 8, 4);
        b.insert(b.end(), type, type + 4);
    }
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes Mvhd(int version)
{
    // The version is the first byte of the body. Version 1 widens two times and the duration from
    // 4 to 8 bytes, hence 12 bytes more.
    Bytes body(version ? 112 : 100, 0);
    body[0] = (unsigned char)version;
    return Atom("mvhd", body);
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Writes the size as given, true or not: 4000 with a body of 16 makes an atom of 24 bytes that
// claims 4000.
Bytes RawSize(unsigned size, const char* type, size_t body)
{
    Bytes b;
    Be(b, size, 4);
    b.insert(b.end(), type, type + 4);
    b.resize(8 + body, 0);
    return b;
}

Bytes ReadAll(const std::string& path)
{
    Bytes b;
    FILE* f = fopen(path.c_str(), "rb");
    // An int, because a char could not tell EOF from a byte of 0xFF.
    int c;
    while (f && (c = fgetc(f)) != EOF)
        b.push_back((unsigned char)c);
    if (f)
        fclose(f);
    return b;
}

} // namespace

TEST(PatchMovieHeader, ByteTable)
{
    const unsigned long long t = 0xD6E3A1B2ull;         // a 32-bit time
    const unsigned long long t64 = 0x123456789ull;      // one that needs 64 bits
    // An 'mdat' whose body looks like a movie header: never written.
    Bytes decoy = Atom("mdat", Cat({Atom("moov", Mvhd(0))}));
    // The offset 20 is the moov header of 8, the mvhd header of 8, and 4 bytes of version and
    // flags. A 64-bit moov header adds 8 more, and atoms placed before moov add their full size.
    struct Case {
        const char* what;
        Bytes file;
        unsigned long long time;
        BOOL result;
        long long at;       // where the time lands, -1: the file stays as it was
        int width;
    } cases[] = {
        {"moov first", Cat({Atom("moov", Mvhd(0)), Atom("mdat", Bytes(40, 7))}), t, TRUE, 20, 4},
        {"moov after mdat", Cat({Atom("ftyp", Bytes(12, 0)), decoy, Atom("moov", Mvhd(0))}), t, TRUE,
         20 + (long long)decoy.size() + 20, 4},
        {"64-bit mdat", Cat({Atom("mdat", Bytes(30, 1), true), Atom("moov", Mvhd(0))}), t, TRUE, 46 + 20, 4},
        {"64-bit moov", Cat({Atom("moov", Mvhd(0), true)}), t, TRUE, 16 + 12, 4},
        {"version-1 mvhd", Cat({Atom("moov", Mvhd(1))}), t64, TRUE, 20, 8},
        {"no moov", Cat({Atom("ftyp", Bytes(12, 0)), decoy}), t, FALSE, -1, 0},
        {"moov without mvhd first", Cat({Atom("moov", Cat({Atom("trak", Bytes(8, 0)), Mvhd(0)}))}), t, FALSE, -1, 0},
        {"size 0", Cat({RawSize(0, "free", 16), Atom("moov", Mvhd(0))}), t, FALSE, -1, 0},
        {"size 5", Cat({RawSize(5, "free", 16), Atom("moov", Mvhd(0))}), t, FALSE, -1, 0},
        {"mdat past the end", Cat({RawSize(4000, "mdat", 16), Atom("moov", Mvhd(0))}), t, FALSE, -1, 0},
        {"short", Bytes(20, 0), t, FALSE, -1, 0},
        {"empty", Bytes(), t, FALSE, -1, 0},
    };
    const std::string path = "patch_header.mov";
    // A size of 0 or 5 is smaller than an atom's header and 4000 runs past the end, so the search
    // gives up there with FALSE although a good moov follows.
    for (const Case& c : cases) {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        if (!c.file.empty())
            fwrite(c.file.data(), 1, c.file.size(), f);
        fclose(f);
        EXPECT_EQ(c.result, PatchMovieHeader(path.c_str(), c.time)) << c.what;
        Bytes want = c.file;
        if (c.at >= 0)
            for (int i = 0; i < c.width; ++i)
                want[(size_t)c.at + i] = (unsigned char)(c.time >> (8 * (c.width - 1 - i)));
        EXPECT_EQ(want, ReadAll(path)) << c.what;
    }
    DeleteFileA(path.c_str());
    EXPECT_FALSE(PatchMovieHeader("no such movie.mov", t));
}
