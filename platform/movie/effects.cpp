// Effect sequences: an effect's description read into settings, its named
// sources, a clock, and frames drawn into a world or a window.
#include "atoms.h"
#include "effects_internal.h"
#include "gworld.h"
#include "movie_internal.h"
#include <algorithm>
#include <memory>

#ifndef _WIN64
// Reads an effect's parameters into range-checked settings and draws frames from them, either a
// filter of one source or a transition between two. A sequence is begun with a description and
// parameters, is given its sources by name and perhaps a time base, and is then asked for frames.
// Each frame finds its sources again, works out a progress from 0 to 1, and renders into the world
// or, through a scratch buffer, into the window. Bitmaps and time bases are borrowed, so the
// caller must keep them alive while a sequence uses them. The wipe map is kept between frames
// until a setting that shapes it changes.
static_assert(sizeof(KemFrameTimeRecord) == 48, "KemFrameTimeRecord");
#endif

namespace {

const DWORD kWhat = KEMMOVIE_FOURCC('w', 'h', 'a', 't');
const DWORD kSrc = KEMMOVIE_FOURCC('s', 'r', 'c', ' ');
const DWORD kAppl = KEMMOVIE_FOURCC('a', 'p', 'p', 'l');

struct OneSource {
    DWORD type;
    int group;      // 0 kernel, 1 hsl, 2 brightness and contrast, 3 balance, 4 tint, 5 monochrome, 6 sepia
};
// The group decides both which parameters KemReadEffectSettings reads and which branch
// KemRenderOneSource takes, so a new group needs a case in each. Types that share group 0 are told
// apart by type when rendering.
const OneSource kOneSource[] = {
    {KEMMOVIE_FOURCC('b', 'l', 'u', 'r'), 0}, {KEMMOVIE_FOURCC('s', 'h', 'r', 'p'), 0},
    {KEMMOVIE_FOURCC('e', 'd', 'g', 'e'), 0}, {KEMMOVIE_FOURCC('h', 's', 'l', 'b'), 1},
    {KEMMOVIE_FOURCC('b', 'r', 'c', 'o'), 2}, {KEMMOVIE_FOURCC('r', 'g', 'b', 'b'), 3},
    {KEMMOVIE_FOURCC('t', 'i', 'n', 't'), 4}, {KEM_EFFECT_MONOCHROME, 5}, {KEM_EFFECT_SEPIA, 6},
};

// Returns -1 for a type not in the table. Callers then ask KemIsTransition, and once settings have
// been accepted a negative group means a transition.
int GroupOf(DWORD type)
{
    for (const OneSource& o : kOneSource)
        if (o.type == type)
            return o.group;
    return -1;
}

// A parameter atom, its default when missing, and its range.
bool Param(const KemAtomContainerRec* c, const char* four, LONG def, LONG lo, LONG hi, LONG* out, KemMovieErr* err)
{
    // v starts as the default, and a read that returns false with e still KEMMOVIE_OK keeps it.
    // False with an error is passed on. The range test covers defaults too, so def must lie within
    // lo and hi. On failure *out is left alone.
    LONG v = def;
    KemMovieErr e = KEMMOVIE_OK;
    if (!KemReadAtomLong(c, KEMMOVIE_FOURCC(four[0], four[1], four[2], four[3]), &v, &e) && e != KEMMOVIE_OK) {
        *err = e;
        return false;
    }
    if (v < lo || v > hi) {
        *err = KEMMOVIE_BAD_PARAMETER;
        return false;
    }
    *out = v;
    return true;
}

// A source is either a world or a DIB; the setters pass null for the other one. Both are kept as
// handles, not as copies of the pixels.
struct Source {
    DWORD name;
    KemGWorld world;
    HBITMAP dib;
};

}  // namespace

