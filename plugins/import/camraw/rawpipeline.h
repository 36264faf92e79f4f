// The raw development pipeline: a black-level-corrected, white-balanced
// 16-bit mosaic (rawreader.h) becomes three 16-bit planes R, G and B, one
// band of output rows at a time. Per output pixel the stages are:
// demosaic, highlight limiting, colour matrix, tone curve, luminance and
// colour difference, detail with coring and gain, chroma control, and the
// way back to RGB. Pure code over memory except LoadToneCurve.
//
// Output pixel (y, x) is developed from the 4 x 4 window of mosaic sites in
// rows y..y + 3 and columns x..x + 3 (its centre lies at y + 1.5, x + 1.5),
// so an output of W x H needs a mosaic of at least (W + 3) x (H + 3).
#ifndef CAMRAW_RAWPIPELINE_H
#define CAMRAW_RAWPIPELINE_H

#include "rawreader.h"
#include <memory>

namespace RawDeveloper {

// Resource type and ids of the four tone curves in the plug-in's module:
// 65536 big-endian 16-bit values each, indexed by a 16-bit input.
#define RAW_TONECURVE_TYPE "METAFILE"
const int TONECURVE_FIRST_ID = 1000;
const int TONECURVE_COUNT = 4;
const int TONECURVE_DETAIL = 3;     // curve 1003 shapes the detail source
const size_t TONECURVE_ENTRIES = 65536;

typedef std::unique_ptr<WORD[]> ToneCurve;

// Curve n (0..3, resource 1000 + n) of a module in host order; null after
// the system's default beep when the resource is missing or short.
ToneCurve LoadToneCurve(int n, HMODULE module);

// The four curves of one development; all four or the load fails.
struct ToneCurves {
    ToneCurve curve[TONECURVE_COUNT];
    bool Load(HMODULE module);
};

// The numbers that steer the development of one picture.
struct DevelopParams {
    int bits;               // significant bits per sample
    int max;                // 2^bits - 1
    CfaLayout layout;
    double redGain, blueGain;
    int redBlack, blueBlack;
    int curveIndex;         // 0..3: the tone curve of the three channels
    double matrix[9];       // row by row
    double detailGain;
    double coring;
    int chroma[5];          // c0..c4
    double chromaSlope;     // c5
};

DevelopParams MakeDevelopParams(const RAW_FILEINFO& info);

// The tone curve of a selector: 0 gives curve 2 (id 1002), 2 gives curve 0
// (id 1000), anything else curve 1 (id 1001).
int ToneCurveIndex(WORD selector);

// Normalisation, black level and white balance of a freshly read mosaic.
void PrepareMosaic(RawImage* image);

// The detail source: every mosaic site mapped through curve 1003 scaled to
// the samples' range. Computed once per picture (it does not depend on the
// band). Empty when memory runs out.
std::vector<WORD> MapDetailSource(const std::vector<WORD>& mosaic, int bits,
                                  const WORD* detailCurve);

// Output rows top..bottom - 1 and columns left..right - 1.
struct Band {
    SHORT top, left, bottom, right;
};

// Develops one band into three planes of (bottom - top) x (right - left)
// samples row by row. Each sample holds the value in its top bits when bits
// exceed 8 (shifted left by 16 - bits), else in its low byte. The band must
// lie inside the output size that the mosaic allows.
void DevelopBand(const WORD* mosaic, const WORD* detail, DWORD width, DWORD height,
                 const DevelopParams& params, const ToneCurves& curves, const Band& band,
                 WORD* red, WORD* green, WORD* blue);

}

#endif
