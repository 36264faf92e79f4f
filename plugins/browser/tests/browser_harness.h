// What the browser's test programs share: the program's folder, pumping
// messages until a condition holds, and the plain window the frames open
// over.
#ifndef BROWSER_TESTS_HARNESS_H
#define BROWSER_TESTS_HARNESS_H

#include "../../../libs/controls/tests/controls1/harness.h"
#include <string>

// The folder of the test program, without a trailing backslash.
inline std::string Here()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.rfind('\\'));
}

// The host the frames open over: a plain top-level window, made once.
inline CWnd& Host()
{
    static CWnd* host = [] {
        auto* h = new CWnd;
        h->CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
        return h;
    }();
    return *host;
}

#endif
