// The VR panorama movie writer "vrmaker.dll": a finished panorama picture,
// turned a quarter (its height runs along the 360-degree pan), cut into 24
// strips and written as a cylindrical single-node VR panorama movie.
#ifndef VRMAKER_H
#define VRMAKER_H

#include <windows.h>

#ifdef VRMAKER_BUILD
#define VRMAKER_API __declspec(dllexport)
#else
#define VRMAKER_API __declspec(dllimport)
#endif

// Results of MakeVR: 0 when the movie was written.
#define VR_OK        0
#define VR_FAILED    1   // a picture that cannot be read or cut, a failed compression or file operation
#define VR_CANCELLED 2   // the progress window answered a step with 1: nothing is kept

// The picture in a file (any kind the toolbox's graphics importer reads).
// progressWindow (may be null) gets WM_USER + 2 after every fifth strip of
// each of the two tile movies, ten in all; an answer of 1 cancels.
VRMAKER_API int MakeVR(const char* outputPath, const char* picturePath, HWND progressWindow);
// The same from a bitmap; window is not used, no progress is sent.
VRMAKER_API int MakeVR(const char* outputPath, HBITMAP picture, HWND window);

#endif
