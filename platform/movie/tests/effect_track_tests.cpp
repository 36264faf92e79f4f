// Effect tracks: a monochrome or sepia track over a movie's video changes
// the frames it shows, and the written movie carries the change in the
// pictures of its one video track. check_effect_movie.py then has ffmpeg
// decode the written movie and compares it with the sepia this test makes
// of ffmpeg's own frames of the source.
#include <gtest/gtest.h>
#include <kemmovie.h>
#include "effect_helpers.h"
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kMovies = "fixtures\\kemmovie_movies\\";
const std::string kOut = "fixtures\\kemmovie_effect_movies\\";

// What the filters' movie operations do to add a video effect over the
// whole movie; the number of the effect track.
LONG AddVideoEffect(KemMovie m, DWORD effect, KemTimeValue start, KemTimeValue duration)
{
    // Splits the four-character code into its bytes, highest first, and the closing 0 makes it a C
    // string for Describe.
    char type[5] = {(char)(effect >> 24), (char)(effect >> 16), (char)(effect >> 8), (char)effect, 0};
    std::vector<BYTE> desc = Describe(type, {}, false), src = Be32(KEM_EFFECT_SOURCE_A);

    LONG source = KemGetMovieIndTrackType(m, 1, KEM_MEDIA_VIDEO);
    KemTrackInfo ti;
    EXPECT_EQ(KEMMOVIE_OK, KemGetTrackInfo(m, source, &ti));
    KemMovieInfo mi;
    KemGetMovieInfo(m, &mi);
    LONG track = 0;
    // The track is at least 160 by 120 even when the source is smaller, while the sample
    // description below keeps the source's own size.
    EXPECT_EQ(KEMMOVIE_OK, KemNewMovieTrack(m, std::max(160L, ti.width), std::max(120L, ti.height), 0, &track));
    // The media takes the movie's time scale, so start and duration mean the same units in the
    // sample and in the track edit, and no conversion is needed.
    EXPECT_EQ(KEMMOVIE_OK, KemNewTrackMedia(m, track, KEM_MEDIA_VIDEO, mi.timeScale));
    KemSampleDescription sd = {};
    sd.dataFormat = effect;
    sd.width = ti.width;
    sd.height = ti.height;
    // The effect description itself is the sample data. One sample lasts the whole duration, so a
    // single description serves every frame in that span.
    EXPECT_EQ(KEMMOVIE_OK, KemAddMediaSample(m, track, desc.data(), (DWORD)desc.size(), duration, 1, &sd, nullptr,
                                             0, nullptr));
    // Only the time from start up to start + duration gets media. Outside it the effect track is
    // empty, which the monochrome test relies on.
    EXPECT_EQ(KEMMOVIE_OK, KemInsertMediaIntoTrack(m, track, start, 0, duration, KEM_FIXED_ONE));
    // This is the new track's first reference, so it has index 1. The 'in  ' atom below has id 1
    // to match it, and the two must change together.
    EXPECT_EQ(KEMMOVIE_OK, KemAddTrackReference(m, track, source, KEMMOVIE_FOURCC('s', 's', 'r', 'c')));
    // input 1 (the reference) is a video source named 'srcA'
    KemAtomContainer map = nullptr;
    KemNewAtomContainer(&map);
    KemAtom in = 0;
    // Numbers inside the map are stored big-endian, hence Be32 here and for the source name.
    std::vector<BYTE> vide = Be32(KEM_MEDIA_VIDEO);
    KemInsertChild(map, KEM_ATOM_CONTAINER, KEMMOVIE_FOURCC('i', 'n', ' ', ' '), 1, 0, 0, nullptr, &in);
    KemInsertChild(map, in, KEMMOVIE_FOURCC('t', 'y', ' ', ' '), 1, 0, 4, vide.data(), nullptr);
    // Looks the parent up again by type and id after a child went in, so the second child is
    // inserted through a current atom value.
    KemFindChildByID(map, KEM_ATOM_CONTAINER, KEMMOVIE_FOURCC('i', 'n', ' ', ' '), 1, &in, nullptr);
    KemInsertChild(map, in, KEMMOVIE_FOURCC('d', 't', 's', 't'), 1, 0, 4, src.data(), nullptr);
    // The bytes are taken into a vector of their own, so the container can be disposed before the
    // map is set.
    std::vector<BYTE> mapBytes = ContainerBytes(map);
    KemDisposeAtomContainer(map);
    EXPECT_EQ(KEMMOVIE_OK, KemSetMediaInputMap(m, track, mapBytes.data(), (DWORD)mapBytes.size()));
    return track;
}

