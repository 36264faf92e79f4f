// The slide show's screen saver: shows the pictures of "SlideData.ksd"
// beside the program, each fitted on black for the show's frame time.
//   /s          full screen until a key, a click or a mouse move
//   /p <window> inside the given window until it goes away
//   /c          the settings: a box naming the product (from the glossary
//               library copied beside the program)
// It imports system libraries only: no C++ runtime, no suite library.
#include <windows.h>
#include <objbase.h>
#include <stdlib.h>
#include <string.h>
#include <wincodec.h>
#include <slidedata.h>

namespace {

// The glossary's plain-named lookup and its shut-down, taken by name.
typedef int (*GetTextProc)(UINT id, char* buffer, int size);
typedef void (*ExitProc)(void);

const UINT_PTR kTimer = 1;
const DWORD kDefaultFrame = 3000;
const DWORD kShortestFrame = 100;

// Everything the running saver holds. The defaults stand for "nothing held", and CloseShow relies
// on them to release just what was really opened.
struct Show {
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE mapping = nullptr;
    const BYTE* data = nullptr;
    ULONGLONG size = 0;
    const tagSlideDataHeader* header = nullptr;
    DWORD index = 0;            // the picture shown next
    DWORD frame = kDefaultFrame;
    IWICImagingFactory* wic = nullptr;
    HBITMAP picture = nullptr;  // the current picture, fitted to the window
    SIZE pictureSize = {0, 0};
    bool fullScreen = false;
    // A negative x means that no mouse position has been noted yet.
    POINT firstMouse = {-1, -1};
};

Show g_show;

// Leaves the program's folder with its closing backslash, so a file name can be appended directly,
// or an empty string on failure.
void ProgramFolder(char* folder, DWORD size)
{
    DWORD n = ::GetModuleFileNameA(nullptr, folder, size);
    // A path that does not fit is cut off and reported as n == size, so that counts as a failure
    // too.
    if (n == 0 || n >= size) {
        folder[0] = 0;
        return;
    }
    char* slash = strrchr(folder, '\\');
    if (slash)
        slash[1] = 0;
}

// Maps "SlideData.ksd" and checks its header and index; false when there
// is no usable show.
bool OpenShow(Show& s)
{
    // The extra 16 bytes hold the file name: a folder of up to MAX_PATH - 1 characters plus the 13
    // of "SlideData.ksd" and the final zero.
    char path[MAX_PATH + 16];
    ProgramFolder(path, MAX_PATH);
    if (!path[0])
        return false;
    lstrcatA(path, "SlideData.ksd");
    // Each handle goes straight into s, so the early returns below need no clean-up of their own;
    // CloseShow releases whatever was reached.
    s.file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (s.file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size = {};
    // An empty file is turned away here because it cannot be mapped.
    if (!::GetFileSizeEx(s.file, &size) || size.QuadPart <= 0)
        return false;
    s.size = (ULONGLONG)size.QuadPart;
    s.mapping = ::CreateFileMappingA(s.file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!s.mapping)
        return false;
    s.data = (const BYTE*)::MapViewOfFile(s.mapping, FILE_MAP_READ, 0, 0, 0);
    if (!s.data || !SlideDataCheck(s.data, s.size, &s.header))
        return false;
    // A total time takes precedence over the frame time and is shared out evenly: 60000 ms over 20
    // pictures gives 3000 ms each.
    DWORD frame = s.header->dwFrameTime;
    if (s.header->dwTotalTime)
        frame = s.header->dwTotalTime / s.header->dwCount;
    // Zero selects the default of 3000 ms, while a short time such as 50 ms is raised to 100.
    s.frame = frame ? (frame < kShortestFrame ? kShortestFrame : frame) : kDefaultFrame;
    return true;
}

// Works on a partly opened show as well. The final reset clears the released handles and pointers,
// so none is used or released twice.
void CloseShow(Show& s)
{
    if (s.picture)
        ::DeleteObject(s.picture);
    if (s.wic)
        s.wic->Release();
    if (s.data)
        ::UnmapViewOfFile(s.data);
    if (s.mapping)
        ::CloseHandle(s.mapping);
    if (s.file != INVALID_HANDLE_VALUE)
        ::CloseHandle(s.file);
    s = Show();
}

// A JPEG stream decoded and scaled to fit cx x cy (aspect kept) as a
// 32-bit DIB section; null when it does not decode.
HBITMAP DecodeFitted(IWICImagingFactory* wic, const BYTE* jpeg, DWORD length, int cx, int cy, SIZE* size)
{
    // All start as null, so the releases at the end work wherever the chain of calls stops.
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    IWICBitmapScaler* scaler = nullptr;
    HBITMAP result = nullptr;
    UINT w = 0, h = 0;
    // Each call needs the result of the one before, and the first failure skips the rest. The test
    // of w and h also guards the divisions below.
    if (SUCCEEDED(wic->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromMemory(const_cast<BYTE*>(jpeg), length)) &&
        SUCCEEDED(wic->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&w, &h)) && w && h &&
        SUCCEEDED(wic->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                        WICBitmapPaletteTypeCustom)) &&
        SUCCEEDED(wic->CreateBitmapScaler(&scaler))) {
        // The whole picture inside the window, enlarged or reduced.
        double scale = (double)cx / w < (double)cy / h ? (double)cx / w : (double)cy / h;
        // The smaller ratio wins: 4000 x 3000 in a 1920 x 1080 window compares 0.48 with 0.36 and
        // gives 1440 x 1080.
        int fw = (int)(w * scale + 0.5), fh = (int)(h * scale + 0.5);
        // A very flat or narrow picture can round to 0: 10000 x 2 at a width of 1920 would be 0
        // rows high, and a bitmap needs at least one.
        fw = fw < 1 ? 1 : fw;
        fh = fh < 1 ? 1 : fh;
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = fw;
        // A negative height makes the DIB top-down, the row order in which CopyPixels writes.
        bi.bmiHeader.biHeight = -fh;
        bi.bmiHeader.biPlanes = 1;
        // At 32 bits a row is exactly fw * 4 bytes without padding, which is the stride given to
        // CopyPixels.
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP dib = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (dib && bits &&
            SUCCEEDED(scaler->Initialize(converter, (UINT)fw, (UINT)fh, WICBitmapInterpolationModeFant)) &&
            SUCCEEDED(scaler->CopyPixels(nullptr, (UINT)fw * 4, (UINT)fw * 4 * fh, (BYTE*)bits))) {
            // The bitmap now belongs to the caller, who has to delete it; size is set only in this
            // case.
            result = dib;
            size->cx = fw;
            size->cy = fh;
        } else if (dib) {
            ::DeleteObject(dib);
        }
    }
    // Pixels are pulled through the whole chain during CopyPixels, so the objects, and the JPEG
    // bytes they read from, have to last until here.
    if (scaler)
        scaler->Release();
    if (converter)
        converter->Release();
    if (frame)
        frame->Release();
    if (decoder)
        decoder->Release();
    if (stream)
        stream->Release();
    return result;
}

