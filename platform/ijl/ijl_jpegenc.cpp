// A baseline JPEG encoder (8-bit, Huffman tables of the standard's annex,
// grey or YCbCr with 4:4:4, 4:2:2 or 4:2:0 chroma), so that quality and
// subsampling are what the caller asks on every platform.
#include "ijl_jpegenc.h"
#include <math.h>
#include <string.h>
#include <algorithm>

namespace {

// Compresses rows fetched through a callback into a JPEG stream in the caller's buffer. JpegEncode
// prepares quantisers and Huffman codes for luma and chroma, writes the headers, then gathers one
// band of MCU rows at a time as float planes. EncodeBlock transforms, quantises and codes each 8x8
// block, and the component it is given carries the DC predictor on to the next block. All output
// passes through one Writer, whose overflow flag is sticky, so a full buffer is reported once at
// the end rather than checked at each write. Tables are kept in natural order, and this one maps a
// scan position to its natural index.
const BYTE kZigzag[64] = {
    0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// Used unchanged at quality 50; ScaleQuant derives the other qualities from it.
const BYTE kLumaQuant[64] = {
    16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
    14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
    18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
};

const BYTE kChromaQuant[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
};

// Entry i is the number of codes that are i + 1 bits long. The counts must add up to the length of
// the value list: here 1 + 5 + 6 = 12.
const BYTE kDcLumaBits[16] = { 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0 };
const BYTE kDcChromaBits[16] = { 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0 };
const BYTE kDcValues[12] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };

const BYTE kAcLumaBits[16] = { 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D };
const BYTE kAcLumaValues[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
    0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0,
    0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28,
    0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
    0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
    0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5,
    0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2,
    0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
    0xF9, 0xFA,
};

const BYTE kAcChromaBits[16] = { 0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77 };
const BYTE kAcChromaValues[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71,
    0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0,
    0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19, 0x1A, 0x26,
    0x27, 0x28, 0x29, 0x2A, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
    0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
    0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
    0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5,
    0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3,
    0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA,
    0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
    0xF9, 0xFA,
};

struct HuffCode { WORD code; BYTE len; };

// Assigns canonical codes: consecutive numbers within a length, with a zero bit appended on moving
// to the next. For the luma DC table, value 0 gets 00, the counter goes from 1 to 2, and values 1
// to 5 get 010 to 110. Symbols outside the value list keep unset entries, so the encoder must not
// emit them.
void BuildCodes(const BYTE* bits, const BYTE* values, HuffCode* table)
{
    unsigned code = 0, k = 0;
    for (int len = 1; len <= 16; len++) {
        for (int i = 0; i < bits[len - 1]; i++) {
            table[values[k]].code = (WORD)code++;
            table[values[k]].len = (BYTE)len;
            k++;
        }
        code <<= 1;
    }
}

// The output: bytes go into the caller's buffer and nothing past its end.
struct Writer {
    BYTE* out;
    size_t size;
    size_t pos = 0;
    bool overflow = false;
    unsigned long bitBuf = 0;
    int bitCount = 0;

