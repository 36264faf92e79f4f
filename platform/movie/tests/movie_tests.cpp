// Movies and sounds read by the toolbox, checked against what ffprobe and
// ffmpeg say of the same files (made by tools/make_movie_fixtures.py).
#include <gtest/gtest.h>
#include <kemmovie.h>
#include "bmp24.h"
#include <math.h>
#include <stdio.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kDir = "fixtures\\kemmovie_movies\\";

std::map<std::string, long long> Probe(const std::string& name)
{
    std::map<std::string, long long> facts;
    std::ifstream f(kDir + name + ".probe");
    std::string line;
    while (std::getline(f, line)) {
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            facts[line.substr(0, eq)] = std::stoll(line.substr(eq + 1));
    }
    return facts;
}

// The same facts as the toolbox reports them.
std::map<std::string, long long> Ours(KemMovie m)
{
    std::map<std::string, long long> facts;
    KemMovieInfo mi;
    if (KemGetMovieInfo(m, &mi) != KEMMOVIE_OK)
        return facts;
    facts["duration_ms"] = mi.duration * 1000 / mi.timeScale;
    if (mi.creationTime)
        facts["creation_1904"] = (long long)mi.creationTime;
    for (LONG t = 1; t <= mi.trackCount; ++t) {
        KemTrackInfo ti;
        KemSampleDescription d;
        if (KemGetTrackInfo(m, t, &ti) != KEMMOVIE_OK || KemGetSampleDescription(m, t, 1, &d) != KEMMOVIE_OK)
            continue;
        if (ti.mediaType == KEM_MEDIA_VIDEO) {
            KemTimeValue start, dur;
            // The second frame: the first may be cut short by an edit.
            LONG which = ti.sampleCount > 1 ? 2 : 1;
            if (KemGetSampleTime(m, t, which, &start, &dur) == KEMMOVIE_OK && dur > 0)
                facts["fps_x1000"] = (long long)ti.timeScale * 1000 / dur;
            facts["frames"] = ti.sampleCount;
            facts["width"] = mi.naturalBounds.right;
            facts["height"] = mi.naturalBounds.bottom;
        } else if (ti.mediaType == KEM_MEDIA_SOUND) {
            facts["sample_rate"] = d.sampleRate;
            facts["channels"] = d.channels;
        }
    }
    return facts;
}

const char* const kMovies[] = {"mjpeg_pcm.mov", "mjpeg_ulaw_fast.mov", "mjpeg_ima.mov", "raw_96k.mov",
                               "wide_mdat.mov", "mjpeg_pcm.avi", "mjpeg_ima.avi", "mjpeg_ulaw.avi",
                               "mjpeg_adpcm.avi", "raw.avi", "nohuff.avi", "edit_cut.mov", "edit_late.mov",
                               "mjpa.mov", "odml.avi", "odml_ix.avi", "rec.avi", "mjpeg_ms.mov"};
const char* const kSounds[] = {"pcm16.wav", "pcm8.wav", "ulaw.wav", "ima.wav", "msadpcm.wav", "mp3in.wav",
                               "pcm96k.wav", "mpeg1_l3.mp3", "mpeg2_l3.mp3", "mpeg25_l3.mp3", "mpeg1_l2.mp3",
                               "mpeg2_l2.mp3", "mpeg1_l1.mp3", "tempo.mid"};

// How far our duration may lie from ffprobe's: ffprobe counts MPEG audio
// and compressed Wave sound by whole coded frames and blocks, we by the
// samples they carry (for layer III files, which name the encoder's delay
// and padding, the table takes the length of ffmpeg's decode, which leaves
// them out as we do: within a millisecond); an AVI's length is its video's for ffprobe, the
// longest track (here the sound's last ADPCM block, filled up) for us.
long long DurationSlack(const std::string& name)
{
    if (name.find(".mp3") != std::string::npos || name == "mp3in.wav")
        return 80;
    if (name == "ima.wav" || name == "msadpcm.wav" || name == "mjpeg_ima.mov" || name == "mjpeg_ima.avi" ||
        name == "mjpeg_adpcm.avi" || name == "mjpeg_ms.mov")
        return 50;
    return 1;
}

