#include "psimage.h"
#include "pixelops.h"
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>

namespace {

// Groups of five characters per line of pixel data (250 characters; lines
// of PostScript stay under 255). Each line starts with a space, so that no
// line of the data starts with "%" and reads as a comment to a spooler.
const int kGroupsPerLine = 50;
// The most the escape takes in one call (its length is a 16-bit word).
const size_t kEscapePiece = 65000;
// Rows are encoded on a few threads, each taking slices of whole groups.
const int kMaxThreads = 4;
const long long kPixelsPerThread = 1000000;

// Where the image's pixels come from: its column x is the picture's pixel
// at byte offset columns[x] of a row, its row y the picture's row rows[y]
// (counted from the top).
struct Layout {
    const BYTE* bits;
    size_t stride;
    int height;       // rows of the picture
    bool bottomUp;
    std::vector<size_t> columns;
    std::vector<int> rows;
};

const BYTE* RowStart(const Layout& l, int y)
{
    int row = l.rows[y];
    return l.bits + (size_t)(l.bottomUp ? l.height - 1 - row : row) * l.stride;
}

// The nearest of n source pixels from `first` for each of m (m <= n), taken
// at the centre of its share.
int Nearest(int first, int n, int m, int i)
{
    return first + (int)(((long long)(2 * i + 1) * n) / (2LL * m));
}

// Writes ASCII base-85 groups into a buffer large enough for them.
class Ascii85Writer {
public:
    explicit Ascii85Writer(char* out) : m_out(out), m_start(out) { *m_out++ = ' '; }

    void Group(uint32_t v)
    {
        if (v == 0) {
            *m_out++ = 'z';
        } else {
            char c[5];
            for (int i = 4; i >= 0; --i) {
                c[i] = (char)('!' + v % 85);
                v /= 85;
            }
            memcpy(m_out, c, 5);
            m_out += 5;
        }
        if (++m_inLine == kGroupsPerLine) {
            *m_out++ = '\n';
            *m_out++ = ' ';
            m_inLine = 0;
        }
    }

    // The last 1 to 3 bytes: n + 1 characters of their zero-padded group.
    void Tail(const BYTE* b, int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | (i < n ? b[i] : 0);
        char c[5];
        for (int i = 4; i >= 0; --i) {
            c[i] = (char)('!' + v % 85);
            v /= 85;
        }
        memcpy(m_out, c, n + 1);
        m_out += n + 1;
    }

    size_t Finish()
    {
        *m_out++ = '\n';
        return (size_t)(m_out - m_start);
    }

    static size_t Bound(size_t bytes)
    {
        size_t groups = bytes / 4 + 1;
        return groups * 5 + (groups / kGroupsPerLine + 2) * 2 + 2;
    }

private:
    char* m_out;
    char* m_start;
    int m_inLine = 0;
};

// Rows [first, last) as RGB bytes in base 85. A slice starts on a group
// boundary (its first row is a multiple of 4); only the last slice of the
// picture may end inside a group.
void EncodeRowsOrThrow(const Layout& l, int first, int last, std::string* out)
{
    size_t width = l.columns.size(), rowBytes = width * 3;
    out->resize(Ascii85Writer::Bound(rowBytes * (last - first)));
    Ascii85Writer writer(&(*out)[0]);
    std::vector<BYTE> line(rowBytes + 4);
    int carried = 0;
    for (int r = first; r < last; ++r) {
        const BYTE* in = RowStart(l, r);
        BYTE* rgb = line.data() + carried;
        for (size_t x = 0; x < width; ++x, rgb += 3) {
            const BYTE* p = in + l.columns[x];
            rgb[0] = p[2];
            rgb[1] = p[1];
            rgb[2] = p[0];
        }
        size_t have = carried + rowBytes, whole = have & ~(size_t)3;
        const BYTE* b = line.data();
        for (size_t i = 0; i < whole; i += 4)
            writer.Group((uint32_t)b[i] << 24 | (uint32_t)b[i + 1] << 16 | (uint32_t)b[i + 2] << 8 | b[i + 3]);
        carried = (int)(have - whole);
        memmove(line.data(), b + whole, carried);
    }
    if (carried)
        writer.Tail(line.data(), carried);
    out->resize(writer.Finish());
}

// The same on a thread of its own: false when memory ran out.
void EncodeRows(const Layout& l, int first, int last, std::string* out, bool* ok)
{
    try {
        EncodeRowsOrThrow(l, first, last, out);
    } catch (const std::bad_alloc&) {
        *ok = false;
    }
}

}  // namespace

size_t PostScriptImage::Size() const
{
    size_t size = 0;
    for (const std::string& piece : pieces)
        size += piece.size();
    return size;
}

