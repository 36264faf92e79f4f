// The raw file reader of the raw development: the entries of a camera raw
// file that the development needs, gathered in one record, and the sensor
// samples as a 16-bit mosaic with black level and white balance applied.
//
// Everything here works on bytes in memory; only ReadRawFile(path) touches
// the file system. Every offset, count and value position read from a file
// is checked against the file's length; what lies outside is skipped.
#ifndef CAMRAW_RAWREADER_H
#define CAMRAW_RAWREADER_H

#include <windows.h>
#include <vector>

namespace RawDeveloper {

// Byte order marks of the first two bytes.
const WORD BYTEORDER_INTEL = 0x4949;     // "II", little-endian
const WORD BYTEORDER_MOTOROLA = 0x4D4D;  // "MM", big-endian

// Entries of the first IFD, the Exif IFD and the maker note.
enum : WORD {
    TAG_IMAGEWIDTH = 256,
    TAG_IMAGELENGTH = 257,
    TAG_BITSPERSAMPLE = 258,
    TAG_STRIPOFFSETS = 273,
    TAG_EXIFIFD = 34665,
    TAG_MAKERNOTE = 37500,
    TAG_CFAPATTERN = 41730,
    MN_COLORMATRIX = 0x1011,
    MN_BLACKLEVEL = 0x1012,
    MN_WB_R_GAIN = 0x1017,
    MN_WB_B_GAIN = 0x1018,
    MN_TONEMODE = 0x1029,
    MN_ENHANCER = 0x102A,
    MN_CHROMASUPPRESS = 0x102B,
    MN_VALIDBITS = 0x102C,
    MN_CORING = 0x102D,
    MN_OUTPUTWIDTH = 0x102E,
    MN_OUTPUTLENGTH = 0x102F,
};

// Colour of a CFA site: the values of the CFA pattern bytes.
enum : BYTE { CFA_RED = 0, CFA_GREEN = 1, CFA_BLUE = 2 };

// The four mosaic layouts, named by the colours of the top-left 2 x 2 cell
// row by row.
enum CfaLayout { CFA_RGGB, CFA_GRBG, CFA_GBRG, CFA_BGGR };

// Sites of a cell, also the order of the four black levels.
enum CfaSite { SITE_RED, SITE_GREEN_RED_ROW, SITE_GREEN_BLUE_ROW, SITE_BLUE };

// What the development reads from a raw file; zero-filled before parsing,
// every number in host order. A missing entry leaves its field 0.
struct RAW_FILEINFO {
    WORD wByteOrder;            // BYTEORDER_INTEL or BYTEORDER_MOTOROLA
    DWORD dwWidth;              // mosaic width in sites (256)
    DWORD dwHeight;             // mosaic height in sites (257)
    DWORD dwSampleBits;         // bits per stored sample (258), 8 or 16 when readable
    DWORD dwStripOffset;        // file offset of the first sample (273, first value)
    DWORD dwRedBalance;         // 0x1017: first value << 16 | second value
    DWORD dwBlueBalance;        // 0x1018: likewise
    BYTE byCfaPattern[4];       // 41730 without its repeat sizes; CFA_RED..CFA_BLUE row by row
    WORD wBlackLevel[4];        // 0x1012, in CfaSite order
    WORD wToneMode;             // 0x1029: selects the tone curve
    WORD wColorMatrix[9];       // 0x1011, row by row, signed 8.8 fixed point
    WORD wDetailGain;           // 0x102A, signed 8.8 fixed point
    WORD wChroma[6];            // 0x102B
    WORD wValidBits[2];         // 0x102C: significant bits per sample, then its shift partner
    WORD wCoring;               // 0x102D, signed 8.8 fixed point
    DWORD dwOutputWidth;        // 0x102E
    DWORD dwOutputHeight;       // 0x102F
};

// Fills info from a file image. Never fails: what cannot be read stays 0.
void ParseRawFileInfo(const BYTE* file, size_t size, RAW_FILEINFO* info);

// Why a raw file cannot be developed (RAWREAD_OK when it can).
enum RawReadResult {
    RAWREAD_OK,
    RAWREAD_CANNOT_OPEN,    // the file could not be opened or read
    RAWREAD_BAD_SIZE,       // no mosaic, a mosaic too large, or an output size
                            // that does not fit inside the mosaic
    RAWREAD_BAD_BITS,       // significant bits outside 1..16 or not matching
                            // the stored sample size
    RAWREAD_NO_MEMORY,
};

// The parsed record and the mosaic: dwWidth x dwHeight samples row by row,
// one colour per site as the CFA pattern says.
struct RawImage {
    RAW_FILEINFO info;
    std::vector<WORD> mosaic;
};

// Parses a file image and extracts its mosaic. The samples start at the
// first strip offset and run as one contiguous block; only what the mosaic
// needs is taken, and sites the file does not hold stay 0. Samples are
// 16-bit as stored when the significant bits exceed 8, else one byte each.
// The file is refused (and image left empty) when its output size does not
// fit inside the mosaic or its significant bits contradict the sample size.
RawReadResult ReadRawImage(const BYTE* file, size_t size, RawImage* image);
// The same for a file on disk, read whole into memory first.
RawReadResult ReadRawFile(const char* path, RawImage* image);

// Brings samples to their significant bits: nothing for 8 bits or fewer;
// otherwise each sample is byte-swapped when the file is big-endian and
// shifted right by (16 - bits - shift) modulo 32.
void NormalizeSamples(WORD* mosaic, DWORD width, DWORD height, int bits, int shift,
                      WORD byteOrder);

CfaLayout ClassifyCfaPattern(const BYTE pattern[4]);

// The site of mosaic position (row, column) in a layout.
CfaSite SiteAt(CfaLayout layout, DWORD row, DWORD column);

// A balance entry's gain: the product of its two 16-bit halves / 16384.
double BalanceGain(DWORD balance);

// Black level and white balance in place, site by site: red sites
// redGain x (sample - black), blue sites blueGain x (sample - black), green
// sites sample - black; each limited to 0..2^bits - 1 and cut toward zero.
void ApplyBlackLevelAndBalance(WORD* mosaic, DWORD width, DWORD height, const BYTE pattern[4],
                               const WORD black[4], double redGain, double blueGain, int bits);

}

#endif