// Prepares the next usable picture for the window; pictures that do not
// decode are passed over (once round the show at most).
void NextPicture(HWND window)
{
    Show& s = g_show;
    // Without a show or an imaging factory there is nothing to draw, and the window stays black.
    if (!s.header || !s.wic)
        return;
    RECT client;
    ::GetClientRect(window, &client);
    for (DWORD tries = 0; tries < s.header->dwCount; ++tries) {
        DWORD i = s.index;
        // Moves on before decoding, so a picture that fails is not tried again until the next
        // round; after the last one the index returns to 0.
        s.index = (s.index + 1) % s.header->dwCount;
        DWORD length = 0;
        const BYTE* jpeg = SlideDataPicture(s.data, s.size, s.header, i, &length);
        if (!jpeg)
            continue;
        SIZE size = {0, 0};
        HBITMAP fitted = DecodeFitted(s.wic, jpeg, length, client.right, client.bottom, &size);
        if (!fitted)
            continue;
        // The old bitmap goes only once its successor is ready, so if no picture decodes, the last
        // good one stays on screen.
        if (s.picture)
            ::DeleteObject(s.picture);
        s.picture = fitted;
        s.pictureSize = size;
        break;
    }
    ::InvalidateRect(window, nullptr, FALSE);
}

// Composes the frame in a memory bitmap and copies it to the window in one go, so the black ground
// never flashes through.
void Paint(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(window, &ps);
    RECT client;
    ::GetClientRect(window, &client);
    HDC mem = ::CreateCompatibleDC(dc);
    HBITMAP back = ::CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ oldBack = ::SelectObject(mem, back);
    ::FillRect(mem, &client, (HBRUSH)::GetStockObject(BLACK_BRUSH));
    // The picture is centred: 1440 wide in a 1920 window starts at x = 240. It is selected out
    // again afterwards, because NextPicture could not delete a bitmap still held by a device
    // context.
    if (g_show.picture) {
        HDC pic = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(pic, g_show.picture);
        ::BitBlt(mem, (client.right - g_show.pictureSize.cx) / 2, (client.bottom - g_show.pictureSize.cy) / 2,
                 g_show.pictureSize.cx, g_show.pictureSize.cy, pic, 0, 0, SRCCOPY);
        ::SelectObject(pic, old);
        ::DeleteDC(pic);
    }
    ::BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, oldBack);
    ::DeleteObject(back);
    ::DeleteDC(mem);
    ::EndPaint(window, &ps);
}

