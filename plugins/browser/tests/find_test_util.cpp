// Helpers of the find and card-copy tests.
#include "find_test_util.h"
#include "../../../libs/controls/tests/controls1/harness.h"
#include <string.h>

std::string TestFolder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.rfind('\\'));
}

std::string TestPictures(const char* sub)
{
    return TestFolder() + "\\pictures\\" + sub;
}

CWnd& TestHost()
{
    static CWnd* host = [] {
        auto* h = new CWnd;
        h->CreateEx(0, AfxRegisterWndClass(0), "find host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
        return h;
    }();
    return *host;
}

HRESULT FolderListOf(const std::string& path, LPITEMIDLIST* list)
{
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    return SHParseDisplayName(wide, nullptr, list, 0, nullptr);
}

bool PumpWhile(std::function<bool()> busy, int ms)
{
    DWORD end = GetTickCount() + ms;
    while (busy()) {
        if ((LONG)(end - GetTickCount()) <= 0)
            return false;
        Pump(5);
    }
    return true;
}

namespace {

BOOL CALLBACK CollectText(HWND child, LPARAM data)
{
    char name[32], text[1024];
    // The message box's text is its one static; buttons are left out.
    if (GetClassNameA(child, name, sizeof name) && lstrcmpiA(name, "Static") == 0 &&
        GetWindowTextA(child, text, sizeof text) && text[0]) {
        auto* out = (CString*)data;
        if (!out->IsEmpty())
            *out += "\n";
        *out += text;
    }
    return TRUE;
}

// The box being waited for: its text goes to s_text. A search or a copy
// may run a long time on a loaded machine before its box shows, so the
// wait lasts two minutes.
CString* s_text;
UINT_PTR s_timer;
DWORD s_until;

struct Boxes {
    HWND found;
};

BOOL CALLBACK FindBox(HWND hwnd, LPARAM data)
{
    char name[32];
    // A message box has an OK button; a progress dialog has none.
    if (IsWindowVisible(hwnd) && GetClassNameA(hwnd, name, sizeof name) && strcmp(name, "#32770") == 0 &&
        GetDlgItem(hwnd, IDOK)) {
        ((Boxes*)data)->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK AnswerBox(HWND, UINT, UINT_PTR, DWORD)
{
    Boxes boxes = {nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindBox, (LPARAM)&boxes);
    if (!boxes.found && (LONG)(s_until - GetTickCount()) > 0)
        return;
    KillTimer(nullptr, s_timer);
    s_timer = 0;
    if (!boxes.found)
        return;
    CString collected;
    EnumChildWindows(boxes.found, CollectText, (LPARAM)&collected);
    *s_text = collected.IsEmpty() ? CString("(a box without text)") : collected;
    PostMessageA(boxes.found, WM_COMMAND, IDOK, 0);
}

}  // namespace

void CloseNextMessageBox(CString* text)
{
    text->Empty();
    if (s_timer)
        KillTimer(nullptr, s_timer);
    s_text = text;
    s_until = GetTickCount() + 120000;
    s_timer = SetTimer(nullptr, 0, 30, AnswerBox);
}