KemMovieErr KemReadEffectSettings(DWORD type, const void* data, DWORD size, KemEffectSettings* out)
{
    KemAtomContainer c = nullptr;
    KemMovieErr err = KemNewAtomContainerFromBytes(data, size, &c);
    if (err != KEMMOVIE_OK)
        return err;
    // Owns the container from here on, so every return below frees it.
    std::unique_ptr<KemAtomContainerRec> hold(c);
    KemEffectSettings s;
    s.type = type;
    s.group = GroupOf(type);
    // The data is parsed before the type is checked, so broken data reports its own error even for
    // an unknown type.
    if (s.group < 0 && !KemIsTransition(type))
        return KEMMOVIE_UNKNOWN_EFFECT;
    // the sources' names: 'src ' atoms 1 and 2
    for (LONG id = 1; id <= 2; id++) {
        KemAtom a;
        if (KemFindChildByID(c, KEM_ATOM_CONTAINER, kSrc, id, &a, nullptr) != KEMMOVIE_OK)
            continue;
        // len starts at 0, so a copy that fails without setting it is refused by the length test,
        // although the call's result isn't looked at.
        DWORD len = 0;
        BYTE name[4];
        KemCopyAtomDataToPtr(c, a, 4, name, &len);
        if (len != 4)
            return KEMMOVIE_BAD_PARAMETER;
        s.sources[id - 1] = KemBe32(name);
    }
    bool ok = true;
    // Each && chain stops at the first bad parameter, so err belongs to that one. The order of p
    // must match how KemRenderOneSource passes it on: hue, saturation, lightness for group 1, and
    // red, green, blue for group 3.
    switch (s.group) {
    // The range alone would admit sizes such as 4, so the kernel rule is asked as well. When that
    // rule refuses, err is still KEMMOVIE_OK.
    case 0: ok = Param(c, "ksiz", 0, 0, 15, &s.kernel, &err) && KemKernelSizeValid(s.kernel); break;
    case 1:
        ok = Param(c, "hmul", 0, -360, 360, &s.p[0], &err) && Param(c, "smul", 100, 0, 1000, &s.p[1], &err) &&
             Param(c, "vmul", 100, 0, 1000, &s.p[2], &err);
        break;
    case 2: ok = Param(c, "bryt", 0, -100, 100, &s.p[0], &err) && Param(c, "cntr", 0, -100, 100, &s.p[1], &err); break;
    case 3:
        ok = Param(c, "rmul", 100, 0, 1000, &s.p[0], &err) && Param(c, "gmul", 100, 0, 1000, &s.p[1], &err) &&
             Param(c, "bmul", 100, 0, 1000, &s.p[2], &err);
        break;
    case 4: ok = Param(c, "tint", 100, 0, 200, &s.p[0], &err); break;
    default: break;
    }
    if (s.group < 0) {
        // The transition's settings live in tp, not in p. wpID and angl accept any LONG here.
        s.tp.type = type;
        ok = Param(c, "wpID", 0, LONG_MIN, LONG_MAX, &s.tp.wipe, &err) && Param(c, "vert", 1, 1, 256, &s.tp.vert, &err) &&
             Param(c, "hori", 1, 1, 256, &s.tp.hori, &err) &&
             Param(c, "angl", 0, LONG_MIN, LONG_MAX, &s.tp.angle, &err) && Param(c, "from", 1, 1, 4, &s.tp.from, &err);
    }
    // Supplies an error code for the kernel case, where ok is false but err was never set. *out is
    // written only after everything has passed, so a failed read leaves the caller's settings
    // intact.
    if (!ok)
        return err != KEMMOVIE_OK ? err : KEMMOVIE_BAD_PARAMETER;
    *out = s;
    return KEMMOVIE_OK;
}

