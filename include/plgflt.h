// The image filter plug-in contract: the module object and filter
// interfaces, the records with which hosts find filters and create their
// panes, the view messages, the pane commands and the error codes. A filter
// plug-in file ("IFP_*.kpl") exports GetInstance, which writes
// PLGTYPE_IMAGEFILTER and returns its one CPFltMod (null when it could not
// be created). Hosts reach filters only through CImageFilterPlgMgr.
#ifndef PLGFLT_H
#define PLGFLT_H

#include "plgbase.h"

class CWnd;
class CDC;

// Filter kinds; the editors' menu command of a filter is 57000 + its kind.
enum {
    PLGFLT_KIND_ROTATE = 1,
    PLGFLT_KIND_FLIP = 2,
    PLGFLT_KIND_RESIZE = 3,
    PLGFLT_KIND_TEXT = 4,
    PLGFLT_KIND_OVERLAY = 5,
    PLGFLT_KIND_WARP = 6,
    PLGFLT_KIND_EXPORTFRAME = 7,
    PLGFLT_KIND_CUT = 8,
    PLGFLT_KIND_BRIGHTNESS = 10,
    PLGFLT_KIND_SATURATION = 11,
    PLGFLT_KIND_GAMMA = 12,
    PLGFLT_KIND_COLORBALANCE = 13,
    PLGFLT_KIND_BLUR = 14,
    PLGFLT_KIND_SHARPNESS = 15,
    PLGFLT_KIND_EDGE = 16,
    PLGFLT_KIND_SEPIA = 20,
    PLGFLT_KIND_MONOCHROME = 22,
    PLGFLT_KIND_CROP = 31,
    PLGFLT_KIND_AUTOFIX = 32,
};
#define PLGFLT_MENU_COMMAND_BASE 57000

// Flags of PLGFLT_FILTERINFO.
#define PLGFLT_FLAG_PIXEL           0x00000001
#define PLGFLT_FLAG_WHOLEIMAGE      0x00000008
#define PLGFLT_FLAG_MOVIEFRAMES     0x00000010
#define PLGFLT_FLAG_MOVIE           0x00000020
#define PLGFLT_FLAG_IMAGEPANE       0x00000100
#define PLGFLT_FLAG_MOVIEPANE       0x00000200
#define PLGFLT_FLAG_KEEPPANE        0x00004000
#define PLGFLT_FLAG_VIEWOVERLAY     0x00008000
#define PLGFLT_FLAG_WANTMOUSE       0x00010000
#define PLGFLT_FLAG_WANTZOOM        0x00040000
#define PLGFLT_FLAG_WANTMODE        0x00080000
#define PLGFLT_FLAG_WANTFRAME       0x00100000
#define PLGFLT_FLAG_WANTREGION      0x00200000
#define PLGFLT_FLAG_WANTMOVIERANGE  0x00400000

// Pane flags of _tagFltPaneWndInfo: who hosts the pane.
#define FLTPANE_FLAG_IMAGEHOST  0x100
#define FLTPANE_FLAG_MOVIEHOST  0x200

// Last-error codes of filters and modules.
#define FLT_E_NOTINITIALIZED  0xE0000000UL
#define FLT_E_NOTSUPPORTED    0xE0000002UL
#define FLT_E_NOCHANGE        0xE0000030UL

// Messages from a host's view to an open pane.
#define WM_FLT_VIEWMOUSEMOVE      0x401
#define WM_FLT_VIEWCHANGEZOOM     0x403
#define WM_FLT_VIEWCHANGEMODE     0x404
#define WM_FLT_VIEWFRAMECHANGE    0x405
#define WM_FLT_VIEWSELECTREGION   0x406
#define WM_FLT_VIEWUPDATE         0x407
#define WM_FLT_VIEWLBUTTONDOWN    0x408
#define WM_FLT_VIEWLBUTTONUP      0x409
#define WM_FLT_VIEWLBUTTONDBLCLK  0x40A
#define WM_FLT_VIEWSELFRAME       0x40B
#define WM_FLT_VIEWSETCONTROL     0x40C
// Posted by a pane to itself at the end of its creation; its handler
// finishes the set-up once the window exists (Overlay, Distortion).
#define WM_FLT_POSTCREATE         0x4C8

// Commands of the two pane buttons.
#define ID_FLT_APPLY         33000
#define ID_FLT_APPLY_OBJECT  33001
#define ID_FLT_SAVE          33002
#define ID_FLT_CANCEL        33003
#define ID_FLT_CLOSE         33004

// What a filter tells about itself; the host zeroes it before asking.
struct PLGFLT_FILTERINFO {
    DWORD dwIcon;               // the filter's own icon number, 1..19
    DWORD dwKind;               // PLGFLT_KIND_*: how hosts find a filter
    DWORD dwGroup;              // 32 geometry, 48 adjustment, 64 colour
    HINSTANCE hResource;        // the plug-in's resource module
    UINT nNameID;               // glossary id of the name, 0: none
    DWORD dwReserved1;
    DWORD dwReserved2;
    DWORD dwReserved3;
    DWORD dwFlags;              // PLGFLT_FLAG_*
};

