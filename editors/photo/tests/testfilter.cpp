// A filter plug-in for the picture editor's tests and walks, with panes:
//   kind 1  turn: the whole picture a quarter turn clockwise (a new one)
//   kind 10 pixel filter: every colour inverted in place, on the selection
//           when there is one (the host pastes the selected part back)
//   kind 4  text: its Apply (33001) fills the host's text object
//   kind 20 sepia: every pixel toned in place; movies frame by frame
//   kind 8  cut: a movie filter that keeps the part between the marks
//           the movie editor sends its pane (its Apply is 33002)
// The turn filter also turns a movie (a quarter turn of its matrix).
// Each pane is a plain window with an Apply and a Cancel button whose
// commands go to the pane's parent; its caption tells what the host sent
// it: "length L marks A-B frames N".
#include <plgflt.h>
#include <dibroutines.h>
#include <kemmovie.h>
#include <stdio.h>
#include <string.h>

namespace {

HINSTANCE ThisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       (LPCSTR)&ThisModule, &module);
    return module;
}

const char kPaneClass[] = "KemEditTestFilterPane";

// What the open pane was last told by its host.
struct PaneState {
    LONG length = -1, in = -1, out = -1, frames = 0;
} s_state;

void ShowState(HWND pane)
{
    char text[96];
    snprintf(text, sizeof text, "length %ld marks %ld-%ld frames %ld", s_state.length, s_state.in, s_state.out,
             s_state.frames);
    ::SetWindowTextA(pane, text);
}

LRESULT CALLBACK PaneProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_FLT_VIEWUPDATE:
        if (wParam == 0 && lParam && ((_tagFltImageInfo*)lParam)->hImage)
            ++s_state.frames;
        ShowState(hwnd);
        return 0;
    case WM_FLT_VIEWSETCONTROL:
        s_state.length = (LONG)lParam;
        ShowState(hwnd);
        return 0;
    case WM_FLT_VIEWSELFRAME:
        s_state.in = (LONG)wParam;
        s_state.out = (LONG)lParam;
        ShowState(hwnd);
        return 0;
    case WM_COMMAND:
        // The buttons' commands go on to the host.
        return ::SendMessageA(::GetParent(hwnd), WM_COMMAND, MAKEWPARAM(LOWORD(wParam), 0), 0);
    case WM_ERASEBKGND: {
        RECT rc;
        ::GetClientRect(hwnd, &rc);
        ::FillRect((HDC)wParam, &rc, (HBRUSH)::GetStockObject(WHITE_BRUSH));
        return 1;
    }
    }
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

class CTestFilter : public CPFltBase {
public:
    CTestFilter(DWORD kind, UINT name, DWORD flags)
        : CPFltBase(ThisModule()), m_kind(kind), m_name(name), m_flags(flags), m_pane(nullptr)
    {
    }

    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override
    {
        info->dwKind = m_kind;
        info->dwIcon = 1;
        info->dwGroup = 48;
        info->hResource = m_hResource;
        info->nNameID = m_name;
        info->dwFlags = m_flags;
        return TRUE;
    }

    BOOL QueryPane(_tagFltPaneWndInfo* pane) override
    {
        pane->hResource = m_hResource;
        pane->nTitleID = m_name;
        pane->nRightButtonID = m_kind == PLGFLT_KIND_TEXT ? ID_FLT_APPLY_OBJECT
                               : m_kind == PLGFLT_KIND_CUT ? ID_FLT_SAVE
                                                           : ID_FLT_APPLY;
        pane->nLeftButtonID = ID_FLT_CANCEL;
        pane->pfnPaintHook = nullptr;
        pane->lPaintHookValue = 0;
        return TRUE;
    }