KemMovieErr KemRenderOneSource(const KemEffectSettings& s, const KemPixels& src, const KemPixels& dst)
{
    // Only groups 2 to 4 fill this table, and they break out to the shared KemTablePixels call at
    // the end. The other groups write dst themselves and return.
    KemChannelTables t;
    switch (s.group) {
    case 0: {
        static const DWORD blur = KEMMOVIE_FOURCC('b', 'l', 'u', 'r'), shrp = KEMMOVIE_FOURCC('s', 'h', 'r', 'p');
        // Whatever in group 0 is neither blur nor sharpen is the edge filter. These filters
        // allocate buffers, so std::bad_alloc can leave this function; KemDecompressEffectFrame
        // catches it.
        bool ok = s.type == blur   ? KemBlurPixels(src, dst, s.kernel)
                  : s.type == shrp ? KemSharpenPixels(src, dst, s.kernel)
                                   : KemEdgePixels(src, dst, s.kernel);
        return ok ? KEMMOVIE_OK : KEMMOVIE_BAD_PARAMETER;
    }
    case 1: KemHslPixels(src, dst, s.p[0], s.p[1], s.p[2]); return KEMMOVIE_OK;
    case 2: KemBrightnessContrastTables(s.p[0], s.p[1], &t); break;
    case 3: KemRgbBalanceTables(s.p[0], s.p[1], s.p[2], &t); break;
    case 4: KemTintTables(s.p[0], &t); break;
    case 5: KemMonochromePixels(src, dst); return KEMMOVIE_OK;
    case 6: KemSepiaPixels(src, dst); return KEMMOVIE_OK;
    default: return KEMMOVIE_UNKNOWN_EFFECT;
    }
    KemTablePixels(src, dst, t);
    return KEMMOVIE_OK;
}

KemMovieErr KemMakeEffectImageDescription(DWORD effectType, LONG width, LONG height, KemEffectImageDescription* desc)
{
    if (!desc)
        return KEMMOVIE_BAD_ARGUMENT;
    *desc = KemEffectImageDescription{};
    // The description was cleared above, so a refused call leaves zeros behind and not old values.
    if (width < 1 || height < 1 || width > KEM_MAX_GWORLD_SIDE || height > KEM_MAX_GWORLD_SIDE)
        return KEMMOVIE_BAD_ARGUMENT;
    if (GroupOf(effectType) < 0 && !KemIsTransition(effectType))
        return KEMMOVIE_UNKNOWN_EFFECT;
    desc->cType = effectType;
    desc->vendor = kAppl;
    desc->temporalQuality = 512;
    desc->spatialQuality = 512;
    desc->width = width;
    desc->height = height;
    return KEMMOVIE_OK;
}

// ---------------------------------------------------------------------------
// Time bases

struct KemTimeBaseRec {
    // The time at the moment since was taken. Now adds what has elapsed, so value and since must
    // be changed together while the clock runs.
    KemTimeValue value = 0;
    // Units per second at normal speed.
    LONG scale = 600;
    // 16.16 fixed point, 65536 being normal speed; 0 means stopped.
    KemFixed rate = 0;
    LONGLONG since = 0;     // performance counter when value was set
};

namespace {

LONGLONG Counter()
{
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}

KemTimeValue Now(const KemTimeBaseRec* tb)
{
    if (tb->rate == 0)
        return tb->value;
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    // Example: value 100, scale 600 and rate 32768 (half speed), read 2 seconds later, give 100 +
    // 2 * 600 * 0.5 = 700.
    double seconds = (double)(Counter() - tb->since) / (double)f.QuadPart;
    return tb->value + (KemTimeValue)(seconds * tb->scale * (tb->rate / 65536.0));
}

}  // namespace

KemMovieErr KemNewTimeBase(KemTimeBase* out)
{
    if (!out)
        return KEMMOVIE_BAD_ARGUMENT;
    *out = new (std::nothrow) KemTimeBaseRec;
    if (!*out)
        return KEMMOVIE_OUT_OF_MEMORY;
    (*out)->since = Counter();
    return KEMMOVIE_OK;
}

void KemDisposeTimeBase(KemTimeBase tb)
{
    // A sequence still pointing at this time base must first be given another or null, since it
    // keeps only the pointer.
    delete tb;
}

KemMovieErr KemSetTimeBaseRate(KemTimeBase tb, KemFixed rate)
{
    if (!tb)
        return KEMMOVIE_BAD_ARGUMENT;
    // The time run so far is banked at the old rate before the rate changes; otherwise the new
    // rate would apply to the past as well. One second at normal speed and scale 600 banks 600,
    // and setting rate 0 then freezes the clock there.
    tb->value = Now(tb);
    tb->since = Counter();
    tb->rate = rate;
    return KEMMOVIE_OK;
}

