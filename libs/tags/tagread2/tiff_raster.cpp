#include "tagread2_internal.h"
#include "tiff_raster.h"
#include <algorithm>

namespace {

// Pictures larger than this are refused rather than allocated.
const UINT64 kMaxPixels = 0x10000000;

// A 16-bit sample or colour-map value as 8 bits (cut, not rounded, as the
// outside tools that check the pixels do).
inline BYTE Narrow16(unsigned v) { return (BYTE)(v / 257u); }

// PackBits: a header byte n, then n + 1 literal bytes (n < 128) or one
// byte repeated 257 - n times (n > 128); 128 does nothing. False when the
// input ends before out is full.
bool UnpackBits(const BYTE* in, size_t n, BYTE* out, size_t want)
{
    size_t i = 0, o = 0;
    while (o < want) {
        if (i >= n)
            return false;
        int h = (signed char)in[i++];
        if (h >= 0) {
            size_t run = std::min<size_t>(h + 1, want - o);
            if (n - i < run)
                return false;
            memcpy(out + o, in + i, run);
            i += h + 1;
            o += run;
        } else if (h != -128) {
            if (i >= n)
                return false;
            size_t run = std::min<size_t>(1 - h, want - o);
            memset(out + o, in[i++], run);
            o += run;
        }
    }
    return true;
}

// TIFF's LZW: codes of 9 to 12 bits, most significant bit first; 256
// empties the table, 257 ends the data, the first new code is 258 and the
// code width grows one code early (when the next new code is 511, 1023 or
// 2047). False when the data ends before out is full or holds a code that
// the table does not have yet; what was decoded until then stays in out.
bool UnLzw(const BYTE* in, size_t n, BYTE* out, size_t want)
{
    const int kClear = 256, kEnd = 257, kFirst = 258, kCodes = 4096;
    std::vector<int> prefix(kCodes, -1);
    std::vector<BYTE> suffix(kCodes), first(kCodes);
    std::vector<size_t> length(kCodes, 1);
    for (int i = 0; i < 256; ++i)
        suffix[i] = first[i] = (BYTE)i;
    UINT64 bit = 0, bits = (UINT64)n * 8;
    int width = 9, next = kFirst, old = -1;
    size_t o = 0;
    while (o < want) {
        if (bit + width > bits)
            return false;
        unsigned code = 0;
        for (int k = 0; k < width; ++k, ++bit)
            code = code << 1 | ((in[bit >> 3] >> (7 - (bit & 7))) & 1);
        if (code == kClear) {
            width = 9;
            next = kFirst;
            old = -1;
            continue;
        }
        if (code == kEnd)
            return false;
        if (old < 0) {
            if (code > 255)
                return false;
        } else {
            if ((int)code > next || ((int)code == next && next == kCodes))
                return false;
            if (next < kCodes) {
                // The old string and the first byte of this one (of the
                // old one again when this code is the entry made now).
                prefix[next] = old;
                suffix[next] = first[(int)code == next ? old : code];
                first[next] = first[old];
                length[next] = length[old] + 1;
                ++next;
                if (next >= (1 << width) - 1 && width < 12)
                    ++width;
            }
        }
        size_t end = o + length[code];
        size_t at = end;
        for (int c = (int)code; c >= 0; c = prefix[c])
            if (--at < want)
                out[at] = suffix[c];
        o = std::min(end, want);
        old = (int)code;
    }
    return true;
}

} // namespace

