#include "psimage.h"
#include "pixelops.h"
#include "../common/fnpmodule.h"
#include <ijl15.h>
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
// The JPEG quality of a picture sent compressed, with colour at full
// resolution: the page differs from the samples by far less than a print
// can show (above 40 dB).
const int kJpegQuality = 95;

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

namespace {

// The layout of the part `source` of a picture shrunk to at most the device
// rectangle (w x n pixels): false for a picture or part EncodePostScriptImage
// refuses.
bool MakeLayout(const RECT& device, const BITMAPINFO* header, const void* bits, const RECT& source, Layout* l)
{
    if (!header || !bits)
        return false;
    const BITMAPINFOHEADER& h = header->bmiHeader;
    if (h.biCompression != BI_RGB || (h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth <= 0 ||
        h.biHeight == 0 || h.biPlanes != 1)
        return false;
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (source.left < 0 || source.top < 0 || source.right > h.biWidth || source.bottom > height ||
        source.right <= source.left || source.bottom <= source.top || device.right <= device.left ||
        device.bottom <= device.top)
        return false;
    int sw = source.right - source.left, sh = source.bottom - source.top;
    int w = std::min(sw, (int)(device.right - device.left)), n = std::min(sh, (int)(device.bottom - device.top));
    *l = {(const BYTE*)bits, DibStride(h.biWidth, h.biBitCount), height, h.biHeight > 0, {}, {}};
    l->columns.resize(w);
    for (int x = 0; x < w; ++x)
        l->columns[x] = (size_t)Nearest(source.left, sw, w, x) * (h.biBitCount / 8);
    l->rows.resize(n);
    for (int y = 0; y < n; ++y)
        l->rows[y] = Nearest(source.top, sh, n, y);
    return true;
}

// Threads for an image of `pixels` pixels.
int ThreadsFor(long long pixels)
{
    int threads = (int)std::min<long long>(std::max(1LL, pixels / kPixelsPerThread), kMaxThreads);
    return std::min(threads, (int)std::max(1u, std::thread::hardware_concurrency()));
}

// Runs work(s) for s in [0, count): 1 to count - 1 on threads of their own
// (or here when no thread can be had), 0 here.
template <class F>
void RunSlices(size_t count, F work)
{
    std::vector<std::thread> helpers;
    helpers.reserve(count);
    for (size_t s = 1; s < count; ++s) {
        try {
            helpers.emplace_back(work, s);
        } catch (const std::system_error&) {
            work(s);
        }
    }
    if (count)
        work(0);
    for (std::thread& helper : helpers)
        helper.join();
}

// The image made by encode(layout, image) for the part of a picture, or
// FALSE with nothing made when the picture is refused, the encoding fails
// or memory runs out.
template <class F>
BOOL EncodeWith(const RECT& device, const BITMAPINFO* header, const void* bits, const RECT& source,
                PostScriptImage* out, F encode)
{
    if (!out)
        return FALSE;
    PostScriptImage image;
    try {
        Layout l;
        if (!MakeLayout(device, header, bits, source, &l) || !encode(l, &image))
            return FALSE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    *out = std::move(image);
    return TRUE;
}

}  // namespace

BOOL EncodePostScriptImage(const RECT& device, const BITMAPINFO* header, const void* bits, const RECT& source,
                           PostScriptImage* out)
{
    return EncodeWith(device, header, bits, source, out, [&](const Layout& l, PostScriptImage* image) {
        int w = (int)l.columns.size(), n = (int)l.rows.size();
        char head[512];
        // The unit square on the device rectangle; the image's first row at
        // its top (the page's y axis points down, as the context's does).
        snprintf(head, sizeof head,
                 "gsave\n%ld %ld translate %ld %ld scale\n/DeviceRGB setcolorspace\n"
                 "<< /ImageType 1 /Width %d /Height %d /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n"
                 " /ImageMatrix [%d 0 0 %d 0 0] /DataSource currentfile /ASCII85Decode filter >> image\n",
                 device.left, device.top, device.right - device.left, device.bottom - device.top, w, n, w, n);
        image->pieces.push_back(head);
        int threads = ThreadsFor((long long)w * n);
        // Slices of whole groups: 4 rows of 3-byte pixels are a whole number
        // of 4-byte groups.
        int rowsEach = ((n + threads - 1) / threads + 3) & ~3;
        size_t count = (n + rowsEach - 1) / rowsEach;
        std::vector<std::string> slices(count);
        std::unique_ptr<bool[]> done(new bool[count]);
        std::fill(done.get(), done.get() + count, true);
        RunSlices(count, [&](size_t s) {
            int first = (int)s * rowsEach;
            EncodeRows(l, first, std::min(first + rowsEach, n), &slices[s], &done[s]);
        });
        if (!std::all_of(done.get(), done.get() + count, [](bool b) { return b; }))
            return false;
        for (std::string& slice : slices)
            image->pieces.push_back(std::move(slice));
        image->pieces.push_back("~>\ngrestore\n");
        return true;
    });
}

namespace {

// The JPEG library beside this module (the plug-in's folder, or the test
// program's), loaded once by its full path, never through the search path.
struct JpegLibrary {
    PFN_ijlInit init = nullptr;
    PFN_ijlWrite write = nullptr;
    PFN_ijlFree free = nullptr;
};

const JpegLibrary* Jpeg()
{
    static const JpegLibrary library = [] {
        JpegLibrary lib;
        HMODULE self = FnpModuleOf((LPCSTR)&Jpeg);
        char path[MAX_PATH + 16];
        if (!self)
            return lib;
        DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
        char* slash = n && n < MAX_PATH ? strrchr(path, '\\') : nullptr;
        if (!slash)
            return lib;
        strcpy(slash + 1, "ijl15.dll");
        HMODULE mod = LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!mod)
            return lib;
        lib.init = (PFN_ijlInit)(void*)GetProcAddress(mod, "ijlInit");
        lib.write = (PFN_ijlWrite)(void*)GetProcAddress(mod, "ijlWrite");
        lib.free = (PFN_ijlFree)(void*)GetProcAddress(mod, "ijlFree");
        if (!lib.init || !lib.write || !lib.free) {
            FreeLibrary(mod);
            lib = JpegLibrary();
        }
        return lib;
    }();
    return library.init ? &library : nullptr;
}

// Rows [first, last) of the layout as a JPEG stream of full colour
// resolution; false when the library fails or memory runs out.
bool EncodeJpegRows(const JpegLibrary& jpeg, const Layout& l, int first, int last, std::vector<BYTE>* stream)
{
    try {
        size_t width = l.columns.size(), rowBytes = width * 3;
        int rows = last - first;
        std::vector<BYTE> rgb(rowBytes * rows);
        for (int r = 0; r < rows; ++r) {
            const BYTE* in = RowStart(l, first + r);
            BYTE* o = rgb.data() + rowBytes * r;
            for (size_t x = 0; x < width; ++x, o += 3) {
                const BYTE* p = in + l.columns[x];
                o[0] = p[2];
                o[1] = p[1];
                o[2] = p[0];
            }
        }
        // Room for the stream: more than the samples themselves take at
        // this quality, tried again larger should it not suffice.
        for (size_t room = rgb.size() / 2 + 65536; room <= rgb.size() * 4 + 65536; room *= 2) {
            stream->assign(room, 0);
            JPEG_CORE_PROPERTIES props;
            memset(&props, 0, sizeof props);
            if (jpeg.init(&props) != IJL_OK)
                return false;
            props.DIBBytes = rgb.data();
            props.DIBWidth = (DWORD)width;
            props.DIBHeight = rows;
            props.DIBPadBytes = 0;
            props.DIBChannels = 3;
            props.DIBColor = IJL_RGB;
            props.JPGBytes = stream->data();
            props.JPGSizeBytes = (DWORD)room;
            props.JPGWidth = (DWORD)width;
            props.JPGHeight = (DWORD)rows;
            props.JPGChannels = 3;
            props.JPGColor = IJL_YCBCR;
            props.JPGSubsampling = IJL_NONE;
            props.jquality = kJpegQuality;
            int rc = jpeg.write(&props, IJL_JBUFF_WRITEWHOLEIMAGE);
            jpeg.free(&props);
            if (rc == IJL_OK) {
                // The stream ends at its end-of-image marker; the rest of
                // the buffer is still zero.
                size_t size = room;
                while (size > 2 && (*stream)[size - 1] == 0)
                    --size;
                if ((*stream)[size - 2] != 0xFF || (*stream)[size - 1] != 0xD9)
                    return false;
                stream->resize(size);
                return true;
            }
            if (rc != IJL_BUFFER_TOO_SMALL)
                return false;
        }
    } catch (const std::bad_alloc&) {
    }
    return false;
}

// A byte stream in base 85, its end marker included.
std::string Ascii85Of(const std::vector<BYTE>& bytes)
{
    std::string out(Ascii85Writer::Bound(bytes.size()) + 2, '\0');
    Ascii85Writer writer(&out[0]);
    size_t whole = bytes.size() & ~(size_t)3;
    const BYTE* b = bytes.data();
    for (size_t i = 0; i < whole; i += 4)
        writer.Group((uint32_t)b[i] << 24 | (uint32_t)b[i + 1] << 16 | (uint32_t)b[i + 2] << 8 | b[i + 3]);
    if (bytes.size() > whole)
        writer.Tail(b + whole, (int)(bytes.size() - whole));
    out.resize(writer.Finish());
    return out;
}

}  // namespace

BOOL EncodePostScriptJpeg(const RECT& device, const BITMAPINFO* header, const void* bits, const RECT& source,
                          PostScriptImage* out)
{
    const JpegLibrary* jpeg = Jpeg();
    if (!jpeg)
        return FALSE;
    return EncodeWith(device, header, bits, source, out, [&](const Layout& l, PostScriptImage* image) {
        int w = (int)l.columns.size(), n = (int)l.rows.size();
        // Bands of rows encoded on a few threads, each a JPEG image of its
        // own placed on its share of the unit square.
        int threads = ThreadsFor((long long)w * n);
        int rowsEach = (n + threads - 1) / threads;
        size_t count = (n + rowsEach - 1) / rowsEach;
        std::vector<std::vector<BYTE>> streams(count);
        std::unique_ptr<bool[]> done(new bool[count]);
        RunSlices(count, [&](size_t s) {
            int first = (int)s * rowsEach;
            done[s] = EncodeJpegRows(*jpeg, l, first, std::min(first + rowsEach, n), &streams[s]);
        });
        if (!std::all_of(done.get(), done.get() + count, [](bool b) { return b; }))
            return false;
        char head[512];
        snprintf(head, sizeof head, "gsave\n%ld %ld translate %ld %ld scale\n/DeviceRGB setcolorspace\n",
                 device.left, device.top, device.right - device.left, device.bottom - device.top);
        image->pieces.push_back(head);
        // The decoder stops at the end of its JPEG data: the base-85 text is
        // read to its end by the same procedure, before the interpreter
        // reads on in the file.
        for (size_t s = 0; s < count; ++s) {
            int first = (int)s * rowsEach, rows = std::min(first + rowsEach, n) - first;
            snprintf(head, sizeof head,
                     "1 dict begin /kemData currentfile /ASCII85Decode filter def\n"
                     "{ << /ImageType 1 /Width %d /Height %d /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n"
                     " /ImageMatrix [%d 0 0 %d 0 %d] /DataSource kemData /DCTDecode filter >> image\n"
                     " kemData flushfile } exec\n",
                     w, rows, w, n, -first);
            image->pieces.push_back(head);
            image->pieces.push_back(Ascii85Of(streams[s]) + "~>\nend\n");
            std::vector<BYTE>().swap(streams[s]);
        }
        image->pieces.push_back("grestore\n");
        return true;
    });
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
