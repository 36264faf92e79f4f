// Editing and writing movies. The files written here go to
// fixtures\kemmovie_written\; check_written.py then asks ffprobe about them.
#include <gtest/gtest.h>
#include <kemmovie.h>
#include <math.h>
#include <string>
#include <vector>

namespace {

// The trailing backslash matters, because file names are appended directly. Both paths are
// relative, so the tests depend on the working directory they are started from.
const std::string kMovies = "fixtures\\kemmovie_movies\\";
const std::string kOut = "fixtures\\kemmovie_written\\";

struct Init {
    Init()
    {
        // Each test declares its Init before anything else, so the library is up before the first
        // movie call and is shut down after the other locals are gone.
        KemMovieInitialize();
        // The parent folder comes first, because CreateDirectoryA makes just one level. The
        // results are ignored, since the call also fails when the folder already exists.
        CreateDirectoryA("fixtures", nullptr);
        CreateDirectoryA(kOut.c_str(), nullptr);
    }
    ~Init() { KemMovieTerminate(); }
};

// A world of w x h filled with a pattern that moves with frame k.
KemGWorld Pattern(LONG w, LONG h, int k)
{
    RECT r = {0, 0, w, h};
    KemGWorld gw = nullptr;
    if (KemNewGWorld(&gw, &r) != KEMMOVIE_OK)
        return nullptr;
    LONG row;
    // The stride comes from the library, and pixels are addressed through it rather than through w
    // * 4. The pointer belongs to the world, so it must not be used after KemDisposeGWorld.
    BYTE* p = KemGetGWorldPixels(gw, &row);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            BYTE* q = p + y * row + x * 4;
            // Blue rises from left to right and stops short of 255: with w = 64 the last column
            // gets 63 * 255 / 64 = 251. Green does the same from top to bottom.
            q[0] = (BYTE)(x * 255 / w);
            q[1] = (BYTE)(y * 255 / h);
            // Red is flat across the picture and tells the frames apart. It wraps, so frame 7 gets
            // 280 & 0xFF = 24, and the values repeat only after 32 frames, which keeps the 30
            // frames of the longest test distinct.
            q[2] = (BYTE)((k * 40) & 0xFF);
            q[3] = 255;
        }
    return gw;
}

// Adds a JPEG frame of frame k as one sample.
void AddFrame(KemMovie m, LONG track, LONG w, LONG h, int k, KemTimeValue duration)
{
    KemGWorld gw = Pattern(w, h, k);
    // A failed ASSERT leaves this function only. The calling test carries on, although it is
    // marked as failed.
    ASSERT_NE(nullptr, gw);
    DWORD max = 0, len = 0;
    // The worst-case size is asked for first so that the buffer can hold whatever the compressor
    // produces. The real size comes back in len, and just that many bytes are added below.
    ASSERT_EQ(KEMMOVIE_OK, KemGetMaxCompressionSize(gw, KEM_CODEC_JPEG, 512, &max));
    std::vector<BYTE> buf(max);
    KemSampleDescription d;
    ASSERT_EQ(KEMMOVIE_OK, KemCompressImage(gw, KEM_CODEC_JPEG, 512, buf.data(), max, &len, &d));
    KemDisposeGWorld(gw);
    // This fills the track's media but puts nothing on its timeline; callers follow up with
    // KemInsertMediaIntoTrack. The duration counts in the media's time scale, and d is the
    // description the compressor filled in.
    ASSERT_EQ(KEMMOVIE_OK, KemAddMediaSample(m, track, buf.data(), len, duration, 1, &d, nullptr, 0, nullptr));
}

LONG NewTrack(KemMovie m, LONG w, LONG h, DWORD type, LONG scale)
{
    LONG t = 0;
    // EXPECT is used here and in the other helpers that return a value, because the ASSERT macros
    // need a void function.
    EXPECT_EQ(KEMMOVIE_OK, KemNewMovieTrack(m, w, h, type == KEM_MEDIA_SOUND ? 0x100 : 0, &t));
    // From here on, sample durations and media ranges of this track count in scale units, while
    // positions on the timeline count in the movie's own time scale.
    EXPECT_EQ(KEMMOVIE_OK, KemNewTrackMedia(m, t, type, scale));
    return t;
}

