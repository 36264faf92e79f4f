// Sound decoded by the toolbox against ffmpeg's decode of the same files
// (the ".s16" files of tools/make_movie_fixtures.py).
#include <gtest/gtest.h>
#include "../movie_internal.h"
#include <math.h>
#include <stdio.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kDir = "fixtures\\kemmovie_movies\\";

std::vector<BYTE> ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// How ours lines up with ffmpeg's: ours[(i + lag) * channels] matches
// ref[i * channels]; the signal-to-difference ratio and the largest
// difference over the frames both have.
struct Agreement {
    long lag = 0;
    double snr = 0;
    int maxDiff = 0;
};

Agreement Compare(const std::vector<short>& ours, const std::vector<short>& ref, int ch, long maxLag)
{
    long a = (long)ours.size() / ch, b = (long)ref.size() / ch;
    Agreement best;
    // The lag: the smallest squared difference over a window in the middle.
    double bestErr = -1;
    long from = b / 3, len = std::min<long>(4096, b / 3);
    for (long lag = -maxLag; lag <= maxLag; ++lag) {
        if (from + lag < 0 || from + lag + len > a)
            continue;
        double err = 0;
        for (long i = from; i < from + len; ++i)
            for (int c = 0; c < ch; ++c) {
                double d = (double)ours[(size_t)(i + lag) * ch + c] - ref[(size_t)i * ch + c];
                err += d * d;
            }
        if (bestErr < 0 || err < bestErr) {
            bestErr = err;
            best.lag = lag;
        }
    }
    double sig = 0, noise = 0;
    for (long i = std::max(0L, -best.lag); i < b && i + best.lag < a; ++i)
        for (int c = 0; c < ch; ++c) {
            int r = ref[(size_t)i * ch + c], d = ours[(size_t)(i + best.lag) * ch + c] - r;
            sig += (double)r * r;
            noise += (double)d * d;
            best.maxDiff = std::max(best.maxDiff, abs(d));
        }
    best.snr = noise == 0 ? 99 : sig == 0 ? 0 : 10 * log10(sig / noise);
    return best;
}

// Tolerances by codec. PCM, the companding laws, QuickTime IMA and
// Microsoft ADPCM (in Wave, AVI and QuickTime) are exact. IMA ADPCM in Wave
// goes through the system's decoder, which rounds its steps otherwise:
// 50 dB. MPEG audio goes through the system's decoder as well: 60 dB; in
// .mp3 files the encoder's delay and padding named in its header are left
// out, so the sound starts where ffmpeg's does and has its length. The
// layer I file is silence: no sample more than 2 from zero. edit_dwell.mov,
// whose edit list holds a dwell and an edit at twice the speed, is compared
// with ffmpeg's decode of the unedited movie laid out so (the fast part
// resampled by ffmpeg): 65 dB. Every row lines up at lag 0; the lag is
// searched over a whole MPEG frame and more for the MPEG rows to show it.
struct Case {
    const char* name;
    long lagSearch;     // frames either way
    double minSnr;      // dB
    int maxDiff;        // -1: not checked
    long lengthSlack;   // frames
};

const Case kCases[] = {
    {"mjpeg_pcm.mov", 0, 0, 0, 0},          {"raw_96k.mov", 0, 0, 0, 0},         {"mjpeg_pcm.avi", 0, 0, 0, 0},
    {"pcm16.wav", 0, 0, 0, 0},              {"pcm8.wav", 0, 0, 0, 0},            {"pcm96k.wav", 0, 0, 0, 0},
    {"edit_cut.mov", 0, 0, 0, 0},           {"mjpeg_ulaw_fast.mov", 0, 0, 0, 0}, {"mjpeg_ulaw.avi", 0, 0, 0, 0},
    {"ulaw.wav", 0, 0, 0, 0},               {"mjpeg_ima.mov", 0, 0, 0, 0},       {"mjpeg_adpcm.avi", 0, 0, 0, 0},
    {"msadpcm.wav", 0, 0, 0, 0},            {"mjpeg_ms.mov", 0, 0, 0, 0},        {"edit_dwell.mov", 0, 65, -1, 0},
    {"mjpeg_ima.avi", 0, 50, -1, 0},        {"ima.wav", 0, 50, -1, 0},
    {"mp3in.wav", 1500, 60, -1, 0},         {"mpeg1_l3.mp3", 1500, 60, -1, 0},   {"mpeg2_l3.mp3", 1500, 60, -1, 0},
    {"mpeg25_l3.mp3", 1500, 60, -1, 0},     {"mpeg1_l2.mp3", 1500, 60, -1, 0},   {"mpeg2_l2.mp3", 1500, 60, -1, 0},
    {"mpeg1_l1.mp3", 0, 0, 2, 0},
};