// The picture, selection picture and selection region (picture
// coordinates) that a host hands a pane; all three stay the host's.
struct _tagFltImageInfo {
    HBITMAP hImage;
    HBITMAP hSelImage;
    HRGN hSelRgn;
};

// Draws on the editor view after each paint (state 0x1000000 when the
// background is erased); frame is where the picture lies in the view,
// visible the part shown, in picture coordinates.
typedef void (CALLBACK *FLTPAINTHOOKPROC)(CDC* pDC, int nState, RECT rcFrame, RECT rcVisible,
                                          LONG_PTR lValue);

// The record with which a host creates a filter's pane: the host fills its
// fields, QueryPane fills the filter's, the host sets its own again and
// CreatePane copies the whole record into the pane.
struct _tagFltPaneWndInfo {
    const char* lpszImagePath;  // host
    void* hMedia;               // host: the open handle of the import manager
    PLGIP_FORMATINFO formatInfo;// host
    PLGIIP_IMAGEINFO imageInfo; // host
    DWORD dwPaneFlags;          // host: FLTPANE_FLAG_*
    CWnd* pParentWnd;           // host
    HINSTANCE hResource;        // filter
    RECT rcPane;                // host, in the parent's client coordinates
    DWORD dwReserved;           // filter
    UINT nTitleID;              // filter: glossary id of the title
    UINT nRightButtonID;        // filter: command of the bottom right button
    UINT nLeftButtonID;         // filter: command of the bottom left button
    _tagFltImageInfo fltImage;  // host
    FLTPAINTHOOKPROC pfnPaintHook; // filter
    LONG_PTR lPaintHookValue;   // filter
    CWnd* pViewWnd;             // host
};

// The text object of the insert-text filter. A host hands an empty one to
// ApplyFilter in place of the picture and the filter fills it: the text,
// its font and colour, and where it lies in picture pixels (left and top
// place the text; a left edge of -1 means not placed yet).
struct _tagFltTextInfo {
    CString strText;
    LOGFONTA lfFont;
    COLORREF crText;
    RECT rcText;
};
typedef _tagFltTextInfo _tagFltTextObject;

// The rotate filter's parameter block, also filled by hosts without a
// pane: the header word (not read) and the clockwise angle 90, 180 or 270.
struct _tagFltRotateParam {
    DWORD dwHeader;
    DWORD dwAngle;
};
static_assert(sizeof(_tagFltRotateParam) == 8, "_tagFltRotateParam");

// The resize filter's parameter block. Hosts without a pane fill the first
// three words (header, width, height in pixels) and may stop there; the
// filter reads nothing past them when it applies. GetFilterParams writes
// all five: the edits' numbers (pixels, or percent when nUnit is 1), the
// unit and the aspect box.
struct _tagFltResizeParam {
    DWORD dwHeader;
    LONG nWidth;
    LONG nHeight;
    LONG nUnit;                 // 0 pixels, 1 percent
    LONG bKeepAspect;           // 1 checked
};
static_assert(sizeof(_tagFltResizeParam) == 20, "_tagFltResizeParam");

// Blocks of the other filters, as GetFilterParams writes them and
// SetFilterParams and ApplyFilter read them: a block means what the pane
// showed, so ApplyFilter of a block from GetFilterParams gives the pane's
// own Apply.
//  - hue and saturation: slider positions (hue -180..180, saturation and
//    lightness -100..100);
//  - gamma: the value shown (0.4..2.5); the picture is raised to its
//    reciprocal;
//  - colour balance: slider positions -100..100 (0 neutral).
struct _tagFltLevelParam {      // blur, sharpness, edge
    DWORD dwHeader;
    LONG nLevel;                // 0..7, 0 no effect
};
struct _tagFltBrightnessParam {
    DWORD dwHeader;
    LONG nBrightness;           // -100..100
    LONG nContrast;             // -100..100
};
struct _tagFltGammaParam {
    DWORD dwHeader;
    float fValue;
};
struct _tagFltColorBalanceParam {
    DWORD dwHeader;
    LONG nRed, nGreen, nBlue;
};
struct _tagFltSaturationParam {
    DWORD dwHeader;
    LONG nHue, nSaturation, nLightness;
};
struct _tagFltFlipParam {
    DWORD dwHeader;
    DWORD bVertical;            // mirror left to right
    DWORD bHorizontal;          // mirror top to bottom
};
static_assert(sizeof(_tagFltLevelParam) == 8 && sizeof(_tagFltBrightnessParam) == 12 &&
                  sizeof(_tagFltGammaParam) == 8 && sizeof(_tagFltColorBalanceParam) == 16 &&
                  sizeof(_tagFltSaturationParam) == 16 && sizeof(_tagFltFlipParam) == 12,
              "filter parameter blocks");

