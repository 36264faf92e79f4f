// Pictures for the filter tests: fixtures read into DIB sections of 24 or
// 32 bits, comparisons of blue, green and red with an expected BMP, and
// pictures of the shapes that filters must refuse.
#pragma once

#include <windows.h>
#include <plgflt.h>
#include <tests/flttest.h>
#include <string>
#include <vector>

// The folder of the fixtures, beside the test program.
std::string FixturePath(const std::string& name);

// A fixture BMP as a bottom-up DIB section of `bits` (24 or 32); a fourth
// byte is set to a pattern (x * 7 + y) & 0xFF so that changes show.
HBITMAP LoadPicture(const std::string& name, int bits);
// A picture of w x h at `bits`, filled with a pattern; top-down when
// height is negative.
HBITMAP MakePicture(int w, int h, int bits);

struct Difference {
    int width = 0, height = 0;     // of the picture compared
    int mismatches = 0;            // colour bytes that differ beyond the tolerance
    int largest = 0;               // the largest difference seen
    std::string what;              // why the comparison could not be made
};
// Blue, green and red of every pixel against an expected BMP.
Difference ComparePicture(HBITMAP picture, const std::string& expected, int tolerance = 0);

// The fourth byte of every pixel of a 32-bit picture.
std::vector<BYTE> FourthBytes(HBITMAP picture);
int PictureBits(HBITMAP picture);
SIZE PictureSize(HBITMAP picture);

// The module's filter of a kind, or null.
CPFltBase* FindFilter(CPFltMod& module, DWORD kind);
