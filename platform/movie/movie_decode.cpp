// Decoding samples: video frames (Motion-JPEG through the JPEG library,
// uncompressed rows, and whatever the system's video decompressors take),
// and sound to 16-bit samples (PCM, mu-law and A-law, QuickTime IMA, and the
// audio compression manager for the Wave formats: ADPCM, MPEG audio).
#include "movie_internal.h"
#include <ijl15.h>
#include <mmreg.h>
#include <msacm.h>
#include <vfw.h>
#include <algorithm>
#include <stdlib.h>
#include <string.h>

// The JPEG library, loaded once by name from the program's folder.
const KemIjl* KemJpegLibrary()
{
    // A static local is initialised once, on the first call, even when several threads arrive
    // together. The library stays loaded afterwards, since the function pointers are used until
    // the program ends.
    static KemIjl calls = [] {
        KemIjl c;
        if (HMODULE lib = LoadLibraryA("ijl15.dll")) {
            c.init = (PFN_ijlInit)(void*)GetProcAddress(lib, "ijlInit");
            c.free = (PFN_ijlFree)(void*)GetProcAddress(lib, "ijlFree");
            c.read = (PFN_ijlRead)(void*)GetProcAddress(lib, "ijlRead");
            c.write = (PFN_ijlWrite)(void*)GetProcAddress(lib, "ijlWrite");
        }
        return c;
    }();
    // init and free are needed by both directions. read and write may be missing one without the
    // other, so DecodeJpeg and KemCompressImage each test their own.
    return calls.init && calls.free ? &calls : nullptr;
}

namespace {

KemMovieErr DecodeJpeg(const BYTE* p, DWORD n, KemPicture* out)
{
    const KemIjl* ijl = KemJpegLibrary();
    if (ijl && !ijl->read)
        ijl = nullptr;
    if (!ijl)
        return KEMMOVIE_NO_PICTURE;
    JPEG_CORE_PROPERTIES* jcp = new JPEG_CORE_PROPERTIES;
    memset(jcp, 0, sizeof(*jcp));
    KemMovieErr err = KEMMOVIE_BAD_DATA;
    if (ijl->init(jcp) == IJL_OK) {
        jcp->JPGBytes = const_cast<BYTE*>(p);
        jcp->JPGSizeBytes = n;
        // Two passes: the first reads just the header, so that the size can be checked before
        // memory is taken for the pixels; the second decodes into the buffer set up in between.
        if (ijl->read(jcp, IJL_JBUFF_READPARAMS) == IJL_OK &&
            KemPictureSizeOk(jcp->JPGWidth, jcp->JPGHeight)) {
            out->width = (LONG)jcp->JPGWidth;
            out->height = (LONG)jcp->JPGHeight;
            out->alpha = false;
            out->bgra.assign((size_t)out->width * out->height * 4, 0);
            jcp->DIBBytes = out->bgra.data();
            jcp->DIBWidth = jcp->JPGWidth;
            jcp->DIBHeight = (int)jcp->JPGHeight;
            jcp->DIBPadBytes = 0;
            jcp->DIBChannels = 4;
            jcp->DIBColor = IJL_BGR;
            // A picture with one component is greyscale, and the library has to be told so before
            // it expands it to the four-byte pixels asked for above.
            if (jcp->JPGChannels == 1)
                jcp->JPGColor = IJL_G;
            if (ijl->read(jcp, IJL_JBUFF_READWHOLEIMAGE) == IJL_OK) {
                KemOpaque(out->bgra.data(), out->bgra.size() / 4);
                err = KEMMOVIE_OK;
            }
        }
        ijl->free(jcp);
    }
    delete jcp;
    return err;
}

// The bytes of the first picture of a JPEG stream: marker segments by their
// lengths up to the scan, then the coded data up to the end marker (0xFF is
// stuffed there, so the end marker cannot occur inside). 0 if none.
size_t JpegLength(const BYTE* p, size_t n)
{
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return 0;
    size_t pos = 2;
    while (pos + 4 <= n && p[pos] == 0xFF) {
        BYTE marker = p[pos + 1];
        // The length counts its own two bytes but not the marker's two. A first segment FF E0 00
        // 10 has length 16, so the position moves from 2 to 20.
        size_t len = ((size_t)p[pos + 2] << 8) | p[pos + 3];
        if (len < 2 || len > n - pos - 2)
            return 0;
        pos += 2 + len;
        // The scan header is the last segment skipped by its length; the coded data behind it has
        // none and is searched byte by byte.
        if (marker == 0xDA)
            break;
    }
    for (; pos + 1 < n; ++pos)
        if (p[pos] == 0xFF && p[pos + 1] == 0xD9)
            return pos + 2;
    return 0;
}

} // namespace