KemMovieErr Decode(const std::vector<BYTE>& file, KemPcm* pcm)
{
    KemMovieRec m;
    m.bytes.data = file.data();
    m.bytes.size = file.size();
    KemMovieErr err = KemReadMovie(&m);
    if (err != KEMMOVIE_OK)
        return err;
    const KemTrack* t = KemSoundTrack(&m);
    return t ? KemDecodeSound(&m, *t, pcm) : KEMMOVIE_NO_PICTURE;
}

std::vector<short> Shorts(const std::vector<BYTE>& raw)
{
    std::vector<short> v(raw.size() / 2);
    memcpy(v.data(), raw.data(), v.size() * 2);
    return v;
}

TEST(MovieSound, DecodeAgreesWithFfmpeg)
{
    printf("%-20s %8s %8s %6s %8s %8s\n", "file", "frames", "ffmpeg", "lag", "SNR dB", "max diff");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> file = ReadAll(kDir + c.name), raw = ReadAll(kDir + c.name + ".s16");
        ASSERT_FALSE(file.empty());
        ASSERT_FALSE(raw.empty());
        KemPcm pcm;
        ASSERT_EQ(KEMMOVIE_OK, Decode(file, &pcm));
        std::vector<short> ref = Shorts(raw);
        int ch = pcm.channels;
        Agreement g = Compare(pcm.samples, ref, ch, c.lagSearch);
        long ours = (long)pcm.samples.size() / ch, theirs = (long)ref.size() / ch;
        printf("%-20s %8ld %8ld %6ld %8.1f %8d\n", c.name, ours, theirs, g.lag, g.snr, g.maxDiff);
        EXPECT_LE(labs(ours - theirs), c.lengthSlack);
        EXPECT_EQ(0, g.lag);
        EXPECT_GE(g.snr, c.minSnr);
        if (c.maxDiff >= 0) {
            EXPECT_LE(g.maxDiff, c.maxDiff);
        }
    }
}

// The sound read at other play rates against ffmpeg's resampling of it
// (the pitch going with the rate), and backwards against its reversal. The
// whole sound read from its start (its end, backwards) in the controller's
// pieces has the length of the sound over the rate, lines up at lag 0, and
// stays within 70 dB of ffmpeg's resampler; at rate 1, forwards or
// backwards, it is the sound itself. The volume scales every sample.
TEST(MovieSound, ReadAtOtherRatesAgreesWithFfmpeg)
{
    std::vector<BYTE> file = ReadAll(kDir + "pcm16.wav");
    KemPcm pcm;
    ASSERT_EQ(KEMMOVIE_OK, Decode(file, &pcm));
    const int ch = pcm.channels;
    const size_t frames = pcm.samples.size() / ch;
    struct {
        const char* ref;    // "": the sound itself
        double rate;
        double minSnr;
        int volume;
    } cases[] = {
        {".r2.s16", 2, 70, 256},   {".r1.5.s16", 1.5, 70, 256}, {".r0.5.s16", 0.5, 70, 256},
        {".back.s16", -1, 99, 256}, {".back2.s16", -2, 70, 256}, {"", 1, 99, 256}, {"", 1, 99, 128},
    };
    printf("%-12s %6s %8s %8s %6s %8s\n", "ffmpeg", "rate", "frames", "ffmpeg", "lag", "SNR dB");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        std::vector<short> ref = pcm.samples;
        if (*c.ref) {
            ref = Shorts(ReadAll(kDir + "pcm16.wav" + c.ref));
            ASSERT_FALSE(ref.empty());
        }
        for (short& v : ref)
            v = (short)(v * c.volume / 256);
        KemRateReader r;
        r.pcm = &pcm;
        r.position = c.rate > 0 ? 0 : (double)frames;
        r.step = c.rate;
        r.volume = c.volume;
        std::vector<short> ours, piece(1103 * ch);
        for (;;) {
            size_t n = r.Read(piece.data(), 1103);
            ours.insert(ours.end(), piece.begin(), piece.begin() + (ptrdiff_t)(n * ch));
            if (n < 1103)
                break;
        }
        Agreement g = Compare(ours, ref, ch, 8);
        long a = (long)ours.size() / ch, b = (long)ref.size() / ch;
        printf("%-12s %6.2f %8ld %8ld %6ld %8.1f\n", *c.ref ? c.ref : "(itself)", c.rate, a, b, g.lag, g.snr);
        EXPECT_LE(labs(a - b), 1);
        EXPECT_EQ(0, g.lag);
        EXPECT_GE(g.snr, c.minSnr);
        // The reader ends where the sound does and reads nothing more.
        EXPECT_EQ(0u, r.Read(piece.data(), 1));
    }
}

