// Library set-up: the extension module, the skin engine, the registered
// messages, and two shared utilities.
#include <kemuictl/skin.h>
#include <kemuictl/library.h>
#include "library_internal.h"
#include <cstdio>

// Ties the library's shared state to the life of its module and answers a few questions for its
// controls. The message numbers are registered while the module's globals are initialised, before
// the attach code in DllMain fills the extension record and creates the skin engine; detach undoes
// the attach work. The popup query sends one of those numbers to top-level windows of the same
// process and collects the reply. The date formatter stands apart and needs only the user's locale
// settings.
static AFX_EXTENSION_MODULE s_extension = {};
static CKemSkinEngine* s_engine = nullptr;

static UINT RegisterWheelMessage()
{
    // The old wheel protocol exists only on 95 (9x family, version 4.0)
    // and NT 3.x.
    DWORD version = GetVersion();
    WORD word = LOWORD(version);
    bool nine = (version & 0x80000000) != 0;
    if ((nine && word == 0x0004) || (!nine && word == 0x0003))
        return RegisterWindowMessageA(KEM_MOUSEWHEEL_STRING);
    return 0;
}

UINT WM_KEM_MOUSEWHEEL = RegisterWheelMessage();
UINT WM_KEM_FIND_FOREGROUND_WINDOW = RegisterWindowMessageA(KEM_FIND_FOREGROUND_WINDOW_STRING);
UINT g_kemIsCustomCtrl = RegisterWindowMessageA(KEM_ISCUSTOMCTRL_STRING);
UINT g_kemIsPopupCtrl = RegisterWindowMessageA(KEM_ISPOPUPCTRL_STRING);

HINSTANCE KemControlsInstance()
{
    return s_extension.hModule;
}

CKemSkinEngine* KemGetSkinEngine()
{
    return s_engine;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(s_extension, instance))
            return FALSE;
        new CDynLinkLibrary(s_extension);
        // With nothrow a failed allocation leaves the engine null and the attach still succeeds,
        // so code that draws must test the pointer from KemGetSkinEngine first.
        s_engine = new (std::nothrow) CKemSkinEngine(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        delete s_engine;
        s_engine = nullptr;
        KemFreeSharedFont();
        AfxTermExtensionModule(s_extension);
    }
    return TRUE;
}

// --- KemHasPopupMenu --------------------------------------------------------------

namespace {

struct PopupQuery {
    HWND owner;
    BOOL found;
};

BOOL CALLBACK AskWindow(HWND hwnd, LPARAM lParam)
{
    PopupQuery* q = (PopupQuery*)lParam;
    // Only windows of this process can answer through the pointer.
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != GetCurrentProcessId())
        return TRUE;
    int answer = 0;
    // The reply comes back through a pointer to a local, so this has to be a synchronous send. A
    // window that does not answer leaves 0; only 2 ends the enumeration with a hit.
    SendMessageA(hwnd, g_kemIsPopupCtrl, (WPARAM)q->owner, (LPARAM)&answer);
    if (answer == 2) {
        q->found = TRUE;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

BOOL KemHasPopupMenu(HWND owner)
{
    PopupQuery q = {owner, FALSE};
    EnumWindows(AskWindow, (LPARAM)&q);
    return q.found;
}

// --- KemGetDateTimeFormat ------------------------------------------------------------

static CString LocaleText(LCTYPE what, int maxChars)
{
    char buf[16] = {};
    if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, what, buf, sizeof buf))
        return CString();
    // maxChars must stay below the 16 bytes of the buffer. It cuts a longer answer; a shorter one
    // already ends earlier.
    buf[maxChars] = 0;
    return CString(buf);
}

CString KemGetDateTimeFormat(LPCSTR text, DWORD flags)
{
    int year, month, day, hour, minute, second;
    if (!text || sscanf(text, "%d:%d:%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6)
        return CString();
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return CString();
    CString date, time;
    if (!(flags & KEM_DTF_NODATE)) {
        CString order = LocaleText(LOCALE_IDATE, 2);
        CString sep = LocaleText(LOCALE_SDATE, 3);
        // With order 1 and "/" as separator, the text 2024:2:5 9:7:3 gives 05/02/2024. An order
        // other than 0, 1 or 2 leaves the date empty.
        if (order == "0")
            date.Format("%.2d%s%.2d%s%.4d", month, (LPCSTR)sep, day, (LPCSTR)sep, year);
        else if (order == "1")
            date.Format("%.2d%s%.2d%s%.4d", day, (LPCSTR)sep, month, (LPCSTR)sep, year);
        else if (order == "2")
            date.Format("%.4d%s%.2d%s%.2d", year, (LPCSTR)sep, month, (LPCSTR)sep, day);
    }
    if (!(flags & KEM_DTF_NOTIME)) {
        CString sep = LocaleText(LOCALE_STIME, 3);
        time.Format("%.2d%s%.2d%s%.2d", hour, (LPCSTR)sep, minute, (LPCSTR)sep, second);
    }
    // With both flags set neither part was built, so this returns an empty string.
    if (flags & KEM_DTF_NODATE)
        return time;
    if (flags & KEM_DTF_NOTIME)
        return date;
    return date + " " + time;
}