// A Motion-JPEG frame. A picture of about half the frame's height is its
// first field: the second field follows it in the sample, and the two are
// woven together, first field on the top line. A frame missing its second
// field shows the first on both lines.
KemMovieErr KemDecodeJpegFrame(const BYTE* p, DWORD n, LONG frameHeight, KemPicture* out)
{
    KemMovieErr err = DecodeJpeg(p, n, out);
    // One line of slack for odd heights: for 480 only fields of 240 lines pass, for 481 both 240
    // and 241 do. Errors and pictures of other heights are returned as DecodeJpeg left them, and a
    // frame height of 0 or less turns weaving off.
    if (err != KEMMOVIE_OK || frameHeight <= 0 || out->height * 2 < frameHeight - 1 ||
        out->height * 2 > frameHeight + 1)
        return err;
    KemPicture second;
    size_t first = JpegLength(p, n);
    // Fields may be padded: the second starts at the next start marker.
    while (first && first + 1 < n && !(p[first] == 0xFF && p[first + 1] == 0xD8))
        ++first;
    // A second field that is absent, broken or of another size counts as missing, so the copying
    // below can rely on equal rows.
    bool both = first && first < n && DecodeJpeg(p + first, (DWORD)(n - first), &second) == KEMMOVIE_OK &&
                second.width == out->width && second.height == out->height;
    size_t row = (size_t)out->width * 4;
    LONG fieldRows = out->height;
    std::vector<BYTE> frame(row * (size_t)fieldRows * 2);
    for (LONG y = 0; y < fieldRows; ++y) {
        const BYTE* a = out->bgra.data() + row * (size_t)y;
        const BYTE* b = both ? second.bgra.data() + row * (size_t)y : a;
        memcpy(frame.data() + row * (size_t)(2 * y), a, row);
        memcpy(frame.data() + row * (size_t)(2 * y + 1), b, row);
    }
    // The height is twice the field's, which may be a line away from the height passed in:
    // 240-line fields for 481 give 480.
    out->bgra.swap(frame);
    out->height = fieldRows * 2;
    return KEMMOVIE_OK;
}

bool KemIsJpegCodec(DWORD f)
{
    return f == KEMMOVIE_FOURCC('j', 'p', 'e', 'g') || f == KEMMOVIE_FOURCC('m', 'j', 'p', 'a') ||
           f == KEMMOVIE_FOURCC('M', 'J', 'P', 'G') || f == KEMMOVIE_FOURCC('m', 'j', 'p', 'g') ||
           f == KEMMOVIE_FOURCC('A', 'V', 'R', 'n') || f == KEMMOVIE_FOURCC('d', 'm', 'b', '1');
}