TEST(MovieReading, AgreesWithFfprobeOnEveryFixture)
{
    std::vector<std::string> names(std::begin(kMovies), std::end(kMovies));
    names.insert(names.end(), std::begin(kSounds), std::end(kSounds));
    printf("%-20s %-14s %12s %12s\n", "file", "fact", "ffprobe", "toolbox");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto want = Probe(name);
        ASSERT_FALSE(want.empty()) << "no ffprobe facts";
        bool decoded = name.find("_l3.mp3") != std::string::npos;
        if (decoded) {
            ASSERT_TRUE(want.count("decoded_ms"));
            want["duration_ms"] = want["decoded_ms"];
        }
        want.erase("decoded_ms");
        KemMovie m = nullptr;
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kDir + name).c_str(), &m));
        auto got = Ours(m);
        for (const auto& f : want) {
            long long g = got.count(f.first) ? got[f.first] : -1;
            printf("%-20s %-14s %12lld %12lld\n", name.c_str(), f.first.c_str(), f.second, g);
            long long slack = f.first != "duration_ms" ? 0 : decoded ? 1 : DurationSlack(name);
            EXPECT_LE(llabs(g - f.second), slack) << f.first;
        }
        KemDisposeMovie(m);
    }
}

// ffmpeg's decode of a frame: width, height, RGB rows ("f<index>" for a
// frame by its number, "t<ms>" for the one showing at a time).
bool Reference(const std::string& name, const std::string& which, int* w, int* h, std::vector<BYTE>* rgb)
{
    std::ifstream f(kDir + name + "." + which + ".rgb", std::ios::binary);
    std::string head;
    if (!std::getline(f, head))
        return false;
    std::istringstream(head) >> *w >> *h;
    rgb->assign((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return rgb->size() == (size_t)*w * *h * 3;
}

// Writes the frame as a 24-bit BMP beside the fixture for the ImageMagick check.
void SaveBmp(const std::string& path, const BITMAPINFOHEADER* bih)
{
    const BYTE* px = (const BYTE*)(bih + 1);
    WriteBmp24(path, *bih, [&](LONG y) { return px + (size_t)y * bih->biWidth * 4; });
}

// PSNR of a bottom-up 32-bit frame against top-down RGB rows of its size;
// every pixel must be opaque.
double Psnr(const BITMAPINFOHEADER* bih, const std::vector<BYTE>& ref)
{
    LONG w = bih->biWidth, h = bih->biHeight;
    const BYTE* px = (const BYTE*)(bih + 1);
    double sq = 0;
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            const BYTE* o = px + ((size_t)(h - 1 - y) * w + x) * 4;
            const BYTE* r = &ref[((size_t)y * w + x) * 3];
            for (int c = 0; c < 3; ++c) {
                double d = (double)o[2 - c] - r[c];
                sq += d * d;
            }
            EXPECT_EQ(255, o[3]);
        }
    double mse = sq / ((double)w * h * 3);
    return mse == 0 ? 99 : 10 * log10(255.0 * 255.0 / mse);
}

TEST(MovieReading, FramesMatchFfmpegsDecode)
{
    for (const char* name : kMovies) {
        KemMovie m = nullptr;
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kDir + name).c_str(), &m)) << name;
        KemMovieInfo mi;
        KemGetMovieInfo(m, &mi);
        LONG video = 0;
        for (LONG t = 1; t <= mi.trackCount && !video; ++t) {
            KemTrackInfo ti;
            if (KemGetTrackInfo(m, t, &ti) == KEMMOVIE_OK && ti.mediaType == KEM_MEDIA_VIDEO)
                video = t;
        }
        ASSERT_NE(0, video) << name;
        KemTrackInfo ti;
        KemGetTrackInfo(m, video, &ti);
        for (int frame : {0, 7, 19}) {
            SCOPED_TRACE(std::string(name) + " frame " + std::to_string(frame));
            int w, h;
            std::vector<BYTE> ref;
            ASSERT_TRUE(Reference(name, "f" + std::to_string(frame), &w, &h, &ref));
            KemTimeValue start, dur;
            ASSERT_EQ(KEMMOVIE_OK, KemGetSampleTime(m, video, frame + 1, &start, &dur));
            // The middle of the frame, in the movie's time scale.
            KemTimeValue t = (start * 2 + dur) * mi.timeScale / (2 * (KemTimeValue)ti.timeScale);
            HGLOBAL g = nullptr;
            ASSERT_EQ(KEMMOVIE_OK, KemGetMovieFrame(m, t, 0, 0, &g));
            const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)GlobalLock(g);
            ASSERT_EQ(w, bih->biWidth);
            ASSERT_EQ(h, bih->biHeight);
            EXPECT_EQ(32, bih->biBitCount);
            double psnr = Psnr(bih, ref);
            EXPECT_GE(psnr, 35.0);
            printf("%-20s frame %2d  PSNR %.1f dB\n", name, frame, psnr);
            SaveBmp(kDir + name + ".f" + std::to_string(frame) + ".grab.bmp", bih);
            GlobalUnlock(g);
            GlobalFree(g);
        }
        KemDisposeMovie(m);
    }
}

