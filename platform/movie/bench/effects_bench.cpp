// Benchmark of the image effects and the transitions (not a test): each
// one-source effect on a 12-megapixel picture, and transition frames at
// 1920 x 1080, through the public effect sequences, one thread. Times are
// the best of a few runs. bench/run_effects_bench.sh runs it beside
// ImageMagick and ffmpeg.
#include <kemmovie.h>
#include "../tests/effect_helpers.h"
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Times drawing through effect sequences on generated pictures and prints one line per effect or
// transition. main first runs the one-source effects, beginning and ending a sequence for each run
// and keeping the fastest. It then runs each transition as a single sequence whose time base is
// stepped through 60 positions, and reports the average per frame. Ms supplies the clock for both
// parts, and Picture makes the worlds they read and draw into.
double Ms()
{
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return 1000.0 * (double)c.QuadPart / (double)f.QuadPart;
}

// Fills an opaque world with a horizontal blue ramp, a vertical green ramp and 37 x 23 red tiles.
// The seed shifts blue and red, so that two sources differ visibly in a transition.
KemGWorld Picture(LONG w, LONG h, int seed)
{
    LONG rb = 0;
    BYTE* p = nullptr;
    KemGWorld g = NewWorldPixels(w, h, &p, &rb);
    for (LONG y = 0; y < h; y++)
        for (LONG x = 0; x < w; x++) {
            BYTE* q = p + y * rb + x * 4;
            // The cast wraps past 255: at seed 2 the right edge of a 1920-wide picture gives 254 +
            // 80 = 334, stored as 78.
            q[0] = (BYTE)(x * 255 / w + seed * 40);
            q[1] = (BYTE)(y * 255 / h);
            q[2] = (BYTE)(((x / 37 + y / 23) % 2) * 180 + seed * 20);
            q[3] = 255;
        }
    return g;
}

}  // namespace

int main()
{
    const LONG W = 4000, H = 3000;
    KemGWorld src = Picture(W, H, 0), dst = Picture(W, H, 1);
    struct {
        const char* name;
        const char* type;
        std::vector<std::pair<const char*, LONG>> params;
    } effects[] = {
        {"blur k3", "blur", {{"ksiz", 3}}},   {"blur k15", "blur", {{"ksiz", 15}}}, {"shrp k3", "shrp", {{"ksiz", 3}}},
        {"shrp k15", "shrp", {{"ksiz", 15}}}, {"edge k3", "edge", {{"ksiz", 3}}},   {"edge k15", "edge", {{"ksiz", 15}}},
        {"hslb 20,150,80", "hslb", {{"hmul", 20}, {"smul", 150}, {"vmul", 80}}},
        {"brco 30,-20", "brco", {{"bryt", 30}, {"cntr", -20}}},
        {"rgbb 50,120,200", "rgbb", {{"rmul", 50}, {"gmul", 120}, {"bmul", 200}}},
        {"tint 60", "tint", {{"tint", 60}}},  {"cmse", "cmse", {}}, {"cmme", "cmme", {}},
    };
    printf("effect on %ldx%ld (best of 3)\n", W, H);
    for (auto& e : effects) {
        // The description is built outside the timed part and reused by the three runs.
        std::vector<BYTE> desc = Describe(e.type, e.params, true);
        KemEffectImageDescription d;
        KemMakeEffectImageDescription(Four(e.type), W, H, &d);
        double best = 1e30;
        for (int run = 0; run < 3; run++) {
            // The clock starts before the sequence begins and is read again after it ends, so
            // set-up and tear-down count towards each run.
            double t0 = Ms();
            KemEffectSequence seq = nullptr;
            KemBeginEffectSequence(&d, desc.data(), (DWORD)desc.size(), dst, NULL, &seq);
            KemSetEffectSourceGWorld(seq, KEM_EFFECT_SOURCE_A, src);
            KemMovieErr err = KemDecompressEffectFrame(seq, nullptr, 0, nullptr);
            KemEndEffectSequence(seq);
            if (err != KEMMOVIE_OK) {
                printf("%s failed: %ld\n", e.name, err);
                break;
            }
            best = std::min(best, Ms() - t0);
        }
        printf("  %-18s %8.1f ms\n", e.name, best);
    }
    // The large worlds, 48 million bytes of pixels each, are released before the transition worlds
    // are made.
    KemDisposeGWorld(src);
    KemDisposeGWorld(dst);

    const LONG TW = 1920, TH = 1080, N = 60;
    KemGWorld a = Picture(TW, TH, 0), b = Picture(TW, TH, 2), out = Picture(TW, TH, 1);
    // The angle for slid is passed with 90 in the upper 16 bits, which is 5898240.
    struct {
        const char* name;
        const char* type;
        std::vector<std::pair<const char*, LONG>> params;
    } transitions[] = {
        {"smpt 1 (wipe)", "smpt", {{"wpID", 1}}},  {"smpt 3 8x8", "smpt", {{"wpID", 3}, {"vert", 8}, {"hori", 8}}},
        {"smp2 119 (circle)", "smp2", {{"wpID", 119}}}, {"smp3 201 (clock)", "smp3", {{"wpID", 201}}},
        {"smp4 310 (spiral)", "smp4", {{"wpID", 310}}}, {"slid 90", "slid", {{"angl", 90 << 16}}},
        {"push 1", "push", {{"from", 1}}},         {"dslv", "dslv", {}},
        {"mplo", "mplo", {}},                      {"xplo", "xplo", {}},
    };
    printf("transition steps 1 to %ld of %ld at %ldx%ld, one sequence each\n", N, N, TW, TH);
    for (auto& t : transitions) {
        std::vector<BYTE> desc = Describe(t.type, t.params, true);
        KemEffectImageDescription d;
        KemMakeEffectImageDescription(Four(t.type), TW, TH, &d);
        // One start time covers set-up and all the frames, so work done once per sequence is
        // spread over them: 120 ms in total prints as 2.00 ms a frame.
        double t0 = Ms();
        KemEffectSequence seq = nullptr;
        KemBeginEffectSequence(&d, desc.data(), (DWORD)desc.size(), out, NULL, &seq);
        KemSetEffectSourceGWorld(seq, KEM_EFFECT_SOURCE_A, a);
        KemSetEffectSourceGWorld(seq, KEM_EFFECT_SOURCE_B, b);
        KemTimeBase tb = nullptr;
        KemNewTimeBase(&tb);
        KemSetEffectSequenceTimeBase(seq, tb);
        // Steps run from 1 to N, so the last frame is drawn at 60 of 60, the end of the
        // transition.
        for (LONG i = 1; i <= N; i++) {
            KemSetTimeBaseValue(tb, i, N);
            KemDecompressEffectFrame(seq, nullptr, 0, nullptr);
        }
        double ms = Ms() - t0;
        // The sequence was given the time base, so it is ended before the time base is disposed
        // of.
        KemEndEffectSequence(seq);
        KemDisposeTimeBase(tb);
        printf("  %-18s %8.2f ms a frame (%ld frames, map included)\n", t.name, ms / N, N);
    }
    KemDisposeGWorld(a);
    KemDisposeGWorld(b);
    KemDisposeGWorld(out);
    return 0;
}
