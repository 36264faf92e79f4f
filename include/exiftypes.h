// Records of Exif values shared by the tag libraries and their callers.
#ifndef EXIFTYPES_H
#define EXIFTYPES_H

#include <windows.h>

// A TIFF RATIONAL or SRATIONAL as the tag getters hand it out: the
// denominator first. For signed rationals read both fields as LONG.
struct U_RATIONAL {
    DWORD denominator;
    DWORD numerator;
};

// The Exif date text "YYYY:MM:DD hh:mm:ss" and its terminating NUL.
struct EXIFDATETIME {
    char szDateTime[20];
};

#endif
