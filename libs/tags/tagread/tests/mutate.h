// Damage for robustness tests: one random mutation of a file's bytes, of
// the kinds a broken copy or a hostile file shows: bytes flipped, the file
// cut, an extreme 16-bit or 32-bit length, count or offset written in, one
// stretch copied over another. Used with GuardedBlock, so that a reader that
// follows the damage past the data faults at once.
#ifndef TAGREAD_MUTATE_H
#define TAGREAD_MUTATE_H

#include <windows.h>
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

// Where the structure of the data lies, and so where most mutations land:
// the first 4 KiB (headers), or the first and the last 4 KiB (formats that
// keep an index at the end, as movies do).
enum MutateSpots { MUTATE_HEAD, MUTATE_HEAD_AND_TAIL };

// A mutation of d; an empty d comes back as it is.
inline std::vector<BYTE> Mutate(std::vector<BYTE> d, std::mt19937& rng, MutateSpots spots = MUTATE_HEAD)
{
    if (d.empty())
        return d;
    auto pick = [&](size_t n) { return n ? (size_t)(rng() % n) : 0; };
    auto spot = [&]() -> size_t {
        size_t n = d.size();
        if (spots == MUTATE_HEAD)
            return pick(std::min<size_t>(n, rng() % 4 ? 4096 : n));
        switch (rng() % 3) {
        case 0: return pick(std::min<size_t>(n, 4096));
        case 1: return n > 4096 ? n - 4096 + pick(4096) : pick(n);
        default: return pick(n);
        }
    };
    switch (rng() % 5) {
    case 0:                                          // flip bytes
        for (int i = 0, n = 1 + (int)(rng() % 8); i < n && !d.empty(); i++)
            d[spot()] ^= (BYTE)(1 + rng() % 255);
        break;
    case 1:                                          // cut the file
        d.resize(pick(d.size()));
        break;
    case 2: {                                        // an extreme 16-bit length or count
        static const WORD kWords[] = {0, 1, 2, 0x7FFF, 0xFFFF, 0xFFFE, 12};
        size_t at = spot();
        if (at + 2 <= d.size())
            memcpy(&d[at], &kWords[rng() % 7], 2);
        break;
    }
    case 3: {                                        // an extreme 32-bit offset or count
        static const DWORD kLongs[] = {0, 1, 8, 0xFFFFFFFF, 0x7FFFFFFF, 0xFFFFFFF8, 0x10000, 0x01000000};
        size_t at = spot();
        if (at + 4 <= d.size())
            memcpy(&d[at], &kLongs[rng() % 8], 4);
        break;
    }
    default: {                                       // copy one stretch over another
        size_t from = spot(), to = spot(), n = 1 + rng() % 16;
        for (size_t i = 0; i < n && from + i < d.size() && to + i < d.size(); i++)
            d[to + i] = d[from + i];
        break;
    }
    }
    return d;
}

#endif
