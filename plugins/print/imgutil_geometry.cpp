// The geometry of a picture in a cell: fitted whole or filling it, and
// millimetres and pixels.
#include "imgutil.h"
#include <math.h>
#include <algorithm>

namespace {
// Widths and heights of a frame and a picture; false when one is empty.
struct Sizes {
    double fw, fh, pw, ph;
    Sizes(const RECT& frame, const RECT& picture)
        : fw(frame.right - frame.left), fh(frame.bottom - frame.top), pw(picture.right - picture.left),
          ph(picture.bottom - picture.top)
    {
    }
    bool Empty() const { return fw <= 0 || fh <= 0 || pw <= 0 || ph <= 0; }
};

// A w x h rectangle centred in `outer` (offsets rounded to whole pixels).
RECT Centred(const RECT& outer, double outerW, double outerH, double w, double h)
{
    RECT r;
    r.left = outer.left + (LONG)floor((outerW - w) / 2 + 0.5);
    r.top = outer.top + (LONG)floor((outerH - h) / 2 + 0.5);
    r.right = r.left + (LONG)floor(w + 0.5);
    r.bottom = r.top + (LONG)floor(h + 0.5);
    return r;
}
}  // namespace

double FitImageRect(const RECT& frame, const RECT& picture, RECT* destination, RECT* source)
{
    Sizes z(frame, picture);
    if (z.Empty())
        return 0;
    double scale = std::min(z.fw / z.pw, z.fh / z.ph);
    bool widthBound = z.fw / z.pw <= z.fh / z.ph;
    if (destination)
        *destination = Centred(frame, z.fw, z.fh, widthBound ? z.fw : z.pw * scale, widthBound ? z.ph * scale : z.fh);
    if (source)
        *source = picture;
    return scale;
}

double FillImageRect(const RECT& frame, const RECT& picture, RECT* destination, RECT* source)
{
    Sizes z(frame, picture);
    if (z.Empty())
        return 0;
    double scale = std::max(z.fw / z.pw, z.fh / z.ph);
    if (destination)
        *destination = frame;
    if (source)
        *source = Centred(picture, z.pw, z.ph, std::min(z.pw, z.fw / scale), std::min(z.ph, z.fh / scale));
    return scale;
}

int MmToPixels(double millimetres, int pixelsPerInch)
{
    return (int)(pixelsPerInch * millimetres * 0.03937007874015748);
}

int ScaleToPixels(double factor, int value)
{
    return (int)(value * factor);
}

double PixelsToMm(int pixels, int pixelsPerInch)
{
    return pixelsPerInch ? (double)pixels / pixelsPerInch * 25.4 : 0;
}