namespace {

// Uncompressed rows: 24-bit (QuickTime RGB, AVI BGR) and 32-bit (QuickTime
// ARGB, AVI BGRA); rows as far apart as the sample's size says.
KemMovieErr DecodeRaw(const KemDescription& d, bool avi, const BYTE* p, DWORD n, LONG w, LONG h, KemPicture* out)
{
    int bpp = d.d.depth == 32 ? 4 : d.d.depth == 24 ? 3 : 0;
    if (!bpp || !KemPictureSizeOk((unsigned long long)w, (unsigned long long)h))
        return KEMMOVIE_NO_PICTURE;
    // AVI rows are rounded up to 4 bytes: 5 pixels of 3 bytes are 15, so 16. Otherwise the sample
    // is divided evenly: 1600 bytes over 100 rows put them 16 apart.
    size_t stride = avi ? (((size_t)w * bpp + 3) & ~(size_t)3) : n / (size_t)h;
    // Rows must hold all their pixels and the sample all its rows; after this test the loops below
    // need no checks of their own.
    if (stride < (size_t)w * bpp || stride * (size_t)h > n)
        return KEMMOVIE_BAD_DATA;
    out->width = w;
    out->height = h;
    out->alpha = false;
    out->bgra.resize((size_t)w * h * 4);
    for (LONG y = 0; y < h; ++y) {
        const BYTE* s = p + stride * (size_t)(d.bottomUp ? h - 1 - y : y);
        BYTE* o = out->bgra.data() + (size_t)y * w * 4;
        for (LONG x = 0; x < w; ++x, s += bpp, o += 4) {
            if (avi) {
                o[0] = s[0], o[1] = s[1], o[2] = s[2];
            } else if (bpp == 3) {
                o[0] = s[2], o[1] = s[1], o[2] = s[0];
            } else {
                o[0] = s[3], o[1] = s[2], o[2] = s[1];
            }
            // The fourth byte of a 32-bit source is dropped and the picture is made fully opaque,
            // in keeping with alpha = false.
            o[3] = 255;
        }
    }
    return KEMMOVIE_OK;
}

// Any other codec: a video decompressor of the system, to 32-bit rows.
KemMovieErr DecodeVfw(const KemDescription& d, const BYTE* p, DWORD n, LONG w, LONG h, KemPicture* out)
{
    if (!KemPictureSizeOk((unsigned long long)w, (unsigned long long)h))
        return KEMMOVIE_NO_PICTURE;
    // Copied because biSizeImage is written into it below, while the description belongs to the
    // movie and is shared by its samples.
    std::vector<BYTE> inFormat = d.format;
    if (inFormat.size() < sizeof(BITMAPINFOHEADER)) {
        inFormat.assign(sizeof(BITMAPINFOHEADER), 0);
        BITMAPINFOHEADER* b = (BITMAPINFOHEADER*)inFormat.data();
        b->biSize = sizeof(BITMAPINFOHEADER);
        b->biWidth = w;
        b->biHeight = h;
        b->biPlanes = 1;
        b->biBitCount = (WORD)(d.d.depth > 0 ? d.d.depth : 24);
        DWORD f = d.d.dataFormat;
        // dataFormat holds the first character in its top byte, while Windows wants it in the
        // lowest: 'cvid' is 0x63766964 here and becomes 0x64697663.
        b->biCompression = mmioFOURCC(f >> 24, (f >> 16) & 0xFF, (f >> 8) & 0xFF, f & 0xFF);
    }
    BITMAPINFOHEADER* in = (BITMAPINFOHEADER*)inFormat.data();
    in->biSizeImage = n;
    BITMAPINFOHEADER o = KemTopDownInfo(w, h).bmiHeader;
    o.biSizeImage = (DWORD)w * (DWORD)h * 4;
    // Top-down rows are asked for first because that is how pictures are kept here; the second try
    // below settles for the other order.
    HIC ic = ICLocate(ICTYPE_VIDEO, 0, in, &o, ICMODE_DECOMPRESS);
    if (!ic) {
        o.biHeight = h;     // some decoders give bottom-up rows only
        ic = ICLocate(ICTYPE_VIDEO, 0, in, &o, ICMODE_DECOMPRESS);
    }
    if (!ic)
        return KEMMOVIE_NO_PICTURE;
    std::vector<BYTE> rows(o.biSizeImage);
    KemMovieErr err = KEMMOVIE_BAD_DATA;
    if (ICDecompressBegin(ic, in, &o) == ICERR_OK) {
        if (ICDecompress(ic, 0, in, const_cast<BYTE*>(p), &o, rows.data()) == ICERR_OK) {
            out->width = w;
            out->height = h;
            out->alpha = false;
            out->bgra.resize(rows.size());
            // The sign of biHeight tells which request was accepted; for bottom-up rows the
            // output's first line is taken from the last one, h - 1.
            for (LONG y = 0; y < h; ++y)
                memcpy(&out->bgra[(size_t)y * w * 4], &rows[(size_t)(o.biHeight > 0 ? h - 1 - y : y) * w * 4], (size_t)w * 4);
            KemOpaque(out->bgra.data(), out->bgra.size() / 4);
            err = KEMMOVIE_OK;
        }
        ICDecompressEnd(ic);
    }
    ICClose(ic);
    return err;
}

} // namespace

