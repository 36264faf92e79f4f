// The picture kinds the importer knows, found by their magic numbers.
#include "grimport_internal.h"
#include <string.h>

namespace {

// Picks the describe and decode functions for a picture by comparing its first bytes with each
// entry of a fixed table, without looking further into the data.
bool Starts(const BYTE* d, size_t n, const char* magic, size_t m)
{
    return n >= m && memcmp(d, magic, m) == 0;
}

bool IsJpeg(const BYTE* d, size_t n) { return Starts(d, n, "\xFF\xD8\xFF", 3); }
bool IsPng(const BYTE* d, size_t n) { return Starts(d, n, "\x89PNG\r\n\x1A\n", 8); }
bool IsGif(const BYTE* d, size_t n) { return Starts(d, n, "GIF87a", 6) || Starts(d, n, "GIF89a", 6); }
// Two letters alone match easily, so data shorter than 26 bytes is refused as well.
bool IsBmp(const BYTE* d, size_t n) { return Starts(d, n, "BM", 2) && n >= 26; }
// The magics contain a zero byte, which is why lengths are passed rather than measured.
bool IsTiff(const BYTE* d, size_t n) { return Starts(d, n, "II*\0", 4) || Starts(d, n, "MM\0*", 4); }
bool IsPsd(const BYTE* d, size_t n) { return Starts(d, n, "8BPS", 4); }

const KemCodecOps s_codecs[] = {
    {KEM_CODEC_JPEG, IsJpeg, KemWicDescribe, KemWicDecode},
    {KEM_CODEC_PNG, IsPng, KemWicDescribe, KemWicDecode},
    {KEM_CODEC_GIF, IsGif, KemWicDescribe, KemWicDecode},
    {KEM_CODEC_BMP, IsBmp, KemWicDescribe, KemWicDecode},
    {KEM_CODEC_TIFF, IsTiff, KemWicDescribe, KemWicDecode},
    {KEM_CODEC_PSD, IsPsd, KemPsdDescribe, KemPsdDecode},
};

} // namespace

// The first match wins. The result points into the static table, so it must not be freed; null
// means unknown or no data.
const KemCodecOps* KemFindCodec(const BYTE* data, size_t size)
{
    if (!data)
        return nullptr;
    for (const KemCodecOps& c : s_codecs)
        if (c.Matches(data, size))
            return &c;
    return nullptr;
}