    void Byte(BYTE b)
    {
        // Once the buffer is full, pos stays put and later bytes are dropped, so the callers can
        // go on writing without checks.
        if (pos < size) out[pos++] = b;
        else overflow = true;
    }
    // High byte first, as JPEG markers and lengths require. It bypasses the bit buffer, so pending
    // bits must be flushed before a marker.
    void Word(unsigned w) { Byte((BYTE)(w >> 8)); Byte((BYTE)w); }
    void Bits(unsigned code, int len)
    {
        // Only the low len bits of code count, which lets callers pass negative values as they
        // are. At most 7 bits are left over from the last call and a code adds up to 16, so 23
        // bits are pending at most and fit in 32.
        bitBuf = (bitBuf << len) | (code & ((1u << len) - 1));
        bitCount += len;
        while (bitCount >= 8) {
            BYTE b = (BYTE)(bitBuf >> (bitCount - 8));
            Byte(b);
            // In coded data an FF byte must be followed by 00, or a decoder would take it for a
            // marker.
            if (b == 0xFF) Byte(0);
            bitCount -= 8;
        }
    }
    void Flush()
    {
        // Pads the last byte with ones, as the format asks. With 3 bits pending, the low 5 bits of
        // 0x7F are added.
        if (bitCount > 0) Bits(0x7F, 8 - bitCount);
    }
};

struct Component {
    BYTE quant[64];        // natural order
    float scale[64];       // 1 / (quantiser x DCT scale), natural order
    HuffCode dc[12];
    HuffCode ac[256];
    // The last quantised DC value of this component; the stream stores differences from it,
    // starting at 0.
    int pred = 0;
};

float gCos[8][8];

void InitCos()
{
    if (gCos[0][0] != 0.0f)
        return;
    // The factors sqrt(1/8) and 1/2 make the basis orthonormal, so the transform needs no further
    // scaling and a coefficient is divided by its quantiser alone.
    for (int u = 0; u < 8; u++)
        for (int x = 0; x < 8; x++)
            gCos[u][x] = (float)((u == 0 ? sqrt(0.125) : 0.5) * cos((2 * x + 1) * u * M_PI / 16));
}

void ScaleQuant(const BYTE* base, int quality, Component* c)
{
    // Quality must be 1 to 100 here, since 0 would divide by zero. Quality 75 gives s = 50, which
    // turns a base of 16 into (800 + 50) / 100 = 8.
    int s = quality < 50 ? 5000 / quality : 200 - quality * 2;
    for (int i = 0; i < 64; i++) {
        int q = (base[i] * s + 50) / 100;
        // Quality 100 gives s = 0, so the lower bound makes each quantiser 1. The upper bound
        // keeps the value within the one byte that the stream stores.
        c->quant[i] = (BYTE)std::min(255, std::max(1, q));
        c->scale[i] = 1.0f / c->quant[i];
    }
}

void EncodeBlock(Writer& w, Component& c, const float* block)
{
    float tmp[64], coef[64];
    // The 2-D transform is split into two 1-D passes, first along the rows into tmp and then down
    // the columns. That takes 2 x 512 multiplications instead of 4096.
    for (int y = 0; y < 8; y++)
        for (int u = 0; u < 8; u++) {
            float s = 0;
            for (int x = 0; x < 8; x++) s += gCos[u][x] * block[y * 8 + x];
            tmp[y * 8 + u] = s;
        }
    for (int u = 0; u < 8; u++)
        for (int v = 0; v < 8; v++) {
            float s = 0;
            for (int y = 0; y < 8; y++) s += gCos[v][y] * tmp[y * 8 + u];
            coef[v * 8 + u] = s;
        }
    int q[64];
    for (int i = 0; i < 64; i++) {
        // From here on q is in zigzag order, while coef and scale are in natural order, so both
        // are looked up through the same index.
        float f = coef[kZigzag[i]] * c.scale[kZigzag[i]];
        // AC values are held to 10 bits, the largest size for which the AC tables have codes.
        int lim = i ? 1023 : 2047;
        q[i] = std::min(lim, std::max(-lim, (int)lrintf(f)));
    }
    // Gives the number of bits of |v| and the bits to send. A negative value is sent as v - 1: 5
    // is 3 bits, 101, and -5 becomes -6, whose low 3 bits are 010. A first bit of 0 thus tells a
    // decoder that the value is negative.
    auto magnitude = [](int v, unsigned* bits) {
        int a = v < 0 ? -v : v, n = 0;
        while (a) { n++; a >>= 1; }
        *bits = v < 0 ? (unsigned)(v - 1) : (unsigned)v;
        return n;
    };
    unsigned bits;
    int diff = q[0] - c.pred;
    c.pred = q[0];
    int n = magnitude(diff, &bits);
    w.Bits(c.dc[n].code, c.dc[n].len);
    // A difference of 0 is complete with its size code and has no extra bits.
    if (n) w.Bits(bits, n);
    int run = 0;
    for (int i = 1; i < 64; i++) {
        if (q[i] == 0) { run++; continue; }
        // A symbol has room for a run of 15 at most, so 0xF0 stands for 16 zeros. With 20 zeros
        // before a 3, one 0xF0 is written, run drops to 4, and the symbol is 0x42.
        while (run > 15) { w.Bits(c.ac[0xF0].code, c.ac[0xF0].len); run -= 16; }
        n = magnitude(q[i], &bits);
        int sym = (run << 4) | n;
        w.Bits(c.ac[sym].code, c.ac[sym].len);
        w.Bits(bits, n);
        run = 0;
    }
    // Trailing zeros are replaced by a single end-of-block code. If the last coefficient is not
    // zero, run is 0 and the code must be left out.
    if (run) w.Bits(c.ac[0].code, c.ac[0].len);
}

void WriteHuffman(Writer& w, int cls, const BYTE* bits, const BYTE* values, int count)
{
    w.Byte((BYTE)cls);
    for (int i = 0; i < 16; i++) w.Byte(bits[i]);
    for (int i = 0; i < count; i++) w.Byte(values[i]);
}

} // namespace

