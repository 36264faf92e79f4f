// The pixel work of the transitions: pure functions drawing the frame of a
// transition from picture A to picture B at a progress num / den (0: A,
// den / den: exactly B).
#ifndef KEMMOVIE_TRANSITION_PIXELS_H
#define KEMMOVIE_TRANSITION_PIXELS_H

#include "effect_pixels.h"
#include <vector>

// What a transition needs of its description.
struct KemTransitionParams {
    DWORD type = 0;         // 'smpt', 'smp2', 'smp3', 'smp4', 'slid', 'push', 'dslv', 'mplo', 'xplo'
    LONG wipe = 0;          // wpID; 0: none given
    LONG vert = 1;          // repeats down and across (wipes of 'smpt')
    LONG hori = 1;
    LONG angle = 0;         // 'slid': 16.16 degrees, the side B comes in from, clockwise from the top
    LONG from = 1;          // 'push': 1 from the left, 2 right, 3 top, 4 bottom
};

bool KemIsTransition(DWORD type);

// The wipe number a wipe family draws for a wpID (the family's first
// pattern for one it does not know).
LONG KemWipePattern(DWORD type, LONG wipe);

// The wipe's threshold map: a pixel shows B once the progress (in 1/65536)
// passes its value. Values lie in 0-65535, so progress 0 shows all of A and
// progress 1 all of B; coverage only grows with the progress.
void KemWipeMap(const KemTransitionParams& p, LONG width, LONG height, std::vector<WORD>* map);

// Draws the frame. map is the wipe map for the wipe families (made by the
// caller once per size and description), unused by the others.
void KemTransitionPixels(const KemTransitionParams& p, const KemPixels& a, const KemPixels& b,
                         const KemPixels& dst, LONGLONG num, LONGLONG den, const std::vector<WORD>& map);

// Offsets of 'slid' (where B's top left lies) and 'push' (A's offset; B
// lies a picture's width or height behind it) at a progress.
void KemSlideOffset(LONG angle, LONG width, LONG height, LONGLONG num, LONGLONG den, LONG* dx, LONG* dy);
void KemPushOffset(LONG from, LONG width, LONG height, LONGLONG num, LONGLONG den, LONG* dx, LONG* dy);

#endif
