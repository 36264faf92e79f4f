// The movie controller on a window of the test's thread: playing to the
// end, going to a time, stepping, volume, and an action filter that uses
// the toolbox from another thread while the controller calls it.
#include <gtest/gtest.h>
#include <kemmovie.h>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Seen {
    std::vector<std::pair<short, LONG_PTR>> actions;
    bool openedElsewhere = false;
};

DWORD WINAPI OpenOnAnotherThread(void*)
{
    KemMovie m = nullptr;
    KemMovieErr err = KemNewMovieFromFile("fixtures\\kemmovie_movies\\raw.avi", &m);
    HGLOBAL dib = nullptr;
    if (err == KEMMOVIE_OK)
        err = KemGetMovieFrame(m, 0, 16, 12, &dib);
    GlobalFree(dib);
    KemDisposeMovie(m);
    return err == KEMMOVIE_OK;
}

BOOL CALLBACK Filter(KemMovieController, short action, void* param, LONG_PTR ref)
{
    Seen* seen = (Seen*)ref;
    if (action != KEM_MC_ACTION_IDLE)
        seen->actions.push_back({action, (LONG_PTR)param});
    if (action == KEM_MC_ACTION_PLAY && !seen->openedElsewhere) {
        // Another thread reads a movie and grabs a frame while we wait for it here.
        HANDLE t = CreateThread(nullptr, 0, OpenOnAnotherThread, nullptr, 0, nullptr);
        DWORD ok = 0;
        if (WaitForSingleObject(t, 5000) == WAIT_OBJECT_0)
            GetExitCodeThread(t, &ok);
        CloseHandle(t);
        seen->openedElsewhere = ok != 0;
    }
    return FALSE;
}

void Pump(DWORD ms, const std::function<bool()>& done)
{
    DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < ms) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Sleep(5);
    }
}

TEST(MovieController, PlaysToTheEndAndReportsIt)
{
    KemMovie m = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile("fixtures\\kemmovie_movies\\mjpeg_ulaw.avi", &m));
    HWND wnd = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 160, 120, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(nullptr, wnd);
    KemMovieController mc = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieController(m, wnd, 0, &mc));
    Seen seen;
    KemMCSetActionFilter(mc, Filter, (LONG_PTR)&seen);
    LONG scale = 0;
    KemMovieInfo mi;
    KemGetMovieInfo(m, &mi);

    // Going past the end fails and keeps the time; stepping lands on frame starts.
    KemTimeValue past = mi.duration + 1, t = 0;
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemMCDoAction(mc, KEM_MC_ACTION_GOTO_TIME, &past));
    EXPECT_EQ(0, KemMCGetCurrentTime(mc, &scale));
    EXPECT_EQ(600, scale);
    EXPECT_EQ(KEMMOVIE_OK, KemMCDoAction(mc, KEM_MC_ACTION_STEP, (void*)(LONG_PTR)3));
    EXPECT_EQ(180, KemMCGetCurrentTime(mc, &scale));   // 3 frames of 1/10 s
    EXPECT_EQ(KEMMOVIE_OK, KemMCDoAction(mc, KEM_MC_ACTION_STEP, (void*)(LONG_PTR)-5));
    EXPECT_EQ(0, KemMCGetCurrentTime(mc, &scale));
    short volume = 0;
    KemMCDoAction(mc, KEM_MC_ACTION_SET_VOLUME, (void*)(LONG_PTR)300);
    KemMCDoAction(mc, KEM_MC_ACTION_GET_VOLUME, &volume);
    EXPECT_EQ(256, volume);

    t = mi.duration - 300;      // the last half second
    ASSERT_EQ(KEMMOVIE_OK, KemMCDoAction(mc, KEM_MC_ACTION_GOTO_TIME, &t));
    seen.actions.clear();
    DWORD start = GetTickCount();
    ASSERT_EQ(KEMMOVIE_OK, KemMCDoAction(mc, KEM_MC_ACTION_PLAY, (void*)(LONG_PTR)KEM_FIXED_ONE));
    Pump(5000, [&] { return seen.actions.size() >= 2; });
    DWORD took = GetTickCount() - start;
    ASSERT_EQ(2u, seen.actions.size());
    EXPECT_EQ(KEM_MC_ACTION_PLAY, seen.actions[1].first);
    EXPECT_EQ(0, seen.actions[1].second);
    EXPECT_EQ(mi.duration, KemMCGetCurrentTime(mc, &scale));
    EXPECT_GE(took, 450u);
    EXPECT_TRUE(seen.openedElsewhere);

    // The window gone, the controller refuses actions.
    DestroyWindow(wnd);
    EXPECT_EQ(KEMMOVIE_NO_CONTROLLER, KemMCDoAction(mc, KEM_MC_ACTION_PLAY, (void*)(LONG_PTR)KEM_FIXED_ONE));
    KemDisposeMovieController(mc);
    KemDisposeMovie(m);
}

} // namespace
