// What the editors' tests share: a message pump, a stand-in for the
// caller's window that records the editor's closing notices, and an
// answerer of the message boxes and dialogs that appear.
#ifndef EDITORS_TESTS_EDITHOST_H
#define EDITORS_TESTS_EDITHOST_H

#include <windows.h>
#include <kemeditor.h>
#include <kemgloss.h>
#include <deque>
#include <functional>
#include <string.h>
#include <string>
#include <vector>

namespace edittest {

inline CString Gloss(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

// The test's folder (the current one).
inline std::string Here()
{
    char buf[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, buf);
    return buf;
}

// The folder `name` below the test's folder, made when missing.
inline std::string TestFolder(const char* name)
{
    std::string folder = Here() + "\\" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// A fresh, writable copy of the file `from` as `name` in TestFolder(folder).
inline std::string FreshCopy(const std::string& from, const char* folder, const char* name)
{
    std::string to = TestFolder(folder) + "\\" + name;
    SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
    CopyFileA(from.c_str(), to.c_str(), FALSE);
    return to;
}

inline void Pump(int ms = 0)
{
    DWORD end = GetTickCount() + ms;
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (ms)
            Sleep(5);
    } while (ms && (int)(end - GetTickCount()) > 0);
}

inline bool PumpUntil(std::function<bool()> done)
{
    for (int i = 0; i < 2000; ++i) {
        if (done())
            return true;
        Pump(10);
    }
    return done();
}

// A top-level window that stands for the caller and records the editor's
// closing notices.
struct Host {
    HWND hwnd;
    static inline std::vector<std::pair<WPARAM, LPARAM>> s_notices;
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        if (m == WM_KEM_EDITORCLOSED)
            s_notices.push_back({w, l});
        return DefWindowProcA(h, m, w, l);
    }
    Host()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "PETestHost";
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(0, "PETestHost", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700, nullptr,
                               nullptr, wc.hInstance, nullptr);
        s_notices.clear();
    }
    ~Host() { DestroyWindow(hwnd); }
    CREATESTRUCT Cs() const
    {
        CREATESTRUCT cs = {};
        cs.hInstance = GetModuleHandleA(nullptr);
        cs.hwndParent = hwnd;
        return cs;
    }
};

// Answers each message box or dialog of this thread that appears, in
// order, and keeps the texts it showed.
struct Boxes {
    std::vector<std::string> texts;
    std::deque<int> answers;
    // Called with each box or dialog (and its index) before it is answered.
    std::function<void(HWND, size_t)> before;
    UINT_PTR timer;
    HWND last = nullptr;
    static inline Boxes* s_this = nullptr;
    Boxes() : timer(SetTimer(nullptr, 0, 40, Tick)) { s_this = this; }
    ~Boxes()
    {
        KillTimer(nullptr, timer);
        s_this = nullptr;
    }
    static BOOL CALLBACK Find(HWND h, LPARAM out)
    {
        char cls[32];
        GetClassNameA(h, cls, sizeof cls);
        if (!strcmp(cls, "#32770") && IsWindowVisible(h) && h != s_this->last) {
            *(HWND*)out = h;
            return FALSE;
        }
        return TRUE;
    }
    static BOOL CALLBACK Collect(HWND h, LPARAM out)
    {
        char text[1024];
        if (GetWindowTextA(h, text, sizeof text) > 0)
            *(std::string*)out += std::string(text) + "\n";
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        HWND d = nullptr;
        if (!s_this)
            return;
        EnumThreadWindows(GetCurrentThreadId(), Find, (LPARAM)&d);
        if (!d)
            return;
        s_this->last = d;
        std::string seen;
        EnumChildWindows(d, Collect, (LPARAM)&seen);
        s_this->texts.push_back(seen);
        if (s_this->before)
            s_this->before(d, s_this->texts.size() - 1);
        int answer = IDCANCEL;
        if (!s_this->answers.empty()) {
            answer = s_this->answers.front();
            s_this->answers.pop_front();
        }
        PostMessageA(d, WM_COMMAND, answer, 0);
    }
    bool Said(size_t i, UINT id) const
    {
        return i < texts.size() && texts[i].find((const char*)Gloss(id)) != std::string::npos;
    }
};

}  // namespace edittest

#endif