// seconds of 8 kHz mono 16-bit PCM, a tone, as one sample of a new track.
LONG AddTone(KemMovie m, int seconds)
{
    LONG t = NewTrack(m, 0, 0, KEM_MEDIA_SOUND, 8000);
    // One PCM value per media unit: ten seconds give 80000 values, or 160000 bytes.
    std::vector<short> pcm((size_t)seconds * 8000);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = (short)(8000 * sin(i * 0.1));
    // Zeroed, so dataFormat stays 0 and the sound is described by its wave format tag, 1 being
    // PCM. The MPEG audio case further down does the reverse and sets dataFormat alone.
    KemSampleDescription d = {};
    d.formatTag = 1;
    d.channels = 1;
    d.sampleSize = 16;
    d.sampleRate = 8000;
    // The size is in bytes, hence the * 2. Duration 1 and a count of pcm.size() make the media
    // last as many units as there are values, at 8000 a second.
    EXPECT_EQ(KEMMOVIE_OK, KemAddMediaSample(m, t, pcm.data(), (DWORD)(pcm.size() * 2), 1, (LONG)pcm.size(), &d,
                                             nullptr, 0, nullptr));
    return t;
}

KemMovieInfo Info(KemMovie m)
{
    KemMovieInfo mi = {};
    KemGetMovieInfo(m, &mi);
    return mi;
}

// A ten-second movie: a JPEG frame a second and ten seconds of sound.
KemMovie TenSeconds()
{
    // The caller owns the movie returned and must dispose of it.
    KemMovie m = nullptr;
    EXPECT_EQ(KEMMOVIE_OK, KemNewMovie(600, &m));
    LONG v = NewTrack(m, 64, 48, KEM_MEDIA_VIDEO, 600);
    for (int k = 0; k < 10; ++k)
        AddFrame(m, v, 64, 48, k, 600);
    // The range is in media units: ten frames of 600 make 6000. At a scale of 600 this is also ten
    // seconds of movie time.
    EXPECT_EQ(KEMMOVIE_OK, KemInsertMediaIntoTrack(m, v, 0, 0, 6000, KEM_FIXED_ONE));
    LONG s = AddTone(m, 10);
    // The sound's media runs at 8000 a second, so the same ten seconds are 80000 units here,
    // though they cover 6000 units of the movie.
    EXPECT_EQ(KEMMOVIE_OK, KemInsertMediaIntoTrack(m, s, 0, 0, 80000, KEM_FIXED_ONE));
    return m;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Files in the written folder besides the ones named.
int Strays()
{
    // The count takes in *.tmp files and nothing else. Tests expect 0 once their movies are
    // written or disposed of, which shows that no temporary file was left behind.
    int n = 0;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((kOut + "*.tmp").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        // FindFirstFileA has already delivered the first match, so it is counted before the next
        // one is asked for. No match at all gives an invalid handle, and the count stays 0.
        do
            ++n;
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    return n;
}

} // namespace

// Each source is flattened twice from the same open movie, then read back and compared with it, so
// the first flatten must also leave the source usable for the second.
TEST(MovieWrite, FlattenKeepsTheMovieWithTheHeaderFirstOrLast)
{
    Init init;
    for (const char* name : {"mjpeg_pcm.mov", "mjpeg_pcm.avi"}) {
        KemMovie src = nullptr;
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kMovies + name).c_str(), &src)) << name;
        KemMovieInfo a = Info(src);
        for (int first = 0; first < 2; ++first) {
            // The source's extension stays in the name, as in flat_first_mjpeg_pcm.avi.mov, so
            // that the two sources do not overwrite each other's output.
            std::string out = kOut + "flat_" + (first ? "first_" : "last_") + name + ".mov";
            ASSERT_EQ(KEMMOVIE_OK, KemFlattenMovie(src, out.c_str(), first ? KEM_FLATTEN_HEADER_FIRST : 0)) << out;
            KemMovie back = nullptr;
            ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile(out.c_str(), &back)) << out;
            KemMovieInfo b = Info(back);
            // Compared in whole milliseconds, because the written movie may use another time scale
            // than its source.
            EXPECT_EQ(a.duration * 1000 / a.timeScale, b.duration * 1000 / b.timeScale) << out;
            EXPECT_EQ(a.creationTime, b.creationTime) << out;
            EXPECT_EQ(a.trackCount, b.trackCount) << out;
            // Track numbers start at 1. Comparing by number also requires the tracks to keep their
            // order.
            for (LONG t = 1; t <= a.trackCount; ++t) {
                KemTrackInfo x, y;
                ASSERT_EQ(KEMMOVIE_OK, KemGetTrackInfo(src, t, &x));
                ASSERT_EQ(KEMMOVIE_OK, KemGetTrackInfo(back, t, &y));
                EXPECT_EQ(x.mediaType, y.mediaType);
                if (x.mediaType == KEM_MEDIA_VIDEO) {
                    EXPECT_EQ(x.sampleCount, y.sampleCount) << out;
                }
            }
            KemDisposeMovie(back);
        }
        KemDisposeMovie(src);
    }
    EXPECT_EQ(0, Strays());
}

