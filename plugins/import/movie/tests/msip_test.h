// What the movie and sound plug-in tests share: the manager, the fixtures,
// and a message loop that runs until a condition holds.
#ifndef MSIP_TEST_H
#define MSIP_TEST_H

#include <gtest/gtest.h>
#include <plghub1.h>
#include "../../tests/import_manager.h"
#include <functional>
#include <fstream>
#include <string>
#include <vector>

inline std::string Media(const std::string& name) { return "..\\fixtures\\kemmovie_movies\\" + name; }

inline std::vector<BYTE> ReadMedia(const std::string& name)
{
    std::ifstream f(Media(name), std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

typedef ImportManager MediaPlugins;

// Dispatches the thread's messages until done() or the time is up; false on time-out.
inline bool PumpUntil(const std::function<bool()>& done, DWORD ms)
{
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms)
            return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    }
    return true;
}

// What a position callback saw.
struct PlayLog {
    std::vector<std::pair<DWORD, DWORD>> calls;
    static int CALLBACK Proc(DWORD position, DWORD length, LONG_PTR user)
    {
        ((PlayLog*)user)->calls.push_back({position, length});
        return 0;
    }
    bool Ended() const { return !calls.empty() && calls.back().first == calls.back().second && calls.back().second; }
};

#endif
