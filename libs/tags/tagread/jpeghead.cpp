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

bool JpegFrameSize(const BYTE* data, size_t size, CSize& frame)
{
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    size_t pos = 2;
    while (pos + 4 <= size && data[pos] == 0xFF) {
        BYTE marker = data[pos + 1];
        size_t length = static_cast<size_t>(data[pos + 2] << 8 | data[pos + 3]);
        if (marker == 0xDA || marker == 0xD9 || length < 2)
            return false;
        bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof && length >= 7 && pos + 9 <= size) {
            frame.cy = data[pos + 5] << 8 | data[pos + 6];
            frame.cx = data[pos + 7] << 8 | data[pos + 8];
            return frame.cx != 0 && frame.cy != 0;
        }
        pos += 2 + length;
    }
    return false;
}