TEST(MovieWrite, MovieFileTakesSamplesAsAddedAndFramesReadBack)
{
    Init init;
    std::string out = kOut + "frames15.mov";
    // A file left by an earlier run would make the check that nothing exists yet fail.
    DeleteFileA(out.c_str());
    KemMovie m = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemCreateMovieFile(out.c_str(), &m));
    EXPECT_FALSE(Exists(out));      // written beside it until complete
    LONG v = NewTrack(m, 160, 120, KEM_MEDIA_VIDEO, 600);
    // Thirty frames of 40 units make 1200, two seconds at 15 frames a second.
    for (int k = 0; k < 30; ++k)
        AddFrame(m, v, 160, 120, k, 40);
    ASSERT_EQ(KEMMOVIE_OK, KemInsertMediaIntoTrack(m, v, 0, 0, 1200, KEM_FIXED_ONE));
    // The value is above 2^31 and below 2^32, so it would not survive being held as a signed
    // 32-bit number.
    ASSERT_EQ(KEMMOVIE_OK, KemSetMovieCreationTime(m, 3700000000ull));
    // This completes the file under its real name. It has to come before the dispose, since
    // disposing of an unfinished movie file discards it, as the last test checks.
    ASSERT_EQ(KEMMOVIE_OK, KemAddMovieToFile(m));
    KemDisposeMovie(m);
    EXPECT_EQ(0, Strays());

    KemMovie back = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile(out.c_str(), &back));
    KemMovieInfo mi = Info(back);
    EXPECT_EQ(600, mi.timeScale);
    EXPECT_EQ(1200, mi.duration);
    EXPECT_EQ(3700000000ull, mi.creationTime);
    KemTrackInfo ti;
    ASSERT_EQ(KEMMOVIE_OK, KemGetTrackInfo(back, 1, &ti));
    EXPECT_EQ(30, ti.sampleCount);
    // Frame 7 against the picture it was made from.
    HGLOBAL dib = nullptr;
    // Time 285 falls inside frame 7, which covers 280 to 319, rather than on its edge. The zeros
    // for the size give the picture at its own 160 x 120, which the indexing below relies on.
    ASSERT_EQ(KEMMOVIE_OK, KemGetMovieFrame(back, 7 * 40 + 5, 0, 0, &dib));
    KemGWorld gw = Pattern(160, 120, 7);
    LONG row;
    const BYTE* want = KemGetGWorldPixels(gw, &row);
    const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)GlobalLock(dib);
    // The pixels are taken to follow the header directly, with no colour table between.
    const BYTE* got = (const BYTE*)(bih + 1);
    double se = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            for (int c = 0; c < 3; ++c) {
                // The DIB is stored bottom-up, so picture row 0 is stored row 119; 640 is 160
                // pixels of 4 bytes. The pattern is top-down and uses its own stride. The fourth
                // byte is left out.
                double d = (double)got[(119 - y) * 640 + x * 4 + c] - want[y * row + x * 4 + c];
                se += d * d;
            }
    GlobalUnlock(dib);
    GlobalFree(dib);
    // Not before this point, because want points into this world.
    KemDisposeGWorld(gw);
    // The error is averaged over 57600 colour values, and the tiny addend avoids a division by
    // zero when the pictures match exactly. JPEG is lossy, so equality cannot be asked for: 35 dB
    // allows a mean squared error of about 20.6, some 4.5 levels.
    double psnr = 10 * log10(255.0 * 255.0 / (se / (160 * 120 * 3) + 1e-9));
    EXPECT_GE(psnr, 35.0);
    KemDisposeMovie(back);
}

// The first sound track of a movie, 0 when it has none.
LONG SoundTrack(KemMovie m)
{
    return KemGetMovieIndTrackType(m, 1, KEM_MEDIA_SOUND);
}

