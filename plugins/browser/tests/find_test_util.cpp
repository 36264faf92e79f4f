// Helpers of the find and card-copy tests.
#include "find_test_util.h"
#include "../../../libs/controls/tests/controls1/harness.h"
#include "../../../libs/framework/dialogs/tests/modal.h"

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

}  // namespace

void CloseNextMessageBox(CString* text, HWND except)
{
    text->Empty();
    WhenDialogShows([text](HWND box) {
        // A dialog without an OK button (a progress dialog) is not the box:
        // wait for the next one.
        if (!GetDlgItem(box, IDOK)) {
            CloseNextMessageBox(text, box);
            return;
        }
        CString collected;
        EnumChildWindows(box, CollectText, (LPARAM)&collected);
        *text = collected.IsEmpty() ? CString("(a box without text)") : collected;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }, except);
}
