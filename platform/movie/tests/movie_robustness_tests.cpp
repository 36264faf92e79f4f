// Damaged movies and sounds: thousands of mutations of the fixtures (bytes
// flipped, files cut, sizes, counts and offsets changed) are read, and
// their frames and sound decoded. Each mutant lies at the very end of its
// memory, right before an inaccessible page, so a read past the data faults.
#include <gtest/gtest.h>
#include "../movie_internal.h"
#include <guardedblock.h>
#include <fstream>
#include <random>
#include <string.h>

namespace {

std::vector<BYTE> Mutate(std::vector<BYTE> d, std::mt19937& rng)
{
    auto pick = [&](size_t n) { return n ? (size_t)(rng() % n) : 0; };
    // The structure lies in the first and the last few kilobytes.
    auto spot = [&]() {
        size_t n = d.size();
        switch (rng() % 3) {
        case 0: return pick(std::min<size_t>(n, 4096));
        case 1: return n > 4096 ? n - 4096 + pick(4096) : pick(n);
        default: return pick(n);
        }
    };
    switch (rng() % 5) {
    case 0:
        for (int i = 0, n = 1 + (int)(rng() % 8); i < n && !d.empty(); i++)
            d[spot()] ^= (BYTE)(1 + rng() % 255);
        break;
    case 1:
        d.resize(pick(d.size()));
        break;
    case 2: {
        static const WORD kWords[] = {0, 1, 2, 0x7FFF, 0xFFFF, 0xFFFE, 12};
        size_t at = spot();
        if (at + 2 <= d.size())
            memcpy(&d[at], &kWords[rng() % 7], 2);
        break;
    }
    case 3: {
        static const DWORD kLongs[] = {0, 1, 8, 0xFFFFFFFF, 0x7FFFFFFF, 0xFFFFFFF8, 0x10000, 0x01000000};
        size_t at = spot();
        if (at + 4 <= d.size())
            memcpy(&d[at], &kLongs[rng() % 8], 4);
        break;
    }
    default: {
        size_t from = spot(), to = spot(), n = 1 + rng() % 16;
        for (size_t i = 0; i < n && from + i < d.size() && to + i < d.size(); i++)
            d[to + i] = d[from + i];
        break;
    }
    }
    return d;
}

// Everything a reader of the movie may ask.
void ReadEverything(GuardedBlock& block, const std::vector<BYTE>& bytes, bool sound)
{
    KemMovieRec m;
    m.bytes.data = block.Place(bytes.data(), bytes.size());
    m.bytes.size = bytes.size();
    if (KemReadMovie(&m) != KEMMOVIE_OK)
        return;
    EXPECT_GE(m.duration, 0);
    for (const KemTrack& t : m.tracks)
        for (const KemSample& s : t.samples)
            ASSERT_TRUE(m.bytes.Has(s.offset, s.size));
    if (const KemTrack* v = KemVideoTrack(&m)) {
        KemPicture p;
        for (size_t i : {(size_t)0, v->samples.size() / 2, v->samples.size() - 1})
            KemDecodeFrame(&m, *v, i, &p);
        KemFrameAt(&m, m.duration / 3, &p);
    }
    if (sound)
        if (const KemTrack* s = KemSoundTrack(&m)) {
            KemPcm pcm;
            KemDecodeSound(&m, *s, &pcm);
        }
}

std::vector<BYTE> ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(MovieTimes, ScaleWithoutWrapping)
{
    const KemTimeValue kMax = 0x7FFFFFFFFFFFFFFFll;
    struct {
        KemTimeValue a;
        LONGLONG b, c, want;
    } cases[] = {
        {3000, 1000, 600, 5000},                                    // 600 units a second, ms
        {4000000000ll, 1000, 600, 6666666666ll},                    // past 32 bits
        {0x2000000005ll, 90000, 1000, 0x2000000005ll * 90},         // product past 63 bits
        {kMax / 2, 4, 3, (kMax / 2 / 3) * 4 + ((kMax / 2) % 3) * 4 / 3},
        {kMax, 2, 1, kMax},                                         // saturates
        {-3000, 1000, 600, -5000},
        {5, 7, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, KemScaleTime(c.a, c.b, c.c)) << c.a << " * " << c.b << " / " << c.c;
}

TEST(MovieRobustness, MutatedFilesNeitherCrashNorReadOutside)
{
    const char* names[] = {"mjpeg_pcm.mov", "mjpeg_ulaw_fast.mov", "mjpeg_ima.mov", "wide_mdat.mov",
                           "mjpeg_adpcm.avi", "raw.avi", "nohuff.avi", "ima.wav", "msadpcm.wav",
                           "mp3in.wav", "mpeg1_l3.mp3", "mpeg1_l2.mp3", "tempo.mid", "edit_cut.mov",
                           "edit_late.mov", "mjpa.mov", "odml.avi", "odml_ix.avi", "rec.avi", "mjpeg_ms.mov"};
    std::mt19937 rng(20261217);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::vector<BYTE> original = ReadFile(std::string("fixtures\\kemmovie_movies\\") + name);
        ASSERT_FALSE(original.empty());
        GuardedBlock block(original.size());
        ReadEverything(block, original, true);
        for (int i = 0; i < 300; ++i)
            ReadEverything(block, Mutate(original, rng), i % 10 == 0);
    }
}

} // namespace
