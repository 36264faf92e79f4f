// The stitch engine: stitch pictures and their projections, the components
// of a panorama and their list, block search, exposure compensation and the
// blending surfaces.
//
// Pixels are 32 bits (bytes blue, green, red, alpha), rows bottom-up. Alpha
// 255 marks a pixel without picture data, 254 a pixel hidden at a seam; the
// blending surfaces use the other values as counts and weights.
//
// World coordinates (positions, world rectangles) are integers, x to the
// right and y downward, one unit per pixel of the working pictures.
#ifndef STITCHCORE_H
#define STITCHCORE_H

#include <classlib/object.h>
#include <classlib/lists.h>
#include <classlib/cstring.h>

#ifdef STITCHCORE_BUILD
#define STITCHCORE_API __declspec(dllexport)
#else
#define STITCHCORE_API __declspec(dllimport)
#endif

#define STH_ALPHA_EMPTY  255
#define STH_ALPHA_HIDDEN 254

#define STH_INTERP_NEAREST  0
#define STH_INTERP_BILINEAR 1
#define STH_INTERP_BICUBIC  2

#define STH_BLEND_NONE        (-1)
#define STH_BLEND_TRANSPARENT 0
#define STH_BLEND_SHARP       1
#define STH_BLEND_SOFT        2

// Sent by the blending surfaces to their window after each component
// (wParam 0, lParam 0).
#define WM_STH_STEP (WM_USER + 2)

// A 3 x 3 perspective matrix, row by row (m0 ... m8).
struct CSthPerspective {
    double m[9];
};

class STITCHCORE_API CSthPoint : public tagPOINT {
public:
    CSthPoint() { x = 0; y = 0; }
    CSthPoint(int cx, int cy) { x = cx; y = cy; }
    CSthPoint(const POINT& p) { x = p.x; y = p.y; }
};

