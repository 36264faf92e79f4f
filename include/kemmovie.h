// The movie and sound toolbox "kemmovie.dll": what the program and the
// plug-ins ask of the platform's movie, sound and picture-import services.
// This header grows with the toolbox; every call is plain C so that any
// module may use it.
//
// Start-up: every user calls KemMovieInitialize once before any other call
// and KemMovieTerminate once when done; the toolbox counts them and is
// ready from the first initialise to the last terminate.
#ifndef KEMMOVIE_H
#define KEMMOVIE_H

#include <windows.h>

#ifdef KEMMOVIE_BUILD
#define KEMMOVIE_API __declspec(dllexport)
#else
#define KEMMOVIE_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Results of the toolbox: 0 is success, every failure is negative.
typedef long KemMovieErr;
#define KEMMOVIE_OK             0
#define KEMMOVIE_NOT_INITIALISED (-1)   // called before KemMovieInitialize

// Reference-counted start-up and shut-down. Initialise answers
// KEMMOVIE_OK and counts the caller; terminate without a matching
// initialise does nothing.
KEMMOVIE_API KemMovieErr KemMovieInitialize(void);
KEMMOVIE_API void KemMovieTerminate(void);

// The toolbox version as major.minor.bugfix packed 0xMMmb0000 (7.6.0 is
// 0x07600000), the form callers compare with a minimum such as 0x04000000.
// Zero while the toolbox is not initialised.
KEMMOVIE_API DWORD KemMovieGetVersion(void);
#define KEMMOVIE_VERSION 0x07600000UL

#ifdef __cplusplus
}
#endif

#endif