// The bytes of the frame showing at the middle of a video sample (1-based).
std::vector<BYTE> FrameBytes(KemMovie m, LONG video, LONG sample)
{
    KemMovieInfo mi;
    KemTrackInfo ti;
    KemTimeValue start = 0, dur = 0;
    HGLOBAL g = nullptr;
    std::vector<BYTE> bytes;
    if (KemGetMovieInfo(m, &mi) != KEMMOVIE_OK || KemGetTrackInfo(m, video, &ti) != KEMMOVIE_OK ||
        KemGetSampleTime(m, video, sample, &start, &dur) != KEMMOVIE_OK ||
        KemGetMovieFrame(m, (start * 2 + dur) * mi.timeScale / (2 * (KemTimeValue)ti.timeScale), 0, 0, &g) !=
            KEMMOVIE_OK)
        return bytes;
    const BYTE* p = (const BYTE*)GlobalLock(g);
    bytes.assign(p, p + GlobalSize(g));
    GlobalUnlock(g);
    GlobalFree(g);
    return bytes;
}

struct InOrder {
    KemMovie movie;
    LONG video, from, to;
    std::vector<std::vector<BYTE>> frames;
};

DWORD WINAPI ReadInOrder(void* arg)
{
    InOrder* r = (InOrder*)arg;
    for (LONG s = r->from; s <= r->to; ++s)
        r->frames.push_back(FrameBytes(r->movie, r->video, s));
    return 0;
}

// Frames read one after the other (the next one decoded meanwhile), also by
// two threads at once and after a jump back, are the frames a movie opened
// for each one alone gives, byte for byte.
TEST(MovieReading, FramesReadInOrderEqualFramesReadAlone)
{
    for (const char* name : {"mjpeg_pcm.avi", "mjpeg_pcm.mov", "mjpa.mov", "odml.avi", "edit_cut.mov"}) {
        SCOPED_TRACE(name);
        const std::string path = kDir + name;
        KemMovie m = nullptr;
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile(path.c_str(), &m));
        KemMovieInfo mi;
        KemGetMovieInfo(m, &mi);
        LONG video = 0;
        KemTrackInfo ti{};
        for (LONG t = 1; t <= mi.trackCount && !video; ++t)
            if (KemGetTrackInfo(m, t, &ti) == KEMMOVIE_OK && ti.mediaType == KEM_MEDIA_VIDEO)
                video = t;
        ASSERT_NE(0, video);
        LONG n = std::min<LONG>(ti.sampleCount, 24);
        ASSERT_GE(n, 8);
        std::vector<std::vector<BYTE>> alone;
        for (LONG s = 1; s <= n; ++s) {
            KemMovie fresh = nullptr;
            ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile(path.c_str(), &fresh));
            alone.push_back(FrameBytes(fresh, video, s));
            ASSERT_FALSE(alone.back().empty()) << "sample " << s;
            KemDisposeMovie(fresh);
        }
        InOrder one{m, video, 1, n}, back{m, video, 3, n};
        ReadInOrder(&one);
        ReadInOrder(&back);     // a jump back to frame 3, then in order again
        InOrder a{m, video, 1, n}, b{m, video, 1, n};
        HANDLE threads[2] = {CreateThread(nullptr, 0, ReadInOrder, &a, 0, nullptr),
                             CreateThread(nullptr, 0, ReadInOrder, &b, 0, nullptr)};
        ASSERT_TRUE(threads[0] && threads[1]);
        WaitForMultipleObjects(2, threads, TRUE, INFINITE);
        CloseHandle(threads[0]);
        CloseHandle(threads[1]);
        for (LONG s = 1; s <= n; ++s) {
            const std::vector<BYTE>& want = alone[(size_t)s - 1];
            EXPECT_TRUE(one.frames[(size_t)s - 1] == want) << "in order, sample " << s;
            EXPECT_TRUE(a.frames[(size_t)s - 1] == want) << "first thread, sample " << s;
            EXPECT_TRUE(b.frames[(size_t)s - 1] == want) << "second thread, sample " << s;
            if (s >= 3) {
                EXPECT_TRUE(back.frames[(size_t)s - 3] == want) << "after the jump back, sample " << s;
            }
        }
        KemDisposeMovie(m);     // while nothing is asked: the reading thread ends with it
    }
}

