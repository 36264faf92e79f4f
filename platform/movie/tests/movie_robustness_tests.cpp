// Damaged movies and sounds: thousands of mutations of the fixtures (bytes
// flipped, files cut, sizes, counts and offsets changed) are read, and
// their frames and sound decoded. Each mutant lies at the very end of its
// memory, right before an inaccessible page, so a read past the data faults.
#include <gtest/gtest.h>
#include "../movie_internal.h"
#include <guardedblock.h>
#include <mutate.h>
#include <fstream>
#include <random>
#include <string.h>

namespace {

// A MIDI output that only checks what it is given.
struct Sink : KemMidiPort {
    void Send(DWORD message) override { EXPECT_NE(0u, message & 0x80); }
    void SendLong(const BYTE* data, DWORD size) override { EXPECT_TRUE(size && data[0] == 0xF0); }
};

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
    // A song: played through, from its middle, and stopped.
    KemMidiSong song;
    if (m.container == KEM_MOVIE_MIDI && KemReadMidiSong(m.bytes, &song) == KEMMOVIE_OK) {
        Sink sink;
        KemMidiPlayer player(&song, &sink);
        player.Start(0);
        player.Advance(song.lengthUs);
        player.Start(song.lengthUs / 2);
        player.SetVolume(100);
        player.Advance(~0ull);
        player.Stop();
    }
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
                           "edit_late.mov", "mjpa.mov", "odml.avi", "odml_ix.avi", "rec.avi", "mjpeg_ms.mov",
                           "edit_dwell.mov"};
    std::mt19937 rng(20261217);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::vector<BYTE> original = ReadAll(std::string("fixtures\\kemmovie_movies\\") + name);
        ASSERT_FALSE(original.empty());
        GuardedBlock block(original.size());
        ReadEverything(block, original, true);
        for (int i = 0; i < 300; ++i)
            ReadEverything(block, Mutate(original, rng, MUTATE_HEAD_AND_TAIL), i % 10 == 0);
    }
}

} // namespace