KemMovieErr KemSetTimeBaseValue(KemTimeBase tb, KemTimeValue value, LONG scale)
{
    if (!tb || scale <= 0)
        return KEMMOVIE_BAD_ARGUMENT;
    // The rate stays as it was, so a running clock carries on from the new value. value is taken
    // to be in the new scale already.
    tb->value = value;
    tb->scale = scale;
    tb->since = Counter();
    return KEMMOVIE_OK;
}

KemMovieErr KemGetTimeBaseValue(KemTimeBase tb, KemTimeValue* value, LONG* scale)
{
    if (!tb || !value)
        return KEMMOVIE_BAD_ARGUMENT;
    *value = Now(tb);
    if (scale)
        *scale = tb->scale;
    return KEMMOVIE_OK;
}

// ---------------------------------------------------------------------------
// Sequences

struct KemEffectSequenceRec {
    KemEffectImageDescription desc;
    KemEffectSettings settings;
    // Either world or window is the target; the other is null.
    KemGWorld world = nullptr;
    HWND window = nullptr;
    std::vector<Source> sources;
    KemTimeBase timeBase = nullptr;
    std::vector<WORD> wipeMap;      // made with the first frame of a wipe
    // Cleared to mark wipeMap stale; the vector itself is only refilled when a frame needs it.
    bool mapMade = false;
    std::vector<BYTE> scratch;      // a frame drawn for a window, or over one of its sources
};

namespace {

// The pixels of a source of the sequence's size; false when it is not one.
bool SourcePixels(const KemEffectSequenceRec* seq, const Source& s, KemPixels* px)
{
    if (s.world) {
        LONG rowBytes = 0;
        BYTE* bits = KemGetGWorldPixels(s.world, &rowBytes);
        // The size is compared on every call, at registration and again for each frame, because
        // the pixel loops trust it for their bounds.
        if (!bits || s.world->width != seq->desc.width || s.world->height != seq->desc.height)
            return false;
        *px = KemPixels{bits, s.world->width, s.world->height, rowBytes};
        return true;
    }
    return KemDibPixels(s.dib, seq->desc.width, seq->desc.height, px);
}

}  // namespace

bool KemDibPixels(HBITMAP dib, LONG width, LONG height, KemPixels* px)
{
    DIBSECTION ds;
    // GetObjectW fills a whole DIBSECTION only for a DIB section. For other bitmaps it returns a
    // smaller size, and they are refused as they give no direct access to their bits.
    if (!dib || GetObjectW(dib, sizeof(ds), &ds) != (int)sizeof(ds))
        return false;
    if (ds.dsBm.bmBitsPixel != 32 || !ds.dsBm.bmBits || ds.dsBm.bmWidth != width || ds.dsBm.bmHeight != height)
        return false;
    // GDI may hold drawing calls back in a batch, so they are flushed before the bits are touched
    // directly.
    GdiFlush();
    BYTE* bits = (BYTE*)ds.dsBm.bmBits;
    ptrdiff_t stride = ds.dsBm.bmWidthBytes;
    // With 3 rows of 8 bytes, bits moves on by 16 and the stride becomes -8, so Row(0) is at
    // offset 16 and Row(2) at 0.
    if (ds.dsBmih.biHeight > 0) {       // bottom-up: the first row is the last in memory
        bits += (ptrdiff_t)(height - 1) * stride;
        stride = -stride;
    }
    *px = KemPixels{bits, width, height, stride};
    return true;
}

KemMovieErr KemBeginEffectSequence(const KemEffectImageDescription* desc, const void* data, DWORD size,
                                   KemGWorld world, HWND window, KemEffectSequence* out)
{
    if (!out)
        return KEMMOVIE_BAD_ARGUMENT;
    *out = nullptr;
    if (!desc || desc->width < 1 || desc->height < 1 || desc->width > KEM_MAX_GWORLD_SIDE ||
        desc->height > KEM_MAX_GWORLD_SIDE)
        return KEMMOVIE_BAD_ARGUMENT;
    // With a world its size must match and the window is ignored. Without one, the window must
    // exist.
    if (world ? (world->width != desc->width || world->height != desc->height) : !IsWindow(window))
        return KEMMOVIE_BAD_ARGUMENT;
    KemEffectSettings s;
    // Settings are checked before the sequence is allocated, so a failure here has nothing to
    // undo.
    KemMovieErr err = KemReadEffectSettings(desc->cType, data, size, &s);
    if (err != KEMMOVIE_OK)
        return err;
    KemEffectSequenceRec* seq = new (std::nothrow) KemEffectSequenceRec;
    if (!seq)
        return KEMMOVIE_OUT_OF_MEMORY;
    seq->desc = *desc;
    seq->settings = s;
    seq->world = world;
    seq->window = world ? nullptr : window;
    *out = seq;
    return KEMMOVIE_OK;
}