// Every stored byte of a track's media, in order.
std::vector<BYTE> StoredBytes(KemMovie m, LONG track)
{
    std::vector<BYTE> all;
    LONG n = 0;
    // Outputs the caller does not need are passed as null; just the sample count is wanted here.
    EXPECT_EQ(KEMMOVIE_OK, KemGetMediaInfo(m, track, nullptr, &n));
    for (LONG i = 1; i <= n; ++i) {
        DWORD len = 0;
        // A null buffer asks for the sample's length, and the second call fetches the bytes.
        EXPECT_EQ(KEMMOVIE_OK, KemGetMediaSample(m, track, i, nullptr, 0, &len, nullptr));
        size_t at = all.size();
        all.resize(at + len);
        // The address is taken after the resize, which may have moved the vector's storage.
        EXPECT_EQ(KEMMOVIE_OK, KemGetMediaSample(m, track, i, all.data() + at, len, &len, nullptr));
    }
    return all;
}

TEST(MovieWrite, CompressedSoundIsWrittenAsStored)
{
    Init init;
    // Wave formats (ADPCM, MPEG audio in Wave, mu-law), MPEG audio files of
    // the three layers, and movies with ADPCM sound: flattened whole, and
    // copied into a movie file as the slide show does. check_written.py
    // has ffmpeg decode each against its source.
    const struct {
        const char* name;
        DWORD format;       // what the written description says
    } kinds[] = {
        {"msadpcm.wav", KEM_SOUND_MS(2)},
        {"ima.wav", KEM_SOUND_MS(0x11)},
        {"ulaw.wav", KEMMOVIE_FOURCC('u', 'l', 'a', 'w')},
        {"mp3in.wav", KEMMOVIE_FOURCC('.', 'm', 'p', '3')},
        {"mpeg1_l3.mp3", KEMMOVIE_FOURCC('.', 'm', 'p', '3')},
        {"mpeg2_l3.mp3", KEMMOVIE_FOURCC('.', 'm', 'p', '3')},
        {"mpeg1_l2.mp3", KEMMOVIE_FOURCC('.', 'm', 'p', '2')},
        {"mpeg1_l1.mp3", KEMMOVIE_FOURCC('.', 'm', 'p', '1')},
        {"mjpeg_ms.mov", KEM_SOUND_MS(2)},
        {"mjpeg_ima.mov", KEMMOVIE_FOURCC('i', 'm', 'a', '4')},
        {"mjpeg_adpcm.avi", KEM_SOUND_MS(2)},
        {"mjpeg_ima.avi", KEM_SOUND_MS(0x11)},
    };
    // Each source is written in two ways, by flattening the whole movie and by copying its sound
    // track into a new movie file. Both results must carry the same description and the same bytes
    // as the source.
    for (const auto& k : kinds) {
        KemMovie src = nullptr;
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kMovies + k.name).c_str(), &src)) << k.name;
        KemMovieInfo a = Info(src);
        KemTrackInfo ti = {};
        LONG from = SoundTrack(src);
        ASSERT_EQ(KEMMOVIE_OK, KemGetTrackInfo(src, from, &ti)) << k.name;
        std::string flat = kOut + "sound_" + k.name + ".mov", made = kOut + "made_" + k.name + ".mov";
        ASSERT_EQ(KEMMOVIE_OK, KemFlattenMovie(src, flat.c_str(), KEM_FLATTEN_HEADER_FIRST)) << k.name;
        KemMovie file = nullptr;
        LONG t = 0;
        ASSERT_EQ(KEMMOVIE_OK, KemCreateMovieFile(made.c_str(), &file));
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieTrack(file, 0, 0, 0x100, &t));
        // The new media takes over the source track's time scale, so the copied sample durations
        // need no conversion.
        ASSERT_EQ(KEMMOVIE_OK, KemNewTrackMedia(file, t, KEM_MEDIA_SOUND, ti.timeScale));
        // The segment length is in the source movie's time, not in the track's media time, hence
        // a.duration and not ti.duration.
        ASSERT_EQ(KEMMOVIE_OK, KemInsertTrackSegment(src, from, 0, a.duration, file, t, 0)) << k.name;
        ASSERT_EQ(KEMMOVIE_OK, KemAddMovieToFile(file)) << k.name;
        KemDisposeMovie(file);
        std::vector<BYTE> stored = StoredBytes(src, from);
        for (const std::string& out : {flat, made}) {
            KemMovie back = nullptr;
            ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile(out.c_str(), &back)) << out;
            LONG s = SoundTrack(back);
            KemSampleDescription d = {};
            ASSERT_EQ(KEMMOVIE_OK, KemGetSampleDescription(back, s, 1, &d)) << out;
            EXPECT_EQ(k.format, d.dataFormat) << out;
            KemTrackInfo bi = {};
            ASSERT_EQ(KEMMOVIE_OK, KemGetTrackInfo(back, s, &bi));
            // (within a 600th of a second, where a sound file's movie time goes)
            EXPECT_NEAR((double)ti.duration / ti.timeScale, (double)bi.duration / bi.timeScale, 0.002) << out;
            // The made file holds the sound track alone, while a.duration covers the source's
            // pictures too where it has any, so it gets the wider tolerance. For the flattened
            // file 0.002 is just above 1/600 of a second.
            EXPECT_NEAR((double)a.duration / a.timeScale, (double)Info(back).duration / Info(back).timeScale,
                        out == flat ? 0.002 : 0.04) << out;
            std::vector<BYTE> got = StoredBytes(back, s);
            size_t same = 0;
            // Finds the first differing byte, purely for the failure message.
            while (same < got.size() && same < stored.size() && got[same] == stored[same])
                ++same;
            // Comparing inside EXPECT_TRUE keeps a failure from printing the two byte vectors.
            EXPECT_TRUE(stored == got) << out << " " << stored.size() << " " << got.size() << " same " << same;
            KemDisposeMovie(back);
        }
        KemDisposeMovie(src);
    }
    // MPEG audio frames handed over as bytes become a sample a frame.
    KemMovie mp3 = nullptr, added = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kMovies + "mpeg2_l3.mp3").c_str(), &mp3));
    std::vector<BYTE> frames = StoredBytes(mp3, 1);
    LONG count = 0;
    ASSERT_EQ(KEMMOVIE_OK, KemGetMediaInfo(mp3, 1, nullptr, &count));
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovie(600, &added));
    LONG t = NewTrack(added, 0, 0, KEM_MEDIA_SOUND, 22050);
    KemSampleDescription d = {};
    d.dataFormat = KEMMOVIE_FOURCC('.', 'm', 'p', '3');
    // The whole stream goes in as one block with duration 1 and count 1. The checks below show
    // that the library goes by the MPEG frames it finds and not by these two numbers.
    ASSERT_EQ(KEMMOVIE_OK, KemAddMediaSample(added, t, frames.data(), (DWORD)frames.size(), 1, 1, &d, nullptr, 0,
                                             nullptr));
    KemTimeValue length = 0;
    LONG got = 0;
    ASSERT_EQ(KEMMOVIE_OK, KemGetMediaInfo(added, t, &length, &got));
    EXPECT_EQ(count, got);
    // An MPEG-2 layer III frame holds 576 samples, and the media scale equals the sample rate, so
    // ten frames would last 5760 units.
    EXPECT_EQ(count * 576, length);
    d.dataFormat = KEM_SOUND_MS(2);         // ADPCM without its entry: refused
    EXPECT_EQ(KEMMOVIE_BAD_DATA, KemAddMediaSample(added, t, frames.data(), 512, 1, 1, &d, nullptr, 0, nullptr));
    KemDisposeMovie(added);
    KemDisposeMovie(mp3);
    // A cut keeps the packets around it; what is left plays on.
    KemMovie adpcm = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kMovies + "msadpcm.wav").c_str(), &adpcm));
    ASSERT_EQ(KEMMOVIE_OK, KemGetMediaInfo(adpcm, 1, nullptr, nullptr));     // editable
    KemTimeValue whole = Info(adpcm).duration;
    // The arguments are a start and a length, so this removes 300 up to 900.
    ASSERT_EQ(KEMMOVIE_OK, KemDeleteMovieSegment(adpcm, 300, 600));
    EXPECT_EQ(whole - 600, Info(adpcm).duration);
    ASSERT_EQ(KEMMOVIE_OK, KemFlattenMovie(adpcm, (kOut + "cut_msadpcm.mov").c_str(), 0));
    KemDisposeMovie(adpcm);
    EXPECT_EQ(0, Strays());
}