// edit_cut.mov: both tracks' edits start inside the media (half a frame in
// for the video). edit_late.mov: the video's first edit is empty, 0.5 s.
// ffmpeg gives the half-shown first frame of edit_cut.mov no time on screen
// and so shows each later frame half a frame early; the times in the cut
// copy lie in the second half of frames, where both readings agree.
TEST(MovieReading, EditListsPlaceFramesInTime)
{
    struct Case {
        const char* name;
        int ms;
    } cases[] = {{"edit_cut.mov", 270},    {"edit_cut.mov", 1280},   {"edit_cut.mov", 2380},
                 {"edit_late.mov", 200},   {"edit_late.mov", 650},   {"edit_late.mov", 3300},
                 {"edit_dwell.mov", 450},  {"edit_dwell.mov", 1200}, {"edit_dwell.mov", 1525},
                 {"edit_dwell.mov", 2175}, {"edit_dwell.mov", 2480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.ms) + " ms");
        int w, h;
        std::vector<BYTE> ref;
        ASSERT_TRUE(Reference(c.name, "t" + std::to_string(c.ms), &w, &h, &ref));
        KemMovie m = nullptr;
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kDir + c.name).c_str(), &m));
        KemMovieInfo mi;
        KemGetMovieInfo(m, &mi);
        HGLOBAL g = nullptr;
        ASSERT_EQ(KEMMOVIE_OK, KemGetMovieFrame(m, (KemTimeValue)c.ms * mi.timeScale / 1000, 0, 0, &g));
        const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)GlobalLock(g);
        ASSERT_EQ(w, bih->biWidth);
        double psnr = Psnr(bih, ref);
        EXPECT_GE(psnr, 35.0);
        printf("%-20s at %4d ms  PSNR %.1f dB\n", c.name, c.ms, psnr);
        GlobalUnlock(g);
        GlobalFree(g);
        KemDisposeMovie(m);
    }
    // The late video's track lasts its empty edit and its media; its first
    // frame shows from 0.5 s.
    KemMovie m = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kDir + "edit_late.mov").c_str(), &m));
    KemTrackInfo ti;
    ASSERT_EQ(KEMMOVIE_OK, KemGetTrackInfo(m, 1, &ti));
    ASSERT_EQ(KEM_MEDIA_VIDEO, ti.mediaType);
    EXPECT_EQ(3500, ti.duration * 1000 / ti.timeScale);
    EXPECT_EQ(30, ti.sampleCount);
    KemTimeValue start, dur;
    ASSERT_EQ(KEMMOVIE_OK, KemGetSampleTime(m, 1, 1, &start, &dur));
    EXPECT_EQ(500, start * 1000 / ti.timeScale);
    KemDisposeMovie(m);

    // With a dwell and an edit at twice the speed: 2.5 s of video, ten
    // frames, one held for the dwell, then every other frame of two seconds.
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kDir + "edit_dwell.mov").c_str(), &m));
    ASSERT_EQ(KEMMOVIE_OK, KemGetTrackInfo(m, 1, &ti));
    ASSERT_EQ(KEM_MEDIA_VIDEO, ti.mediaType);
    EXPECT_EQ(2500, ti.duration * 1000 / ti.timeScale);
    EXPECT_EQ(10 + 1 + 20, ti.sampleCount);
    ASSERT_EQ(KEMMOVIE_OK, KemGetSampleTime(m, 1, 11, &start, &dur));
    EXPECT_EQ(1000, start * 1000 / ti.timeScale);
    EXPECT_EQ(500, dur * 1000 / ti.timeScale);
    ASSERT_EQ(KEMMOVIE_OK, KemGetSampleTime(m, 1, 12, &start, &dur));
    EXPECT_EQ(1500, start * 1000 / ti.timeScale);
    EXPECT_EQ(50, dur * 1000 / ti.timeScale);
    KemDisposeMovie(m);
}