// A frame as top-down BGRA rows.
std::vector<BYTE> Frame(KemMovie m, KemTimeValue t, LONG* w, LONG* h)
{
    // The frame arrives as a global block holding a bitmap header with the pixels straight after
    // it. This function owns the block and must free it.
    HGLOBAL g = nullptr;
    EXPECT_EQ(KEMMOVIE_OK, KemGetMovieFrame(m, t, 0, 0, &g));
    // On failure the result is empty and *w and *h keep the caller's values, which is why callers
    // start them at 0.
    if (!g)
        return {};
    const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)GlobalLock(g);
    *w = bih->biWidth;
    *h = bih->biHeight;
    std::vector<BYTE> rows((size_t)*w * *h * 4);
    const BYTE* p = (const BYTE*)(bih + 1);
    // The bitmap is stored bottom row first, so row y comes from stored row h - 1 - y: with 120
    // rows, row 0 is read from row 119.
    for (LONG y = 0; y < *h; y++)
        memcpy(&rows[(size_t)y * *w * 4], p + (size_t)(*h - 1 - y) * *w * 4, (size_t)*w * 4);
    GlobalUnlock(g);
    GlobalFree(g);
    return rows;
}

// An effect applied to top-down BGRA rows through an effect sequence.
std::vector<BYTE> Apply(DWORD effect, const std::vector<BYTE>& rows, LONG w, LONG h)
{
    LONG rb = 0;
    BYTE* bits = nullptr;
    // bits points into the world's own pixels and rb is its row length. Rows are copied one at a
    // time because rb need not equal w * 4.
    KemGWorld world = NewWorldPixels(w, h, &bits, &rb);
    for (LONG y = 0; y < h; y++)
        memcpy(bits + y * rb, &rows[(size_t)y * w * 4], (size_t)w * 4);
    char type[5] = {(char)(effect >> 24), (char)(effect >> 16), (char)(effect >> 8), (char)effect, 0};
    std::vector<BYTE> desc = Describe(type, {}, false);
    KemEffectImageDescription e;
    KemMakeEffectImageDescription(effect, w, h, &e);
    KemEffectSequence seq = nullptr;
    EXPECT_EQ(KEMMOVIE_OK, KemBeginEffectSequence(&e, desc.data(), (DWORD)desc.size(), world, NULL, &seq));
    // The world is both source A and the destination, so the effect replaces the pixels copied in
    // above and the result is read back through bits.
    KemSetEffectSourceGWorld(seq, KEM_EFFECT_SOURCE_A, world);
    EXPECT_EQ(KEMMOVIE_OK, KemDecompressEffectFrame(seq, nullptr, 0, nullptr));
    KemEndEffectSequence(seq);
    // The result has to be copied out before the world is disposed, since bits points into it.
    std::vector<BYTE> out((size_t)w * h * 4);
    for (LONG y = 0; y < h; y++)
        memcpy(&out[(size_t)y * w * 4], bits + y * rb, (size_t)w * 4);
    KemDisposeGWorld(world);
    return out;
}

double Psnr(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
{
    double se = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        // Every fourth byte is alpha and is left out, so constant opaque bytes do not raise the
        // score.
        if (i % 4 == 3)
            continue;
        double d = (double)a[i] - b[i];
        se += d * d;
        n++;
    }
    // Equal pictures would divide by zero, so they score 99. If every colour byte is off by 4, the
    // mean square is 16 and the score about 36.1; off by 5 gives about 34.2, just under the limit
    // of 35 used below.
    return se == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (se / n));
}