TEST(MovieWrite, CutAndCopyLeaveTheRest)
{
    Init init;
    KemMovie m = TenSeconds();
    KemMovie copy = nullptr;
    // Start and length again: seconds 2 to 5 of the ten, with both tracks.
    ASSERT_EQ(KEMMOVIE_OK, KemCopyMovieSelection(m, 1200, 1800, &copy));
    EXPECT_EQ(1800, Info(copy).duration);
    EXPECT_EQ(2, Info(copy).trackCount);
    // The copy left the movie whole, so the same range can now be cut from it: 6000 - 1800 = 4200,
    // seven seconds.
    ASSERT_EQ(KEMMOVIE_OK, KemDeleteMovieSegment(m, 1200, 1800));
    EXPECT_EQ(4200, Info(m).duration);
    ASSERT_EQ(KEMMOVIE_OK, KemFlattenMovie(m, (kOut + "cut7.mov").c_str(), KEM_FLATTEN_HEADER_FIRST));
    ASSERT_EQ(KEMMOVIE_OK, KemFlattenMovie(copy, (kOut + "copy3.mov").c_str(), 0));
    // The copy still reads its samples after the movie it came from is gone.
    KemDisposeMovie(m);
    HGLOBAL dib = nullptr;
    // Time 900 of the copy is time 2100 of the original, inside frame 3.
    EXPECT_EQ(KEMMOVIE_OK, KemGetMovieFrame(copy, 900, 0, 0, &dib));
    GlobalFree(dib);
    // Pasting the copy back at the start makes ten seconds again.
    KemMovie again = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kOut + "cut7.mov").c_str(), &again));
    // The copy goes back in at 1200, the point where the cut closed up, and 4200 + 1800 gives 6000
    // again. The target was read from a file, while the copy lives in memory.
    ASSERT_EQ(KEMMOVIE_OK, KemInsertMovieSegment(copy, 0, 1800, again, 1200));
    EXPECT_EQ(6000, Info(again).duration);
    KemDisposeMovie(again);
    KemDisposeMovie(copy);
}