TEST(MovieReading, DescriptionsUserDataAndScaledFrames)
{
    struct Case {
        const char* name;
        DWORD container;
        DWORD format;
        short sampleSize;
        WORD tag;
    } cases[] = {
        {"mjpeg_pcm.mov", KEM_MOVIE_QUICKTIME, KEMMOVIE_FOURCC('t', 'w', 'o', 's'), 16, 0},
        {"mjpeg_ima.mov", KEM_MOVIE_QUICKTIME, KEMMOVIE_FOURCC('i', 'm', 'a', '4'), 16, 0},
        {"mjpeg_adpcm.avi", KEM_MOVIE_AVI, KEM_SOUND_MS(2), 16, 2},
        {"ima.wav", KEM_MOVIE_WAVE, KEM_SOUND_MS(0x11), 16, 0x11},
        {"mp3in.wav", KEM_MOVIE_WAVE, KEM_SOUND_MS(0x55), 16, 0x55},
        {"pcm8.wav", KEM_MOVIE_WAVE, KEMMOVIE_FOURCC('r', 'a', 'w', ' '), 8, 1},
        {"mpeg2_l3.mp3", KEM_MOVIE_MPEGAUDIO, KEMMOVIE_FOURCC('.', 'm', 'p', '3'), 16, 0},
        {"mpeg1_l2.mp3", KEM_MOVIE_MPEGAUDIO, KEMMOVIE_FOURCC('.', 'm', 'p', '2'), 16, 0},
        {"tempo.mid", KEM_MOVIE_MIDI, KEMMOVIE_FOURCC('m', 'i', 'd', 'i'), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KemMovie m = nullptr;
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kDir + c.name).c_str(), &m));
        KemMovieInfo mi;
        KemGetMovieInfo(m, &mi);
        EXPECT_EQ(c.container, mi.container);
        if (c.container != KEM_MOVIE_QUICKTIME) {
            EXPECT_EQ(600, mi.timeScale);
        }
        KemSampleDescription d{};
        bool found = false;
        for (LONG t = 1; t <= mi.trackCount; ++t) {
            KemTrackInfo ti;
            KemGetTrackInfo(m, t, &ti);
            if (ti.mediaType != KEM_MEDIA_VIDEO && KemGetSampleDescription(m, t, 1, &d) == KEMMOVIE_OK)
                found = true;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(c.format, d.dataFormat);
        EXPECT_EQ(c.sampleSize, d.sampleSize);
        EXPECT_EQ(c.tag, d.formatTag);
        KemDisposeMovie(m);
    }

    // A scaled frame, and the errors of the frame call.
    KemMovie m = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kDir + "mjpeg_pcm.avi").c_str(), &m));
    HGLOBAL g = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemGetMovieFrame(m, 1 << 30, 40, 30, &g));   // past the end: the last frame
    const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)GlobalLock(g);
    EXPECT_EQ(40, bih->biWidth);
    EXPECT_EQ(30, bih->biHeight);
    EXPECT_EQ(40u * 30 * 4, bih->biSizeImage);
    GlobalUnlock(g);
    GlobalFree(g);
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemGetMovieFrame(m, 0, 40, 0, &g));
    EXPECT_EQ(nullptr, g);
    KemSampleDescription none;
    EXPECT_EQ(KEMMOVIE_BAD_INDEX, KemGetSampleDescription(m, 9, 1, &none));
    KemDisposeMovie(m);
    KemMovie s = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kDir + "pcm16.wav").c_str(), &s));
    EXPECT_EQ(KEMMOVIE_NO_PICTURE, KemGetMovieFrame(s, 0, 0, 0, &g));
    KemDisposeMovie(s);
}

