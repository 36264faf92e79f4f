// What the effect tests, the contact-sheet program and the effects
// benchmark share: effect descriptions as callers build them, offscreen
// worlds to draw in, and the time record of a step.
#ifndef KEMMOVIE_EFFECT_HELPERS_H
#define KEMMOVIE_EFFECT_HELPERS_H

#include <kemmovie.h>
#include <string.h>
#include <utility>
#include <vector>

inline DWORD Four(const char* s)
{
    return KEMMOVIE_FOURCC(s[0], s[1], s[2], s[3]);
}

inline std::vector<BYTE> Be32(DWORD v)
{
    return {(BYTE)(v >> 24), (BYTE)(v >> 16), (BYTE)(v >> 8), (BYTE)v};
}

inline std::vector<BYTE> ContainerBytes(KemAtomContainer c)
{
    DWORD n = 0;
    const BYTE* p = (const BYTE*)KemGetAtomContainerData(c, &n);
    return std::vector<BYTE>(p, p + n);
}

// An effect description: 'what', the sources 'srcA' (and 'srcB' when two),
// then the parameter atoms, id 1, 4-byte big-endian.
inline std::vector<BYTE> Describe(const char* type, const std::vector<std::pair<const char*, LONG>>& params, bool two)
{
    KemAtomContainer d = nullptr;
    if (KemNewAtomContainer(&d) != KEMMOVIE_OK)
        return {};
    auto put = [&](const char* t, LONG id, DWORD v) {
        std::vector<BYTE> be = Be32(v);
        KemInsertChild(d, KEM_ATOM_CONTAINER, Four(t), id, 0, 4, be.data(), nullptr);
    };
    put("what", 1, Four(type));
    put("src ", 1, KEM_EFFECT_SOURCE_A);
    if (two)
        put("src ", 2, KEM_EFFECT_SOURCE_B);
    for (const auto& p : params)
        put(p.first, 1, (DWORD)p.second);
    std::vector<BYTE> out = ContainerBytes(d);
    KemDisposeAtomContainer(d);
    return out;
}

// The time of step of n steps, as the slide show gives it.
inline KemFrameTimeRecord StepRecord(LONGLONG step, LONG n)
{
    KemFrameTimeRecord when = {};
    when.value = step;
    when.scale = n;
    when.duration = n;
    when.recordSize = sizeof(when);
    when.frameNumber = 1;
    when.flags = KEM_FRAME_TIME_VIRTUAL;
    when.virtualDuration = n;
    return when;
}

// A new world of w x h pixels, its pixels in *bits and its bytes a row in
// *rb.
inline KemGWorld NewWorldPixels(LONG w, LONG h, BYTE** bits, LONG* rb)
{
    RECT r = {0, 0, w, h};
    KemGWorld g = nullptr;
    KemNewGWorld(&g, &r);
    *rb = 0;
    *bits = KemGetGWorldPixels(g, rb);
    return g;
}

struct World {
    KemGWorld w = nullptr;
    LONG width, height;
    World(LONG cx, LONG cy) : width(cx), height(cy)
    {
        RECT r = {0, 0, cx, cy};
        KemNewGWorld(&w, &r);
    }
    ~World() { KemDisposeGWorld(w); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    BYTE* At(LONG x, LONG y)
    {
        LONG rb = 0;
        BYTE* p = KemGetGWorldPixels(w, &rb);
        return p + y * rb + x * 4;
    }
    void Fill(BYTE b, BYTE g, BYTE r, BYTE a = 255)
    {
        for (LONG y = 0; y < height; y++)
            for (LONG x = 0; x < width; x++) {
                BYTE* p = At(x, y);
                p[0] = b, p[1] = g, p[2] = r, p[3] = a;
            }
    }
    std::vector<BYTE> Pixels()
    {
        std::vector<BYTE> v;
        for (LONG y = 0; y < height; y++)
            v.insert(v.end(), At(0, y), At(0, y) + width * 4);
        return v;
    }
};

#endif
