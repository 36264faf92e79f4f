// The movie controller on a window of the test's thread: playing to the
// end, going to a time, stepping, volume, and an action filter that uses
// the toolbox from another thread while the controller calls it.
#include <gtest/gtest.h>
#include <kemmovie.h>
#include <math.h>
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

// Sounds and music at other rates on the clock (in silence when there is no
// device, as in CI): each reaches its end, or its start backwards, in the
// time its length over the rate takes, and reports it.
TEST(MovieController, SoundsPlayToTheirEndAtEveryRate)
{
    HWND wnd = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, wnd);
    const struct {
        const char* name;
        KemFixed rate;
        KemTimeValue from;  // -1: the end
        KemTimeValue to;
        DWORD ms;           // the wall time it takes
    } cases[] = {
        {"pcm16.wav", 2 * KEM_FIXED_ONE, 0, 2100, 1750},           // 3.5 s at twice the speed
        {"pcm16.wav", KEM_FIXED_ONE / 2, 1800, 2100, 1000},        // the last half second at half speed
        {"pcm16.wav", -2 * KEM_FIXED_ONE, 600, 0, 500},            // one second back at twice the speed
        {"mpeg1_l3.mp3", 3 * KEM_FIXED_ONE / 2, 0, 1200, 1333},     // 2 s (its own length) at 1.5
        {"tempo.mid", KEM_FIXED_ONE, 0, 900, 1500},                // 1.5 s through its tempo map
        {"tempo.mid", 4 * KEM_FIXED_ONE, 300, 900, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.rate / 65536.0));
        KemMovie m = nullptr;
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((std::string("fixtures\\kemmovie_movies\\") + c.name).c_str(), &m));
        KemMovieInfo mi;
        KemGetMovieInfo(m, &mi);
        if (c.rate > 0) {
            EXPECT_EQ(c.to, mi.duration);
        }
        KemMovieController mc = nullptr;
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieController(m, wnd, 0, &mc));
        Seen seen;
        seen.openedElsewhere = true;
        KemMCSetActionFilter(mc, Filter, (LONG_PTR)&seen);
        KemTimeValue t = c.from;
        ASSERT_EQ(KEMMOVIE_OK, KemMCDoAction(mc, KEM_MC_ACTION_GOTO_TIME, &t));
        ASSERT_EQ(KEMMOVIE_OK, KemMCDoAction(mc, KEM_MC_ACTION_SET_RATE, (void*)(LONG_PTR)c.rate));
        seen.actions.clear();
        DWORD start = GetTickCount();
        ASSERT_EQ(KEMMOVIE_OK, KemMCDoAction(mc, KEM_MC_ACTION_PLAY, (void*)(LONG_PTR)c.rate));
        // Halfway, the position is where the rate puts it.
        Pump(c.ms / 2, [] { return false; });
        LONG scale = 0;
        KemTimeValue half = KemMCGetCurrentTime(mc, &scale);
        KemTimeValue expect = c.from + (KemTimeValue)(GetTickCount() - start) * 600 * c.rate / 65536 / 1000;
        EXPECT_NEAR((double)expect, (double)half, 600 * 0.15 * fabs(c.rate / 65536.0));
        Pump(c.ms + 3000, [&] { return seen.actions.size() >= 2; });
        DWORD took = GetTickCount() - start;
        ASSERT_EQ(2u, seen.actions.size());
        EXPECT_EQ(KEM_MC_ACTION_PLAY, seen.actions[1].first);
        EXPECT_EQ(0, seen.actions[1].second);
        EXPECT_EQ(c.to, KemMCGetCurrentTime(mc, &scale));
        EXPECT_GE(took, c.ms - 20);
        EXPECT_LE(took, c.ms + 500);
        KemDisposeMovieController(mc);
        KemDisposeMovie(m);
    }
    DestroyWindow(wnd);
}

} // namespace
