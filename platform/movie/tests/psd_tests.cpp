// The Photoshop composite reader over damaged files: every cut and a few
// thousand mutants, each at the very end of its memory before an
// inaccessible page, so a read past the data faults.
#include <gtest/gtest.h>
#include "../grimport_internal.h"
#include <guardedblock.h>
#include <fstream>
#include <random>
#include <string.h>

namespace {

// Describe and decode; true when both succeed.
bool ReadWhole(const std::vector<BYTE>& d)
{
    GuardedCopy g(d);
    KemImageDescription desc;
    KemPicture pic;
    if (KemPsdDescribe(g.Data(), d.size(), KEM_CODEC_PSD, &desc) != KEMMOVIE_OK)
        return false;
    if (KemPsdDecode(g.Data(), d.size(), KEM_CODEC_PSD, &pic) != KEMMOVIE_OK)
        return false;
    return pic.bgra.size() == (size_t)pic.width * pic.height * 4 && pic.width == desc.width;
}

} // namespace

TEST(PsdReader, EveryCutFailsCleanly)
{
    for (const char* name : {"rgb8rle.psd", "grey16none.psd", "cmyk8rle.psd"}) {
        std::vector<BYTE> d = ReadAll(std::string("fixtures\\kemmovie\\") + name);
        ASSERT_FALSE(d.empty()) << name;
        ASSERT_TRUE(ReadWhole(d)) << name;
        for (size_t n = 0; n < d.size(); n++)
            ASSERT_FALSE(ReadWhole(std::vector<BYTE>(d.begin(), d.begin() + n))) << name << " cut at " << n;
    }
}

TEST(PsdReader, MutantsNeverReadOutsideTheFile)
{
    std::mt19937 rng(17);
    for (const char* name : {"rgb8rle.psd", "cmyk16rle.psd", "grey8none.psd"}) {
        std::vector<BYTE> base = ReadAll(std::string("fixtures\\kemmovie\\") + name);
        ASSERT_FALSE(base.empty());
        for (int i = 0; i < 1500; i++) {
            std::vector<BYTE> d = base;
            size_t at = rng() % std::min<size_t>(d.size(), i % 3 ? 200 : d.size());
            switch (rng() % 3) {
            case 0: d[at] ^= (BYTE)(1 + rng() % 255); break;
            case 1: if (at + 4 <= d.size()) memset(&d[at], 0xFF, 2 + rng() % 3); break;
            default: if (at + 2 <= d.size()) { d[at] = 0; d[at + 1] = (BYTE)(rng() % 4); } break;
            }
            ReadWhole(d);   // success or a clean failure; a fault ends the test
        }
    }
}

// A header that claims a huge picture over a small file fails before any
// memory is taken for it.
TEST(PsdReader, HugeClaimsOverSmallFilesFail)
{
    for (const char* name : {"rgb8rle.psd", "rgb8none.psd"}) {
        std::vector<BYTE> d = ReadAll(std::string("fixtures\\kemmovie\\") + name);
        ASSERT_FALSE(d.empty());
        const BYTE height[4] = {0, 0, 0x75, 0x30}, width[4] = {0, 0, 0x22, 0x60};   // 30000 by 8800
        memcpy(&d[14], height, 4);
        memcpy(&d[18], width, 4);
        GuardedCopy g(d);
        KemImageDescription desc;
        ASSERT_EQ(KEMMOVIE_OK, KemPsdDescribe(g.Data(), d.size(), KEM_CODEC_PSD, &desc)) << name;
        EXPECT_EQ(30000, desc.height);
        KemPicture pic;
        EXPECT_EQ(KEMMOVIE_BAD_DATA, KemPsdDecode(g.Data(), d.size(), KEM_CODEC_PSD, &pic)) << name;
        EXPECT_TRUE(pic.bgra.empty());
    }
}

TEST(PsdReader, RefusesKindsItLacks)
{
    std::vector<BYTE> d = ReadAll("fixtures\\kemmovie\\rgb8none.psd");
    ASSERT_FALSE(d.empty());
    struct { size_t at; BYTE value; } cases[] = {
        {5, 2},     // the large-document layout
        {23, 32},   // 32 bits a channel
        {25, 2},    // indexed colour
        {25, 9},    // Lab
        {13, 0},    // no channels
    };
    for (auto c : cases) {
        std::vector<BYTE> m = d;
        m[c.at] = c.value;
        GuardedCopy g(m);
        KemImageDescription desc;
        EXPECT_EQ(KEMMOVIE_BAD_DATA, KemPsdDescribe(g.Data(), m.size(), KEM_CODEC_PSD, &desc)) << c.at;
    }
}

// A transparent composite is stored laid over white; the reader takes the
// white out and keeps the alpha.
TEST(PsdReader, TransparentCompositeLosesItsWhiteMatte)
{
    // 3 by 1 pixels, RGB plus alpha, raw: planes R, G, B, A.
    const BYTE colour[3][3] = {{200, 10, 0}, {0, 0, 255}, {90, 90, 90}};
    const BYTE alpha[3] = {255, 128, 0};
    std::vector<BYTE> d = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 3, 0, 8, 0, 3,
                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int c = 0; c < 3; c++)
        for (int x = 0; x < 3; x++)
            d.push_back((BYTE)((colour[x][c] * alpha[x] + 255 * (255 - alpha[x]) + 127) / 255));
    d.insert(d.end(), alpha, alpha + 3);
    GuardedCopy g(d);
    KemPicture pic;
    ASSERT_EQ(KEMMOVIE_OK, KemPsdDecode(g.Data(), d.size(), KEM_CODEC_PSD, &pic));
    ASSERT_TRUE(pic.alpha);
    for (int x = 0; x < 2; x++)
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(colour[x][c], pic.bgra[x * 4 + 2 - c], 1) << x << " " << c;
    EXPECT_EQ(255, pic.bgra[3]);
    EXPECT_EQ(128, pic.bgra[7]);
    EXPECT_EQ(0, pic.bgra[11]);
}