TEST(MovieWrite, SoundsRepeatUnderThePicturesAsEmptyEdits)
{
    Init init;
    // Thirty seconds of pictures; sounds of 4 and 6 seconds one after the
    // other, repeated until the pictures end.
    KemMovie m = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovie(600, &m));
    LONG v = NewTrack(m, 64, 48, KEM_MEDIA_VIDEO, 600);
    // Ten frames of 1800 units, three seconds each, make 18000.
    for (int k = 0; k < 10; ++k)
        AddFrame(m, v, 64, 48, k, 1800);
    ASSERT_EQ(KEMMOVIE_OK, KemInsertMediaIntoTrack(m, v, 0, 0, 18000, KEM_FIXED_ONE));
    const int lengths[2] = {4, 6};
    KemTimeValue start = 0;
    for (int i = 0; i < 2; ++i) {
        LONG s = AddTone(m, lengths[i]);
        // The step of 6000 is the length of both sounds together. The first sound lands at 0, 6000
        // and 12000, the second at 2400, 8400 and 14400. Each tone is stored once and its media
        // range inserted three times, which leaves gaps between the repeats.
        for (KemTimeValue at = start; at < 18000; at += 6000)
            ASSERT_EQ(KEMMOVIE_OK, KemInsertMediaIntoTrack(m, s, at, 0, lengths[i] * 8000, KEM_FIXED_ONE));
        start += lengths[i] * 600;
    }
    // The last repeat ends at 14400 + 3600 = 18000, so this range holds nothing. Deleting past the
    // end must still succeed and leave the length alone.
    ASSERT_EQ(KEMMOVIE_OK, KemDeleteMovieSegment(m, 18000, 6000));
    EXPECT_EQ(18000, Info(m).duration);
    ASSERT_EQ(KEMMOVIE_OK, KemFlattenMovie(m, (kOut + "sounds30.mov").c_str(), 0));
    KemDisposeMovie(m);
}

