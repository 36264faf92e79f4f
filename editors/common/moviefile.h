// Movie files as the movie editor and the movie filters handle them.
#pragma once

#include <windows.h>

// Puts a creation time (seconds since 1 January 1904) into the movie header
// of a QuickTime file: the top-level atoms are walked from the start (32-
// and 64-bit sizes) to the 'moov' atom whose first child is 'mvhd', whose
// creation field (32 bits in version 0, 64 bits in version 1) is written in
// place. FALSE without a change when the file does not open, holds no such
// header, or the walk meets an atom size of 0 or 2 to 7, an atom that
// passes the file's end, or the end itself.
BOOL PatchMovieHeader(const char* path, ULONGLONG creationTime);
