// A thread timer that runs a test step inside a modal loop.
#include "modal.h"
#include <string.h>

namespace {

std::function<void(HWND)> s_step;
HWND s_except;
UINT_PTR s_timer;
DWORD s_started;

struct Search {
    HWND except;
    HWND found;
};

BOOL CALLBACK FindDialog(HWND hwnd, LPARAM lParam)
{
    auto* s = (Search*)lParam;
    char name[32];
    if (hwnd != s->except && IsWindowVisible(hwnd) && GetClassNameA(hwnd, name, sizeof name) &&
        strcmp(name, "#32770") == 0) {
        s->found = hwnd;
        // FALSE ends the enumeration, so the first match is the one kept.
        return FALSE;
    }
    return TRUE;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
{
    if (!s_step)
        return;
    HWND dialog = FindThreadDialog(s_except);
    bool late = GetTickCount() - s_started > 10000;
    if (!dialog && !late)
        return;
    // Timer and step are cleared before the step runs, because the step may call WhenDialogShows
    // itself, as Press does in overwrite_tests.cpp; clearing them afterwards would wipe out the
    // new ones.
    KillTimer(nullptr, s_timer);
    s_timer = 0;
    auto step = std::move(s_step);
    s_step = nullptr;
    if (dialog)
        step(dialog);
}

}  // namespace

HWND FindThreadDialog(HWND except)
{
    Search s = {except, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, (LPARAM)&s);
    return s.found;
}

void WhenDialogShows(std::function<void(HWND)> step, HWND except)
{
    // A step still waiting is replaced, and its timer with it.
    if (s_timer)
        KillTimer(nullptr, s_timer);
    s_step = std::move(step);
    s_except = except;
    s_started = GetTickCount();
    // A timer without a window gets its id from Windows, and KillTimer needs that id later.
    s_timer = SetTimer(nullptr, 0, 30, Tick);
}
