// Window helpers of the album view tests: a frame that answers the choice
// protocol and counts the broadcasts, screen pictures, and driving modal
// dialogs from a timer of their own message loop.
#ifndef ALBUM_UI_H
#define ALBUM_UI_H

#include "album_env.h"
#include <functional>
#include <string>

// A top-level window standing in for a function plug-in's frame: answers
// WM_KEM_REGISTERLASTFOLDER with `agree` and counts the
// WM_KEM_FOLDERSELECTCHANGED it gets (wParam of the last one kept).
class TestFrame : public CWnd {
public:
    TestFrame(int w, int h);
    ~TestFrame() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL agree = TRUE;
    int asked = 0;
    int changed = 0;
    WPARAM lastChangeWParam = 0;
};

// Saves the screen area of a window as screens/albums-<name>.png.
void SaveScreen(HWND hwnd, const std::string& name);
// The colour of a client pixel, read from the screen (0x00RRGGBB).
DWORD ScreenPixel(HWND hwnd, int x, int y);
// Counts the client pixels of a rectangle with exactly this colour.
int CountColour(HWND hwnd, const RECT& r, DWORD rgb);

// Runs `action` on the first dialog (class "#32770") that this thread shows
// after the call, from a timer of its modal loop; then the timer stops.
void WhenDialogShows(std::function<void(HWND)> action, HWND except = nullptr);
// The text of the first static child of a dialog that holds text (a
// message box's message).
std::string DialogText(HWND dialog);
// Clicks a button of a dialog by id.
void Press(HWND dialog, int id);
// Presses OK on a dialog whose answer is refused by a message box: the
// box's message into *message, the box closed, then the dialog cancelled.
void PressOkRefused(HWND dialog, std::string* message);

// A test with its private album world, the test plug-ins loaded and a
// frame window of the given size; tests add their trees in SetUp.
#include <gtest/gtest.h>
struct AlbumWindowTest : ::testing::Test {
    AlbumEnv env;
    TestFrame* frame = nullptr;
    void OpenWorld(int w, int h)
    {
        env.Open();
        LoadTestPlugins();
        frame = new TestFrame(w, h);
    }
    void TearDown() override
    {
        delete frame;
        Pump(20);
        env.Close();
    }
    std::string Current()
    {
        CString v;
        KemGetAlbumValue("CurrentAlbum", v);
        return Str(v);
    }
};

// A test of an album control of class C over the frame, which OpenCtrl
// makes and the end of the test deletes.
template <class C>
struct AlbumCtrlTest : AlbumWindowTest {
    C* ctrl = nullptr;
    // The control at `r` over the frame, its albums read and the current
    // album chosen.
    void OpenCtrl(const CRect& r)
    {
        ctrl = new C;
        ASSERT_TRUE(ctrl->CreateKem(r, frame, 100, WS_CHILD | WS_VISIBLE));
        ctrl->Refresh(TRUE);
        ctrl->SetAlbumFolder();
        Pump(50);
    }
    void TearDown() override
    {
        delete ctrl;
        AlbumWindowTest::TearDown();
    }
};

// A mouse press and release at a client point.
void Click(CWnd* wnd, int x, int y, UINT keys = 0);

#endif