TEST(MovieWrite, TurnedMovieAndCallersDescriptions)
{
    Init init;
    KemMovie m = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovie(600, &m));
    LONG v = NewTrack(m, 64, 48, KEM_MEDIA_VIDEO, 600);
    AddFrame(m, v, 64, 48, 0, 600);
    ASSERT_EQ(KEMMOVIE_OK, KemInsertMediaIntoTrack(m, v, 0, 0, 600, KEM_FIXED_ONE));
    KemMovieMatrix mx;
    KemSetIdentityMovieMatrix(&mx);
    // One quarter turn clockwise of a 64 x 48 picture. The size is passed so that the result is
    // moved back to start at the origin, and the bounds become 48 x 64.
    KemRotateMovieMatrix(&mx, 1, 64, 48);
    ASSERT_EQ(KEMMOVIE_OK, KemSetMovieMatrix(m, &mx));
    RECT r;
    ASSERT_EQ(KEMMOVIE_OK, KemGetMovieDisplayBounds(m, &r));
    EXPECT_EQ(48, r.right - r.left);
    EXPECT_EQ(64, r.bottom - r.top);
    // A track of the caller's own kind, with its description, referring to
    // the picture track.
    LONG p = NewTrack(m, 480, 360, KEMMOVIE_FOURCC('S', 'T', 'p', 'n'), 3600);
    BYTE entry[24] = {0, 0, 0, 24, 'p', 'a', 'n', 'o', 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8};
    BYTE data[8] = {'p', 'H', 'd', 'r', 0, 0, 0, 0};
    // The description is handed over as raw bytes with their length, in place of a
    // KemSampleDescription, which is null here. The duration of 7200 at a scale of 3600 is two
    // seconds, longer than the one-second picture.
    ASSERT_EQ(KEMMOVIE_OK, KemAddMediaSample(m, p, data, 8, 7200, 1, nullptr, entry, sizeof entry, nullptr));
    ASSERT_EQ(KEMMOVIE_OK, KemInsertMediaIntoTrack(m, p, 0, 0, 7200, KEM_FIXED_ONE));
    // The reference runs from the caller's track p to the picture track v.
    ASSERT_EQ(KEMMOVIE_OK, KemAddTrackReference(m, p, v, KEMMOVIE_FOURCC('i', 'm', 'g', 't')));
    // There is no terminating zero, so the length is passed along with it.
    const char ctyp[4] = {'S', 'T', 'p', 'n'};
    ASSERT_EQ(KEMMOVIE_OK, KemAddMovieUserData(m, KEMMOVIE_FOURCC('c', 't', 'y', 'p'), ctyp, 4));
    ASSERT_EQ(KEMMOVIE_OK, KemFlattenMovie(m, (kOut + "turned.mov").c_str(), KEM_FLATTEN_HEADER_FIRST));
    KemDisposeMovie(m);
    KemMovie back = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kOut + "turned.mov").c_str(), &back));
    // Read back turned: 48 x 64, the picture's top left at the top right.
    KemMovieInfo mi = Info(back);
    EXPECT_EQ(48, mi.naturalBounds.right);
    EXPECT_EQ(64, mi.naturalBounds.bottom);
    HGLOBAL dib = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemGetMovieFrame(back, 0, 0, 0, &dib));
    const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)GlobalLock(dib);
    EXPECT_EQ(48, bih->biWidth);
    EXPECT_EQ(64, bih->biHeight);
    const BYTE* rows = (const BYTE*)(bih + 1);
    // The top row is stored last, as row 63, and the rightmost column is 47: 63 * 192 + 188 =
    // 12284. Row 0 in storage is the bottom of the picture.
    const BYTE* topRight = rows + (size_t)63 * 48 * 4 + 47 * 4;      // bottom-up rows
    const BYTE* bottomRight = rows + 47 * 4;
    EXPECT_LT(topRight[0] + topRight[1], 24);           // blue and green 0 at the picture's top left
    // The pattern's last column has blue 251, so 200 leaves room for JPEG loss, as the 24 does on
    // the dark side.
    EXPECT_GT(bottomRight[0], 200);                     // blue full at its top right
    GlobalUnlock(dib);
    GlobalFree(dib);
    BYTE got[24] = {};
    DWORD len = 0;
    // Track 2 is the caller's, added after the pictures. The buffer is larger than the sample, so
    // len has to report the 8 bytes stored and not the room offered.
    EXPECT_EQ(KEMMOVIE_OK, KemGetMediaSample(back, 2, 1, got, sizeof got, &len, nullptr));
    EXPECT_EQ(8u, len);
    EXPECT_EQ(0, memcmp(got, data, 8));
    KemDisposeMovie(back);
}

