/*
 * Supplies off-screen bitmaps, reusable memory DCs and the masked copies used to draw images.
 * Offscreen pairs a 32-bit bitmap with its own DC, and Scratch keeps up to six of them per thread
 * for reuse. BitmapDC selects an existing bitmap into a DC borrowed from a small per-thread pool
 * for as long as the object lives. The drawing helpers then copy parts of such a source DC, taking
 * mask and image from different positions in it.
 */
#include "gdi_util.h"
#include <kemuictl/draw.h>
#include <algorithm>

namespace kem {

Offscreen::Offscreen(int cx, int cy, HDC reference) : m_cx(cx > 0 ? cx : 0), m_cy(cy > 0 ? cy : 0)
{
    if (!m_cx || !m_cy)
        return;
    void* bits = nullptr;
    m_bitmap = KemCreateDIBSection(m_cx, -m_cy, 32, &bits);   // top-down
    if (!m_bitmap)
        return;
    m_bits = (DWORD*)bits;
    m_dc = CreateCompatibleDC(reference);
    if (m_dc)
        m_old = SelectObject(m_dc, m_bitmap);
}

Offscreen::~Offscreen()
{
    // The bitmap has to be deselected before it can be deleted.
    if (m_dc) {
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
    }
    if (m_bitmap)
        DeleteObject(m_bitmap);
}

Offscreen* Scratch(int slot, int cx, int cy)
{
    struct Slots {
        Offscreen* slot[6] = {};
        ~Slots()
        {
            for (Offscreen* o : slot)
                delete o;
        }
    };
    static thread_local Slots slots;
    if (slot < 0 || slot > 5 || cx <= 0 || cy <= 0)
        return nullptr;
    Offscreen*& o = slots.slot[slot];
    if (!o || !o->fits(cx, cy)) {
        // A slot only grows: holding 100 by 50 and asked for 60 by 80, it becomes 100 by 80. The
        // old object is deleted, so earlier pointers to that slot and its contents are lost.
        int w = o ? std::max(o->cx(), cx) : cx, h = o ? std::max(o->cy(), cy) : cy;
        delete o;
        o = new Offscreen(w, h);
        if (!o->ok()) {
            delete o;
            o = nullptr;
        }
    }
    return o;
}

namespace {

struct DCPool {
    HDC dc[4] = {};
    bool busy[4] = {};
    ~DCPool()
    {
        for (HDC d : dc)
            if (d)
                DeleteDC(d);
    }
};

thread_local DCPool t_pool;

}  // namespace

BitmapDC::BitmapDC(HBITMAP bitmap) : m_dc(nullptr), m_old(nullptr), m_slot(-1)
{
    if (!bitmap)
        return;
    for (int i = 0; i < 4 && m_slot < 0; ++i)
        if (!t_pool.busy[i]) {
            if (!t_pool.dc[i])
                t_pool.dc[i] = CreateCompatibleDC(nullptr);
            if (t_pool.dc[i]) {
                t_pool.busy[i] = true;
                m_slot = i;
                m_dc = t_pool.dc[i];
            }
        }
    // With all four pooled DCs in use, a private one is created; m_slot stays -1 so the destructor
    // deletes it.
    if (!m_dc)
        m_dc = CreateCompatibleDC(nullptr);
    if (m_dc)
        m_old = SelectObject(m_dc, bitmap);
}

BitmapDC::~BitmapDC()
{
    if (!m_dc)
        return;
    SelectObject(m_dc, m_old);
    if (m_slot >= 0)
        t_pool.busy[m_slot] = false;
    else
        DeleteDC(m_dc);
}

SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP bm = {};
    SIZE s = {0, 0};
    if (bitmap && GetObjectA(bitmap, sizeof bm, &bm)) {
        s.cx = bm.bmWidth;
        s.cy = bm.bmHeight;
    }
    return s;
}

void DrawMasked(HDC dst, int x, int y, int cx, int cy, HDC src, POINT image, POINT mask)
{
    // White mask pixels keep the destination and black ones clear it; the XOR then adds the image,
    // which must be black wherever the mask is white.
    BitBlt(dst, x, y, cx, cy, src, mask.x, mask.y, SRCAND);
    BitBlt(dst, x, y, cx, cy, src, image.x, image.y, SRCINVERT);
}

void DrawFilled(HDC dst, int x, int y, int cx, int cy, HDC src, POINT image, POINT mask, POINT fill)
{
    BitBlt(dst, x, y, cx, cy, src, mask.x, mask.y, SRCAND);
    BitBlt(dst, x, y, cx, cy, src, fill.x, fill.y, 0xB8074A);
    BitBlt(dst, x, y, cx, cy, src, image.x, image.y, SRCINVERT);
}

void DrawMaskRop(HDC dst, int x, int y, int cx, int cy, HDC src, POINT image, POINT mask, DWORD rop)
{
    BitBlt(dst, x, y, cx, cy, src, mask.x, mask.y, rop);
    BitBlt(dst, x, y, cx, cy, src, image.x, image.y, SRCINVERT);
}

void DrawPlain(HDC dst, int x, int y, int cx, int cy, HDC src, POINT from)
{
    BitBlt(dst, x, y, cx, cy, src, from.x, from.y, SRCCOPY);
}

}  // namespace kem