BOOL CanSendPostScriptImage(HDC dc)
{
    // A memory context made compatible with a printer answers as the
    // printer would, but what it is given never reaches the page.
    if (!dc || GetObjectType(dc) != OBJ_DC || GetDeviceCaps(dc, TECHNOLOGY) != DT_RASPRINTER)
        return FALSE;
    int escape = POSTSCRIPT_PASSTHROUGH;
    if (ExtEscape(dc, QUERYESCSUPPORT, sizeof escape, (LPCSTR)&escape, 0, NULL) <= 0)
        return FALSE;
    if (GetMapMode(dc) != MM_TEXT)
        return FALSE;
    XFORM xf;
    if (GetGraphicsMode(dc) != GM_COMPATIBLE &&
        (!GetWorldTransform(dc, &xf) || xf.eM11 != 1 || xf.eM12 != 0 || xf.eM21 != 0 || xf.eM22 != 1))
        return FALSE;
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    int clipped = clip ? GetClipRgn(dc, clip) : -1;
    if (clip)
        DeleteObject(clip);
    return clipped == 0;
}

BOOL EncodePostScriptImage(const RECT& device, const BITMAPINFO* header, const void* bits, const RECT& source,
                           PostScriptImage* out)
{
    if (!header || !bits || !out)
        return FALSE;
    const BITMAPINFOHEADER& h = header->bmiHeader;
    if (h.biCompression != BI_RGB || (h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth <= 0 ||
        h.biHeight == 0 || h.biPlanes != 1)
        return FALSE;
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (source.left < 0 || source.top < 0 || source.right > h.biWidth || source.bottom > height ||
        source.right <= source.left || source.bottom <= source.top || device.right <= device.left ||
        device.bottom <= device.top)
        return FALSE;
    int sw = source.right - source.left, sh = source.bottom - source.top;
    int w = std::min(sw, (int)(device.right - device.left)), n = std::min(sh, (int)(device.bottom - device.top));
    PostScriptImage image;
    try {
        Layout l = {(const BYTE*)bits, DibStride(h.biWidth, h.biBitCount), height, h.biHeight > 0, {}, {}};
        l.columns.resize(w);
        for (int x = 0; x < w; ++x)
            l.columns[x] = (size_t)Nearest(source.left, sw, w, x) * (h.biBitCount / 8);
        l.rows.resize(n);
        for (int y = 0; y < n; ++y)
            l.rows[y] = Nearest(source.top, sh, n, y);
        char head[512];
        // The unit square on the device rectangle; the image's first row at
        // its top (the page's y axis points down, as the context's does).
        snprintf(head, sizeof head,
                 "gsave\n%ld %ld translate %ld %ld scale\n/DeviceRGB setcolorspace\n"
                 "<< /ImageType 1 /Width %d /Height %d /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n"
                 " /ImageMatrix [%d 0 0 %d 0 0] /DataSource currentfile /ASCII85Decode filter >> image\n",
                 device.left, device.top, device.right - device.left, device.bottom - device.top, w, n, w, n);
        image.pieces.push_back(head);
        long long pixels = (long long)w * n;
        int threads = (int)std::min<long long>(std::max(1LL, pixels / kPixelsPerThread), kMaxThreads);
        threads = std::min(threads, (int)std::max(1u, std::thread::hardware_concurrency()));
        // Slices of whole groups: 4 rows of 3-byte pixels are a whole number
        // of 4-byte groups.
        int rowsEach = ((n + threads - 1) / threads + 3) & ~3;
        size_t count = (n + rowsEach - 1) / rowsEach;
        std::vector<std::string> slices(count);
        std::unique_ptr<bool[]> done(new bool[count]);
        std::fill(done.get(), done.get() + count, true);
        std::vector<std::thread> helpers;
        helpers.reserve(count);
        for (size_t s = 1; s < count; ++s) {
            int first = (int)s * rowsEach, last = std::min(first + rowsEach, n);
            try {
                helpers.emplace_back(EncodeRows, std::cref(l), first, last, &slices[s], &done[s]);
            } catch (const std::system_error&) {
                EncodeRows(l, first, last, &slices[s], &done[s]);
            }
        }
        EncodeRows(l, 0, std::min(rowsEach, n), &slices[0], &done[0]);
        for (std::thread& helper : helpers)
            helper.join();
        if (!std::all_of(done.get(), done.get() + count, [](bool b) { return b; }))
            return FALSE;
        for (std::string& slice : slices)
            image.pieces.push_back(std::move(slice));
        image.pieces.push_back("~>\ngrestore\n");
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    *out = std::move(image);
    return TRUE;
}

int SendPostScriptImage(HDC dc, const PostScriptImage& image)
{
    // Each call takes a 16-bit length and then the data.
    std::vector<char> packet(kEscapePiece + 2);
    int result = 1;
    for (const std::string& piece : image.pieces) {
        for (size_t at = 0; at < piece.size() && result > 0; at += kEscapePiece) {
            WORD n = (WORD)std::min(kEscapePiece, piece.size() - at);
            memcpy(packet.data(), &n, 2);
            memcpy(packet.data() + 2, piece.data() + at, n);
            result = ExtEscape(dc, POSTSCRIPT_PASSTHROUGH, n + 2, packet.data(), 0, NULL);
        }
        if (result <= 0)
            break;
    }
    return result;
}