TEST(MovieWrite, BadInputIsRefusedAndTargetsAreKept)
{
    Init init;
    KemMovie m = nullptr;
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemNewMovie(0, &m));
    // As a signed LONG this is negative. The largest positive value, used next, must be accepted.
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemNewMovie((LONG)0x80000000, &m));
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovie(0x7FFFFFFF, &m));
    LONG v = NewTrack(m, 16, 16, KEM_MEDIA_VIDEO, 0x7FFFFFFF);
    // The media is now 2^62 units long, so a second sample of that length would bring it to 2^63,
    // one more than a signed 64-bit time can hold.
    AddFrame(m, v, 16, 16, 0, 0x4000000000000000ll);
    KemGWorld gw = Pattern(16, 16, 0);
    std::vector<BYTE> buf(4096);
    DWORD len;
    KemSampleDescription d;
    ASSERT_EQ(KEMMOVIE_OK, KemCompressImage(gw, KEM_CODEC_JPEG, 1024, buf.data(), 4096, &len, &d));
    // Sixteen bytes cannot hold the compressed picture; the call must report that rather than
    // write past the buffer.
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemCompressImage(gw, KEM_CODEC_JPEG, 512, buf.data(), 16, &len, &d));
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemCompressImage(gw, KEMMOVIE_FOURCC('a', 'v', 'c', '1'), 512, buf.data(),
                                                      4096, &len, &d));
    KemDisposeGWorld(gw);
    // Durations that would pass 2^63, empty and backwards segments.
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT,
              KemAddMediaSample(m, v, buf.data(), len, 0x4000000000000000ll, 1, &d, nullptr, 0, nullptr));
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemAddMediaSample(m, v, buf.data(), len, 0, 1, &d, nullptr, 0, nullptr));
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemInsertMediaIntoTrack(m, v, 0, 0, 0, KEM_FIXED_ONE));
    // The range is valid here; the rate of 0 is what must be refused.
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemInsertMediaIntoTrack(m, v, 0, 0, 100, 0));
    // The segment ends at 0x7000000000000000, still within 64 bits. The next call squeezes
    // everything up to that point into a single unit.
    ASSERT_EQ(KEMMOVIE_OK, KemInsertMediaIntoTrack(m, v, 0x3000000000000000ll, 0, 0x4000000000000000ll,
                                                   KEM_FIXED_ONE));
    EXPECT_EQ(KEMMOVIE_OK, KemScaleTrackSegment(m, v, 0, 0x7000000000000000ll, 1));
    EXPECT_EQ(KEMMOVIE_OK, KemDeleteMovieSegment(m, 0, 0x7FFFFFFFFFFFFFFFll));
    EXPECT_EQ(0, Info(m).duration);
    // The movie has one track, so number 9 does not exist.
    EXPECT_EQ(KEMMOVIE_BAD_INDEX, KemAddTrackReference(m, v, 9, KEMMOVIE_FOURCC('i', 'm', 'g', 't')));
    // An empty movie writes and reads back empty.
    KemMovie empty = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovie(600, &empty));
    ASSERT_EQ(KEMMOVIE_OK, KemFlattenMovie(empty, (kOut + "empty.mov").c_str(), 0));
    KemDisposeMovie(empty);
    // A read-only target stays as it was; nothing is left beside it.
    std::string ro = kOut + "readonly.mov";
    // An earlier run that stopped midway may have left the file read-only, and CREATE_ALWAYS would
    // then be denied.
    SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE h = CreateFileA(ro.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD wrote;
    WriteFile(h, "keep", 4, &wrote, nullptr);
    CloseHandle(h);
    SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_READONLY);
    KemMovie ten = TenSeconds();
    EXPECT_EQ(KEMMOVIE_FILE_ERROR, KemFlattenMovie(ten, ro.c_str(), 0));
    WIN32_FILE_ATTRIBUTE_DATA fa;
    ASSERT_TRUE(GetFileAttributesExA(ro.c_str(), GetFileExInfoStandard, &fa));
    // Still the four bytes of "keep", so the failed flatten neither truncated nor replaced the
    // file.
    EXPECT_EQ(4u, fa.nFileSizeLow);
    // DeleteFileA refuses a read-only file, so the attribute goes first.
    SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(ro.c_str());
    // A movie file disposed before it is complete leaves nothing.
    KemMovie unfinished = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemCreateMovieFile((kOut + "never.mov").c_str(), &unfinished));
    LONG t = NewTrack(unfinished, 16, 16, KEM_MEDIA_VIDEO, 600);
    AddFrame(unfinished, t, 16, 16, 0, 600);
    // KemAddMovieToFile was not called, so the sample already added must vanish along with the
    // temporary file.
    KemDisposeMovie(unfinished);
    EXPECT_FALSE(Exists(kOut + "never.mov"));
    EXPECT_EQ(0, Strays());
    KemDisposeMovie(ten);
    KemDisposeMovie(m);
}
