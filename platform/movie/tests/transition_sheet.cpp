// Draws every transition code of the slide show through the toolbox's
// effect sequences, for ImageMagick to check, and a contact sheet of all of
// them half way.
//
// usage: transition_sheet WIDTH HEIGHT A.rgb B.rgb OUTDIR [STEP/N ...]
// A.rgb and B.rgb hold the two pictures as 8-bit red, green, blue. For
// every code it writes OUTDIR\<code>.0.bmp, <code>.n.bmp (its first and
// last step) and <code>.<i>_<n>.bmp for each extra progress given;
// OUTDIR\codes.txt lists "code<TAB>type<TAB>steps<TAB>parameters"; and
// OUTDIR\sheet.bmp shows every code at half its steps, labelled.
#include <kemmovie.h>
#include "bmp24.h"
#include "effect_helpers.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Param = std::pair<const char*, LONG>;
struct Code {
    DWORD code;
    const char* type;
    std::vector<Param> params;
};

// The slide show's transition codes and what each asks of the effect.
std::vector<Code> Codes()
{
    std::vector<Code> all = {
        {0x10001, "smpt", {{"wpID", 2}}},
        {0x10002, "smpt", {{"wpID", 1}}},
        {0x10003, "smpt", {{"wpID", 2}, {"vert", 16}}},
        {0x10004, "smpt", {{"wpID", 1}, {"hori", 16}}},
        {0x10005, "smpt", {{"wpID", 21}}},
        {0x10006, "smpt", {{"wpID", 22}}},
        {0x10007, "smpt", {{"wpID", 41}}},
        {0x10008, "smpt", {{"wpID", 42}}},
        {0x10009, "smpt", {{"wpID", 3}, {"vert", 8}, {"hori", 8}}},
        {0x1000A, "smpt", {{"wpID", 7}}},
        {0x1000B, "smpt", {{"wpID", 8}}},
        {0x1000C, "smpt", {{"wpID", 43}}},
        {0x1000D, "smpt", {{"wpID", 44}}},
        {0x1000E, "smpt", {{"wpID", 47}}},
        {0x1000F, "smpt", {{"wpID", 48}}},
        {0x10010, "smpt", {{"wpID", 72}}},
    };
    const LONG matrix[] = {301, 302, 303, 310, 320, 328, 350, 352};
    for (int i = 0; i < 8; i++)
        all.push_back({0x20001u + i, "smp4", {{"wpID", matrix[i]}}});
    all.push_back({0x40001, "slid", {{"angl", 0}}});
    all.push_back({0x40002, "slid", {{"angl", 90 << 16}}});
    all.push_back({0x40003, "slid", {{"angl", 45 << 16}}});
    for (int i = 0; i < 4; i++)
        all.push_back({0x80001u + i, "push", {{"from", i + 1}}});
    const LONG iris[] = {101, 102, 103, 107, 111, 128, 130, 131, 119};
    for (int i = 0; i < 9; i++)
        all.push_back({0x100001u + i, "smp2", {{"wpID", iris[i]}}});
    const LONG radial[] = {201, 207, 245, 223, 231, 233};
    for (int i = 0; i < 6; i++)
        all.push_back({0x200001u + i, "smp3", {{"wpID", radial[i]}}});
    all.push_back({0x400001, "dslv", {}});
    all.push_back({0x800001, "mplo", {}});
    all.push_back({0x1000001, "xplo", {}});
    // outside the table: a family without parameters, and no family at all
    all.push_back({0x10011, "smpt", {}});
    all.push_back({0x100010, "smp2", {}});
    all.push_back({0x7, "smpt", {}});
    return all;
}

bool LoadRgb(const char* path, World* w)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<BYTE> rgb((size_t)w->width * w->height * 3);
    if (!f.read((char*)rgb.data(), (std::streamsize)rgb.size()))
        return false;
    for (LONG y = 0; y < w->height; y++)
        for (LONG x = 0; x < w->width; x++) {
            const BYTE* s = &rgb[(size_t)(y * w->width + x) * 3];
            BYTE* p = w->At(x, y);
            p[0] = s[2], p[1] = s[1], p[2] = s[0], p[3] = 255;
        }
    return true;
}

// A 24-bit bottom-up BMP of a world.
bool WriteBmp(const std::string& path, World& w)
{
    BITMAPINFOHEADER ih = {sizeof(ih), w.width, w.height, 1, 24, BI_RGB};
    return WriteBmp24(path, ih, [&](LONG y) { return w.At(0, w.height - 1 - y); });
}

