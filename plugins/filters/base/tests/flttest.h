// What the filters' tests share: blank DIB sections, a picture's bytes,
// the raw fixtures of the reference scripts, the editor's stand-in window,
// a pane opened in it and the message pump.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>
#include <fltpane.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

// A DIB section of w x h at `bits` (bottom-up, top-down for a negative
// height) without a colour table; its pixels in *pixels when asked.
inline HBITMAP FltTestSection(int w, int h, int bits, void** pixels = nullptr)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = (WORD)bits;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    if (pixels)
        *pixels = p;
    return b;
}

// Every byte of a DIB section's rows, padding included, to see that a
// picture was left alone; empty for anything else.
inline std::vector<BYTE> FltTestBytes(HBITMAP picture)
{
    DIBSECTION ds = {};
    if (!picture || GetObject(picture, sizeof ds, &ds) != sizeof ds || !ds.dsBm.bmBits)
        return {};
    const BYTE* p = (const BYTE*)ds.dsBm.bmBits;
    return std::vector<BYTE>(p, p + (size_t)ds.dsBm.bmWidthBytes * abs(ds.dsBm.bmHeight));
}

// A raw fixture: three ints (width, height, bits a pixel), then the rows
// bottom-up, each padded to four bytes.
struct FltTestRaw {
    int w = 0, h = 0, bits = 0;
    std::vector<BYTE> pixels;
    LONG Stride() const { return ((w * bits / 8) + 3) & ~3; }
    BITMAP Bitmap() { return BITMAP{0, w, h, Stride(), 1, (WORD)bits, pixels.data()}; }
};

// Reads fixtures\<name> of the working folder; false when it is missing or
// short.
inline bool FltTestReadRaw(const std::string& name, FltTestRaw* raw)
{
    FILE* f = fopen(("fixtures\\" + name).c_str(), "rb");
    if (!f)
        return false;
    int head[3];
    bool ok = fread(head, sizeof head, 1, f) == 1;
    if (ok) {
        raw->w = head[0];
        raw->h = head[1];
        raw->bits = head[2];
        raw->pixels.resize((size_t)raw->Stride() * raw->h);
        ok = fread(raw->pixels.data(), 1, raw->pixels.size(), f) == raw->pixels.size();
    }
    fclose(f);
    return ok;
}

// A stand-in for the editor: a top-level window (900 x 640) of a class of
// its own with the procedure given; `host` (when given) in its user data.
inline HWND FltTestHostWindow(const char* className, WNDPROC proc, void* host)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, className, "", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 900, 640, nullptr,
                                nullptr, wc.hInstance, nullptr);
    if (host)
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)host);
    return hwnd;
}

// The filter's pane opened as the picture editor opens it: in the right
// strip (215 wide) of the host, with the picture (and the path of its
// file when given); null when it fails.
inline HWND FltTestOpenPane(CPFltBase* filter, HWND host, HBITMAP picture, const char* path = nullptr)
{
    _tagFltPaneWndInfo info = {};
    if (!filter->QueryPane(&info))
        return nullptr;
    info.lpszImagePath = path;
    info.dwPaneFlags = FLTPANE_FLAG_IMAGEHOST;
    info.pParentWnd = CWnd::FromHandle(host);
    SetRect(&info.rcPane, 900 - 215, 0, 900, 600);
    info.fltImage.hImage = picture;
    info.pViewWnd = CWnd::FromHandle(host);
    return filter->CreatePane(&info);
}

// A plug-in module of one filter, made (and its filter found) before each
// test and ended after it.
template <class Module, class Filter>
class FltOneFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_module.Init(nullptr));
        ASSERT_EQ(1, m_module.GetCount());
        m_filter = static_cast<Filter*>(m_module.EnumInstance(1));
        ASSERT_NE(nullptr, m_filter);
    }
    void TearDown() override { m_module.Exit(); }

    Module m_module{nullptr};
    Filter* m_filter = nullptr;
};

// Dispatches every message waiting for this thread.
inline void FltTestPump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