HRESULT CTiffRaster::Read(const CTiffFormat& tiff)
{
    m_reader = CTiffReader(tiff.GetTiffHeader(), tiff.GetDataSize());
    const BYTE* ifd = m_reader.FirstIfd();
    if (!ifd)
        return E_FAIL;
    auto value = [&](WORD tag, DWORD fallback) {
        DWORD v;
        return m_reader.Integer(m_reader.FindEntry(ifd, tag), &v) ? v : fallback;
    };
    DWORD w = value(TAG_IMAGE_WIDTH, 0), h = value(TAG_IMAGE_LENGTH, 0);
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF || (UINT64)w * h > kMaxPixels)
        return E_FAIL;
    m_width = (int)w;
    m_height = (int)h;
    m_compression = (int)value(TAG_COMPRESSION, COMPRESSION_NONE);
    m_photometric = (int)value(TAG_PHOTOMETRIC, 0xFFFF);
    m_samples = (int)value(TAG_SAMPLES_PER_PIXEL, 1);
    m_planar = value(TAG_PLANAR_CONFIGURATION, 1) == 2 && m_samples > 1;
    std::vector<DWORD> bits = m_reader.Integers(m_reader.FindEntry(ifd, TAG_BITS_PER_SAMPLE), 16);
    m_bits = bits.empty() ? 1 : (int)bits[0];
    for (DWORD b : bits)
        if ((int)b != m_bits)
            return m_refusal = "samples of different sizes", E_NOTIMPL;

    if (m_compression != COMPRESSION_NONE && m_compression != COMPRESSION_PACKBITS &&
        m_compression != COMPRESSION_LZW)
        return m_refusal = "compression other than none, PackBits or LZW", E_NOTIMPL;
    if (m_reader.FindEntry(ifd, TAG_TILE_WIDTH))
        return m_refusal = "tiles", E_NOTIMPL;
    if (value(TAG_FILL_ORDER, 1) != 1)
        return m_refusal = "bit order", E_NOTIMPL;
    // Horizontal differences go with LZW only, on 8- or 16-bit samples.
    m_differences = value(TAG_PREDICTOR, 1) == 2;
    if ((m_differences && (m_compression != COMPRESSION_LZW || (m_bits != 8 && m_bits != 16))) ||
        value(TAG_PREDICTOR, 1) > 2)
        return m_refusal = "predictor", E_NOTIMPL;
    std::vector<DWORD> formats = m_reader.Integers(m_reader.FindEntry(ifd, TAG_SAMPLE_FORMAT), 16);
    for (DWORD f : formats)
        if (f != 1)
            return m_refusal = "samples that are not unsigned integers", E_NOTIMPL;
    switch (m_photometric) {
    case PHOTOMETRIC_WHITE_IS_ZERO:
    case PHOTOMETRIC_BLACK_IS_ZERO:
    case PHOTOMETRIC_PALETTE:
        if (m_bits != 1 && m_bits != 2 && m_bits != 4 && m_bits != 8 &&
            !(m_bits == 16 && m_photometric != PHOTOMETRIC_PALETTE))
            return m_refusal = "grey or palette sample size", E_NOTIMPL;
        break;
    case PHOTOMETRIC_RGB:
        if (m_samples < 3 || (m_bits != 8 && m_bits != 16))
            return m_refusal = "RGB sample layout", E_NOTIMPL;
        break;
    default:
        return m_refusal = "colour model other than grey, palette or RGB", E_NOTIMPL;
    }
    if (m_samples < 1 || m_samples > 16)
        return m_refusal = "sample count", E_NOTIMPL;
    if (m_photometric == PHOTOMETRIC_PALETTE) {
        const BYTE* map = m_reader.FindEntry(ifd, TAG_COLOR_MAP);
        std::vector<DWORD> v = m_reader.Integers(map, 3u << m_bits);
        size_t n = (size_t)1 << m_bits;
        if (v.size() != 3 * n)
            return E_FAIL;
        m_palette.resize(3 * n);
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c)
                m_palette[i * 3 + c] = Narrow16(v[c * n + i]);
    }

    m_rowsPerStrip = std::min<DWORD>(value(TAG_ROWS_PER_STRIP, h), h);
    if (m_rowsPerStrip == 0)
        m_rowsPerStrip = h;
    m_offsets = m_reader.Integers(m_reader.FindEntry(ifd, TAG_STRIP_OFFSETS), 1 << 24);
    m_counts = m_reader.Integers(m_reader.FindEntry(ifd, TAG_STRIP_BYTE_COUNTS), 1 << 24);
    if (m_offsets.empty())
        return E_FAIL;
    if (m_counts.empty() && m_compression == COMPRESSION_NONE)
        m_counts.assign(m_offsets.size(), 0xFFFFFFFF);      // a missing table: to the data's end
    m_bands = (h + m_rowsPerStrip - 1) / m_rowsPerStrip;
    int perPixel = m_planar ? 1 : m_samples;
    m_rowBytes = (size_t)(((UINT64)w * perPixel * m_bits + 7) / 8);
    return S_OK;
}