class STITCHCORE_API CSthRect : public tagRECT {
public:
    CSthRect() { left = top = right = bottom = 0; }
    CSthRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    CSthRect(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    // The intersection; an empty result is (0, 0, 0, 0).
    CSthRect Intersect(const RECT& other) const;
    // The union of two rectangles, an empty one counting as nothing.
    CSthRect Union(const RECT& other) const;
    CSthPoint Center() const { return CSthPoint((left + right) / 2, (top + bottom) / 2); }
};

// Reads one channel value at (x, y) of a picture's rows (memory-row
// coordinates, row 0 at the bottom) into `target`; a point outside the
// sampler's valid area gives `def`'s bytes, or leaves the target unchanged
// when `def` is null.
typedef void (*STHSAMPLER)(BYTE* target, const BYTE* rows, double x, double y, int width, int height,
                           int stride, int bytesPerPixel, const BYTE* def);

// A picture of the stitch engine: a DIB in memory with its half angle of
// view (radians, 0 unknown) and a sampler. Made by CreateSthImage, freed by
// Release.
class STITCHCORE_API CSthImage {
public:
    virtual CSthImage* CreateEmpty() const = 0;
    virtual void Release() = 0;
    // A new block for the header's size, rows zeroed; the angle becomes 0.
    virtual int Create(const BITMAPINFOHEADER* info) = 0;
    // The rectangle (top-down rows) clipped to the picture, copied into a new
    // object; the rectangle is set to the clipped one. Null when it is empty.
    virtual CSthImage* CopyRect(RECT& rect) const = 0;
    virtual int Destroy() = 0;
    virtual BOOL IsValid() const = 0;
    // Takes the header block (and rows that follow it unless `bits` is given).
    virtual int Attach(BITMAPINFOHEADER* info, BYTE* bits) = 0;
    virtual int Detach(BITMAPINFOHEADER** info, BYTE** bits) = 0;
    virtual BITMAPINFOHEADER* GetInfo() const = 0;
    virtual BYTE* GetBits() const = 0;
    // y counted from the top row; blue in the lowest byte.
    virtual DWORD GetPixel(int x, int y) const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetBytesPerPixel() const = 0;
    virtual int GetStride() const = 0;
    virtual double SetAngle(double angle) = 0;
    virtual double GetAngle() const = 0;
    virtual BOOL ProjectCylindrical() = 0;
    virtual BOOL ProjectSpherical() = 0;
    virtual BOOL ProjectPerspective(const CSthPerspective& matrix, RECT* bounds) = 0;
    // 0 a quarter turn counter-clockwise, 1 clockwise, 2 or more a half turn.
    virtual int Rotate90(int mode) = 0;
    virtual int Rotate(double radians) = 0;
    virtual int ApplyTables(const BYTE* blue, const BYTE* green, const BYTE* red) = 0;
    // Grey = trunc(0.1 blue + 0.6 green + 0.3 red) into all three bytes.
    virtual int ToGray() = 0;
    virtual int Fill(COLORREF color) = 0;
    // Shears rows by `factor` per column; the picture grows by k = |trunc(w x
    // factor)| rows and keeps every source row for either sign. Column 0
    // starts k rows below the top for a factor of 0 or less and at the top
    // for a positive one, so the caller moves a positively sheared picture
    // down by k to keep it where the shear puts it.
    virtual int Shear(double factor) = 0;
    virtual BOOL TrimEmpty(RECT* rect) = 0;
    virtual int Scale(double factor) = 0;
    virtual int Resample(BYTE* target, int width, int height, int stride, const BYTE* source, int sourceWidth,
                         int sourceHeight, int sourceStride, int bytesPerPixel, const BYTE* def) = 0;
    virtual int PadWidth96() = 0;
    virtual int DrawZoomed(const CSthImage* source, int percent) = 0;
    virtual int NormalizeAlpha() = 0;
    virtual int SetAlpha(BYTE alpha) = 0;
    virtual int CopyFrom(const CSthImage* other) = 0;
    virtual int CreateScaled(const CSthImage* source, double factor) = 0;
    virtual BOOL ConvertTo24(int bits) = 0;
    virtual int SetInterpolation(int mode) = 0;
    virtual BOOL BuildPerspective(CSthPerspective* out, int cx, int cy, int p2x, int p2y, int p1x, int p1y,
                                  double scale) = 0;
    virtual BOOL GetPerspectiveBounds(double out[4], const CSthPerspective& matrix) = 0;
    virtual ~CSthImage() {}
    virtual int ReduceBox(BYTE* target, int width, int height, int stride, const BYTE* source, int sourceWidth,
                          int sourceHeight, int sourceStride, int bytesPerPixel, const BYTE* def) = 0;
};

// A new picture object (the fast variant when the processor allows it), or
// null when memory runs out.
extern "C" STITCHCORE_API CSthImage* CreateSthImage();
// The plain variant, whatever the processor (for comparisons).
extern "C" STITCHCORE_API CSthImage* CreateSthImageStd();

// Half angle of view across the picture's width, in radians, from camera
// data (the sensor diagonal shared out by the picture's own proportions, as
// the projections take it); 0 when it cannot be told or the data is damaged.
STITCHCORE_API double SthGetAngleDSC(int width, int height, double focalLength, double diagonal,
                                     const CString& cameraType);
// atan(21.6 / focal length): the half diagonal angle of a 35 mm frame; 0
// for a focal length that is not a positive finite number.
extern "C" STITCHCORE_API double SthGetAngleLeica(double focalLength);
// The half angle across a side of `side` pixels of a picture of width x
// height whose half diagonal angle is `diagonalAngle` (what the projections
// need from SthGetAngleLeica); 0 for a size or angle it cannot use.
extern "C" STITCHCORE_API double SthGetSideAngle(double diagonalAngle, int side, int width, int height);

// The factor that brings a picture of width x height to a working picture:
// code < 0: a longer side of -code x 3.2 pixels; 0: 320 pixels; 1: full
// size; 2: 0.7; 3: 0.5; 0 for other codes or an empty picture.
STITCHCORE_API double SthGetScaleFactor(int scaleCode, int width, int height);

// What a component holds. Copies of a component share one of these, so
// whatever a copy frees every other copy sees freed.
struct CSthCompObjects;

// One picture of a panorama: the working picture, its world position, the
// full-size picture in a mapped temporary bitmap file and the matrix of
// the last perspective pass. A component is a handle: copies share the
// objects; DeleteObjects frees them once for all copies.
class STITCHCORE_API CSthImgComponent {
public:
    CSthImgComponent();
    CSthImgComponent(const CSthImgComponent& other);
    CSthImgComponent& operator=(const CSthImgComponent& other);
    virtual ~CSthImgComponent();

    // Unique within the process, never 0.
    DWORD GetUID() const;

