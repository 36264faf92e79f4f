// Test files of the raw development: the .krf files and the reference
// pictures that tests/make_krf.py writes beside them. Whole files are read
// and written by the tag reader tests' helpers.
#ifndef CAMRAW_TESTFILES_H
#define CAMRAW_TESTFILES_H

#include <testblocks.h>

inline std::string KrfPath(const std::string& name)
{
    return "camraw_fixtures\\" + name;
}

inline std::vector<BYTE> ReadKrf(const std::string& name) { return ReadAll(KrfPath(name)); }

// The reference picture of a .krf: 8-bit red, green, blue, rows top down.
inline std::vector<BYTE> ReadReference(const std::string& krfName)
{
    return ReadAll(KrfPath(krfName.substr(0, krfName.size() - 4) + ".rgb"));
}

// Files that develop, with the four CFA layouts, both byte orders and every
// sample layout among them.
static const char* const DEVELOPED_FILES[] = {
    "ii16_rggb.krf", "mm16_bggr.krf", "ii16_full_grbg.krf", "ii8_gbrg.krf",
    "mm8_odd_pattern.krf", "ii12_gbrg.krf", "mm12_grbg_fields.krf", "ii16_short.krf",
    "flat_grey.krf", "colour_rggb.krf", "colour_grbg.krf", "colour_gbrg.krf", "colour_bggr.krf",
};

// The development's output size of every test file.
const int OUT_WIDTH = 36, OUT_HEIGHT = 33;

#endif