// Input and loss of activation end the saver in full screen only; the preview ignores them and
// lasts until its window is destroyed.
LRESULT CALLBACK SaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // Runs inside CreateWindowExA, so RunShow has to fill g_show before it creates the window.
        NextPicture(window);
        ::SetTimer(window, kTimer, g_show.frame, nullptr);
        return 0;
    case WM_TIMER:
        if (wParam == kTimer)
            NextPicture(window);
        return 0;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased, since Paint covers the whole client area itself.
        return 1;
    case WM_SETCURSOR:
        if (g_show.fullScreen) {
            ::SetCursor(nullptr);
            // Stops further handling, which would bring back the class's arrow.
            return TRUE;
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (g_show.fullScreen)
            ::DestroyWindow(window);
        return 0;
    case WM_MOUSEMOVE:
        if (g_show.fullScreen) {
            POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
            // The first message only sets the reference point, as Windows can send one without any
            // real movement. From (100, 100), a move to (104, 96) is still ignored and one to
            // (105, 100) ends the saver.
            if (g_show.firstMouse.x < 0)
                g_show.firstMouse = p;
            else if (abs(p.x - g_show.firstMouse.x) > 4 || abs(p.y - g_show.firstMouse.y) > 4)
                ::DestroyWindow(window);
        }
        return 0;
    case WM_ACTIVATEAPP:
        if (!wParam && g_show.fullScreen)
            ::DestroyWindow(window);
        break;
    // Also reached in the preview when the parent window goes away, as its child is destroyed with
    // it; the quit message ends the loop in RunShow.
    case WM_DESTROY:
        ::KillTimer(window, kTimer);
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

// A null parent means full screen. Returns 0 once the message loop has ended, 1 when the class or
// the window could not be made.
int RunShow(HINSTANCE instance, HWND parent)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = SaverProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "KemSlideSaver";
    if (!::RegisterClassA(&wc))
        return 1;
    if (SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           (void**)&g_show.wic);
    // The result is not needed: the saver window opens in either case. The call has to come before
    // the window is created, since WM_CREATE reads the frame time.
    OpenShow(g_show);
    HWND window;
    if (parent) {
        RECT r;
        ::GetClientRect(parent, &r);
        window = ::CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, parent,
                                   nullptr, instance, nullptr);
    } else {
        // Set before the window exists, because messages sent during its creation already look at
        // it.
        g_show.fullScreen = true;
        window = ::CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0,
                                   ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                   instance, nullptr);
    }
    int result = 1;
    if (window) {
        ::SetForegroundWindow(window);
        MSG msg;
        // Ends on WM_QUIT (0) and on an error (-1) alike.
        while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        result = 0;
    }
    // Releases the imaging factory, so it has to run before COM is shut down.
    CloseShow(g_show);
    ::CoUninitialize();
    return result;
}

// The settings: the product name from the glossary library beside the
// program, else the program's own name.
int ShowSettings(HWND parent)
{
    char folder[MAX_PATH + 16], text[1000] = "";
    ProgramFolder(folder, MAX_PATH);
    if (folder[0]) {
        lstrcatA(folder, "kemgloss.dll");
        // The flag makes Windows search the library's own folder for the libraries it depends on;
        // it needs the full path built above.
        HMODULE gloss = ::LoadLibraryExA(folder, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (gloss) {
            GetTextProc get = (GetTextProc)(void*)::GetProcAddress(gloss, "KemGetStringA");
            ExitProc done = (ExitProc)(void*)::GetProcAddress(gloss, "KemGlossExit");
            if (get)
                get(30100, text, sizeof text);
            // The shut-down has to run while the library is still loaded.
            if (done)
                done();
            ::FreeLibrary(gloss);
        }
    }
    // Still empty when the folder, the library or its lookup was missing, or when the lookup gave
    // no text.
    if (!text[0]) {
        char path[MAX_PATH] = "";
        ::GetModuleFileNameA(nullptr, path, MAX_PATH);
        const char* name = strrchr(path, '\\');
        lstrcpynA(text, name ? name + 1 : path, sizeof text);
    }
    ::MessageBoxA(parent, text, text, MB_OK | MB_ICONINFORMATION);
    return 0;
}

// The window named after a switch: "/p 1234", "/p:1234"; null when none or
// when it is no window.
HWND WindowArgument(const char* p)
{
    while (*p == ' ' || *p == ':')
        ++p;
    ULONGLONG v = 0;
    // The bound keeps the product from overflowing: a value below 2^60 times 10 plus 9 still fits
    // in 64 bits. Reading stops at the first character that is no digit.
    while (*p >= '0' && *p <= '9' && v < (1ull << 60))
        v = v * 10 + (ULONGLONG)(*p++ - '0');
    HWND w = (HWND)(ULONG_PTR)v;
    return v && ::IsWindow(w) ? w : nullptr;
}

} // namespace

// Without a switch, or with an unknown one, the settings are shown.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command, int)
{
    const char* p = command ? command : "";
    while (*p == ' ' || *p == '\t')
        ++p;
    char mode = 'c';
    if (*p == '/' || *p == '-') {
        // Setting this bit turns a capital letter into a small one, so "/S" works like "/s".
        mode = (char)(p[1] | 0x20);
        p += p[1] ? 2 : 1;      // a bare switch sign ends the line
    }
    switch (mode) {
    case 's':
        return RunShow(instance, nullptr);
    case 'p': {
        HWND parent = WindowArgument(p);
        // A preview without a valid window ends with 1 rather than falling back to full screen.
        return parent ? RunShow(instance, parent) : 1;
    }
    default:
        return ShowSettings(WindowArgument(p));
    }
}