void KemEndEffectSequence(KemEffectSequence seq)
{
    delete seq;
}

namespace {

KemMovieErr SetSource(KemEffectSequence seq, DWORD name, KemGWorld world, HBITMAP dib)
{
    if (!seq || !name)
        return KEMMOVIE_BAD_ARGUMENT;
    auto it = std::find_if(seq->sources.begin(), seq->sources.end(), [name](const Source& s) { return s.name == name; });
    // Passing neither picture removes the source. Removing a name that was never set also
    // succeeds.
    if (!world && !dib) {
        if (it != seq->sources.end())
            seq->sources.erase(it);
        return KEMMOVIE_OK;
    }
    Source s{name, world, dib};
    KemPixels px;
    // The new picture is checked before the list is touched, so a refused replacement leaves the
    // old source in place.
    if (!SourcePixels(seq, s, &px))
        return KEMMOVIE_BAD_ARGUMENT;
    if (it != seq->sources.end())
        *it = s;
    else
        seq->sources.push_back(s);
    return KEMMOVIE_OK;
}

}  // namespace

KemMovieErr KemSetEffectSourceGWorld(KemEffectSequence seq, DWORD name, KemGWorld world)
{
    return SetSource(seq, name, world, nullptr);
}

KemMovieErr KemSetEffectSourceDIB(KemEffectSequence seq, DWORD name, HBITMAP dib)
{
    return SetSource(seq, name, nullptr, dib);
}

KemMovieErr KemSetEffectSequenceTimeBase(KemEffectSequence seq, KemTimeBase tb)
{
    if (!seq)
        return KEMMOVIE_BAD_ARGUMENT;
    // Null detaches the clock.
    seq->timeBase = tb;
    return KEMMOVIE_OK;
}

