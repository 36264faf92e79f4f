#include "inforeader.h"

// Walks the segments from behind SOI by their lengths; the head ends at the
// first scan (SOS), so every segment that may hold the Exif block is in it
// and the picture data is never read.
bool ReadJpegHead(CByteArray& out, CFile& in)
{
    ULONGLONG pos = 2;
    for (;;) {
        BYTE seg[4];
        in.Seek(static_cast<LONGLONG>(pos), CFile::begin);
        if (in.Read(seg, 4) != 4)
            return false;
        if (seg[0] == 0xFF && seg[1] == 0xDA)
            break;
        pos += 2 + (seg[2] << 8 | seg[3]);
    }
    if (pos > 0x7FFFFFFF)
        return false;
    out.SetSize(static_cast<INT_PTR>(pos));
    in.Seek(0, CFile::begin);
    return in.Read(out.GetData(), static_cast<UINT>(pos)) == pos;
}