TEST(EffectTracks, SepiaShowsInFramesAndIsWrittenIntoThePictures)
{
    // The result is ignored because the call also fails when the directory is already there from
    // an earlier run.
    CreateDirectoryA(kOut.c_str(), nullptr);
    // The same file is opened twice: m gets the effect, and plain stays unchanged as the source of
    // the expected frames.
    KemMovie plain = nullptr, m = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kMovies + "mjpeg_pcm.mov").c_str(), &plain));
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kMovies + "mjpeg_pcm.mov").c_str(), &m));
    KemMovieInfo mi;
    KemGetMovieInfo(m, &mi);
    LONG effect = AddVideoEffect(m, KEM_EFFECT_SEPIA, 0, mi.duration);
    ASSERT_GT(effect, 0);
    // The source stays the first video track and the effect becomes the second, the order
    // AddVideoEffect relies on when it looks up track 1 of that type.
    EXPECT_EQ(effect, KemGetMovieIndTrackType(m, 2, KEM_MEDIA_VIDEO));
    DWORD mapSize = 0;
    EXPECT_EQ(KEMMOVIE_OK, KemGetMediaInputMap(m, effect, nullptr, 0, &mapSize));
    // The sum is 100 bytes. Each of the two leaves takes 24, four data bytes more than the 20 of
    // their parent 'in  ' atom.
    EXPECT_EQ(32u + 20 + 24 + 24, mapSize);

    // frames show the sepia of the plain movie's frames exactly
    for (KemTimeValue t : {(KemTimeValue)0, mi.duration / 2, mi.duration - 1}) {
        LONG w = 0, h = 0, w2 = 0, h2 = 0;
        std::vector<BYTE> shown = Frame(m, t, &w, &h), orig = Frame(plain, t, &w2, &h2);
        ASSERT_EQ(w, w2);
        // No compression lies between the two sides, so they must agree in every byte, alpha
        // included.
        EXPECT_EQ(Apply(KEM_EFFECT_SEPIA, orig, w, h), shown) << "time " << t;
    }
    // a movie file being made cannot carry it; flattening puts it into the pictures
    std::string path = kOut + "sepia.mov";
    ASSERT_EQ(KEMMOVIE_OK, KemFlattenMovie(m, path.c_str(), KEM_FLATTEN_HEADER_FIRST));
    KemMovie written = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile(path.c_str(), &written));
    KemMovieInfo wi;
    KemGetMovieInfo(written, &wi);
    EXPECT_EQ(mi.duration, wi.duration);
    EXPECT_NE(0, KemGetMovieIndTrackType(written, 1, KEM_MEDIA_VIDEO));
    // An index past the last track of a type gives 0, so this shows the effect track was not
    // written as a track of its own.
    EXPECT_EQ(0, KemGetMovieIndTrackType(written, 2, KEM_MEDIA_VIDEO)) << "one video track";
    EXPECT_NE(0, KemGetMovieIndTrackType(written, 1, KEM_MEDIA_SOUND));
    for (KemTimeValue t : {(KemTimeValue)0, mi.duration / 2}) {
        LONG w = 0, h = 0;
        std::vector<BYTE> back = Frame(written, t, &w, &h), shown = Frame(m, t, &w, &h);
        // The written pictures have been compressed again, so they are compared by closeness and
        // not byte for byte.
        EXPECT_GE(Psnr(back, shown), 35) << "time " << t;
    }
    KemDisposeMovie(written);

    // our sepia of ffmpeg's decode of the source frames, for ffmpeg's decode of the written movie
    for (int f : {0, 7, 19}) {
        // The file is a text line with width and height followed by raw RGB bytes. Binary mode
        // keeps pixel bytes that look like line ends unchanged.
        std::ifstream in(kMovies + "mjpeg_pcm.mov.f" + std::to_string(f) + ".rgb", std::ios::binary);
        LONG w = 0, h = 0;
        in >> w >> h;
        // Takes the single newline after the height, so that the read below starts exactly at the
        // first pixel.
        in.get();
        std::vector<BYTE> rgb((size_t)w * h * 3), bgra((size_t)w * h * 4);
        // A missing file leaves w and h at 0 and the stream failed, so the test stops here before
        // Apply sees an empty picture.
        ASSERT_TRUE(in.read((char*)rgb.data(), (std::streamsize)rgb.size()));
        for (size_t i = 0; i < (size_t)w * h; i++) {
            // Red and blue change places on the way in, and the write loop below swaps them back
            // and drops alpha.
            bgra[i * 4] = rgb[i * 3 + 2], bgra[i * 4 + 1] = rgb[i * 3 + 1], bgra[i * 4 + 2] = rgb[i * 3];
            bgra[i * 4 + 3] = 255;
        }
        std::vector<BYTE> sepia = Apply(KEM_EFFECT_SEPIA, bgra, w, h);
        std::ofstream out(kOut + "sepia.mov.f" + std::to_string(f) + ".rgb", std::ios::binary);
        out << w << ' ' << h << '\n';
        for (size_t i = 0; i < (size_t)w * h; i++) {
            char px[3] = {(char)sepia[i * 4 + 2], (char)sepia[i * 4 + 1], (char)sepia[i * 4]};
            out.write(px, 3);
        }
    }
    KemDisposeMovie(m);
    KemDisposeMovie(plain);
}