KemMovieErr KemDecompressEffectFrame(KemEffectSequence seq, const void* data, DWORD size, const KemFrameTimeRecord* when)
{
    if (!seq)
        return KEMMOVIE_BAD_ARGUMENT;
    // New parameters replace the old ones for this frame and the following ones. If they can't be
    // read, the earlier settings stay in force.
    if (data) {
        KemEffectSettings s;
        KemMovieErr err = KemReadEffectSettings(seq->desc.cType, data, size, &s);
        if (err != KEMMOVIE_OK)
            return err;
        // The map is rebuilt only when one of these four changes. A change of angle or from alone
        // keeps it.
        if (!(s.tp.type == seq->settings.tp.type && s.tp.wipe == seq->settings.tp.wipe &&
              s.tp.vert == seq->settings.tp.vert && s.tp.hori == seq->settings.tp.hori))
            seq->mapMade = false;
        seq->settings = s;
    }
    const KemEffectSettings& s = seq->settings;
    bool two = s.group < 0;

    // the progress, num / den
    LONGLONG num = 0, den = 1;
    // An explicit frame time wins over the time base. In virtual time, value 150 with start 100
    // and duration 200 gives 50 / 200, a quarter of the way.
    if (when) {
        bool virt = (when->flags & KEM_FRAME_TIME_VIRTUAL) != 0;
        num = virt ? when->value - when->virtualStartTime : when->value;
        den = virt ? when->virtualDuration : when->duration;
    } else if (seq->timeBase) {
        LONG scale = 1;
        KemGetTimeBaseValue(seq->timeBase, &num, &scale);
        // Dividing by the scale makes the run last one second of the time base: 300 at scale 600
        // is halfway. Beyond that second num exceeds den and the range test refuses the frame.
        den = scale;
    } else if (two) {
        return KEMMOVIE_BAD_ARGUMENT;       // a transition needs a time
    }
    // This holds for one-source effects too, although they don't use the progress. Without any
    // time they pass with 0 / 1.
    if (den <= 0 || num < 0 || num > den)
        return KEMMOVIE_BAD_ARGUMENT;

    // the sources the description names
    KemPixels src[2];
    for (int i = 0; i < (two ? 2 : 1); i++) {
        auto it = std::find_if(seq->sources.begin(), seq->sources.end(),
                               [&](const Source& x) { return x.name == s.sources[i]; });
        if (it == seq->sources.end())
            return KEMMOVIE_NO_SOURCE;
        // The picture behind a source may have changed since it was set, so its size and pixels
        // are fetched anew.
        if (!SourcePixels(seq, *it, &src[i]))
            return KEMMOVIE_BAD_ARGUMENT;
    }

    // the destination: the world, or a frame for the window; a frame that
    // would overwrite a source it still reads is drawn aside first
    const LONG w = seq->desc.width, h = seq->desc.height;
    KemPixels dst{};
    if (seq->world) {
        LONG rowBytes = 0;
        BYTE* bits = KemGetGWorldPixels(seq->world, &rowBytes);
        dst = KemPixels{bits, w, h, rowBytes};
    }
    bool aside = !seq->world;
    // Only a transition writing over one of its own sources goes aside. The one-source filters can
    // work in place, so they draw straight into the world.
    for (int i = 0; i < (two ? 2 : 1); i++)
        if (seq->world && src[i].bits == dst.bits && two)
            aside = true;
    KemPixels target = dst;
    if (aside) {
        try {
            // The buffer stays with the sequence, so later frames of the same size needn't
            // allocate. Its rows are tightly packed and top-down.
            seq->scratch.resize((size_t)w * h * 4);
        } catch (const std::bad_alloc&) {
            return KEMMOVIE_OUT_OF_MEMORY;
        }
        target = KemPixels{seq->scratch.data(), w, h, (ptrdiff_t)w * 4};
    }

    KemMovieErr err = KEMMOVIE_OK;
    if (two) {
        // The map is made on the first frame that needs it, and only for types with a wipe
        // pattern. mapMade is set after KemWipeMap returns, so running out of memory leaves it to
        // be tried again next frame.
        if (!seq->mapMade && KemWipePattern(s.tp.type, s.tp.wipe)) {
            try {
                KemWipeMap(s.tp, w, h, &seq->wipeMap);
            } catch (const std::bad_alloc&) {
                return KEMMOVIE_OUT_OF_MEMORY;
            }
            seq->mapMade = true;
        }
        KemTransitionPixels(s.tp, src[0], src[1], target, num, den, seq->wipeMap);
    } else {
        try {
            err = KemRenderOneSource(s, src[0], target);
        } catch (const std::bad_alloc&) {
            err = KEMMOVIE_OUT_OF_MEMORY;
        }
    }
    if (err != KEMMOVIE_OK)
        return err;

    if (seq->world) {
        // Copied row by row because a row of the world may be longer than w * 4 bytes.
        if (aside)
            for (LONG y = 0; y < h; y++)
                memcpy(dst.Row(y), target.Row(y), (size_t)w * 4);
        return KEMMOVIE_OK;
    }
    // Without a world the frame was drawn aside, so scratch holds it. It goes unscaled to the top
    // left of the client area.
    HDC dc = GetDC(seq->window);
    if (!dc)
        return KEMMOVIE_BAD_ARGUMENT;
    BITMAPINFO bmi = KemTopDownInfo(w, h);
    int lines = SetDIBitsToDevice(dc, 0, 0, (DWORD)w, (DWORD)h, 0, 0, 0, (UINT)h, seq->scratch.data(), &bmi,
                                  DIB_RGB_COLORS);
    // The DC is released before the result is judged, so a failed draw doesn't leak it.
    ReleaseDC(seq->window, dc);
    return lines == h ? KEMMOVIE_OK : KEMMOVIE_BAD_ARGUMENT;
}
