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

// Big-endian atoms for a movie made in place.
void Be32(std::vector<BYTE>& v, DWORD x)
{
    for (int k = 24; k >= 0; k -= 8)
        v.push_back((BYTE)(x >> k));
}

std::vector<BYTE> Atom(const char* type, const std::vector<BYTE>& body)
{
    std::vector<BYTE> a;
    Be32(a, (DWORD)(8 + body.size()));
    a.insert(a.end(), type, type + 4);
    a.insert(a.end(), body.begin(), body.end());
    return a;
}

std::vector<BYTE> Cat(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

// A sound track whose tables claim billions of audio frames in every chunk
// (a packet of 4,294,967,295 frames in one byte): a small file is read at
// once, a chunk at a time, not frame by frame.
TEST(MovieRobustness, HugeFrameCountsInASmallFileAreReadAtOnce)
{
    const DWORD kChunks = 1000, kMany = 0xFFFFFFFF;
    std::vector<BYTE> mvhd(100, 0), mdhd(24, 0), hdlr(24, 0), entry;
    mvhd[15] = 100;                                 // time scale 100
    mdhd[15] = 100;
    memcpy(&hdlr[8], "soun", 4);
    Be32(entry, 52);
    entry.insert(entry.end(), {'a', 'b', 'c', 'd', 0, 0, 0, 0, 0, 0, 0, 1});
    entry.insert(entry.end(), {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 16, 0, 0, 0, 0});
    Be32(entry, 8000u << 16);
    Be32(entry, kMany);                             // frames a packet
    Be32(entry, 1);
    Be32(entry, 1);                                 // bytes a packet
    Be32(entry, 2);
    std::vector<BYTE> stsd(4, 0), stts(4, 0), stsc(4, 0), stsz(4, 0), stco(4, 0);
    Be32(stsd, 1);
    stsd.insert(stsd.end(), entry.begin(), entry.end());
    Be32(stts, kChunks);
    for (DWORD i = 0; i < kChunks; ++i) {
        Be32(stts, kMany);
        Be32(stts, 1);
    }
    Be32(stsc, 1);
    Be32(stsc, 1);
    Be32(stsc, kMany);                              // frames a chunk
    Be32(stsc, 1);
    Be32(stsz, 1);
    Be32(stsz, kMany);
    Be32(stco, kChunks);
    for (DWORD i = 0; i < kChunks; ++i)
        Be32(stco, 0);
    std::vector<BYTE> stbl = Atom("stbl", Cat({Atom("stsd", stsd), Atom("stts", stts), Atom("stsc", stsc),
                                               Atom("stsz", stsz), Atom("stco", stco)}));
    std::vector<BYTE> file = Atom(
        "moov", Cat({Atom("mvhd", mvhd),
                     Atom("trak", Atom("mdia", Cat({Atom("mdhd", mdhd), Atom("hdlr", hdlr),
                                                    Atom("minf", stbl)})))}));
    KemMovieRec m;
    m.bytes.data = file.data();
    m.bytes.size = file.size();
    ASSERT_EQ(KEMMOVIE_OK, KemReadMovie(&m));
    const KemTrack* t = KemSoundTrack(&m);
    ASSERT_TRUE(t);
    // Each chunk takes one run of the time table: one packet, one byte.
    ASSERT_EQ(kChunks, t->samples.size());
    for (const KemSample& s : t->samples) {
        EXPECT_EQ(1u, s.size);
        EXPECT_EQ((KemTimeValue)kMany, s.duration);
    }
}

} // namespace