// One strip decoded into rows x m_rowBytes bytes; false (and the rows
// zero) when it is missing or damaged.
bool CTiffRaster::DecodeStrip(size_t index, size_t rows, std::vector<BYTE>& out) const
{
    size_t want = rows * m_rowBytes;
    if (index >= m_offsets.size() || index >= m_counts.size() || m_offsets[index] >= m_reader.Size()) {
        out.assign(want, 0);
        return false;
    }
    UINT64 at = m_offsets[index], n = std::min<UINT64>(m_counts[index], m_reader.Size() - at);
    const BYTE* in = m_reader.Head() + at;
    if (m_compression == COMPRESSION_PACKBITS) {
        out.assign(want, 0);
        return UnpackBits(in, (size_t)n, out.data(), want);
    }
    if (m_compression == COMPRESSION_LZW) {
        out.assign(want, 0);
        bool whole = UnLzw(in, (size_t)n, out.data(), want);
        if (m_differences)
            for (size_t r = 0; r < rows; ++r)
                AddDifferences(out.data() + r * m_rowBytes);
        return whole;
    }
    // Uncompressed: the bytes there, the rest of the strip zero.
    size_t have = (size_t)std::min<UINT64>(n, want);
    out.resize(want);
    memcpy(out.data(), in, have);
    memset(out.data() + have, 0, want - have);
    return n >= want;
}

// A row stored as horizontal differences (each sample less the same
// sample of the pixel before it) made whole again.
void CTiffRaster::AddDifferences(BYTE* row) const
{
    size_t step = m_planar ? 1 : (size_t)m_samples;
    if (m_bits == 8) {
        for (size_t i = step; i < m_rowBytes; ++i)
            row[i] = (BYTE)(row[i] + row[i - step]);
        return;
    }
    int hi = m_reader.IsIntel() ? 1 : 0, lo = 1 - hi;
    for (size_t i = step; i < m_rowBytes / 2; ++i) {
        BYTE* p = row + 2 * i;
        const BYTE* q = row + 2 * (i - step);
        unsigned v = (p[hi] << 8 | p[lo]) + (q[hi] << 8 | q[lo]);
        p[hi] = (BYTE)(v >> 8);
        p[lo] = (BYTE)v;
    }
}

// Sample index of a row of m_bits-bit samples, as 8 bits.
BYTE CTiffRaster::Sample(const BYTE* row, size_t index) const
{
    switch (m_bits) {
    case 8: return row[index];
    case 16: {
        const BYTE* p = row + index * 2;
        return Narrow16(m_reader.IsIntel() ? p[0] | p[1] << 8 : p[0] << 8 | p[1]);
    }
    default: {
        size_t bit = index * m_bits;
        unsigned v = (row[bit / 8] >> (8 - m_bits - bit % 8)) & ((1u << m_bits) - 1);
        return (BYTE)v;     // an index or a level of m_bits bits
    }
    }
}

