// What the effect sequences and the effect tracks share: an effect's
// settings read from its description, and the drawing of one-source effects.
#ifndef KEMMOVIE_EFFECTS_INTERNAL_H
#define KEMMOVIE_EFFECTS_INTERNAL_H

#include <kemmovie.h>
#include "transition_pixels.h"

struct KemEffectSettings {
    DWORD type = 0;
    int group = -1;                 // one-source kinds; -1 for transitions
    DWORD sources[2] = {KEM_EFFECT_SOURCE_A, KEM_EFFECT_SOURCE_B};
    LONG kernel = 0;                // 'blur', 'shrp', 'edge'
    LONG p[3] = {0, 0, 0};          // the other one-source parameters, in their atoms' order
    KemTransitionParams tp;
};

// Reads and checks an effect description for an effect type.
KemMovieErr KemReadEffectSettings(DWORD type, const void* data, DWORD size, KemEffectSettings* out);
// Draws a one-source effect.
KemMovieErr KemRenderOneSource(const KemEffectSettings& s, const KemPixels& src, const KemPixels& dst);
// The pixels of a 32-bit DIB section of a size, first row on top.
bool KemDibPixels(HBITMAP dib, LONG width, LONG height, KemPixels* px);

#endif
