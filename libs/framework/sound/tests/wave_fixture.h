// A silent 8 kHz, 8-bit mono PCM Wave file for the sound tests.
#ifndef KEMUIFRW_WAVE_FIXTURE_H
#define KEMUIFRW_WAVE_FIXTURE_H

#include <windows.h>
#include <string>

// The bytes of a Wave file of `ms` milliseconds.
inline std::string SilentWave(DWORD ms)
{
    DWORD samples = ms * 8;
    std::string w = "RIFF";
    auto le = [&](DWORD v, int n) {
        for (int i = 0; i < n; ++i)
            w += (char)((v >> (8 * i)) & 0xFF);
    };
    le(36 + samples, 4);
    w += "WAVEfmt ";
    le(16, 4);
    le(1, 2);      // PCM
    le(1, 2);      // mono
    le(8000, 4);   // samples per second
    le(8000, 4);   // bytes per second
    le(1, 2);      // block
    le(8, 2);      // bits
    w += "data";
    le(samples, 4);
    w.append(samples, (char)0x80);
    return w;
}

#endif
