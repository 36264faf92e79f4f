/*
 * Reads GDI bitmaps into plain arrays of 0x00RRGGBB values, gives tests a memory canvas to draw
 * on, and compares or saves the result. A Canvas and GDI share one block of pixel memory, so
 * direct access to it first flushes GDI's queued calls. Expected colours come from skin bitmaps
 * that are loaded once by name and kept; MaskedPixel computes from them what a mask-and-image draw
 * leaves behind.
 */
#include "pixels.h"
#include "kemuidrw.h"
#include <map>
#include <wincodec.h>

Image ReadBitmap(HBITMAP bitmap)
{
    Image img;
    BITMAP bm = {};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm))
        return img;
    img.w = bm.bmWidth;
    img.h = bm.bmHeight;
    img.px.resize((size_t)img.w * img.h);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = img.w;
    // A negative height asks for top-down rows, so that index y * w + x counts from the top-left.
    bi.bmiHeader.biHeight = -img.h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, bitmap, 0, img.h, img.px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    for (DWORD& v : img.px)
        v &= 0xFFFFFF;
    return img;
}

// A std::map keeps its elements in place, so a returned reference stays valid while later names
// are added.
const Image& SkinPicture(const char* name)
{
    static std::map<std::string, Image> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        HBITMAP b = KemLoadBitmap(name, LR_CREATEDIBSECTION);
        it = cache.emplace(name, ReadBitmap(b)).first;
        DeleteObject(b);
    }
    return it->second;
}

Canvas::Canvas(int w, int h, DWORD fill) : m_w(w), m_h(h), m_bitmap(nullptr), m_old(nullptr), m_bits(nullptr)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_bits = (DWORD*)bits;
    m_dc.Attach(CreateCompatibleDC(nullptr));
    m_old = SelectObject(m_dc.GetSafeHdc(), m_bitmap);
    Fill(fill);
}

Canvas::~Canvas()
{
    // A bitmap cannot be deleted while a DC holds it, so the old one goes back first.
    SelectObject(m_dc.GetSafeHdc(), m_old);
    m_dc.DeleteDC();
    DeleteObject(m_bitmap);
}

DWORD Canvas::at(int x, int y) const
{
    GdiFlush();
    return m_bits[(size_t)y * m_w + x] & 0xFFFFFF;
}

void Canvas::Fill(DWORD rgb)
{
    GdiFlush();
    for (int i = 0; i < m_w * m_h; ++i)
        m_bits[i] = rgb;
}

int Canvas::Mismatches(int x, int y, int cx, int cy, const std::function<DWORD(int, int)>& expected) const
{
    int n = 0;
    for (int yy = y; yy < y + cy; ++yy)
        for (int xx = x; xx < x + cx; ++xx)
            if (at(xx, yy) != expected(xx, yy))
                ++n;
    return n;
}

// An area of zero size has no inside, so passing 0, 0, 0, 0 counts changes over the whole canvas.
int Canvas::ChangedOutside(int x, int y, int cx, int cy, DWORD fill) const
{
    int n = 0;
    for (int yy = 0; yy < m_h; ++yy)
        for (int xx = 0; xx < m_w; ++xx) {
            bool inside = xx >= x && xx < x + cx && yy >= y && yy < y + cy;
            if (!inside && at(xx, yy) != fill)
                ++n;
        }
    return n;
}

bool Canvas::SavePng(const std::string& path) const
{
    GdiFlush();
    return ::SavePng(path, m_bits, m_w, m_h);
}

DWORD MaskedPixel(POINT image, POINT mask, int dx, int dy, DWORD background)
{
    const Image& parts = SkinPicture("KEMUIB_PARTS");
    DWORD m = parts.at(mask.x + dx, mask.y + dy);
    DWORD i = parts.at(image.x + dx, image.y + dy);
    // Same result as SRCAND with the mask, then SRCINVERT with the image: over 0xFF00FF, mask
    // 0xFFFFFF and image 0 leave 0xFF00FF, while mask 0 and image 0x123456 leave 0x123456.
    return ((background & m) ^ i) & 0xFFFFFF;
}

bool SavePng(const std::string& path, const DWORD* pixels, int w, int h)
{
    bool ok = false;
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    std::wstring wpath(path.begin(), path.end());
    std::vector<DWORD> opaque(pixels, pixels + (size_t)w * h);
    // A high byte of 0 would be saved as full transparency.
    for (DWORD& p : opaque)
        p |= 0xFF000000;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    // The chain stops at the first failure, leaving later pointers null for the clean-up below;
    // the frame is committed before the encoder.
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                   (void**)&factory)) &&
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromFilename(wpath.c_str(), GENERIC_WRITE)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
        SUCCEEDED(frame->SetSize(w, h)) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
        SUCCEEDED(frame->WritePixels(h, w * 4, w * h * 4, (BYTE*)opaque.data())) &&
        SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit()))
        ok = true;
    if (frame)
        frame->Release();
    if (encoder)
        encoder->Release();
    if (stream)
        stream->Release();
    if (factory)
        factory->Release();
    // Only a successful initialisation, S_FALSE included, is balanced; on a thread already in
    // another apartment mode the call fails and must not be undone.
    if (SUCCEEDED(init))
        CoUninitialize();
    return ok;
}

HGLOBAL MakePackedDib(int w, int h, const std::function<DWORD(int, int)>& colour)
{
    // Rows are padded to 4 bytes: w = 5 needs 15 bytes, and (120 + 31) / 32 * 4 gives 16.
    int stride = ((w * 24 + 31) / 32) * 4;
    // The zeroing also sets the header fields left out below, such as biCompression as BI_RGB. The
    // caller owns the handle.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + (SIZE_T)stride * h);
    auto* hdr = (BITMAPINFOHEADER*)GlobalLock(mem);
    hdr->biSize = sizeof *hdr;
    hdr->biWidth = w;
    hdr->biHeight = h;
    hdr->biPlanes = 1;
    hdr->biBitCount = 24;
    BYTE* px = (BYTE*)(hdr + 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Stored row 0 is the bottom one: with h = 4 it asks for y = 3.
            DWORD c = colour(x, h - 1 - y);
            BYTE* p = px + (size_t)y * stride + 3 * x;
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
        }
    GlobalUnlock(mem);
    return mem;
}