TEST(EffectTracks, MonochromeWhereTheTrackHasMediaOnly)
{
    KemMovie m = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kMovies + "mjpeg_pcm.mov").c_str(), &m));
    KemMovieInfo mi;
    KemGetMovieInfo(m, &mi);
    LONG w = 0, h = 0;
    // Taken before the effect is added, as the reference for the unchanged frame checked further
    // down.
    std::vector<BYTE> before = Frame(m, mi.duration - 1, &w, &h);
    // The effect covers only the first half of the movie, so time 0 lies inside it and duration -
    // 1 after it.
    LONG effect = AddVideoEffect(m, KEM_EFFECT_MONOCHROME, 0, mi.duration / 2);
    std::vector<BYTE> grey = Frame(m, 0, &w, &h);
    for (size_t i = 0; i < grey.size(); i += 4)
        ASSERT_TRUE(grey[i] == grey[i + 1] && grey[i] == grey[i + 2]) << "pixel " << i / 4;
    EXPECT_EQ(before, Frame(m, mi.duration - 1, &w, &h)) << "past the effect's media the frame is as it was";

    // forged input maps are refused; the map set stays
    DWORD size = 0;
    // With no buffer the call just reports the map's size, which is compared again after the
    // refused map.
    KemGetMediaInputMap(m, effect, nullptr, 0, &size);
    std::vector<BYTE> forged(40, 0);
    EXPECT_EQ(KEMMOVIE_BAD_ATOM, KemSetMediaInputMap(m, effect, forged.data(), (DWORD)forged.size()));
    DWORD after = 0;
    KemGetMediaInputMap(m, effect, nullptr, 0, &after);
    EXPECT_EQ(size, after);
    EXPECT_EQ(KEMMOVIE_BAD_INDEX, KemSetMediaInputMap(m, 9, nullptr, 0));
    KemDisposeMovie(m);

    // a movie file being made refuses an effect track
    std::string path = kOut + "made.mov";
    KemMovie made = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemCreateMovieFile(path.c_str(), &made));
    LONG v = 0;
    KemNewMovieTrack(made, 16, 16, 0, &v);
    KemNewTrackMedia(made, v, KEM_MEDIA_VIDEO, 600);
    RECT r = {0, 0, 16, 16};
    KemGWorld world = nullptr;
    KemNewGWorld(&world, &r);
    DWORD max = 0, len = 0;
    KemGetMaxCompressionSize(world, KEM_CODEC_JPEG, 512, &max);
    std::vector<BYTE> jpeg(max);
    KemSampleDescription sd;
    ASSERT_EQ(KEMMOVIE_OK, KemCompressImage(world, KEM_CODEC_JPEG, 512, jpeg.data(), max, &len, &sd));
    KemDisposeGWorld(world);
    ASSERT_EQ(KEMMOVIE_OK, KemAddMediaSample(made, v, jpeg.data(), len, 600, 1, &sd, nullptr, 0, nullptr));
    ASSERT_EQ(KEMMOVIE_OK, KemInsertMediaIntoTrack(made, v, 0, 0, 600, KEM_FIXED_ONE));
    // The calls inside the helper must all succeed here too; the refusal comes only when the movie
    // is added to the file.
    AddVideoEffect(made, KEM_EFFECT_SEPIA, 0, 600);
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemAddMovieToFile(made));
    KemDisposeMovie(made);
    // After the failed add and the dispose, no partly written file may remain on disk.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
}

}  // namespace
