// Benchmark (not a test): a slide's preparation (decode, fit, captions) at
// the screen's size, and the real length of each transition of a full-screen
// show of the same pictures.
//   slide_bench.exe ROUNDS PICTURE...
#include "slideshow.h"
#include <stdio.h>
#include <stdlib.h>
#include <vector>

namespace {

// The player's owner window, there to catch WM_SLIDE_PROGRESS: each one adds the milliseconds
// since the player's step start to lengths, which main's message loop counts to know when a
// transition has been through the slides. Until player is set, the message goes on to CWnd.
class Owner : public CWnd {
public:
    std::vector<DWORD> lengths;
    CSlidePlayerWnd* player = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SLIDE_PROGRESS && player) {
            // The resolution is that of GetTickCount, commonly 10 to 16 ms, so small differences
            // between transitions mean little.
            lengths.push_back(::GetTickCount() - player->GetStepStart());
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class Preparer : public CSlideEffect {
public:
    // Uses slot 0 every time, so each call frees the picture of the call before. No effect
    // sequence is begun: the time is that of the slide's drawing alone.
    int Draw(tagSlideItem* s, int w, int h) { return DrawSlide(s, w, h, 0, 0); }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: slide_bench ROUNDS PICTURE...\n");
        return 2;
    }
    int rounds = atoi(argv[1]);
    int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
    // Sized once: the addresses of its elements are handed out below, so it must not grow.
    std::vector<tagSlideItem> slides(argc - 2);
    for (int i = 2; i < argc; ++i) {
        tagSlideItem& s = slides[i - 2];
        s = tagSlideItem();
        s.pszSourcePath = argv[i];
        s.pszWorkPath = argv[i];
        s.pszShotDate = (char*)"2003/05/12";
        s.dwShowFlags = SSF_FILE_NAME | SSF_SHOOTING_DATE;
    }
    printf("screen %d x %d, %d pictures\n", w, h, (int)slides.size());
    Preparer prep;
    for (size_t i = 0; i < slides.size(); ++i) {
        // The fastest round counts, which leaves out a first read from a cold disk cache and other
        // passing load.
        DWORD best = 0xFFFFFFFF;
        for (int r = 0; r < rounds; ++r) {
            LARGE_INTEGER f, a, b;
            ::QueryPerformanceFrequency(&f);
            ::QueryPerformanceCounter(&a);
            int err = prep.Draw(&slides[i], w, h);
            ::QueryPerformanceCounter(&b);
            // Multiplied before the division to keep whole milliseconds: 250000 ticks at 10000000
            // a second give 25.
            DWORD ms = (DWORD)((b.QuadPart - a.QuadPart) * 1000 / f.QuadPart);
            if (err)
                printf("slide %d: error %d\n", (int)i, err);
            if (ms < best)
                best = ms;
        }
        printf("slide %s: %lu ms\n", slides[i].pszSourcePath, (unsigned long)best);
    }

    Owner owner;
    owner.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    CSlidePlayerWnd* player = new CSlidePlayerWnd;
    owner.player = player;
    for (tagSlideItem& s : slides)
        player->AddSlide(&s);
    const DWORD codes[] = {0x10001, 0x10009, 0x100009, 0x20003, 0x40002, 0x80001, 0x400001};
    player->SetInterval(1);
    if (!player->CreateFullScreen(&owner))
        return 1;
    for (DWORD code : codes) {
        player->SetTransition((int)code);
        owner.lengths.clear();
        player->Start(0, 0);
        MSG msg;
        // Ends after one progress message for each slide, or on WM_QUIT, for which GetMessageA
        // returns 0.
        while (owner.lengths.size() < slides.size() && ::GetMessageA(&msg, nullptr, 0, 0)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        player->Pause(nullptr, nullptr);
        for (size_t i = 0; i < owner.lengths.size(); ++i)
            printf("transition 0x%lX slide %d: %lu ms\n", (unsigned long)code, (int)i, (unsigned long)owner.lengths[i]);
    }
    player->Stop(FALSE);
    delete player;
    return 0;
}