#ifndef _WIN64
static_assert(sizeof(PLGFLT_FILTERINFO) == 36, "PLGFLT_FILTERINFO");
static_assert(sizeof(_tagFltImageInfo) == 12, "_tagFltImageInfo");
static_assert(sizeof(_tagFltPaneWndInfo) == 124, "_tagFltPaneWndInfo");
#endif

// One filter. Every filter class has it as its second base, after its pane
// window class. Each default answers failure with FLT_E_NOTSUPPORTED.
class CPFltBase {
public:
    explicit CPFltBase(HINSTANCE hResource) : m_hResource(hResource) {}
    virtual ~CPFltBase() {}

    virtual BOOL GetFilterInfo(PLGFLT_FILTERINFO*) { return NotSupported(FALSE); }
    virtual BOOL QueryPane(_tagFltPaneWndInfo*) { return NotSupported(FALSE); }
    virtual HWND CreatePane(_tagFltPaneWndInfo*) { return NotSupported((HWND) nullptr); }
    virtual BOOL DestroyPane() { return NotSupported(FALSE); }
    virtual BOOL SetFilterParams(void*) { return NotSupported(FALSE); }
    // With null: the size of the parameter block in bytes, header included.
    virtual DWORD GetFilterParams(void*) { return NotSupported((DWORD)0xFFFFFFFF); }
    // The picture changed in place, or a new DIB section; null on failure.
    virtual HBITMAP ApplyFilter(HBITMAP, void*, PLGPROGRESSPROC, LONG_PTR)
    {
        return NotSupported((HBITMAP) nullptr);
    }
    virtual void* ApplyMovieFilter(void*, const char*, void*, PLGPROGRESSPROC, LONG_PTR)
    {
        return NotSupported((void*)nullptr);
    }

    HINSTANCE m_hResource;

protected:
    template <class R>
    static R NotSupported(R result)
    {
        SetLastError(FLT_E_NOTSUPPORTED);
        return result;
    }
};

// The module object of a filter plug-in, one per file. The derived module
// creates its filters before calling Init and deletes them before Exit; the
// list here does not own them.
class CPFltMod : public CPBase {
public:
    explicit CPFltMod(AFX_EXTENSION_MODULE* pModule)
        : m_bInit(FALSE), m_nEnum(0), m_pModule(pModule)
    {
        m_filters.SetSize(0, 1);
    }
    ~CPFltMod() override {}

    virtual BOOL IsInitialized()
    {
        SetLastError(m_bInit ? ERROR_ALREADY_INITIALIZED : FLT_E_NOTINITIALIZED);
        return m_bInit;
    }
    virtual bool Init(const PLG_CLIENTINFO*)
    {
        m_bInit = TRUE;
        return true;
    }
    virtual bool Exit()
    {
        if (m_bInit) {
            m_filters.RemoveAll();
            m_bInit = FALSE;
        }
        return true;
    }
    virtual bool GetPluginInfo(PLG_PLGINFO* pInfo)
    {
        pInfo->dwValue[0] = pInfo->dwValue[1] = pInfo->dwValue[2] = 0;
        pInfo->lpszDescription = "IFPWARP.PLG";
        pInfo->lpszMaker = "NORVANE";
        pInfo->hInstance = nullptr;
        return true;
    }
    virtual bool ShowPluginDialog(HWND)
    {
        SetLastError(FLT_E_NOTSUPPORTED);
        return false;
    }
    // The number of filters, -1 before Init.
    virtual int GetCount()
    {
        if (!IsInitialized())
            return -1;
        return (int)m_filters.GetSize();
    }
    // Filters in the order they were attached: 1 starts again, any other
    // value goes on; null with ERROR_NO_MORE_ITEMS at the end.
    virtual CPFltBase* EnumInstance(int nFirst)
    {
        if (!IsInitialized())
            return nullptr;
        if (nFirst == 1)
            m_nEnum = 0;
        if (m_nEnum <= m_filters.GetSize() - 1)
            return m_filters.GetAt(m_nEnum++);
        SetLastError(ERROR_NO_MORE_ITEMS);
        return nullptr;
    }

    void AttachFilter(CPFltBase* pFilter) { m_filters.Add(pFilter); }
    void DetachFilter(int nIndex)
    {
        if (nIndex >= 0 && nIndex < m_filters.GetSize())
            m_filters.RemoveAt(nIndex);
    }
    // The library's instance and resource handles, from its extension
    // module record.
    HINSTANCE GetModuleHandle() { return m_pModule ? (HINSTANCE)m_pModule->hModule : nullptr; }
    HINSTANCE GetResourceHandle() { return m_pModule ? (HINSTANCE)m_pModule->hResource : nullptr; }

protected:
    BOOL m_bInit;
    int m_nEnum;
    AFX_EXTENSION_MODULE* m_pModule;
    CArray<CPFltBase*, CPFltBase*> m_filters;
};

#endif