// Draws code c at step of n into dst.
KemMovieErr Draw(const Code& c, World& a, World& b, World& dst, LONGLONG step, LONG n)
{
    std::vector<BYTE> desc = Describe(c.type, c.params, true);
    KemEffectImageDescription d;
    KemMovieErr err = KemMakeEffectImageDescription(Four(c.type), dst.width, dst.height, &d);
    KemEffectSequence seq = nullptr;
    if (err == KEMMOVIE_OK)
        err = KemBeginEffectSequence(&d, desc.data(), (DWORD)desc.size(), dst.w, NULL, &seq);
    if (err != KEMMOVIE_OK)
        return err;
    KemSetEffectSourceGWorld(seq, KEM_EFFECT_SOURCE_A, a.w);
    KemSetEffectSourceGWorld(seq, KEM_EFFECT_SOURCE_B, b.w);
    KemTimeBase tb = nullptr;
    KemNewTimeBase(&tb);
    KemSetTimeBaseRate(tb, 0);
    KemSetEffectSequenceTimeBase(seq, tb);
    KemSetTimeBaseValue(tb, step, n);
    KemFrameTimeRecord when = StepRecord(step, n);
    err = KemDecompressEffectFrame(seq, nullptr, 0, &when);
    KemEndEffectSequence(seq);
    KemDisposeTimeBase(tb);
    return err;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6)
        return 2;
    const LONG w = atol(argv[1]), h = atol(argv[2]);
    World a(w, h), b(w, h), dst(w, h);
    if (!a.w || !b.w || !dst.w)
        return 3;
    if (!LoadRgb(argv[3], &a) || !LoadRgb(argv[4], &b))
        return 2;
    const std::string out = std::string(argv[5]) + "\\";
    std::vector<Code> codes = Codes();

    // the sheet: eight cells a row, a quarter of the size each
    const LONG cw = w / 2, ch = h / 2, cols = 8, rows = (LONG)(codes.size() + cols - 1) / cols, label = 14;
    World sheet(cols * cw, rows * (ch + label));
    for (LONG y = 0; y < sheet.height; y++)
        memset(sheet.At(0, y), 255, (size_t)sheet.width * 4);
    HDC dc = KemGetGWorldDC(sheet.w);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));

    std::ofstream list(out + "codes.txt");
    int failures = 0;
    for (size_t i = 0; i < codes.size(); i++) {
        const Code& c = codes[i];
        const LONG n = (c.code & 0x20000) ? 600 : 60;
        char name[16];
        snprintf(name, sizeof(name), "%lX", (unsigned long)c.code);
        list << name << '\t' << c.type << '\t' << n;
        for (const Param& p : c.params)
            list << '\t' << p.first << '=' << p.second;
        list << '\n';
        struct Step {
            LONGLONG i;
            LONG n;
            std::string suffix;
        };
        std::vector<Step> steps = {{0, n, ".0"}, {n, n, ".n"}};
        for (int k = 6; k < argc; k++) {
            long si = 0, sn = 0;
            if (sscanf(argv[k], "%ld/%ld", &si, &sn) == 2 && sn > 0)
                steps.push_back({(LONGLONG)si * n / sn, n, "." + std::to_string(si) + "_" + std::to_string(sn)});
        }
        for (const Step& s : steps) {
            if (Draw(c, a, b, dst, s.i, s.n) != KEMMOVIE_OK || !WriteBmp(out + name + s.suffix + ".bmp", dst)) {
                fprintf(stderr, "%s step %lld of %ld failed\n", name, (long long)s.i, (long)s.n);
                failures++;
            }
        }
        // half way, into the sheet
        if (Draw(c, a, b, dst, n / 2, n) == KEMMOVIE_OK) {
            LONG cx = (LONG)(i % cols) * cw, cy = (LONG)(i / cols) * (ch + label);
            for (LONG y = 0; y < ch; y++)
                for (LONG x = 0; x < cw; x++)
                    memcpy(sheet.At(cx + x, cy + label + y), dst.At(x * 2, y * 2), 4);
            char text[64];
            long v = c.params.empty() ? 0L : (long)c.params[0].second;
            snprintf(text, sizeof(text), "%s %s", name, c.type);
            if (!c.params.empty())
                snprintf(text, sizeof(text), "%s %ld", name, !strcmp(c.type, "slid") ? v >> 16 : v);
            TextOutA(dc, cx + 2, cy, text, (int)strlen(text));
        }
    }
    GdiFlush();
    WriteBmp(out + "sheet.bmp", sheet);
    return failures ? 1 : 0;
}
