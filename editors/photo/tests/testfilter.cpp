// A filter plug-in for the picture editor's tests and walks, with panes:
//   kind 1  turn: the whole picture a quarter turn clockwise (a new one)
//   kind 10 pixel filter: every colour inverted in place, on the selection
//           when there is one (the host pastes the selected part back)
//   kind 4  text: its Apply (33001) fills the host's text object
// Each pane is a plain window with an Apply and a Cancel button whose
// commands go to the pane's parent.
#include <plgflt.h>
#include <dibroutines.h>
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

LRESULT CALLBACK PaneProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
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
        pane->nRightButtonID = m_kind == PLGFLT_KIND_TEXT ? ID_FLT_APPLY_OBJECT : ID_FLT_APPLY;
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
        ::CreateWindowExA(0, "BUTTON", "Apply", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 40, 80, 26, m_pane,
                          (HMENU)(UINT_PTR)pane->nRightButtonID, m_hResource, nullptr);
        ::CreateWindowExA(0, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 110, 40, 80, 26, m_pane,
                          (HMENU)(UINT_PTR)ID_FLT_CANCEL, m_hResource, nullptr);
        return m_pane;
    }

    BOOL DestroyPane() override
    {
        if (m_pane)
            ::DestroyWindow(m_pane);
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
                p[0] = (BYTE)~p[0];
                p[1] = (BYTE)~p[1];
                p[2] = (BYTE)~p[2];
            }
        }
        return image;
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
        m_filters[0] = new CTestFilter(PLGFLT_KIND_ROTATE, 20454, PLGFLT_FLAG_WHOLEIMAGE);
        m_filters[1] = new CTestFilter(PLGFLT_KIND_BRIGHTNESS, 20050,
                                       PLGFLT_FLAG_WANTREGION | PLGFLT_FLAG_WANTFRAME | PLGFLT_FLAG_WANTZOOM);
        m_filters[2] = new CTestFilter(PLGFLT_KIND_TEXT, 20278, 0);
        for (CTestFilter* f : m_filters)
            AttachFilter(f);
        return CPFltMod::Init(client);
    }

    bool Exit() override
    {
        bool ok = CPFltMod::Exit();
        for (CTestFilter*& f : m_filters) {
            delete f;
            f = nullptr;
        }
        return ok;
    }

private:
    CTestFilter* m_filters[3] = {};
};

CTestModule s_module;

}  // namespace

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* type)
{
    *type = PLGTYPE_IMAGEFILTER;
    return &s_module;
}
