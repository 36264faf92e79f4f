// The two picture variants behind CSthImage: the plain one and the fast
// one, whose filling and box reduction use 128-bit vector instructions and
// give the same pixels.
#ifndef STITCH_STHIMAGE_H
#define STITCH_STHIMAGE_H

#include <stitchcore.h>

namespace sth {

// The samplers, in the order of the interpolation modes.
void SampleNearest(BYTE* target, const BYTE* rows, double x, double y, int width, int height, int stride,
                   int bytesPerPixel, const BYTE* def);
void SampleBilinear(BYTE* target, const BYTE* rows, double x, double y, int width, int height, int stride,
                    int bytesPerPixel, const BYTE* def);
void SampleBicubic(BYTE* target, const BYTE* rows, double x, double y, int width, int height, int stride,
                   int bytesPerPixel, const BYTE* def);
// The cubic kernel of the bicubic sampler.
double CubicKernel(double t);

inline int StrideOf(int width, int bytesPerPixel) { return (bytesPerPixel * width + 3) & ~3; }

extern const BYTE kEmptyPixel[4];   // (0, 0, 0, 255)
extern const BYTE kZeroPixel[4];    // (0, 0, 0, 0)

}  // namespace sth

class CSthImageStd : public CSthImage {
public:
    CSthImageStd();
    CSthImage* CreateEmpty() const override;
    void Release() override;
    int Create(const BITMAPINFOHEADER* info) override;
    CSthImage* CopyRect(RECT& rect) const override;
    int Destroy() override;
    BOOL IsValid() const override;
    int Attach(BITMAPINFOHEADER* info, BYTE* bits) override;
    int Detach(BITMAPINFOHEADER** info, BYTE** bits) override;
    BITMAPINFOHEADER* GetInfo() const override;
    BYTE* GetBits() const override;
    DWORD GetPixel(int x, int y) const override;
    int GetHeight() const override;
    int GetWidth() const override;
    int GetBytesPerPixel() const override;
    int GetStride() const override;
    double SetAngle(double angle) override;
    double GetAngle() const override;
    BOOL ProjectCylindrical() override;
    BOOL ProjectSpherical() override;
    BOOL ProjectPerspective(const CSthPerspective& matrix, RECT* bounds) override;
    int Rotate90(int mode) override;
    int Rotate(double radians) override;
    int ApplyTables(const BYTE* blue, const BYTE* green, const BYTE* red) override;
    int ToGray() override;
    int Fill(COLORREF color) override;
    int Shear(double factor) override;
    BOOL TrimEmpty(RECT* rect) override;
    int Scale(double factor) override;
    int Resample(BYTE* target, int width, int height, int stride, const BYTE* source, int sourceWidth,
                 int sourceHeight, int sourceStride, int bytesPerPixel, const BYTE* def) override;
    int PadWidth96() override;
    int DrawZoomed(const CSthImage* source, int percent) override;
    int NormalizeAlpha() override;
    int SetAlpha(BYTE alpha) override;
    int CopyFrom(const CSthImage* other) override;
    int CreateScaled(const CSthImage* source, double factor) override;
    BOOL ConvertTo24(int bits) override;
    int SetInterpolation(int mode) override;
    BOOL BuildPerspective(CSthPerspective* out, int cx, int cy, int p2x, int p2y, int p1x, int p1y,
                          double scale) override;
    BOOL GetPerspectiveBounds(double out[4], const CSthPerspective& matrix) override;
    ~CSthImageStd() override;
    int ReduceBox(BYTE* target, int width, int height, int stride, const BYTE* source, int sourceWidth,
                  int sourceHeight, int sourceStride, int bytesPerPixel, const BYTE* def) override;

protected:
    BITMAPINFOHEADER* m_pInfo;   // header block (rows follow unless m_pBits), malloc'd, owned
    BYTE* m_pBits;               // attached rows, not owned; null when they follow the header
    double m_dAngle;             // half angle of view, radians, 0 unknown
    STHSAMPLER m_pfnSampler;

    // A new zeroed block like the current header with another size (and bit
    // count); null when the size is out of reach.
    BITMAPINFOHEADER* NewBlock(int width, int height, int bitCount = 0) const;
    // Frees the current block and takes `block` (rows following it).
    void ReplaceBlock(BITMAPINFOHEADER* block);
    // The focal length in pixels of the cylinder and sphere projections at
    // the picture's angle of view; 0 when the picture cannot be projected.
    double ProjectionFocal();
    static BYTE* RowsOf(BITMAPINFOHEADER* block) { return (BYTE*)block + sizeof(BITMAPINFOHEADER); }
    // Calls f(BYTE* pixel) for every pixel of a 32-bit picture.
    template <class F>
    void EachPixel(F f)
    {
        if (!m_pInfo || GetBytesPerPixel() != 4)
            return;
        int w = GetWidth(), h = GetHeight(), stride = GetStride();
        for (int y = 0; y < h; y++) {
            BYTE* p = GetBits() + (size_t)y * stride;
            for (int x = 0; x < w; x++, p += 4)
                f(p);
        }
    }
    // Calls the sampler for every pixel of a new picture of width x height
    // with the source point `map` gives for (column, memory row).
    template <class Map>
    BITMAPINFOHEADER* Remap(int width, int height, Map map);
};

class CSthImageMmx : public CSthImageStd {
public:
    CSthImage* CreateEmpty() const override;
    int Fill(COLORREF color) override;
    ~CSthImageMmx() override;
    int ReduceBox(BYTE* target, int width, int height, int stride, const BYTE* source, int sourceWidth,
                  int sourceHeight, int sourceStride, int bytesPerPixel, const BYTE* def) override;
};

template <class Map>
BITMAPINFOHEADER* CSthImageStd::Remap(int width, int height, Map map)
{
    BITMAPINFOHEADER* block = NewBlock(width, height);
    if (!block)
        return nullptr;
    BYTE* out = RowsOf(block);
    int outStride = sth::StrideOf(width, 4);
    const BYTE* src = GetBits();
    int w = GetWidth(), h = GetHeight(), stride = GetStride();
    for (int n = 0; n < height; n++) {
        BYTE* row = out + (size_t)n * outStride;
        for (int k = 0; k < width; k++) {
            double sx, sy;
            map(k, n, sx, sy);
            m_pfnSampler(row + k * 4, src, sx, sy, w, h, stride, 4, sth::kEmptyPixel);
        }
    }
    return block;
}

#endif