// Chooses the decoder by the codec of the sample's description: JPEG kinds, raw rows, and the
// system's decompressors for whatever is left. Nothing is kept here from one call to the next.
KemMovieErr KemDecodeFrame(const KemMovieRec* m, const KemTrack& t, size_t sample, KemPicture* out)
{
    if (sample >= t.samples.size() || t.descs.empty())
        return KEMMOVIE_NO_PICTURE;
    const KemSample& s = t.samples[sample];
    // Handed to KemSampleBytes as working space and declared at this level so that it lives until
    // decoding is done.
    std::vector<BYTE> scratch;
    const BYTE* p = KemSampleBytes(m, s, &scratch);
    if (!p || !s.size)
        return KEMMOVIE_BAD_DATA;
    // A sample naming a description that does not exist falls back to the first; the test above
    // made sure there is one.
    const KemDescription& d = t.descs[s.desc < t.descs.size() ? s.desc : 0];
    // The description's own size wins over the track's, and the track's fills in for each side
    // that is missing.
    LONG w = d.d.width > 0 ? d.d.width : t.width, h = d.d.height > 0 ? d.d.height : t.height;
    if (KemIsJpegCodec(d.d.dataFormat))
        return KemDecodeJpegFrame(p, s.size, h, out);
    if (d.d.dataFormat == KEMMOVIE_FOURCC('r', 'a', 'w', ' '))
        return DecodeRaw(d, m->container == KEM_MOVIE_AVI, p, s.size, w, h, out);
    return DecodeVfw(d, p, s.size, w, h, out);
}

// ---------------------------------------------------------------------------
// Sound.