    CSthImage* GetImage() const;
    // Takes the picture; a picture held before is released.
    void SetImage(CSthImage* image);
    CSthPoint GetPosition() const;
    void SetPosition(const POINT& p);
    void Offset(int dx, int dy);
    const char* GetFileName() const;
    void SetFileName(const char* path);
    CSthPoint GetFullSize() const;
    void SetFullSize(const POINT& size);
    // Takes the open temporary file, its mapping and the view of it.
    void SetMapFile(HANDLE file, HANDLE mapping, BYTE* view);
    HANDLE GetFileHandle() const;
    HANDLE GetMappingHandle() const;
    BYTE* GetView() const;
    CSthPerspective& Perspective();
    const CSthPerspective& Perspective() const;

    CSthRect GetWorldRect() const;
    CSthRect GetClientRect(CSthPoint scroll, int zoom) const;
    void SetCenterPoint(CSthPoint c);
    bool PtInImg(tagPOINT& p, bool skipHidden) const;
    void DeleteObjects();
    // Rebuilds the working picture from the mapped file; 0 without one.
    int ReloadFromMapFile(int scaleCode);

private:
    CSthCompObjects* m_pObjects;
};

// The components of a panorama, head first (the head is on top).
class STITCHCORE_API CSthImgCompList : public CList<CSthImgComponent, const CSthImgComponent&> {
public:
    CSthImgCompList();
    ~CSthImgCompList() override;

    void MoveToHead(POSITION pos);
    void MoveToTail(POSITION pos);
    POSITION GetAtPt(tagPOINT& p, bool skipHidden) const;
    tagPOINT GetCenterOfGravity() const;
    POSITION GetNearestObj(tagPOINT p) const;
    POSITION GetObj(DWORD uid) const;
    int GetIndex(POSITION pos) const;
    CSthRect GetMinimumInclusionArea() const;
    void SortSequential();
    // Stores the count and each component's values (UID, position, full
    // size, matrix); loading makes components with those values and no
    // picture or file.
    void Serialize(CArchive& ar) override;

    DWORD m_dwCenterUID;   // component whose centre is the perspective reference, 0 none
    int m_nSelectCount;    // selected components at the head

private:
    static int compare(const void* a, const void* b);
};

// Finds where one working picture lies against another.
class STITCHCORE_API CSthBlockSearch {
public:
    CSthBlockSearch() {}
    virtual ~CSthBlockSearch() {}
    // The offset of b's picture against a's near the one their positions
    // give; FALSE when no offset could be scored.
    virtual BOOL Search(const CSthImgComponent* a, const CSthImgComponent* b, int divisor, int margin,
                        POINT* offset, int* score);
    virtual void Release();
    // Correlation of B placed at (dx, dy) on A, times 2147483647; FALSE when
    // the overlap is too small.
    virtual BOOL Score(CSthImage* A, CSthImage* B, int dx, int dy, int* score);

    BOOL SearchRect(CSthImage* A, CSthImage* B, const RECT& range, POINT* offset, int* score);
    BOOL SearchLevel(const CSthImgComponent* a, const CSthImgComponent* b, int smallest, int scale, int margin,
                     RECT& range, POINT* offset, int* score);
};

extern "C" STITCHCORE_API CSthBlockSearch* GetBlockSearchInterface();

// Evens out the exposure of overlapping components.
class STITCHCORE_API CSthExposureCompensation {
public:
    CSthExposureCompensation() {}
    CSthExposureCompensation(const CSthExposureCompensation&) {}
    CSthExposureCompensation& operator=(const CSthExposureCompensation&) { return *this; }
    virtual ~CSthExposureCompensation() {}

