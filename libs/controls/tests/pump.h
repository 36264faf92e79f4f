// Running a test thread's messages: for a time, or until a condition holds.
#ifndef KEM_TEST_PUMP_H
#define KEM_TEST_PUMP_H

#include <windows.h>

// Runs every waiting message, then waits `ms` milliseconds doing the same.
inline void Pump(int ms = 0)
{
    DWORD end = GetTickCount() + ms;
    do {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        if (ms)
            Sleep(5);
    } while ((int)(end - GetTickCount()) > 0);
}

// Pumps until the condition holds (true) or `ms` milliseconds are up.
template <class F>
bool PumpUntil(F cond, int ms = 15000)
{
    DWORD end = GetTickCount() + ms;
    while (!cond()) {
        if ((LONG)(end - GetTickCount()) <= 0)
            return false;
        Pump(5);
    }
    return true;
}

#endif