int JpegEncode(const JpegEncodeParams& p, BYTE* out, size_t outSize, size_t* written)
{
    InitCos();
    if (p.width == 0 || p.height == 0 || p.width > 65535 || p.height > 65535)
        return IJL_BAD_ARGUMENT;
    int quality = std::min(100, std::max(1, p.quality));
    bool grey = p.grey;
    // IJL_NONE gives full chroma and IJL_411 halves it both ways; other values halve it across
    // only.
    int hs = grey || p.subsampling == IJL_NONE ? 1 : 2;
    int vs = grey || p.subsampling != IJL_411 ? 1 : 2;
    if (grey) { hs = vs = 1; }

    Component luma, cb;
    ScaleQuant(kLumaQuant, quality, &luma);
    ScaleQuant(kChromaQuant, quality, &cb);
    BuildCodes(kDcLumaBits, kDcValues, luma.dc);
    BuildCodes(kAcLumaBits, kAcLumaValues, luma.ac);
    BuildCodes(kDcChromaBits, kDcValues, cb.dc);
    BuildCodes(kAcChromaBits, kAcChromaValues, cb.ac);
    // Must follow the table set-up above, as it copies the finished tables, and come before any
    // block is coded, so that pred is still 0.
    Component cr = cb;              // same tables, its own DC predictor

    Writer w{ out, outSize };
    w.Word(0xFFD8);
    // A segment's length counts its own two bytes but not the marker: 2 + 5 + 2 + 1 + 2 + 2 + 1 +
    // 1 = 16.
    w.Word(0xFFE0); w.Word(16);                        // JFIF header
    const char jfif[5] = { 'J', 'F', 'I', 'F', 0 };
    for (char ch : jfif) w.Byte((BYTE)ch);
    w.Word(0x0101); w.Byte(0); w.Word(1); w.Word(1); w.Byte(0); w.Byte(0);
    // Each table takes 65 bytes, an id and 64 values: 2 + 65 = 67 for grey, 2 + 130 = 132 for
    // colour.
    w.Word(0xFFDB); w.Word(grey ? 67 : 132);
    w.Byte(0);
    // The stream wants quantisers in zigzag order, while quant is in natural order.
    for (int i = 0; i < 64; i++) w.Byte(luma.quant[kZigzag[i]]);
    if (!grey) {
        w.Byte(1);
        for (int i = 0; i < 64; i++) w.Byte(cb.quant[kZigzag[i]]);
    }
    int ncomp = grey ? 1 : 3;
    w.Word(0xFFC0); w.Word(8 + 3 * ncomp); w.Byte(8);
    w.Word(p.height); w.Word(p.width); w.Byte((BYTE)ncomp);
    // Sampling factors share a byte, across in the high half: 2 by 2 gives 0x22. The last byte
    // picks the quantiser table.
    w.Byte(1); w.Byte((BYTE)((hs << 4) | vs)); w.Byte(0);
    if (!grey) {
        w.Byte(2); w.Byte(0x11); w.Byte(1);
        w.Byte(3); w.Byte(0x11); w.Byte(1);
    }
    // 17 is the table's class byte and its 16 counts. Grey comes to 210 bytes, colour to 418.
    w.Word(0xFFC4); w.Word(grey ? 2 + 17 + 12 + 17 + 162 : 2 + 2 * (17 + 12 + 17 + 162));
    WriteHuffman(w, 0x00, kDcLumaBits, kDcValues, 12);
    WriteHuffman(w, 0x10, kAcLumaBits, kAcLumaValues, 162);
    if (!grey) {
        WriteHuffman(w, 0x01, kDcChromaBits, kDcValues, 12);
        WriteHuffman(w, 0x11, kAcChromaBits, kAcChromaValues, 162);
    }
    w.Word(0xFFDA); w.Word(6 + 2 * ncomp); w.Byte((BYTE)ncomp);
    w.Byte(1); w.Byte(0x00);
    if (!grey) { w.Byte(2); w.Byte(0x11); w.Byte(3); w.Byte(0x11); }
    // Baseline streams code all coefficients, 0 to 63, in one scan.
    w.Byte(0); w.Byte(63); w.Byte(0);

    // One MCU row at a time: hs x vs luma blocks and one block of each
    // chroma component per MCU; edge pixels are repeated past the picture.
    int mcuW = 8 * hs, mcuH = 8 * vs;
    // Partly covered MCUs count in full: a width of 100 with 16-pixel MCUs gives 115 / 16 = 7
    // columns, or 112 pixels.
    int cols = (p.width + mcuW - 1) / mcuW, rows = (p.height + mcuH - 1) / mcuH;
    int bpp = grey ? 1 : 3;
    std::vector<BYTE> line((size_t)p.width * bpp);
    std::vector<float> Y((size_t)cols * mcuW * mcuH), Cb(Y.size()), Cr(Y.size());
    for (int my = 0; my < rows && !w.overflow; my++) {
        for (int ly = 0; ly < mcuH; ly++) {
            // Rows below the picture repeat the last one: with height 20 and 16-row MCUs, row 26
            // reads row 19. The callback is therefore asked for the same row several times.
            int sy = std::min(my * mcuH + ly, (int)p.height - 1);
            p.getRow(p.context, sy, line.data());
            for (int x = 0; x < cols * mcuW; x++) {
                const BYTE* px = &line[(size_t)std::min(x, (int)p.width - 1) * bpp];
                size_t i = (size_t)ly * cols * mcuW + x;
                if (grey) { Y[i] = px[0] - 128.0f; continue; }
                float b = px[0], g = px[1], r = px[2];
                // Samples arrive as B, G, R. Luma is shifted by 128 to centre it on zero, while
                // the chroma sums are already centred.
                Y[i] = 0.299f * r + 0.587f * g + 0.114f * b - 128.0f;
                Cb[i] = -0.168736f * r - 0.331264f * g + 0.5f * b;
                Cr[i] = 0.5f * r - 0.418688f * g - 0.081312f * b;
            }
        }
        size_t stride = (size_t)cols * mcuW;
        for (int mx = 0; mx < cols; mx++) {
            float block[64];
            // The order within an MCU is fixed by the scan header: the luma blocks row by row,
            // then Cb, then Cr.
            for (int by = 0; by < vs; by++)
                for (int bx = 0; bx < hs; bx++) {
                    for (int y = 0; y < 8; y++)
                        for (int x = 0; x < 8; x++)
                            block[y * 8 + x] = Y[(by * 8 + y) * stride + mx * mcuW + bx * 8 + x];
                    EncodeBlock(w, luma, block);
                }
            if (grey)
                continue;
            for (int k = 0; k < 2; k++) {
                const std::vector<float>& C = k ? Cr : Cb;
                for (int y = 0; y < 8; y++)
                    for (int x = 0; x < 8; x++) {
                        // Chroma is kept at full size in the planes and averaged here over hs x vs
                        // samples, so one 8x8 block covers the whole MCU.
                        float s = 0;
                        for (int dy = 0; dy < vs; dy++)
                            for (int dx = 0; dx < hs; dx++)
                                s += C[(y * vs + dy) * stride + mx * mcuW + x * hs + dx];
                        block[y * 8 + x] = s / (hs * vs);
                    }
                EncodeBlock(w, k ? cr : cb, block);
            }
        }
    }
    // The last bits must be out before the end marker, which is written as whole bytes.
    w.Flush();
    w.Word(0xFFD9);
    // On overflow written is left untouched, and the buffer holds only the beginning of a stream.
    if (w.overflow)
        return IJL_BUFFER_TOO_SMALL;
    *written = w.pos;
    return IJL_OK;
}