    static int GetIntersectPixelCount(const CSthImgComponent* a, const CSthImgComponent* b);
    // Means and variances of blue, green and red (three doubles each) over
    // the points where both pictures have data; the variance pointers may be
    // null. 0 when there is no such point.
    static int GetIntersectAreaDisDensity(const CSthImgComponent* a, const CSthImgComponent* b, double* varianceA,
                                          double* meanA, double* varianceB, double* meanB);
    // Brings b toward a, or with `both` a and b toward each other. 1 when
    // the tables were applied.
    static int Run(const CSthImgComponent* a, const CSthImgComponent* b, bool both);
    // The tables Run applies, from the overlap's statistics (256 bytes per
    // channel, blue, green, red). A channel flat in either picture gets
    // gain 1 and offsets that move both means to their midpoint.
    static void BuildTables(const double* meanA, const double* varianceA, const double* meanB,
                            const double* varianceB, bool both, BYTE tablesA[3][256], BYTE tablesB[3][256]);
};

struct CSthVector {
    double x, y, length;
};

// Composes the components of a list into one picture for a world rectangle.
class STITCHCORE_API CSthSurface {
public:
    CSthSurface() : m_hWnd(NULL) {}
    virtual ~CSthSurface() {}
    // `target` holds R.Width() x R.Height() 32-bit pixels, bottom-up.
    virtual void Run(BYTE* target, const CSthRect& R, CSthImgCompList* list);
    virtual void BufferSubstitution(BYTE* target, const SIZE& size, POINT position, BYTE* const source) = 0;
    HWND m_hWnd;   // receives WM_STH_STEP, null for none

protected:
    void Step() const;
};

class STITCHCORE_API CSthSurfaceTransparent : public CSthSurface {
public:
    void BufferSubstitution(BYTE* target, const SIZE& size, POINT position, BYTE* const source) override;
};

class STITCHCORE_API CSthSurfaceSharpBlend : public CSthSurface {
public:
    void Run(BYTE* target, const CSthRect& R, CSthImgCompList* list) override;
    void BufferSubstitution(BYTE* target, const SIZE& size, POINT position, BYTE* const source) override;
};

class STITCHCORE_API CSthSurfaceSoftBlend : public CSthSurface {
public:
    explicit CSthSurfaceSoftBlend(double width = 0) : m_dWidth(width), m_pWeights(nullptr), m_nStride(0) {}
    CSthSurfaceSoftBlend(const CSthSurfaceSoftBlend& other)
        : CSthSurface(other), m_dWidth(other.m_dWidth), m_pWeights(nullptr), m_nStride(0) {}
    CSthSurfaceSoftBlend& operator=(const CSthSurfaceSoftBlend& other)
    {
        m_hWnd = other.m_hWnd;
        m_dWidth = other.m_dWidth;
        return *this;
    }
    void Run(BYTE* target, const CSthRect& R, CSthImgCompList* list) override;
    void BufferSubstitution(BYTE* target, const SIZE& size, POINT position, BYTE* const source) override;
    double m_dWidth;   // blend band width, world units

private:
    // The weight pass of a run: adds into the weighted mean.
    friend class CSthSoftWeighted;
    DWORD* m_pWeights;   // one weight sum per target pixel during a run
    int m_nStride;
};

class STITCHCORE_API CSthSurfaceCropArea : public CSthSurface {
public:
    CSthSurfaceCropArea() : m_dwColor(0) {}
    CSthSurfaceCropArea(CSthRect crop, DWORD color) : m_rcCrop(crop), m_dwColor(color) {}
    ~CSthSurfaceCropArea() override {}
    void Run(BYTE* target, const CSthRect& R, CSthImgCompList* list) override;
    void BufferSubstitution(BYTE*, const SIZE&, POINT, BYTE* const) override {}
    CSthRect m_rcCrop;
    COLORREF m_dwColor;
};

class STITCHCORE_API CSthSurfaceFrame : public CSthSurface {
public:
    void Run(BYTE* target, const CSthRect& R, CSthImgCompList* list) override;
    void BufferSubstitution(BYTE*, const SIZE&, POINT, BYTE* const) override {}
};

// Visits every overlapping pair of components and decides, for each point
// of the overlap, on which side of the seam between them it lies.
class STITCHCORE_API CSthSubSurface {
public:
    CSthSubSurface() : m_hWnd(NULL), m_vSeam{0, 0, 0}, m_vPixel{0, 0, 0}, m_dReach(0) {}
    virtual ~CSthSubSurface() {}
    virtual void Run(BYTE* target, const CSthRect& R, CSthImgCompList* list);
    // `first` is the pixel of the picture on whose side of the seam the
    // point lies.
    virtual void PairOperation(BYTE* target, BYTE* first, BYTE* second) = 0;
    HWND m_hWnd;
    CSthVector m_vSeam;    // seam direction of the current pair
    CSthVector m_vPixel;   // current point relative to the seam's origin
    double m_dReach;       // from the seam to the pair's overlap edge, across the seam
};

#endif