    HWND CreatePane(_tagFltPaneWndInfo* pane) override
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = PaneProc;
        wc.hInstance = m_hResource;
        wc.lpszClassName = kPaneClass;
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        ::RegisterClassA(&wc);
        HWND parent = pane->pParentWnd ? pane->pParentWnd->GetSafeHwnd() : nullptr;
        const RECT& r = pane->rcPane;
        m_pane = ::CreateWindowExA(0, kPaneClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, parent, nullptr, m_hResource, nullptr);
        if (!m_pane)
            return nullptr;
        // What the host put into the record, for the tests to read.
        ::SetPropA(m_pane, "KemPaneImage", pane->fltImage.hImage);
        ::SetPropA(m_pane, "KemPaneFloating", pane->fltImage.hSelImage);
        ::SetPropA(m_pane, "KemPaneRegion", pane->fltImage.hSelRgn);
        s_state = PaneState();
        ShowState(m_pane);
        ::CreateWindowExA(0, "BUTTON", "Apply", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 40, 80, 26, m_pane,
                          (HMENU)(UINT_PTR)pane->nRightButtonID, m_hResource, nullptr);
        ::CreateWindowExA(0, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 110, 40, 80, 26, m_pane,
                          (HMENU)(UINT_PTR)ID_FLT_CANCEL, m_hResource, nullptr);
        return m_pane;
    }

    BOOL DestroyPane() override
    {
        if (m_pane) {
            for (const char* name : {"KemPaneImage", "KemPaneFloating", "KemPaneRegion"})
                ::RemovePropA(m_pane, name);
            ::DestroyWindow(m_pane);
        }
        m_pane = nullptr;
        return TRUE;
    }

    HBITMAP ApplyFilter(HBITMAP image, void*, PLGPROGRESSPROC, LONG_PTR) override
    {
        if (m_kind == PLGFLT_KIND_TEXT) {
            _tagFltTextInfo* text = (_tagFltTextInfo*)image;
            text->strText = "Lumetra";
            memset(&text->lfFont, 0, sizeof text->lfFont);
            text->lfFont.lfHeight = -24;
            text->lfFont.lfWeight = FW_BOLD;
            strcpy(text->lfFont.lfFaceName, "Arial");
            text->crText = RGB(255, 0, 0);
            SetRect(&text->rcText, -1, 0, 0, 0);
            return image;
        }
        if (m_kind == PLGFLT_KIND_ROTATE)
            return DibRotate(image, 32, 90);
        if (m_kind == PLGFLT_KIND_CUT) {
            SetLastError(FLT_E_NOTSUPPORTED);
            return nullptr;
        }
        DIBSECTION ds;
        if (!DibGetSection(image, &ds)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        int bpp = ds.dsBm.bmBitsPixel / 8;
        LONG row = DibRowBytes(ds.dsBm);
        for (int y = 0; y < ds.dsBm.bmHeight; ++y) {
            BYTE* p = (BYTE*)ds.dsBm.bmBits + (size_t)y * row;
            for (int x = 0; x < ds.dsBm.bmWidth; ++x, p += bpp) {
                if (m_kind == PLGFLT_KIND_SEPIA) {
                    int b = p[0], g = p[1], r = p[2];
                    int tr = (r * 393 + g * 769 + b * 189) / 1000, tg = (r * 349 + g * 686 + b * 168) / 1000,
                        tb = (r * 272 + g * 534 + b * 131) / 1000;
                    p[0] = (BYTE)(tb > 255 ? 255 : tb);
                    p[1] = (BYTE)(tg > 255 ? 255 : tg);
                    p[2] = (BYTE)(tr > 255 ? 255 : tr);
                    continue;
                }
                p[0] = (BYTE)~p[0];
                p[1] = (BYTE)~p[1];
                p[2] = (BYTE)~p[2];
            }
        }
        return image;
    }

    // The turn: the whole movie with a quarter turn; the cut: the part
    // between the marks. Written to path; the path on success.
    void* ApplyMovieFilter(void* movie, const char* path, void*, PLGPROGRESSPROC, LONG_PTR) override
    {
        KemMovie source = (KemMovie)movie, result = nullptr;
        KemMovieInfo mi;
        if (!source || !path || KemGetMovieInfo(source, &mi) != KEMMOVIE_OK) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        KemTimeValue start = 0, duration = mi.duration;
        if (m_kind == PLGFLT_KIND_CUT) {
            if (s_state.in < 0 || s_state.out <= s_state.in) {
                SetLastError(FLT_E_NOCHANGE);
                return nullptr;
            }
            start = (KemTimeValue)s_state.in * mi.timeScale / 1000;
            duration = (KemTimeValue)s_state.out * mi.timeScale / 1000 - start;
        }
        KemMovieErr err = KemCopyMovieSelection(source, start, duration, &result);
        if (err == KEMMOVIE_OK && m_kind == PLGFLT_KIND_ROTATE) {
            KemMovieMatrix m;
            RECT bounds;
            KemGetMovieMatrix(result, &m);
            KemGetMovieDisplayBounds(result, &bounds);
            KemRotateMovieMatrix(&m, 1, bounds.right - bounds.left, bounds.bottom - bounds.top);
            err = KemSetMovieMatrix(result, &m);
        }
        if (err == KEMMOVIE_OK)
            err = KemFlattenMovie(result, path, KEM_FLATTEN_HEADER_FIRST);
        KemDisposeMovie(result);
        if (err != KEMMOVIE_OK) {
            SetLastError(ERROR_WRITE_FAULT);
            return nullptr;
        }
        return (void*)path;
    }

private:
    DWORD m_kind;
    UINT m_name;
    DWORD m_flags;
    HWND m_pane;
};

class CTestModule : public CPFltMod {
public:
    CTestModule() : CPFltMod(nullptr) {}

    bool Init(const PLG_CLIENTINFO* client) override
    {
        if (m_bInit)
            return true;
        KemMovieInitialize();
        m_filters[0] = new CTestFilter(PLGFLT_KIND_ROTATE, 20454, PLGFLT_FLAG_WHOLEIMAGE | PLGFLT_FLAG_MOVIE);
        m_filters[1] = new CTestFilter(PLGFLT_KIND_BRIGHTNESS, 20050,
                                       PLGFLT_FLAG_WANTREGION | PLGFLT_FLAG_WANTFRAME | PLGFLT_FLAG_WANTZOOM);
        m_filters[2] = new CTestFilter(PLGFLT_KIND_TEXT, 20278, 0);
        m_filters[3] = new CTestFilter(PLGFLT_KIND_SEPIA, 20494, PLGFLT_FLAG_PIXEL | PLGFLT_FLAG_MOVIEFRAMES);
        m_filters[4] = new CTestFilter(PLGFLT_KIND_CUT, 20138, PLGFLT_FLAG_MOVIE | PLGFLT_FLAG_WANTMOVIERANGE);
        for (CTestFilter* f : m_filters)
            AttachFilter(f);
        return CPFltMod::Init(client);
    }

    bool Exit() override
    {
        bool ok = CPFltMod::Exit();
        if (m_filters[0])
            KemMovieTerminate();
        for (CTestFilter*& f : m_filters) {
            delete f;
            f = nullptr;
        }
        return ok;
    }

private:
    CTestFilter* m_filters[5] = {};
};

CTestModule s_module;

}  // namespace

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* type)
{
    *type = PLGTYPE_IMAGEFILTER;
    return &s_module;
}
