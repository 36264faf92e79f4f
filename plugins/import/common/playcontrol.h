// What the movie and the sound handles share in driving a movie
// controller: the position in milliseconds, the volume in percent and the
// play rate. Header only; a plug-in that uses it links the movie toolbox.
#ifndef PLAYCONTROL_H
#define PLAYCONTROL_H

#include <windows.h>
#include <kemmovie.h>

// The controller's current time in milliseconds; 0 when its time scale is
// not positive.
inline DWORD ControllerPositionMs(KemMovieController mc)
{
    LONG scale = 0;
    KemTimeValue t = KemMCGetCurrentTime(mc, &scale);
    return scale > 0 ? (DWORD)(t * 1000 / scale) : 0;
}

// The controller's volume v (0 to 255) as v * 100 / 255, truncated; false
// without a controller or when the controller fails.
inline bool GetControllerVolume(KemMovieController mc, int* volume)
{
    short v = 0;
    if (!volume || !mc || KemMCDoAction(mc, KEM_MC_ACTION_GET_VOLUME, &v) != KEMMOVIE_OK)
        return false;
    *volume = v * 100 / 255;
    return true;
}

// Sets the controller's volume to percent * 255 / 100 (truncated, 16 bits);
// true when the controller accepts it.
inline bool SetControllerVolume(KemMovieController mc, int volume)
{
    return mc && KemMCDoAction(mc, KEM_MC_ACTION_SET_VOLUME, (void*)(LONG_PTR)(short)(volume * 255 / 100)) ==
                     KEMMOVIE_OK;
}

// The stored play rate (16.16 fixed point) as a float; false without a
// controller.
inline bool GetControllerRate(KemMovieController mc, KemFixed rate, float* value)
{
    if (!value || !mc)
        return false;
    *value = (float)rate / KEM_FIXED_ONE;
    return true;
}

// Stores a new play rate (above 0, at most 32767) in *rate and, while the
// movie plays, sets the controller to it at once; false without a
// controller or for a rate out of range.
inline bool SetControllerRate(KemMovieController mc, KemFixed* rate, bool playing, float value)
{
    if (!mc || !(value > 0.0f) || value > 32767.0f)
        return false;
    *rate = (KemFixed)(value * KEM_FIXED_ONE + 0.5f);
    if (playing)
        KemMCDoAction(mc, KEM_MC_ACTION_SET_RATE, (void*)(LONG_PTR)*rate);
    return true;
}

#endif