std::vector<BYTE> ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void Put32(std::vector<BYTE>& v, DWORD x)
{
    for (int i = 3; i >= 0; --i)
        v.push_back((BYTE)(x >> (8 * i)));
}

void PutAtom(std::vector<BYTE>& v, const char* type, const std::vector<BYTE>& body)
{
    Put32(v, (DWORD)(8 + body.size()));
    v.insert(v.end(), type, type + 4);
    v.insert(v.end(), body.begin(), body.end());
}

TEST(MovieReading, TimesAndRatesBeyondThirtyTwoAndSixteenBits)
{
    // A version 1 movie header: creation time and duration past 32 bits.
    std::vector<BYTE> mvhd = {1, 0, 0, 0};
    ULONGLONG created = 0x1'2345'6789ull, duration = 0x2'0000'0005ull;
    for (ULONGLONG x : {created, created})
        Put32(mvhd, (DWORD)(x >> 32)), Put32(mvhd, (DWORD)x);
    Put32(mvhd, 90000);
    Put32(mvhd, (DWORD)(duration >> 32));
    Put32(mvhd, (DWORD)duration);
    mvhd.resize(mvhd.size() + 80, 0);
    std::vector<BYTE> moov, file;
    PutAtom(moov, "mvhd", mvhd);
    PutAtom(file, "moov", moov);
    KemMovie m = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromMemory(file.data(), (DWORD)file.size(), &m));
    KemMovieInfo mi;
    KemGetMovieInfo(m, &mi);
    EXPECT_EQ(created, mi.creationTime);
    EXPECT_EQ((KemTimeValue)duration, mi.duration);
    EXPECT_EQ(90000, mi.timeScale);
    KemDisposeMovie(m);

    // 96 kHz sound in a Wave file and in a QuickTime movie (version 2 description).
    for (const char* name : {"pcm96k.wav", "raw_96k.mov"}) {
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kDir + name).c_str(), &m)) << name;
        KemGetMovieInfo(m, &mi);
        bool seen = false;
        for (LONG t = 1; t <= mi.trackCount; ++t) {
            KemTrackInfo ti;
            KemSampleDescription d;
            KemGetTrackInfo(m, t, &ti);
            if (ti.mediaType == KEM_MEDIA_SOUND && KemGetSampleDescription(m, t, 1, &d) == KEMMOVIE_OK) {
                EXPECT_EQ(96000u, d.sampleRate) << name;
                EXPECT_EQ(96000, ti.timeScale) << name;
                seen = true;
            }
        }
        EXPECT_TRUE(seen) << name;
        EXPECT_EQ(1200, mi.duration * 600 / mi.timeScale) << name;
        KemDisposeMovie(m);
    }
}