// 8-bit samples and chunky 16-bit RGB, the layouts of nearly every file,
// in loops of their own; false for the rest.
bool CTiffRaster::ToRgbFast(const std::vector<const BYTE*>& planes, BYTE* rgb) const
{
    const BYTE* p = planes[0];
    int n = m_width;
    if (m_bits == 16 && m_photometric == PHOTOMETRIC_RGB && !m_planar) {
        int hi = m_reader.IsIntel() ? 1 : 0, lo = 1 - hi;
        for (int x = 0; x < n; ++x, p += 2 * m_samples, rgb += 3)
            for (int c = 0; c < 3; ++c)
                rgb[c] = Narrow16(p[2 * c + hi] << 8 | p[2 * c + lo]);
        return true;
    }
    if (m_bits != 8)
        return false;
    switch (m_photometric) {
    case PHOTOMETRIC_RGB:
        if (m_planar) {
            const BYTE *r = planes[0], *g = planes[1], *b = planes[2];
            for (int x = 0; x < n; ++x, rgb += 3) {
                rgb[0] = r[x];
                rgb[1] = g[x];
                rgb[2] = b[x];
            }
        } else {
            for (int x = 0; x < n; ++x, p += m_samples, rgb += 3) {
                rgb[0] = p[0];
                rgb[1] = p[1];
                rgb[2] = p[2];
            }
        }
        return true;
    case PHOTOMETRIC_PALETTE:
        for (int x = 0; x < n; ++x, p += m_planar ? 1 : m_samples, rgb += 3)
            memcpy(rgb, &m_palette[(size_t)*p * 3], 3);
        return true;
    case PHOTOMETRIC_BLACK_IS_ZERO:
        for (int x = 0; x < n; ++x, p += m_planar ? 1 : m_samples, rgb += 3)
            rgb[0] = rgb[1] = rgb[2] = *p;
        return true;
    default:
        return false;
    }
}

void CTiffRaster::ToRgb(const std::vector<const BYTE*>& planes, BYTE* rgb) const
{
    if (ToRgbFast(planes, rgb))
        return;
    int step = m_planar ? 1 : m_samples;
    for (int x = 0; x < m_width; ++x, rgb += 3) {
        size_t i = (size_t)x * step;
        if (m_photometric == PHOTOMETRIC_RGB) {
            for (int c = 0; c < 3; ++c)
                rgb[c] = m_planar ? Sample(planes[c], x) : Sample(planes[0], i + c);
        } else if (m_photometric == PHOTOMETRIC_PALETTE) {
            BYTE k = Sample(planes[0], i);
            memcpy(rgb, &m_palette[(size_t)k * 3], 3);
        } else {
            unsigned v = Sample(planes[0], i);
            if (m_bits < 8)
                v = v * 255 / ((1u << m_bits) - 1);
            if (m_photometric == PHOTOMETRIC_WHITE_IS_ZERO)
                v = 255 - v;
            rgb[0] = rgb[1] = rgb[2] = (BYTE)v;
        }
    }
}

void CTiffRaster::Decode(const RowSink& sink, CKemDecodeCallBack* callback,
                         const std::vector<bool>* wanted) const
{
    int planes = m_planar ? std::min(m_samples, 3) : 1;
    std::vector<std::vector<BYTE>> strips(planes);
    std::vector<const BYTE*> rows(planes);
    std::vector<BYTE> rgb((size_t)m_width * 3);
    for (size_t band = 0; band < m_bands; ++band) {
        size_t first = band * m_rowsPerStrip;
        size_t n = std::min<size_t>(m_rowsPerStrip, m_height - first);
        bool any = !wanted;
        for (size_t r = 0; r < n && !any; ++r)
            any = (*wanted)[first + r];
        if (any)
            for (int p = 0; p < planes; ++p)
                DecodeStrip(p * m_bands + band, n, strips[p]);
        for (size_t r = 0; r < n && any; ++r) {
            if (wanted && !(*wanted)[first + r])
                continue;
            for (int p = 0; p < planes; ++p)
                rows[p] = strips[p].data() + r * m_rowBytes;
            ToRgb(rows, rgb.data());
            sink((int)(first + r), rgb.data());
        }
        if (callback) {
            callback->m_nStep = (int)band;
            if (!callback->OnProgress())
                break;
        }
    }
}