namespace {

// The byte is stored inverted; then bit 7 is the sign, three bits are a shift and the low four the
// step. The bias 0x84 is added before the shift and taken off afterwards: 0xFF gives 0, and 0x00
// gives 132 - (252 << 7) = -32124.
short Ulaw(BYTE u)
{
    u = (BYTE)~u;
    int t = ((u & 0x0F) << 3) + 0x84;
    t <<= (u & 0x70) >> 4;
    return (short)((u & 0x80) ? 0x84 - t : t - 0x84);
}

// Every second bit is stored flipped, and a set sign bit means positive, the reverse of mu-law.
// 0xD5 becomes 0x80 and gives 8, the smallest step; 0x2A becomes 0x7F and gives -(504 << 6) =
// -32256.
short Alaw(BYTE a)
{
    a ^= 0x55;
    int t = (a & 0x0F) << 4;
    int seg = (a & 0x70) >> 4;
    if (seg == 0)
        t += 8;
    else if (seg == 1)
        t += 0x108;
    else
        t = (t + 0x108) << (seg - 1);
    return (short)((a & 0x80) ? t : -t);
}

const int kImaSteps[89] = {
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97,
    107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796,
    876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871,
    5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623,
    27086, 29794, 32767};
// Indexed by the whole nibble. Both halves are the same because the sign bit, 8, has no say in how
// the step size moves; large differences raise it, small ones lower it.
const int kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// QuickTime IMA: per channel, packets of 34 bytes holding 64 samples. A
// packet's header keeps only the top nine bits of the predictor; while it
// agrees with where the previous packet of the channel ended (same step,
// predictor within the dropped bits) decoding goes on from the exact value,
// as the encoder did.
void DecodeIma4(const BYTE* p, size_t n, int channels, std::vector<short>& out)
{
    size_t packet = 34u * (size_t)channels;
    // The index starts at -1, which no header can hold, so the first packet of each channel takes
    // its predictor from the header.
    std::vector<int> lastPred((size_t)channels, 0), lastIndex((size_t)channels, -1);
    // Steps over one packet of every channel at a time; a group cut off at the end is left out.
    for (size_t off = 0; off + packet <= n; off += packet) {
        size_t base = out.size();
        out.resize(base + 64u * (size_t)channels);
        for (int c = 0; c < channels; ++c) {
            const BYTE* q = p + off + 34u * (size_t)c;
            int pred = (short)(((q[0] << 8) | q[1]) & 0xFF80);
            int index = q[1] & 0x7F;
            // Seven bits reach 127, but the step table ends at 88.
            if (index > 88)
                index = 88;
            if (index == lastIndex[(size_t)c] && abs(pred - lastPred[(size_t)c]) <= 0x7F)
                pred = lastPred[(size_t)c];
            for (int i = 0; i < 64; ++i) {
                // The low half of each byte comes first.
                int nib = (q[2 + i / 2] >> ((i & 1) * 4)) & 0x0F;
                int step = kImaSteps[index];
                // Sums shifted parts of the step instead of multiplying, so that rounding matches
                // the format. With step 7, nibble 7 gives 0 + 7 + 3 + 1 = 11, and the index then
                // rises by 8 for the next sample.
                int diff = step >> 3;
                if (nib & 4) diff += step;
                if (nib & 2) diff += step >> 1;
                if (nib & 1) diff += step >> 2;
                pred += (nib & 8) ? -diff : diff;
                pred = pred < -32768 ? -32768 : pred > 32767 ? 32767 : pred;
                index += kImaIndex[nib];
                index = index < 0 ? 0 : index > 88 ? 88 : index;
                // The packets are per channel, but the output is interleaved, so each channel
                // writes its own slot of every frame.
                out[base + (size_t)i * channels + c] = (short)pred;
            }
            lastPred[(size_t)c] = pred;
            lastIndex[(size_t)c] = index;
        }
    }
}

// Whether a Wave format from a file is one a decoder can take as it stands:
// the drivers divide by its fields and trust its block layout.
bool FormatSound(const std::vector<BYTE>& format)
{
    if (format.size() < sizeof(WAVEFORMATEX))
        return false;
    const WAVEFORMATEX* w = (const WAVEFORMATEX*)format.data();
    // The last test makes sure that the extra bytes announced by cbSize are really there, as the
    // cases below read them.
    if (w->nChannels < 1 || w->nChannels > 2 || w->nSamplesPerSec < 1000 || w->nSamplesPerSec > 192000 ||
        w->nBlockAlign == 0 || sizeof(WAVEFORMATEX) + w->cbSize > format.size())
        return false;
    DWORD ch = w->nChannels, align = w->nBlockAlign;
    switch (w->wFormatTag) {
    case WAVE_FORMAT_IMA_ADPCM: {
        if (w->cbSize < 2 || w->wBitsPerSample != 4 || align <= 4 * ch || align % (4 * ch))
            return false;
        DWORD per = KemLe16(format.data() + sizeof(WAVEFORMATEX));
        // Each channel has a 4-byte header carrying one sample, then 4 bits a sample. A mono block
        // of 256 must claim 252 * 8 / 4 + 1 = 505.
        return per == (align - 4 * ch) * 8 / (4 * ch) + 1;
    }
    case WAVE_FORMAT_ADPCM: {
        if (w->cbSize < 4 || w->wBitsPerSample != 4 || align <= 7 * ch)
            return false;
        const BYTE* x = format.data() + sizeof(WAVEFORMATEX);
        DWORD per = KemLe16(x), coefs = KemLe16(x + 2);
        // Each channel has a 7-byte header carrying two samples: a mono block of 256 must claim
        // 249 * 8 / 4 + 2 = 500. The coefficient pairs take 4 bytes each after two 16-bit counts,
        // so 7 pairs need 32 extra bytes.
        return per == (align - 7 * ch) * 8 / (4 * ch) + 2 && coefs >= 7 && coefs <= 256 &&
               4u + 4u * coefs <= w->cbSize;
    }
    case WAVE_FORMAT_MPEGLAYER3:
    case WAVE_FORMAT_MPEG: {
        static const DWORD kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
        bool rate = false;
        for (DWORD r : kRates)
            rate = rate || r == w->nSamplesPerSec;
        if (!rate || w->nAvgBytesPerSec < 1000 || w->nAvgBytesPerSec > 64000)
            return false;
        if (w->wFormatTag == WAVE_FORMAT_MPEG)
            return w->cbSize >= sizeof(MPEG1WAVEFORMAT) - sizeof(WAVEFORMATEX);
        const MPEGLAYER3WAVEFORMAT* m = (const MPEGLAYER3WAVEFORMAT*)w;
        // The order matters: cbSize proves that the longer structure is present before its fields
        // are read.
        return w->cbSize >= MPEGLAYER3_WFX_EXTRA_BYTES && m->nBlockSize > 0 && m->nFramesPerBlock > 0;
    }
    default:
        return w->wBitsPerSample > 0 && w->wBitsPerSample <= 32;
    }
}

// A Wave format through the audio compression manager, in pieces.
KemMovieErr DecodeAcm(const KemDescription& d, const std::vector<BYTE>& in, KemPcm* out)
{
    if (!FormatSound(d.format))
        return KEMMOVIE_BAD_DATA;
    const WAVEFORMATEX* src = (const WAVEFORMATEX*)d.format.data();
    // Same rate and channels as the source, with just the sample form changed, so the codec is not
    // asked to resample or mix.
    WAVEFORMATEX pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = src->nChannels;
    pcm.nSamplesPerSec = src->nSamplesPerSec;
    pcm.wBitsPerSample = 16;
    pcm.nBlockAlign = (WORD)(pcm.nChannels * 2);
    pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;
    HACMSTREAM has = nullptr;
    if (!pcm.nChannels || acmStreamOpen(&has, nullptr, const_cast<WAVEFORMATEX*>(src), &pcm, nullptr, 0, 0,
                                        ACM_STREAMOPENF_NONREALTIME) != 0)
        return KEMMOVIE_NO_PICTURE;
    DWORD align = src->nBlockAlign ? src->nBlockAlign : 1;
    // Whole blocks only: with blocks of 1152 bytes, 56 fit into 65536 and a piece is 64512 bytes.
    DWORD piece = 65536 / align * align;
    if (!piece)
        piece = align;
    DWORD outSize = 0;
    acmStreamSize(has, piece, &outSize, ACM_STREAMSIZEF_SOURCE);
    // Covers a failed size query, which leaves 0, and answers too small to be of use; the buffer
    // is then 1 MB.
    if (outSize < 65536)
        outSize = 65536 * 16;
    std::vector<BYTE> src1(piece), dst(outSize);
    std::vector<BYTE> pcmBytes;
    size_t pos = 0, carry = 0;
    bool ok = true;
    while (ok && (pos < in.size() || carry)) {
        // New input goes behind what the codec left over last time, so the total never exceeds one
        // piece.
        size_t take = std::min<size_t>(piece - carry, in.size() - pos);
        memcpy(src1.data() + carry, in.data() + pos, take);
        pos += take;
        DWORD have = (DWORD)(carry + take);
        ACMSTREAMHEADER h{};
        h.cbStruct = sizeof(h);
        h.pbSrc = src1.data();
        h.cbSrcLength = have;
        h.pbDst = dst.data();
        h.cbDstLength = (DWORD)dst.size();
        if (acmStreamPrepareHeader(has, &h, 0) != 0)
            break;
        // Until the input runs out the codec is to take whole blocks and leave the rest; the last
        // call lets it flush what it holds and take a short block.
        DWORD flags = pos >= in.size() ? ACM_STREAMCONVERTF_END : ACM_STREAMCONVERTF_BLOCKALIGN;
        ok = acmStreamConvert(has, &h, flags) == 0;
        // Added even when the conversion fails, which then ends the loop; sound decoded up to that
        // point is kept.
        pcmBytes.insert(pcmBytes.end(), dst.begin(), dst.begin() + h.cbDstLengthUsed);
        DWORD used = h.cbSrcLengthUsed <= have ? h.cbSrcLengthUsed : have;
        acmStreamUnprepareHeader(has, &h, 0);
        carry = have - used;
        if (carry)
            memmove(src1.data(), src1.data() + used, carry);
        // With the input used up, a codec that takes or yields nothing would leave the same carry
        // for ever, so the loop has to end here.
        if (pos >= in.size() && (used == 0 || !h.cbDstLengthUsed))
            break;      // nothing more comes out
    }
    acmStreamClose(has, 0);
    out->rate = pcm.nSamplesPerSec;
    out->channels = pcm.nChannels;
    out->samples.resize(pcmBytes.size() / 2);
    memcpy(out->samples.data(), pcmBytes.data(), out->samples.size() * 2);
    return out->samples.empty() ? KEMMOVIE_BAD_DATA : KEMMOVIE_OK;
}

// Lays the decoded sound out along the track's edits: empty edits and
// dwells become silence, the rest are copied from their place in the media
// (read at their rate when it is not 1). What the edits ask for beyond four
// times the media plus a minute is not made.
void ApplyEdits(const KemTrack& t, KemPcm* pcm)
{
    // A track without edits plays its media from the start, exactly as decoded.
    if (t.edits.empty() || !pcm->rate || !pcm->channels)
        return;
    size_t ch = pcm->channels;
    size_t have = pcm->samples.size() / ch;
    // In frames, like the other counts here. One second at 44100 allows 176400 + 2646000 = 2822400
    // frames, so an absurd duration in a file cannot use up the memory.
    size_t cap = have * 4 + (size_t)pcm->rate * 60;
    std::vector<short> out;
    for (const KemEdit& e : t.edits) {
        // Cannot fall below zero, because every branch adds at most count frames and count is held
        // to this value.
        size_t left = cap - out.size() / ch;
        KemTimeValue n = KemScaleTime(e.duration, pcm->rate, t.timeScale);
        size_t count = n <= 0 ? 0 : (ULONGLONG)n < left ? (size_t)n : left;
        if (e.mediaTime < 0 || e.rate == 0) {
            out.insert(out.end(), count * ch, 0);
            continue;
        }
        KemTimeValue from = KemScaleTime(e.mediaTime, pcm->rate, t.timeScale);
        // An edit starting beyond the end of the media adds nothing, not even silence, so what
        // follows moves up.
        if (from < 0 || (ULONGLONG)from >= have)
            continue;
        if (e.rate != KEM_FIXED_ONE) {
            KemRateReader r;
            r.pcm = pcm;
            r.position = (double)from;
            r.step = (double)e.rate / KEM_FIXED_ONE;
            size_t at = out.size();
            out.resize(at + count * ch);
            // The room is made for the full count and then cut back to the frames the reader
            // delivered.
            out.resize(at + r.Read(out.data() + at, count) * ch);
            continue;
        }
        count = std::min(count, have - (size_t)from);
        out.insert(out.end(), pcm->samples.begin() + (ptrdiff_t)((size_t)from * ch),
                   pcm->samples.begin() + (ptrdiff_t)(((size_t)from + count) * ch));
    }
    pcm->samples.swap(out);
}

KemMovieErr DecodeMedia(const KemMovieRec* m, const KemTrack& t, KemPcm* out)
{
    if (t.descs.empty())
        return KEMMOVIE_NO_PICTURE;
    const KemDescription& d = t.descs[0];
    int ch = d.d.channels > 0 ? d.d.channels : 1;
    std::vector<BYTE> in, scratch;
    // All samples are joined before decoding, so blocks that run across sample borders stay whole.
    // Samples whose bytes cannot be had are passed over, and the first description is applied to
    // all of them.
    for (const KemSample& s : t.samples)
        if (const BYTE* p = KemSampleBytes(m, s, &scratch))
            in.insert(in.end(), p, p + s.size);
    out->rate = d.d.sampleRate;
    out->channels = (WORD)ch;
    out->samples.clear();
    DWORD f = d.d.dataFormat;
    // Either name will do: the four-character code or the Wave format tag.
    if (f == KEMMOVIE_FOURCC('u', 'l', 'a', 'w') || d.d.formatTag == WAVE_FORMAT_MULAW) {
        for (BYTE b : in)
            out->samples.push_back(Ulaw(b));
    } else if (f == KEMMOVIE_FOURCC('a', 'l', 'a', 'w') || d.d.formatTag == WAVE_FORMAT_ALAW) {
        for (BYTE b : in)
            out->samples.push_back(Alaw(b));
    } else if (f == KEMMOVIE_FOURCC('i', 'm', 'a', '4')) {
        DecodeIma4(in.data(), in.size(), ch, out->samples);
    } else if (f == KEMMOVIE_FOURCC('r', 'a', 'w', ' ') || f == KEMMOVIE_FOURCC('t', 'w', 'o', 's') ||
               f == KEMMOVIE_FOURCC('s', 'o', 'w', 't') || f == KEMMOVIE_FOURCC('l', 'p', 'c', 'm')) {
        // Rounded up to whole bytes, so 12-bit samples are read as 2 bytes.
        int bytes = (d.d.sampleSize + 7) / 8;
        if (bytes < 1 || bytes > 4)
            return KEMMOVIE_BAD_DATA;
        bool signed8 = f == KEMMOVIE_FOURCC('t', 'w', 'o', 's');     // 'raw ' and Wave bytes are offset by 128
        for (size_t i = 0; i + (size_t)bytes <= in.size(); i += (size_t)bytes) {
            const BYTE* p = &in[i];
            int v;
            // Everything is brought to 16 bits. Offset bytes map 0 to -32768 and 128 to 0; wider
            // samples keep their top two bytes, so the little-endian bytes 56 34 12 give 0x1234.
            if (bytes == 1)
                v = signed8 ? (int)(signed char)p[0] << 8 : ((int)p[0] - 128) << 8;
            else if (d.bigEndian)
                v = (short)((p[0] << 8) | p[1]);
            else
                v = (short)((p[bytes - 1] << 8) | p[bytes - 2]);
            out->samples.push_back((short)v);
        }
    } else if (d.format.size() >= sizeof(WAVEFORMATEX)) {
        // Reached for the formats not unpacked above, when the description carries a full Wave
        // header; DecodeAcm then sets rate and channels itself.
        return DecodeAcm(d, in, out);
    } else {
        return KEMMOVIE_NO_PICTURE;
    }
    return out->samples.empty() ? KEMMOVIE_BAD_DATA : KEMMOVIE_OK;
}

} // namespace

// Decodes the whole media first and lays it out by the edits afterwards, since edits may repeat,
// skip or reorder it. Edits that leave no samples turn success into KEMMOVIE_BAD_DATA, so a good
// result is never empty.
KemMovieErr KemDecodeSound(const KemMovieRec* m, const KemTrack& t, KemPcm* out)
{
    KemMovieErr err = DecodeMedia(m, t, out);
    if (err == KEMMOVIE_OK) {
        ApplyEdits(t, out);
        if (out->samples.empty())
            err = KEMMOVIE_BAD_DATA;
    }
    return err;
}