TEST(MovieReading, MemoryBlocksOtherKindsAndCutFiles)
{
    std::vector<BYTE> wav = ReadFile(kDir + "ulaw.wav");
    KemMovie m = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromMemory(wav.data(), (DWORD)wav.size(), &m));
    KemMovieInfo mi;
    KemGetMovieInfo(m, &mi);
    EXPECT_EQ(1200, mi.duration);
    KemDisposeMovie(m);

    std::vector<BYTE> mpg = ReadFile(kDir + "system.mpg");
    EXPECT_EQ(KEMMOVIE_NOT_A_MOVIE, KemNewMovieFromMemory(mpg.data(), (DWORD)mpg.size(), &m));
    EXPECT_EQ(nullptr, m);
    EXPECT_EQ(KEMMOVIE_FILE_ERROR, KemNewMovieFromFile((kDir + "missing.mov").c_str(), &m));
    EXPECT_EQ(KEMMOVIE_NOT_A_MOVIE, KemNewMovieFromMemory("", 0, &m));

    // 'moov' first, cut in the middle of the data: opens with the frames it holds.
    std::vector<BYTE> fast = ReadFile(kDir + "mjpeg_ulaw_fast.mov");
    std::vector<BYTE> cut(fast.begin(), fast.begin() + (ptrdiff_t)(fast.size() * 6 / 10));
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromMemory(cut.data(), (DWORD)cut.size(), &m));
    KemTrackInfo ti;
    LONG frames = 0;
    KemGetMovieInfo(m, &mi);
    for (LONG t = 1; t <= mi.trackCount; ++t)
        if (KemGetTrackInfo(m, t, &ti) == KEMMOVIE_OK && ti.mediaType == KEM_MEDIA_VIDEO)
            frames = ti.sampleCount;
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 20);
    HGLOBAL g = nullptr;
    EXPECT_EQ(KEMMOVIE_OK, KemGetMovieFrame(m, mi.duration, 0, 0, &g));
    GlobalFree(g);
    KemDisposeMovie(m);
    // 'moov' last, cut before it: a clear failure.
    std::vector<BYTE> late = ReadFile(kDir + "mjpeg_pcm.mov");
    late.resize(late.size() / 2);
    EXPECT_EQ(KEMMOVIE_BAD_DATA, KemNewMovieFromMemory(late.data(), (DWORD)late.size(), &m));
}

// The OpenDML indexes of odml_ix.avi (whose second movie list cannot be
// walked past its first chunk) are checked against the file: an index entry
// that names no chunk of its stream inside a movie list is dropped, an
// index that cannot be read as a whole is not used (the walk then finds
// the first RIFF's eight frames only).
TEST(MovieReading, OpenDmlIndexesAreCheckedAgainstTheFile)
{
    const std::vector<BYTE> file = ReadFile(kDir + "odml_ix.avi");
    ASSERT_FALSE(file.empty());
    auto find = [&](const char* tag) {
        auto at = std::search(file.begin(), file.end(), tag, tag + 4);
        return (size_t)(at - file.begin());
    };
    const size_t super = find("indx") + 8 + 24, ix = find("ix00") + 8 + 24;
    ASSERT_LT(ix, file.size());
    auto put = [](std::vector<BYTE>& f, size_t at, DWORD v) { memcpy(&f[at], &v, 4); };
    const struct {
        const char* what;
        std::function<void(std::vector<BYTE>&)> change;
        LONG frames;
    } cases[] = {
        {"as made", [](std::vector<BYTE>&) {}, 20},
        {"a standard index outside the file", [&](std::vector<BYTE>& f) { put(f, super, (DWORD)f.size()); }, 8},
        {"a standard index of indexes", [&](std::vector<BYTE>& f) { f[super - 24 + 3] = 1; }, 8},
        {"a standard index of another kind", [&](std::vector<BYTE>& f) { f[find("ix00") + 11] = 0; }, 8},
        {"more entries than its chunk holds", [&](std::vector<BYTE>& f) { put(f, find("ix00") + 12, 1000); }, 8},
        {"an entry into the middle of a frame", [&](std::vector<BYTE>& f) { put(f, ix + 8 * 3, 1000); }, 19},
        {"an entry past its chunk", [&](std::vector<BYTE>& f) {
             DWORD n;
             memcpy(&n, &f[ix + 8 * 4 + 4], 4);
             put(f, ix + 8 * 4 + 4, n + 1);
         }, 19},
        {"an entry past the movie list", [&](std::vector<BYTE>& f) { put(f, ix, 0x7FFFFFF0); }, 19},
        {"an entry on the index itself", [&](std::vector<BYTE>& f) { put(f, ix + 8, (DWORD)(ix - 24 - (find("movi")))); }, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> f = file;
        c.change(f);
        KemMovie m = nullptr;
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromMemory(f.data(), (DWORD)f.size(), &m));
        KemTrackInfo ti{};
        EXPECT_EQ(KEMMOVIE_OK, KemGetTrackInfo(m, 1, &ti));
        EXPECT_EQ(c.frames, ti.sampleCount);
        HGLOBAL g = nullptr;
        EXPECT_EQ(KEMMOVIE_OK, KemGetMovieFrame(m, 0, 0, 0, &g));
        GlobalFree(g);
        KemDisposeMovie(m);
    }
}

} // namespace