// A stand-in wave device: keeps what is queued in order, and plays (is done
// with) buffers when the test says so.
struct Device : KemWavePort {
    std::vector<size_t> queue;          // buffers queued and not yet played, in order
    std::vector<short> heard;           // what the played buffers held
    std::vector<std::vector<short>> held;
    size_t queued = 0;
    bool Queue(size_t buffer, const short* data, size_t bytes) override
    {
        EXPECT_TRUE(Done(buffer));      // never a buffer the device still holds
        if (held.size() <= buffer)
            held.resize(buffer + 1);
        held[buffer].assign(data, data + bytes / 2);
        queue.push_back(buffer);
        ++queued;
        return true;
    }
    bool Done(size_t buffer) override
    {
        for (size_t b : queue)
            if (b == buffer)
                return false;
        return true;
    }
    void Play(size_t n)
    {
        for (; n && !queue.empty(); --n) {
            heard.insert(heard.end(), held[queue.front()].begin(), held[queue.front()].end());
            queue.erase(queue.begin());
        }
    }
};

// The controller's feeding: a second ahead at most, each played buffer
// refilled with what comes next, and in all exactly the sound at the rate.
TEST(MovieSound, FeederKeepsTheDeviceASecondAhead)
{
    std::vector<BYTE> file = ReadAll(kDir + "pcm16.wav");
    KemPcm pcm;
    ASSERT_EQ(KEMMOVIE_OK, Decode(file, &pcm));
    for (double rate : {2.0, -0.5}) {
        SCOPED_TRACE(rate);
        const double from = 22050;     // half a second in
        KemRateReader r;
        r.pcm = &pcm;
        r.position = from;
        r.step = rate;
        std::vector<short> whole(pcm.samples.size() * 4);
        whole.resize(r.Read(whole.data(), whole.size() / pcm.channels) * pcm.channels);

        KemSoundFeeder feeder(&pcm, from, rate, 256);
        Device device;
        feeder.Feed(&device);
        EXPECT_EQ(KemSoundFeeder::kBuffers, device.queue.size());
        EXPECT_EQ(pcm.rate / 8 + 1, feeder.BufferFrames());
        feeder.Feed(&device);           // nothing played: nothing more
        EXPECT_EQ(KemSoundFeeder::kBuffers, device.queued);
        while (!feeder.Finished()) {
            device.Play(3);
            feeder.Feed(&device);
            ASSERT_LE(device.queue.size(), KemSoundFeeder::kBuffers);
        }
        size_t queued = device.queued;
        device.Play(KemSoundFeeder::kBuffers);
        feeder.Feed(&device);           // all of it queued: nothing more
        EXPECT_EQ(queued, device.queued);
        EXPECT_TRUE(device.heard == whole) << device.heard.size() << " samples heard, " << whole.size() << " read";
    }
}

} // namespace
