// CKemVolumeCtrlWnd: the volume popup. Its look is the screen under it, the
// skin background inside a rounded frame, the frame bitmap drawn through its
// mask, a speaker icon, and the shading bitmap darkening the edges.
#include <kemuifrw/sound.h>
#include <kemuifrw/module.h>
#include <kemlwapi.h>
#include <algorithm>
#include <vector>

namespace {

const char kClassName[] = "KemVolumeCtrlWnd";
const int kWidth = 45, kHeight = 124;
// Left, top, right and bottom in client pixels: the slider gets 32 by 86 of the 45 by 124 popup,
// below the icon drawn at the top.
const RECT kSlider = {6, 30, 38, 116};

HBITMAP LoadFrameBitmap(const char* name)
{
    return (HBITMAP)::LoadImageA(KemFrameworkInstance(), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
}

SIZE BitmapSize(HBITMAP bitmap)
{
    // Zeroed first, so that a null bitmap yields a size of 0 by 0, which Pixels answers with an
    // empty vector.
    BITMAP bm = {};
    if (bitmap)
        ::GetObject(bitmap, sizeof bm, &bm);
    return {bm.bmWidth, bm.bmHeight};
}

// The pixels of a bitmap as 32-bit top-down rows.
std::vector<DWORD> Pixels(HBITMAP bitmap, SIZE size)
{
    std::vector<DWORD> pixels((size_t)size.cx * size.cy);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = size.cx;
    // The negative height asks GetDIBits for top-down rows, so pixel (x, y) is at y * cx + x.
    bi.bmiHeader.biHeight = -size.cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC dc = ::CreateCompatibleDC(nullptr);
    if (pixels.empty() || !::GetDIBits(dc, bitmap, 0, (UINT)size.cy, pixels.data(), &bi, DIB_RGB_COLORS))
        pixels.clear();
    ::DeleteDC(dc);
    return pixels;
}

}  // namespace

CKemVolumeCtrlWnd::CKemVolumeCtrlWnd()
    : m_pOwner(nullptr), m_hFrame(nullptr), m_hFrameMask(nullptr), m_hBlend(nullptr), m_hUnder(nullptr)
{
}

CKemVolumeCtrlWnd::~CKemVolumeCtrlWnd()
{
    // Destroyed here and not left to the base class: WM_DESTROY must still reach this class's
    // WindowProc, which reads the slider to save the volume.
    if (m_hWnd)
        DestroyWindow();
    FreeBitmaps();
}

void CKemVolumeCtrlWnd::FreeBitmaps()
{
    // Each handle is cleared once deleted, because this runs from CreateKem, from WM_DESTROY and
    // again from the destructor.
    for (HBITMAP* b : {&m_hFrame, &m_hFrameMask, &m_hBlend, &m_hUnder})
        if (*b) {
            ::DeleteObject(*b);
            *b = nullptr;
        }
}

BOOL CKemVolumeCtrlWnd::CreateKem(const RECT& rect, CWnd* owner, UINT id, DWORD style)
{
    // Only the top left corner counts; the popup keeps its fixed size whatever the rectangle's
    // extent.
    POINT at = {rect.left, rect.top};
    return CreateKem(at, owner, id, style);
}

BOOL CKemVolumeCtrlWnd::CreateKem(const POINT& point, CWnd* owner, UINT, DWORD)
{
    // Kept as a plain pointer and used at each scroll message, so the owner object must outlive
    // the popup's window. Null is accepted and means that nobody is notified.
    m_pOwner = owner;
    if (!KemRegisterClass(kClassName, AfxGetInstanceHandle(), AfxGetAfxWndProc(), 0, nullptr, nullptr, nullptr))
        return FALSE;
    FreeBitmaps();
    m_hFrame = LoadFrameBitmap("IDB_VOLCTLWND_FRAME");
    m_hFrameMask = LoadFrameBitmap("IDB_VOLCTLWND_FRAME_M");
    m_hBlend = LoadFrameBitmap("IDB_VOLCTLWND_BLEND");
    if (!m_hFrame || !m_hFrameMask || !m_hBlend) {
        FreeBitmaps();
        return FALSE;
    }
    // What the screen shows there now: the corners outside the frame.
    HDC screen = ::GetDC(nullptr);
    // The copy must be taken before the popup is shown, or it would hold the popup itself. It is
    // not refreshed later, so the corners keep this picture while the popup is open.
    m_hUnder = ::CreateCompatibleBitmap(screen, kWidth, kHeight);
    HDC mem = ::CreateCompatibleDC(screen);
    // The old bitmap is selected back afterwards, since Paint needs m_hUnder free to be drawn from
    // another DC.
    HGDIOBJ old = ::SelectObject(mem, m_hUnder);
    ::BitBlt(mem, 0, 0, kWidth, kHeight, screen, point.x, point.y, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    HWND ownerWnd = owner ? owner->GetSafeHwnd() : nullptr;
    if (!CreateEx(WS_EX_TOOLWINDOW, kClassName, "", WS_POPUP, point.x, point.y, kWidth, kHeight, ownerWnd, nullptr)) {
        FreeBitmaps();
        return FALSE;
    }
    if (!m_wndSlider.CreateKem(kSlider, this, 1, WS_CHILD | WS_VISIBLE | WS_TABSTOP)) {
        // No FreeBitmaps is needed on this path: destroying the window sends WM_DESTROY, which
        // frees them. The slider has no window then, so no volume is saved.
        DestroyWindow();
        return FALSE;
    }
    ShowWindow(SW_SHOW);
    UpdateWindow();
    return TRUE;
}

void CKemVolumeCtrlWnd::SetRange(int minimum, int maximum, BOOL redraw)
{
    // The popup keeps no copy of range, position or step sizes; the slider holds them. With a
    // range beyond 0 to 100, positions outside those limits are not stored on closing.
    m_wndSlider.SetRange(minimum, maximum, redraw);
}

void CKemVolumeCtrlWnd::GetRange(int& minimum, int& maximum) const
{
    m_wndSlider.GetRange(minimum, maximum);
}

void CKemVolumeCtrlWnd::SetPos(int position, BOOL redraw)
{
    m_wndSlider.SetPos(position, redraw);
}

int CKemVolumeCtrlWnd::GetPos() const
{
    return m_wndSlider.GetPos();
}

int CKemVolumeCtrlWnd::GetPageSize() const
{
    return m_wndSlider.GetPageSize();
}

int CKemVolumeCtrlWnd::SetPageSize(int size)
{
    return m_wndSlider.SetPageSize(size);
}

int CKemVolumeCtrlWnd::GetLineSize() const
{
    return m_wndSlider.GetLineSize();
}

int CKemVolumeCtrlWnd::SetLineSize(int size)
{
    return m_wndSlider.SetLineSize(size);
}

void CKemVolumeCtrlWnd::Paint()
{
    PAINTSTRUCT ps;
    HDC target = ::BeginPaint(m_hWnd, &ps);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int cx = client.right, cy = client.bottom;
    void* bits = nullptr;
    // An empty client area gets no buffer and skips the drawing, but BeginPaint and EndPaint still
    // run, so the update region is validated. The shading loop later edits the buffer through
    // bits, which is why GDI is flushed before it.
    HBITMAP buffer = cx > 0 && cy > 0 ? KemCreateDIBSection(cx, cy, 32, &bits) : nullptr;
    if (buffer) {
        CDC mem;
        mem.Attach(::CreateCompatibleDC(target));
        HGDIOBJ oldBuffer = ::SelectObject(mem.m_hDC, buffer);
        KemBitBlt(mem.m_hDC, 0, 0, m_hUnder, SRCCOPY);
        SIZE frame = BitmapSize(m_hFrame);
        // The region leaves out its right and bottom edges, hence the extra pixel each way.
        // Clipping to it keeps the skin background off the corners, where the copied screen stays
        // visible.
        HRGN round = ::CreateRoundRectRgn(0, 0, frame.cx + 1, frame.cy + 1, 14, 14);
        ::SelectClipRgn(mem.m_hDC, round);
        tagKemBkGroundInfo info = {mem.m_hDC, {0, 0, cx, cy}, {0, 0}};
        // Sent to this window itself, so WindowProc draws the skin into the buffer's DC named in
        // info and not onto the screen.
        SendMessage(WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);
        ::SelectClipRgn(mem.m_hDC, nullptr);
        ::DeleteObject(round);
        // White mask pixels keep the background and black ones clear it; the XOR that follows then
        // puts the frame's colours into the cleared places. The two steps only work in this order.
        KemBitBlt(mem.m_hDC, 0, 0, m_hFrameMask, SRCAND);
        KemBitBlt(mem.m_hDC, 0, 0, m_hFrame, SRCINVERT);
        tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON24", 24, 24}, 12};
        KemDrawIconImage(&mem, CPoint(8, 5), &icon);
        ::GdiFlush();
        // Shading: each colour byte times the shading byte / 255 where the
        // shading bitmap is not white.
        SIZE blendSize = BitmapSize(m_hBlend);
        std::vector<DWORD> blend = Pixels(m_hBlend, blendSize);
        // Limited to the smaller of client and shading bitmap, so neither pixel array is read or
        // written past its end.
        int w = std::min<int>(cx, blendSize.cx), h = std::min<int>(cy, blendSize.cy);
        for (int y = 0; y < h && !blend.empty(); ++y) {
            // Row 0 of the picture is the last one in memory: with cy = 124, y = 0 addresses row
            // 123. At 32 bits a row needs no padding, so its length is exactly cx * 4.
            BYTE* row = (BYTE*)bits + (size_t)(cy - 1 - y) * cx * 4;   // bottom-up
            for (int x = 0; x < w; ++x) {
                BYTE shade = (BYTE)(blend[(size_t)y * blendSize.cx + x] & 0xFF);
                if (shade == 255)
                    continue;
                // Three colour bytes are scaled and the fourth is left alone. A colour byte of 200
                // under a shade of 128 becomes 200 * 128 / 255 = 100.
                for (int c = 0; c < 3; ++c)
                    row[x * 4 + c] = (BYTE)(row[x * 4 + c] * shade / 255);
            }
        }
        ::BitBlt(target, 0, 0, cx, cy, mem.m_hDC, 0, 0, SRCCOPY);
        ::SelectObject(mem.m_hDC, oldBuffer);
        ::DeleteObject(buffer);
    }
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CKemVolumeCtrlWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, because Paint covers the client area from its buffer
        // and a separate erase would flicker.
        return 1;
    case WM_KEM_DRAWBKGROUND: {
        auto* info = (tagKemBkGroundInfo*)lParam;
        if (info)
            KemDrawBkGround(CDC::FromHandle(info->hDC), -1, &info->rect, &info->origin);
        return 1;
    }
    case WM_VSCROLL:
        // Passed on in scroll bar form, with the slider's current position in the high word and
        // the original code in the low word: position 75 with code 5 gives 0x004B0005. The owner
        // sees the slider's handle, not the popup's.
        if ((HWND)lParam == m_wndSlider.m_hWnd && m_pOwner && m_pOwner->GetSafeHwnd())
            m_pOwner->SendMessage(WM_VSCROLL, ((WPARAM)(WORD)m_wndSlider.GetPos() << 16) | LOWORD(wParam),
                                  (LPARAM)m_wndSlider.m_hWnd);
        return 0;
    case WM_ACTIVATE:
        // Closing is posted, not done at once, so that the window is not destroyed in the middle
        // of the activation change.
        if (LOWORD(wParam) == WA_INACTIVE)
            PostMessage(WM_CLOSE);
        else if (m_wndSlider.m_hWnd)
            m_wndSlider.SetFocus();
        return 0;
    case WM_KILLFOCUS:
        // wParam is the window receiving the focus. A move to the slider, a child of this window,
        // must not close the popup.
        if (!wParam || !::IsChild(m_hWnd, (HWND)wParam))
            PostMessage(WM_CLOSE);
        break;
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_DESTROY: {
        CString key;
        KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
        // The parent gets WM_DESTROY before its children are destroyed, so the slider can still be
        // asked. Without a slider window, -1 fails the range test and the stored value stays as it
        // was.
        int pos = m_wndSlider.m_hWnd ? m_wndSlider.GetPos() : -1;
        if (pos >= 0 && pos <= 100)
            KemSetRegValue(HKEY_CURRENT_USER, key, "Volume", (DWORD)pos);
        FreeBitmaps();
        break;
    }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
